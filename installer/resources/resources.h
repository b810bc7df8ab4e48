// Control ids of the installer's dialog templates. The templates themselves
// are named by text ("IDD_INSTDLG", ...), as the program loads them.
#pragma once

#define IDC_INSTALL 1001
#define IDC_RUNGAME 1002
#define IDC_UNINSTALL 1003

// "IDD_KEIKA", the copy progress window
#define IDC_COPY_PATHS 1010
#define IDC_COPY_PROGRESS 1011
