// Hole entities (record, chunk, stream record, display) and the stock block (label handling,
// chunk forms, transformation).
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/tests/ConicTestKit.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/surfaces/PmCube.h"
#include "kernel/surfaces/PmHole.h"
#include "kernel/values/SpMat44.h"
#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

using kqtest::held;

using kqtest::chunkAt;

// Makes a hole whose fields hold distinct non-zero values, so a field that is lost or swapped
// shows up. The caller gives the reference back with unref.
PmHole* hole(const char* text)
{
    PmHole* h = held(new PmHole(SpCoord3(1, 2, 3), 10.0, SpCoord3(0, 0, 1)));
    h->info().value1 = 1.5;
    h->info().value2 = -2.5;
    h->info().attribute[0] = 7;
    h->info().attribute[2] = 9;
    h->info().reserved[1] = 4;
    h->info().text = text;
    return h;
}

TEST(PmHole, ChunkAndStreamRecordCarryTheText)
{
    for (const char* text : {"", "abc"}) {
        PmHole* h = hole(text);
        // The stored length counts the closing zero, so an empty text still takes one byte and
        // "abc" takes four.
        const int n = static_cast<int>(std::strlen(text)) + 1;
        const auto stream = kqtest::saveObjects({h});
        // The record head is the type id itself; the hole's chunk is the last one.
        const std::size_t chunk = stream.size() - static_cast<std::size_t>(28 + n) - 8;
        // The head holds the type id and then the payload length, which does not count the head
        // itself.
        EXPECT_EQ(platform::loadI32(stream.data() + chunk), kPmHoleId) << text;
        EXPECT_EQ(platform::loadI32(stream.data() + chunk + 4), 28 + n) << text;
        // The text length closes the 28 fixed bytes, at payload offset 24.
        EXPECT_EQ(platform::loadI32(stream.data() + chunk + 8 + 24), n) << text;
        EXPECT_EQ(stream.back(), 0);

        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<PmHole*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(static_cast<const char*>(back->info().text), text);
        EXPECT_EQ(back->info().value1, 1.5);
        EXPECT_EQ(back->info().value2, -2.5);
        EXPECT_EQ(back->info().attribute[2], 9);
        // The object file keeps the reserved bytes, unlike duplicate, which is tested below.
        EXPECT_EQ(back->info().reserved[1], 4);
        EXPECT_EQ(kqtest::flatRecord(back), kqtest::flatRecord(h));

        // A circle with the same centre, radius and axis. The hole's record must begin with
        // exactly this circle's record, followed by its own 28 + n bytes.
        PmCircle* plain = held(new PmCircle(SpCoord3(1, 2, 3), 10.0, SpCoord3(0, 0, 1)));
        EXPECT_EQ(h->geomDataSize(), plain->geomDataSize() + 28 + n);
        const auto record = kqtest::flatRecord(h);
        const auto circle = kqtest::flatRecord(plain);
        EXPECT_TRUE(std::equal(circle.begin(), circle.end(), record.begin()));
        // The hole's own part starts at byte 80 with the two values. The attribute bytes follow at
        // offset 16, the text length is at 24 and the text at 28.
        EXPECT_EQ(platform::loadDouble(record.data() + 80), 1.5);
        EXPECT_EQ(record[80 + 16], 7);
        EXPECT_EQ(record[80 + 20], 4);
        EXPECT_EQ(platform::loadI32(record.data() + 80 + 24), n);
        // The string is built up to the first zero byte, so this also depends on the terminator
        // being in the record.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + 80 + 28), text);
        plain->unref();
        h->unref();
    }
}

TEST(PmHole, DuplicateKeepsTheRecordButNotTheReservedBytes)
{
    PmHole* h = hole("drill");
    auto* copy = held(static_cast<PmHole*>(h->duplicate()));
    EXPECT_EQ(copy->info().value1, 1.5);
    EXPECT_EQ(copy->info().value2, -2.5);
    EXPECT_EQ(copy->info().attribute[0], 7);
    EXPECT_EQ(copy->info().attribute[2], 9);
    // The hole had 4 here. A duplicate starts with cleared reserved bytes, although saving and
    // loading preserve them.
    EXPECT_EQ(copy->info().reserved[1], 0);
    EXPECT_STREQ(static_cast<const char*>(copy->info().text), "drill");
    EXPECT_EQ(copy->geometryId(), 41);
    EXPECT_EQ(copy->geomType(), 401);
    copy->unref();
    h->unref();
}

