// "Config.iof": indented lines, "#" comments, at most 255 characters a line; a longer line ends
// the reading and the lines read so far still count.
#include "core/engine/IofConfigFile.h"

#include <charconv>
#include <filesystem>
#include <fstream>

// Loads the trimmed, non-comment lines of a small settings file into memory once, then answers
// integer lookups by scanning them in file order, so the first of duplicate keys wins. The folder
// comes from the /proc/self/exe link, so the working directory has no effect; if the link can't be
// read, the object stays empty and lookups return false.
IofConfigFile::IofConfigFile(const char* name)
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return;
    ReadAll((exe.parent_path() / name).string());
}

IofConfigFile IofConfigFile::FromPath(const std::string& path)
{
    IofConfigFile file;
    file.ReadAll(path);
    return file;
}

void IofConfigFile::ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    m_lines.reserve(kCapacityStep);
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends would otherwise keep the CR in the stored text and its length.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t start = line.find_first_not_of(" \t\v\f");
        if (start == std::string::npos)
            continue;
        std::string text = line.substr(start);
        // The length excludes indentation, and the test precedes the comment check, so an overlong
        // "#" line also ends the reading.
        if (text.size() > kMaxLineLength)
            break;
        if (text[0] == '#')
            continue;
        if (m_lines.size() == m_lines.capacity())
            m_lines.reserve(m_lines.size() + kCapacityStep);
        m_lines.push_back(std::move(text));
    }
}

bool IofConfigFile::GetInt(const char* key, int& value) const
{
    const std::string k(key);
    for (const std::string& line : m_lines) {
        const std::size_t end = line.find_first_of(" \t");
        const std::string first = line.substr(0, end);
        if (first != k)
            continue;
        int v = 0;
        if (end != std::string::npos) {
            const std::size_t s = line.find_first_not_of(" \t", end);
            if (s != std::string::npos) {
                const char* b = line.data() + s;
                const char* e = line.data() + line.size();
                // std::from_chars accepts a minus sign but no plus, so "+12" is read from the "1".
                if (*b == '+')
                    ++b;
                // Trailing text is ignored, so "12abc" gives 12; a number outside int's range
                // gives 0.
                if (std::from_chars(b, e, v).ec != std::errc())
                    v = 0;
            }
        }
        value = v;
        return true;
    }
    return false;
}
