// The install options dialog "IDD_INSTSUBDLG" for the Windows program.
#pragma once

// Makes the real dialog the one InstallGame runs.
void UseWindowsOptionsDialog();
