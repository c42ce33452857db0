// CAM travel records and contour curve sets: element specifications, reordering and the chunks.
#include "kernel/model/PmParam.h"
#include "kernel/model/SfCompCurveSet.h"
#include "kernel/model/tests/ConicTestKit.h"
#include "kernel/model/tests/ObjectStream.h"
#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using kqtest::chunkAt;
using kqtest::held;

// Changes a travel record and a contour curve set through their setters, then saves, loads and
// duplicates them to see that the same state comes back. Objects made through held are given back
// with unref at the end of a test, while loaded objects belong to the LoadedObjects that read them
// and must not be used after it. Layout checks find a chunk by its id and length and read fields
// from its payload, which starts 8 bytes after the head. The helper copies the section angles in
// element order, so a reordering can be compared as one vector.
std::vector<double> angles(SfCompCurveSet* set)
{
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(set->elementCount()));
    for (int i = 0; i < set->elementCount(); ++i)
        out.push_back(set->elements()[i].sectionAngle);
    return out;
}

TEST(SfCamTravel, RecordAndReferenceSurviveSaveAndDuplicate)
{
    SfCamTravel* t = held(new SfCamTravel());
    // Byte i holds i + 1, so a shifted or shortened copy shows up: index 10 must read 11 and index
    // 87 must read 88.
    for (int i = 0; i < SfCamTravel::kRecordBytes; ++i)
        t->record()[i] = static_cast<std::uint8_t>(i + 1);
    {
        const auto stream = kqtest::saveObjects({t});
        const std::size_t at = chunkAt(stream, kSfCamTravelId, 96);
        ASSERT_LT(at, stream.size());
        // Record bytes 0 to 87 come first in the payload, so the word at offset 88 follows them;
        // with nothing referenced it is 0.
        EXPECT_EQ(platform::loadI32(stream.data() + at + 8 + 88), 0);
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<SfCamTravel*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->referenced(), nullptr);
        EXPECT_EQ(back->record()[87], 88);
    }
    t->setReferenced(new PmParamStr("tool", 3));
    const auto stream = kqtest::saveObjects({t});
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<SfCamTravel*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    auto* param = dynamic_cast<PmParamStr*>(back->referenced());
    ASSERT_NE(param, nullptr);
    // The record is registered before the parameter it refers to, so they are identities 1 and 2.
    // The loaded reference must be that very object, not a second parameter with equal content.
    EXPECT_EQ(param, loaded.object(2));
    EXPECT_EQ(back->record()[0], 1);

    auto* copy = held(static_cast<SfCamTravel*>(t->duplicate()));
    ASSERT_NE(copy->referenced(), nullptr);
    // Duplicating copies the referenced parameter too. A count of 1 shows that the new record is
    // the sole holder of its copy, so releasing either record leaves the other's parameter alone.
    EXPECT_NE(copy->referenced(), t->referenced());
    EXPECT_EQ(copy->referenced()->refCount(), 1);
    EXPECT_EQ(copy->record()[10], 11);
    copy->unref();
    t->unref();
}

TEST(SfCompCurveSet, SpecificationsByValueStayAndByFigureAreCleared)
{
    SfCompCurveSet* s = held(new SfCompCurveSet(3));
    EXPECT_EQ(s->hasSpecs(), 0);
    s->setSectionAngle(1, 30.0);
    // Giving an angle marks the element as specified by value, kind 2, and that alone turns
    // hasSpecs from 0 to 1.
    EXPECT_EQ(s->elements()[1].sectionSpec, 2);
    EXPECT_EQ(s->hasSpecs(), 1);
    int figure = -1;
    double value = -1;
    EXPECT_EQ(s->sectionSpec(1, figure, value), 2);
    EXPECT_EQ(value, 30.0);

    s->setSectionFigure(0, 12);
    // A section figure does not last as a specification: once it has been asked for, both the
    // answer and the stored kind are 0.
    EXPECT_EQ(s->sectionSpec(0, figure, value), 0);
    EXPECT_EQ(s->elements()[0].sectionSpec, 0);

    s->setCornerRadius(2, 4.0);
    // Radius and figure of a corner exclude each other. The figure 8 resets the radius 4.0 to 0,
    // and the radius 5.0 then resets the figure to 0 and makes the kind 2.
    s->setCornerFigure(2, 8);
    EXPECT_EQ(s->elements()[2].cornerRadius, 0.0);
    EXPECT_EQ(s->elements()[2].cornerFigure, 8);
    s->setCornerRadius(2, 5.0);
    EXPECT_EQ(s->elements()[2].cornerFigure, 0);
    EXPECT_EQ(s->cornerSpec(2, figure, value), 2);
    EXPECT_EQ(value, 5.0);

    // Indexes outside the set change nothing and answer 0.
    figure = 77;
    // Three elements have the indexes 0 to 2, so 3 is the first one past the end and -1 lies just
    // before the start.
    EXPECT_EQ(s->setSectionAngle(3, 1.0), 0);
    EXPECT_EQ(s->setCornerRadius(-1, 1.0), 0);
    EXPECT_EQ(s->sectionSpec(3, figure, value), 0);
    EXPECT_EQ(figure, 77);

    s->clearAllSpecs();
    EXPECT_EQ(s->hasSpecs(), 0);
    s->unref();
}

