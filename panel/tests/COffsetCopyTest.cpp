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
        {"Z1,2,3,4,5,6;", "Z101,202,303,104,205,306;"},                 // x, y, z, x, y, z
        {"!ZO;V15.0;!MC1;^DF;", "!ZO;V15.0;!MC1;^DF;"},                 // copied
        {"Z+5,0,0;", "Z+105,200,300;"},                                 // the sign stays in the copied prefix
        {"PU10,20PD30,40;", "PU110,220PD130,240;"},                     // two commands in one piece
        {"V15.0;Z0,0,0", "V15.0;Z100,200,300"},                         // a last command without ";"
        {"Z1,2,3\r\nZ4,5,6\n", "Z101,202,303\r\nZ104,205,306\n"},       // line ends stay between commands
        {"PU;PD;", "PU;PD;"},                                           // no coordinates: nothing to shift or lose
        {"Z -5 , 6\t,7 ;", "Z 95,206,307;"},                            // blanks around a number are no part of it
        {"Z2147483547,-2147483848,0;", "Z2147483647,-2147483648,300;"}, // the ends of the machine's range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(shifted(c.in, 100, 200, 300), c.out);
    }
}

TEST(COffsetCopyTest, NumbersThatCannotBeMovedExactlyAreRefusedNamingTheLine)
{
    // What the file holds is not one whole number the machine takes, or is not one once moved:
    // the copy would send another number than the file's.
    struct Case {
        std::string in;
        std::string refusal;
    };
    const std::string prefix = "cannot be moved by the origin exactly: it ";
    const Case cases[] = {
        {";;^IN;\r\nZ2147483647,0,0;",
         "line 2: the command \"Z2147483647,0,0;\" " + prefix +
             "its number 2147483647 moved by 100 to 2147483747 lies beyond the machine's range"},
        {"PD0,-2147483600;", "line 1: the command \"PD0,-2147483600;\" " + prefix +
                                 "its number -2147483600 moved by -300 to -2147483900 lies beyond the machine's range"},
        {"Z" + std::string(30, '9') + ",0,0;", "line 1: the command \"Z" + std::string(30, '9') + ",0,0;\" " + prefix +
                                                   "holds a number beyond the machine's range"},
        {"Z1,--5,0;", "line 1: the command \"Z1,--5,0;\" " + prefix + "holds no whole number"},
        {"Z+-3,0,0;", "line 1: the command \"Z+-3,0,0;\" " + prefix + "has two signs"},
        {"\n\nZ1,2,3;PU+-3,0;", "line 3: the command \"PU+-3,0;\" " + prefix + "has two signs"},
        {"Z10.5,0,0;",
         "line 1: the command \"Z10.5,0,0;\" " + prefix + "holds a fraction, which the machine's steps do not have"},
        {"PU10 20;", "line 1: the command \"PU10 20;\" " + prefix + "holds more than one whole number"},
        {"Z1,X5,3;", "line 1: the command \"Z1,X5,3;\" " + prefix + "holds no whole number"},
        // Lines ended by a carriage return alone run into one command: its X values would be lost.
        {"Z1,2,3\rZ4,5,6\rZ7,8,9\r",
         "line 1: the command \"Z1,2,3\\rZ4,5,6\\rZ7,8,9\" " + prefix + "ends its line with a carriage return alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        COffsetCopy copy(100, -300, 300);
        copy.feed(c.in);
        copy.finish();
        EXPECT_EQ(copy.refusal(), c.refusal);
    }
    // Through the file: refused, and no copy written.
    platform::test::TempFolder folder;
    const fs::path source = folder.path() / "job.prn";
    std::ofstream(source, std::ios::binary) << std::string(300, ';') << "\r\nZ10.5,0,0;";
    fs::path copy;
    COffsetCopy writer(1, 2, 3);
    EXPECT_EQ(writer.write(source, folder.path(), copy), COffsetCopy::Refused);
    EXPECT_EQ(writer.refusal(), "line 2: the command \"Z10.5,0,0;\" " + prefix +
                                    "holds a fraction, which the machine's steps do not have");
    EXPECT_FALSE(fs::exists(folder.path() / "job_mod.prn"));
}

TEST(COffsetCopyTest, OneLongCommandAcrossManyBlocks)
{
    // A command without a separator that runs over hundreds of pieces read: the same as when it
    // is given at once, whatever its length (the pieces are not copied again each time).
    std::string text = "Z";
    for (int i = 0; i < 100000; ++i)
        text += std::to_string(i % 1000) + ",";
    text += "0";
    std::string expected = "Z";
    for (int i = 0; i < 100000; ++i)
        expected += std::to_string(i % 1000 + (i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 3)) + ",";
    expected += std::to_string(0 + (100000 % 3 == 0 ? 1 : 100000 % 3 == 1 ? 2 : 3));
    COffsetCopy copy(1, 2, 3);
    for (std::size_t at = 0; at < text.size(); at += 1000)
        copy.feed(std::string_view(text).substr(at, 1000));
    copy.finish();
    EXPECT_EQ(copy.refusal(), "");
    EXPECT_EQ(copy.output(), expected);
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
    const char* commands[] = {"Z12,-4,7;", "PU1,2,3,4;",         "PD-5,6;", "!PZ-100,50;", "V15.0;", "!MC1;",
                              "!ZO;",      "^PR;Z0,0,6050;^PA;", "\r\n",    "Z1,2,3\n",    "pu5,5;", "ZZ1,2,3;"};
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
    EXPECT_EQ(COffsetCopy(1, 2, 3).write(
                  source, out, copy, [&](int p, int u) { lastPosition = p, upper = u; }, &cancel),
              COffsetCopy::Cancelled);
    EXPECT_TRUE(fs::is_empty(out)) << "a cancelled run writes nothing";

    cancel = false;
    ASSERT_EQ(COffsetCopy(1, 2, 3).write(
                  source, out, copy, [&](int p, int u) { lastPosition = p, upper = u; }, &cancel),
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
