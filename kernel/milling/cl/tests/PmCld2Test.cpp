/*
 * Checks PmCld2, which holds cutter-location data as words in a page and delivers the records from
 * there. The input is either a file built with Bytes and opened with 1, or words written into an
 * object that was opened with 0 and then given a page by allocPage, in that order. The helper
 * records rewinds the object and copies out what readCld delivers, so a test can compare whole
 * lists, including where reading stops.
 */
#include "kernel/milling/cl/PmCld2.h"

#include "kernel/milling/cl/tests/ClBytes.h"

#include <gtest/gtest.h>

#include <memory>

using cltest::Bytes;

namespace {

// Every record the reader delivers, as words (at most `limit`, so a loop shows as a failure).
std::vector<std::vector<std::int32_t>> records(PmCld2& cld, int limit = 1000)
{
    std::vector<std::vector<std::int32_t>> out;
    std::int32_t* rec = nullptr;
    cld.rewindCld();
    // The count is tested before the read, so no record is fetched beyond the limit. The words are
    // copied because rec is set anew by each read.
    while (static_cast<int>(out.size()) < limit && cld.readCld(&rec) != 0)
        out.emplace_back(rec, rec + cld.recordWords());
    return out;
}

// A 1000-byte file: a version record and one comment filling the rest.
Bytes thousandBytes(int version)
{
    // The version record takes 16 bytes and the comment head 8, so 16 + 8 + 976 = 1000 bytes, or
    // 250 words.
    return Bytes().version(version).i(610).i(976).text(std::string(976, 'c'));
}

TEST(PmCld2, LoadsPackedFilesAsTheyStandAndRepacksOthers)
{
    cltest::Folder dir;
    struct Case {
        const char* what;
        int version;
        int limit;
        int words;
        int capacity;
    };
    // The limit is in bytes: 401 / 4 gives 100 whole words. A packed file is cut to that. A
    // re-packed one keeps its 250 words, and its page gets 2048 words on top of the file or limit
    // size: 250 + 2048 = 2298, 100 + 2048 = 2148.
    const Case cases[] = {
        {"packed", 3, 0, 250, 250},
        {"re-packed", 2, 0, 250, 2298},
        {"packed, limited", 3, 401, 100, 100},
        {"re-packed, limit sizes the page only", 2, 401, 250, 2148},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PmCld2 cld(dir.write("p.ycl", thousandBytes(c.version).data).c_str());
        ASSERT_EQ(cld.openCld(1, c.limit), 1);
        EXPECT_EQ(cld.wordCount(), c.words);
        EXPECT_EQ(cld.pageCapacity(), c.capacity);
        EXPECT_EQ(cld.size(), c.words * 4);
    }
}

TEST(PmCld2, TurnsFilesOfTheOtherByteOrderRound)
{
    cltest::Folder dir;
    // Written big-endian: numbers turned round word by word, the text as it stands.
    auto turned = [](Bytes b) {
        // Steps by whole words and touches i + 3, so the data must be a multiple of four bytes
        // long.
        for (std::size_t i = 0; i < b.data.size(); i += 4) {
            std::swap(b.data[i], b.data[i + 3]);
            std::swap(b.data[i + 1], b.data[i + 2]);
        }
        return b.data;
    };
    std::vector<std::uint8_t> big = turned(Bytes().version(3).i(610).i(8));
    const std::string text = "abcdefgh";
    // The text goes in unturned between two turned parts, so the reader's own turning shows up in
    // it.
    big.insert(big.end(), text.begin(), text.end());
    const auto tail = turned(Bytes().start(1, 2, 3).end());
    big.insert(big.end(), tail.begin(), tail.end());
    PmCld2 cld(dir.write("b.ycl", big).c_str());
    ASSERT_EQ(cld.openCld(1, 0), 1);
    const auto recs = records(cld);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0], cltest::words(Bytes().version(3).data));
    // Texts come back four characters at a time in reverse, as every other word does.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(recs[1].data() + 2), 8), "dcbahgfe");
    EXPECT_EQ(recs[2], cltest::words(Bytes().start(1, 2, 3).data));
}

TEST(PmCld2, RepackingPadsRecordsToWholeWords)
{
    cltest::Folder dir;
    // The comment is 8 + 5 = 13 bytes long, so the start record behind it lies off a word boundary
    // in the file. Repacking raises the stored length from 5 to 8 and fills with zeros.
    PmCld2 cld(dir.write("r.ycl", Bytes().i(610).i(5).text("hello").start(1, 1, 1).end().start(9, 9, 9).data).c_str());
    ASSERT_EQ(cld.openCld(1, 0), 1);
    const auto recs = records(cld);
    ASSERT_EQ(recs.size(), 3u) << "copying stops after the end record";
    EXPECT_EQ(recs[0], cltest::words(Bytes().i(610).i(8).text("hello").zeros(3).data));
}

