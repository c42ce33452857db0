// Tool base and surface-tool base: state words, the curve conversion of entities, settings
// carried by value and the geometry list's reference.
#include "kernel/model/CaGenSurf.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpLine3.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Gives the tests a way into GtTools. The two-argument constructor writes status and result
// directly, so a test can put the tool in a chosen state without running it, and the using
// declaration makes geomTypeToIndex public. Copying is defaulted, so what the tests see on a copy
// is the base class's own behaviour.
class TestTool : public GtTools {
public:
    TestTool() = default;
    TestTool(int s, int r)
    {
        status = s;
        result = r;
    }
    TestTool(const TestTool&) = default;
    TestTool& operator=(const TestTool&) = default;
    using GtTools::geomTypeToIndex;
    ~TestTool() override = default;
};

// A surface tool with no work of its own. Its constructors, copies and destructor just pass
// through to GtGenSurf, so the reference counts checked below come from the base.
class TestSurfTool : public GtGenSurf {
public:
    TestSurfTool() = default;
    explicit TestSurfTool(const CaGenSurf& s) : GtGenSurf(s) { }
    TestSurfTool(const TestSurfTool&) = default;
    TestSurfTool& operator=(const TestSurfTool&) = default;
    ~TestSurfTool() override = default;
};

TEST(GtTools, StateWordsAndSuccess)
{
    TestTool fresh;
    EXPECT_EQ(fresh.getStatus(), 0);
    EXPECT_EQ(fresh.getResult(), -1);
    EXPECT_EQ(fresh.isSucess(), 0);
    EXPECT_EQ(fresh.doit(), 0);
    struct Case {
        int status, result, success;
    };
    // Success needs both words: status 2 and a result that is not negative. So 2 with 0 or 7
    // succeeds, 2 with -1 fails, and status 1 fails even with result 5.
    for (const Case& c : {Case{2, 0, 1}, Case{2, 7, 1}, Case{2, -1, 0}, Case{1, 5, 0}}) {
        EXPECT_EQ(TestTool(c.status, c.result).isSucess(), c.success) << c.status << " " << c.result;
    }
    auto* held = new TestTool(2, 4);
    held->ref();
    TestTool copy(*held);
    EXPECT_EQ(copy.getStatus(), 2);
    EXPECT_EQ(copy.getResult(), 4);
    EXPECT_EQ(copy.refCount(), 0); // a copy is a new object, not another holder
    TestTool assigned;
    assigned = *held;
    EXPECT_EQ(assigned.getResult(), 4);
    // The state words are assigned but the count is not: the source stands at 1 here and the
    // target stays at 0.
    EXPECT_EQ(assigned.refCount(), 0);
    EXPECT_EQ(held->duplicate(), nullptr);
    held->unref();
}

TEST(GtTools, GeometryKindIndex)
{
    auto* point = new PmPoint(SpCoord3(1, 2, 3));
    point->ref();
    EXPECT_EQ(TestTool::geomTypeToIndex(point), 0);
    point->unref();
    // Kinds of 100 and more fall outside the pair tables.
    struct Text : PmGeom {
        int geometryType() override { return kGeomTypeText; }
    };
    Text text;
    EXPECT_EQ(TestTool::geomTypeToIndex(&text), -1);
}

TEST(GtTools, BezierCurveOfEntities)
{
    auto* point = new PmPoint(SpCoord3(1, 2, 3));
    point->ref();
    EXPECT_EQ(GtTools::getBezierCurve(point), nullptr);
    // A refused conversion leaves no extra reference on the entity.
    EXPECT_EQ(point->refCount(), 1);
    point->unref();

    auto* line = new PmLine(SpCoord3(0, 0, 0), SpCoord3(3, 0, 0));
    line->ref();
    PmBezier* fromLine = GtTools::getBezierCurve(line);
    ASSERT_NE(fromLine, nullptr);
    // The new curve comes back with count 0, so no holder is registered until the caller takes
    // one.
    EXPECT_EQ(fromLine->refCount(), 0);
    SpCoord3 mid;
    fromLine->bezierData().getPointByParam(0.5, mid);
    EXPECT_NEAR(mid.xcd(), 1.5, 1e-12); // exact and uniform along the line
    fromLine->unref();
    line->unref();

    SpLine3 seg(SpCoord3(0, 0, 0), SpCoord3(1, 1, 0));
    auto* curve = new PmBezier(SpBezier(seg));
    curve->ref();
    PmBezier* copy = GtTools::getBezierCurve(curve);
    ASSERT_NE(copy, nullptr);
    // A Bezier entity is also answered with a new object, so changing the result cannot alter the
    // source, whose count stays at 1.
    EXPECT_NE(copy, curve);
    EXPECT_EQ(copy->refCount(), 0);
    EXPECT_EQ(curve->refCount(), 1);
    EXPECT_EQ(copy->bezierData().isSameBezier(curve->bezierData(), 1e-12), 1);
    copy->unref();
    curve->unref();
}

