#include "store.h"

// Set like the other interfaces: the registry by the program, a fake by a test.
static Store* g_store;

Store& Registry() { return *g_store; }
void UseStore(Store* store) { g_store = store; }
