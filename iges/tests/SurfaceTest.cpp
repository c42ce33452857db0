// Bezier patch sets, the spline surface conversions, offsets and the surface entities.
#include "iges/base/PmBezier.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/entities/IgSurfaceOfRevolution.h"
#include "iges/entities/IgSurfaces.h"
#include "iges/tests/IgesTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <vector>

using namespace igestest;

namespace {

// Joins type and values into one parameter record: params(122, {5, 0, 5, 0}) gives "122,5,0,5,0;".
// Whole doubles print without a decimal point, so counts and pointers can travel in the same
// vector as coordinates.
std::string params(int type, const std::vector<double>& values)
{
    std::ostringstream out;
    // Seventeen significant digits bring a double back unchanged, which the exact comparison with
    // -pi / 2 further down depends on.
    out.precision(17);
    out << type;
    for (double v : values)
        out << ',' << v;
    out << ';';
    return out.str();
}

// A one-patch set of nu x nw points from a function of (a, b).
SgBezierSurface* gridSet(int nu, int nw, const std::function<std::array<double, 3>(int, int)>& f)
{
    // The net is stored with b running fastest, so point (a, b) sits at a * nw + b.
    std::vector<double> pts;
    for (int a = 0; a < nu; ++a)
        for (int b = 0; b < nw; ++b) {
            const auto p = f(a, b);
            pts.insert(pts.end(), p.begin(), p.end());
        }
    // All zero flags declare the set open in both directions and without collapsed edges; setType
    // and setNavel find such cases from the points later.
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    const double k[2] = {0, 1};
    auto* s = new SgBezierSurface();
    s->initialize(type, navel, nu, nw, pts.data(), 1, 1, k, k);
    // The new object goes out as a raw pointer whose reference belongs to the caller; the tests
    // put it straight into a Ref.
    return s;
}

std::array<double, 3> pointOf(const SgBezierSurface& s, double u, double w)
{
    // The ASSERT macros return without a value and can't be used in a function that returns a
    // point, so a failed evaluation is recorded and the test goes on with whatever is in p, zeros
    // at first.
    std::array<double, 3> p{};
    EXPECT_EQ(s.get_point_vectorp(u, w, p.data()), 1);
    return p;
}

// 128 parameters: control point (i, j) at (K1 + 1) j + i.
std::string bspline(int k1, int k2, int m1, int m2, const std::vector<double>& uk, const std::vector<double>& vk,
                    const std::vector<double>& weights, const std::vector<std::array<double, 3>>& pts, double u0 = 0,
                    double u1 = 1, double v0 = 0, double v1 = 1)
{
    // The five zeros are the property flags. Nothing checks the lengths: uk needs k1 + m1 + 2
    // knots, vk needs k2 + m2 + 2, and weights and points need (k1 + 1)(k2 + 1) each. With k1 = 2
    // and m1 = 2 that is 6 knots and 3 points along u. A wrong length shifts all the values after
    // it.
    std::vector<double> v{double(k1), double(k2), double(m1), double(m2), 0, 0, 0, 0, 0};
    v.insert(v.end(), uk.begin(), uk.end());
    v.insert(v.end(), vk.begin(), vk.end());
    v.insert(v.end(), weights.begin(), weights.end());
    for (const auto& p : pts)
        v.insert(v.end(), p.begin(), p.end());
    // The parameter range closes the record, u before v.
    for (double d : {u0, u1, v0, v1})
        v.push_back(d);
    return params(128, v);
}

// The file must be parsed before an entity is looked up, since lookups take nothing but the
// sequence number that add returned. The Ref members keep one file alive for the whole test.
class Surfaces : public ::testing::Test {
protected:
    int parse(const IgesBuilder& b) { return parseBuilt(dir, b, file); }
    TempDir dir;
    Ref<SgIgesFile> file{new SgIgesFile()};
};

} // namespace

TEST(PatchSet, InitializeCopiesTheNetAndKnots)
{
    std::vector<double> pts(48);
    // Each coordinate equals its own index, so a misplaced value would show at once; 4 x 4 points
    // of three doubles make 48.
    for (int i = 0; i < 48; ++i)
        pts[i] = i;
    const int type[2] = {1, 0};
    const int navel[2][2] = {{0, 1}, {1, 0}};
    const double k[2] = {0, 1};
    Ref<SgBezierSurface> s(new SgBezierSurface());
    s->initialize(type, navel, 4, 4, pts.data(), 1, 1, k, k);
    EXPECT_EQ(s->controlPoint().arraySize(), 48);
    EXPECT_EQ(s->controlPoint()[47], 47);
    EXPECT_EQ(s->numberOfKnotU(), 2);
    EXPECT_EQ(s->wknot().arraySize(), 2);
    EXPECT_EQ(s->gettype()[0], 1);
    // The 2 x 2 flags come back as one flat row, {{0, 1}, {1, 0}} as 0, 1, 1, 0, so both ones are
    // checked.
    EXPECT_EQ(s->getnavel()[1], 1);
    EXPECT_EQ(s->getnavel()[2], 1);
    // A copy has the same net; evaluation agrees.
    Ref<SgBezierSurface> copy(new SgBezierSurface(*s));
    EXPECT_EQ(pointOf(*copy, 0.3, 0.7), pointOf(*s, 0.3, 0.7));
}

