// The line reading of a process's initial-value files: lines of at most 255 characters (a
// longer line is taken in pieces of 255), the line end removed, blank-separated items, the first
// one the key.
#pragma once

#include "kernel/milling/KQWorkPiece.h"

#include <cstdio>
#include <cstring>

/// Calls `take(key, value)` for every line with an item: the key without the blanks before it,
/// the next item (its leading blanks kept) or null. 0, or -1 when the file cannot be opened.
template <typename Take> int readKeyValueLines(const char* path, Take take)
{
    std::FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return -1;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file)) {
        buffer[std::strcspn(buffer, "\r\n")] = '\0';
        KQTextRecord record;
        record.SetTextRecord(buffer);
        char* key = record.GetItemSP();
        if (!key)
            continue;
        key += std::strspn(key, " ");
        take(key, record.GetItemSP());
    }
    std::fclose(file);
    return 0;
}
