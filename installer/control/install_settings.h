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
void ReadInstallSettings();
