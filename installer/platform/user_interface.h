// Message boxes: the only way the installer's logic speaks to the user.
#pragma once

// windows.h makes MessageBox a macro; the interface's method keeps its own
// name in every file, Windows ones included.
#ifdef MessageBox
#undef MessageBox
#endif

typedef void* WindowHandle;

// The Windows values, so the Windows side passes them through unchanged.
enum MessageBoxType { kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNo = 0x4 };
enum MessageBoxAnswer { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

class UserInterface {
 public:
  virtual ~UserInterface() {}
  virtual int MessageBox(WindowHandle owner, const char* text, const char* title, unsigned type) = 0;
};

UserInterface& Ui();
void UseUi(UserInterface* ui);

// Marks a dialog command as running for its lifetime, so that a command
// reaching the dialog from a nested message loop can be turned away; a
// fatal end that unwinds (as in the tests) clears the mark.
class CommandRunning {
 public:
  explicit CommandRunning(int* flag) : flag_(flag) { *flag_ = 1; }
  ~CommandRunning() { *flag_ = 0; }

 private:
  int* flag_;
};
