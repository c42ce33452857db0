// The class factory of the object file: the type id a record or a reference carries names the
// class to make, with its default constructor, before the object reads its chunks. The rooms
// above the object file add the makers of their own classes.
#pragma once

#include "kernel/KqExport.h"

class PmObject;

class KQ_EXPORT PrFactory {
public:
    /// A new object (count 0) of the class with that type id; null for an id the file never
    /// makes objects of (abstract bases, display-only and tool classes, unknown ids).
    [[nodiscard]] static PmObject* make(int typeId);
    /// True when `make` gives an object for the id.
    [[nodiscard]] static bool makes(int typeId);
    /// Adds the maker of a class that a room above this one defines (surfaces, milling data):
    /// each such room adds its classes when the library is loaded. The makers of this room's own
    /// classes come first; a later maker for an id replaces an earlier one.
    static void add(int typeId, PmObject* (*make)());
};
