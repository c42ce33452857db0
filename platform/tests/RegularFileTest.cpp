// Inputs and outputs are regular files: FIFOs, devices and folders are refused, without waiting on
// a FIFO that nobody writes; and a file's stamp changes when the file does.
#include "platform/RegularFile.h"

#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Checks which kinds of file are accepted as input or output. SetUp fills a temporary folder with
// a file, links, a folder and a FIFO, and the first two tests run tables of Node entries through
// the fault functions, where an empty text means accepted. Absolute names such as /dev/zero work
// in the same tables, because joining an absolute path to dir_ yields that path alone.
struct Node {
    const char* name;
    const char* expectedFault; // empty: taken; else the start of the reason
};

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = folder_.path();
        std::ofstream(dir_ / "real.stl") << "solid x\nendsolid x\n";
        fs::create_symlink(dir_ / "real.stl", dir_ / "link.stl");
        // Its target does not exist: refused as input, yet accepted as an output name.
        fs::create_symlink(dir_ / "none.stl", dir_ / "dangling.stl");
        fs::create_directory(dir_ / "folder");
        ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
        fs::create_symlink("/dev/null", dir_ / "device-link");
    }

    platform::test::TempFolder folder_;
    fs::path dir_;
};

TEST_F(RegularFileTest, InputsAreRegularFilesOpenedWithoutBlocking)
{
    const Node cases[] = {
        {"real.stl", ""},
        {"link.stl", ""},
        {"dangling.stl", "cannot be opened: "},
        {"none.stl", "cannot be opened: "},
        {"folder", "is not a regular file (it is a folder)"},
        // Nobody writes the FIFO: a blocking open would never return.
        {"fifo", "is not a regular file (it is a FIFO)"},
        {"device-link", "is not a regular file (it is a device)"},
        {"/dev/zero", "is not a regular file (it is a device)"},
    };
    for (const Node& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fault = platform::inputFileFault(dir_ / c.name);
        // Only the start is compared, as "cannot be opened: " is followed by further detail.
        EXPECT_EQ(fault.substr(0, std::string(c.expectedFault).size()), c.expectedFault);
        // An empty expectation matches the start of anything, so acceptance needs this separate
        // check.
        EXPECT_EQ(fault.empty(), *c.expectedFault == '\0') << fault;
        // Opened in the same step: the stream, or the same reason.
        std::string opened = "not asked";
        std::FILE* file = platform::openInputFile(dir_ / c.name, opened);
        EXPECT_EQ(opened, fault);
        EXPECT_EQ(file != nullptr, fault.empty());
        if (file != nullptr) {
            // Zero-filled, so the five bytes read are followed by a terminator for the string
            // comparison.
            char text[8] = {};
            EXPECT_EQ(std::fread(text, 1, 5, file), 5u);
            EXPECT_STREQ(text, "solid");
            // The stamp of the open stream must equal the stamp taken by name, also through a
            // link.
            EXPECT_EQ(platform::fileStamp(file), platform::fileStamp(dir_ / c.name));
            std::fclose(file);
        }
    }
}

TEST_F(RegularFileTest, OutputNamesAreAbsentOrRegularFiles)
{
    const Node cases[] = {
        {"real.stl", ""},
        {"link.stl", ""},
        {"dangling.stl", ""},
        {"none.stl", ""},
        {"folder", "is not a regular file (it is a folder)"},
        {"fifo", "is not a regular file (it is a FIFO)"},
        {"device-link", "is not a regular file (it is a device)"},
        {"/dev/full", "is not a regular file (it is a device)"},
    };
    for (const Node& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::outputFileFault(dir_ / c.name), c.expectedFault);
    }
    EXPECT_EQ(platform::fileFaultMessage("the model file", "/dev/full", platform::outputFileFault("/dev/full")),
              "the model file \"/dev/full\" is not a regular file (it is a device)");
}

TEST_F(RegularFileTest, StampChangesWhenTheFileIsCutOrRewritten)
{
    const fs::path file = dir_ / "real.stl";
    const auto before = platform::fileStamp(file);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(platform::fileStamp(file), before);
    // Cuts the file from 19 bytes to 3, so its size differs as well as its time.
    fs::resize_file(file, 3);
    EXPECT_NE(platform::fileStamp(file), before);
    // An absent file has no stamp, which differs from any real one.
    EXPECT_FALSE(platform::fileStamp(dir_ / "none.stl").has_value());
}

} // namespace
