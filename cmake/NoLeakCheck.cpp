// Linked into the OpenGL test programs only: the GL driver's own allocations live until exit,
// so the sanitizer build's leak check is off there.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
