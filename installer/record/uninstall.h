#pragma once

// Removes the installation that the record's "gamedir" names: every file in
// its log, then every logged folder that is empty, in log order, then every
// empty folder in the installation folder, deepest first, the log, the
// installation folder when empty, and the record.
// 0, with nothing deleted, when "gamedir" is not an absolute folder, the log
// cannot be read or a line of it names a path outside the installation and
// its Start-menu folders (both after "インストールログが読めません。").
// 0 as well when a logged file stands that cannot be deleted: everything
// else is deleted, the log then holds exactly the lines that still stand,
// and the record stays, so a later uninstall can finish. 1 when done.
int UninstallGame();
