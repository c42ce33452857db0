// Render settings and their lights, the stored image, and the drawing canvas's base behaviour.
#include "kernel/model/SfRender.h"
#include "kernel/model/TwCanvas.h"
#include "kernel/model/tests/ConicTestKit.h"
#include "kernel/model/tests/ObjectStream.h"
#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using kqtest::chunkAt;
using kqtest::held;

// The bounds 0 and 1 are themselves accepted, and there is no tolerance: 1e-12 outside is already
// refused. NaN needs its own case because it compares false with everything, so a test that only
// looked for values below 0 or above 1 would let it through.
TEST(SfLight, ColourComponentsMustLieInTheUnitRange)
{
    const struct {
        double r, g, b;
        int accepted;
    } cases[] = {{1.0, 0.0, 1.0, 1}, {1.0 + 1e-12, 0, 0, 0}, {0, -1e-12, 0, 0}, {0, 0, NAN, 0}};
    for (const auto& c : cases) {
        SfLight ambient;
        EXPECT_EQ(ambient.setAmbient(c.r, c.g, c.b), c.accepted);
        // A refused colour leaves the light as it was constructed, with kind -1 and defined 0; the
        // directional light below likewise keeps its zero direction.
        EXPECT_EQ(ambient.kind, c.accepted ? 1 : -1);
        EXPECT_EQ(ambient.defined, c.accepted);
        SfLight directional;
        EXPECT_EQ(directional.setDirectional(SpCoord3(1, 0, 0), c.r, c.g, c.b), c.accepted);
        EXPECT_EQ(directional.direction.xcd(), c.accepted ? 1.0 : 0.0);
    }
}

TEST(SfRender, DefaultsSurviveSaveAndLoad)
{
    SfRender* r = held(new SfRender());
    const auto stream = kqtest::saveObjects({r});
    // An offset inside the stream shows that a chunk with this id and a length of 1848 was
    // written.
    EXPECT_LT(chunkAt(stream, kSfRenderId, 1848), stream.size());
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<SfRender*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    SfLight l;
    back->getLight(l, 0);
    EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(l.defined, 1);
    for (double c : l.color)
        EXPECT_EQ(c, 0.3);
    back->getLight(l, 1);
    EXPECT_EQ(l.kind, 2);
    // The three components are equal and form a unit vector, since 3 x 0.57735 squared is 1.
    EXPECT_NEAR(l.direction.xcd(), -0.57735, 1e-5);
    EXPECT_NEAR(l.direction.ycd(), -0.57735, 1e-5);
    EXPECT_NEAR(l.direction.zcd(), -0.57735, 1e-5);
    EXPECT_EQ(l.color[2], 1.0);
    EXPECT_EQ(l.color[0], 0.0);
    // The table has 16 records; the defaults fill the first two, and the others come back with
    // kind -1.
    for (int i = 2; i < 16; ++i) {
        back->getLight(l, i);
        EXPECT_EQ(l.kind, -1) << i;
    }
    double red, green, blue;
    EXPECT_EQ(back->firstColor(red, green, blue), 0);
    EXPECT_EQ(green, 0.5);
    EXPECT_EQ(back->secondColor(red, green, blue), 1);
    EXPECT_EQ(blue, 0.0);
    r->unref();
}

