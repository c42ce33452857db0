// The Bezier curve entity: box, persistence, point queries, fence and the 2-D operations.
#include "kernel/model/PmBezier.h"

#include "kernel/model/tests/BezierFixtures.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"

#include "platform/ByteWriter.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace bezier_fixtures;

// A boundary call that returns nonzero fails the calling test but does not stop it, so the box
// handed back may then hold whatever the SpBox constructor left in it.
SpBox boxOf(PmGeom* g)
{
    SpBox box;
    EXPECT_EQ(g->getBoundary(box), 0);
    return box;
}

TEST(PmBezier, BoxFollowsEveryChangeOfTheCurve)
{
    Owned<PmBezier> c(sCurve());
    EXPECT_EQ(c->isA(), 1151);
    EXPECT_EQ(c->geometryId(), 7);
    EXPECT_EQ(c->geometryType(), 6);
    EXPECT_EQ(c->geomType(), 207);
    EXPECT_EQ(c->isParametricCurve(), 1);
    EXPECT_EQ(c->isCurve(), 0);
    // The box encloses the control points, not the curve itself: the S only rises to y = 3 (12 s
    // (1 - s) at s = 0.5), yet the box reaches y = 4, the height of its inner control points.
    EXPECT_EQ(boxOf(c.get()), SpBox(SpCoord3(0, -4, 0), SpCoord3(12, 4, 2)));

    EXPECT_EQ(c->changeArrangement(1, nullptr), 0); // x and z exchanged
    // Index 3 * 7 is the x of the last of the eight control points (order 4, two segments). It was
    // (12, 0, 2), so the exchange leaves x = 2 and z = 12.
    EXPECT_EQ(c->bezierData().getcvp()[3 * 7], 2.0);
    EXPECT_EQ(c->bezierData().getcvp()[3 * 7 + 2], 12.0);
    EXPECT_EQ(boxOf(c.get()), SpBox(SpCoord3(0, -4, 0), SpCoord3(2, 4, 12)));
    // An unknown arrangement code still returns 0, so the return value cannot tell a caller that
    // nothing was exchanged.
    EXPECT_EQ(c->changeArrangement(3, nullptr), 0); // no such exchange: unchanged
    EXPECT_EQ(boxOf(c.get()), SpBox(SpCoord3(0, -4, 0), SpCoord3(2, 4, 12)));

    SpMat44 move;
    move.createMoveMatrix(SpCoord3(1, 1, 1));
    c->transform(&move, 0);
    // The move adds 1 to both corners of the box left by the exchange: (0, -4, 0) .. (2, 4, 12)
    // becomes (1, -3, 1) .. (3, 5, 13).
    EXPECT_EQ(boxOf(c.get()), SpBox(SpCoord3(1, -3, 1), SpCoord3(3, 5, 13)));

    // getcvp gives direct access to the stored coordinates, so this write does not go through the
    // entity. updateBezierData follows it before the box is asked for, and xmin is then the new
    // -5.
    c->bezierData().getcvp()[0] = -5.0;
    c->updateBezierData();
    EXPECT_EQ(boxOf(c.get()).xmin(), -5.0);

    Owned<PmBezier> copy(static_cast<PmBezier*>(c->duplicate()));
    // The one reference counted here is the holder's: duplicate hands back an object that nobody
    // has referenced yet.
    EXPECT_EQ(copy->refCount(), 1);
    EXPECT_EQ(copy->bezierData().equ(c->bezierData()), 1);
    EXPECT_EQ(boxOf(copy.get()), boxOf(c.get()));
    copy->bezierData().getcvp()[0] = 7.0; // a deep copy
    EXPECT_EQ(c->bezierData().getcvp()[0], -5.0);
}

