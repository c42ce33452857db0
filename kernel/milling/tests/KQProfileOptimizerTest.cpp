// A process's optimiser values: tool and holder data, fixed settings, initial values from a
// text file, and the optimiser and interference-check files written from them.
#include "kernel/milling/KQProfile.h"

#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives back one reference instead of deleting, because these objects are reference counted. A
// Held must therefore own exactly one reference.
struct Unref {
    void operator()(const PmObject* p) const { p->unref(); }
};
using Held = std::unique_ptr<KQProfile, Unref>;

// The ref() comes before the pointer goes into Held, since the deleter's unref() needs a reference
// to match it. Without it the count would drop once too often.
Held newProfile()
{
    auto* p = new KQProfile;
    p->ref();
    p->Create(1, 2, 7, "finish");
    return Held(p);
}

// A failed lookup is recorded under the key's name and the test goes on. The -1 start value is one
// that no caller expects, so a value left untouched fails the caller's comparison too.
double optReal(const KQProfile& p, const char* key)
{
    double value = -1.0;
    EXPECT_EQ(p.GetOptValue(key, value), 0) << key;
    return value;
}

int optInt(const KQProfile& p, const char* key)
{
    int value = -1;
    EXPECT_EQ(p.GetOptValue(key, value), 0) << key;
    return value;
}

// Binary mode keeps a carriage return as part of the line. A line end at the end of the file gives
// no extra empty entry, so the line counts below are the counts of written lines.
std::vector<std::string> linesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The key must be followed by a space or an equals sign, so CHUCK-LEN does not find CHUCK-LEN2.
// Both signs are needed: the optimiser file writes "DIAM = ", the tool file "DIAM= ". The first
// match wins, and a missing key comes back as a readable text that shows up in the failure
// message.
std::string lineOf(const std::vector<std::string>& lines, const std::string& key)
{
    for (const std::string& line : lines)
        if (line.starts_with(key + " ") || line.starts_with(key + "="))
            return line;
    return "<missing " + key + ">";
}

TEST(KQProfileOptimizer, ToolAndHolderDataSetTheShankLength)
{
    struct Case {
        double toolLength, shankDiameter, shankLength, optToolLength;
        double shankLen;
    };
    // The shank loses what the optimised tool length takes off the tool: 30 - (50 - 25) = 5. In
    // the second case 20 - 25 would be -5, and the length stops at 0.
    const Case cases[] = {{50, 6, 30, 25, 5}, {50, 6, 20, 25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shankLength);
        Held p = newProfile();
        // A status set beforehand lets the last check of the loop show that storing tool data
        // leaves it alone.
        p->SetStatus(3);
        EXPECT_EQ(p->SetToolData(c.toolLength, c.shankDiameter, c.shankLength, c.optToolLength), 0);
        EXPECT_DOUBLE_EQ(optReal(*p, "SHANK-LEN"), c.shankLen);
        EXPECT_DOUBLE_EQ(optReal(*p, "SHANK-DIAM"), c.shankDiameter);
        EXPECT_DOUBLE_EQ(optReal(*p, "TOOL-LEN"), c.optToolLength);
        double kept = 0;
        // The process value keeps the shank length as given, while SHANK-LEN holds the shortened
        // one.
        ASSERT_EQ(p->GetValue("cm_shank_length", kept), 0);
        EXPECT_DOUBLE_EQ(kept, c.shankLength);
        EXPECT_EQ(p->GetStatus(), 3); // set without touching the CL data
    }

    Held p = newProfile();
    // The expected SHANK-LEN of 15 rests on this 60. With the 50 passed to SetToolData it would be
    // 30 - (50 - 45) = 25.
    p->SetValue("cm_tool_length", 60.0, 0);
    p->SetToolData(50, 6, 30, 45);
    // The order is the holder diameter, then diameter and length pairs for chuck 3, chuck 2 and
    // chuck 1, so the numbering runs backwards through the array.
    const double holder[7] = {20, 15, 10, 12, 8, 10, 5};
    EXPECT_EQ(p->SetHolderData(0, holder), 0);
    const std::pair<const char*, double> stored[] = {
        {"HOLDER-DIAM", 20}, {"CHUCK-DIAM3", 15}, {"CHUCK-LEN3", 10}, {"CHUCK-DIAM2", 12},
        {"CHUCK-LEN2", 8},   {"CHUCK-DIAM1", 10}, {"CHUCK-LEN1", 5},  {"SHANK-LEN", 15}, // 30 - (60 - 45)
    };
    for (const auto& [key, value] : stored)
        EXPECT_DOUBLE_EQ(optReal(*p, key), value) << key;
}

