// The job stream's byte encoding, its plain and gzip forms, and how it fails.
#include "core/TAVCoreFileIO.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

using coretest::Bytes;
using coretest::TempDir;

namespace {

// Pins the bytes that TAVCoreFileIO writes and what comes back when they are read, mostly through
// files in a TempDir. A failing call shows itself in one of two ways, a plain false or a thrown
// TAVCoreFileIOException, and codeOf turns the second into a number that a test can compare. The
// table tests give each case a lambda, so that one loop can run unlike calls, each against a fresh
// stream. Encoding cases go through writePlain, which returns the finished file as bytes for an
// exact comparison.
int codeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TAVCoreFileIOException& e) {
        return e.code;
    }
    // 0 means that nothing was thrown. Exceptions of other types are not caught here and end the
    // test as a failure.
    return 0;
}

// Each call reuses the same file name, so the cases match only if OpenWrite drops the former
// content: an 8-byte double is followed by a 5-byte empty text. SetGzip is not called, so the
// plain form has to be the default.
Bytes writePlain(const TempDir& dir, const std::function<void(TAVCoreFileIO&)>& write)
{
    const std::string path = dir.file("plain.bin");
    TAVCoreFileIO io;
    EXPECT_TRUE(io.OpenWrite(path));
    write(io);
    // Written bytes may still be buffered, so the stream must be closed before the file is read
    // back.
    EXPECT_TRUE(io.Close());
    return coretest::readAll(path);
}

} // namespace