TEST(GtTools, ConicsConvertWithinAThousandth)
{
    // The normal is tilted out of the z axis yet has unit length, as 0.36 + 0.64 = 1.
    const SpCircle3 c(SpCoord3(1, 2, 3), 5.0, SpCoord3(0, 0.6, 0.8));
    const SpArc3 a(c, 0.5, 2.0);
    const SpEllipse3 e(SpCoord3(1, 2, 3), 5.0, 2.0, 0.3, SpCoord3(0, 0, 1));
    // Here the first angle is larger than the second, unlike the circular arc above.
    const SpEllArc3 ea(e, 5.0, 1.0);
    struct Case {
        PmGeom* entity;
        SpBezier expected;
    };
    // Each expected curve is built straight from the value with tolerance 0.001. The entity's
    // conversion must then agree to 1e-12, which ties it to that same tolerance.
    const Case cases[] = {
        {new PmCircle(c), SpBezier(c, 0.001)},
        {new PmArc(a), SpBezier(a, 0.001)},
        {new PmEllipse(e), SpBezier(e, 0.001)},
        {new PmEllArc(ea), SpBezier(ea, 0.001)},
    };
    for (const Case& k : cases) {
        k.entity->ref();
        PmBezier* bez = GtTools::getBezierCurve(k.entity);
        ASSERT_NE(bez, nullptr) << k.entity->isA();
        // Rules out a match between two empty curves.
        ASSERT_GT(k.expected.numberOfPoint(), 0);
        EXPECT_EQ(bez->bezierData().getns(), k.expected.getns()) << k.entity->isA();
        EXPECT_EQ(bez->bezierData().isSameBezier(k.expected, 1e-12), 1) << k.entity->isA();
        bez->unref();
        k.entity->unref();
    }
}

TEST(CaGenSurf, DefaultsCopiesAndBlock)
{
    CaGenSurf s;
    EXPECT_EQ(s.tolerance(), 0.01);
    EXPECT_EQ(s.toleranceAngle(), 0.5);
    EXPECT_EQ(s.flagG1(), 0);
    EXPECT_EQ(s.umesh(), 3);
    EXPECT_EQ(s.wmesh(), 3);
    s.mesh(5);
    EXPECT_EQ(s.umesh(), 5);
    EXPECT_EQ(s.wmesh(), 5);
    EXPECT_EQ(s.tolerance(0.2), 0.2);
    EXPECT_EQ(s.flagG1(1), 1);
    CaGenSurf copied;
    copied.copyGenSurf(&s);
    CaGenSurf assigned;
    assigned = s;
    // Comparing the whole byte blocks also covers settings that have no getter checked here.
    std::array<std::uint8_t, CaGenSurf::kBytes> a{}, b{}, c{};
    s.toBytes(a.data());
    copied.toBytes(b.data());
    assigned.toBytes(c.data());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);

    // The default block: tolerance, angle, a spare word, G1, the mesh counts, 32 zero bytes.
    std::array<std::uint8_t, CaGenSurf::kBytes> block{};
    CaGenSurf().toBytes(block.data());
    double tol = 0, angle = 0;
    std::int32_t ints[4] = {};
    std::memcpy(&tol, block.data(), 8);
    std::memcpy(&angle, block.data() + 8, 8);
    // Two doubles fill bytes 0 to 15 and four 32-bit words fill 16 to 31, so the zero tail starts
    // at 32.
    std::memcpy(ints, block.data() + 16, 16);
    EXPECT_EQ(tol, 0.01);
    EXPECT_EQ(angle, 0.5);
    EXPECT_EQ(ints[0], 0);
    EXPECT_EQ(ints[1], 0);
    EXPECT_EQ(ints[2], 3);
    EXPECT_EQ(ints[3], 3);
    for (int i = 32; i < 64; ++i)
        EXPECT_EQ(block[i], 0) << i;
}

TEST(GtGenSurf, SettingsByValueAndListReferences)
{
    CaGenSurf caller;
    caller.tolerance(0.3);
    TestSurfTool tool(caller);
    // Changing the caller's block after construction must not reach the tool, which still reads
    // 0.3.
    caller.tolerance(0.9);
    EXPECT_EQ(tool.genericParameter().tolerance(), 0.3);
    // The accessor hands out the tool's own block, so a value set through it is still there on the
    // next call.
    tool.genericParameter().umesh(7);
    EXPECT_EQ(tool.genericParameter().umesh(), 7);
    tool.genericParameter(caller);
    EXPECT_EQ(tool.genericParameter().tolerance(), 0.9);
    EXPECT_EQ(tool.surafceList(), nullptr);

    auto* list = new PmList();
    // The test's own reference keeps the list alive after the tools below are gone.
    list->ref();
    {
        TestSurfTool a;
        a.setGeomList(list);
        EXPECT_EQ(list->refCount(), 2);
        TestSurfTool b(a);
        EXPECT_EQ(list->refCount(), 3);
        TestSurfTool c;
        c = b;
        // Assigning again must give back the old reference as it takes the new one. The count goes
        // 1, 2 with a, 3 with b, 4 with c, and stays at 4.
        c = b;
        EXPECT_EQ(list->refCount(), 4);
        // Setting the list a tool already has must leave the count unchanged too.
        a.setGeomList(list);
        EXPECT_EQ(list->refCount(), 4);
    }
    // The three tools have each returned one reference on leaving the block, 4 - 3 = 1.
    EXPECT_EQ(list->refCount(), 1);
    list->unref();
}

} // namespace