TEST(PatchSet, ClosureAndCollapsedEdgesWithinOneMicron)
{
    // The two gaps lie on either side of the limit: exactly 1e-6 still closes the surface, 2e-6
    // does not.
    for (double gap : {1e-6, 2e-6}) {
        // The columns differ in x alone, so their distance is the gap itself.
        Ref<SgBezierSurface> s(gridSet(4, 4, [&](int a, int b) {
            // Columns b = 0 and b = 3 nearly coincide.
            const double x = b == 3 ? 0.0 : b;
            return std::array<double, 3>{x + (b == 3 ? gap : 0.0), double(a), b == 3 ? 0.0 : 1.0 * b};
        }));
        const double before = s->pointAt(0, 0, 1, 3)[0];
        s->setType();
        if (gap == 1e-6) {
            EXPECT_EQ(s->gettype()[1], 1);
            // Closing also moves the last column onto the first, so the two edges are equal bit
            // for bit afterwards.
            EXPECT_EQ(s->pointAt(0, 0, 1, 3)[0], s->pointAt(0, 0, 1, 0)[0]);
        } else {
            EXPECT_EQ(s->gettype()[1], 0);
            // Outside the tolerance the net has to stay as it was.
            EXPECT_EQ(s->pointAt(0, 0, 1, 3)[0], before);
        }
        EXPECT_EQ(s->gettype()[0], 0);
    }
    // The edge w = 0 collapses to one point (a pole).
    Ref<SgBezierSurface> pole(gridSet(4, 4, [](int a, int b) {
        // The four edge points lie at x = 0, 3e-7, 6e-7 and 9e-7, so even the farthest pair is
        // within 1e-6. The other edges are whole units long and must not be flagged.
        return b == 0 ? std::array<double, 3>{3e-7 * a, 0, 0} : std::array<double, 3>{double(a), double(b), 1.0};
    }));
    pole->setNavel();
    EXPECT_EQ(pole->getnavel()[0], 1);
    EXPECT_EQ(pole->getnavel()[1] + pole->getnavel()[2] + pole->getnavel()[3], 0);
    // Like closure, a recognised pole is made exact: the last point of the edge now equals the
    // first.
    EXPECT_EQ(pole->pointAt(0, 0, 3, 0)[0], pole->pointAt(0, 0, 0, 0)[0]);
    EXPECT_EQ(pole->navel_existp(), 1);
}

TEST(PatchSet, ChordLengthKnotsSwapAndDerivatives)
{
    // Two u patches of bilinear-like cubics, 1 and 3 long.
    std::vector<double> pts;
    for (int i = 0; i < 2; ++i)
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) {
                // The first patch runs from x = 0 to 1, the second from 1 to 4. They meet at x =
                // 1, so the set is continuous.
                const double x = i == 0 ? a / 3.0 : 1.0 + a;
                pts.insert(pts.end(), {x, b / 3.0, 0.0});
            }
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    // The knots start out uniform although the patches have different lengths, which gives
    // redistributeKnot something to change.
    const double uk[3] = {0, 1, 2}, wk[2] = {0, 1};
    Ref<SgBezierSurface> s(new SgBezierSurface());
    s->initialize(type, navel, 4, 4, pts.data(), 2, 1, uk, wk);
    s->redistributeKnot();
    EXPECT_DOUBLE_EQ(s->uknot()[0], 0.0);
    // The chord lengths are 1 and 3, so the inner knot moves to 1 / (1 + 3) = 0.25.
    EXPECT_DOUBLE_EQ(s->uknot()[1], 0.25);
    EXPECT_DOUBLE_EQ(s->uknot()[2], 1.0);

    // The u derivative refers to the global parameter: x runs 4 units over u in [0, 1].
    double d[3 * 6];
    // Orders up to (1, 2) fill 2 * 3 = 6 vectors, with order (i, j) at vector 3 * i + j. The slope
    // is 4 in both patches, 1 / 0.25 and 3 / 0.75.
    ASSERT_EQ(s->get_differential_vectorsp(0.5, 0.5, d, 1, 2), 1);
    EXPECT_NEAR(d[3 * 3 + 0], 4.0, 1e-9); // order (1, 0)
    EXPECT_NEAR(d[3 * 1 + 1], 1.0, 1e-9); // order (0, 1)
    double a[3];
    s->get_a_differential_vectorp(0.5, 0.5, a, 4, 0);
    EXPECT_EQ(a[0], 0.0); // above the degree
    // Five vectors come back here, orders (0, 0) to (4, 0), and the fourth derivative of a cubic
    // begins at d[12].
    ASSERT_EQ(s->get_differential_vectorsp(0.5, 0.5, d, 4, 0), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(d[12 + k], 0.0);

    Ref<SgBezierSurface> twice(new SgBezierSurface(*s));
    twice->SwapUW();
    EXPECT_EQ(twice->getnpu(), 1);
    EXPECT_EQ(twice->getnpw(), 2);
    // Swapping exchanges the roles of the parameters, so (0.7, 0.3) on the copy is (0.3, 0.7) on
    // the source.
    EXPECT_EQ(pointOf(*twice, 0.7, 0.3), pointOf(*s, 0.3, 0.7));
    twice->SwapUW();
    // Swapping reorders points without arithmetic, so two swaps must restore each coordinate
    // exactly.
    for (int i = 0; i < s->numberOfPoint() * 3; ++i)
        ASSERT_EQ(twice->controlPoint()[i], s->controlPoint()[i]);
    EXPECT_EQ(twice->uknot()[1], s->uknot()[1]);
}

