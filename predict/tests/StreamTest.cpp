// The command stream over a file: refills, push-back, consumed bytes and progress.
#include "predict/CPredictStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace predict {
namespace {

std::FILE* fileWith(const std::string& text)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

TEST(PredictStream, ReadsEveryByteOnceAndEndsWithMinusOne)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{5000}}) {
        SCOPED_TRACE(size);
        std::string text(size, 'a');
        for (std::size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        std::FILE* f = fileWith(text);
        CPredictStream s;
        ASSERT_TRUE(s.Open());
        ASSERT_TRUE(s.Attach(f));
        std::string read;
        for (int c; (c = s.GetChar()) >= 0;)
            read += static_cast<char>(c);
        EXPECT_EQ(read, text);
        EXPECT_EQ(s.GetConsumed(), size);
        EXPECT_EQ(s.GetChar(), -1); // past the end: no waiting for more
        EXPECT_EQ(s.GetPercent(), size == 0 ? 0 : 100);
        std::fclose(f);
    }
}

TEST(PredictStream, PushedBackBytesComeBackInReverseAndCountOnce)
{
    std::FILE* f = fileWith("abcdef");
    CPredictStream s;
    s.Open();
    s.Attach(f);
    EXPECT_EQ(s.GetChar(), 'a');
    EXPECT_EQ(s.GetChar(), 'b');
    EXPECT_EQ(s.Unget('x'), 'x');
    EXPECT_EQ(s.Unget('y'), 'y');
    EXPECT_EQ(s.Unget('z'), 'z');
    EXPECT_EQ(s.GetConsumed(), 2u);
    EXPECT_EQ(s.GetChar(), 'z');
    EXPECT_EQ(s.GetChar(), 'y');
    EXPECT_EQ(s.GetChar(), 'x');
    EXPECT_EQ(s.GetChar(), 'c');
    EXPECT_EQ(s.GetConsumed(), 3u);
    EXPECT_EQ(s.Unget('c'), 'c'); // the byte just read
    EXPECT_EQ(s.GetConsumed(), 3u);
    EXPECT_EQ(s.GetChar(), 'c');
    EXPECT_EQ(s.Unget(256), -1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.Unget('q'), 'q');
    EXPECT_EQ(s.Unget('q'), -1); // the push-back area holds eight
    std::fclose(f);
}

TEST(PredictStream, RepliesFinishWithoutAReceiver)
{
    std::FILE* f = fileWith("");
    CPredictStream s;
    s.Open();
    s.Attach(f);
    EXPECT_EQ(s.Send("1.0,2.0,3.0\r", 12), 12);
    std::fclose(f);
}

} // namespace
} // namespace predict
