/*
 * Checks PmCld, which writes and reads cutter-location records in a file, one record per call.
 * Writer tests make their calls between openCld(0) and closeCld and then compare bytes, since the
 * finished file appears under its name only at the close or when the object goes. Reader tests
 * build a file with Bytes, open it with 1 and follow the byte counts from readCld down to 0, where
 * errorNo tells plain end of data from a bad record.
 */
#include "kernel/milling/cl/PmCld.h"

#include "kernel/milling/cl/tests/ClBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>

using cltest::Bytes;

namespace {

// Writes with the given calls into a fresh file and returns its bytes.
std::vector<std::uint8_t> written(const cltest::Folder& dir, const std::string& name,
                                  const std::function<void(PmCld&)>& calls)
{
    PmCld cld(dir.path(name).c_str());
    EXPECT_EQ(cld.openCld(0), 1);
    calls(cld);
    // The close must come before the read below, because until then the name does not hold the new
    // bytes.
    EXPECT_EQ(cld.closeCld(), 1);
    return dir.read(name);
}

TEST(PmCldWriter, RecordsComeOutByteForByte)
{
    cltest::Folder dir;
    struct Case {
        const char* what;
        std::function<void(PmCld&)> calls;
        std::vector<std::uint8_t> bytes;
    };
    // Plain comments are type 610 and padded to whole words, with the padded length stored. The
    // parameter form is type 630: its length 12 covers the code 200, four blanks, "abc" and one
    // zero. A version of -1 writes no record, so -1 and 5 leave only the 302 record.
    const Case cases[] = {
        {"plain abcd", [](PmCld& c) { EXPECT_EQ(c.writeComment("abcd", 1), 1); },
         Bytes().i(610).i(4).text("abcd").data},
        {"plain abcde", [](PmCld& c) { c.writeComment("abcde", 1); }, Bytes().i(610).i(8).text("abcde").zeros(3).data},
        {"plain empty", [](PmCld& c) { c.writeComment("", 1); }, Bytes().i(610).i(0).data},
        {"parameter abc", [](PmCld& c) { c.writeComment("abc", 0); },
         Bytes().i(630).i(12).i(200).text("    abc").zeros(1).data},
        {"versions -1 5", [](PmCld& c) { EXPECT_EQ(c.writeVersion(-1, 5), 1); }, Bytes().i(630).i(8).i(302).i(5).data},
        {"versions 3 1", [](PmCld& c) { c.writeVersion(3, 1); },
         Bytes().i(630).i(8).i(301).i(3).i(630).i(8).i(302).i(1).data},
        {"move by the table",
         [](PmCld& c) {
             // This form of writeCld gets no length and takes it from the record type: 200 means
             // five words, so the three 77s must stay out of the file.
             std::int32_t rec[8] = {200, 1, 0, 0, 0, 77, 77, 77};
             EXPECT_EQ(c.writeCld(rec), 1);
         },
         Bytes().i(200).i(1).i(0).i(0).i(0).data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(written(dir, "w.ycl", c.calls), c.bytes);
    }
}

TEST(PmCldWriter, FailuresReturnZero)
{
    cltest::Folder dir;
    const std::string path = dir.write("r.ycl", Bytes().end().data);
    PmCld cld(path.c_str());
    std::int32_t rec[1] = {900};
    // errorNo describes the latest failure, so each check follows its call directly: first not
    // open, then writing to a file open for reading, then opening twice.
    EXPECT_EQ(cld.writeCld(rec), 0);
    EXPECT_EQ(cld.errorNo(), PmCld::kNotOpen);
    ASSERT_EQ(cld.openCld(1), 1);
    EXPECT_EQ(cld.writeComment("x", 1), 0);
    EXPECT_EQ(cld.errorNo(), PmCld::kWriteToReadFile);
    EXPECT_EQ(cld.openCld(1), 0);
    EXPECT_EQ(cld.errorNo(), PmCld::kAlreadyOpen);
    cld.closeCld();

    PmCld out(dir.path("o.ycl").c_str());
    ASSERT_EQ(out.openCld(0), 1);
    std::int32_t unknown[2] = {777, 0};
    // The message for an unknown type goes to standard output; capturing it lets the test look for
    // the text.
    testing::internal::CaptureStdout();
    EXPECT_EQ(out.writeCld(unknown), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CL data error"), std::string::npos);
    std::int32_t* got = nullptr;
    // Reading from a file open for writing gives -2, not the 0 that ends the data, so a loop that
    // tests only for non-zero would take it for a record.
    EXPECT_EQ(out.readCld(&got), -2);
    EXPECT_EQ(out.errorNo(), PmCld::kReadFromWriteFile);
}

// A file written takes its name whole when it is closed: a link planted at the name is
// replaced, not written through, and until the close the name keeps what it held.
TEST(PmCldWriter, AWrittenFileReplacesALinkAtItsName)
{
    cltest::Folder dir;
    const std::string victim = dir.write("victim", Bytes().text("keep").data);
    const std::string path = dir.path("out.ycl");
    std::filesystem::create_symlink(victim, path);
    {
        PmCld cld(path.c_str());
        ASSERT_EQ(cld.openCld(0), 1);
        EXPECT_EQ(cld.writeComment("abcd", 1), 1);
        // Eight bytes of head and four of text are counted although the name does not hold them
        // yet.
        EXPECT_EQ(cld.size(), 12);
        EXPECT_EQ(cld.position(), 12);
        EXPECT_EQ(cld.rewindCld(), 0) << "a file open for writing is written front to back";
        // Read while the writer is still open: the link's target must be unchanged at this point
        // as well as after the close.
        EXPECT_EQ(dir.read("victim"), Bytes().text("keep").data);
        EXPECT_EQ(cld.closeCld(), 1);
    }
    EXPECT_EQ(dir.read("victim"), Bytes().text("keep").data);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(dir.read("out.ycl"), Bytes().i(610).i(4).text("abcd").data);

    // Written and left open, the file still takes its name when the object goes.
    {
        PmCld cld(path.c_str());
        ASSERT_EQ(cld.openCld(0), 1);
        EXPECT_EQ(cld.writeVersion(3, -1), 1);
    }
    EXPECT_EQ(dir.read("out.ycl"), Bytes().version(3).data);

    PmCld nowhere(dir.path("no-such-folder/x.ycl").c_str());
    // A missing folder is reported when opening, before any record is written.
    EXPECT_EQ(nowhere.openCld(0), 0);
    EXPECT_EQ(nowhere.errorNo(), PmCld::kOpenFailed);
}

TEST(PmCldWriter, HeaderNamesTheFileAndStampsTheLocalTime)
{
    cltest::Folder dir;
    const auto bytes = written(dir, "cut001.ycl", [](PmCld& c) { EXPECT_EQ(c.writeNameDate(), 1); });
    PmCld in(dir.path("cut001.ycl").c_str());
    ASSERT_EQ(in.openCld(1), 1);
    std::int32_t* rec = nullptr;
    ASSERT_GT(in.readCld(&rec), 0);
    // The text starts behind the type and length words. It has 19 characters and is padded to 20,
    // so a zero ends it and it can be compared as a C string.
    EXPECT_STREQ(reinterpret_cast<char*>(rec + 2), "F CLFILE=cut001.ycl");
    ASSERT_GT(in.readCld(&rec), 0);
    // Built from the stored length, so it may hold padding zeros; the pattern is anchored only at
    // the front and ignores them.
    const std::string date(reinterpret_cast<char*>(rec + 2), static_cast<std::size_t>(rec[1]));
    EXPECT_TRUE(std::regex_search(
        date, std::regex("^F DATE=[0-9]{4}/[0-9]{2}/[0-9]{2} (Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{2}:[0-9]{2}")))
        << date;

    // A given instant: weekday from our own table, local time fields.
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 18;
    when.tm_hour = 7;
    when.tm_min = 5;
    // With -1, mktime works out itself whether daylight saving applies. It reads the fields as
    // local time and the header prints local time, so 07:05 comes back in whatever zone the test
    // runs.
    when.tm_isdst = -1;
    const auto t = std::chrono::system_clock::from_time_t(std::mktime(&when));
    PmCld named((dir.path("sub") + "\\win\\x.ycl").c_str());
    // Backslashes end the folder part just as slashes do (here they are part of the name).
    ASSERT_EQ(named.openCld(0), 1);
    EXPECT_EQ(named.writeNameDate(t), 1);
    named.closeCld();
    PmCld back((dir.path("sub") + "\\win\\x.ycl").c_str());
    ASSERT_EQ(back.openCld(1), 1);
    ASSERT_GT(back.readCld(&rec), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(rec + 2), "F CLFILE=x.ycl");
    ASSERT_GT(back.readCld(&rec), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 2)), "F DATE=2026/12/18 Fri 07:05");
}

TEST(PmCldReader, SizesRecordsAndGrowsTheBufferOnlyWhenNeeded)
{
    cltest::Folder dir;
    Bytes b;
    // With no padding the next record starts at byte 13, so the reader must go by stored lengths
    // and not by word boundaries.
    b.i(610).i(5).text("hello");  // 13 bytes, unpadded
    b.i(610).i(4000).zeros(4000); // grows the buffer to 4008
    b.start(1, 2, 3).end();
    PmCld cld(dir.write("a.ycl", b.data).c_str());
    ASSERT_EQ(cld.openCld(1), 1);
    std::int32_t* rec = nullptr;
    EXPECT_EQ(cld.readCld(&rec), 13);
    EXPECT_EQ(cld.readCld(&rec), 4008);
    // rec points into the reader's own buffer, so the next read overwrites this record; copy
    // whatever must outlast it.
    std::int32_t* big = rec;
    EXPECT_EQ(cld.readCld(&rec), 16);
    EXPECT_EQ(rec, big) << "the enlarged buffer is kept for the following records";
    // The type is word 0 and the coordinates are words 1 to 3, so this is the last of 1, 2, 3.
    EXPECT_FLOAT_EQ(cltest::asFloat(rec[3]), 3.0f);
    EXPECT_EQ(cld.readCld(&rec), 4);
    EXPECT_EQ(cld.readCld(&rec), 0);
    // The whole file counts: 13 + 4008 + 16 + 4 = 4041 bytes.
    EXPECT_EQ(cld.size(), static_cast<int>(b.data.size()));
    EXPECT_EQ(cld.rewindCld(), 1);
    EXPECT_EQ(cld.position(), 0);

    PmCld empty(dir.write("e.ycl", {}).c_str());
    ASSERT_EQ(empty.openCld(1), 1);
    // An empty file opens, and its first read ends at once with no error set, unlike a damaged
    // record, which also returns 0.
    EXPECT_EQ(empty.readCld(&rec), 0);
    EXPECT_EQ(empty.errorNo(), 0);
}

TEST(PmCldReader, HostileRecordsStopReadingCleanly)
{
    cltest::Folder dir;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int error;
    };
    // A 999 record keeps its length in the fourth word, so two words are too few to size it. The
    // fixed record 200 needs 20 bytes and has 12. Type 12345 has no known size, so nothing behind
    // it can be found.
    const Case cases[] = {
        {"length beyond the file", Bytes().i(610).i(64).text("short").data, PmCld::kBadRecord},
        {"negative length", Bytes().i(630).i(-8).i(0).data, PmCld::kBadRecord},
        {"999 of a million bytes", Bytes().i(999).i(1).i(0).i(1000000).text("oops").data, PmCld::kBadRecord},
        {"head cut short", Bytes().i(999).i(1).data, PmCld::kBadRecord},
        {"fixed record cut short", Bytes().i(200).i(1).f(1).data, PmCld::kBadRecord},
        {"unknown type", Bytes().i(12345).i(100).data, PmCld::kBadRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A whole start record of 16 bytes comes first, so each bad record is met in the middle of
        // reading and not at the opening.
        PmCld cld(dir.write("h.ycl", Bytes().start(0, 0, 0).raw(c.bytes.data(), c.bytes.size()).data).c_str());
        ASSERT_EQ(cld.openCld(1), 1);
        std::int32_t* rec = nullptr;
        EXPECT_EQ(cld.readCld(&rec), 16);
        testing::internal::CaptureStdout();
        EXPECT_EQ(cld.readCld(&rec), 0);
        EXPECT_EQ(cld.readCld(&rec), 0) << "reading does not go on inside the bad record";
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(cld.errorNo(), c.error);
        // The position stays at the start of the bad record, 16, even after the second try.
        EXPECT_EQ(cld.position(), 16);
    }
}

TEST(PmCldReader, VersionsComeFromTheFirstTwoRecordsAndAreCached)
{
    cltest::Folder dir;
    int v301 = 0, v302 = 0;
    PmCld cld(dir.write("v.ycl", Bytes().version(12).zmode(1).end().data).c_str());
    ASSERT_EQ(cld.openCld(1), 1);
    // With a last argument of 1 the call succeeds but gives -1, although the file holds 12; with
    // 0, as next, the value is found.
    EXPECT_EQ(cld.getVersion(&v301, &v302, 1), 1);
    EXPECT_EQ(v301, -1);
    EXPECT_EQ(cld.getVersion(&v301, &v302, 0), 1);
    EXPECT_EQ(v301, 12);
    EXPECT_EQ(v302, 1);
    cld.closeCld();
    EXPECT_EQ(cld.getVersion(&v301, &v302, 0), 1) << "cached across close";
    EXPECT_EQ(v302, 1);

    PmCld plain(dir.write("p.ycl", Bytes().start(0, 0, 0).end().data).c_str());
    ASSERT_EQ(plain.openCld(1), 1);
    EXPECT_EQ(plain.getVersion(&v301, &v302, 0), 1);
    // The variables still held 12 and 1 from the first file, so -1 shows that the call overwrites
    // them when there is no version record.
    EXPECT_EQ(v301, -1);
    EXPECT_EQ(v302, -1);

    PmCld single(dir.write("s.ycl", Bytes().version(4).data).c_str());
    ASSERT_EQ(single.openCld(1), 1);
    // There is no second record to look at, so the call returns 0, yet the 301 value from the
    // first is already handed over.
    EXPECT_EQ(single.getVersion(&v301, &v302, 0), 0);
    EXPECT_EQ(v301, 4);
}

} // namespace