TEST(PmBezier, ClosedAndEndTests)
{
    Owned<PmBezier> open(sCurve());
    Owned<PmBezier> closed(circle(1));
    Owned<PmBezier> unset(static_cast<PmBezier*>(PmBezier::newObject()));
    EXPECT_EQ(open->isClose(), 0);
    EXPECT_EQ(closed->isClose(), 1);
    EXPECT_EQ(unset->isClose(), 1); // termination type 255 of a curve not yet filled

    // The second point lies 5e-7 from the start and must still count as the start, so the point
    // tests work with a tolerance and not with exact equality.
    SpCoord3 start(0, 0, 0), nearStart(5e-7, 0, 0), end(12, 0, 2);
    EXPECT_EQ(open->isStart(start), 1);
    EXPECT_EQ(open->isStart(nearStart), 1);
    EXPECT_EQ(open->isEnd(start), 0);
    EXPECT_EQ(open->isEnd(end), 1);
    // With a double the same names test a parameter and not a position. The range is 0 to 1, and
    // 1.5, past the end, is not taken for the start.
    double t0 = 0.0, t1 = 1.0, outside = 1.5;
    EXPECT_EQ(open->isStart(t0), 1);
    EXPECT_EQ(open->isEnd(t1), 1);
    EXPECT_EQ(open->isStart(outside), 0);
    EXPECT_EQ(open->startParameter(), 0.0);
    EXPECT_EQ(open->endParameter(), 1.0);
}

// The record of a curve in the object file: the box chunk, then the curve chunk.
std::vector<std::uint8_t> savedRecord(PmBezier* curve, std::uint32_t& identity)
{
    // registerSave takes no table argument; it finds the table through the static hash_entity,
    // which therefore has to be set first. The table then numbers the objects, and saveAll writes
    // them.
    PrHash table(PrHash::kDocumentBuckets);
    PmObject::hash_entity = &table;
    curve->registerSave();
    platform::PrivateTempFolder folder("kqbezier");
    const std::string path = (folder.path() / "curve.kq").string();
    PrFile file(path.c_str());
    EXPECT_EQ(file.open(false), 1);
    EXPECT_EQ(table.saveAll(&file), 1);
    EXPECT_EQ(file.close(), 1);
    // The table is local to this function, so the static pointer is cleared before it would be
    // left pointing at a dead object.
    PmObject::hash_entity = nullptr;
    PrFile back(path.c_str());
    EXPECT_EQ(back.open(true), 1);
    // Right after opening, left() is the size of the whole file, so the buffer takes the complete
    // stream and the read must return exactly that many bytes.
    std::vector<std::uint8_t> stream(static_cast<size_t>(back.left()));
    EXPECT_EQ(back.read(static_cast<int>(stream.size()), stream.data()), static_cast<int>(stream.size()));
    // Bytes 0 to 3 of the record hold the class id 1151, so the identity the table gave the curve
    // is found at offset 4.
    identity = platform::loadU32(stream.data() + 4);
    return stream;
}

// Loads a stream from memory and returns the object filed under the identity, or null when the
// table has none. A non-null result carries one reference that the caller must give back, on top
// of any the caller's own holder takes.
PmBezier* loadRecord(const std::vector<std::uint8_t>& stream, int expectedLoaded, std::uint32_t identity)
{
    PrHash table(PrHash::kDocumentBuckets);
    PmObject::hash_entity = &table;
    PrFile file(stream);
    // Both sides are reduced to true or false, so expectedLoaded states whether the load succeeds
    // and not how many records it read.
    EXPECT_EQ(table.loadRecords(&file) != 0, expectedLoaded != 0);
    auto* loaded = static_cast<PmBezier*>(table.resolve(identity, kPmBezierId));
    // The reference must be taken before releaseUnreferenced runs; otherwise the table would drop
    // the very object about to be returned.
    if (loaded != nullptr)
        loaded->ref();
    table.releaseUnreferenced();
    PmObject::hash_entity = nullptr;
    return loaded;
}

