// A replaced file holds all of the new bytes or, when anything fails, still all of the old ones,
// and no temporary file is left beside it either way.
#include "platform/ReplaceFile.h"

#include "TestSupport.h"

#include <fstream>

#include <sys/stat.h>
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

TEST(ReplaceFileTest, EachReplacementHasATemporaryFileOfItsOwn)
{
    const test::TempFolder folder;
    const std::filesystem::path target = folder.path() / "model.mdl";
    FileReplacement a, b;
    ASSERT_TRUE(a.create(target, ".~writing")) << a.error();
    ASSERT_TRUE(b.create(target, ".~writing")) << b.error();
    EXPECT_NE(a.temporary(), b.temporary());
    ASSERT_TRUE(a.write("first, the longer", 17));
    ASSERT_TRUE(b.write("second", 6));
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(contents(target), "first, the longer");
    ASSERT_TRUE(b.commit());
    EXPECT_EQ(contents(target), "second");

    // A temporary name left behind by an earlier run is not taken over.
    FileReplacement c;
    ASSERT_TRUE(c.create(target, ".~writing"));
    const std::filesystem::path taken = c.temporary();
    c.discard();
    std::filesystem::create_symlink(folder.path() / "elsewhere", taken);
    for (int n = 0; n < 3; ++n) {
        FileReplacement d;
        ASSERT_TRUE(d.create(target, ".~writing"));
        EXPECT_NE(d.temporary(), taken);
        ASSERT_TRUE(d.write("third", 5));
        ASSERT_TRUE(d.commit());
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere"));
    EXPECT_EQ(contents(target), "third");
}

TEST(ReplaceFileTest, DevicesFifosAndFoldersAreNeverReplaced)
{
    const test::TempFolder folder;
    const std::filesystem::path fifo = folder.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path deviceLink = folder.path() / "null";
    std::filesystem::create_symlink("/dev/null", deviceLink);
    for (const std::filesystem::path& target : {fifo, deviceLink}) {
        SCOPED_TRACE(target.string());
        FileReplacement file;
        EXPECT_FALSE(file.create(target, ".part"));
        EXPECT_NE(file.error().find("is not a regular file"), std::string::npos) << file.error();
        EXPECT_FALSE(replaceFile(target, "x", 1, ".part"));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(deviceLink));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

} // namespace
} // namespace platform