TEST(PmHole, EndPointIsTheCentreAndTheDisplayCrossesIt)
{
    PmHole* h = hole("");
    // A hole offers one end point, its centre, and no point on its rim.
    const auto ends = kqtest::pointsOf(h->endPoint());
    ASSERT_EQ(ends.size(), 1u);
    kqtest::expectNear(ends[0], SpCoord3(1, 2, 3));
    h->unref();

    PmHole* o = held(new PmHole(SpCoord3(0, 0, 0), 10.0, SpCoord3(0, 0, 1)));
    auto* draw = held(dynamic_cast<PmHoleDraw*>(o->drawingGeom()));
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->geometryId(), 121);
    // The display keeps the type of a plain composite, so code that wants to tell it apart has to
    // use geometryId.
    EXPECT_EQ(draw->isA(), kPmComposit);
    ASSERT_EQ(draw->memberCount(), 3);
    PmList* m = draw->memberList();
    m->current(0);
    // The first member is not a line, so the two crossing lines are members 1 and 2.
    EXPECT_EQ(dynamic_cast<PmLine*>(m->item()), nullptr);
    // Each coordinate is 10 cos 45°, about 7.07, which puts the ends of both lines on the rim. The
    // lines are diameters at right angles to each other.
    const double c = 10.0 * std::cos(std::numbers::pi / 4.0);
    const SpCoord3 want[2][2] = {{{c, c, 0}, {-c, -c, 0}}, {{-c, c, 0}, {c, -c, 0}}};
    for (int k = 0; k < 2; ++k) {
        m->current(k + 1);
        auto* line = dynamic_cast<PmLine*>(m->item());
        ASSERT_NE(line, nullptr);
        kqtest::expectNear(line->startP(), want[k][0]);
        kqtest::expectNear(line->endP(), want[k][1]);
    }
    // A second display is a fresh one.
    auto* again = held(o->drawingGeom());
    EXPECT_EQ(static_cast<PmComposit*>(again)->memberCount(), 3);
    again->unref();
    draw->unref();
    o->unref();
}

// ---- stock block ----

PmCube* block(int shapeCode, int labelKind, int drawKind = 0)
{
    // The nine sizes are all different, so two fields exchanged while saving, copying or scaling
    // cannot go unnoticed.
    PmCube::Sizes s;
    s.topWidth = 10;
    s.topDepth = 20;
    s.topRadiusA = 1;
    s.topRadiusB = 2;
    s.bottomWidth = 11;
    s.bottomDepth = 21;
    s.bottomRadiusA = 3;
    s.bottomRadiusB = 4;
    s.height = 5;
    const double taper[4] = {1, 2, 3, 4};
    PmCube* b = held(new PmCube(s, SpCoord3(1, 2, 3), shapeCode, SpCoord3(0, 0, 1), SpCoord3(1, 0, 0), 10, 170, 21,
                                taper, labelKind));
    b->drawKind = drawKind;
    // One line is the block's sole real member. A count of 1 therefore means no label, and 2 means
    // exactly one.
    b->setMemberList(new PmList());
    b->addMember(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    return b;
}

// Returns the text of a label, or null when the object is not a composite, has no list or does not
// start with a string. The tests can then assert once instead of checking each step.
const char* labelText(PmGeom* label)
{
    auto* c = dynamic_cast<PmComposit*>(label);
    if (c == nullptr || c->memberList() == nullptr)
        return nullptr;
    auto* text = dynamic_cast<GmString*>(c->memberList()->topItem());
    return text != nullptr ? text->textData() : nullptr;
}

TEST(PmCube, DrawingAddsExactlyOneLabelAndSavingDropsIt)
{
    // The block's origin has z = 3 and its height is 5, so a label sits either at 3 or at 3 + 5 =
    // 8. The last row has a kind without a text of its own: it still gets a label, with an empty
    // string.
    const struct {
        int labelKind;
        int drawKind;
        const char* text;
        double labelZ;
    } cases[] = {{1, 0, "WORK", 3}, {0, 5, "WORK", 8}, {-1, 2, "DELETE", 8}, {2, 1, "JIGU", 3}, {7, 0, "", 3}};
    for (const auto& c : cases) {
        PmCube* b = block(3, c.labelKind, c.drawKind);
        // The second pass shows that drawing again does not pile up labels: the count stays at the
        // line plus one label.
        for (int pass = 0; pass < 2; ++pass) {
            PmGeom* d = held(b->drawingGeom());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(static_cast<PmComposit*>(d)->memberCount(), 2);
            d->unref();
        }
        // Drawing also changes the block itself, as the label becomes the last entry in its own
        // member list.
        ASSERT_EQ(b->memberCount(), 2);
        auto* label = dynamic_cast<PmGeom*>(b->memberList()->lastItem());
        ASSERT_NE(labelText(label), nullptr);
        EXPECT_STREQ(labelText(label), c.text);
        auto* text = static_cast<GmString*>(static_cast<PmComposit*>(label)->memberList()->topItem());
        EXPECT_EQ(text->pointData().zcd(), c.labelZ) << c.labelKind;

        const auto stream = kqtest::saveObjects({b});
        // Saving removes the label from the block in memory, not just from the file. Code that
        // needs the label after a save has to draw again.
        EXPECT_EQ(b->memberCount(), 1);
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<PmCube*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->memberCount(), 1);
        b->unref();
    }
    PmCube* empty = held(new PmCube());
    // A block without members has nothing to draw and returns null rather than an empty composite.
    EXPECT_EQ(empty->drawingGeom(), nullptr);
    empty->unref();
}