TEST(PatchSet, DegenerateSetsKeepUniformKnotsAndRefuseEvaluation)
{
    // With all points equal the chord lengths add up to zero and there is nothing to divide by;
    // the knots 0 and 1 must survive.
    Ref<SgBezierSurface> flat(gridSet(2, 2, [](int, int) { return std::array<double, 3>{1, 1, 1}; }));
    flat->redistributeKnot();
    EXPECT_EQ(flat->uknot()[0], 0.0);
    EXPECT_EQ(flat->uknot()[1], 1.0);
    // Without initialize there is no net. Evaluation reports -1 and offset returns null.
    Ref<SgBezierSurface> empty(new SgBezierSurface());
    double p[3];
    EXPECT_EQ(empty->get_point_vectorp(0.5, 0.5, p), -1);
    EXPECT_EQ(empty->get_differential_vectorsp(0.5, 0.5, p, 0, 0), -1);
    EXPECT_EQ(empty->offset(1.0, 0.01), nullptr);
}

TEST_F(Surfaces, ParametricSplineSurfaceBecomesExactBicubicPatches)
{
    // M = 2, N = 3; in global terms x = U, y = V, z = U^2 V + U^3 / 4 (U = u break + s).
    const int M = 2, N = 3;
    // The segments are uneven, 1 and 1.5 in u and 1, 1 and 2 in v, so a mix-up of segment lengths
    // can't cancel out.
    const double ub[3] = {0, 1, 2.5}, vb[4] = {0, 1, 2, 4};
    std::vector<double> v{0, 0, M, N};
    v.insert(v.end(), ub, ub + 3);
    v.insert(v.end(), vb, vb + 4);
    // Each u segment carries N + 1 blocks, one more than it has patches, so 2 * 4 = 8 blocks are
    // written for 2 * 3 = 6 patches. Leaving out the extra block would shift the next segment's
    // coefficients.
    for (int i = 0; i < M; ++i)
        for (int j = 0; j <= N; ++j)
            for (int axis = 0; axis < 3; ++axis)
                for (int q = 0; q < 4; ++q)
                    for (int p = 0; p < 4; ++p) {
                        // c is the coefficient of s^p t^q in the segment's local parameters, with
                        // p running fastest. For x that is the break plus s, for y the break plus
                        // t.
                        double c = 0;
                        if (axis == 0)
                            c = (p == 0 && q == 0) ? ub[i] : (p == 1 && q == 0) ? 1 : 0;
                        if (axis == 1)
                            c = (p == 0 && q == 0) ? vb[std::min(j, N)] : (p == 0 && q == 1) ? 1 : 0;
                        if (axis == 2) {
                            const double U = ub[i], V = vb[std::min(j, N)];
                            // Rows are powers of s and columns powers of t, from expanding (U +
                            // s)^2 (V + t) + (U + s)^3 / 4. At U = 1, V = 1 the first column is
                            // 1.25, 2.75, 1.75, 0.25.
                            const double z[4][2] = {{U * U * V + U * U * U / 4, U * U},
                                                    {2 * U * V + 0.75 * U * U, 2 * U},
                                                    {V + 0.75 * U, 1},
                                                    {0.25, 0}};
                            c = q < 2 ? z[p][q] : 0;
                        }
                        v.push_back(c);
                    }
    IgesBuilder b;
    const int de = b.add({114, 0, params(114, v)});
    // M = 0 and N = 1 leave one u break, two v breaks and no coefficients.
    const int empty = b.add({114, 0, params(114, {0, 0, 0, 1, 0, 0, 1})});
    ASSERT_EQ(parse(b), 0);
    // No u segment: no patch, and the entity tells why.
    Ref<IgEntity> none(IgEntity::createInstanceFromDirectorySequence(empty));
    EXPECT_EQ(none->getBezierPatch(), nullptr);
    EXPECT_EQ(none->getLastError(), 2004);
    Ref<IgEntity> e(IgEntity::createInstanceFromDirectorySequence(de));
    ASSERT_TRUE(e);
    Ref<SgBezierSurface> s(e->getBezierPatch());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getnpu(), 2);
    EXPECT_EQ(s->getnpw(), 3);
    EXPECT_EQ(s->getnu(), 4);
    EXPECT_DOUBLE_EQ(s->uknot()[0], 0.0);
    // The breaks 0 to 2.5 and 0 to 4 are rescaled, so the set runs from 0 to 1 both ways.
    EXPECT_DOUBLE_EQ(s->uknot()[2], 1.0);
    EXPECT_DOUBLE_EQ(s->wknot()[3], 1.0);
    EXPECT_EQ(s->directorySeq(), de);
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < N; ++j)
            for (double a : {0.0, 0.3, 1.0})
                for (double c : {0.0, 0.6, 1.0}) {
                    // a and c are fractions of one patch. They are turned into file units for the
                    // expected point and, through the set's own knots, into the parameters for
                    // evaluation, so the check assumes nothing about where the inner knots lie.
                    const double du = ub[i + 1] - ub[i], dv = vb[j + 1] - vb[j];
                    const double ls = a * du, lt = c * dv;
                    const double u = s->uknot()[i] + a * (s->uknot()[i + 1] - s->uknot()[i]);
                    const double w = s->wknot()[j] + c * (s->wknot()[j + 1] - s->wknot()[j]);
                    const auto p = pointOf(*s, u, w);
                    EXPECT_NEAR(p[0], ub[i] + ls, 1e-9);
                    EXPECT_NEAR(p[1], vb[j] + lt, 1e-9);
                    const double U = ub[i] + ls, V = vb[j] + lt;
                    // Fractions 0 and 1 hit the shared breaks, so neighbouring patches are tested
                    // against the same formula at their common edge.
                    EXPECT_NEAR(p[2], U * U * V + U * U * U / 4, 1e-9);
                }
}

