// Scratch files: never taking over an existing file, gone from the folder once open, 64-bit
// offsets, and short writes under a size limit reported rather than read back.
#include "platform/ScratchFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

std::filesystem::path freshDir(const char* name)
{
    // With this process's id: the same test run by another program at once must not share it.
    auto dir = std::filesystem::temp_directory_path() /
               (std::string(name) + "-" + std::to_string(platform::currentProcessId()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ScratchFileTest, AnExistingFileIsLeftAloneAndTheScratchFileIsUnlinked)
{
    const auto dir = freshDir("carvona-scratch-existing");
    const auto wanted = dir / "job.pgf";
    std::ofstream(wanted) << "someone else's";
    platform::ScratchFile file;
    ASSERT_TRUE(file.create(wanted.string())) << file.error();
    EXPECT_NE(file.path(), wanted.string());
    EXPECT_FALSE(std::filesystem::exists(file.path()));
    std::ifstream in(wanted);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "someone else's");
    std::filesystem::remove_all(dir);
}

TEST(ScratchFileTest, BytesComeBackFromBeyondFourGibibytes)
{
    const auto dir = freshDir("carvona-scratch-offset");
    platform::ScratchFile file;
    ASSERT_TRUE(file.create((dir / "big.pgf").string())) << file.error();
    const std::int64_t far = (std::int64_t{1} << 32) + 12; // sparse: costs no disk
    const char text[] = "block";
    ASSERT_TRUE(file.writeAt(text, sizeof text, far));
    char back[sizeof text] = {};
    ASSERT_TRUE(file.readAt(back, sizeof back, far));
    EXPECT_STREQ(back, text);
    int error = -1;
    EXPECT_FALSE(file.readAt(back, sizeof back, far + 2, &error)) << "a read past the end is a failure";
    EXPECT_EQ(error, 0);
    std::filesystem::remove_all(dir);
}

int writeBeyondTheLimit(void* context)
{
    auto* path = static_cast<std::string*>(context);
    platform::ScratchFile file;
    if (!file.create(*path))
        return 2;
    const std::vector<char> block(3000, 'x');
    const bool first = file.writeAt(block.data(), block.size(), 0);
    int error = 0;
    const bool second = file.writeAt(block.data(), block.size(), 3000, &error);
    return first && !second && error != 0 ? 0 : 1;
}

TEST(ScratchFileTest, AWritePastTheSizeLimitFails)
{
    const auto dir = freshDir("carvona-scratch-limit");
    std::string path = (dir / "limited.pgf").string();
    EXPECT_EQ(platform::runWithFileSizeLimit(writeBeyondTheLimit, &path, 4096), 0);
    std::filesystem::remove_all(dir);
}

} // namespace