TEST(PmCube, ChunkKeepsTheShapeDigitAndReadsTheOlderForm)
{
    PmCube* b = block(23, 1, 4);
    b->reserved1 = 0.25;
    auto stream = kqtest::saveObjects({b});
    // The search needs both the id and the payload length of 224. The assertion that follows stops
    // the test before a failed search is used as an offset.
    const std::size_t at = chunkAt(stream, kPmCubeId, 224);
    ASSERT_LT(at, stream.size());
    // Only the last digit of the shape code is stored: 23 becomes 3, and the tens digit, which
    // selects a reference point, is dropped.
    EXPECT_EQ(platform::loadI32(stream.data() + at + 168), 3);
    {
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<PmCube*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->shapeCode, 3);
        EXPECT_EQ(back->taperMode, 21);
        EXPECT_EQ(back->taper[3], 4.0);
        EXPECT_EQ(back->sizes.bottomRadiusB, 4.0);
        EXPECT_EQ(back->reserved1, 0.25);
        EXPECT_EQ(back->zoneEnd, 170.0);
        kqtest::expectNear(back->origin, SpCoord3(1, 2, 3));
        EXPECT_EQ(back->drawKind, 4);
    }
    // The older 192-byte chunk: no taper angles, taper mode 0 whatever was stored.
    stream.erase(stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + 192),
                 stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + 224));
    // The length in the head must shrink with the payload, or the reader would run past the chunk.
    // The four taper angles of 8 bytes each make up the difference: 224 - 32 = 192.
    platform::storeI32(stream.data() + at + 4, 192);
    kqtest::LoadedObjects old(stream);
    auto* back = dynamic_cast<PmCube*>(old.object(1));
    ASSERT_NE(back, nullptr);
    // The block was saved with mode 21, so the 0 shows that the reader resets the mode when the
    // angles are absent.
    EXPECT_EQ(back->taperMode, 0);
    for (double t : back->taper)
        EXPECT_EQ(t, 0.0);
    // Fields ahead of the angles are read from the short chunk as usual.
    EXPECT_EQ(back->zoneStart, 10.0);
    b->unref();
}