TEST_F(Surfaces, RationalSplineSurfaceConversions)
{
    using P = std::array<double, 3>;
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        std::string text;
        // 0 also means that a patch is expected; with any other value the result must be null.
        int error;    // last_error after getBezierPatch
        int npu, npw; // -1: not checked
    };
    // Degree 1 with the doubled knot 1 has a zero-length span between two real ones, so two
    // patches remain, and the two equal control points there keep them joined. The collapsed net
    // is at most 0.0009 wide and refused with 2002, like the coordinate just above 1e6. Bad
    // weights and degree 0 give 2004.
    std::vector<Case> cases = {
        {"bilinear",
         bspline(1, 1, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                 {P{0, 0, 0}, P{2, 0, 1}, P{0, 3, 0}, P{2, 3, 5}}),
         0, 1, 1},
        {"repeated knots skip zero spans",
         bspline(3, 1, 1, 1, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1}, std::vector<double>(8, 1.0),
                 {P{0, 0, 0}, P{1, 0, 0}, P{1, 0, 0}, P{2, 0, 1}, P{0, 1, 0}, P{1, 1, 0}, P{1, 1, 0}, P{2, 1, 1}}),
         0, 2, 1},
        {"collapsed net",
         bspline(1, 1, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                 {P{1, 1, 1}, P{1.0005, 1, 1}, P{1, 1.0009, 1}, P{1, 1, 1}}),
         2002, -1, -1},
        {"coordinate 1e6 legal",
         bspline(1, 1, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                 {P{0, 0, 0}, P{1e6, 0, 0}, P{0, 1, 0}, P{1, 1, 0}}),
         0, 1, 1},
        {"coordinate 1000001 illegal",
         bspline(1, 1, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                 {P{0, 0, 0}, P{1000001, 0, 0}, P{0, 1, 0}, P{1, 1, 0}}),
         2002, -1, -1},
        {"zero weight",
         bspline(2, 1, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, {1, 0, 1, 1, 0, 1},
                 {P{1, 0, 0}, P{1, 1, 0}, P{0, 1, 0}, P{1, 0, 1}, P{1, 1, 1}, P{0, 1, 1}}),
         2004, -1, -1},
        {"negative weight",
         bspline(2, 1, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, {1, -h, 1, 1, -h, 1},
                 {P{1, 0, 0}, P{1, 1, 0}, P{0, 1, 0}, P{1, 0, 1}, P{1, 1, 1}, P{0, 1, 1}}),
         2004, -1, -1},
        {"degree 0",
         bspline(1, 1, 0, 1, {0, 1, 2}, {0, 0, 1, 1}, {1, 1, 1, 1}, {P{0, 0, 0}, P{1, 0, 0}, P{0, 1, 0}, P{1, 1, 1}}),
         2004, -1, -1},
    };
    IgesBuilder b;
    for (const Case& c : cases)
        b.add({128, 0, c.text});
    // The whole file parses, bad surfaces included; refusal happens at conversion, entity by
    // entity.
    ASSERT_EQ(parse(b), 0);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        // Case k has sequence number 2k + 1, since an entity takes two directory lines: case 0 is
        // 1 and case 7 is 15. The entities must stay in the order of the table.
        Ref<IgEntity> e(IgEntity::createInstanceFromDirectorySequence(int(2 * k + 1)));
        ASSERT_TRUE(e);
        const auto start = std::chrono::steady_clock::now();
        Ref<SgBezierSurface> s(e->getBezierPatch());
        // Bounds the time of each conversion, so a bad surface must be refused quickly and not
        // after endless splitting.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(e->getLastError(), cases[k].error);
        EXPECT_EQ(bool(s), cases[k].error == 0);
        if (!s)
            continue;
        EXPECT_EQ(s->getnpu(), cases[k].npu);
        EXPECT_EQ(s->getnpw(), cases[k].npw);
    }
    // The bilinear surface is reproduced exactly.
    Ref<IgEntity> bilinear(IgEntity::createInstanceFromDirectorySequence(1));
    Ref<SgBezierSurface> s(bilinear->getBezierPatch());
    const auto p = pointOf(*s, 0.25, 0.5);
    EXPECT_NEAR(p[0], 0.5, 1e-12);
    EXPECT_NEAR(p[1], 1.5, 1e-12);
    // The corner weights at (0.25, 0.5) are 0.375, 0.125, 0.375 and 0.125 against heights 0, 1, 0
    // and 5, which makes 0.75.
    EXPECT_NEAR(p[2], 0.75 * 0.5 * 0 + 0.25 * 0.5 * 1 + 0.75 * 0.5 * 0 + 0.25 * 0.5 * 5, 1e-12);
    // Repeated knots: breakpoints 0, 0.5, 1.
    Ref<IgEntity> repeated(IgEntity::createInstanceFromDirectorySequence(3));
    Ref<SgBezierSurface> r(repeated->getBezierPatch());
    EXPECT_DOUBLE_EQ(r->uknot()[1], 0.5);
}

