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

TEST(IniFileTest, ValueByKeyFirstMatchWithoutCaseAndRaw)
{
    platform::test::TempFolder folder;
    const auto file = folder.path() / "m.mcn";
    std::ofstream(file, std::ios::binary) << "eID=99\r\n[machineprofile]\r\n szName = \"Hazel 2\" ; x \r\nnoequals\r\n"
                                             "EID=11\r\neid=12\r\nvReso=\r\n[MachineProfile]\r\neID=13\r\n";
    struct Case {
        const char* key;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"eID", true, "11"}, // the first of the section, not the one above it or below
        {"SZNAME", true, "\"Hazel 2\" ; x"},
        {"vReso", true, ""},
        {"vAreaMin", false, "kept"},
        {"noequals", false, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string value = "kept";
        EXPECT_EQ(platform::readIniValue(file, "MachineProfile", c.key, value), c.found);
        EXPECT_EQ(value, c.value);
    }
    std::string value = "kept";
    EXPECT_FALSE(platform::readIniValue(folder.path() / "absent.mcn", "MachineProfile", "eID", value));
}

} // namespace
