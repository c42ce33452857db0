// The loop-property file: its bytes as written, the start-record word, reading records back,
// files that claim more records than they hold, and a file that cannot be finished.
#include "kernel/milling/ZeDuvLoopPropertyFile.h"

#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the whole file as raw bytes without text translation. A path that cannot be opened gives
// an empty vector, which then shows up as a size mismatch in the calling test.
std::vector<unsigned char> bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Assembles a little-endian word from four bytes. There is no bounds check, so callers assert the
// size of the vector first.
std::int32_t wordAt(const std::vector<unsigned char>& b, std::size_t at)
{
    // The top byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted
    // by 24 would run into the sign bit of an int.
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24);
}

// Counts the entries of the process's descriptor directory. Listing it takes a descriptor too, but
// that one is in every count and cancels out when two counts are compared.
std::ptrdiff_t openDescriptors()
{
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

} // namespace

TEST(ZeDuvLoopPropertyFile, EmptyFileIsTheHeadAlone)
{
    platform::PrivateTempFolder folder("lpi");
    const auto path = folder.path() / "pro0001.lpi";
    ZeDuvLoopPropertyFile f;
    ASSERT_EQ(f.create(path.c_str()), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(f.close(), 0); // a second close does nothing
    // Twelve bytes: a fixed first word, then the record count and the start-record word, both zero
    // here.
    EXPECT_EQ(bytesOf(path), (std::vector<unsigned char>{0x00, 0x4C, 0x46, 0x53, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ZeDuvLoopPropertyFile, StartRecordAndCountAsWrittenAndReadBack)
{
    platform::PrivateTempFolder folder("lpi");
    struct Case {
        const char* name;
        std::vector<bool> startFlags; // per record: written with startLoop
        // One-based number of the last record written with startLoop, or 0 when there is none.
        int startWord;
    };
    // The record counts run 3, 4, 2 on one path, so the last case also shows that create drops the
    // old contents: 60 bytes must shrink to 36.
    const Case cases[] = {
        {"start last", {false, false, true}, 3},
        {"two starts, the second holds", {true, false, true, false}, 3},
        {"no start", {false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.path() / "pro.lpi";
        ZeDuvLoopPropertyFile f;
        ASSERT_EQ(f.create(path.c_str()), 0);
        for (std::size_t i = 0; i < c.startFlags.size(); ++i) {
            // Loop numbers go 0, 10, 20, so a start word of 3 can only be the record's position
            // and not its loop number.
            const int loop = static_cast<int>(i) * 10;
            ASSERT_EQ(c.startFlags[i] ? f.startLoop(1, loop, 3) : f.loopProperty(1, loop, 1), 0);
        }
        ASSERT_EQ(f.close(), 0);
        const auto b = bytesOf(path);
        ASSERT_EQ(b.size(), 12 + 12 * c.startFlags.size());
        EXPECT_EQ(wordAt(b, 4), static_cast<std::int32_t>(c.startFlags.size()));
        EXPECT_EQ(wordAt(b, 8), c.startWord);
        // The loop number is the second word of a record. With three records the last one begins
        // at byte 36, so the word at 40 must be 20.
        EXPECT_EQ(wordAt(b, 12 + 12 * (c.startFlags.size() - 1) + 4), 10 * static_cast<int>(c.startFlags.size() - 1));

        ZeDuvLoopPropertyFile r;
        ASSERT_EQ(r.open(path.c_str()), 0);
        EXPECT_EQ(r.numberOfLoop(), static_cast<int>(c.startFlags.size()));
        EXPECT_EQ(r.startRecord(), c.startWord);
        ASSERT_EQ(r.top(), 0);
        for (std::size_t i = 0; i < c.startFlags.size(); ++i) {
            const ZeDuvLoopProperty* p = r.get();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->first, 1);
            EXPECT_EQ(p->loopNo, static_cast<int>(i) * 10);
            EXPECT_EQ(p->kind, c.startFlags[i] ? 3 : 1);
            // Stepping succeeds up to the last record and gives -1 beyond it.
            EXPECT_EQ(r.next(), i + 1 < c.startFlags.size() ? 0 : -1);
        }
        EXPECT_EQ(r.close(), 0);
        EXPECT_EQ(r.top(), -1);
    }
}

TEST(ZeDuvLoopPropertyFile, Failures)
{
    platform::PrivateTempFolder folder("lpi");
    ZeDuvLoopPropertyFile f;
    // The calls up to the failed open share one object, which must still be able to create a file
    // afterwards.
    EXPECT_EQ(f.loopProperty(1, 0, 3), -1); // nothing open
    EXPECT_EQ(f.top(), -1);
    EXPECT_EQ(f.get(), nullptr);
    EXPECT_EQ(f.create((folder.path() / "no" / "such.lpi").c_str()), -1);
    EXPECT_EQ(f.open((folder.path() / "missing.lpi").c_str()), -1);

    // A head that claims two records over one record's bytes, and a head cut short.
    const auto path = folder.path() / "short.lpi";
    ASSERT_EQ(f.create(path.c_str()), 0);
    ASSERT_EQ(f.loopProperty(1, 0, 3), 0);
    ASSERT_EQ(f.loopProperty(1, 1, 3), 0);
    ASSERT_EQ(f.close(), 0);
    auto b = bytesOf(path);
    // 30 bytes are the 12-byte head, one whole record and 6 bytes of the second; 8 bytes end
    // before the start-record word.
    for (std::size_t keep : {std::size_t{30}, std::size_t{8}}) {
        SCOPED_TRACE(keep);
        // The temporary stream is destroyed at the end of this statement, so the shortened file is
        // flushed and closed before the reader opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(keep));
        ZeDuvLoopPropertyFile r;
        EXPECT_EQ(r.open(path.c_str()), -1);
        EXPECT_EQ(r.get(), nullptr);
    }
}

TEST(ZeDuvLoopPropertyFile, FilesAreLetGoWhenTheyCannotBeFinishedOrAreForgotten)
{
    platform::PrivateTempFolder folder("lpi");
    const std::ptrdiff_t before = openDescriptors();

    // The full device takes the buffered head and records, then refuses the count.
    const auto full = folder.path() / "full.lpi";
    // Writes to this Linux device fail with "no space left", which gives a late write error
    // without filling a disk.
    std::filesystem::create_symlink("/dev/full", full);
    ZeDuvLoopPropertyFile f;
    ASSERT_EQ(f.create(full.c_str()), 0);
    ASSERT_EQ(f.loopProperty(1, 0, 3), 0);
    EXPECT_EQ(f.close(), -1);
    // A failed close must still give its descriptor back.
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(f.close(), 0); // nothing left to close

    // A file never closed is finished and closed when its writer goes.
    const auto path = folder.path() / "forgotten.lpi";
    {
        ZeDuvLoopPropertyFile forgotten;
        ASSERT_EQ(forgotten.create(path.c_str()), 0);
        ASSERT_EQ(forgotten.startLoop(1, 4, 1), 0);
    }
    EXPECT_EQ(openDescriptors(), before);
    const auto b = bytesOf(path);
    // The head and one record, 12 bytes each; the count of 1 below shows that the destructor
    // completed the head as close does.
    ASSERT_EQ(b.size(), 24u);
    EXPECT_EQ(wordAt(b, 4), 1);
}

// The record count of a file of two records set to the limits of its word: a count the bytes
// cannot hold is refused; a smaller one reads that many records and no more.
TEST(ZeDuvLoopPropertyFile, RecordCountsAtTheirLimits)
{
    platform::PrivateTempFolder folder("lpi");
    const auto path = folder.path() / "pro.lpi";
    ZeDuvLoopPropertyFile f;
    ASSERT_EQ(f.create(path.c_str()), 0);
    ASSERT_EQ(f.loopProperty(1, 0, 3), 0);
    ASSERT_EQ(f.startLoop(1, 1, 1), 0);
    ASSERT_EQ(f.close(), 0);
    const auto good = bytesOf(path);
    // The file holds two records, 36 bytes in all, so a count of 3 would need 48. The count
    // 0x15555556 times 12 is 2^32 + 8, which wraps to 8 in 32 bits and would seem to fit if the
    // size were computed in that width.
    const struct {
        std::int32_t count;
        int opened;
    } cases[] = {{INT32_MAX, -1}, {INT32_MIN, -1}, {-1, -1}, {3, -1}, {0x15555556, -1}, {0, 0}, {1, 0}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        auto b = good;
        // Overwrites bytes 4 to 7, lowest byte first. The count goes through unsigned so that
        // negative values shift as plain bit patterns.
        for (int k = 0; k < 4; ++k)
            b[4 + static_cast<std::size_t>(k)] =
                static_cast<unsigned char>(static_cast<std::uint32_t>(c.count) >> (8 * k));
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        ZeDuvLoopPropertyFile r;
        ASSERT_EQ(r.open(path.c_str()), c.opened);
        if (c.opened != 0) {
            EXPECT_EQ(r.get(), nullptr);
            continue;
        }
        int records = 0;
        // The first record is counted by top and each further one by a successful next, so a count
        // of 1 must stop there although a second record follows in the file. For a count of 0 the
        // total stays 0.
        if (r.top() == 0 && r.get() != nullptr) {
            for (records = 1; r.next() == 0; ++records)
                ASSERT_NE(r.get(), nullptr);
        }
        EXPECT_EQ(records, c.count);
        EXPECT_EQ(r.close(), 0);
    }
}
