// The dialogs' Japanese texts need a font with Japanese glyphs. The
// templates ask for one by face and character set; where the system made
// the dialog's font without Japanese (the face missing and the character
// set not heeded, as Wine does on an English locale), the dialog and its
// controls get the same font asked for with the Japanese character set, so
// the font mapper takes a Japanese face the system has.
#pragma once
#include <windows.h>

// Called at WM_INITDIALOG. Only on the NT family: Windows 98 and ME keep
// their dialogs as they were.
void KeepJapaneseDialogFont(HWND dialog);
