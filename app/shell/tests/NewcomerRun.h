// Runs the real Carvona as a new user with the driver of NewcomerDriver.cpp in it, and reads what
// the driver saw and what the program wrote: the pieces the process tests of a new user's first
// hour and of the machine routes share.
#pragma once

#include "app/document/tests/AppTestSupport.h"
#include "platform/ProgramFolder.h"
#include "platform/tests/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace newcomer {

namespace fs = std::filesystem;

inline constexpr int kRunLimitMs = 600000;

/// The machining time of a QCL-1 command file in hours: each move's length over the speed in
/// force ("V", mm/s). Absolute moves ("Z x,y,z" in steps of `mmPerStep` under "^PA") are measured
/// from the last one; relative moves ("^PR") by their own length; the first absolute move, from a
/// place the file does not know, counts nothing. Comment lines in parentheses are passed over.
inline double commandFileHours(const fs::path& file, double mmPerStep, double& lengthMm)
{
    std::string text = app::test::fileText(file);
    text = std::regex_replace(text, std::regex(R"(\([^)\n]*\))"), "");
    double seconds = 0.0;
    double speed = 0.0;
    bool relative = false;
    bool known = false;
    double at[3] = {};
    std::stringstream commands(text);
    std::string command;
    const std::regex move(R"(^\s*Z(-?\d+),(-?\d+),(-?\d+)\s*$)");
    while (std::getline(commands, command, ';')) {
        command.erase(0, command.find_first_not_of(" \r\n"));
        std::smatch m;
        if (command == "^PR" || command == "^PA") {
            relative = command == "^PR";
        } else if (command.size() > 1 && command[0] == 'V') {
            speed = std::stod(command.substr(1));
        } else if (std::regex_match(command, m, move)) {
            double to[3];
            for (int i = 0; i < 3; ++i)
                to[i] = std::stod(m[i + 1].str()) * mmPerStep;
            double length = 0.0;
            if (relative) {
                length = std::hypot(to[0], to[1], to[2]);
            } else {
                if (known)
                    length = std::hypot(to[0] - at[0], to[1] - at[1], to[2] - at[2]);
                std::copy(to, to + 3, at);
                known = true;
            }
            lengthMm += length;
            if (speed > 0.0)
                seconds += length / speed;
        }
    }
    return seconds / 3600.0;
}

/// The text after "<key>: " on the first line holding it, or "".
inline std::string logValue(const std::string& log, const std::string& key)
{
    const std::size_t at = log.find(key + ": ");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + key.size() + 2;
    return log.substr(from, log.find('\n', from) - from);
}

/// Writes a text STL of a 10 mm cube to `file`: a short job.
inline void writeCube(const fs::path& file)
{
    std::ofstream out(file);
    out << "solid cube\n";
    const int corner[8][3] = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                              {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    const int triangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : triangles) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (int v : t)
            out << "vertex " << corner[v][0] << ' ' << corner[v][1] << ' ' << corner[v][2] << "\n";
        out << "endloop\nendfacet\n";
    }
    out << "endsolid cube\n";
}

/// A new user's folders and the driver in the program. The print server is the one CUPS_SERVER
/// names when the object is made (none: a socket nobody listens on).
class Run {
public:
    /// `space` names the program's shared objects; `printServer` says whether the print
    /// server of this process's CUPS_SERVER is lent to the program.
    Run(const fs::path& root, const std::string& space, bool printServer)
    {
        const fs::path bin = platform::programFolder();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(root.string()));
        environment.insert("CARVONA_OBJECT_NAMESPACE", QString::fromStdString(space));
        environment.insert("CARVONA_COMMON_DATA", QString::fromStdString((bin.parent_path() / "share").string()));
        environment.insert("CARVONA_MACHINE_HIVE",
                           QString::fromStdString((bin.parent_path() / "etc" / "velmor" / "machine.reg").string()));
        environment.remove("CARVONA_MENU_EXTENSION");
        if (!printServer) // the client library is pointed at a socket nobody listens on
            environment.insert("CUPS_SERVER", QString::fromStdString((root / "no-print-server").string()));
        // $CARVONA_TEST_QPA puts the program on a (virtual) screen, for pictures of a walk.
        environment.insert("QT_QPA_PLATFORM", qEnvironmentVariable("CARVONA_TEST_QPA", "offscreen"));
        environment.insert("LD_PRELOAD", QString::fromStdString((bin / "libCarvonaTestNewcomerDriver.so").string()));
        // Under the address sanitizer the driver comes before its runtime in the library list.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }

    /// Runs Carvona on `model` to its end, its command files and project going to `out`; what
    /// the driver saw. Fails the test when the program did not end well.
    std::string run(const fs::path& model, const fs::path& out, const std::vector<std::pair<QString, QString>>& extra)
    {
        const fs::path log = out.string() + ".log";
        QProcessEnvironment env = environment;
        env.insert("CARVONA_DRIVER_LOG", QString::fromStdString(log.string()));
        env.insert("CARVONA_DRIVER_OUT", QString::fromStdString(out.string()));
        for (const auto& [name, value] : extra)
            env.insert(name, value);
        QProcess carvona;
        carvona.setProcessEnvironment(env);
        carvona.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        carvona.start(QString::fromStdString((platform::programFolder() / "Carvona").string()),
                      {QString::fromStdString(model.string())});
        EXPECT_TRUE(carvona.waitForStarted(5000));
        const bool ended = carvona.waitForFinished(kRunLimitMs);
        if (!ended) {
            carvona.kill();
            carvona.waitForFinished(5000);
        }
        std::string seen = app::test::fileText(log);
        EXPECT_TRUE(ended) << seen;
        EXPECT_EQ(carvona.exitStatus(), QProcess::NormalExit) << seen;
        EXPECT_EQ(carvona.exitCode(), 0) << seen;
        EXPECT_EQ(seen.find("stuck:"), std::string::npos) << seen;
        return seen;
    }

    QProcessEnvironment environment;
};

} // namespace newcomer
