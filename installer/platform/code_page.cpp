/*
 * Keeps one replaceable lead-byte test, Shift-JIS from the start, and measures characters with it:
 * 0x95 0x5C counts as a single character of 2 bytes.
 */
#include "code_page.h"

namespace {

class ShiftJis : public CodePage {
 public:
  int IsLeadByte(unsigned char byte) override {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  }
};

ShiftJis TheShiftJisCodePage;
CodePage* g_codePage = &TheShiftJisCodePage;

}  // namespace

CodePage* ShiftJisCodePage() { return &TheShiftJisCodePage; }
CodePage& CurrentCodePage() { return *g_codePage; }
void UseCodePage(CodePage* codePage) { g_codePage = codePage; }

int CharacterLength(const char* text) {
  return g_codePage->IsLeadByte((unsigned char)text[0]) && text[1] != 0 ? 2 : 1;
}
