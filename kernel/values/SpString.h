// An owned, zero-terminated byte string with the small text operations the kernel needs.
#pragma once

#include "kernel/KqExport.h"

class KQ_EXPORT SpString {
public:
    SpString();
    /// Copy of s; a null s gives "".
    SpString(const char* s);
    SpString(const SpString& s);
    ~SpString();
    SpString& operator=(const char* s);
    SpString& operator=(const SpString& s);

    /// 1 when the bytes equal s (byte-wise up to the terminating zero).
    int operator==(const char* s) const;
    char& operator[](unsigned i) { return data[i]; }
    operator char*() { return data; }
    operator const char*() const { return data; }
    /// Bytes before the terminating zero.
    int length() const { return size - 1; }
    /// A new allocation (new[]) holding a copy of the string; the caller releases it.
    char* stringCopy() const;
    /// Appends s.
    void concat(const char* s);
    /// Writes "'%s'\n" to standard output.
    void print() const;
    /// Pointer just after the last path separator ('\\' or '/'), or the whole string.
    char* fileName();
    /// Number of lines: the number of '\n' bytes plus 1.
    int getRow() const;
    /// Length of the longest line.
    int getColumn() const;
    /// Size with its zero rounded up to a multiple of 4, at least 4.
    int saveSize() const;

    static int isMatch(const char* a, const char* b);
    static int length(const char* s);
    static int getRow(const char* s);

    int size = 0;
    char* data = nullptr;

protected:
    void set(const char* s);
    void clearString();
};
