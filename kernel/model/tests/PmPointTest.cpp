// Points, text labels and dimensions: equality tolerance, arrangement, picking, the text and
// dimension chunks and the dimension's measure after a transform.
#include "kernel/evalcore/PmPick.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpMat44.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Takes the first reference on a new object and returns it with its own type; the test has to call
// unref() when it is done.
template <class T> T* held(T* object)
{
    object->ref();
    return object;
}

TEST(PmPoint, EqualWithinAMillionth)
{
    PmPoint* p = held(new PmPoint(SpCoord3(1, 2, 3)));
    const struct {
        double dx;
        int equal;
    } cases[] = {{0.0, 1}, {5e-7, 1}, {-5e-7, 1}, {2e-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        // The shift goes up in x and down in z, so both signs are tried at once. A shift of 5e-7
        // still counts as equal, 2e-5 does not.
        SpCoord3 q(1 + c.dx, 2, 3 - c.dx);
        EXPECT_EQ(p->isStart(q), c.equal);
        EXPECT_EQ(p->isEnd(q), c.equal);
        EXPECT_EQ(p->isOnEntity(q), c.equal);
    }
    double t = 0.0;
    // Asked by parameter and not by position, a point says no even at 0.
    EXPECT_EQ(p->isStart(t), 0);
    p->unref();
}

TEST(PmPoint, ArrangementQueriesAndDataRecord)
{
    PmPoint* p = held(new PmPoint(SpCoord3(1, 2, 3)));
    // Arrangement 1 exchanges x and z, so (1, 2, 3) becomes (3, 2, 1), while 5 changes nothing.
    // Both return 0, so the result does not tell whether the point moved.
    EXPECT_EQ(p->changeArrangement(1, nullptr), 0);
    EXPECT_EQ(p->pointData(), SpCoord3(3, 2, 1));
    EXPECT_EQ(p->changeArrangement(5, nullptr), 0);
    EXPECT_EQ(p->pointData(), SpCoord3(3, 2, 1));

    SpBox box;
    // The box is filled although the return value is 0. Both its corners are the point.
    EXPECT_EQ(p->getBoundary(box), 0);
    EXPECT_EQ(box, SpBox(SpCoord3(3, 2, 1), SpCoord3(3, 2, 1)));
    EXPECT_EQ(p->getTangent(0.5), SpCoord3(3, 2, 1)); // the point, not a direction

    PmList* ends = held(p->endPoint());
    EXPECT_EQ(ends->itemCount(), 1);
    EXPECT_EQ(static_cast<PmPoint*>(ends->topItem())->pointData(), SpCoord3(3, 2, 1));
    ends->unref();

    SpCoord3 dir;
    double t = 0.0;
    p->tangentVector(t, dir, 1);
    EXPECT_EQ(dir, SpCoord3(0, 0, -1));
    // A point has no direction of its own, so fixed ones along Z are given: up for the start, down
    // for the end and for the tangent.
    EXPECT_EQ(p->directionVectorOfStart(dir, 1), 1);
    EXPECT_EQ(dir, SpCoord3(0, 0, 1));
    p->directionVectorOfEnd(dir, 0);
    EXPECT_EQ(dir, SpCoord3(0, 0, -1));

    // Moves the rearranged point (3, 2, 1) to (4, 3, 2), which is what the data record shows.
    SpMat44 move(SpCoord3(1, 1, 1));
    p->transform(&move, 5);
    double record[3];
    EXPECT_EQ(p->geomType(), 201);
    EXPECT_EQ(p->geomData(record), 1);
    EXPECT_EQ(record[0], 4.0);
    EXPECT_EQ(record[2], 2.0);
    p->unref();
}

TEST(PmPoint, PickWithinTheAperture)
{
    PmPoint* p = held(new PmPoint(SpCoord3(0.05, -0.05, 7)));
    Pm_project_a_point pick;
    pick.aperture = 0.1;
    SpMat44 view;
    // Starts at -1 so that the 0 expected after the hit must have been written by the pick.
    double t = -1, hit[3] = {};
    int index = 0;
    EXPECT_EQ(p->pickUpCheck(&pick, &view, nullptr, &t, hit, index), 1);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(hit[2], 7.0);
    pick.aperture = 0.05; // the test is strict
    EXPECT_EQ(p->pickUpCheck(&pick, &view, nullptr, &t, hit, index), -1);
    p->unref();
}

TEST(GmString, TextChunkAndValueText)
{
    GmString* s = held(new GmString(SpCoord3(1, 2, 3), "abc", 7, 9));
    const auto w = kqtest::words(kqtest::saveObjects({s}));
    // {1341, id}, point chunk {1101, 24, 3 doubles}, text chunk {2, 8, flags, "abc\0"}.
    ASSERT_EQ(w.size(), 2u + 8u + 4u);
    EXPECT_EQ(w[0], 1341);
    EXPECT_EQ(w[2], 1101);
    EXPECT_EQ(w[10], 2);
    EXPECT_EQ(w[11], 8);
    // The first flag is in the lowest byte and the second in the next one: 7 + 9 * 256 = 2311.
    EXPECT_EQ(w[12], 7 | 9 << 8);
    EXPECT_EQ(std::memcmp(&w[13], "abc", 4), 0);

    kqtest::LoadedObjects loaded(kqtest::saveObjects({s}));
    auto* back = dynamic_cast<GmString*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->textData(), "abc");
    EXPECT_EQ(back->flagB(), 9);
    EXPECT_EQ(back->pointData(), SpCoord3(1, 2, 3));

    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {12.5, 3, "12.500"}, {-1.25, 1, "-1.2"}, {3.0, 0, "3"}, {1e30, 3, "1000000000000000019884624838656.000"}};
    for (const auto& c : cases) {
        // -1.25 is exact in binary, so one digit is a true tie and goes to the even digit, -1.2.
        // 1e30 prints the digits of the nearest double, 35 characters in all, so a short fixed
        // buffer would not hold it.
        s->setValueText(c.value, c.digits);
        EXPECT_STREQ(s->textData(), c.text) << c.value; // whole, even past 23 characters
    }
    EXPECT_EQ(s->isPoint(), 0);
    s->unref();
}

