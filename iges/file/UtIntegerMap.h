// A renumbering of IGES levels or colours read from a map file: explicit pairs, an increment
// or an undefined value for the numbers without a pair, a limit and an error value.
//
// Map file lines: "KEY VALUE" separated by blanks or tabs; '#' starts a comment line. Keys are
// LIMIT, ERROR, UNDEF, INCRE or a number to map; values are integers of at least 1.
#pragma once

#include <unordered_map>

class UtIntegerMap {
public:
    /// 0: nothing read (numbers pass unchanged); 2: a file was read; 1: with an INCRE line.
    int mode = 0;
    int increment = 0;
    int undefined_value = 0;
    int limit = 0;
    int error_value = 0;

    /// Reads a map file into this map; -1 when it cannot be opened, else 0.
    int readMapFile(const char* fileName);
    /// Applies one line of a map file; malformed lines are ignored.
    void setEntry(const char* line);
    int mappedNo(int number) const;
    int errorNo() const { return error_value; }

private:
    std::unordered_map<long long, int> pairs_;
};