TEST_F(Surfaces, QuarterCircleSurfaceIsSplitUntilWithinTolerance)
{
    using P = std::array<double, 3>;
    const double h = std::sqrt(0.5);
    IgesBuilder b;
    // A quarter of the unit cylinder, 2 high; the middle weight sqrt(0.5) makes the arc exactly
    // circular. The patches hold points without weights and can't follow a circle exactly, so the
    // conversion has to split along u.
    b.add({128, 0,
           bspline(2, 1, 2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, {1, h, 1, 1, h, 1},
                   {P{1, 0, 0}, P{1, 1, 0}, P{0, 1, 0}, P{1, 0, 2}, P{1, 1, 2}, P{0, 1, 2}})});
    // The surface itself is sound, but its u range is just 1e-7 wide.
    b.add({128, 0,
           bspline(1, 1, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                   {P{0, 0, 0}, P{1, 0, 0}, P{0, 1, 0}, P{1, 1, 0}}, 0.5, 0.5 + 1e-7)});
    ASSERT_EQ(parse(b), 0);
    Ref<IgEntity> e(IgEntity::createInstanceFromDirectorySequence(1));
    Ref<SgBezierSurface> s(e->getBezierPatch());
    ASSERT_TRUE(s);
    EXPECT_GT(s->getnpu(), 1);
    EXPECT_EQ(s->getnpw(), 1); // straight along w: never split there
    for (double u = 0; u <= 1.0; u += 0.05)
        for (double w : {0.0, 0.5, 1.0}) {
            const auto p = pointOf(*s, u, w);
            // The distance from the z axis should be 1 for any u and w; 3e-4 is what the
            // approximation may miss. Height is linear in w and therefore held to 1e-9.
            EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 3e-4);
            EXPECT_NEAR(p[2], 2 * w, 1e-9);
        }

    // U1 = U0 within 1e-6: no patch, and the class's last error is left alone.
    Ref<IgEntity> empty(IgEntity::createInstanceFromDirectorySequence(3));
    // 77 is a marker: if it is still there afterwards, the call has not written the error.
    IgRationalBSplineSurface::last_error = 77;
    EXPECT_EQ(empty->getBezierPatch(), nullptr);
    EXPECT_EQ(empty->getLastError(), 77);
    // The error is static and outlives the test, so the marker must not leak into later ones.
    IgRationalBSplineSurface::last_error = 0;
}

