// Control ids of the installer's dialog templates. The templates themselves
// are named by text ("IDD_INSTDLG", ...), as the program loads them.
#pragma once

#define IDC_INSTALL 1001
#define IDC_RUNGAME 1002
#define IDC_UNINSTALL 1003

// "IDD_INSTSUBDLG", the install options dialog
#define IDC_START 1005
#define IDC_NOTES 1006
#define IDC_OPTIONS 1007
#define IDC_DESTINATION 1008
#define IDC_BROWSE 1009
#define IDC_LABEL (-1)

// "IDD_KEIKA", the copy progress window
#define IDC_COPY_PATHS 1010
#define IDC_COPY_PROGRESS 1011
