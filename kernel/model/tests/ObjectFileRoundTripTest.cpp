// A list of a point and a cubic Bezier curve through the object file: the records and chunks
// of the inflated stream, and equal objects read back.
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrHash.h"

#include "kernel/model/tests/ObjectStream.h"

#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Saves a list holding a point and a cubic curve, takes the resulting stream apart without the
// loader, and then loads it and compares the values. The parser turns the bytes into records, each
// with its chunks in stream order, and a chunk keeps the offset of its payload so that the test
// can read the numbers in place. References in the list's payload are followed by identity to the
// other records. Checking the bytes apart from the load means that a writer and a reader wrong in
// the same way would still be noticed.
struct Chunk {
    std::int32_t id;
    std::int32_t length;
    std::size_t at; // payload offset in the stream
};

struct Record {
    std::int32_t typeId;
    std::uint32_t identity;
    std::vector<Chunk> chunks;
};

// Splits a stream into records and chunks: a head whose second word exceeds every chunk
// length starts a record.
std::vector<Record> parse(const std::vector<std::uint8_t>& s)
{
    std::vector<Record> records;
    // Needs a full head of 8 bytes; a shorter rest at the end is ignored.
    for (std::size_t at = 0; at + 8 <= s.size();) {
        const std::int32_t first = platform::loadI32(s.data() + at);
        const std::uint32_t second = platform::loadU32(s.data() + at + 4);
        at += 8;
        // For example, the head {1002, 48} is a chunk of 48 bytes, while a second word such as
        // 0x00C00010 is an identity and opens a record.
        if (second > PrHash::kMaxChunkLength) {
            records.push_back({first, second, {}});
        } else if (!records.empty()) {
            records.back().chunks.push_back({first, static_cast<std::int32_t>(second), at});
            // Steps over the payload to the next head. A record head has no payload of its own, so
            // that branch does not move on.
            at += second;
        } else {
            ADD_FAILURE() << "a chunk before the first record";
            break;
        }
    }
    return records;
}

// The pointer leads into the vector passed in and is valid only while that vector lives unchanged.
const Record* recordOf(const std::vector<Record>& records, std::uint32_t identity)
{
    for (const Record& r : records)
        if (r.identity == identity)
            return &r;
    return nullptr;
}

TEST(ObjectFile, ListOfAPointAndACubicReadsBackEqual)
{
    auto* list = new PmList;
    list->ref();
    list->append(new PmPoint(SpCoord3(1.0, 2.0, 3.0)));
    const double knots[2] = {0.0, 1.0};
    const double points[12] = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 1};
    list->append(new PmBezier(4, 1, knots, points, 0));

    const std::vector<std::uint8_t> stream = kqtest::saveObjects({list});
    const std::vector<Record> records = parse(stream);
    ASSERT_EQ(records.size(), 3u);
    for (const Record& r : records)
        EXPECT_GT(r.identity, PrHash::kMaxChunkLength);

    // The list's record comes first: {4, 16, 1101, point, 1151, curve}.
    const Record& listRecord = records[0];
    ASSERT_EQ(listRecord.typeId, 4);
    ASSERT_EQ(listRecord.chunks.size(), 1u);
    const Chunk& items = listRecord.chunks[0];
    EXPECT_EQ(items.id, 4);
    // Two items, each a class id and an identity of 4 bytes, make 16. The class ids are at offsets
    // 0 and 8, the identities at 4 and 12.
    ASSERT_EQ(items.length, 16);
    const std::uint8_t* pairs = stream.data() + items.at;
    EXPECT_EQ(platform::loadI32(pairs), 1101);
    EXPECT_EQ(platform::loadI32(pairs + 8), 1151);

    // Looked up by identity, so the test does not depend on the order of the records after the
    // list's.
    const Record* point = recordOf(records, platform::loadU32(pairs + 4));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->typeId, 1101);
    ASSERT_FALSE(point->chunks.empty());
    // The class's own chunk is the last one of its record, behind those of its base classes.
    const Chunk& xyz = point->chunks.back();
    EXPECT_EQ(xyz.id, 1101);
    ASSERT_EQ(xyz.length, 24);
    EXPECT_EQ(platform::loadDouble(stream.data() + xyz.at), 1.0);
    EXPECT_EQ(platform::loadDouble(stream.data() + xyz.at + 8), 2.0);
    EXPECT_EQ(platform::loadDouble(stream.data() + xyz.at + 16), 3.0);

    const Record* curve = recordOf(records, platform::loadU32(pairs + 12));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->typeId, 1151);
    std::vector<std::pair<std::int32_t, std::int32_t>> heads;
    for (const Chunk& c : curve->chunks)
        heads.emplace_back(c.id, c.length);
    ASSERT_GE(heads.size(), 2u);
    EXPECT_EQ(heads[heads.size() - 2], std::make_pair(1002, 48));
    // Two words, two knots and four points of three doubles: 8 + 16 + 96 = 120 bytes.
    EXPECT_EQ(heads.back(), std::make_pair(1151, 8 + 8 * 2 + 24 * 4));

    const kqtest::LoadedObjects loaded(stream);
    auto* back = static_cast<PmList*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->isA(), 4);
    ASSERT_EQ(back->itemCount(), 2);
    back->top();
    ASSERT_EQ(back->item()->isA(), 1101);
    EXPECT_EQ(static_cast<PmPoint*>(back->item())->pointData() == SpCoord3(1.0, 2.0, 3.0), 1);
    // The call looks past the current item without moving to it: the next statement but one calls
    // it again and gets the same curve.
    ASSERT_EQ(back->nextItem()->isA(), 1151);
    const SpBezier& read = static_cast<PmBezier*>(back->nextItem())->bezierData();
    const SpBezier& written = static_cast<PmBezier*>(list->lastItem())->bezierData();
    EXPECT_EQ(read.numberOfSegment(), 1);
    EXPECT_EQ(read.numberOfControlPoint(), 4);
    // Compared with the curve in memory, because the stream checks above do not look at this
    // value.
    EXPECT_EQ(read.terminationType(), written.terminationType());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(read.getknotp()[i], knots[i]);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read.getcvp()[i], points[i]);
    // Releases the saved list; the loaded objects go with their holder at the end of the test.
    list->unref();
}

} // namespace
