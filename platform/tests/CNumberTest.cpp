// Numbers are formatted and parsed in the C locale whatever the process locale is.
#include "platform/CNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Sets the process locale to German (decimal comma) for one test, as Qt does from LANG.
class GermanProcessLocale : public ::testing::Test {
protected:
    // A fatal failure in here skips the test's body, so no test runs with the wrong locale and
    // passes without proving anything.
    void SetUp() override
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        // Kept as a copy, because a later setlocale call may overwrite the string that the first
        // one returned.
        previous_ = previous ? previous : "C";
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the de_DE.UTF-8 locale is missing (Debian package locales-all)";
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        ASSERT_STREQ(buffer, "1,5") << "the German locale is in effect for plain printf";
    }
    // The locale belongs to the whole process, so without this the decimal comma would carry over
    // into the tests that follow.
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

TEST_F(GermanProcessLocale, FormatsWithADecimalPoint)
{
    struct Case {
        std::string actual;
        const char* expected;
    };
    // The grouping flag in "%'d" would give 1.234.567 under the German locale, while the C locale
    // has no grouping character. 2.5 with no decimals gives "2" because an exact tie rounds to the
    // even digit.
    const Case kCases[] = {
        {formatC("%lf", 1234.56789), "1234.567890"},
        {formatC("%f", -0.5), "-0.500000"},
        {formatC("%.3f", 2.0 / 3.0), "0.667"},
        {formatC("%.0f", 2.5), "2"},
        {formatC("%g", 0.0001234), "0.0001234"},
        {formatC("%g", 1e20), "1e+20"},
        {formatC("%d", -42), "-42"},
        {formatC("%d", 1234567), "1234567"},
        {formatC("%'d", 1234567), "1234567"},
        {formatC("%lf,%lf,%lf", 1.0, 2.5, -3.25), "1.000000,2.500000,-3.250000"},
        {formatC("X%.4fY%dZ", 10.0, 3), "X10.0000Y3Z"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST_F(GermanProcessLocale, LongOutputIsComplete)
{
    // The width of 300 pads "1.50" with 296 leading zeros, more than a small fixed buffer would
    // hold.
    const std::string text = formatC("%0300.2f", 1.5);
    EXPECT_EQ(text.size(), 300u);
    EXPECT_EQ(text.substr(text.size() - 4), "1.50");
    std::string out = "prefix ";
    appendFormatC(out, "%lf", 1234.56789);
    EXPECT_EQ(out, "prefix 1234.567890");
}

TEST_F(GermanProcessLocale, ParsesWithADecimalPoint)
{
    double value = 0;
    ASSERT_TRUE(parseDouble("1234.5", value));
    EXPECT_EQ(value, 1234.5); // EXACT: a short decimal fraction with an exact binary form
    // Blanks before the number and a line end after it are accepted, so a line read from a file
    // with Windows line ends parses as it is.
    ASSERT_TRUE(parseDouble("  -2.5e3\r\n", value));
    EXPECT_EQ(value, -2500.0);
    EXPECT_FALSE(parseDouble("1,5", value)) << "a decimal comma is not a number here";
    double a = 0;
    double b = 0;
    // With a decimal comma in effect, the first %lf would stop after "1", the comma in the format
    // would not match the point, and the count would be 1.
    EXPECT_EQ(scanC("1.25,2.5", "%lf,%lf", &a, &b), 2);
    EXPECT_EQ(a, 1.25);
    EXPECT_EQ(b, 2.5);
}

TEST_F(GermanProcessLocale, ThreadsFormatInParallel)
{
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock; they are read only
    // after the joins.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
                if (formatC("%lf", 1234.56789) != "1234.567890")
                    ++wrong[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1,5") << "the process locale is left alone";
}

TEST_F(GermanProcessLocale, ScopedCLocaleCoversTheCLibrary)
{
    char buffer[32];
    {
        // Lasts to the end of the inner block; the same snprintf after it shows that the German
        // locale is back.
        const ScopedCLocale cLocale;
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        EXPECT_STREQ(buffer, "1.5");
    }
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1,5");
}

TEST(CNumberTest, DoublePrefixes)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
        // The characters taken from the start of the text, leading blanks included: "  .5" uses 4,
        // "3.5mm" uses 3.
        std::size_t used;
    };
    // A number too small for a double is accepted as 0 (1e-400), but one too large is refused
    // (1e400) and does not become infinity, although a written "-inf" is accepted.
    const Case kCases[] = {
        {"3.5mm", true, 3.5, 3},      {"  .5", true, 0.5, 4},   {"1e3x", true, 1000.0, 3}, {"0x10", true, 16.0, 4},
        {"-inf", true, -HUGE_VAL, 4}, {"1e-400", true, 0.0, 6}, {"", false, 0, 0},         {"abc", false, 0, 0},
        {"   ", false, 0, 0},         {"1e400", false, 0, 0},   {"-1e400", false, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The 99s are markers: after a refusal both outputs must still hold them, so a caller's
        // default survives bad input.
        double value = 99;
        std::size_t used = 99;
        EXPECT_EQ(parseDoublePrefix(c.text, value, used), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(used, c.used);
        } else {
            EXPECT_EQ(value, 99);
            EXPECT_EQ(used, 99u);
        }
    }
    // NaN is unequal even to itself, so it cannot stand in the table, which compares with
    // EXPECT_EQ.
    double nan = 0;
    ASSERT_TRUE(parseDouble("nan", nan));
    EXPECT_TRUE(std::isnan(nan));
}

TEST(CNumberTest, Integers)
{
    std::int32_t value = 0;
    EXPECT_TRUE(parseInt(" -2147483648 ", value));
    EXPECT_EQ(value, INT32_MIN);
    EXPECT_TRUE(parseInt("2147483647", value));
    EXPECT_EQ(value, INT32_MAX);
    // One more than the largest 32-bit value is refused, not wrapped or clamped.
    EXPECT_FALSE(parseInt("2147483648", value));
    EXPECT_FALSE(parseInt("12x", value));
    EXPECT_FALSE(parseInt("", value));
    EXPECT_FALSE(parseInt("1.5", value));
    EXPECT_TRUE(parseInt("ff", value, 16));
    EXPECT_EQ(value, 255);
    // Base 0 takes the base from the prefix, so "0x" means hexadecimal: 1 * 16 + 10 = 26.
    EXPECT_TRUE(parseInt("0x1A", value, 0));
    EXPECT_EQ(value, 26);
    std::int64_t wide = 0;
    EXPECT_TRUE(parseInt64("-9223372036854775808", wide));
    EXPECT_EQ(wide, INT64_MIN);
    EXPECT_FALSE(parseInt64("9223372036854775808", wide));
    std::size_t used = 0;
    // The prefix form stops at the semicolon and reports 2 characters used, where parseInt refuses
    // trailing text such as "12x".
    EXPECT_TRUE(parseInt64Prefix("42;rest", wide, used));
    EXPECT_EQ(wide, 42);
    EXPECT_EQ(used, 2u);
}

} // namespace
} // namespace platform
