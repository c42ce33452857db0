// Libraries by Windows name from the program's folders only, with clear errors when missing.
#include "platform/DynamicLibrary.h"

#include "platform/ProgramFolder.h"

#include "TestSupport.h"

#include <fstream>

namespace platform {
namespace {

TEST(DynamicLibraryTest, MapsWindowsNames)
{
    struct Case {
        const char* windowsName;
        const char* expected;
    };
    const Case kCases[] = {
        {"CedarControlAPI.dll", "libCedarControlAPI.so"},
        {"PMExtension.DLL", "libPMExtension.so"},
        {"TAVext", "libTAVext.so"},
        {"lang\\CarvonaLoc_1033.dll", "lang/libCarvonaLoc_1033.so"},
        {".\\TAVext.dll", "libTAVext.so"},
        {"lang/CarvonaLoc_1041.dll", "lang/libCarvonaLoc_1041.so"},
        {"..\\TAVext.dll", ""},
        {"lang\\..\\..\\evil.dll", ""},
        {"..", ""},
        {"\\TAVext.dll", ""},
        {"/usr/lib/libc.so.6", ""},
        {"C:\\Windows\\x.dll", ""},
        {"lang\\", ""},
        {".dll", ""},
        {"", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.windowsName);
        EXPECT_EQ(DynamicLibrary::fileNameFor(c.windowsName), c.expected);
    }
}

TEST(DynamicLibraryTest, SearchesTheProgramFolderThenTheLibraryFolder)
{
    const auto folders = DynamicLibrary::searchFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], programFolder());
    EXPECT_EQ(folders[1], programFolder().parent_path() / "lib" / "carvona");
}

TEST(DynamicLibraryTest, LoadsBesideTheProgramAndCallsAnEntryPoint)
{
    const struct {
        const char* windowsName;
        int answer;
    } kCases[] = {
        {"CarvonaTestPlugin.dll", 1},
        {"lang\\CarvonaTestLoc_1033.dll", 2},
        {"CarvonaTestInstalled.dll", 3}, // only in <prefix>/lib/carvona
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.windowsName);
        DynamicLibrary library;
        ASSERT_TRUE(library.load(c.windowsName)) << library.error();
        auto answer = library.function<int (*)()>("CarvonaTestPluginAnswer");
        ASSERT_NE(answer, nullptr) << library.error();
        EXPECT_EQ(answer(), c.answer);
    }
}

TEST(DynamicLibraryTest, MissingLibraryIsAClearError)
{
    DynamicLibrary library;
    EXPECT_FALSE(library.load("CedarControlAPI_missing.dll"));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_NE(library.error().find("libCedarControlAPI_missing.so"), std::string::npos) << library.error();
    EXPECT_NE(library.error().find("not found"), std::string::npos) << library.error();
    EXPECT_EQ(library.symbol("Anything"), nullptr);
    EXPECT_NE(library.error().find("no library loaded"), std::string::npos) << library.error();
}

TEST(DynamicLibraryTest, RefusedNameIsAClearError)
{
    DynamicLibrary library;
    EXPECT_FALSE(library.load("..\\CarvonaTestPlugin.dll"));
    EXPECT_NE(library.error().find("refused"), std::string::npos) << library.error();
}

TEST(DynamicLibraryTest, MissingSymbolIsAClearError)
{
    DynamicLibrary library;
    ASSERT_TRUE(library.load("CarvonaTestPlugin.dll")) << library.error();
    EXPECT_EQ(library.symbol("SetupMenyBar"), nullptr);
    EXPECT_NE(library.error().find("SetupMenyBar"), std::string::npos) << library.error();
    EXPECT_NE(library.error().find("libCarvonaTestPlugin.so"), std::string::npos) << library.error();
    EXPECT_TRUE(library.isLoaded()) << "a missing entry point leaves the library loaded";
}

TEST(DynamicLibraryTest, BrokenFileIsAClearError)
{
    test::TempFolder folder;
    const auto file = folder.path() / "libBroken.so";
    std::ofstream(file) << "not an ELF file";
    DynamicLibrary library;
    EXPECT_FALSE(library.loadFile(file));
    EXPECT_NE(library.error().find("libBroken.so"), std::string::npos) << library.error();
}

TEST(DynamicLibraryTest, NeverLoadsFromTheWorkingFolder)
{
    test::TempFolder folder;
    std::filesystem::copy_file(programFolder() / "libCarvonaTestPlugin.so", folder.path() / "libCarvonaTestCwdOnly.so");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    DynamicLibrary library;
    const bool loaded = library.load("CarvonaTestCwdOnly.dll");
    std::filesystem::current_path(previous);
    EXPECT_FALSE(loaded);
    EXPECT_NE(library.error().find("not found"), std::string::npos) << library.error();
}

TEST(DynamicLibraryTest, MovedHandleKeepsTheLibrary)
{
    DynamicLibrary library;
    ASSERT_TRUE(library.load("CarvonaTestPlugin.dll")) << library.error();
    DynamicLibrary moved = std::move(library);
    EXPECT_FALSE(library.isLoaded()); // NOLINT(bugprone-use-after-move): the moved-from state is under test
    ASSERT_TRUE(moved.isLoaded());
    EXPECT_NE(moved.symbol("CarvonaTestPluginAnswer"), nullptr);
}

} // namespace
} // namespace platform
