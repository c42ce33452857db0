// Level and colour maps.
#include "iges/file/UtIntegerMap.h"

#include "platform/CNumber.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Fills a number-to-number table from a text file and looks numbers up in it. readMapFile hands
// each line to setEntry, which stores a setting or a pair, and mappedNo applies them. Reading adds
// to what the map holds, so a later line, or a second file, replaces the earlier value of the same
// key. While mode is 0, mappedNo returns its argument unchanged, sign included.
constexpr int kLineLimit = 511;

bool scanWholeInt(std::string_view text, int& value)
{
    std::int64_t v = 0;
    std::size_t used = 0;
    if (!platform::parseInt64Prefix(text, v, used, 10) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

int UtIntegerMap::readMapFile(const char* fileName)
{
    std::FILE* file = fileName ? std::fopen(fileName, "r") : nullptr;
    if (!file)
        return -1;
    // A mode of 1 from an earlier file survives; an INCRE line below can still turn 2 into 1.
    mode = mode == 1 ? 1 : 2;
    char line[kLineLimit + 1];
    while (std::fgets(line, sizeof line, file)) {
        const std::size_t n = std::strlen(line);
        setEntry(line);
        // The rest of an over-long line is not a line of its own.
        if (n == kLineLimit && line[n - 1] != '\n') {
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') { }
        }
    }
    std::fclose(file);
    return 0;
}

void UtIntegerMap::setEntry(const char* line)
{
    if (line[0] == '\n' || line[0] == '\r' || line[0] == '#' || line[0] == '\0')
        return;
    const std::string_view text(line);
    const std::size_t separator = text.find_first_of(" \t");
    if (separator == std::string_view::npos)
        return;
    const std::string_view key = text.substr(0, separator);
    const std::size_t start = text.find_first_not_of(" \t", separator);
    if (start == std::string_view::npos)
        return;
    int value = 0;
    if (!scanWholeInt(text.substr(start), value) || value < 1)
        return;
    if (key == "LIMIT") {
        limit = value;
    } else if (key == "ERROR") {
        error_value = value;
    } else if (key == "UNDEF") {
        undefined_value = value;
    } else if (key == "INCRE") {
        mode = 1;
        increment = value;
    } else {
        int from = 0;
        // A negative key could never be found: lookups use absolute values.
        if (scanWholeInt(key, from) && from >= 0)
            pairs_[from] = value;
    }
}

int UtIntegerMap::mappedNo(int number) const
{
    if (mode == 0)
        return number;
    // Widened first, so that INT_MIN has an absolute value and adding the increment cannot
    // overflow.
    long long n = std::llabs(static_cast<long long>(number));
    if (auto it = pairs_.find(n); it != pairs_.end())
        return it->second;
    if (mode == 1)
        n += increment;
    // Replaces the number even when an increment was just added.
    if (undefined_value > 0)
        n = undefined_value;
    // With INCRE 100, LIMIT 256 and no UNDEF, -200 becomes 200, then 300, then 256. Explicit pairs
    // returned above skip this cap.
    if (n > limit)
        n = limit;
    return static_cast<int>(n);
}
