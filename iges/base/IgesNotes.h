// What the IGES reader has to say beside its results: an entity it cut short, statistics it
// capped, a translation stack that over- or underflowed. The reader prints nothing; the program
// that uses it chooses where the notes go (the import program: its standard error).
#pragma once

#include "platform/NoteChannel.h"

/// The IGES reader's one channel of notes: the program sets its sink, a test takes what was kept.
platform::NoteChannel& igesNotes();
