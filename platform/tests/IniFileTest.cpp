// Sections of an initialisation file: which section is taken, which lines it gives and how.
#include "platform/IniFile.h"
#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Lines = std::vector<std::string>;

TEST(IniFileTest, FirstSectionOfTheNameInFileOrder)
{
    platform::test::TempFolder folder;
    const auto file = folder.path() / "p.ini";
    std::ofstream(file, std::ios::binary) << "top=1\r\n[Jig]\r\nVERSION=1.0\r\n\r\n  ; note  \r\nMACHINE = x\r\n"
                                             "[other]\nA=1\n[JIG]\nVERSION=2.0\n[empty]\n\n[ last ]\nB=2";
    EXPECT_EQ(platform::readIniSection(file, "jig"), (Lines{"VERSION=1.0", "; note", "MACHINE = x"}));
    EXPECT_EQ(platform::readIniSection(file, "OTHER"), (Lines{"A=1"}));
    EXPECT_EQ(platform::readIniSection(file, "last"), (Lines{"B=2"})) << "no line end at the end of the file";
    EXPECT_TRUE(platform::readIniSection(file, "empty").empty());
    EXPECT_TRUE(platform::readIniSection(file, "missing").empty());
    EXPECT_TRUE(platform::readIniSection(folder.path() / "absent.ini", "jig").empty());
}

} // namespace