TEST(GmString, PickHitsTheTextBoxBelowTheAnchor)
{
    GmString* s = held(new GmString(SpCoord3(0, 0, 0), "abcd", 0, 0));
    Pm_project_a_point pick;
    pick.aperture = 0.5;
    // One view unit is one pixel here, so the case coordinates can be read as pixels.
    pick.leaf_size = 1.0; // one pixel
    double t = 0, hit[3] = {};
    int index = 0;
    // The anchor seen in the view must lie in the box 32 pixels wide and 18 high below the
    // ray, widened by the aperture.
    const struct {
        double x, y;
        int expected;
    } cases[] = {{-0.4, 0.4, 1}, {31, -17, 1}, {32.4, -18.4, 1}, {-1, -1, -1}, {33, -5, -1}, {5, 1, -1}, {5, -19, -1}};
    // With the aperture of 0.5 the limits are -0.5 to 32.5 in x and -18.5 to 0.5 in y. So (32.4,
    // -18.4) still hits, while (33, -5) is just too far right and (5, 1) too high.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        SpMat44 view(SpCoord3(c.x, c.y, 0)); // moves the anchor to (x, y) in the view
        EXPECT_EQ(s->pickUpCheck(&pick, &view, nullptr, &t, hit, index), c.expected);
    }
    s->unref();
}

TEST(PmDim, ShowsTheMeasureOfItsLineAfterTransforms)
{
    PmDim* d = held(new PmDim(SpCoord3(0, 0, 0), 3.0));
    EXPECT_STREQ(d->textData(), "3.000");
    // From here on the dimension keeps the line alive; the test never releases it itself.
    d->setDimEntity(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    SpMat44 move(SpCoord3(1, 2, 3));
    d->transform(&move, 0);
    // The text is measured again after the transform: a move keeps the length of 10, the scale by
    // 0.5 makes it 5. The 3.000 from the constructor is gone.
    EXPECT_STREQ(d->textData(), "10.000");
    SpMat44 half(0.5);
    d->transform(&half, 5);
    EXPECT_STREQ(d->textData(), "5.000");
    EXPECT_EQ(d->dimValue(), 3.0); // the value is not updated

    SpBox box;
    EXPECT_EQ(d->getBoundary(box), 0);
    // The line end goes from 10 to 11 by the move and to 5.5 by the scale. The anchor ends at x =
    // 0.5, so the upper limit comes from the line.
    EXPECT_EQ(box.xmax(), 5.5); // the line's box merged with the anchor's
    d->unref();
}

TEST(PmDim, PickAsksTheMeasuredEntityFirst)
{
    PmDim* d = held(new PmDim(SpCoord3(100, 100, 0), 1.0));
    // The measured point lies on the view axis while the anchor is at (100, 100), so a hit can
    // come only from the entity. Taking the entity away with null turns the same pick into a miss.
    d->setDimEntity(new PmPoint(SpCoord3(0, 0, 0)));
    Pm_project_a_point pick;
    pick.aperture = 0.1;
    pick.leaf_size = 0.01;
    SpMat44 view;
    double t = 0, hit[3] = {};
    int index = 0;
    EXPECT_EQ(d->pickUpCheck(&pick, &view, nullptr, &t, hit, index), 1); // the text box is far away
    d->setDimEntity(nullptr);
    EXPECT_EQ(d->pickUpCheck(&pick, &view, nullptr, &t, hit, index), -1);
    d->unref();
}

TEST(PmDim, SavesItsEntityByReferenceAndCopiesDeeply)
{
    PmDim* d = held(new PmDim(SpCoord3(1, 1, 0), 10.0));
    auto* line = new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0));
    d->setDimEntity(line);
    // Only the dimension is passed for saving; its line gets into the stream because the dimension
    // refers to it.
    const auto stream = kqtest::saveObjects({d});
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<PmDim*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->dimEntity(), nullptr);
    EXPECT_EQ(back->dimEntity()->isA(), 1111);
    EXPECT_EQ(back->dimEntity()->length(), 10.0);
    EXPECT_EQ(back->dimValue(), 10.0);
    EXPECT_STREQ(back->textData(), "10.000");

    PmDim* copy = held(static_cast<PmDim*>(d->duplicate()));
    ASSERT_NE(copy->dimEntity(), nullptr);
    // A different pointer shows that the copy has its own line, so changing or releasing one
    // dimension leaves the other's line alone.
    EXPECT_NE(copy->dimEntity(), line);
    // The drawing form is again a dimension, but its entity is replaced by display points instead
    // of the line.
    PmGeom* drawn = held(d->drawingGeom());
    ASSERT_NE(static_cast<PmDim*>(drawn)->dimEntity(), nullptr);
    EXPECT_EQ(static_cast<PmDim*>(drawn)->dimEntity()->isA(), 1361); // the line's display points
    drawn->unref();
    copy->unref();
    d->unref();
}

} // namespace