TEST(PmCube, DuplicateAndUniformScale)
{
    PmCube* b = block(1, 2);
    auto* copy = held(static_cast<PmCube*>(b->duplicate()));
    EXPECT_EQ(copy->memberCount(), 1);
    // The copy has a member list of its own, so adding to or removing from one block leaves the
    // other's list alone.
    EXPECT_NE(copy->memberList(), b->memberList());
    EXPECT_EQ(copy->labelKind, 2);
    EXPECT_EQ(copy->taper[2], 3.0);

    SpMat44 m;
    // The scale is centred on the world origin, so the block's position doubles along with its
    // lengths.
    m.createScaleMatrix(2.0);
    copy->transform(&m, 0);
    const PmCube::Sizes& s = copy->sizes;
    EXPECT_DOUBLE_EQ(s.topWidth, 20);
    EXPECT_DOUBLE_EQ(s.topDepth, 40);
    EXPECT_DOUBLE_EQ(s.topRadiusA, 2);
    EXPECT_DOUBLE_EQ(s.topRadiusB, 4);
    EXPECT_DOUBLE_EQ(s.bottomWidth, 22);
    EXPECT_DOUBLE_EQ(s.bottomDepth, 42);
    EXPECT_DOUBLE_EQ(s.bottomRadiusA, 6);
    EXPECT_DOUBLE_EQ(s.bottomRadiusB, 8);
    EXPECT_DOUBLE_EQ(s.height, 10);
    // Angles do not scale: the taper and the zone limits keep their values while each length
    // doubles.
    EXPECT_EQ(copy->taper[0], 1.0);
    EXPECT_EQ(copy->zoneEnd, 170.0);
    kqtest::expectNear(copy->origin, SpCoord3(2, 4, 6));
    // The member line has to follow the block, so its end goes from (1, 0, 0) to (2, 0, 0).
    SpCoord3 end = static_cast<PmLine*>(copy->memberList()->topItem())->endP();
    kqtest::expectNear(end, SpCoord3(2, 0, 0));
    copy->unref();
    b->unref();
}

// A box on the origin, 10 wide along x, 20 deep along y, 5 high, without members.
PmCube* box(int shapeCode, int taperMode, const double taper[4], double topW = 10, double topD = 20,
            double bottomW = 10, double bottomD = 20, double radius = 0)
{
    PmCube::Sizes s;
    s.topWidth = topW;
    s.topDepth = topD;
    s.bottomWidth = bottomW;
    s.bottomDepth = bottomD;
    // A single corner radius serves both faces and goes into radius A; radius B stays at its
    // default.
    s.topRadiusA = s.bottomRadiusA = radius;
    s.height = 5;
    return held(
        new PmCube(s, SpCoord3(0, 0, 0), shapeCode, SpCoord3(0, 0, 1), SpCoord3(1, 0, 0), 0, 180, taperMode, taper, 1));
}

// Every arc of c must begin and end on one of the outline points.
void expectArcsOnOutline(PmComposit* c, const SpCoord3 (&outline)[16])
{
    // The list may be missing or empty, and top both tests for that and sets the position from
    // which next continues.
    PmList* l = c->memberList();
    if (l == nullptr || l->top() == 0)
        return;
    auto onOutline = [&](const SpCoord3& p) {
        return std::any_of(std::begin(outline), std::end(outline),
                           [&](const SpCoord3& q) { return (p - q).length() < 1e-9; });
    };
    do {
        auto* g = static_cast<PmGeom*>(l->item());
        if (auto* arc = dynamic_cast<PmArc*>(g)) {
            EXPECT_TRUE(onOutline(arc->startP()));
            EXPECT_TRUE(onOutline(arc->endP()));
        } else if (auto* inner = dynamic_cast<PmComposit*>(g)) {
            // Faces may be nested composites, so the search goes down into them. Arcs at every
            // depth are checked against the same 16 points.
            expectArcsOnOutline(inner, outline);
        }
    } while (l->next() != 0);
}

// Counts the geometry of one type at every depth. A composite that itself has the wanted type is
// counted but not entered.
int countOf(PmComposit* c, int isA)
{
    int n = 0;
    PmList* l = c->memberList();
    if (l == nullptr || l->top() == 0)
        return 0;
    do {
        auto* g = static_cast<PmGeom*>(l->item());
        if (g->isA() == isA)
            ++n;
        else if (auto* inner = dynamic_cast<PmComposit*>(g))
            n += countOf(inner, isA);
    } while (l->next() != 0);
    return n;
}