TEST(PmBezier, SavesItsChunkAndLoadsAnEqualCurve)
{
    Owned<PmBezier> c(sCurve());
    // A nonzero type makes the field visible in the bytes: it appears below as a four-byte 1 in
    // the chunk and as a single byte 1 in the flat record.
    c->bezierData().setTerminationType(1);
    std::uint32_t identity = 0;
    const std::vector<std::uint8_t> stream = savedRecord(c.get(), identity);
    // Record head, box chunk {1002, 48, box}, curve chunk {1151, 8 + 8 * 3 + 24 * 8}.
    platform::ByteWriter expected;
    expected.i32(1151);
    expected.u32(identity);
    expected.i32(1002);
    expected.i32(48);
    for (double v : {0.0, -4.0, 0.0, 12.0, 4.0, 2.0})
        expected.f64(v);
    expected.i32(1151);
    // The length counts the payload without the chunk's own eight-byte head: 8 for the counts and
    // type, 24 for three knots, 192 for eight points, 224 in all. The whole record is 8 + 56 + 8 +
    // 224 = 296 bytes.
    expected.i32(8 + 8 * 3 + 24 * 8);
    expected.u16(4);
    expected.u16(2);
    expected.i32(1);
    // Two segments need three knots, one more than the segment count.
    for (double v : {0.0, 0.5, 1.0})
        expected.f64(v);
    for (int i = 0; i < 24; ++i)
        expected.f64(c->bezierData().getcvp()[i]);
    // Identities given out while saving start at 0x00C00000. The exact number is not fixed, which
    // is why the expected bytes use the value read back from the stream.
    EXPECT_GE(identity, 0x00C00000u);
    EXPECT_EQ(stream, expected.data());

    Owned<PmBezier> loaded(loadRecord(stream, 1, identity));
    ASSERT_NE(loaded.get(), nullptr);
    loaded->unref(); // the Owned holder keeps the only reference
    EXPECT_EQ(loaded->bezierData().equ(c->bezierData()), 1);
    EXPECT_EQ(loaded->bezierData().terminationType(), 1);
    EXPECT_EQ(boxOf(loaded.get()), boxOf(c.get()));

    // The flat record of the geometry stream: counts, type byte, three zero bytes, then the
    // chunk's doubles.
    std::vector<std::uint8_t> flat(static_cast<size_t>(c->geomDataSize()), 0xEE);
    ASSERT_EQ(flat.size(), 8u + 8 * 3 + 24 * 8);
    EXPECT_EQ(c->geomData(flat.data()), 1);
    EXPECT_EQ(platform::loadU16(flat.data()), 4);
    EXPECT_EQ(platform::loadU16(flat.data() + 2), 2);
    EXPECT_EQ(flat[4], 1);
    // The buffer was filled with 0xEE, so zeros here show that geomData writes the three filler
    // bytes itself. The bytes add as non-negative ints, so the sum is zero only if all three are.
    EXPECT_EQ(flat[5] + flat[6] + flat[7], 0);
    // The doubles start in the stream after the record head (8), the box chunk (8 + 48 = 56), and
    // the curve chunk's head and counts (8 + 8), at byte 80. From there to the end both forms must
    // agree.
    EXPECT_TRUE(std::equal(flat.begin() + 8, flat.end(), stream.begin() + 8 + 56 + 16));
}

