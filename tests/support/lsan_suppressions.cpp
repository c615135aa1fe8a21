// Leak checks of the sanitizer build: fontconfig (2.14) loses charsets and parse state of its own
// configurations, ours and the default one pango loads on a thread; nothing of ours is hidden.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