TEST(PmCube, BoxBuilderDrawKindAndEdges)
{
    // The line counts are written as top face + bottom face + uprights where a face collapses: a
    // bottom of depth 0 is a single line, so 4 + 1 + 4 = 9 rather than 12. With a radius of 5 on a
    // width of 10 the short sides vanish, leaving 2 lines on each face and 6 distinct uprights.
    const double none[4] = {0, 0, 0, 0};
    struct Case {
        const char* what;
        int shape;
        double topW, topD, bottomW, bottomD, radius;
        int drawKind, lines, arcs;
    } cases[] = {
        {"plain box", 1, 10, 20, 10, 20, 0, 6, 12, 0},
        {"flat bottom line", 1, 10, 20, 10, 0, 0, 5, 4 + 1 + 4, 0},
        {"top a line", 1, 10, 0, 10, 20, 0, 4, 1 + 4 + 4, 0},
        {"rounded", 3, 10, 20, 10, 20, 2, 13, 8 + 8, 8},
        {"rounded to half the width", 3, 10, 20, 10, 20, 5, 13, 2 + 2 + 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PmCube* b = box(c.shape, 0, none, c.topW, c.topD, c.bottomW, c.bottomD, c.radius);
        PmComposit* all = b->buildBox();
        ASSERT_NE(all, nullptr);
        // The builder sets drawKind from the shape it finds, so it is read after the build.
        EXPECT_EQ(b->drawKind, c.drawKind);
        EXPECT_EQ(countOf(all, kPmLineId), c.lines);
        EXPECT_EQ(countOf(all, kPmArcId), c.arcs);
        // The returned composite is already the block's last member; it is not a loose object for
        // the caller to add.
        EXPECT_EQ(b->memberList()->lastItem(), all);
        SpCoord3 outline[16];
        b->boxOutline(outline);
        expectArcsOnOutline(all, outline);
        b->unref();
    }
    PmCube* empty = box(1, 0, none, 0, 0, 0, 0);
    // With the height zero as well, nothing is left to build. The result is null and the member
    // list stays untouched.
    empty->sizes.height = 0;
    empty->setMemberList(new PmList());
    EXPECT_EQ(empty->buildBox(), nullptr);
    EXPECT_EQ(empty->memberCount(), 0);
    empty->unref();
}

TEST(PmCube, TaperedBoxOutline)
{
    // tan 45 x height 5 moves each side by 5; below 20 a positive angle widens the top.
    const double t45[4] = {45, 45, 0, 0};
    struct Case {
        int taperMode;
        double top[4], bottom[4]; // x min, x max, y min, y max
    } cases[] = {
        {1, {-2.5, 7.5, -7.5, 12.5}, {-2.5, 2.5, -7.5, 7.5}},    // top kept, bottom narrowed
        {2, {-5, 10, -10, 15}, {-5, 5, -10, 10}},                // bottom kept, top widened
        {21, {-7.5, 2.5, -12.5, 7.5}, {-7.5, 7.5, -12.5, 12.5}}, // above 20: bottom widened
        {22, {-5, 0, -10, 5}, {-5, 5, -10, 10}},                 // above 20: top narrowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taperMode);
        PmCube* b = box(1, c.taperMode, t45);
        SpCoord3 p[16];
        // The outline holds eight points of the top face and then eight of the bottom face, at z =
        // 5 and z = 0.
        b->boxOutline(p);
        for (int face = 0; face < 2; ++face) {
            const double* want = face == 0 ? c.top : c.bottom;
            // The limits start beyond any real coordinate, so the first point replaces them all.
            double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
            for (int i = 0; i < 8; ++i) {
                const SpCoord3& q = p[8 * face + i];
                EXPECT_NEAR(q.zcd(), face == 0 ? 5.0 : 0.0, 1e-9);
                lo[0] = std::min(lo[0], q.xcd());
                hi[0] = std::max(hi[0], q.xcd());
                lo[1] = std::min(lo[1], q.ycd());
                hi[1] = std::max(hi[1], q.ycd());
            }
            EXPECT_NEAR(lo[0], want[0], 1e-9);
            EXPECT_NEAR(hi[0], want[1], 1e-9);
            EXPECT_NEAR(lo[1], want[2], 1e-9);
            EXPECT_NEAR(hi[1], want[3], 1e-9);
        }
        b->unref();
    }
}

TEST(PmCube, CylinderBuilderDrawKindAndMembers)
{
    // An end with both radii zero is drawn as a point instead of an ellipse. When both ends are
    // points, the four side lines fall together into one, as the needle row expects.
    const double none[4] = {0, 0, 0, 0};
    const double t45[4] = {45, 45, 45, 45};
    struct Case {
        const char* what;
        double topA, topB, bottomA, bottomB;
        int taperMode;
        const double* taper;
        int drawKind, ellipses, points, lines;
    } cases[] = {
        {"cylinder", 4, 3, 4, 3, 0, none, 3, 2, 0, 4},
        {"cone to a point below", 4, 3, 0, 0, 0, none, 2, 1, 1, 4},
        {"cone to a point above", 0, 0, 4, 3, 0, none, 1, 1, 1, 4},
        {"needle", 0, 0, 0, 0, 0, none, 1, 0, 2, 1},
        // Top radii 5 and 8 narrowed by tan 45 x 5 on every side: a point below.
        {"taper to a point", 5, 5, 9, 9, 1, t45, 2, 1, 1, 4},
        // Bottom 1 and 2 widened by 5: the top keeps an ellipse.
        {"taper from the bottom", 0, 0, 1, 2, 2, t45, 3, 2, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PmCube* b = box(0, c.taperMode, c.taper);
        // The helper fills in radius A alone, so all four radii are set here, before the builder
        // reads them.
        b->sizes.topRadiusA = c.topA;
        b->sizes.topRadiusB = c.topB;
        b->sizes.bottomRadiusA = c.bottomA;
        b->sizes.bottomRadiusB = c.bottomB;
        PmComposit* all = b->buildCylinder();
        ASSERT_NE(all, nullptr);
        // Kind 3 goes with an ellipse at both ends, 2 with a point below and 1 with a point above.
        // The needle is also given 1.
        EXPECT_EQ(b->drawKind, c.drawKind);
        EXPECT_EQ(countOf(all, kPmEllipseId), c.ellipses);
        EXPECT_EQ(countOf(all, kPmPointId), c.points);
        EXPECT_EQ(countOf(all, kPmLineId), c.lines);
        b->unref();
    }
    // The long axis lies along the width axis when radius A is the larger, else along the depth.
    for (double a : {4.0, 2.0}) {
        PmCube* b = box(0, 0, none);
        b->sizes.topRadiusA = a;
        b->sizes.topRadiusB = 3;
        // Turning the width axis to y separates the two cases: for radius A = 4 the ellipse starts
        // on the y axis at 4, and for A = 2 the larger radius B = 3 puts the start on the x axis.
        b->widthAxis = SpCoord3(0, 1, 0);
        PmComposit* all = b->buildCylinder();
        // The top ellipse is the first item of the first nested composite, so this check depends
        // on the order in which the builder adds its parts.
        auto* top = static_cast<PmComposit*>(all->memberList()->topItem());
        auto* e = static_cast<PmEllipse*>(top->memberList()->topItem());
        SpCoord3 p = e->startP();
        EXPECT_NEAR(std::abs(a > 3 ? p.ycd() : p.xcd()), std::max(a, 3.0), 1e-9) << a;
        b->unref();
    }
}

TEST(PmCube, SphereZoneDrawKindAndMembers)
{
    // A limit at 0 or 180 is a pole and gives a point; another limit gives a circle. The equator
    // adds a circle when the zone crosses 90 degrees, so 30 to 150 has 2 + 1 = 3 circles and 0 to
    // 60 has only the one at its limit.
    const double none[4] = {0, 0, 0, 0};
    struct Case {
        double start, end;
        int drawKind, circles, points;
    } cases[] = {
        {0, 180, 9, 1, 2}, // poles and the equator
        {30, 180, 10, 2, 1},
        {0, 60, 11, 1, 1}, // no equator
        {30, 150, 12, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.end);
        PmCube* b = box(2, 0, none);
        // The radii are set before the build, and the zone limits are in degrees measured from the
        // upper pole.
        b->sizes.topRadiusA = b->sizes.topRadiusB = 5;
        b->zoneStart = c.start;
        b->zoneEnd = c.end;
        PmComposit* all = b->buildSphereZone();
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(b->drawKind, c.drawKind);
        EXPECT_EQ(countOf(all, kPmCircleId), c.circles);
        EXPECT_EQ(countOf(all, kPmPointId), c.points);
        EXPECT_EQ(countOf(all, kPmEllArcId), 2);
        // The profile arcs run from the start limit to the end limit on the sphere.
        PmList* l = static_cast<PmComposit*>(all->memberList()->lastItem())->memberList();
        // The profile arcs sit in the last nested composite. The list has to be positioned before
        // the loop body asks for an item.
        ASSERT_NE(l->top(), 0);
        do {
            auto* arc = dynamic_cast<PmEllArc*>(l->item());
            // Other geometry in the list is passed over. In a do-while loop this still evaluates
            // next, so the loop moves on.
            if (arc == nullptr)
                continue;
            const double pi = std::numbers::pi;
            // The height on a sphere of radius 5 is 5 times the cosine of the limit, so a limit of
            // 60 gives 2.5 and 180 gives -5. This also fixes the direction of the arcs.
            EXPECT_NEAR(arc->startP().zcd(), 5 * std::cos(c.start * pi / 180), 1e-9);
            EXPECT_NEAR(arc->endP().zcd(), 5 * std::cos(c.end * pi / 180), 1e-9);
            EXPECT_NEAR(arc->startP().length(), 5, 1e-9);
        } while (l->next() != 0);
        b->unref();
    }
}

TEST(PmCube, SectionOfATaperedBoxAtMidHeightIsARectangle)
{
    // Top 10 x 20 kept, bottom widened by 5 on the +x and +y sides (a negative angle).
    const double t[4] = {-45, -45, 0, 0};
    PmCube* b = box(1, 1, t);
    // Only the height of the point counts: x and y of 100 lie far outside the block, and the cut
    // is still found.
    PmList* cut = b->sectionAt(SpCoord3(100, 100, 2.5));
    cut->ref();
    // The corners are sharp, so the cut has four straight sides and no arcs.
    ASSERT_EQ(cut->itemCount(), 4);
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    ASSERT_NE(cut->top(), 0);
    do {
        auto* line = dynamic_cast<PmLine*>(cut->item());
        ASSERT_NE(line, nullptr);
        for (const SpCoord3& q : {line->startP(), line->endP()}) {
            EXPECT_NEAR(q.zcd(), 2.5, 1e-9);
            lo[0] = std::min(lo[0], q.xcd());
            hi[0] = std::max(hi[0], q.xcd());
            lo[1] = std::min(lo[1], q.ycd());
            hi[1] = std::max(hi[1], q.ycd());
        }
    } while (cut->next() != 0);
    // Bottom x [-7.5, 7.5], y [-12.5, 12.5]; top x [-7.5, 2.5], y [-12.5, 7.5].
    EXPECT_NEAR(lo[0], -7.5, 1e-9);
    // Halfway up, each limit is the mean of top and bottom: (7.5 + 2.5) / 2 = 5 for x and (12.5 +
    // 7.5) / 2 = 10 for y. The lower limits agree on both faces and stay as they are.
    EXPECT_NEAR(hi[0], 5.0, 1e-9);
    EXPECT_NEAR(lo[1], -12.5, 1e-9);
    EXPECT_NEAR(hi[1], 10.0, 1e-9);
    cut->unref();
    // A height of 6 is above the block, which ends at 5. The result is an empty list and not null,
    // so callers can count it without a test.
    PmList* above = b->sectionAt(SpCoord3(0, 0, 6));
    above->ref();
    EXPECT_EQ(above->itemCount(), 0);
    above->unref();
    b->unref();
}

TEST(PmCube, PlaceAtTheBottomCentreAndCylinderSizes)
{
    const double none[4] = {0, 0, 0, 0};
    struct Case {
        // For a cylinder, placing also rewrites widths and depths as twice the radii. In mode 1
        // the bottom follows the top, so its depth is 2 x 3 = 6; in mode 22 the top follows the
        // bottom, so its width is 2 x 1 = 2.
        int shapeCode, taperMode;
        int moved;
        double topWidth, bottomDepth;
    } cases[] = {
        {0, 0, 1, 8, 4},    // each end its own radii: top A 4, bottom B 2
        {0, 1, 1, 8, 6},    // the top kept: top B 3
        {0, 22, 1, 2, 4},   // the bottom kept: bottom A 1
        {1, 0, 1, 10, 20},  // a box keeps its sizes
        {91, 0, 0, 10, 20}, // a code that names no point leaves the block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shapeCode * 100 + c.taperMode);
        PmCube* b = box(c.shapeCode, c.taperMode, none);
        b->sizes.topRadiusA = 4;
        b->sizes.topRadiusB = 3;
        b->sizes.bottomRadiusA = 1;
        b->sizes.bottomRadiusB = 2;
        // The return value is 1 when the block was moved and 0 when the reference in the code is
        // unknown, in which case the origin has to stay at zero.
        EXPECT_EQ(b->placeAt(SpCoord3(7, 8, 9)), c.moved);
        kqtest::expectNear(b->origin, c.moved != 0 ? SpCoord3(7, 8, 9) : SpCoord3(0, 0, 0));
        EXPECT_DOUBLE_EQ(b->sizes.topWidth, c.topWidth);
        EXPECT_DOUBLE_EQ(b->sizes.bottomDepth, c.bottomDepth);
        b->unref();
    }
}

// A tapered box with rounded corners (top 10 x 20, bottom grown by the tapers, height 5),
// turned so that its width runs along y, placed by each of its reference points in turn: the
// point lands on the target, and the block keeps its shape (the same outline moved as one).
TEST(PmCube, PlaceAtEachReferencePoint)
{
    const double taper[4] = {10, 20, 5, 0};
    const SpCoord3 target(7, -8, 9);
    struct Case {
        int code;
        SpCoord3 expectedOrigin; // hand-worked for the simplest references; others by the outline
        bool checkOrigin;
    } cases[] = {
        {PmCube::kReferenceBottomCentre, target, true},         {PmCube::kReferenceTopCentre, SpCoord3(), false},
        {PmCube::kReferenceSideCentre, SpCoord3(), false},      {PmCube::kReferenceSideCentre + 3, SpCoord3(), false},
        {PmCube::kReferenceTopPoint, SpCoord3(), false},        {PmCube::kReferenceTopPoint + 5, SpCoord3(), false},
        {PmCube::kReferenceBottomPoint + 2, SpCoord3(), false}, {PmCube::kReferenceBottomPoint + 7, SpCoord3(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PmCube::Sizes s;
        s.topWidth = 10;
        s.topDepth = 20;
        s.topRadiusA = 2;
        s.bottomRadiusA = 2;
        s.height = 5;
        // The reference code goes in front of the shape digit, so code * 10 + 3 asks for that
        // reference on a shape 3 block. The origin is off zero to make sure that placing does not
        // merely add the target.
        PmCube* b = held(new PmCube(s, SpCoord3(1, 2, 3), c.code * 10 + 3, SpCoord3(0, 0, 1), SpCoord3(0, 1, 0), 0, 180,
                                    1, taper, 1));
        SpCoord3 before[16];
        // The outline has to be taken before placing, since placeAt changes the block.
        b->boxOutline(before);
        ASSERT_EQ(b->placeAt(target), 1);
        SpCoord3 reference;
        // The reference is worked out afresh from the moved block, so the check does not depend on
        // what placeAt used on the way.
        ASSERT_TRUE(b->referencePoint(c.code, reference));
        kqtest::expectNear(reference, target);
        if (c.checkOrigin)
            kqtest::expectNear(b->origin, c.expectedOrigin);
        SpCoord3 after[16];
        b->boxOutline(after);
        // The shift is measured at one point and must hold for the other fifteen, which rules out
        // a turn or a change of size.
        const SpCoord3 shift = after[0] - before[0];
        for (int i = 0; i < 16; ++i)
            kqtest::expectNear(after[i], before[i] + shift);
        EXPECT_DOUBLE_EQ(b->sizes.topWidth, 10);
        b->unref();
    }
    // The top centre of an untapered upright box is straight above the bottom centre.
    PmCube* upright = box(1 * 1 + PmCube::kReferenceTopCentre * 10, 0, taper);
    ASSERT_EQ(upright->placeAt(target), 1);
    // The block is 5 high, so a top centre at z = 9 puts the origin at z = 4. The taper angles
    // passed in have no effect in mode 0.
    kqtest::expectNear(upright->origin, SpCoord3(7, -8, 4));
    upright->unref();
    // A side centre of the same box: the middle of its +width face.
    PmCube* side = box(1 + PmCube::kReferenceSideCentre * 10, 0, taper);
    ASSERT_EQ(side->placeAt(target), 1);
    // The middle of that face is 5 along the width and 2.5 up from the origin, so the origin is at
    // 7 - 5 = 2 and 9 - 2.5 = 6.5.
    kqtest::expectNear(side->origin, SpCoord3(2, -8, 6.5));
    side->unref();
}

} // namespace
