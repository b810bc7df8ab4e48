// Returns 0 without taking arguments or touching any state.
extern "C" int WhirlPlaceholder() { return 0; }
