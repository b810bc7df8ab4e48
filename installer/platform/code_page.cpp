/*
 * Applies the Shift-JIS lead byte rule through one shared, stateless object; a lead byte just
 * before the terminating zero counts as one character.
 */
#include "code_page.h"

#include "shift_jis.h"

namespace {

class ShiftJis : public CodePage {
 public:
  int IsLeadByte(unsigned char byte) override { return ShiftJisIsLeadByte(byte); }
};

ShiftJis TheShiftJisCodePage;

}  // namespace

CodePage* ShiftJisCodePage() { return &TheShiftJisCodePage; }
CodePage& CurrentCodePage() { return TheShiftJisCodePage; }

int CharacterLength(const char* text) {
  return ShiftJisIsLeadByte((unsigned char)text[0]) && text[1] != 0 ? 2 : 1;
}
