// Appending lines: whole lines from simultaneous writers, and a file that cannot be opened.
#include "platform/AppendFile.h"
#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace {

// Four threads append the same long line to one file at once, and the file is then read back line
// by line, so a torn or mixed write shows as a wrong length and a lost one as a wrong count.
TEST(AppendFileTest, SimultaneousWritersKeepTheirLinesWhole)
{
    platform::test::TempFolder folder;
    const std::string file = (folder.path() / "run.log").string();
    ASSERT_TRUE(platform::canAppendTo(file));
    const std::string line = std::string(3000, 'x') + "\n";
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                EXPECT_TRUE(platform::appendToFile(file, line));
        });
    for (std::thread& writer : writers)
        writer.join();
    std::ifstream in(file);
    int lines = 0;
    for (std::string read; std::getline(in, read); ++lines)
        ASSERT_EQ(read.size(), 3000u);
    // Four writers of 50 lines each make 200.
    EXPECT_EQ(lines, 200);

    // The folder "no" is never made, so the file cannot be created in it.
    const std::string missing = (folder.path() / "no" / "run.log").string();
    EXPECT_FALSE(platform::canAppendTo(missing));
    EXPECT_FALSE(platform::appendToFile(missing, line));
}

} // namespace
