#pragma once

// Removes the installation that the record's "gamedir" names: every file in
// its log, then every logged folder that is empty, in log order, then every
// empty folder in the installation folder, deepest first, the log, the
// installation folder when empty, the folders the installer made above it
// when empty, and the record.
// The log alone says where the installation reached outside its folder: the
// Start-menu folders that its pairs of folder lines name (this disc's maker
// and caption under any Programs folder, another user's, a moved one, a
// network share), their shortcut files, and the folders above the
// installation folder. Nothing is deleted through a reparse point below the
// installation folder or the Programs folder.
// 0, with nothing deleted, when "gamedir" is not an absolute folder, the log
// cannot be read or a line of it names a path outside all that (both after
// "インストールログが読めません。").
// 0 as well when a logged file stands that cannot be deleted (or stands
// behind a link): everything else is deleted, the log then holds exactly the
// lines that still stand (rewritten whole or not at all: a box says when it
// could not be), and the record stays, so a later uninstall can finish.
// 0 when the log was cut in the middle of a line: what it names is deleted,
// the log and the record stay, and a box says the log was incomplete.
// 1 when done.
int UninstallGame();

// The same for the installation in gameFolder (an absolute folder ending in a
// backslash), whatever the record says: the uninstaller beside the game
// works from its own log. The record and the programs-list entry go only
// when ownsRecord (they are this installation's, or there are none).
int UninstallGameAt(const char* gameFolder, int ownsRecord);

// 1 when the log names Start-menu folders or shortcuts, none of them under
// programs (this user's Programs folder): the installation was another
// user's. 0 as well when the log cannot be read.
int LogNamesOnlyOtherStartMenus(const char* logPath, const char* programs);

// The uninstaller's own files that the log in gameFolder names, and empty
// folders it names, once its record and entry are forgotten (nothing else
// starts it then); the log stays as it is. 1 when none of them stands.
int DeleteUninstallerAt(const char* gameFolder);

// The first logged file the last UninstallGame left standing; empty when none.
extern char UninstallStandingFile[];
