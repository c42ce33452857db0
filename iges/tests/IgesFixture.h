// Builds small IGES files for the tests: a Start line, a Global section, entities given by
// their parameter text and directory values, in one of the record formats.
#pragma once

#include "iges/base/IgesNotes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace igestest {

struct Entity {
    int type = 0;
    int form = 0;
    /// Parameter data, the type number first, ending with ';'.
    std::string params;
    int matrix = 0;
    int subordinate = 0;
    int use = 0;
    int blank = 0;
    int level = 0;
    int color = 0;
};

enum class LineEnd { Lf, CrLf, None };

inline std::string field(long long value, int width)
{
    std::string text = std::to_string(value);
    return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, ' ') + text;
}

inline std::string pad(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

struct IgesBuilder {
    std::string start = "Test file";
    /// The Global section's text (both delimiters default).
    std::string global = ",,4HTEST,8Htest.igs,4HTEST,3H1.0,32,38,6,308,15,4HTEST,1.,2,2HMM,"
                         "1,0.01,15H20260101.000000,1.0E-6,1000.,4HTEST,4HTEST,11,0,"
                         "15H20260101.000000;";
    std::vector<Entity> entities;
    LineEnd lineEnd = LineEnd::Lf;
    /// Text appended after the terminate record's line end.
    std::string trailer;

    /// Adds an entity; returns its DE sequence number.
    int add(Entity e)
    {
        entities.push_back(std::move(e));
        return 2 * static_cast<int>(entities.size()) - 1;
    }

    std::string build() const
    {
        std::vector<std::string> s, g, d, p;
        s.push_back(pad(start, 72) + "S" + field(1, 7));
        for (std::size_t i = 0; i < global.size(); i += 72)
            g.push_back(pad(global.substr(i, 72), 72) + "G" + field(g.size() + 1, 7));
        int pline = 1;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            const Entity& e = entities[i];
            const int de = 2 * static_cast<int>(i) + 1;
            std::vector<std::string> lines;
            for (std::size_t k = 0; k < e.params.size(); k += 64)
                lines.push_back(e.params.substr(k, 64));
            if (lines.empty())
                lines.push_back("");
            const std::string status = std::string(2 - std::to_string(e.blank).size(), '0') + std::to_string(e.blank) +
                                       "0" + std::to_string(e.subordinate) + "0" + std::to_string(e.use) + "00";
            d.push_back(field(e.type, 8) + field(pline, 8) + field(0, 8) + field(0, 8) + field(e.level, 8) +
                        field(0, 8) + field(e.matrix, 8) + field(0, 8) + status + "D" + field(de, 7));
            d.push_back(field(e.type, 8) + field(0, 8) + field(e.color, 8) +
                        field(static_cast<long long>(lines.size()), 8) + field(e.form, 8) + std::string(16, ' ') +
                        pad("LABEL", 8) + field(0, 8) + "D" + field(de + 1, 7));
            for (const std::string& line : lines)
                p.push_back(pad(line, 64) + " " + field(de, 7) + "P" + field(pline++, 7));
        }
        const std::string t = pad("S" + field(s.size(), 7) + "G" + field(g.size(), 7) + "D" + field(d.size(), 7) + "P" +
                                      field(p.size(), 7),
                                  72) +
                              "T" + field(1, 7);
        const std::string eol = lineEnd == LineEnd::Lf ? "\n" : lineEnd == LineEnd::CrLf ? "\r\n" : "";
        std::string out;
        for (const auto* section : {&s, &g, &d, &p})
            for (const std::string& line : *section)
                out += line + eol;
        out += t + eol + trailer;
        return out;
    }
};

/// A folder of its own for one test, removed when the test ends.
class TempDir {
public:
    TempDir()
    {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("carvona-iges-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// Writes `bytes` to a file of this folder and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::string file = (path_ / name).string();
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

/// The IGES reader's notes since they were last taken, one line each as the import program
/// prints them.
inline std::string notesText()
{
    std::string text;
    for (const std::string& note : igesNotes().take())
        text += note + "\n";
    return text;
}

} // namespace igestest
