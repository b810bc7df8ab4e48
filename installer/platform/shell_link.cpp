#include "shell_link.h"

// Set like the other interfaces: the shell's by the program, a fake by a test.
static ShellLinks* g_links;

ShellLinks& Links() { return *g_links; }
void UseLinks(ShellLinks* links) { g_links = links; }
