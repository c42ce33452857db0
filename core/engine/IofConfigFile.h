// Reader of "Config.iof", the optional key/value file beside the program that tunes the
// engine's memory budget and Z-map method.
#pragma once

#include <string>
#include <vector>

class IofConfigFile {
public:
    /// Reads `name` from the folder of the running program's executable. A missing file
    /// stores nothing.
    explicit IofConfigFile(const char* name);

    /// Reads the lines of the file at `path` (the folder lookup done by the caller).
    static IofConfigFile FromPath(const std::string& path);

    /// Integer lookup: the first line whose first token equals `key` exactly gives the decimal
    /// integer at the start of its second token (0 when missing or not a number). False and
    /// `value` untouched when no line matches.
    bool GetInt(const char* key, int& value) const;

    int GetCount() const { return static_cast<int>(m_lines.size()); }

    static constexpr int kCapacityStep = 20;
    static constexpr std::size_t kMaxLineLength = 255;

private:
    IofConfigFile() = default;
    void ReadAll(const std::string& path);

    std::vector<std::string> m_lines;
};
