// Two names of one file, however they are spelt: existing files, hard links, symbolic links, and
// names of files that are not there yet, relative ones too.
#include "platform/SameFile.h"

#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Restores the working folder at the end of the scope.
struct InFolder {
    explicit InFolder(const fs::path& folder) : before(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(before); }
    fs::path before;
};

TEST(SameFile, NamesOfOneFileSpeltApart)
{
    platform::test::TempFolder folder;
    const fs::path& dir = folder.path();
    fs::create_directory(dir / "sub");
    std::ofstream(dir / "real.txt") << "x";
    std::ofstream(dir / "other.txt") << "y";
    fs::create_hard_link(dir / "real.txt", dir / "hard.txt");
    fs::create_symlink(dir / "real.txt", dir / "soft.txt");
    InFolder here(dir);
    struct Case {
        fs::path a;
        fs::path b;
        bool same;
    };
    const Case cases[] = {
        {dir / "real.txt", dir / "sub/../real.txt", true},
        {dir / "real.txt", dir / "hard.txt", true},
        {dir / "real.txt", dir / "soft.txt", true},
        {dir / "real.txt", dir / "other.txt", false},
        {"real.txt", dir / "real.txt", true},
        // Not there yet: the same name relative and absolute, or with "." and "..".
        {"new.txt", "./new.txt", true},
        {"new.txt", dir / "new.txt", true},
        {"sub/../new.txt", "new.txt", true},
        {"new.txt", "sub/new.txt", false},
        {"new.txt", "newer.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.string() + " and " + c.b.string());
        EXPECT_EQ(platform::isSameFile(c.a, c.b), c.same);
        EXPECT_EQ(platform::isSameFile(c.b, c.a), c.same);
    }
}

} // namespace
