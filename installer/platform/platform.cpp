#include "file_system.h"
#include "processes.h"
#include "user_interface.h"

// The Windows program sets the real implementations before anything runs;
// a test sets its fakes.
static FileSystem* g_files;
static Processes* g_system;
static UserInterface* g_ui;

FileSystem& Files() { return *g_files; }
void UseFiles(FileSystem* files) { g_files = files; }
Processes& System() { return *g_system; }
void UseSystem(Processes* system) { g_system = system; }
UserInterface& Ui() { return *g_ui; }
void UseUi(UserInterface* ui) { g_ui = ui; }
