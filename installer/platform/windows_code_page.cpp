/*
 * Classifies lead bytes by asking Windows, through one shared object made on first use.
 */
#include <windows.h>

#include "windows_code_page.h"

namespace {

class SystemCodePage : public CodePage {
 public:
  int IsLeadByte(unsigned char byte) override { return IsDBCSLeadByte(byte) != 0; }
};

}  // namespace

CodePage* WindowsCodePage() {
  static SystemCodePage* codePage = new SystemCodePage;
  return codePage;
}