TEST(PmCld2, WritesVersionsCommentsAndRecordsIntoItsPage)
{
    PmCld2 cld("memory");
    ASSERT_EQ(cld.openCld(0, 0), 1);
    // Eight words are exactly enough: -1 leaves out the 301 record, so the version takes four
    // words, and "abcde" takes two for the head and two for the padded text.
    ASSERT_EQ(cld.allocPage(8), 1);
    EXPECT_EQ(cld.writeVersion(-1, 1), 1);
    EXPECT_EQ(cld.writeComment("abcde"), 1);
    const std::int32_t end[1] = {900};
    EXPECT_EQ(cld.writeCld(end), 0) << "no room left: nothing appended";
    EXPECT_EQ(cld.wordCount(), 8);
    EXPECT_EQ(cld.size(), 32);
    const auto recs = records(cld);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1], cltest::words(Bytes().i(610).i(8).text("abcde").zeros(3).data));
    int v301 = 0, v302 = 0;
    EXPECT_EQ(cld.getVersion(&v301, &v302, 0), 1);
    EXPECT_EQ(v301, -1);
    EXPECT_EQ(v302, 1);
    // The object already holds a page, so opening it for reading is refused.
    EXPECT_EQ(cld.openCld(1, 0), 0);
    EXPECT_EQ(cld.errorNo(), PmCld2::kAlreadyLoaded);
}

TEST(PmCld2, OpenFailures)
{
    cltest::Folder dir;
    PmCld2 missing(dir.path("none.ycl").c_str());
    EXPECT_EQ(missing.openCld(1, 0), 0);
    EXPECT_EQ(missing.errorNo(), PmCld2::kOpenFailed);
    PmCld2 tiny(dir.write("t.ycl", Bytes().end().data).c_str());
    // A file of one 4-byte end record is refused without an error number, so a caller must test
    // the return value and not errorNo alone.
    EXPECT_EQ(tiny.openCld(1, 0), 0);
    EXPECT_EQ(tiny.errorNo(), PmCld2::kNoError);
}

TEST(PmCld2, FollowsLinksIntoSplicedBlocksAndBack)
{
    PmCld2 cld("memory");
    cld.openCld(0, 0);
    cld.allocPage(64);
    // A move replaced by a jump into block 1, whose records lead back behind it.
    const auto page =
        cltest::words(Bytes().start(0, 0, 0).i(810).i(1).i(800).i(800).i(800).move(1, 9, 9, 9).end().data);
    cld.writeCld(static_cast<int>(page.size() * 4), page.data());
    // The page is block 0 and this becomes block 1. The link 810 1 enters it at its start, and 820
    // 0 9 leads back to word 9 of the page, just behind the three 800 words. The lone 800 between
    // the moves is passed over without being delivered.
    auto block = cltest::words(Bytes().move(1, 1, 0, 0).i(800).move(1, 2, 0, 0).i(820).i(0).i(9).data);
    EXPECT_EQ(cld.addBlock(block.data(), static_cast<int>(block.size()), nullptr), 1);
    const auto recs = records(cld);
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[1], cltest::words(Bytes().move(1, 1, 0, 0).data));
    EXPECT_EQ(recs[2], cltest::words(Bytes().move(1, 2, 0, 0).data));
    EXPECT_EQ(recs[3], cltest::words(Bytes().move(1, 9, 9, 9).data));

    // The copy reads the same records from blocks of its own.
    std::unique_ptr<PmCld2> copy(static_cast<PmCld2*>(cld.duplicate()));
    // Changes the mode word of the first move in the source array; the copy must still deliver
    // what was read before the change.
    block[1] = 12345;
    EXPECT_EQ(records(*copy), recs);
    EXPECT_NE(copy->blockAt(1), block.data());
}

TEST(PmCld2, HostileWordsEndTheDataCleanly)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> words;
        std::size_t delivered;
    };
    // Words count from 0 within a block. In the circle, 820 stands at word 4 and names word 4,
    // itself. With the negative length, 630 and -8 each come out as a one-word record and the
    // start record follows whole, which makes 3.
    const Case cases[] = {
        {"jump to a block that does not exist", {100, 0, 0, 0, 810, 99}, 1},
        {"jump in a circle", {100, 0, 0, 0, 820, 0, 4}, 1},
        {"jump back to an earlier record", {100, 0, 0, 0, 820, 0, 0}, 1},
        {"jump to a negative word", {820, 0, -7}, 0},
        {"jump cut short", {100, 0, 0, 0, 810}, 1},
        {"record past the end", {100, 0, 0, 0, 610, 400, 1}, 1},
        {"999 of a million bytes", {999, 1, 0, 1000000, 7}, 0},
        {"negative length is one unknown word", {630, -8, 100, 0, 0, 0}, 3},
        {"head cut short", {999, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PmCld2 cld("memory");
        cld.openCld(0, 0);
        // The page is exactly as long as the data, so a read past the last word would leave the
        // page.
        cld.allocPage(static_cast<int>(c.words.size()));
        cld.writeCld(static_cast<int>(c.words.size() * 4), c.words.data());
        testing::internal::CaptureStdout();
        const std::size_t delivered = records(cld).size();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(delivered, c.delivered);
    }
}

} // namespace