TEST(PmBezier, AListOfAPointAndACurveRoundTrips)
{
    // The list record first, then the records of what it holds; every chunk as written.
    auto* list = new PmList();
    // This reference lasts until the end of the test, because the original list is still compared
    // with the loaded one after the file has been read back.
    list->ref();
    list->appendLast(new PmPoint(SpCoord3(1, 2, 3)));
    const double knots[2] = {0.0, 1.0};
    const double pts[12] = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 1};
    list->appendLast(new PmBezier(4, 1, knots, pts, 0));

    PrHash table(PrHash::kDocumentBuckets);
    PmObject::hash_entity = &table;
    // Registering the list also registers what it holds: the identities of the point and the curve
    // can be asked for next without registering either of them.
    list->registerSave();
    const std::uint32_t listId = table.identityOf(list);
    const std::uint32_t pointId = table.identityOf(list->topItem());
    const std::uint32_t curveId = table.identityOf(list->lastItem());
    platform::PrivateTempFolder folder("kqlist");
    const std::string path = (folder.path() / "list.kq").string();
    PrFile out(path.c_str());
    ASSERT_EQ(out.open(false), 1);
    // The list is written explicitly to put its record first. saveAll then adds the remaining
    // objects; the expected stream holds the list once, so saveAll must not write it a second
    // time.
    EXPECT_EQ(table.saveObject(&out, list), 1);
    EXPECT_EQ(table.saveAll(&out), 1);
    EXPECT_EQ(out.close(), 1);
    PmObject::hash_entity = nullptr;
    for (std::uint32_t id : {listId, pointId, curveId})
        EXPECT_GE(id, 0x00C00000u);

    platform::ByteWriter expected;
    // The list's record is its class id 4 and identity, then a chunk {4, 16} whose 16 bytes are
    // two pairs of class id and identity. Items are stored as references, and their own records
    // follow.
    for (std::int32_t v : {4, static_cast<std::int32_t>(listId), 4, 16, 1101, static_cast<std::int32_t>(pointId), 1151,
                           static_cast<std::int32_t>(curveId)}) {
        expected.i32(v);
    }
    // The point's record goes straight from its head to its 24 bytes of coordinates; unlike the
    // curve's, it has no box chunk.
    expected.i32(1101);
    expected.u32(pointId);
    expected.i32(1101);
    expected.i32(24);
    for (double v : {1.0, 2.0, 3.0})
        expected.f64(v);
    expected.i32(1151);
    expected.u32(curveId);
    expected.i32(1002);
    expected.i32(48);
    // This is again the box of the control points: y reaches 2 there, although the curve itself
    // peaks at 6 s (1 - s) = 1.5.
    for (double v : {0.0, 0.0, 0.0, 4.0, 2.0, 1.0})
        expected.f64(v);
    expected.i32(1151);
    expected.i32(120); // 8 + 8 * 2 + 24 * 4
    expected.u16(4);
    expected.u16(1);
    expected.i32(0);
    for (double v : knots)
        expected.f64(v);
    for (double v : pts)
        expected.f64(v);
    PrFile back(path.c_str());
    ASSERT_EQ(back.open(true), 1);
    std::vector<std::uint8_t> stream(static_cast<size_t>(back.left()));
    ASSERT_EQ(back.read(static_cast<int>(stream.size()), stream.data()), static_cast<int>(stream.size()));
    EXPECT_EQ(stream, expected.data());

    // A fresh table knows nothing of the objects just saved, so the identities can only resolve to
    // objects created by the load.
    PrHash loadTable(PrHash::kDocumentBuckets);
    PmObject::hash_entity = &loadTable;
    PrFile in(stream);
    EXPECT_NE(loadTable.loadRecords(&in), 0);
    auto* loaded = static_cast<PmList*>(loadTable.resolve(listId, 4));
    ASSERT_NE(loaded, nullptr);
    // Referencing the list is enough to bring its items through releaseUnreferenced, since the
    // list holds them.
    loaded->ref();
    loadTable.releaseUnreferenced();
    PmObject::hash_entity = nullptr;
    ASSERT_EQ(loaded->itemCount(), 2);
    auto* point = static_cast<PmPoint*>(loaded->topItem());
    auto* curve = static_cast<PmBezier*>(loaded->lastItem());
    ASSERT_EQ(point->isA(), 1101);
    ASSERT_EQ(curve->isA(), 1151);
    EXPECT_EQ(point->pointData(), SpCoord3(1, 2, 3));
    EXPECT_EQ(curve->bezierData().equ(static_cast<PmBezier*>(list->lastItem())->bezierData()), 1);
    EXPECT_EQ(curve->bezierData().terminationType(), 0);
    EXPECT_EQ(boxOf(curve), boxOf(static_cast<PmBezier*>(list->lastItem())));
    loaded->unref();
    list->unref();
}

