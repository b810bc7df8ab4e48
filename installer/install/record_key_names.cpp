#include "record_key_names.h"

#include "install_settings.h"
#include "messages.h"
#include "report_fatal.h"
#include "shift_jis.h"

// The registry holds key names as UTF-16: bytes that make no character of
// code page 932 would become another name than the one logged, or none.
// The rule is code page 932's whatever the system's code page.
int IsRecordKeyName(const char* text) {
  int partLength = 0;
  for (;;) {
    unsigned short unit;
    int n = ShiftJisDecodeChar(text, &unit);
    if (n == 0) return *text == 0 && partLength > 0;
    text += n;
    if (unit == '\\') {
      if (partLength == 0) return 0;
      partLength = 0;
      continue;
    }
    if (unit < 0x20 || unit == 0x7F) return 0;
    ++partLength;
  }
}

void RefuseUnfitRecordKeyNames() {
  if (!IsRecordKeyName(InstallSettings.bland)) ReportFatalWith(kMsgRecordKeyName, "bland");
  if (!IsRecordKeyName(InstallSettings.title)) ReportFatalWith(kMsgRecordKeyName, "title");
}
