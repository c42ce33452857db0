// What the geometry kernel has to say beside its results: a record of a CL file it skipped, a
// result asked for that it does not hold, a model full of entities. The kernel prints nothing;
// the program that uses it chooses where the notes go (the import program: its standard error).
#pragma once

#include "kernel/KqExport.h"
#include "platform/NoteChannel.h"

/// The kernel's one channel of notes: the program sets its sink, a test takes what was kept.
KQ_EXPORT platform::NoteChannel& kernelNotes();
