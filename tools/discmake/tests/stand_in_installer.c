// See stand_in_installer.rc; nothing runs it.
int main(void) { return 0; }
