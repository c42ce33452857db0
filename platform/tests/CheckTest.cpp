// The check macro stops the program with file, line, condition and message.
#include "platform/Check.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CheckDeathTest, FailedCheckPrintsWhereAndWhyAndAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int toolCount = 0;
    EXPECT_DEATH(CARVONA_CHECK(toolCount > 0, "a job needs a tool"),
                 "CheckTest\\.cpp:[0-9]+: check failed: toolCount > 0: a job needs a tool");
}

TEST(CheckDeathTest, PassingCheckDoesNothing)
{
    int evaluations = 0;
    CARVONA_CHECK(++evaluations == 1, "evaluated once");
    EXPECT_EQ(evaluations, 1);
}

} // namespace
} // namespace platform