TEST(PmBezier, CurveChunksThatDoNotAddUpAreRefused)
{
    // Each case rewrites the saved record of the S curve; the load must fail without reading
    // past the stream and leave the file after the chunk.
    Owned<PmBezier> c(sCurve());
    std::uint32_t identity = 0;
    const std::vector<std::uint8_t> good = savedRecord(c.get(), identity);
    // The curve chunk starts at byte 64. From there the length is at +4, the order at +8, the
    // segment count at +10, the type at +12 and the first knot at +16; the offsets in the table
    // below rely on this layout.
    const size_t chunk = 8 + 56; // the curve chunk's head
    struct Case {
        const char* name;
        size_t offset;
        std::uint32_t value;
        int bytes;
    };
    // The counts ask for 8 + 8 * 3 + 24 * 8 = 224 bytes, so a length of 100 is too short. Order 1
    // would need just 80, and 40000 segments over four million. In the last case the top byte of
    // 0.5 turns from 0x3F to 0xC0, which makes the knots 0, -32768, 1.
    const Case cases[] = {
        {"length shorter than the counts", chunk + 4, 100, 4},
        {"segment count beyond the length", chunk + 10, 40000, 2},
        {"order 1", chunk + 8, 1, 2},
        {"knots decreasing", chunk + 16 + 8 + 7, 0xC0, 1}, // knot 1 becomes negative
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every case starts from the intact record, so exactly one field is wrong at a time.
        std::vector<std::uint8_t> bad = good;
        if (k.bytes == 4) {
            platform::storeU32(bad.data() + k.offset, k.value);
        } else if (k.bytes == 2) {
            platform::storeU16(bad.data() + k.offset, static_cast<std::uint16_t>(k.value));
        } else {
            bad[k.offset] = static_cast<std::uint8_t>(k.value);
        }
        testing::internal::CaptureStdout();
        Owned<PmBezier> loaded(loadRecord(bad, 0, identity));
        (void)testing::internal::GetCapturedStdout();
        // A refused load may yield no object at all or a curve left unfilled, with zero segments;
        // both are accepted. In the second case the reference taken by loadRecord is given back
        // here, and the holder frees the curve.
        if (loaded.get() != nullptr) {
            loaded->unref();
            EXPECT_EQ(loaded->bezierData().getns(), 0);
        }
    }
    // The stream cut inside the knots.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + chunk + 20);
    // The cut leaves 84 of the 296 bytes: the stream ends four bytes into the first knot, while
    // the chunk head still announces 224 bytes of payload.
    testing::internal::CaptureStdout();
    Owned<PmBezier> loaded(loadRecord(cut, 0, identity));
    (void)testing::internal::GetCapturedStdout();
    if (loaded.get() != nullptr)
        loaded->unref();
}

TEST(PmBezier, PointsAtEqualLengthsAndSteps)
{
    // The control points stand at x = 0, 1, 2 and 10, so equal steps of the parameter are not
    // equal steps of length. A method that mixed up the two would fail below.
    Owned<PmBezier> line(unevenLine());
    ASSERT_NEAR(line->length(), 10.0, 1e-9);
    struct Case {
        const char* name;
        PmList* points;
        std::vector<double> xs;
    };
    SpCoord3 nearEnd(11, 1, 0), nearStart(-1, 0, 0), middle(5, 3, 0);
    // The lists are created here, while the array is being filled, and are handed to a holder one
    // by one in the loop. Four parts of a length of 10 give five points 2.5 apart; steps of 3 give
    // four points, and the remaining 1 is dropped.
    Case cases[] = {
        {"four parts", line->getPointsByDivideCount(4), {0, 2.5, 5, 7.5, 10}},
        {"no parts: the end alone", line->getPointsByDivideCount(0), {10}},
        {"steps from the nearer end", line->getPointsByDistance(3, nearEnd), {10, 7, 4, 1}},
        {"steps from the start", line->getPointsByDistance(3, nearStart), {0, 3, 6, 9}},
        {"a tie measures from the start", line->getPointsByDistance(3, middle), {0, 3, 6, 9}},
        {"a zero step", line->getPointsByDistance(0, nearEnd), {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<PmList> list(c.points);
        // A zero step gives an empty list and not null. A step longer than the curve, tried after
        // the loop, is what gives null.
        ASSERT_NE(list.get(), nullptr);
        const std::vector<SpCoord3> pts = pointsOf(list.get());
        ASSERT_EQ(pts.size(), c.xs.size());
        for (size_t i = 0; i < pts.size(); ++i)
            EXPECT_NEAR(pts[i].xcd(), c.xs[i], 1e-6);
    }
    EXPECT_EQ(line->getPointsByDistance(10.5, nearEnd), nullptr);
    EXPECT_NEAR(line->middleP().xcd(), 5.0, 1e-6);
    Owned<PmPoint> centre(line->centerPoint());
    EXPECT_NEAR(centre->pointData().xcd(), 5.0, 1e-6);
    // A distance past the end leaves the output argument as it was, so a caller has to preset it
    // to notice that no point was found.
    SpCoord3 untouched(-1, -1, -1);
    line->getPointByDistance(10.5, untouched, 1);
    EXPECT_EQ(untouched.xcd(), -1.0);
    EXPECT_EQ(line->getPointByParam(1.5, 0), nullptr);
    Owned<PmPoint> half(line->getPointByParam(0.5, 0));
    // At t = 0.5 the cubic weights are 1/8, 3/8, 3/8 and 1/8, so x is 0 + 0.375 + 0.75 + 1.25 =
    // 2.375. The middle by length, asked for above, is 5.
    EXPECT_NEAR(half->pointData().xcd(), 0.375 * 1 + 0.375 * 2 + 0.125 * 10, 1e-12); // not 5
    // Despite its singular name, endPoint returns a list of both ends, the start first.
    Owned<PmList> ends(line->endPoint());
    const std::vector<SpCoord3> e = pointsOf(ends.get());
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].xcd(), 0.0);
    EXPECT_EQ(e[1].xcd(), 10.0);
}

