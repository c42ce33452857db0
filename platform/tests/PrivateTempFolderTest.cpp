// A private temporary folder: the owner's alone while it lives, gone with its contents after.
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(PrivateTempFolderTest, OwnerOnlyAndRemovedWithItsFiles)
{
    fs::path kept;
    {
        platform::PrivateTempFolder first("carvona-private");
        platform::PrivateTempFolder second("carvona-private");
        ASSERT_TRUE(first.ok()) << first.error();
        ASSERT_TRUE(second.ok()) << second.error();
        EXPECT_NE(first.path(), second.path());
        EXPECT_EQ(fs::status(first.path()).permissions() & fs::perms::all, fs::perms::owner_all);
        std::ofstream(first.path() / "a_mod.prn") << "Z1,2,3;";
        kept = first.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(PrivateTempFolderTest, InsideAChosenParent)
{
    platform::PrivateTempFolder outer("carvona-parent");
    ASSERT_TRUE(outer.ok());
    fs::path inner;
    {
        platform::PrivateTempFolder folder(outer.path(), "run");
        ASSERT_TRUE(folder.ok()) << folder.error();
        EXPECT_EQ(folder.path().parent_path(), outer.path());
        inner = folder.path();
    }
    EXPECT_FALSE(fs::exists(inner));
}

} // namespace
