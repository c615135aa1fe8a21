// The golden scene's program runs without the sanitizer's leak pass at exit (see CMakeLists.txt).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
