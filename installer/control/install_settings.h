// install.txt: the statements that name the game, read into InstallSettings.
#pragma once

enum {
  kScriptSize = 65536,      // bytes of install.txt that are read
  kSettingSize = 260,
  kExecmessageSize = 1024,
};

struct InstallSettingsFields {
  char caption[kSettingSize];
  char maker[kSettingSize];
  char execmessage[kExecmessageSize];
  int hasExecmessage;
  char title[kSettingSize];
  char bland[kSettingSize];
};

extern char ScriptBuffer[kScriptSize + 1];
extern InstallSettingsFields InstallSettings;

void LoadInstallTxt();
// 1 when the keyword was found; its value is then in out (outSize bytes).
int FindStatement(const char* keyword, char* out, int outSize);

// The statements in the order they are looked up; the first missing required
// one ends the program with its message.
struct SettingStatement {
  const char* keyword;
  char* value;
  int size;
  const char* missing;  // the fatal message when it is missing; 0: optional
  int* found;           // set to 1 when it is found; 0: none
};
enum { kSettingStatementCount = 5 };
extern const SettingStatement kSettingStatements[kSettingStatementCount];

// One lookup of the table: the value, or the end of the program when a
// required statement is missing.
void ReadSettingStatement(const SettingStatement& statement);
// LoadInstallTxt, then every statement of the table in order.
void ReadInstallSettings();
