// What the geometry kernel has to say beside its results: a record of a CL file it skipped, a
// result asked for that it does not hold, a model full of entities, a search that reached its
// budget. The program that uses the kernel chooses where the notes go (the import program: its
// standard error). The kernel prints nothing of its own; it keeps only the console texts of the
// system's design, word for word: the dumps of its values and curves, the object file's
// "ERROR : …" lines and the CL readers' "CL data error …".
#pragma once

#include "kernel/KqExport.h"
#include "platform/NoteChannel.h"

/// The kernel's one channel of notes: the program sets its sink, a test takes what was kept.
KQ_EXPORT platform::NoteChannel& kernelNotes();
