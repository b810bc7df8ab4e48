// The game's entry in Windows' list of installed programs: one key below
// "Software\Microsoft\Windows\CurrentVersion\Uninstall", under the current
// user's root on Windows 2000 and later, under the machine's on Windows 98
// and ME, which read no other.
#pragma once

enum {
  kEntryKeyNameSize = 64,  // older lists pass over longer key names
  kOldListNameLimit = 63,  // bytes of DisplayName that Windows 98, ME and NT 4 show
};

// The key's name, the same for every installation of the title: bland, '_'
// and title when that is at most 63 bytes of letters, digits, blanks and
// "._-"; otherwise those of its characters that are such bytes, at most 54,
// then '_' and the eight hexadecimal digits of the 32-bit FNV-1a hash of
// bland, '\' and title, which keeps two titles apart that the first part
// cannot.
void ProgramsEntryKeyName(const char* bland, const char* title, char* out);

// The name of the attempt-th try (0 is ProgramsEntryKeyName's): a title
// whose key another installation holds takes the first try that is free.
enum { kEntryKeyTries = 16 };
void ProgramsEntryKeyNameTry(const char* bland, const char* title, int attempt, char* out);

// Cuts text to at most limit bytes without splitting a double-byte character.
void CutAtCharacterBoundary(char* text, int limit);

struct ProgramsEntry {
  const char* displayName;      // the caption
  const char* uninstallString;  // the quoted uninstaller and its argument
  const char* displayIcon;      // the game's program and ",0"
  const char* publisher;        // maker
  const char* displayVersion;   // the installer's own ProductVersion; "" for none
  const char* installLocation;  // gamedir
  const char* installDate;      // YYYYMMDD
  unsigned estimatedSizeKiB;
};

// Writes the entry of InstallSettings' bland and title for the installation
// in entry.installLocation: over the entry of that folder, else under the
// first of the title's key names that no installation holds. An entry is
// known by its InstallLocation, so one whose key name another title shares,
// or another user of Windows 98 installed, is never taken. 1 when every
// value was written.
int WriteProgramsEntry(const ProgramsEntry& entry);
// Removes the entry of the installation in installFolder; 1 when it is
// gone, also when there was none.
int DeleteProgramsEntry(const char* installFolder);
