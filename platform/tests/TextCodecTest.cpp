// UTF-8 validation and CP932 decoding of text read from files written by the Windows build.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TextCodecTest, Utf8Validation)
{
    struct Case {
        const char* name;
        std::string_view bytes;
        bool valid;
    };
    const Case kCases[] = {
        {"empty", "", true},
        {"ascii", "Endmill 3mm", true},
        {"japanese", "\xE5\xB7\xA5\xE5\x85\xB7", true}, // 工具
        {"four bytes", "\xF0\x9F\x94\xA7", true},
        {"embedded NUL", std::string_view("a\0b", 3), true},
        {"cp932 bytes", "\x8D\x48\x8B\xEF", false},
        {"lone continuation", "\x80", false},
        {"cut short", "\xE5\xB7", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"invalid lead", "\xFF", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}

TEST(TextCodecTest, Cp932JapaneseNameDecodes)
{
    // "工具" (tool) as the Japanese Windows build wrote it.
    EXPECT_EQ(decodeFileText("\x8D\x48\x8B\xEF"), "\xE5\xB7\xA5\xE5\x85\xB7");
    // Mixed with ASCII, half-width katakana and a backslash (a path separator in CP932 too).
    EXPECT_EQ(decodeFileText("C:\\\x8D\x48\x8B\xEF_\xB1.txt"), "C:\\\xE5\xB7\xA5\xE5\x85\xB7_\xEF\xBD\xB1.txt");
}

TEST(TextCodecTest, ValidUtf8PassesThroughUnchanged)
{
    const std::string_view text = "\xEF\xBB\xBF"
                                  "\xE5\xB7\xA5\xE5\x85\xB7 (6mm)";
    EXPECT_EQ(decodeFileText(text), text);
}

TEST(TextCodecTest, BytesThatAreNeitherBecomeReplacementCharacters)
{
    // 0x81 0x20 is not a CP932 pair; the lead byte alone is replaced and decoding goes on.
    EXPECT_EQ(decodeFileText("\x8D\x48\x81 x"), "\xE5\xB7\xA5\xEF\xBF\xBD x");
    // A lead byte cut short at the end.
    EXPECT_EQ(decodeFileText("\x8D\x48\x8B"), "\xE5\xB7\xA5\xEF\xBF\xBD");
}

TEST(TextCodecTest, EncodeCp932RoundTrips)
{
    bool lossless = false;
    EXPECT_EQ(encodeCp932("\xE5\xB7\xA5\xE5\x85\xB7.ycl", &lossless), "\x8D\x48\x8B\xEF.ycl");
    EXPECT_TRUE(lossless);
    EXPECT_EQ(decodeFileText(encodeCp932("\xE5\x8A\xA0\xE5\xB7\xA5")), "\xE5\x8A\xA0\xE5\xB7\xA5");
}

TEST(TextCodecTest, EncodeCp932ReplacesWhatItCannotHold)
{
    bool lossless = true;
    // A wrench emoji has no CP932 form; an invalid byte is replaced too.
    EXPECT_EQ(encodeCp932("a\xF0\x9F\x94\xA7"
                          "b\xFF"
                          "c",
                          &lossless),
              "a?b?c");
    EXPECT_FALSE(lossless);
}

TEST(TextCodecTest, LongTextDecodes)
{
    std::string cp932;
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        cp932 += "\x8D\x48\x8B\xEF";
        utf8 += "\xE5\xB7\xA5\xE5\x85\xB7";
    }
    EXPECT_EQ(decodeFileText(cp932), utf8);
}

} // namespace
} // namespace platform
