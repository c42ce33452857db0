// The byte cursor reads little-endian fields within its range and fails for good on the first
// read that does not fit; the writer lays fields out as the cursor reads them.
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace platform {
namespace {

// Checks the writer and the cursor against each other: fields go into a ByteWriter, its bytes come
// out as one vector, and a ByteCursor over that vector reads them back in the same order and with
// the same widths. Further tests give the cursor plain arrays to show where its range ends, and
// how a failed read or move spoils that cursor but not the one it was cut from. The last ones
// cover writing at given offsets, growth of the buffer, and the stop when such a write goes past
// the end.
TEST(ByteCursorTest, ReadsWhatTheWriterWroteLittleEndian)
{
    ByteWriter w;
    w.u8(0xAB);
    w.u16(0x1234);
    w.i16(-2);
    w.u32(0xDEADBEEF);
    w.i32(-100000);
    w.f32(1.5f);
    w.f64(-0.125);
    const std::uint8_t tail[3] = {7, 8, 9};
    w.bytes(tail, sizeof tail);
    const std::vector<std::uint8_t> bytes = w.take();
    // The sizes add up to 28 because fields follow each other without padding, even the 8-byte
    // double at the odd offset 17.
    ASSERT_EQ(bytes.size(), 1u + 2 + 2 + 4 + 4 + 4 + 8 + 3);
    EXPECT_EQ(bytes[1], 0x34); // low byte first
    EXPECT_EQ(bytes[2], 0x12);

    ByteCursor in(bytes.data(), bytes.size());
    EXPECT_EQ(in.u8(), 0xAB);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.i16(), -2);
    EXPECT_EQ(in.u32(), 0xDEADBEEFu);
    EXPECT_EQ(in.i32(), -100000);
    EXPECT_EQ(in.f32(), 1.5f);   // EXACT: written and read bit for bit
    EXPECT_EQ(in.f64(), -0.125); // EXACT
    EXPECT_EQ(in.offset(), bytes.size() - 3);
    std::uint8_t out[3] = {};
    ASSERT_TRUE(in.bytes(out, 3));
    EXPECT_EQ(out[2], 9);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.left(), 0u);
}

TEST(ByteCursorTest, ShortReadFailsForGoodAndLeavesTheOffset)
{
    const std::uint8_t bytes[6] = {1, 0, 0, 0, 2, 0};
    ByteCursor in(bytes, sizeof bytes);
    EXPECT_EQ(in.i32(), 1);
    // The offset stays at 4, but left() then reports 0 rather than the 2 bytes still there, so a
    // loop that runs while bytes are left ends after a failure.
    EXPECT_EQ(in.f64(), 0.0); // 8 bytes asked, 2 left
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.offset(), 4u);
    EXPECT_EQ(in.left(), 0u);
    EXPECT_EQ(in.u16(), 0u) << "a read that would fit still fails after a failure";
    std::uint8_t out[1] = {0x55};
    EXPECT_FALSE(in.bytes(out, 1));
    // A failed copy must not touch the caller's buffer, so the marker 0x55 is still there.
    EXPECT_EQ(out[0], 0x55);
    EXPECT_FALSE(in.seek(0));
}

