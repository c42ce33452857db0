// Linked into the machine library's simulator tests, which load and unload the control
// libraries: under the sanitizer build, the leak check's scan of thread-local storage follows the
// dynamic TLS blocks of a library that is gone by then and, in some memory layouts, crashes its
// own tracer ("Tracer caught signal 11") after every test has passed. That program keeps no heap
// memory reachable only from thread-local storage (a program with Qt does: GLib's), so there the
// scan is left out and the leak check stays on.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}
