// The copy of a command file shifted by the reference point: which commands are shifted and
// how, that the result does not depend on where the 256-byte blocks end, and what a cancelled
// or failed run leaves.
#include "panel/COffsetCopy.h"

#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string shifted(const std::string& text, int ox, int oy, int oz)
{
    COffsetCopy copy(ox, oy, oz);
    copy.feed(text);
    copy.finish();
    return copy.output();
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(COffsetCopyTest, CommandsShiftedByTheirOwnKind)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Z10,20,-30;", "Z110,220,270;"},
        {"PU10,20;", "PU110,220;"},
        {"PD10,20,30,40;", "PD110,220,130,240;"},
        {"!PZ0,0;", "!PZ300,0;"},
        {"Z1,2,3,4,5,6;", "Z101,202,303,104,205,306;"},       // x, y, z, x, y, z
        {"!ZO;V15.0;!MC1;^DF;", "!ZO;V15.0;!MC1;^DF;"},       // copied
        {"Z+5,0,0;", "Z+105,200,300;"},                       // the sign stays in the copied prefix
        {"PU10,20PD30,40;", "PU110,220PD130,240;"},           // two commands in one piece
        {"V15.0;Z0,0,0", "V15.0;Z100,200,300"},               // a last command without ";"
        {"Z1,2,3\r\nZ4,5,6\n", "Z101,202,303\r\nZ104,205,306\n"}, // line ends stay between commands
        {"PU;PD;", "PU;PD;"},                                 // no coordinates: nothing to shift or lose
        {"Z10.7,20,30;", "Z110,220,330;"},                    // the integer part only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(shifted(c.in, 100, 200, 300), c.out);
    }
}

TEST(COffsetCopyTest, ZeroOffsetsOnlyNormaliseNumbers)
{
    EXPECT_EQ(shifted("Z005,0,0;", 0, 0, 0), "Z5,0,0;");
    EXPECT_EQ(shifted(";;^IN;V15.0;Z1,2,3;PU-0010,2;!PZ-05,30;", 0, 0, 0), ";;^IN;V15.0;Z1,2,3;PU-10,2;!PZ-5,30;");
}

TEST(COffsetCopyTest, MixedFileShiftedPerCommandWhereverTheBlocksEnd)
{
    // Z and pen commands mixed; shifting the text by 0 to 300 bytes of padding moves every
    // command across a block border at some point.
    std::string body;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        body += "Z" + std::to_string(i) + ",1,-2;PU" + std::to_string(i) + ",3;!PZ-7,4;V7.0;";
        expected += "Z" + std::to_string(i + 100) + ",201,298;PU" + std::to_string(i + 100) + ",203;!PZ293,4;V7.0;";
    }
    platform::test::TempFolder folder;
    for (int padding = 0; padding <= 300; padding += 7) {
        SCOPED_TRACE(padding);
        const std::string blanks(static_cast<std::size_t>(padding), ';');
        const fs::path source = folder.path() / "job.prn";
        std::ofstream(source, std::ios::binary) << blanks << body;
        fs::path copy;
        ASSERT_EQ(COffsetCopy(100, 200, 300).write(source, folder.path(), copy), COffsetCopy::Written);
        EXPECT_EQ(copy, folder.path() / "job_mod.prn");
        ASSERT_EQ(readAll(copy), blanks + expected);
    }
}

TEST(COffsetCopyTest, BlockSizesNeverChangeTheResult)
{
    // The whole text at once is the oracle for any cutting into blocks.
    std::mt19937 random(44);
    const char* commands[] = {"Z12,-4,7;", "PU1,2,3,4;", "PD-5,6;", "!PZ-100,50;", "V15.0;", "!MC1;", "!ZO;",
                              "^PR;Z0,0,6050;^PA;", "\r\n", "Z1,2,3\n", "pu5,5;", "ZZ1,2,3;"};
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += commands[random() % std::size(commands)];
    const std::string whole = shifted(text, -17, 23, 1000);
    for (int round = 0; round < 20; ++round) {
        COffsetCopy copy(-17, 23, 1000);
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t size = 1 + random() % 40;
            copy.feed(std::string_view(text).substr(at, size));
            at += size;
        }
        copy.finish();
        ASSERT_EQ(copy.output(), whole) << "round " << round;
    }
}

TEST(COffsetCopyTest, CancelFailureAndNames)
{
    platform::test::TempFolder folder;
    const fs::path source = folder.path() / "a.b.prn";
    std::ofstream(source, std::ios::binary) << std::string(1000, ';') << "Z1,2,3;";
    const fs::path out = folder.path() / "out";
    fs::create_directory(out);

    std::atomic<bool> cancel{true};
    int lastPosition = 0;
    int upper = 0;
    fs::path copy;
    EXPECT_EQ(COffsetCopy(1, 2, 3).write(source, out, copy, [&](int p, int u) { lastPosition = p, upper = u; }, &cancel),
              COffsetCopy::Cancelled);
    EXPECT_TRUE(fs::is_empty(out)) << "a cancelled run writes nothing";

    cancel = false;
    ASSERT_EQ(COffsetCopy(1, 2, 3).write(source, out, copy, [&](int p, int u) { lastPosition = p, upper = u; }, &cancel),
              COffsetCopy::Written);
    EXPECT_EQ(upper, 1007 / 256 + 1);
    EXPECT_EQ(lastPosition, upper);
    EXPECT_EQ(copy.filename(), "a.b_mod.prn");
    EXPECT_EQ(readAll(copy), std::string(1000, ';') + "Z2,4,6;");

    EXPECT_EQ(COffsetCopy(1, 2, 3).write(folder.path() / "missing.prn", out, copy), COffsetCopy::Failed);
    EXPECT_EQ(COffsetCopy(1, 2, 3).write(source, folder.path() / "no" / "folder", copy), COffsetCopy::Failed);

    EXPECT_EQ(COffsetCopy::copyName("job.prn"), "job_mod.prn");
    EXPECT_EQ(COffsetCopy::copyName("job"), "job_mod");
    EXPECT_EQ(COffsetCopy::copyName(".prn"), ".prn_mod");
}

TEST(COffsetCopyTest, BytesAfterAZeroInABlockAreDropped)
{
    COffsetCopy copy(1, 1, 1);
    copy.feed(std::string("Z1,1,1;\0garbage", 15));
    copy.feed("Z2,2,2;");
    copy.finish();
    EXPECT_EQ(copy.output(), "Z2,2,2;Z3,3,3;");
}

} // namespace