TEST(PmBezier, FenceStatesAndEndRules)
{
    // The fence window is 0 <= x <= 10 and -10 <= y <= 0 (the fence's frame turns y over).
    CaFencePara fence;
    fence.s = 2.0;
    fence.width = 10.0;
    fence.height = 10.0;
    fence.tolerance = 1e-3;
    // The inner control points sit at one and two thirds of the way, which makes the cubic an
    // evenly run straight segment between the two given ends.
    auto line = [](double x0, double y0, double x1, double y1) {
        const double knots[2] = {0.0, 1.0};
        const double pts[12] = {
            x0, y0, 0, (2 * x0 + x1) / 3, (2 * y0 + y1) / 3, 0, (x0 + 2 * x1) / 3, (y0 + 2 * y1) / 3, 0, x1, y1, 0};
        return new PmBezier(4, 1, knots, pts, 0);
    };
    // The state tells which end is inside, so the direction of the curve matters: the segment from
    // x = 5 to 15 leaves the window at x = 10 and gives 4, and the same segment run backwards
    // gives 3.
    struct Case {
        const char* name;
        PmBezier* curve;
        int state;
    };
    const Case cases[] = {
        {"inside", line(1, -1, 9, -9), 1},
        {"outside", line(20, -1, 30, -9), -1},
        {"start inside", line(5, -5, 15, -5), 4},
        {"end inside", line(15, -5, 5, -5), 3},
        {"across, both ends outside", line(-5, -5, 15, -5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<PmBezier> curve(c.curve);
        EXPECT_EQ(curve->fenceCheck(fence), c.state);
    }
}

TEST(PmBezier, CrossingsWithAxisLines)
{
    Owned<PmBezier> s(sCurve()); // x from 0 to 12
    struct Case {
        const char* name;
        double x;
        double tol;
        bool found;
    };
    const Case cases[] = {
        {"inside", 3.0, 1e-6, true},
        {"beyond the box by less than tol", 12.0005, 1e-3, true},
        {"beyond the box by more than tol", 12.002, 1e-3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is a linked list that belongs to the caller, or null when nothing is hit. It
        // is released with node_list__free, which the third case also calls on null.
        Pm_d2_result_type1* hits = s->d2CrossWithVertical(c.x, c.tol);
        EXPECT_EQ(hits != nullptr, c.found);
        if (c.x == 3.0) {
            // x = 3 crosses once, where the first segment is at t = 0.5: y = 3.
            ASSERT_NE(hits, nullptr);
            EXPECT_EQ(hits->next, nullptr);
            // A hit is a small box around the crossing and not one point, so the test asks that
            // its y range contain 3 to within the tolerance.
            EXPECT_LE(hits->ymin, 3.0 + 1e-6);
            EXPECT_GE(hits->ymax, 3.0 - 1e-6);
        }
        node_list__free(hits);
    }
    // y = 0 meets the S at its start, in its middle and at its end, in ascending x.
    Pm_d2_result_type1* hits = s->d2CrossWithHorizon(0.0, 1e-6);
    std::vector<double> xs;
    for (auto* n = hits; n != nullptr; n = n->next)
        xs.push_back((n->xmin + n->xmax) / 2);
    node_list__free(hits);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], 0.0, 1e-5);
    EXPECT_NEAR(xs[1], 6.0, 1e-5);
    EXPECT_NEAR(xs[2], 12.0, 1e-5);
    // The line y = 4.5 lies 0.5 above the top of the box, far more than the tolerance of 1e-3.
    EXPECT_EQ(s->d2CrossWithHorizon(4.5, 1e-3), nullptr);
}

TEST(PmBezier, WindingAngleAroundAPoint)
{
    Owned<PmBezier> ring(circle(5));
    struct Case {
        const char* name;
        double x, y;
        double angle;
        int state;
    };
    // The turn is a full 2 pi for a point inside the ring and 0 for one outside. The two points
    // near the rim lie at distances of about 4.51 and 5.51 from the centre, roughly half a unit to
    // either side of the curve.
    const Case cases[] = {
        {"centre", 0, 0, 2 * std::numbers::pi, 1},
        {"inside, near the rim", 4.5, 0.3, 2 * std::numbers::pi, 1},
        {"outside, near the rim", 5.5, 0.3, 0.0, 1},
        {"far outside", 50, 50, 0.0, 1},
        {"on the rim", 0, 5, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double point[2] = {c.x, c.y};
        // The state is reset for each case, so a 0 reported for one point cannot be mistaken for
        // the answer to the next.
        int state = 1;
        const double angle = ring->d2AngleWithPoint(point, 1e-6, &state);
        EXPECT_EQ(state, c.state);
        // A state of 0 means the point lies on the curve; no angle is defined there, so the
        // returned value is not looked at.
        if (c.state == 1) {
            EXPECT_NEAR(angle, c.angle, 1e-6);
        }
    }
}

TEST(PmBezier, PickTestsTheBoxFirst)
{
    // A curve of order 30 is beyond the plane routines: only the box tests can answer.
    std::vector<double> pts;
    for (int i = 0; i < 30; ++i) {
        pts.insert(pts.end(), {static_cast<double>(i), std::sin(i * 0.2), 0.0});
    }
    const double knots[2] = {0.0, 1.0};
    Owned<PmBezier> high(new PmBezier(30, 1, knots, pts.data(), 0));
    // The window spans x from -1 to 30 and y from -2 to 2. The control points run from x = 0 to 29
    // with |y| at most 1, so the whole box is inside and that alone gives 1. The next window
    // starts at x = 40, past the box, and gives -1.
    double around[4] = {-1, -2, 30, 2};
    EXPECT_EQ(high->d2Pick(around, 1e-3), 1);
    double beside[4] = {40, -2, 50, 2};
    EXPECT_EQ(high->d2Pick(beside, 1e-3), -1);

    // Order 20, beyond a 16-point segment buffer, is still searched and picked.
    pts.resize(3 * 20);
    // The first 20 points have evenly spaced x values, so x = 19 t. The point at t = 0.5 therefore
    // has x = 9.5, and the vertical line through it meets the curve exactly once.
    Owned<PmBezier> twenty(new PmBezier(20, 1, knots, pts.data(), 0));
    Owned<PmPoint> mid(twenty->getPointByParam(0.5, 0));
    const double mx = mid->pointData().xcd(), my = mid->pointData().ycd();
    double aroundMid[4] = {mx - 0.01, my - 0.01, mx + 0.01, my + 0.01};
    EXPECT_EQ(twenty->d2Pick(aroundMid, 1e-6), 1);
    Pm_d2_result_type1* hits = twenty->d2CrossWithVertical(mx, 1e-6);
    ASSERT_NE(hits, nullptr);
    EXPECT_NEAR(hits->ymin, my, 1e-5);
    node_list__free(hits);

    Owned<PmBezier> s(sCurve());
    double across[4] = {2.5, 2.5, 3.5, 3.5}; // around (3, 3) on the first segment
    EXPECT_EQ(s->d2Pick(across, 1e-6), 1);
    // At x = 5 the curve is at y = 1.67 and at x = 5.5 at y = 0.92, both below this window. The
    // box does overlap it, so the miss has to come from the search along the curve.
    double hole[4] = {5.0, 2.0, 5.5, 2.5}; // inside the box, off the curve
    EXPECT_EQ(s->d2Pick(hole, 1e-6), -1);
}

TEST(PmBezier, PartsInsideARectangle)
{
    // The S is y = 12 s (1 - s) over x = 6 s on its first half and the mirror image on its
    // second: it meets y = +-1 where s (1 - s) = 1/12, at x = a from each joint.
    Owned<PmBezier> s(sCurve());
    // Solving s (1 - s) = 1/12 gives s = (1 - sqrt(2/3)) / 2, and x = 6 s makes a about 0.55.
    const double a = 3.0 * (1.0 - std::sqrt(2.0 / 3.0));
    struct Case {
        const char* name;
        double area[4];
        std::vector<std::pair<double, double>> xSpans;
    };
    // The middle span of the band runs from 6 - a to 6 + a, across the joint of the two segments
    // at x = 6. It must come back as one curve and not be split at the joint.
    const Case cases[] = {
        {"wholly inside", {-1, -5, 13, 5}, {{0, 12}}},
        {"the band y in (-1, 1) is entered and left twice", {-1, -1, 13, 1}, {{0, a}, {6 - a, 6 + a}, {12 - a, 12}}},
        {"nothing inside", {20, 20, 30, 30}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double area[4] = {c.area[0], c.area[1], c.area[2], c.area[3]};
        Owned<PmList> parts(s->d2AbstractByAnArea(area));
        const std::vector<PmBezier*> curves = itemsOf<PmBezier>(parts.get());
        ASSERT_EQ(curves.size(), c.xSpans.size());
        for (size_t i = 0; i < curves.size(); ++i) {
            EXPECT_NEAR(curves[i]->startP().xcd(), c.xSpans[i].first, 1e-6);
            EXPECT_NEAR(curves[i]->endP().xcd(), c.xSpans[i].second, 1e-6);
            // Each part is a curve with its own parameter from 0 to 1, sampled at nine points. The
            // limit on |y| works because the windows that yield parts are symmetric about y = 0.
            for (int k = 0; k <= 8; ++k) {
                Owned<PmPoint> p(curves[i]->getPointByParam(k / 8.0, 0));
                EXPECT_LE(std::fabs(p->pointData().ycd()), std::max(std::fabs(c.area[1]), c.area[3]) + 1e-9);
            }
        }
    }
}

// The drawing callbacks are plain functions with no argument for a context, so they share this
// log. It has to be cleared before a drawing is recorded.
std::vector<int> drawLog;
void beginDraw(int kind)
{
    drawLog.push_back(-kind);
}
void endDraw(int kind)
{
    drawLog.push_back(-10 * kind);
}
void drawPiece(const double* points, int count)
{
    // A piece is coded as its point count plus 100 times its first x. The second segment, four
    // points starting at x = 6, becomes 604.
    drawLog.push_back(count + static_cast<int>(points[0]) * 100);
}

TEST(PmBezier, DrawsSegmentBySegment)
{
    Owned<PmBezier> s(sCurve());
    drawLog.clear();
    s->drawAtParamc(drawPiece, beginDraw, endDraw, 0);
    // Reads as: begin kind 2, four points from x = 0, four points from x = 6, end kind 2. Both
    // segments are drawn between a single begin and end.
    EXPECT_EQ(drawLog, (std::vector<int>{-2, 4, 604, -20}));
}

} // namespace
