#pragma once

// Runs "IDD_INSTDLG" modally without an owner; its result is not used.
int OpenMainDialog();
