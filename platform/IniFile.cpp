/*
 * Reads sections and single values from an initialisation file, opening and scanning it anew on
 * each call, with no state kept between calls. A value lookup first collects the section's lines
 * and then searches them, so both entry points agree on which section counts and how blanks are
 * cut.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace platform {

namespace {

// The result is a view into the caller's text and is good only as long as that text is; text of
// blanks alone gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameWithoutCase(std::string_view a, std::string_view b)
{
    // Equal sizes are required first, as std::equal reads as many characters from `b` as `a` has.
    // The casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::vector<std::string> readIniSection(const std::filesystem::path& file, std::string_view section)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return lines;
    const std::string_view wanted = trimmed(section);
    bool inside = false;
    bool found = false;
    std::string raw;
    for (bool first = true; std::getline(in, raw); first = false) {
        // A file saved by an editor that marks UTF-8 begins with the byte order mark.
        if (first && raw.starts_with("\xEF\xBB\xBF"))
            raw.erase(0, 3);
        // This view points into `raw`, which the next getline overwrites; emplace_back below makes
        // the copy that lasts.
        const std::string_view line = trimmed(raw);
        if (line.size() >= 2 && line.front() == '[') {
            const std::size_t close = line.find(']');
            // A line that opens with '[' but has no ']' is no header and is kept like any other
            // line. For "[Main]" `close` is 5, and the 4 characters from 1 are the name.
            if (close != std::string_view::npos) {
                if (inside)
                    break; // only the first section of that name counts
                inside = !found && sameWithoutCase(trimmed(line.substr(1, close - 1)), wanted);
                found = found || inside;
                continue;
            }
        }
        if (inside && !line.empty())
            lines.emplace_back(line);
    }
    return lines;
}

bool readIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key, std::string& value)
{
    const std::string_view wanted = trimmed(key);
    for (const std::string& line : readIniSection(file, section)) {
        // The first '=' splits the line, so "a=b=c" has the name "a" and the value "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        if (sameWithoutCase(trimmed(std::string_view(line).substr(0, equals)), wanted)) {
            value = std::string(trimmed(std::string_view(line).substr(equals + 1)));
            return true;
        }
    }
    return false;
}

} // namespace platform
