// One C-linkage function that takes no arguments and returns 0.
extern "C" int TapwatchPlaceholder() { return 0; }
