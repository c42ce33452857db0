// Reads an entity's parameter fields in order (private to the entity classes). Fields are
// read through SgIges's field readers; past the last field every read gives an empty field.
#pragma once

#include "iges/base/UtArray.h"
#include "iges/base/UtString.h"

#include <string>

class IgEntity;

class ParameterReader {
public:
    explicit ParameterReader(std::string buffer);
    /// The entity type of the first field, and whether it matches `type`.
    bool typeIs(int type);
    int integer();
    double real();
    /// A Hollerith string; empty when the field is not one.
    UtString string();
    /// Reads `count` values into `out`.
    void reals(UtDoubleArray& out, int count);
    void integers(UtIntArray& out, int count);
    /// The number of fields left (an upper bound: delimiters inside strings count too).
    int fieldsLeft() const;
    /// A count read from the file, capped by the fields that are left divided by the fields
    /// each counted item takes; `capped` is set when it had to be cut (or was negative).
    int checkedCount(int count, int fieldsPerItem, bool& capped) const;

private:
    std::string buffer_;
    const char* p_;
};
