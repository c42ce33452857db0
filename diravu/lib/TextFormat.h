// printf-style formatting into a std::string, for the optimiser's messages and comment texts.
#pragma once

#include <cstdio>
#include <string>

namespace tavdiravu {

// The text of `pattern` with `values`, cut at 511 characters.
template <typename... Values> std::string format(const char* pattern, Values... values)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

} // namespace tavdiravu