TEST(KQProfileOptimizer, FixedSettingsAndInitialValues)
{
    Held p = newProfile();
    // Set to 1 first, so that the 0 expected below has to come from SetFixedOptParams.
    p->SetOptValue("AP-CHECK", 1, 0);
    EXPECT_EQ(p->SetFixedOptParams(), 0);
    const std::pair<const char*, int> fixed[] = {{"G00-CHECK", 1}, {"AP-CHECK", 0},  {"SHANK-CHECK", 0},
                                                 {"WARN-MODE", 0}, {"HOLE-MODE", 0}, {"AP1-FLAG", 1},
                                                 {"AP2-FLAG", 1},  {"ESC_FLAG", 1},  {"AUTO-CL-G00", 1}};
    for (const auto& [key, value] : fixed)
        EXPECT_EQ(optInt(*p, key), value) << key;

    platform::PrivateTempFolder folder("kqoptinit");
    const auto path = folder.path() / "init.txt";
    {
        // The inner scope closes the stream, which puts the text on disk before it is loaded. The
        // 300 character line stands before STEP3, so reading STEP3 correctly also shows that an
        // overlong line does not upset the one after it.
        std::ofstream out(path, std::ios::binary);
        out << "HOLDER-CHECK 1\r\n" // CRLF line ends are taken too
            << "ARC-TOL   0.025\n"
            << "\n"
            << "LIFE abc\n"         // does not convert: left as it is
            << "cm_cutter_size 9\n" // a process key, not the optimiser's
            << "NO-SUCH-KEY 4\n"
            << std::string(300, 'x') << "\n"
            << "STEP3 1.5"; // no line end at the end of the file
    }
    // A value other than 0 makes it visible if the line "LIFE abc" were stored as a failed
    // conversion's 0.
    p->SetOptValue("LIFE", 7.0, 0);
    p->SetStatus(2);
    ASSERT_EQ(p->LoadInitialValueOptParams(path.c_str()), 0);
    EXPECT_EQ(optInt(*p, "HOLDER-CHECK"), 1);
    EXPECT_DOUBLE_EQ(optReal(*p, "ARC-TOL"), 0.025);
    EXPECT_DOUBLE_EQ(optReal(*p, "LIFE"), 7.0);
    EXPECT_DOUBLE_EQ(optReal(*p, "STEP3"), 1.5);
    double size = 0;
    p->GetValue("cm_cutter_size", size);
    EXPECT_NE(size, 9.0);
    EXPECT_EQ(p->GetStatus(), 2);
    EXPECT_EQ(p->LoadInitialValueOptParams((folder.path() / "missing.txt").c_str()), -1);
}

TEST(KQProfileOptimizer, OptimiserParameterFile)
{
    // Written under a German process locale: the numbers keep their decimal point.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The earlier locale name is held in a string because a later setlocale call may overwrite the
    // buffer it returned. If the German locale is missing, setlocale changes nothing and the test
    // ends here.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (Debian package locales-all)";
    Held p = newProfile();
    p->SetValue("cm_cutter_size", 6.0, 0);
    p->SetValue("cm_cutter_length", 18.5, 0);
    // The check is off while CHUCK-DIAM1 holds 12, so the file has to show 0 for a stored value
    // that is not 0.
    p->SetOptValue("HOLDER-CHECK", 0, 0);
    p->SetOptValue("CHUCK-DIAM1", 12.0, 0);
    p->SetOptValue("AP1-LEN", 2.0, 0);
    p->SetOptValue("AP2-LEN", 3.0, 0);
    p->SetOptValue("G00-CHECK", 1, 0);
    p->SetOptValue("ARC-TOL", 0.25, 0);

    platform::PrivateTempFolder folder("kqoptfile");
    const auto path = folder.path() / "opt.txt";
    // The null argument is accepted like an empty name, and the rows without a name are written as
    // empty quotes.
    ASSERT_EQ(
        p->FileOutOptimizeParameters(path.c_str(), "in.ycl", "out.ycl", nullptr, "out.stl", "list.txt", "interf.txt"),
        0);
    // From here the earlier locale is back, so the second write further down runs under it.
    std::setlocale(LC_ALL, previous.c_str());
    const auto lines = linesOf(path);
    // An assertion and not an expectation, because front() and back() on an empty vector are
    // undefined.
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.front(), "INPUT-CL   = \"in.ycl\"");
    EXPECT_EQ(lines.back().substr(0, 13), "AIRCUT-CONN =");
    // HOLDER-CHECK reads 1 here although the stored value is 0; that the check is off shows in the
    // zero holder sizes instead. ESC-LEN's 5 equals the AP1-LEN of 2 plus the AP2-LEN of 3 set
    // above.
    const std::pair<const char*, const char*> expected[] = {
        {"INPUT-SOLID", "INPUT-SOLID   = \"\""},
        {"SOLID-COMMENT", "SOLID-COMMENT   = \"\""},
        {"INTERF-FILE", "INTERF-FILE   = \"interf.txt\""},
        {"COLOR", "COLOR =  "}, // no such optimiser key: a blank value
        {"DIAM", "DIAM = 6.000000"},
        {"EDGE", "EDGE = 18.500000"},
        {"CHUCK-DIAM1", "CHUCK-DIAM1 = 0.000000"}, // the holder check is off
        {"HOLDER-DIAM", "HOLDER-DIAM = 0.000000"},
        {"HOLDER-CHECK", "HOLDER-CHECK = 1"},
        {"SHANK-CHECK", "SHANK-CHECK = 1"},
        {"G00-CHECK", "G00-CHECK = 1"},
        {"ARC-TOL", "ARC-TOL = 0.250000"},
        {"ESC-LEN", "ESC-LEN = 5.000000"},
    };
    for (const auto& [key, line] : expected)
        EXPECT_EQ(lineOf(lines, key), line);
    // Seven rows answer to the seven values SetHolderData takes: the holder diameter and three
    // chuck pairs.
    int holderRows = 0;
    for (const std::string& line : lines)
        holderRows += line.ends_with(" = 0.000000") && (line.starts_with("CHUCK-") || line.starts_with("HOLDER-DIAM"));
    EXPECT_EQ(holderRows, 7);

    // Turning the check on brings the 12 back, so the first write zeroed the row and not the
    // stored value. lineOf returns the first match, so this also shows that the second write
    // replaced the file and did not append to it.
    p->SetOptValue("HOLDER-CHECK", 1, 0);
    ASSERT_EQ(p->FileOutOptimizeParameters(path.c_str(), "", "", "", "", "", ""), 0);
    EXPECT_EQ(lineOf(linesOf(path), "CHUCK-DIAM1"), "CHUCK-DIAM1 = 12.000000");

    // A file that cannot be written is reported, and nothing is left behind.
    const auto blocked = folder.path() / "no-such-folder" / "opt.txt";
    EXPECT_EQ(p->FileOutOptimizeParameters(blocked.c_str(), "", "", "", "", "", ""), -1);
    // The one entry is opt.txt from the writes above. A second would be a leftover of the failed
    // write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);
}