TEST(SfRender, LightRecordsAndTheirValidation)
{
    SfRender* r = held(new SfRender());
    SfLight ambient;
    ambient.setAmbient(0.1, 0.2, 0.3);
    ambient.auxFlag = 5;
    EXPECT_EQ(r->setLight(16, ambient), 0);
    EXPECT_EQ(r->setLight(-1, ambient), 0);
    // The two refused calls, one past each end of the table, changed nothing, so the lights still
    // validate.
    EXPECT_EQ(r->validateLights(), 1);
    EXPECT_EQ(r->setLight(3, ambient), 1);
    EXPECT_EQ(r->lightFlag(3), 5);
    EXPECT_EQ(r->lightEnabled(3), 1);
    EXPECT_EQ(r->lightEnabled(16), 0);
    EXPECT_EQ(r->validateLights(), 0);
    SfLight out;
    r->getLight(out, 3);
    // After the failed validation, record 3 reads back with kind -1. Its colour is not lost: the
    // duplicate made below still returns 0.2 for it.
    EXPECT_EQ(out.kind, -1);
    // Outside the table reads record 0.
    r->getLight(out, 16);
    EXPECT_EQ(out.kind, 1);
    EXPECT_EQ(out.color[0], 0.3);

    auto* copy = held(static_cast<SfRender*>(r->duplicate()));
    copy->getLight(out, 3);
    EXPECT_EQ(out.color[1], 0.2);
    copy->unref();
    r->unref();
}

TEST(SfXwd, ImageChunkIsBoundedByItsLength)
{
    SfXwd* x = held(new SfXwd());
    x->header[1] = 7;
    x->colorTable[255][2] = 0xBEEF;
    x->pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto stream = kqtest::saveObjects({x});
    // The length 1568 is made up of 1552 bytes ahead of the pixel count, 4 for the count and 12
    // for the pixels. The count therefore sits 8 + 1552 bytes from the chunk's start, the 8 being
    // its id and length, and this is where the damaged value is written below.
    const std::size_t at = chunkAt(stream, kSfXwdId, 1568);
    ASSERT_LT(at, stream.size());
    {
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<SfXwd*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->pixels, x->pixels);
        EXPECT_EQ(back->header[1], 7);
        EXPECT_EQ(back->colorTable[255][2], 0xBEEF);
        auto* copy = held(static_cast<SfXwd*>(back->duplicate()));
        EXPECT_EQ(copy->pixels, x->pixels);
        copy->unref();
    }
    // A stored size beyond the chunk: the read stops at the chunk and fails.
    platform::storeI32(stream.data() + at + 8 + 1552, 1 << 30);
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<SfXwd*>(loaded.object(1));
    // Either outcome is accepted: no object at all, or one holding no more pixels than the 12 that
    // the chunk really carries. What must not happen is that the claimed count of 1 << 30 is
    // believed.
    EXPECT_TRUE(back == nullptr || back->pixels.size() <= 12);
    x->unref();
}

TEST(TwCanvas, ColoursAndMatrices)
{
    TwCanvas canvas;
    EXPECT_EQ(canvas.colorIndex(), 7);
    canvas.setColorName("cyan", 0);
    EXPECT_EQ(canvas.colorIndex(), 5);
    canvas.setColorName("purple", 0);
    canvas.setColorName("Cyan", 0);
    EXPECT_EQ(canvas.colorIndex(), 5);
    // An index that is out of range is replaced by 7, the index a new canvas starts with, and the
    // call returns the index in effect, not its argument.
    EXPECT_EQ(canvas.setColorIndex(12, 0), 7);
    EXPECT_EQ(canvas.colorIndex(), 7);
    EXPECT_EQ(canvas.setColorIndex(3, 0), 3);
    EXPECT_STREQ(canvas.colorName(6), "yellow");

    // The point is changed in place and carried from step to step. The initial view matrix leaves
    // (1, 2, 3) alone; the move by (1, 1, 1) gives (2, 3, 4), of which the 2d form keeps (2, 3,
    // 0); the scale by 2 then takes y from 3 to 6.
    SpCoord3 p(1, 2, 3);
    canvas.transformPoint(p);
    EXPECT_EQ(p.xcd(), 1.0);
    EXPECT_EQ(p.zcd(), 3.0);
    canvas.viewMatrix().createMoveMatrix(SpCoord3(1, 1, 1));
    canvas.transformPoint2d(p);
    EXPECT_EQ(p.xcd(), 2.0);
    EXPECT_EQ(p.zcd(), 0.0);
    canvas.auxMatrix().createScaleMatrix(2.0);
    canvas.transformByAuxMatrix(p);
    EXPECT_EQ(p.ycd(), 6.0);
}

} // namespace