TEST(Offset, BicubicPatchBecomesNineAndPlanesMoveExactly)
{
    // A plane z = 0 over [0, 3] x [0, 3] with its net slightly uneven inside the plane.
    Ref<SgBezierSurface> plane(gridSet(4, 4, [](int a, int b) {
        // The inner points are shifted by up to 0.2 in x and 0.15 in y but stay at z = 0. The
        // parametrisation is uneven while the normal is the same everywhere, so the exact offset
        // is known.
        return std::array<double, 3>{a + 0.1 * b * (3 - b), b + 0.05 * a, 0.0};
    }));
    // u runs along x and w along y, so the normal points to +z and a negative distance must land
    // below the plane.
    for (double d : {2.0, -2.0}) {
        Ref<SgBezierSurface> moved(plane->offset(d, 0.01));
        ASSERT_TRUE(moved);
        // Each direction is cut in three, with knots at thirds, even though a plane would not need
        // it.
        EXPECT_EQ(moved->getnpu(), 3);
        EXPECT_EQ(moved->getnpw(), 3);
        EXPECT_NEAR(moved->uknot()[1], 1.0 / 3, 1e-15);
        EXPECT_NEAR(moved->wknot()[2], 2.0 / 3, 1e-15);
        EXPECT_EQ(moved->uknot()[3], 1.0);
        for (double u : {0.0, 0.2, 0.5, 0.9})
            for (double w : {0.1, 0.7, 1.0}) {
                const auto p = pointOf(*moved, u, w);
                const auto q = pointOf(*plane, u, w);
                EXPECT_NEAR(p[2], d, 1e-9);
                // x and y must match the base at the same parameters: points move straight along
                // the normal and don't slide in the plane.
                EXPECT_NEAR(p[0], q[0], 1e-9);
                EXPECT_NEAR(p[1], q[1], 1e-9);
            }
    }
    // Every point of the net in one spot: no tangent anywhere, so no offset.
    Ref<SgBezierSurface> dot(gridSet(4, 4, [](int, int) { return std::array<double, 3>{1, 2, 3}; }));
    EXPECT_EQ(dot->offset(1.0, 0.01), nullptr);
}

TEST_F(Surfaces, OffsetEntityFallsBackToItsBasePatch)
{
    using P = std::array<double, 3>;
    IgesBuilder b;
    // A bilinear base that collapses to one point: no normal, so the offset fails.
    const int degenerate = b.add({128, 0,
                                  bspline(1, 1, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                                          {P{0, 0, 0}, P{1, 0, 0}, P{0, 0, 0}, P{1, 0, 0}})});
    const int flat = b.add({128, 0,
                            bspline(1, 1, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
                                    {P{0, 0, 0}, P{1, 0, 0}, P{0, 1, 0}, P{1, 1, 0}})});
    // The values are an indicator vector (0, 0, 1), the distance 0.5 and the sequence number of
    // the base surface.
    const int off1 = b.add({140, 0, params(140, {0, 0, 1, 0.5, double(degenerate)})});
    const int off2 = b.add({140, 0, params(140, {0, 0, 1, 0.5, double(flat)})});
    // The four entities above take 1, 3, 5 and 7, so this one is 9. Adding another before it would
    // make the entity point elsewhere.
    const int self = b.add({140, 0, params(140, {0, 0, 1, 0.5, 9})}); // names itself
    ASSERT_EQ(parse(b), 0);
    Ref<IgEntity> e1(IgEntity::createInstanceFromDirectorySequence(off1));
    EXPECT_EQ(e1->isOffsetSurface(), 1);
    Ref<SgBezierSurface> base(e1->getOffsetBezierPatch());
    ASSERT_TRUE(base);
    // One patch shows that this is the base itself, as an offset that succeeds has three along u.
    EXPECT_EQ(base->getnpu(), 1);
    Ref<IgEntity> e2(IgEntity::createInstanceFromDirectorySequence(off2));
    Ref<SgBezierSurface> moved(e2->getOffsetBezierPatch());
    ASSERT_TRUE(moved);
    // The absolute value accepts either side of the plane; the test fixes the distance, not the
    // sign.
    EXPECT_NEAR(std::abs(pointOf(*moved, 0.5, 0.5)[2]), 0.5, 1e-12);
    Ref<SgBezierSurface> plain(e2->getBezierPatch());
    // getBezierPatch on an offset entity gives the base without the offset, so callers have to
    // choose the call they need.
    EXPECT_EQ(pointOf(*plain, 0.5, 0.5)[2], 0.0);
    Ref<IgEntity> loop(IgEntity::createInstanceFromDirectorySequence(self));
    // A surface based on itself has no base patch to fall back to, so the result is null.
    EXPECT_EQ(loop->getOffsetBezierPatch(), nullptr);
}