TEST(ByteCursorTest, SeekSkipAndTakeStayInsideTheRange)
{
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* name;
        bool (*move)(ByteCursor&);
        bool ok;
        // Where the cursor must stand afterwards: a refused move keeps the position reached by the
        // last one that succeeded.
        std::size_t offset;
    };
    // In the wrapping case, 2 plus the largest 64-bit number would come to 1 and look in range if
    // the sum were compared with the size. The three floats need 12 bytes and the array has 8.
    const Case cases[] = {
        {"seek to the end", [](ByteCursor& c) { return c.seek(8); }, true, 8},
        {"seek past the end", [](ByteCursor& c) { return c.seek(9); }, false, 0},
        {"skip all", [](ByteCursor& c) { return c.skip(8); }, true, 8},
        {"skip that would wrap",
         [](ByteCursor& c) { return c.skip(2) && c.skip(std::numeric_limits<std::uint64_t>::max()); }, false, 2},
        {"floats that do not fit",
         [](ByteCursor& c) {
             float f[3];
             return c.floats(f, 3);
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new cursor, since a failure lasts.
        ByteCursor in(bytes, sizeof bytes);
        EXPECT_EQ(c.move(in), c.ok);
        EXPECT_EQ(in.ok(), c.ok);
        EXPECT_EQ(in.offset(), c.offset);
    }

    ByteCursor in(bytes, sizeof bytes);
    in.skip(2);
    // The cut covers bytes 3, 4, 5 and 6. After the u16 only two of them are left, so the u32
    // fails there although the array goes on, and the parent cursor stays usable.
    ByteCursor sub = in.take(4);
    EXPECT_EQ(in.offset(), 6u);
    EXPECT_EQ(sub.u16(), 0x0403);
    EXPECT_EQ(sub.u32(), 0u) << "the sub-range ends where it was cut";
    EXPECT_FALSE(sub.ok());
    EXPECT_TRUE(in.ok());
    // The parent stands at 6 of 8, so taking 3 fails both the new cursor and the parent itself.
    ByteCursor tooLong = in.take(3);
    EXPECT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.left(), 0u);
    EXPECT_FALSE(in.ok());
}

TEST(ByteWriterTest, PutsFieldsAtOffsetsOfAZeroedBuffer)
{
    ByteWriter w(12);
    w.putI32(0, -1);
    w.putF32(4, 2.0f);
    // Fills bytes 8 to 10 and leaves byte 11 for the next call; read as one little-endian number,
    // byte 11 is the highest, which gives 0x7F0A0A0A.
    w.fill(8, 0x0A, 3);
    w.putU8(11, 0x7F);
    const std::vector<std::uint8_t>& b = w.data();
    ByteCursor in(b.data(), b.size());
    EXPECT_EQ(in.i32(), -1);
    EXPECT_EQ(in.f32(), 2.0f); // EXACT
    EXPECT_EQ(in.u32(), 0x7F0A0A0Au);
}

// The writer makes room ahead of the fields: what it hands out is exactly what was written,
// across many growths of that room, after a look at the data, and after a clear.
TEST(ByteWriterTest, FieldsAppendedPastItsRoomComeOutInOrderAndExactlySized)
{
    ByteWriter w;
    constexpr std::int32_t kFields = 5000;
    for (std::int32_t i = 0; i < kFields / 2; ++i)
        w.i32(i);
    ASSERT_EQ(w.data().size(), static_cast<std::size_t>(kFields / 2) * 4);
    for (std::int32_t i = kFields / 2; i < kFields; ++i)
        w.i32(i);
    w.zeros(3);
    // Overwrites the second byte of the first field, whose value was 0, so it reads back as 0xEE00
    // while the size stays the same.
    w.putU8(1, 0xEE);
    ASSERT_EQ(w.written().size(), static_cast<std::size_t>(kFields) * 4 + 3);
    const std::vector<std::uint8_t> bytes = w.take();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kFields) * 4 + 3);
    ByteCursor in(bytes.data(), bytes.size());
    EXPECT_EQ(in.i32(), 0xEE00);
    for (std::int32_t i = 1; i < kFields; ++i)
        ASSERT_EQ(in.i32(), i);
    EXPECT_EQ(in.u16(), 0u);
    EXPECT_EQ(in.u8(), 0u);
    EXPECT_EQ(w.size(), 0u) << "take leaves the writer empty";

    ByteWriter pieces;
    pieces.f64(1.5);
    pieces.clear();
    pieces.i16(-3);
    ASSERT_EQ(pieces.written().size(), 2u);
    // -3 is 0xFFFD in 16 bits, low byte first; nothing of the cleared double is left.
    EXPECT_EQ(pieces.data(), (std::vector<std::uint8_t>{0xFD, 0xFF}));
}

TEST(ByteWriterDeathTest, PutPastTheEndStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ByteWriter w(6);
    EXPECT_DEATH(w.putF64(0, 1.0), "put past the end");
    ByteWriter grown;
    grown.i32(1);
    // Four bytes are written, and a 4-byte put at offset 2 would end at 6.
    EXPECT_DEATH(grown.putI32(2, 1), "put past the end") << "only what was written counts, not the room";
}

} // namespace
} // namespace platform
