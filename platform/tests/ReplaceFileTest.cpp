// A replaced file holds all of the new bytes or, when anything fails, still all of the old ones,
// and no temporary file is left beside it either way.
#include "platform/ReplaceFile.h"

#include "TestSupport.h"

#include <fstream>

#include <sys/stat.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

// Runs the replacement code on real files in a TempFolder per test, then checks what is left on
// disk. replaceFile does the whole job in one call, FileReplacement splits it into create, write
// and commit or discard so that two writers can interleave, and moveIntoPlace takes a file already
// written elsewhere. contents() reads in binary, so NUL bytes count in comparisons, and gives an
// empty string for a file it cannot open.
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
    // The length 8 is 3 + 1 + 4, with the NUL in the middle; without it the string would stop at
    // 3. The old text has 24 bytes, so overwriting without truncating would leave 16 behind.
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
    // Both are open on one target at once, so a shared temporary would mix their bytes. The later
    // commit wins: 17 bytes after a, then exactly 6 after b, with no tail of the longer text.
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
    // c serves only to learn a name that create hands out; discard frees it for the link below. A
    // later create that followed this dangling link would bring the file it points to into being,
    // which the check after the loop would see.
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
        // A writer streaming into a file of its own (the kernel's document save) finds the
        // name turned into a device only as it puts the file in place.
        const std::filesystem::path written = folder.path() / "written";
        // Written again in each round, because moveIntoPlace removes its source even when it
        // refuses the target.
        std::ofstream(written) << "515 bytes of a document";
        std::string error;
        EXPECT_FALSE(moveIntoPlace(written, target, &error));
        EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(written));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(deviceLink));
    // Counting entries catches a leftover temporary under whatever name: only the FIFO and the
    // link may remain.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

TEST(ReplaceFileTest, TemporariesOfAProcessThatIsGoneAreRemovedByTheNextWriter)
{
    const test::TempFolder folder;
    const std::filesystem::path target = folder.path() / "project.tpj";
    const std::string dead = std::to_string(test::goneProcessId());
    // The parent is a running process other than this one, so its temporary counts as another
    // writer's work in progress.
    const std::string alive = std::to_string(::getppid());
    // What a killed run left, what a live one writes, and names that are nobody's temporaries.
    const std::string left[] = {"project.tpj.temp." + dead + ".0",
                                "project.tpj.temp." + dead + ".7.part." + dead + ".1"};
    // A temporary's name is the target's name, the suffix, a process id and a number, joined by
    // dots. These have, in turn, a live id, no id, a letter as id, no number, a letter after the
    // number, another target and another suffix.
    const std::string kept[] = {"project.tpj.temp." + alive + ".0",
                                "project.tpj.temp",
                                "project.tpj.temp.x.1",
                                "project.tpj.temp." + dead,
                                "project.tpj.temp." + dead + ".1x",
                                "other.tpj.temp." + dead + ".0",
                                "project.tpj.old." + dead + ".0"};
    for (const std::string& name : left)
        std::ofstream(folder.path() / name) << "half a project";
    for (const std::string& name : kept)
        std::ofstream(folder.path() / name) << "kept";
    // The name matches in full and its id is dead, but it is a link, which the clean-up must pass
    // over.
    std::filesystem::create_symlink(folder.path() / "project.tpj", folder.path() / ("project.tpj.temp." + dead + ".3"));

    // The target does not exist yet, so this covers a first save as well as the clean-up.
    ASSERT_TRUE(replaceFile(target, "saved", 5, ".temp"));
    for (const std::string& name : left)
        EXPECT_FALSE(std::filesystem::exists(folder.path() / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder.path() / name)) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / ("project.tpj.temp." + dead + ".3")));
    EXPECT_EQ(contents(target), "saved");
}

} // namespace
} // namespace platform