namespace {

// The generators are installed as plain functions and have no test object to write to, so they
// leave what they saw here. Clear it before use; recordRuled reuses axisResult for its own code.
struct Recorded {
    double axisPoint[3] = {}, axisDirection[3] = {};
    double start = -1, end = -1, domain[2] = {}, baseDomain[2] = {};
    int axisResult = 0, baseResult = 0, calls = 0;
} recorded;

// Called from within getBezierPatch, it asks the entity for its axis, angles and domains, as a
// real generator would, and the test checks the answers afterwards. The unit square it returns
// makes the later shift easy to read off.
SgBezierSurface* recordRevolution(IgSurfaceOfRevolution* e)
{
    ++recorded.calls;
    recorded.axisResult = e->getAxisVector(recorded.axisPoint, recorded.axisDirection);
    recorded.start = e->startAngle();
    recorded.end = e->endAngle();
    e->GetSurfaceDomain(recorded.domain);
    recorded.baseResult = e->GetBaseCurveDomain(recorded.baseDomain, 0);
    return gridSet(2, 2, [](int a, int b) { return std::array<double, 3>{double(a), double(b), 0}; });
}

SgBezierSurface* recordRuled(IgRuledSurface* e)
{
    ++recorded.calls;
    // Each rail comes with one reference for the caller.
    SgGeometry* first = e->getFirstCurve();
    SgGeometry* second = e->getSecondCurve();
    // Adds 1 if the first rail is a point and 2 if the second is a curve, so 3 means that both
    // rails arrived as the right kind and in the right order. A null rail adds nothing.
    recorded.axisResult = (first && first->isPoint() ? 1 : 0) + (second && !second->isPoint() ? 2 : 0);
    for (SgGeometry* g : {first, second})
        if (g)
            g->unref();
    // The references are given back before the return; the new patch goes to the caller with its
    // own.
    return gridSet(2, 2, [](int a, int b) { return std::array<double, 3>{double(a), double(b), 0}; });
}

} // namespace

TEST_F(Surfaces, GeneratedSurfacesGetTheirEntityMatrixOnce)
{
    const double pi = std::numbers::pi;
    IgesBuilder b;
    const int shift = b.add({124, 0, "124,1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.;", 0, 1, 2});
    const int axis = b.add({110, 0, "110,1.,1.,0.,1.,1.,4.;", 0, 1});
    const int line = b.add({110, 0, "110,3.,0.,0.,3.,0.,2.;", 0, 1});
    const int point = b.add({116, 0, "116,1.,2.,3.,0;", 0, 1});
    // Axis, generating line, then the angles -pi / 2 and 3 pi, both outside 0 to 2 pi on purpose.
    // The entity's matrix is the shift by 10.
    const int rev = b.add({120, 0, params(120, {double(axis), double(line), -pi / 2, 3 * pi}), shift});
    const int ruled = b.add({118, 0, params(118, {double(point), double(line), 0, 1}), shift});
    const int tab = b.add({122, 0, params(122, {double(line), 0, 5, 0})});
    ASSERT_EQ(parse(b), 0);

    Ref<IgEntity> revolution(IgEntity::createInstanceFromDirectorySequence(rev));
    EXPECT_EQ(revolution->getBezierPatch(), nullptr); // no generator installed yet
    // Generators are set on the class and not on the entity, so they stay installed for all later
    // tests until cleared at the end.
    IgSurfaceOfRevolution::setupGenerator(recordRevolution);
    IgRuledSurface::setupGenerator(recordRuled);
    recorded = {};
    {
        Ref<SgBezierSurface> s(revolution->getBezierPatch());
        ASSERT_TRUE(s);
        // The generator's corner is at x = 1, so one shift gives 11; a matrix applied twice would
        // give 21.
        EXPECT_EQ(pointOf(*s, 1, 1)[0], 11.0); // shifted by 10 once
    }
    EXPECT_EQ(recorded.axisResult, 0);
    EXPECT_EQ(recorded.axisPoint[0], 1.0);
    // The axis from (1, 1, 0) to (1, 1, 4) is 4 long, and its direction comes back with unit
    // length.
    EXPECT_EQ(recorded.axisDirection[2], 1.0);
    // The angles are brought into one turn: -pi / 2 + 2 pi = 1.5 pi and 3 pi - 2 pi = pi.
    // GetSurfaceDomain still gives the raw -pi / 2.
    EXPECT_NEAR(recorded.start, 1.5 * pi, 1e-12);
    EXPECT_NEAR(recorded.end, pi, 1e-12);
    EXPECT_EQ(recorded.domain[0], -pi / 2);
    EXPECT_EQ(recorded.baseResult, 0);
    EXPECT_EQ(recorded.baseDomain[1], 1.0);
    // With this flag and a second argument of 1, the line's domain ends at its length 2 and no
    // longer at 1. The flag is static and has to be put back.
    IgEntity::srev_base_line_is_unit = 1;
    auto* r = static_cast<IgSurfaceOfRevolution*>(revolution.get());
    double d[2];
    EXPECT_EQ(r->GetBaseCurveDomain(d, 1), 0);
    EXPECT_EQ(d[1], 2.0);
    IgEntity::srev_base_line_is_unit = 0;
    r->UseShrinkAngle(0, 0);
    EXPECT_EQ(r->startAngle(), 0.0);
    // A start of -2 pi is reported as 2 pi.
    r->UseShrinkAngle(-2 * pi, 1);
    EXPECT_NEAR(r->startAngle(), 2 * pi, 1e-12);

    Ref<IgEntity> ruledEntity(IgEntity::createInstanceFromDirectorySequence(ruled));
    {
        Ref<SgBezierSurface> s(ruledEntity->getBezierPatch());
        ASSERT_TRUE(s);
        EXPECT_EQ(pointOf(*s, 0, 0)[0], 10.0);
    }
    EXPECT_EQ(recorded.axisResult, 3); // a point rail and a curve rail
    Ref<IgEntity> tabEntity(IgEntity::createInstanceFromDirectorySequence(tab));
    // This test installs no generator for the cylinder, so there is no patch, but its end point
    // (0, 5, 0) can still be read.
    EXPECT_EQ(tabEntity->getBezierPatch(), nullptr);
    EXPECT_EQ(static_cast<IgTabulatedCylinder*>(tabEntity.get())->terminatePoint()[1], 5.0);
    // Clears both hooks, so that later tests don't run the recorders.
    IgSurfaceOfRevolution::setupGenerator(nullptr);
    IgRuledSurface::setupGenerator(nullptr);
}

