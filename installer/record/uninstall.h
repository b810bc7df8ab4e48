#pragma once

// Removes the installation that the record's "gamedir" names: every file
// in its log, then every logged folder that is empty, in log order, then the
// log and the record. 1 when the log was read and the removal ran to its
// end; 0 when nothing was deleted.
int UninstallGame();
