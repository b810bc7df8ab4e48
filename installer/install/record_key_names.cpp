#include "record_key_names.h"

#include "code_page.h"
#include "install_settings.h"
#include "messages.h"
#include "report_fatal.h"

// The registry holds key names as UTF-16: a byte that makes no Shift-JIS
// character would become another name than the one logged, or none. The
// rule is code page 932's whatever the system's code page.
static int IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

int IsRecordKeyName(const char* text) {
  const unsigned char* p = (const unsigned char*)text;
  int partLength = 0;
  for (; *p; ++p) {
    if (ShiftJisCodePage()->IsLeadByte(*p)) {
      if (!IsTrailByte(p[1])) return 0;
      ++p;
    } else if (*p == '\\') {
      if (partLength == 0) return 0;
      partLength = 0;
      continue;
    } else if (*p < 0x20 || *p == 0x7F) {
      return 0;
    }
    ++partLength;
  }
  return partLength > 0;
}

void RefuseUnfitRecordKeyNames() {
  if (!IsRecordKeyName(InstallSettings.bland)) ReportFatalWith(kMsgRecordKeyName, "bland");
  if (!IsRecordKeyName(InstallSettings.title)) ReportFatalWith(kMsgRecordKeyName, "title");
}
