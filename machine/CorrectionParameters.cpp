/*
 * Turns the correction parameter file into numbers and step lists. The load method reads the two
 * fixed sections strictly, checks the version and only then converts the texts, so its numbers
 * keep their defaults until the file has been accepted. The readSteps method uses the path that
 * load stored, so load must come first, and it parses one measurement section at a time. Both
 * split their lines with the same helper, which upper-cases keys and values and so makes the file
 * case-insensitive.
 */
#include "machine/CorrectionParameters.h"

#include "platform/CNumber.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

namespace machine {

namespace {

// Both codes are also indexes into the name table of correctionResultName, so they must stay in
// step with it.
constexpr std::int32_t kLoadError = 9;
constexpr std::int32_t kVersionError = 10;
// The position of a letter here is its index in CorrectionStep::axes, so X is 0 and S is 6.
constexpr const char* kAxisLetters = "XYZABCS";

std::string upper(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

/// Splits "key=value" at the first '=' into upper-case key and value; nothing without '='.
std::optional<std::pair<std::string, std::string>> keyAndValue(const std::string& line)
{
    const std::size_t equals = line.find('=');
    if (line.empty() || equals == std::string::npos)
        return std::nullopt;
    const auto trim = [](const std::string& text) {
        const std::size_t first = text.find_first_not_of(" \t");
        const std::size_t last = text.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    return std::make_pair(upper(trim(line.substr(0, equals))), upper(trim(line.substr(equals + 1))));
}

using Assignments = std::vector<std::pair<const char*, std::string*>>;

/// Reads a fixed section whose every line sets one of `keys`.
bool readFixedSection(const std::string& file, const char* section, const Assignments& keys)
{
    const std::vector<std::string> lines = platform::readIniSection(file, section);
    if (lines.empty())
        return false;
    // Texts are stored as the lines are read, so a bad line leaves the earlier ones set. A
    // repeated key keeps its last value, and a missing key is no error and leaves its text
    // unchanged.
    for (const std::string& line : lines) {
        const auto entry = keyAndValue(line);
        if (!entry)
            return false;
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return entry->first == k.first; });
        if (key == keys.end())
            return false;
        *key->second = entry->second;
    }
    return true;
}

std::int32_t toInt32(double value)
{
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // The clamp must come before the cast, since converting an out-of-range double to an integer
    // is undefined. For example 3e9 becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), low, high));
}

} // namespace

std::int32_t leadingInt(const std::string& text)
{
    std::int64_t value = 0;
    std::size_t used = 0;
    if (!platform::parseInt64Prefix(text, value, used))
        return 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t leadingDecimal(const std::string& text)
{
    double value = 0;
    std::size_t used = 0;
    // NaN must be caught here because it would pass through the clamp in toInt32 unchanged and
    // reach the cast.
    if (!platform::parseDoublePrefix(text, value, used) || std::isnan(value))
        return 0;
    return toInt32(value);
}

std::int32_t CorrectionParameters::load(const std::string& file, const std::string& expected)
{
    path = file;
    expectedVersion = expected;
    if (!readFixedSection(file, "jig", {{"VERSION", &version}, {"MACHINE", &machine}}) ||
        !readFixedSection(file, "detection_pin",
                          {{"DIAMETER", &diameter},
                           {"MOVE_SPEED", &moveSpeed},
                           {"TOUCH_SPEED", &touchSpeed},
                           {"RELEASE_SPEED", &releaseSpeed},
                           {"RELEASE_LENGTH", &releaseLength},
                           {"REPEAT", &repeat}}))
        return kLoadError;
    // Checked before any conversion, so a file of the wrong version changes the texts but not the
    // numbers.
    if (upper(version) != upper(expectedVersion))
        return kVersionError;
    const std::pair<const std::string*, std::int32_t*> numbers[] = {{&diameter, &probeDiameter},
                                                                    {&moveSpeed, &moveSpeedValue},
                                                                    {&touchSpeed, &touchSpeedValue},
                                                                    {&releaseSpeed, &releaseSpeedValue},
                                                                    {&repeat, &repeatCount}};
    // An empty text keeps the default: a file without REPEAT still gives three touches.
    for (const auto& [text, number] : numbers)
        if (!text->empty())
            *number = leadingInt(*text);
    if (!releaseLength.empty())
        releaseLengthValue = leadingDecimal(releaseLength);
    return 0;
}

std::optional<std::vector<CorrectionStep>> CorrectionParameters::readSteps(const std::string& label) const
{
    const std::vector<std::string> lines = platform::readIniSection(path, label);
    if (lines.empty())
        return std::nullopt;
    std::vector<CorrectionStep> steps;
    for (const std::string& line : lines) {
        // Everything from the first semicolon is dropped. A line with nothing before it has no key
        // and makes the whole list fail.
        const auto entry = keyAndValue(line.substr(0, line.find(';')));
        if (!entry)
            return std::nullopt;
        CorrectionStep step;
        step.type = entry->first;
        const std::string& value = entry->second;
        // Only the first occurrence of each letter counts, in any order on the line.
        // "move_absolute = x171000 y-5 ; note" gives type MOVE_ABSOLUTE with axes[0] "171000" and
        // axes[1] "-5". A letter without a number after it rejects the list.
        for (int axis = 0; axis < 7; ++axis) {
            const std::size_t at = value.find(kAxisLetters[axis]);
            if (at == std::string::npos)
                continue;
            const std::size_t end = value.find_first_not_of("0123456789-.", at + 1);
            const std::string text = value.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            if (text.empty())
                return std::nullopt;
            step.axes[axis] = text;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

} // namespace machine
