// The text value.
#include "iges/base/UtString.h"

#include <cstring>

UtString::UtString(const char* text)
{
    if (text)
        assign(text, static_cast<int>(std::strlen(text)));
}

// Copies exactly length bytes, embedded zeros included, and adds the terminator. Null text or a
// negative length leaves the string cleared.
UtString::UtString(const char* text, int length)
{
    if (text && length >= 0)
        assign(text, length);
}

UtString::UtString(const UtString& other)
{
    if (other.size_ > 0)
        assign(other.text_, other.size_ - 1);
}

UtString& UtString::operator=(const UtString& other)
{
    if (this != &other) {
        if (other.size_ > 0)
            assign(other.text_, other.size_ - 1);
        else
            assign(nullptr, -1);
    }
    return *this;
}

UtString& UtString::operator=(const char* text)
{
    if (text)
        assign(text, static_cast<int>(std::strlen(text)));
    else
        assign(nullptr, -1);
    return *this;
}

UtString::~UtString()
{
    delete[] text_;
}

int UtString::length(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// Joins into a new buffer and frees the old one last, so text may point into this string: "ab"
// appended to itself gives "abab". Appending "" to a cleared string allocates one byte, and
// isEmpty stays true.
void UtString::concat(const char* text)
{
    if (!text)
        return;
    const int old = length();
    const int add = static_cast<int>(std::strlen(text));
    char* joined = new char[old + add + 1];
    if (old)
        std::memcpy(joined, text_, old);
    std::memcpy(joined + old, text, add);
    joined[old + add] = '\0';
    delete[] text_;
    text_ = joined;
    size_ = old + add + 1;
}

char* UtString::stringCopy() const
{
    const int n = length();
    char* copy = new char[n + 1];
    if (n)
        std::memcpy(copy, text_, n);
    copy[n] = '\0';
    return copy;
}

// Null counts as "", so two nulls match.
bool UtString::isMatch(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// A negative length clears the string.
void UtString::assign(const char* text, int length)
{
    // The copy is finished before the old buffer goes, which lets a string be assigned from its
    // own text.
    char* fresh = nullptr;
    if (length >= 0) {
        fresh = new char[length + 1];
        if (length)
            std::memcpy(fresh, text, length);
        fresh[length] = '\0';
    }
    delete[] text_;
    text_ = fresh;
    // The stored size counts the terminator: 3 characters give 4, "" gives 1.
    size_ = length >= 0 ? length + 1 : 0;
}
