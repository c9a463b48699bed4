// Linked into the test programs that run the toolkit: under the sanitizer
// build, leak checking reports our code, not the caches that fontconfig
// keeps for the life of the process and frees at no point.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