TEST(SfCompCurveSet, ReorderingFollowsTheCompositeCurve)
{
    // The elements start with the angles 1, 2, 3. Reversing gives 3, 2, 1; rotating with flag 1
    // moves the last to the front, giving 3, 1, 2; flag 0 moves the first to the end, giving 2, 3,
    // 1.
    const struct {
        int op; // 0 reverse, 1 rotate flag 1, 2 rotate flag 0
        std::vector<double> want;
    } cases[] = {{0, {3, 2, 1}}, {1, {3, 1, 2}}, {2, {2, 3, 1}}};
    for (const auto& c : cases) {
        SfCompCurveSet* s = held(new SfCompCurveSet(3));
        for (int i = 0; i < 3; ++i)
            s->setSectionAngle(i, i + 1.0);
        EXPECT_EQ(c.op == 0 ? s->reverseElements() : s->rotateElements(c.op == 1 ? 1 : 0), 1);
        EXPECT_EQ(angles(s), c.want) << c.op;
        s->unref();
    }
    SfCompCurveSet* empty = held(new SfCompCurveSet());
    // With no elements there is nothing to move, and the answer is 0 instead of the 1 for a
    // reordering done.
    EXPECT_EQ(empty->reverseElements(), 0);
    EXPECT_EQ(empty->rotateElements(1), 0);
    empty->unref();
}

TEST(SfCompCurveSet, ChunkRoundTripAndBadCounts)
{
    SfCompCurveSet* empty = held(new SfCompCurveSet());
    empty->setContourZ(4.0);
    {
        const auto stream = kqtest::saveObjects({empty});
        ASSERT_LT(chunkAt(stream, kSfCompCurveSetId, 32), stream.size());
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<SfCompCurveSet*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->elementCount(), 0);
        EXPECT_EQ(back->elements(), nullptr);
        EXPECT_EQ(back->contourZ(), 4.0);
    }
    // A copy of a set without elements takes no values.
    auto* copy = held(static_cast<SfCompCurveSet*>(empty->duplicate()));
    EXPECT_EQ(copy->elementCount(), 0);
    copy->unref();
    empty->unref();

    SfCompCurveSet* s = held(new SfCompCurveSet(2));
    s->setContourZ(-1.5);
    s->setRangeTop(10);
    s->setRangeBottom(-10);
    s->setSectionAngle(1, 45);
    s->setCornerRadius(0, 2);
    auto stream = kqtest::saveObjects({s});
    // The empty set above takes 32 bytes and this one 96, so each of the two elements adds 32.
    const std::size_t at = chunkAt(stream, kSfCompCurveSetId, 96);
    ASSERT_LT(at, stream.size());
    {
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<SfCompCurveSet*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->elementCount(), 2);
        EXPECT_EQ(back->elements()[1].sectionAngle, 45.0);
        EXPECT_EQ(back->elements()[1].sectionSpec, 2);
        EXPECT_EQ(back->elements()[0].cornerRadius, 2.0);
        EXPECT_EQ(back->rangeTop(), 10.0);
        EXPECT_EQ(back->rangeBottom(), -10.0);
        auto* dup = held(static_cast<SfCompCurveSet*>(back->duplicate()));
        EXPECT_EQ(dup->contourZ(), -1.5);
        EXPECT_EQ(dup->elements()[1].sectionAngle, 45.0);
        dup->unref();
    }
    // A count the chunk cannot hold fails the read instead of reading past it.
    for (std::int32_t bad : {3, 1 << 28}) {
        // The element count is the word 24 bytes into the payload. A count of 3 would need 32 + 3
        // * 32 = 128 bytes where the chunk has 96. With 1 << 28 the elements alone come to 2^33
        // bytes, more than 32 bits can hold, so a 32-bit product would wrap to 0.
        platform::storeI32(stream.data() + at + 8 + 24, bad);
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<SfCompCurveSet*>(loaded.object(1));
        // Either outcome will do, no object at all or one that did not take over the bad count.
        EXPECT_TRUE(back == nullptr || back->elementCount() != bad);
    }
    s->unref();
}

} // namespace
