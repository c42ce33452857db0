// The predictor's own formatter.
#include "predict/interp/TextFormatter.h"

#include <gtest/gtest.h>

namespace predict {
namespace {

std::string fmtD(const char* f, int v)
{
    char b[64];
    TextFormatter::FormatToBuffer(b, sizeof b, f, v);
    return b;
}
std::string fmtF(const char* f, double v)
{
    char b[64];
    TextFormatter::FormatToBuffer(b, sizeof b, f, v);
    return b;
}

TEST(TextFormatter, Conversions)
{
    EXPECT_EQ(fmtF("%.1f", 8.34), "8.3");
    EXPECT_EQ(fmtF("%.1f", -0.05), "-0.1");
    EXPECT_EQ(fmtF("%.1f", 9.96), "10.0");
    EXPECT_EQ(fmtF("%F", 2.5), "2.5");
    EXPECT_EQ(fmtF("%F", 3.0), "3");
    EXPECT_EQ(fmtF("%.0f", 2.5), "3");
    EXPECT_EQ(fmtF("%f", 5e9), "Big");
    EXPECT_EQ(fmtF("%f", -5e9), "-Big");
    EXPECT_EQ(fmtF("%f", 1e308 * 10), "Inf");
    EXPECT_EQ(fmtF("%.3f", 100.0), "100.000");
    EXPECT_EQ(fmtD("%5d", 42), "   42");
    EXPECT_EQ(fmtD("%-5d|", 42), "42   |");
    EXPECT_EQ(fmtD("%05d", 42), "00042");
    EXPECT_EQ(fmtD("%+d", 42), "+42");
    EXPECT_EQ(fmtD("%ld", -2147483647 - 1), "-2147483648");
    EXPECT_EQ(fmtD("%X", 255), "FF");
    EXPECT_EQ(fmtD("%x", 255), "ff");
    EXPECT_EQ(fmtD("%b", 5), "101");
    EXPECT_EQ(fmtD("%c", 'A'), "A");
    EXPECT_EQ(fmtD("100%%", 0), "100%");
    char b[16];
    TextFormatter::FormatToBuffer(b, sizeof b, "%s", static_cast<const char*>(nullptr));
    EXPECT_STREQ(b, "(null)");
    TextFormatter::FormatToBuffer(b, sizeof b, "%s", "a much longer text than fits");
    EXPECT_STREQ(b, "a much longer t"); // cut at the buffer, still ended
}

} // namespace
} // namespace predict
