// The coordinate fields' calculator: results, error messages, and numbers too long for the
// mantissa.
#include "panel/CExprParser.h"

#include <gtest/gtest.h>

namespace {

TEST(CExprParserTest, ValuesAndErrors)
{
    struct Case {
        const char* text;
        bool ok;
        double value;        // when ok
        const char* message; // when not
    };
    const Case cases[] = {
        {"2*(3+4)", true, 14.0, ""},
        {"=10/4", true, 2.5, ""},
        {"-(1.5e1)", true, -15.0, ""},
        {"12 mm", true, 12.0, ""},
        {"--5", true, 5.0, ""},
        {" ( 1 + 2 ) * 3 - +4 ", true, 5.0, ""},
        {"1.25E-2*400", true, 5.0, ""},
        {".5", true, 0.5, ""},
        {"8-2-1", true, 5.0, ""}, // left to right
        {"1/0", false, 0.0, "divide by 0"},
        {"(1+2", false, 0.0, ") expected"},
        {"abc", false, 0.0, ""},
        {"", false, 0.0, ""},
        {"2*", false, 0.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CExprParser parser;
        double value = 99.0;
        ASSERT_EQ(parser.evaluate(value, c.text), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value);
        } else {
            EXPECT_EQ(value, 99.0) << "an error leaves the value as it was";
            EXPECT_EQ(parser.errorMessage(), c.message);
        }
    }
}

TEST(CExprParserTest, LongNumbersKeepTheirMagnitude)
{
    CExprParser parser;
    double value = 0.0;
    // The mantissa takes digits while it is at most 268435455; the rest only scale it.
    ASSERT_TRUE(parser.evaluate(value, "12345678901"));
    EXPECT_DOUBLE_EQ(value, 1234567890.0 * 10.0);
    ASSERT_TRUE(parser.evaluate(value, "99999999999999999999"));
    EXPECT_NEAR(value, 1e20, 1e12);
    ASSERT_TRUE(parser.evaluate(value, "0.1234567890123"));
    EXPECT_NEAR(value, 0.123456789, 1e-12);
    ASSERT_TRUE(parser.evaluate(value, "1e-15"));
    EXPECT_NEAR(value, 1e-15, 1e-28);
    ASSERT_TRUE(parser.evaluate(value, "3e25"));
    EXPECT_NEAR(value / 3e25, 1.0, 1e-12);
}

} // namespace
