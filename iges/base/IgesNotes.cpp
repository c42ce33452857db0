// The one place the IGES reader's notes pass through on their way to the program.
#include "iges/base/IgesNotes.h"

platform::NoteChannel& igesNotes()
{
    static platform::NoteChannel notes;
    return notes;
}
