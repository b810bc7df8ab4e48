/*
 * Looks at the font the system gave a dialog and, when its code-page bits lack Japanese, sends the
 * dialog and its child windows a copy made with the Japanese character set. The system functions
 * are looked up by name once, and if one is missing nothing is changed. The copy is made from the
 * first dialog that needs it and shared with later ones.
 */
#include "windows_dialog_font.h"

#include "windows_wide.h"

namespace {

typedef int(WINAPI* GetObjectFn)(HANDLE, int, void*);
typedef HFONT(WINAPI* CreateFontIndirectFn)(const LOGFONTW*);
typedef int(WINAPI* GetTextCharsetInfoFn)(HDC, FONTSIGNATURE*, DWORD);
typedef BOOL(WINAPI* EnumChildWindowsFn)(HWND, WNDENUMPROC, LPARAM);

const DWORD kJapaneseCodePage = 0x00020000;  // FS_JISJAPAN in a font's code-page bits

struct FontCalls {
  GetObjectFn getObject;
  CreateFontIndirectFn createFont;
  GetTextCharsetInfoFn charsetInfo;
  EnumChildWindowsFn enumChildren;
};

const FontCalls* Calls() {
  static int looked;
  static FontCalls calls;
  // Marked before the lookup, so a failed one is not repeated.
  if (!looked) {
    looked = 1;
    HMODULE gdi = GetModuleHandleA("gdi32.dll");
    if (gdi) {
      calls.getObject = (GetObjectFn)(void*)GetProcAddress(gdi, "GetObjectW");
      calls.createFont = (CreateFontIndirectFn)(void*)GetProcAddress(gdi, "CreateFontIndirectW");
      calls.charsetInfo = (GetTextCharsetInfoFn)(void*)GetProcAddress(gdi, "GetTextCharsetInfo");
    }
    HMODULE user = GetModuleHandleA("user32.dll");
    if (user) calls.enumChildren = (EnumChildWindowsFn)(void*)GetProcAddress(user, "EnumChildWindows");
  }
  return calls.getObject && calls.createFont && calls.charsetInfo && calls.enumChildren ? &calls : 0;
}

int HasJapanese(const FontCalls* calls, HWND window, HFONT font) {
  HDC dc = GetDC(window);
  // Answering yes on failure leaves the dialog's font alone.
  if (!dc) return 1;
  HGDIOBJ old = SelectObject(dc, font);
  FONTSIGNATURE signature = {};
  // DEFAULT_CHARSET: the system cannot tell, and the font is left as it is.
  int has = calls->charsetInfo(dc, &signature, 0) == DEFAULT_CHARSET || (signature.fsCsb[0] & kJapaneseCodePage) != 0;
  // The old font goes back before the device context is released.
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return has;
}

BOOL CALLBACK SetFontOf(HWND control, LPARAM font) {
  SendMessageA(control, WM_SETFONT, (WPARAM)font, FALSE);
  // TRUE keeps the enumeration going to the next control.
  return TRUE;
}

}  // namespace

void KeepJapaneseDialogFont(HWND dialog) {
  // The one replacement font, kept for the process's life as the dialogs
  // that use it come and go (all three templates ask for the same font).
  static HFONT japanese;
  const FontCalls* calls = Calls();
  if (!Wide() || !calls) return;
  HFONT font = (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
  if (!font || font == japanese || HasJapanese(calls, dialog, font)) return;
  if (!japanese) {
    LOGFONTW wanted;
    if (!calls->getObject(font, sizeof wanted, &wanted)) return;
    // Only the character set changes; height, weight and face name stay as the dialog had them.
    wanted.lfCharSet = SHIFTJIS_CHARSET;
    japanese = calls->createFont(&wanted);
    if (!japanese) return;
  }
  SendMessageA(dialog, WM_SETFONT, (WPARAM)japanese, FALSE);
  calls->enumChildren(dialog, SetFontOf, (LPARAM)japanese);
}