TEST(KQProfileOptimizer, InterferenceCheckFiles)
{
    Held p = newProfile();
    p->SetValue("cm_cutter_size", 6.0, 0);
    p->SetValue("cm_cutter_rpm", 12000, 0);
    p->SetOptValue("CHUCK-DIAM2", 12.0, 0);
    p->SetOptValue("CHUCK-LEN2", 7.0, 0);

    platform::PrivateTempFolder folder("kqcltovl");
    const auto header = folder.path() / "head.txt";
    const auto tool = folder.path() / "tool.txt";
    ASSERT_EQ(p->FileOutCltovlParameters(header.c_str(), tool.c_str(), "stock.stl", "cut.ycl", "unused", 0.5), 0);
    std::ifstream in(header, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The whole header is compared byte for byte, so order, spacing and line ends all count. The
    // argument "unused" appears in none of its five lines.
    EXPECT_EQ(text.str(), "INPUT-SOLID=\"stock.stl\"\nINPUT-CL=\"cut.ycl\"\nINF-TOOL=\"" + tool.string() +
                              "\"\nSAFE-VALUE= 0.500000\nINCH_DATA=1.0\n");

    const auto lines = linesOf(tool);
    ASSERT_EQ(lines.size(), 47u);
    EXPECT_EQ(lines[0], "DIAM= 6.000000");
    EXPECT_EQ(lines[2], "THROUGH-D= 0.0");
    EXPECT_EQ(lines[6], "TAPER-REF= 0");
    // The optimiser's CHUCK-DIAM2 goes out under the name CHUCK-UND2, while CHUCK-LEN2 keeps its
    // own name and has to appear exactly once.
    EXPECT_EQ(lineOf(lines, "CHUCK-UND2"), "CHUCK-UND2= 12.000000");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CHUCK-LEN2= 7.000000"), 1);
    EXPECT_EQ(lineOf(lines, "CUT-FEED"), "CUT-FEED=  ");
    EXPECT_EQ(lines.back(), "ADAP2-LEN= 0.0");

    // Header that cannot be written: no tool file either.
    std::filesystem::remove(tool);
    const auto missing = folder.path() / "missing" / "head.txt";
    // The tool file of the first write was removed just before, so finding none afterwards shows
    // that this call stopped at the header.
    EXPECT_EQ(p->FileOutCltovlParameters(missing.c_str(), tool.c_str(), "", "", "", 0), -1);
    EXPECT_FALSE(std::filesystem::exists(tool));
    // Tool file that cannot be written: the header stays.
    std::filesystem::remove(header);
    // The header is written first, so -2 means it is already on disk. The old one was removed
    // above, so the one found next comes from this call.
    EXPECT_EQ(p->FileOutCltovlParameters(header.c_str(), (folder.path() / "missing" / "t").c_str(), "", "", "", 0), -2);
    EXPECT_TRUE(std::filesystem::exists(header));
}

} // namespace
