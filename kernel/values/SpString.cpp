// Owned byte strings.
#include "kernel/values/SpString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps a heap copy of a zero-terminated text, with size counting the zero. Constructors and
// assignments go through set, which replaces the buffer, so data is non-null from construction on
// and pointers handed out earlier die with the old buffer.
SpString::SpString()
{
    clearString();
    set("");
}

SpString::SpString(const char* s)
{
    // set releases data, so the fields must be emptied first.
    clearString();
    set(s);
}

SpString::SpString(const SpString& s)
{
    clearString();
    set(s.data);
}

SpString::~SpString()
{
    delete[] data;
}

SpString& SpString::operator=(const char* s)
{
    if (s != data)
        set(s);
    return *this;
}

SpString& SpString::operator=(const SpString& s)
{
    if (this != &s)
        set(s.data);
    return *this;
}

void SpString::set(const char* s)
{
    if (!s)
        s = "";
    const int n = static_cast<int>(std::strlen(s)) + 1;
    char* bytes = new char[n];
    std::memcpy(bytes, s, n); // s may point into the old bytes: copy before releasing
    delete[] data;
    data = bytes;
    size = n;
}

void SpString::clearString()
{
    // Nothing is freed here; on a filled string this would leak the buffer.
    size = 0;
    data = nullptr;
}

int SpString::operator==(const char* s) const
{
    // A null s compares as the empty string.
    return std::strcmp(data, s ? s : "") == 0 ? 1 : 0;
}

char* SpString::stringCopy() const
{
    char* copy = new char[size];
    std::memcpy(copy, data, size);
    return copy;
}

void SpString::concat(const char* s)
{
    if (!s)
        return;
    const int extra = static_cast<int>(std::strlen(s));
    // size already counts one zero: "ab" (3) plus "cde" (3) needs 6 bytes.
    char* bytes = new char[size + extra];
    std::memcpy(bytes, data, size - 1);
    std::memcpy(bytes + size - 1, s, extra + 1);
    // Released only after both copies, so s may point into this string.
    delete[] data;
    data = bytes;
    size += extra;
}

void SpString::print() const
{
    std::printf("'%s'\n", data);
}

char* SpString::fileName()
{
    if (!data)
        return nullptr;
    // Paths written on Windows separate with '\\', ours with '/': the name follows either.
    char* name = data;
    for (char* c = data; *c; ++c) {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    // The result points into data; a trailing separator gives an empty name.
    return name;
}

int SpString::getRow() const
{
    return getRow(data);
}

int SpString::getColumn() const
{
    int longest = 0;
    int current = 0;
    for (const char* c = data;; ++c) {
        // The final zero closes the last line too, so "ab\ncde" gives 3.
        if (*c == '\n' || *c == '\0') {
            longest = std::max(longest, current);
            current = 0;
            if (*c == '\0')
                break;
        } else {
            ++current;
        }
    }
    return longest;
}

int SpString::saveSize() const
{
    // Sizes 1 to 4 give 4, and size 5 gives 8.
    return size <= 0 ? 4 : ((size - 1) / 4) * 4 + 4;
}

int SpString::isMatch(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0 ? 1 : 0;
}

int SpString::length(const char* s)
{
    return static_cast<int>(std::strlen(s));
}

int SpString::getRow(const char* s)
{
    int rows = 1;
    for (; *s; ++s) {
        if (*s == '\n')
            ++rows;
    }
    return rows;
}