TEST(TAVCoreFileIO, EncodesEachPrimitiveByteForByte)
{
    platform::Guid guid;
    // No two bytes of the GUID are equal, so a swapped byte or field shows up. Data1 to Data3 are
    // stored low byte first (0x9ABC becomes BC 9A), while Data4 keeps its order.
    guid.Data1 = 0x12345678;
    guid.Data2 = 0x9ABC;
    guid.Data3 = 0xDEF0;
    guid.Data4 = {1, 2, 3, 4, 5, 6, 7, 8};
    // The 0 in the middle shows that the block is written by its size and not as text that ends at
    // the first 0.
    const std::uint8_t raw[] = {0xAA, 0x00, 0x55};

    struct Case {
        const char* name;
        std::function<void(TAVCoreFileIO&)> write;
        Bytes expected;
    };
    // Numbers go out low byte first: -2 is 0xFFFFFFFE and gives FE FF FF FF. A text is preceded by
    // an int32 count that includes its closing 0, so "AB" has count 3 and even an empty text has
    // count 1 and one 0 byte.
    const Case cases[] = {
        {"int32 -2", [](TAVCoreFileIO& io) { EXPECT_TRUE(io.WriteInt(-2)); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"int32 0x01020304", [](TAVCoreFileIO& io) { EXPECT_TRUE(io.WriteInt(0x01020304)); }, {4, 3, 2, 1}},
        {"double 1.0", [](TAVCoreFileIO& io) { EXPECT_TRUE(io.WriteDouble(1.0)); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"double -2.5", [](TAVCoreFileIO& io) { EXPECT_TRUE(io.WriteDouble(-2.5)); }, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
        {"empty text", [](TAVCoreFileIO& io) { EXPECT_TRUE(io.WriteString("")); }, {1, 0, 0, 0, 0}},
        {"text AB", [](TAVCoreFileIO& io) { EXPECT_TRUE(io.WriteString("AB")); }, {3, 0, 0, 0, 'A', 'B', 0}},
        {"GUID in the Windows layout",
         [&](TAVCoreFileIO& io) { EXPECT_TRUE(io.WriteGUID(guid)); },
         {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"raw block", [&](TAVCoreFileIO& io) { EXPECT_TRUE(io.WriteBytes(raw, sizeof raw)); }, {0xAA, 0x00, 0x55}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writePlain(dir, c.write), c.expected);
    }
}

TEST(TAVCoreFileIO, PlainAndGzipFilesReadBackAlikeThroughTheGzipReader)
{
    const std::string fixed(255, 'x');  // count 256: the short-text path of older readers
    const std::string longer(256, 'y'); // count 257
    const std::string big(200000, 'z'); // read in several pieces
    // The escape makes the full-width space visible in the source, where it could pass for an
    // ordinary blank.
    const std::string japanese = "工具\u3000径";
    platform::Guid guid = platform::Guid::create();

    TempDir dir;
    for (bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        const std::string path = dir.file(gzip ? "a.gz" : "a.bin");
        {
            TAVCoreFileIO io;
            // The form is chosen before OpenWrite, which creates the file.
            io.SetGzip(gzip);
            ASSERT_TRUE(io.OpenWrite(path));
            EXPECT_TRUE(io.WriteInt(-7));
            EXPECT_TRUE(io.WriteDouble(0.1));
            EXPECT_TRUE(io.WriteString(""));
            EXPECT_TRUE(io.WriteString(fixed));
            EXPECT_TRUE(io.WriteString(longer));
            EXPECT_TRUE(io.WriteString(big));
            EXPECT_TRUE(io.WriteString(japanese));
            EXPECT_TRUE(io.WriteGUID(guid));
            EXPECT_TRUE(io.Close());
        }
        const Bytes bytes = coretest::readAll(path);
        ASSERT_GE(bytes.size(), 2u);
        // 1F 8B opens every gzip file. The plain file begins with the int -7, stored as F9 FF FF
        // FF, so it can't be mistaken for one.
        EXPECT_EQ(bytes[0] == 0x1F && bytes[1] == 0x8B, gzip);

        // The reader is not told which form the file has: SetGzip is not called, and the same
        // reads must work for both.
        TAVCoreFileIO io;
        ASSERT_TRUE(io.OpenRead(path));
        std::int32_t i = 0;
        double d = 0;
        // Starts with content so that reading an empty text has to clear the target, not just
        // leave it alone.
        std::string empty = "not empty", s255, s256, sBig, sJapanese;
        platform::Guid g;
        // The values carry no type mark in the stream, so the reads must follow the order of the
        // writes exactly.
        EXPECT_TRUE(io.ReadInt(i));
        EXPECT_TRUE(io.ReadDouble(d));
        EXPECT_TRUE(io.ReadString(empty));
        EXPECT_TRUE(io.ReadString(s255));
        EXPECT_TRUE(io.ReadString(s256));
        EXPECT_TRUE(io.ReadString(sBig));
        EXPECT_TRUE(io.ReadString(sJapanese));
        EXPECT_TRUE(io.ReadGUID(g));
        EXPECT_EQ(i, -7);
        EXPECT_EQ(d, 0.1); // EXACT: the bits travel unchanged
        EXPECT_EQ(empty, "");
        EXPECT_EQ(s255, fixed);
        EXPECT_EQ(s256, longer);
        EXPECT_EQ(sBig, big);
        EXPECT_EQ(sJapanese, japanese);
        EXPECT_EQ(g, guid);
        // Everything has been consumed, so this read meets a clean end: false and no exception. A
        // leftover byte would make it throw instead.
        EXPECT_FALSE(io.ReadInt(i));
    }
}

TEST(TAVCoreFileIO, TextFromTheWindowsBuildIsDecodedAsCp932)
{
    TempDir dir;
    // "工具" in CP932, as a project saved by the Japanese Windows build holds it.
    coretest::writeAll(dir.file("cp932.bin"), {5, 0, 0, 0, 0x8D, 0x48, 0x8B, 0xEF, 0});
    TAVCoreFileIO io;
    ASSERT_TRUE(io.OpenRead(dir.file("cp932.bin")));
    std::string text;
    ASSERT_TRUE(io.ReadString(text));
    EXPECT_EQ(text, "工具");
}

TEST(TAVCoreFileIO, EndOfStreamAndShortReads)
{
    struct Case {
        const char* name;
        Bytes content;
        std::function<bool(TAVCoreFileIO&)> read;
        bool expectedResult; // when nothing is thrown
        int expectedCode;    // 0: nothing thrown
    };
    // An int is the one primitive whose read may meet a clean end and return false, which lets a
    // loader loop on ReadInt until the stream is used up. A double, a text or a GUID is expected
    // to be there, so the end throws just as a cut value does: 20 for numbers, 10 for texts and
    // GUIDs. ReadBytes reports a short read through its count and doesn't throw.
    const Case cases[] = {
        {"ReadInt exactly at the end",
         {},
         [](TAVCoreFileIO& io) {
             std::int32_t v = 5;
             bool r = io.ReadInt(v);
             EXPECT_EQ(v, 5);
             return r;
         },
         false,
         0},
        {"ReadInt cut short",
         {1, 2},
         [](TAVCoreFileIO& io) {
             std::int32_t v;
             return io.ReadInt(v);
         },
         false,
         20},
        {"ReadDouble at the end",
         {},
         [](TAVCoreFileIO& io) {
             double v;
             return io.ReadDouble(v);
         },
         false,
         20},
        {"ReadDouble cut short",
         {1, 2, 3, 4},
         [](TAVCoreFileIO& io) {
             double v;
             return io.ReadDouble(v);
         },
         false,
         20},
        {"ReadBytes at the end",
         {},
         [](TAVCoreFileIO& io) {
             char b[4];
             // Starts at -1 so that the 0 checked below must come from ReadBytes.
             int n = -1;
             bool r = io.ReadBytes(b, 4, n);
             EXPECT_EQ(n, 0);
             return r;
         },
         false,
         0},
        {"ReadBytes gets what is left",
         {9, 8},
         [](TAVCoreFileIO& io) {
             char b[4];
             int n = -1;
             bool r = io.ReadBytes(b, 4, n);
             EXPECT_EQ(n, 2);
             return r;
         },
         true,
         0},
        {"ReadString at the end",
         {},
         [](TAVCoreFileIO& io) {
             std::string s;
             return io.ReadString(s);
         },
         false,
         10},
        {"ReadString count 0",
         {0, 0, 0, 0},
         [](TAVCoreFileIO& io) {
             std::string s;
             return io.ReadString(s);
         },
         false,
         10},
        {"ReadString negative count",
         {0xFF, 0xFF, 0xFF, 0xFF, 'a'},
         [](TAVCoreFileIO& io) {
             std::string s;
             return io.ReadString(s);
         },
         false,
         10},
        {"ReadString text cut short",
         {5, 0, 0, 0, 'a', 'b'},
         [](TAVCoreFileIO& io) {
             // A failed read must leave the caller's text as it was, although 'a' and 'b' were
             // there to read.
             std::string s = "kept";
             bool r = io.ReadString(s);
             EXPECT_EQ(s, "kept");
             return r;
         },
         false,
         10},
        {"ReadString huge count, few bytes",
         {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},
         [](TAVCoreFileIO& io) {
             // The count is 0x7FFFFFFF, about two billion, with two bytes behind it. The answer
             // has to be code 10; a failed allocation would throw another type, which codeOf lets
             // through.
             std::string s;
             return io.ReadString(s);
         },
         false,
         10},
        {"ReadString keeps text up to the first 0",
         {4, 0, 0, 0, 'a', 0, 'b', 0},
         [](TAVCoreFileIO& io) {
             std::string s;
             bool r = io.ReadString(s);
             EXPECT_EQ(s, "a");
             return r;
         },
         true,
         0},
        {"ReadGUID cut short",
         {1, 2, 3},
         [](TAVCoreFileIO& io) {
             platform::Guid g;
             return io.ReadGUID(g);
         },
         false,
         10},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::writeAll(dir.file("in.bin"), c.content);
        TAVCoreFileIO io;
        ASSERT_TRUE(io.OpenRead(dir.file("in.bin")));
        // Preset to the opposite of the expected value, so a result that was never assigned can't
        // pass.
        bool result = !c.expectedResult;
        EXPECT_EQ(codeOf([&] { result = c.read(io); }), c.expectedCode);
        // When the read throws, the assignment inside the lambda never happens and result holds
        // only its preset value.
        if (c.expectedCode == 0) {
            EXPECT_EQ(result, c.expectedResult);
        }
    }
}

TEST(TAVCoreFileIO, DamagedCompressedStreamThrows20)
{
    TempDir dir;
    const std::string path = dir.file("good.gz");
    {
        TAVCoreFileIO io;
        io.SetGzip(true);
        EXPECT_TRUE(io.OpenWrite(path));
        for (int i = 0; i < 1000; ++i)
            EXPECT_TRUE(io.WriteInt(i * 7919));
        io.Close();
    }
    Bytes bytes = coretest::readAll(path);
    // Also keeps the unsigned size() - 8 below from wrapping round on a tiny file.
    ASSERT_GT(bytes.size(), 30u);
    // The last 8 bytes, gzip's checksum and length, stay as they were, so the damage lies in the
    // compressed data alone.
    for (std::size_t i = 12; i < bytes.size() - 8; ++i)
        bytes[i] ^= 0x5A; // scramble the deflate data, keep the gzip header
    coretest::writeAll(dir.file("bad.gz"), bytes);

    TAVCoreFileIO io;
    ASSERT_TRUE(io.OpenRead(dir.file("bad.gz")));
    EXPECT_EQ(codeOf([&] {
                  std::int32_t v;
                  // Some ints may still decode before the damage is noticed, so the loop reads on
                  // until the throw. If the damage passed for a normal end, ReadInt would return
                  // false and codeOf would give 0.
                  while (io.ReadInt(v)) { }
              }),
              20);
}

TEST(TAVCoreFileIO, WrongModeAndClosedStreamsReturnFalseWithoutThrowing)
{
    TempDir dir;
    const std::string path = dir.file("f.bin");
    coretest::writeAll(path, {1, 0, 0, 0});
    TAVCoreFileIO io;
    ASSERT_TRUE(io.OpenRead(path));
    EXPECT_FALSE(io.WriteInt(1));
    EXPECT_FALSE(io.WriteDouble(1));
    EXPECT_FALSE(io.WriteString("a"));
    EXPECT_FALSE(io.WriteGUID(platform::Guid::nil()));
    EXPECT_FALSE(io.WriteBytes("a", 1));
    EXPECT_TRUE(io.Close());
    // The refused writes must not have touched the file.
    EXPECT_EQ(coretest::readAll(path), (Bytes{1, 0, 0, 0}));
    // Close ends the stream but keeps its mode, so IsRead alone doesn't tell whether reading is
    // possible.
    EXPECT_TRUE(io.IsRead());
    EXPECT_FALSE(io.IsOpen());

    std::int32_t i = 0;
    double d = 0;
    std::string s;
    platform::Guid g;
    char b[1];
    int n = 0;
    EXPECT_FALSE(io.ReadInt(i));
    EXPECT_FALSE(io.ReadDouble(d));
    EXPECT_FALSE(io.ReadString(s));
    EXPECT_FALSE(io.ReadGUID(g));
    EXPECT_FALSE(io.ReadBytes(b, 1, n));

    TAVCoreFileIO writer;
    ASSERT_TRUE(writer.OpenWrite(dir.file("w.bin")));
    EXPECT_FALSE(writer.ReadInt(i));
    writer.Close();
    // The mode is still right here, but the stream is closed, and that is refused in the same
    // quiet way.
    EXPECT_FALSE(writer.WriteInt(1));
}

TEST(TAVCoreFileIO, OpenFailuresCarryTheirCodes)
{
    TempDir dir;
    TAVCoreFileIO io;
    // A file that can't be created gives 1 in both forms, and one that can't be opened for reading
    // gives 2. The same object is used throughout, so a failed open must leave it fit for another
    // try.
    EXPECT_EQ(codeOf([&] { io.OpenWrite(dir.file("missing/folder/f.bin")); }), 1);
    io.SetGzip(true);
    EXPECT_EQ(codeOf([&] { io.OpenWrite(dir.file("missing/folder/f.gz")); }), 1);
    EXPECT_EQ(codeOf([&] { io.OpenRead(dir.file("no-such-file")); }), 2);
    EXPECT_FALSE(io.IsOpen());
}

TEST(TAVCoreFileIO, LostFinalFlushIsReportedNotSwallowed)
{
    // /dev/full accepts the open and fails every write: the buffered bytes are lost when the
    // stream is flushed, which must not look like a saved file.
    for (bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        TAVCoreFileIO io;
        io.SetGzip(gzip);
        ASSERT_TRUE(io.OpenWrite("/dev/full"));
        // The 4 bytes fit in the buffer, so WriteInt still succeeds and the loss surfaces only in
        // Close. That is why Close has to be called explicitly and its exception heeded.
        EXPECT_EQ(codeOf([&] {
                      EXPECT_TRUE(io.WriteInt(1));
                      io.Close();
                  }),
                  10);
        // Even a Close that throws leaves the stream closed.
        EXPECT_FALSE(io.IsOpen());
    }
}
