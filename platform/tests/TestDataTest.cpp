// The test programs' data folder: found through CARVONA_TESTDATA, and a program run without it
// says what is missing and ends 1 rather than crashing on a null path.
#include "platform/tests/TestData.h"

#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

/// Sets CARVONA_TESTDATA (or unsets it) for one scope and puts the value it had back.
class TestDataVariable {
public:
    explicit TestDataVariable(const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv("CARVONA_TESTDATA"))
            saved_ = old;
        if (value)
            ::setenv("CARVONA_TESTDATA", value->c_str(), 1);
        else
            ::unsetenv("CARVONA_TESTDATA");
    }
    ~TestDataVariable()
    {
        if (saved_)
            ::setenv("CARVONA_TESTDATA", saved_->c_str(), 1);
        else
            ::unsetenv("CARVONA_TESTDATA");
    }
    TestDataVariable(const TestDataVariable&) = delete;
    TestDataVariable& operator=(const TestDataVariable&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(TestDataTest, AFolderThatIsNamedIsTheOneReturned)
{
    platform::test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    TestDataVariable variable(folder.path().string());
    EXPECT_EQ(platform::test::testDataFolder(), folder.path());
    EXPECT_EQ(platform::test::testDataFile("a.prn"), folder.path() / "a.prn");
}

TEST(TestDataTest, WithoutAFolderTheProgramSaysWhatIsMissingAndEnds1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test runs again in a child of its own: the values are the same there.
    const struct {
        const char* what;
        std::optional<std::string> value;
        std::string said;
    } cases[] = {
        {"unset", std::nullopt, "CARVONA_TESTDATA is not set"},
        {"empty", std::string(), "CARVONA_TESTDATA is not set"},
        {"no such folder", std::string("/nonexistent/testdata"),
         "CARVONA_TESTDATA names /nonexistent/testdata, which is no folder"},
        {"a file", std::string("/dev/null"), "CARVONA_TESTDATA names /dev/null, which is no folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDataVariable variable(c.value);
        EXPECT_EXIT((void)platform::test::testDataFile("a.prn"), testing::ExitedWithCode(1), c.said);
    }
}

} // namespace
