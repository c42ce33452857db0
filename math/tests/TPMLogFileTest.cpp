// Text log file: lines land on disk in call order, modes create or keep the file.
#include "math/TPMLogFile.h"
#include "platform/ScratchFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Gives each test its own empty directory and log path, then compares the bytes on disk with what
// the log was told to write. The log must be initialized with a path before it accepts lines, and
// the mode given there decides whether existing text survives. The two static helpers read and
// prepare the file independently of the class under test.
class TPMLogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test name and process id are part of the directory name, so runs at the same time do not
        // delete each other's files.
        dir_ =
            fs::temp_directory_path() / ("tpmlog-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                                         std::to_string(platform::currentProcessId()));
        // Clears anything a broken-off earlier run left under the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "calc.log").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const std::string& path, const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the log opens the file.
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(TPMLogFileTest, LinesAreWrittenInOrderAndClosedAfterEachCall)
{
    TPMLogFile log;
    ASSERT_TRUE(log.Initialize(path_.c_str(), 1));
    EXPECT_TRUE(log.WriteTxt("step %d", 1));
    EXPECT_EQ(slurp(path_), "step 1\n"); // on disk as soon as the call returns
    EXPECT_TRUE(log.WriteTxt("value %.3f", 2.5));
    EXPECT_TRUE(log.WriteTxt("%s", "done"));
    EXPECT_EQ(slurp(path_), "step 1\nvalue 2.500\ndone\n");
}

TEST_F(TPMLogFileTest, ModeOneEmptiesTheFileModeZeroKeepsIt)
{
    write(path_, "old\n");
    TPMLogFile keep;
    ASSERT_TRUE(keep.Initialize(path_.c_str(), 0));
    EXPECT_EQ(slurp(path_), "old\n");

    TPMLogFile fresh;
    ASSERT_TRUE(fresh.Initialize(path_.c_str(), 1));
    EXPECT_EQ(slurp(path_), "");
}

TEST_F(TPMLogFileTest, WriteBeforeInitializeFailsAndCreatesNothing)
{
    TPMLogFile log;
    EXPECT_FALSE(log.WriteTxt("x"));
    EXPECT_FALSE(log.OpenTxt());
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(TPMLogFileTest, RemoveDeletesAndALaterWriteCreatesAnew)
{
    TPMLogFile log;
    ASSERT_TRUE(log.Initialize(path_.c_str(), 2));
    ASSERT_TRUE(log.WriteTxt("first"));
    log.Remove();
    EXPECT_FALSE(fs::exists(path_));
    // Remove deletes the file but keeps the path, so no second Initialize is needed.
    ASSERT_TRUE(log.WriteTxt("second"));
    EXPECT_EQ(slurp(path_), "second\n");
}

TEST_F(TPMLogFileTest, OpenTxtForWritingStartsAnEmptyFileAndTheNextLineClosesIt)
{
    write(path_, "old\n");
    TPMLogFile log;
    ASSERT_TRUE(log.Initialize(path_.c_str(), 2));
    // Opening discards the old text, and the following line goes into that same empty file.
    ASSERT_TRUE(log.OpenTxt());
    ASSERT_TRUE(log.WriteTxt("new"));
    EXPECT_EQ(slurp(path_), "new\n");
}

TEST_F(TPMLogFileTest, LimitsOfPathAndLine)
{
    TPMLogFile log;
    const std::string longPath = (dir_ / std::string(300, 'a')).string();
    EXPECT_FALSE(log.Initialize(longPath.c_str(), 1));
    // A refused path leaves the log without a file, as if it had not been initialized.
    EXPECT_FALSE(log.WriteTxt("x"));

    // Missing parent directories are not created. The next call shows that the same object can
    // still be initialized after failures.
    EXPECT_FALSE(log.Initialize((dir_ / "missing" / "x.log").string().c_str(), 1));
    ASSERT_TRUE(log.Initialize(path_.c_str(), 1));
    char name[256];
    log.GetFileName(name);
    EXPECT_EQ(std::string(name), path_);

    // A line is cut to 255 characters and the newline is added after that, so the 400 written here
    // become 256 bytes.
    ASSERT_TRUE(log.WriteTxt("%s", std::string(400, 'x').c_str()));
    EXPECT_EQ(slurp(path_), std::string(255, 'x') + "\n");
}

} // namespace
