// Application-data folders follow the environment and are made on first use.
#include "platform/KnownFolder.h"

#include "platform/ProgramFolder.h"

#include "TestSupport.h"

#include <fstream>

namespace platform {
namespace {

TEST(KnownFolderTest, FoldersComeFromTheEnvironmentAndAreMade)
{
    const test::ScopedDataFolders folders;
    struct Case {
        KnownFolder which;
        std::filesystem::path expected;
    };
    const Case kCases[] = {
        {KnownFolder::UserAppData, folders.root() / "data"},
        {KnownFolder::CommonAppData, folders.root() / "common"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expected.string());
        EXPECT_FALSE(std::filesystem::exists(c.expected));
        EXPECT_EQ(knownFolderLocation(c.which), c.expected);
        std::filesystem::path folder;
        ASSERT_TRUE(knownFolderPath(c.which, folder));
        EXPECT_EQ(folder, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        ASSERT_TRUE(knownFolderPath(c.which, folder)) << "a second use finds it made";
    }
}

TEST(KnownFolderTest, DefaultsWhenUnsetOrRelative)
{
    const test::ScopedDataFolders folders;
    setenv("XDG_DATA_HOME", "relative/path", 1);
    setenv("CARVONA_COMMON_DATA", "", 1);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(knownFolderLocation(KnownFolder::UserAppData), std::filesystem::path(home) / ".local" / "share");
    EXPECT_EQ(knownFolderLocation(KnownFolder::CommonAppData), installPrefix() / "share");
}

TEST(KnownFolderTest, AFileInTheWayIsAClearError)
{
    const test::ScopedDataFolders folders;
    std::filesystem::create_directories(folders.root());
    std::ofstream(folders.root() / "data") << "not a folder";
    std::filesystem::path folder;
    std::string error;
    EXPECT_FALSE(knownFolderPath(KnownFolder::UserAppData, folder, &error));
    EXPECT_NE(error.find((folders.root() / "data").string()), std::string::npos) << error;
    EXPECT_TRUE(folder.empty());
}

} // namespace
} // namespace platform
