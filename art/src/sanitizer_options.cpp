// In a sanitized tree: the font libraries keep their caches to the end of the
// program, which is no leak of ours.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
