// The one place the geometry kernel's notes pass through on their way to the program.
#include "kernel/numeric/KernelNotes.h"

platform::NoteChannel& kernelNotes()
{
    static platform::NoteChannel notes;
    return notes;
}
