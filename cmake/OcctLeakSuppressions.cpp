// Linked into every program that uses OpenCASCADE: the library fills tables of its own on first
// use (its IGES controller's, for one) that live until the process ends, which the sanitizer
// build's leak check would read as leaks of ours. Its allocations all go through its memory
// manager in TKernel, which nothing of ours uses, and its code keeps no frame pointers, so the
// check sees no further up the stack than that.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libTKernel.so\n";
}
