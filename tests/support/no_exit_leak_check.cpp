// Linked into a test program that runs without the sanitizer's leak pass at exit: after GL work on
// Mesa's worker threads the pass now and then crashes in its own thread tracer ("Tracer caught
// signal 11"), though every test passed. Such a program's code is leak-checked elsewhere.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