namespace {

// De Casteljau halving of n points of three doubles (stride in points between them).
void halveLine(double* line, int n, int stride, bool keepFirst)
{
    // The line is copied out first, because the result is written back over the same points.
    std::vector<double> p(n * 3);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d)
            p[i * 3 + d] = line[i * stride * 3 + d];
    std::vector<double> first(n * 3), second(n * 3);
    // At each level the first remaining point belongs to the first half and the last one to the
    // second half, which fills from its end. Both must be saved before the averaging overwrites
    // them. The values 0, 0, 8, 8 give 0, 0, 2, 4 and 4, 6, 8, 8.
    for (int level = 0; level < n; ++level) {
        for (int d = 0; d < 3; ++d) {
            first[level * 3 + d] = p[d];
            second[(n - 1 - level) * 3 + d] = p[(n - 1 - level) * 3 + d];
        }
        // Working upwards in place is correct because p[i] reads p[i + 1] before that entry is
        // changed.
        for (int i = 0; i + 1 < n - level; ++i)
            for (int d = 0; d < 3; ++d)
                p[i * 3 + d] = 0.5 * (p[i * 3 + d] + p[(i + 1) * 3 + d]);
    }
    const std::vector<double>& kept = keepFirst ? first : second;
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d)
            line[i * stride * 3 + d] = kept[i * 3 + d];
}

} // namespace

TEST(PatchSet, ReductionMergesCellsWithinTheTolerance)
{
    // One bicubic patch cut into 2 x 2 patches merges back into one; a wavy single patch that
    // would need more cells than it has fails and stays as it was.
    std::vector<double> whole;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            whole.insert(whole.end(), {a / 3.0, b / 3.0, 0.3 * ((a * b) % 3) - 0.1 * b});
    std::vector<double> pts;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Each quarter starts from the full net. Rows are halved along b with stride 1, then
            // columns along a with stride 4, and i and j choose which half is kept.
            std::vector<double> net = whole;
            for (int a = 0; a < 4; ++a)
                halveLine(net.data() + a * 12, 4, 1, j == 0);
            for (int b = 0; b < 4; ++b)
                halveLine(net.data() + b * 3, 4, 4, i == 0);
            pts.insert(pts.end(), net.begin(), net.end());
        }
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    // The knot at 0.5 matches the halving, so the four patches together describe the same surface
    // as the single one, parameters included.
    const double k[3] = {0, 0.5, 1};
    const double unit[2] = {0, 1};
    Ref<SgBezierSurface> one(new SgBezierSurface());
    one->initialize(type, navel, 4, 4, whole.data(), 1, 1, unit, unit);
    Ref<SgBezierSurface> s(new SgBezierSurface());
    s->initialize(type, navel, 4, 4, pts.data(), 2, 2, k, k);
    EXPECT_NEAR(pointOf(*s, 0.3, 0.8)[2], pointOf(*one, 0.3, 0.8)[2], 1e-12);
    double error = -1;
    // Returns 0 on success and changes the set in place. The cells are exact pieces of one
    // bicubic, so a tolerance of 1e-9 is enough to merge all four.
    EXPECT_EQ(s->reducePatch(1e-9, 0, 0, 1e-3, &error), 0);
    EXPECT_EQ(s->getnpu(), 1);
    EXPECT_EQ(s->getnpw(), 1);
    EXPECT_LT(error, 1e-9);
    EXPECT_NEAR(pointOf(*s, 0.3, 0.8)[2], pointOf(*one, 0.3, 0.8)[2], 1e-9);

    // The heights jump by 3 from row to row and by 2 from column to column, which a lower degree
    // can't follow within 1e-6.
    Ref<SgBezierSurface> wavy(gridSet(6, 6, [](int a, int b) {
        return std::array<double, 3>{double(a), double(b), (a % 2) * 3.0 + (b % 2) * 2.0};
    }));
    // Coordinate 5 is the z of point (0, 1), which is 2; it shows whether the failed call changed
    // the net.
    const double before = wavy->controlPoint()[5];
    EXPECT_EQ(wavy->reducePatch(1e-6, 0, 0, 1e-3, &error), -1);
    EXPECT_EQ(wavy->getnu(), 6);
    EXPECT_EQ(wavy->controlPoint()[5], before);
}
