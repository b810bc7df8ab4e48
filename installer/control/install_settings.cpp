#include "install_settings.h"

#include <stdio.h>
#include <string.h>

#include "messages.h"
#include "report_fatal.h"
#include "script_reader.h"
#include "text_file.h"

char ScriptBuffer[kScriptSize + 1];
InstallSettingsFields InstallSettings;

// The words that a lookup passes over land here, not in the caller's field:
// no word of the text can be longer than the text, and a long word in an
// earlier value (a long execmessage, say) must not fail a later lookup.
static char PassedWord[kScriptSize + 1];

void LoadInstallTxt() {
  int n = ReadTextFile("install.txt", ScriptBuffer, kScriptSize);
  if (n < 0) ReportFatal(kMsgInstallTxtOpen);
  ScriptBuffer[n] = 0;
}

int FindStatement(const char* keyword, char* out, int outSize) {
  char tooLong[128];
  snprintf(tooLong, sizeof tooLong, kMsgValueTooLong, keyword);
  const char* p = ScriptBuffer;
  for (;;) {
    char c = *p;
    if (c == 0) return 0;
    if (c == ' ' || c == '\t' || c == '\n') {
      ++p;
    } else if (c == ';') {
      while (*p != '\n' && *p != 0) ++p;
      if (*p == 0) return 0;
      ++p;
    } else if (c == '"') {
      // A quoted value is passed over whole, so a keyword inside it is no
      // statement. It ends at its closing quote or, as the value reader
      // stops there, at the end of its line. Bytes right behind the closing
      // quote still belong to the value's word.
      ++p;
      while (*p != '"' && *p != '\n' && *p != 0) ++p;
      if (*p == '"') {
        ++p;
        while (*p != 0 && *p != ' ' && *p != '\t' && *p != '\n' && *p != ',') ++p;
      }
    } else if (c == ',') {
      // A comma inside an earlier value would end an empty word and stop the
      // scan from moving on: step over it.
      ++p;
    } else {
      p += ReadWord(p, PassedWord, sizeof PassedWord, tooLong);
      if (strcmp(PassedWord, keyword) == 0) break;
    }
  }
  ReadQuoted(p, out, outSize, tooLong);
  return 1;
}

const SettingStatement kSettingStatements[kSettingStatementCount] = {
    {"caption", InstallSettings.caption, sizeof InstallSettings.caption, kMsgNoCaption, 0},
    {"maker", InstallSettings.maker, sizeof InstallSettings.maker, kMsgNoMaker, 0},
    {"execmessage", InstallSettings.execmessage, sizeof InstallSettings.execmessage, 0,
     &InstallSettings.hasExecmessage},
    {"title", InstallSettings.title, sizeof InstallSettings.title, kMsgNoTitleOrBland, 0},
    {"bland", InstallSettings.bland, sizeof InstallSettings.bland, kMsgNoTitleOrBland, 0},
};

void ReadSettingStatement(const SettingStatement& statement) {
  if (FindStatement(statement.keyword, statement.value, statement.size)) {
    if (statement.found) *statement.found = 1;
  } else if (statement.missing) {
    ReportFatal(statement.missing);
  }
}

void ReadInstallSettings() {
  LoadInstallTxt();
  for (const SettingStatement& statement : kSettingStatements) ReadSettingStatement(statement);
}
