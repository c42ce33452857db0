// Registry reads as the program has always made them: strings taken for numbers, either
// decimal mark, HKCR refused, writes to HKCU only.
#include "app/document/RegistryAccess.h"

#include "app/document/tests/AppTestSupport.h"

#include <gtest/gtest.h>

namespace {

using platform::Hive;
const std::string kKey = "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\Value";

TEST(RegistryAccessTest, DwordReadsTakeNumbersStoredAsText)
{
    app::test::TempHives hives;
    struct Case {
        const char* text;
        bool read;
        std::int32_t value;
    };
    const Case cases[] = {
        {"12", true, 12},   {"3.5", true, 3}, {" -7x", true, -7},
        {"abc", false, 99}, {"", false, 99},  {"99999999999", false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hives.text(Hive::CurrentUser, kKey, "n", c.text);
        std::int32_t value = 99;
        EXPECT_EQ(RegReadDword(RegRoot::CurrentUser, kKey, "n", value), c.read);
        EXPECT_EQ(value, c.value);
    }
    hives.dword(Hive::LocalMachine, kKey, "d", 0xFFFFFFFFu);
    std::int32_t value = 0;
    EXPECT_TRUE(RegReadDword(RegRoot::LocalMachine, kKey, "d", value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(RegReadDword(RegRoot::CurrentUser, kKey, "d", value)) << "HKLM only";
    // A string beyond 260 bytes is refused whatever it holds.
    hives.text(Hive::CurrentUser, kKey, "long", "5" + std::string(300, ' '));
    EXPECT_FALSE(RegReadDword(RegRoot::CurrentUser, kKey, "long", value));
}

TEST(RegistryAccessTest, ClassesRootIsRefusedWithoutTouchingTheHives)
{
    app::test::TempHives hives;
    hives.dword(Hive::CurrentUser, kKey, "n", 1);
    std::int32_t value = 0;
    std::string text;
    EXPECT_FALSE(RegKeyExists(RegRoot::ClassesRoot, kKey));
    EXPECT_FALSE(RegReadDword(RegRoot::ClassesRoot, kKey, "n", value));
    EXPECT_FALSE(RegReadString(RegRoot::ClassesRoot, kKey, "n", text));
    EXPECT_TRUE(RegKeyExists(RegRoot::CurrentUser, kKey));
    EXPECT_FALSE(RegKeyExists(RegRoot::LocalMachine, kKey));
}

TEST(RegistryAccessTest, DoubleReadsTakeEitherDecimalMark)
{
    app::test::TempHives hives;
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"0.8", 0.8}, {"0,8", 0.8}, {"2", 2.0}, {"abc", -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hives.text(Hive::CurrentUser, kKey, "x", c.text);
        double value = -1.0;
        EXPECT_TRUE(RegReadDouble(RegRoot::CurrentUser, kKey, "x", value)) << "a string is read even without a number";
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    hives.dword(Hive::CurrentUser, kKey, "d", 3);
    double value = -1.0;
    EXPECT_FALSE(RegReadDouble(RegRoot::CurrentUser, kKey, "d", value));
    ASSERT_TRUE(RegWriteDouble(kKey, "w", 0.25));
    std::string text;
    ASSERT_TRUE(RegReadString(RegRoot::CurrentUser, kKey, "w", text));
    EXPECT_EQ(text, "0.250000");
}

TEST(RegistryAccessTest, CopyTreeWithoutOverwriteLeavesAnExistingKeyWhole)
{
    app::test::TempHives hives;
    hives.dword(Hive::LocalMachine, "S\\A", "a", 1);
    hives.dword(Hive::LocalMachine, "S\\A\\B", "b", 2);
    hives.dword(Hive::CurrentUser, "S\\A", "a", 9);
    EXPECT_EQ(RegCopyTree("S", "S", false, false), 0);
    std::int32_t value = 0;
    EXPECT_FALSE(RegReadDword(RegRoot::CurrentUser, "S\\A\\B", "b", value)) << "existing destination: nothing copied";
    EXPECT_EQ(RegCopyTree("S", "S", true, false), 0);
    EXPECT_TRUE(RegReadDword(RegRoot::CurrentUser, "S\\A\\B", "b", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(RegReadDword(RegRoot::CurrentUser, "S\\A", "a", value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(RegCopyTree("Missing", "S", true, false), -1);
}

TEST(RegistryAccessTest, ToleranceComparisonsAreStrict)
{
    struct Case {
        double a, b, eps;
        int equal, less, greater;
    };
    const Case cases[] = {
        {1.0, 1.5, 0.5, 0, 0, 0}, // a difference of exactly eps is none of them
        {1.0, 1.25, 0.5, 1, 0, 0},
        {1.0, 2.0, 0.5, 0, 1, 0},
        {2.0, 1.0, 0.5, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(IsEqualTol(&c.a, &c.b, &c.eps), c.equal);
        EXPECT_EQ(IsLessTol(&c.a, &c.b, &c.eps), c.less);
        EXPECT_EQ(IsGreaterTol(&c.a, &c.b, &c.eps), c.greater);
    }
}

} // namespace
