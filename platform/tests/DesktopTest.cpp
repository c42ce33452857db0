// Desktop services: the temporary and program folders, keep-awake and opening with the desktop.
#include "platform/Desktop.h"

#include "TestSupport.h"

namespace platform {
namespace {

TEST(DesktopTest, TempFolderFollowsTmpdir)
{
    const test::TempFolder folder;
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", folder.path().c_str(), 1);
    EXPECT_EQ(userTempFolder(), folder.path());
    unsetenv("TMPDIR");
    EXPECT_EQ(userTempFolder(), std::filesystem::path("/tmp"));
    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
}

TEST(DesktopTest, ProgramFolderHoldsThisProgram)
{
    EXPECT_TRUE(std::filesystem::exists(programFolder() / "platform_tests"));
    EXPECT_EQ(installPrefix(), programFolder().parent_path());
}

TEST(DesktopTest, KeepAwakeIsBestEffortAndReleases)
{
    const bool kept = keepAwake(true);
    EXPECT_EQ(keepAwake(true), kept) << "a second call changes nothing";
    EXPECT_FALSE(keepAwake(false));
    EXPECT_FALSE(keepAwake(false));
}

TEST(DesktopTest, OpenWithDesktopRefusesNothingToOpen)
{
    std::string error;
    EXPECT_FALSE(openWithDesktop("", &error));
    EXPECT_FALSE(error.empty());
}

TEST(DesktopTest, OpenWithDesktopReportsAMissingOpener)
{
    // With an empty PATH xdg-open cannot be found: the failure is reported, not thrown.
    const char* previous = std::getenv("PATH");
    const std::string saved = previous ? previous : "";
    const test::TempFolder empty;
    setenv("PATH", empty.path().c_str(), 1);
    std::string error;
    const bool opened = openWithDesktop("https://example.invalid/help", &error);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_NE(error.find("xdg-open"), std::string::npos) << error;
}

} // namespace
} // namespace platform
