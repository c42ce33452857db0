// A replaced file holds all of the new bytes or, when anything fails, still all of the old ones,
// and no temporary file is left beside it either way.
#include "platform/ReplaceFile.h"

#include "TestSupport.h"

#include <fstream>
#include <iterator>
#include <string>

namespace platform {
namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ReplaceFileTest, ReplacesTheWholeFileAndLeavesNoTemporary)
{
    const test::TempFolder folder;
    const std::filesystem::path target = folder.path() / "job.bin";
    std::ofstream(target) << "an older and longer file";
    const std::string bytes("new\0data", 8);
    ASSERT_TRUE(replaceFile(target, bytes.data(), bytes.size(), ".part"));
    EXPECT_EQ(contents(target), bytes);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "job.bin.part"));
}

TEST(ReplaceFileTest, FailedRenameKeepsTheTargetAndRemovesTheTemporary)
{
    const test::TempFolder folder;
    // A folder that holds a file cannot be replaced by a file: the write succeeds, the rename not.
    const std::filesystem::path target = folder.path() / "busy";
    std::filesystem::create_directory(target);
    std::ofstream(target / "inside") << "kept";
    EXPECT_FALSE(replaceFile(target, "x", 1, ".writing"));
    EXPECT_EQ(contents(target / "inside"), "kept");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "busy.writing"));

    EXPECT_FALSE(replaceFile(folder.path() / "missing" / "file", "x", 1, ".part"))
        << "a folder that does not exist cannot hold the temporary file";
}

} // namespace
} // namespace platform
