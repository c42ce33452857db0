// Editing single control points, the points at a curve's knots and their handles.
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Three cubic segments through (0,0), (3,0), (6,2), (9,2); the joint at (3,0) is a corner.
SpBezier zigzag()
{
    // At (3, 0) the incoming handle has length sqrt 2 along (1, -1) and the outgoing one length 1
    // along (1, 0); later expectations rest on these lengths. At (6, 2) both handles run along x,
    // so that joint is smooth.
    const double p[36] = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 3, 0, 0, 4, 0, 0,
                          5, 2, 0, 6, 2, 0, 6, 2, 0, 7, 2, 0, 8, 3, 0, 9, 2, 0};
    const double knots[4] = {0, 0.3, 0.6, 1};
    SpBezier c;
    EXPECT_EQ(c.initialize(4, 3, knots, p, 0), 0);
    return c;
}

// A closed curve of three cubic segments through (0,0), (4,0), (2,3).
SpBezier triangle()
{
    // The last point repeats the first, and the closed flag is passed separately to initialize.
    // Both handles at (0, 0) are sqrt 2 long and lie on one line, so the curve is smooth where it
    // closes.
    const double p[36] = {0, 0, 0, 1, -1, 0, 3, -1, 0, 4, 0, 0, 4,  0, 0, 5, 1, 0,
                          3, 3, 0, 2, 3,  0, 2, 3,  0, 1, 3, 0, -1, 1, 0, 0, 0, 0};
    const double knots[4] = {0, 0.33, 0.66, 1};
    SpBezier c;
    EXPECT_EQ(c.initialize(4, 3, knots, p, 1), 0);
    return c;
}

// The index counts stored points, in which joints appear twice: segment s owns points 4s to 4s +
// 3.
SpCoord3 cp(const SpBezier& c, int i)
{
    SpCoord3 p;
    c.getPoint(i, p);
    return p;
}

SpCoord3 pointAt(const SpBezier& c, double t)
{
    SpCoord3 p;
    c.getPointByParam(t, p);
    return p;
}

// The test curves are plane, so z is always compared with 0.
void expectPoint(const SpCoord3& p, double x, double y, double tol = 1e-9)
{
    EXPECT_NEAR(p.xcd(), x, tol);
    EXPECT_NEAR(p.ycd(), y, tol);
    EXPECT_NEAR(p.zcd(), 0.0, tol);
}

// The vectors are taken by value because unit() changes them in place. The product must be 1, so
// opposite directions fail. The tolerance applies to the cosine: 1e-9 still admits an angle of
// about 4.5e-5.
void expectParallel(SpCoord3 a, SpCoord3 b, double tol)
{
    a.unit();
    b.unit();
    EXPECT_NEAR(a.scalarProduct(b), 1.0, tol);
}

// The knot points of the curve in order.
std::vector<SpCoord3> knotPointsOf(const SpBezier& c)
{
    // The first point of each segment gives one knot point, and the last stored point completes
    // the list, so n segments give n + 1 points. The step of 4 holds for cubic segments.
    std::vector<SpCoord3> out;
    out.reserve(static_cast<std::size_t>(c.getns()) + 1);
    for (int i = 0; i < c.getns(); ++i)
        out.push_back(cp(c, 4 * i));
    out.push_back(cp(c, c.numberOfPoint() - 1));
    return out;
}

// Knots and termination type are not compared, so a test that cares about them has to check them
// itself.
bool samePoints(const SpBezier& a, const SpBezier& b)
{
    if (a.numberOfPoint() != b.numberOfPoint())
        return false;
    for (int i = 0; i < 3 * a.numberOfPoint(); ++i) {
        if (std::fabs(a.getcvp()[i] - b.getcvp()[i]) > 1e-12)
            return false;
    }
    return true;
}

TEST(SpBezierKnotEdit, ControlPointIndexRule)
{
    // The curve has 12 points, 0 to 11. Index 12, one past the last, is reduced to 11 for reading
    // and for writing.
    SpBezier c = zigzag();
    struct Case {
        int index;
        double x, y;
    } cases[] = {{0, 0, 0}, {5, 4, 0}, {11, 9, 2}, {12, 9, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        expectPoint(cp(c, k.index), k.x, k.y);
    }
    SpCoord3 untouched(7, 7, 7);
    c.getPoint(13, untouched); // still beyond the curve after the reduction
    // The z coordinate is replaced by 0 because expectPoint would reject the 7 kept in it.
    expectPoint(SpCoord3(untouched.xcd(), untouched.ycd(), 0), 7, 7);
    c.setPoint(12, SpCoord3(9, 5, 0));
    expectPoint(cp(c, 11), 9, 5);
}

TEST(SpBezierKnotEdit, SegmentBuilders)
{
    const SpCoord3 ends[2] = {SpCoord3(0, 0, 0), SpCoord3(6, 0, 0)};
    const SpCoord3 handles[2] = {SpCoord3(1, 1, 0), SpCoord3(2, -1, 0)};
    SpCoord3 out[4];
    // Handles are offsets along the direction of travel, added at the start and subtracted at the
    // end: (6, 0) - (2, -1) = (4, 1).
    SpBezier::getControlPointsTant(handles, ends, out);
    expectPoint(out[1], 1, 1);
    expectPoint(out[2], 4, 1);
    expectPoint(out[3], 6, 0);
    SpCoord3 tangents[2] = {SpCoord3(0, 5, 0), SpCoord3(3, 0, 0)};
    // Here just the directions of the tangents count; each handle becomes a third of the chord, 6
    // / 3 = 2, whatever the lengths 5 and 3 were.
    SpBezier::getControlPoints3D(tangents, ends, out);
    EXPECT_DOUBLE_EQ(tangents[0].length(), 1.0); // normalised in place
    expectPoint(out[1], 0, 2);
    expectPoint(out[2], 4, 0);
}

TEST(SpBezierKnotEdit, SurgeRefitsThroughSamples)
{
    // One curved segment re-fitted through its two ends becomes the straight chord.
    const double p[12] = {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0};
    const double knots[2] = {0, 1};
    SpBezier one;
    ASSERT_EQ(one.initialize(4, 1, knots, p, 0), 0);
    one.surgeCurve(0);
    ASSERT_EQ(one.getns(), 1);
    EXPECT_EQ(one.isLinear(), 1);
    expectPoint(cp(one, 3), 4, 0);

    // Seven samples of the zigzag: the new curve passes through each of them.
    const SpBezier source = zigzag();
    SpBezier c = source;
    c.surgeCurve(7);
    ASSERT_EQ(c.getns(), 6);
    const std::vector<SpCoord3> k = knotPointsOf(c);
    for (int i = 0; i < 7; ++i) {
        // Seven samples at equal parameter steps, both ends included, give six segments whose knot
        // points are the samples.
        const SpCoord3 s = pointAt(source, i / 6.0);
        EXPECT_LT(k[i].distance(s), 1e-9) << i;
    }
}

TEST(SpBezierKnotEdit, TangentAndCurvature)
{
    SpCoord3 t, k;
    const SpBezier straight(SpLine3(SpCoord3(0, 0, 0), SpCoord3(5, 0, 0)));
    EXPECT_EQ(straight.getTantAndCurvature(0.5, t, k), 0);
    expectPoint(t, 1, 0);
    EXPECT_EQ(k.length(), 0.0);

    // A quarter of a circle of radius 2: the curvature vector points to the centre, 1/2 long.
    const double c = 4.0 * (std::sqrt(2.0) - 1.0) / 3.0 * 2.0;
    // The handle length c is about 1.105. At the start the cubic's curvature is 2/3 * (2 - c) /
    // c^2, about 0.489 instead of 0.5, which the tolerance of 0.02 allows for.
    const double p[12] = {2, 0, 0, 2, c, 0, c, 2, 0, 0, 2, 0};
    const double knots[2] = {0, 1};
    SpBezier arc;
    ASSERT_EQ(arc.initialize(4, 1, knots, p, 0), 0);
    arc.getTantAndCurvature(0.0, t, k);
    expectPoint(t, 0, 1);
    expectPoint(k, -0.5, 0, 0.02); // the cubic is not quite a circle
}

TEST(SpBezierKnotEdit, ExpandToPoint)
{
    const SpBezier c = zigzag();
    SpBezier out;
    // The target is already the curve's end, so the result is a plain copy.
    EXPECT_EQ(c.expandToPoint(SpCoord3(9, 2, 0), 1, out), 0);
    EXPECT_TRUE(samePoints(out, c));

    struct Case {
        int atEnd;
        SpCoord3 target;
    } cases[] = {{1, SpCoord3(12, 0, 0)}, {0, SpCoord3(-2, -3, 0)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.atEnd);
        ASSERT_EQ(c.expandToPoint(k.target, k.atEnd, out), 0);
        // The number of added segments is left open; the checks below look at the joint and the
        // far end.
        ASSERT_GT(out.getns(), 3);
        SpCoord3 curveTan, pieceTan, curveK, pieceK;
        if (k.atEnd != 0) {
            EXPECT_LT(cp(out, out.numberOfPoint() - 1).distance(k.target), 1e-9);
            EXPECT_LT(cp(out, 11).distance(SpCoord3(9, 2, 0)), 1e-9); // old end kept
            c.getTantAndCurvature(1.0, curveTan, curveK);
            // Points 12 and 13 form the first leg of the added part, which must leave in the
            // direction of the old end.
            expectParallel(cp(out, 13) - cp(out, 12), curveTan, 1e-9);
            // The new piece starts with the curve's curvature.
            const double joint = out.knot()[3];
            SpBezier piece;
            const double range[2] = {joint, 1.0};
            // At the joint's own parameter the old segment would be evaluated. Cutting out the
            // added part makes the joint its start, so the curvature is read from the new side.
            ASSERT_EQ(out.abstractByDefArea(piece, range), 0);
            piece.getTantAndCurvature(0.0, pieceTan, pieceK);
            EXPECT_LT((pieceK - curveK).length(), 1e-6);
        } else {
            EXPECT_LT(cp(out, 0).distance(k.target), 1e-9);
            // The old curve's three segments are the last 12 points; the two points before them
            // form the final leg of the added part.
            const int j = out.numberOfPoint() - 12; // where the old curve begins
            EXPECT_LT(cp(out, j).distance(SpCoord3(0, 0, 0)), 1e-9);
            c.getTantAndCurvature(0.0, curveTan, curveK);
            expectParallel(cp(out, j - 1) - cp(out, j - 2), curveTan, 1e-9);
        }
    }
}

TEST(SpBezierKnotEdit, RefittingEdits)
{
    const SpBezier source = zigzag();
    // Each edit finds its knot point by position and fits the whole curve again. Handles may
    // therefore change everywhere, and just the knot points are compared.
    struct Case {
        const char* what;
        void (*edit)(SpBezier&);
        std::vector<SpCoord3> knots; // expected knot points after the edit
    } cases[] = {
        {"move an inner knot point",
         [](SpBezier& c) { c.changeOneControlPoint(SpCoord3(3, 0, 0), SpCoord3(3, -1, 0)); },
         {SpCoord3(0, 0, 0), SpCoord3(3, -1, 0), SpCoord3(6, 2, 0), SpCoord3(9, 2, 0)}},
        {"move onto a neighbour drops it",
         [](SpBezier& c) { c.changeOneControlPoint(SpCoord3(3, 0, 0), SpCoord3(6, 2, 0)); },
         {SpCoord3(0, 0, 0), SpCoord3(6, 2, 0), SpCoord3(9, 2, 0)}},
        {"delete",
         [](SpBezier& c) { c.deleteOneControlPoint(SpCoord3(6, 2, 0)); },
         {SpCoord3(0, 0, 0), SpCoord3(3, 0, 0), SpCoord3(9, 2, 0)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SpBezier c = source;
        k.edit(c);
        const std::vector<SpCoord3> got = knotPointsOf(c);
        ASSERT_EQ(got.size(), k.knots.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_LT(got[i].distance(k.knots[i]), 1e-9);
    }

    // Nothing to delete: no knot point there, or only two knot points left.
    SpBezier c = source;
    // (1, 1) is a control point but not a knot point, so it does not count as a match.
    c.deleteOneControlPoint(SpCoord3(1, 1, 0));
    EXPECT_TRUE(samePoints(c, source));
    const SpBezier line(SpLine3(SpCoord3(0, 0, 0), SpCoord3(5, 0, 0)));
    SpBezier two = line;
    two.deleteOneControlPoint(SpCoord3(0, 0, 0));
    EXPECT_TRUE(samePoints(two, line));
}

TEST(SpBezierKnotEdit, ChangeOneTangent)
{
    const SpBezier source = zigzag();
    SpBezier c = source;
    // A zero vector gives no direction, so the curve must stay as it is.
    c.changeOneTangent(SpCoord3(3, 0, 0), SpCoord3(0, 0, 0), 0);
    EXPECT_TRUE(samePoints(c, source));

    // Flag clear: the outgoing handle is v times its old length, the incoming one the unit of
    // v times its old length; the far segment stays.
    c.changeOneTangent(SpCoord3(3, 0, 0), SpCoord3(0, 2, 0), 0);
    ASSERT_EQ(c.getns(), 3);
    expectPoint(cp(c, 2), 3, -std::sqrt(2.0)); // incoming length sqrt 2
    expectPoint(cp(c, 5), 3, 2);               // outgoing length 1, times 2
    // The far handles of the two neighbouring segments keep their places; just the handles at the
    // knot point turn.
    expectPoint(cp(c, 1), 1, 1);
    expectPoint(cp(c, 6), 5, 2);
    for (int i = 24; i < 36; ++i)
        EXPECT_EQ(c.getcvp()[i], source.getcvp()[i]);
    EXPECT_NE(c.knot()[1], source.knot()[1]); // knots follow the new legs

    // Knot point 0 is not eligible with the flag set.
    SpBezier d = source;
    d.changeOneTangent(SpCoord3(0, 0, 0), SpCoord3(0, 1, 0), 1);
    EXPECT_TRUE(samePoints(d, source));

    // Knot point 0 of a closed curve also turns the end of the last segment.
    SpBezier t = triangle();
    t.changeOneTangent(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0), 0);
    // Both handles at (0, 0) were sqrt 2 long and the given vector has length 1, so both keep that
    // length: the first goes to +x and the one arriving from the last segment lies at -x.
    expectPoint(cp(t, 1), std::sqrt(2.0), 0);
    expectPoint(cp(t, 10), -std::sqrt(2.0), 0);
}

TEST(SpBezierKnotEdit, DeleteKnotPointLocally)
{
    SpBezier t = triangle();
    t.deleteOneControlPointT(SpCoord3(4, 0, 0));
    // The three closed segments come back as one open segment from (0, 0) to (2, 3): the two at
    // the deleted point merge, and the one that closed the curve is gone as well.
    ASSERT_EQ(t.getns(), 1);
    EXPECT_EQ(t.terminationType(), 0);
    expectPoint(cp(t, 0), 0, 0);
    expectPoint(cp(t, 1), 1, -1); // outgoing handle of the first merged segment
    expectPoint(cp(t, 2), 3, 3);  // incoming handle of the second
    expectPoint(cp(t, 3), 2, 3);

    SpBezier c = zigzag();
    c.deleteOneControlPointT(SpCoord3(3, 0, 0));
    ASSERT_EQ(c.getns(), 2);
    // The merged segment keeps the outer handles, (1, 1) from the first segment and (5, 2) from
    // the second, and drops those at (3, 0). The last segment is unchanged, and the knots still
    // end at 1.
    const double expected[24] = {0, 0, 0, 1, 1, 0, 5, 2, 0, 6, 2, 0, 6, 2, 0, 7, 2, 0, 8, 3, 0, 9, 2, 0};
    for (int i = 0; i < 24; ++i)
        EXPECT_DOUBLE_EQ(c.getcvp()[i], expected[i]) << i;
    EXPECT_DOUBLE_EQ(c.knot()[2], 1.0);

    SpBezier first = zigzag();
    // The first point of an open curve has no segment before it to merge with, so its segment is
    // dropped and the curve begins at (3, 0).
    first.deleteOneControlPointT(SpCoord3(0, 0, 0));
    ASSERT_EQ(first.getns(), 2);
    expectPoint(cp(first, 0), 3, 0);
}

TEST(SpBezierKnotEdit, AddPointByParameter)
{
    const SpBezier source = zigzag();
    SpBezier c = source;
    c.addOnePointByParam(0.3, pointAt(source, 0.3)); // an existing knot point
    EXPECT_TRUE(samePoints(c, source));
    c.addOnePointByParam(1.0, SpCoord3(20, 0, 0)); // not inside the curve
    EXPECT_TRUE(samePoints(c, source));

    const SpCoord3 q(4.5, 2, 0);
    // The parameter lies in the middle segment, [0.3, 0.6], whose point there is (4.5, 1). The new
    // point is 1 above it, so the segment is bent to q as well as split.
    c.addOnePointByParam(0.45, q);
    ASSERT_EQ(c.getns(), 4);
    expectPoint(cp(c, 4), 3, 0);
    expectPoint(cp(c, 7), 4.5, 2);
    expectPoint(cp(c, 11), 6, 2);
    expectParallel(cp(c, 5) - cp(c, 4), SpCoord3(1, 0, 0),
                   1e-12); // the segment's own start way, not the corner's incoming one
    expectParallel(cp(c, 7) - cp(c, 6), cp(c, 9) - cp(c, 8), 1e-12); // smooth through q
    // The segment before the split one must be copied exactly, hence the comparison without a
    // tolerance.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(c.getcvp()[i], source.getcvp()[i]);
}

TEST(SpBezierKnotEdit, InsertKnotPointNearSearchPoint)
{
    const SpBezier source = zigzag();
    // With flag 0 the inserted point also chooses its segment; with flag 1 the separate search
    // point does. A point that falls on a neighbouring knot point, or a search whose nearest place
    // is the curve's end, must leave the knot points as they were.
    struct Case {
        const char* what;
        int flag;
        SpCoord3 search, q;
        std::vector<SpCoord3> knots; // expected knot points after the re-fit
    } cases[] = {
        {"q is the search point",
         0,
         SpCoord3(),
         SpCoord3(4.5, 1.2, 0),
         {SpCoord3(0, 0, 0), SpCoord3(3, 0, 0), SpCoord3(4.5, 1.2, 0), SpCoord3(6, 2, 0), SpCoord3(9, 2, 0)}},
        {"a separate search point",
         1,
         SpCoord3(7.5, 3, 0),
         SpCoord3(7, 4, 0),
         {SpCoord3(0, 0, 0), SpCoord3(3, 0, 0), SpCoord3(6, 2, 0), SpCoord3(7, 4, 0), SpCoord3(9, 2, 0)}},
        {"q on a neighbour", 1, SpCoord3(4.5, 1, 0), SpCoord3(6, 2, 0), knotPointsOf(source)},
        {"search point beyond the end", 1, SpCoord3(12, 2, 0), SpCoord3(10, 1, 0), knotPointsOf(source)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SpBezier c = source;
        c.addOneControlPoint(k.flag, k.search, k.q);
        const std::vector<SpCoord3> got = knotPointsOf(c);
        ASSERT_EQ(got.size(), k.knots.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_LT(got[i].distance(k.knots[i]), 1e-9);
    }

    // The local form splits only the segment nearest to the search point.
    SpBezier c = source;
    c.addOneControlPointT(1, SpCoord3(4.5, 1.2, 0), SpCoord3(4.5, 1.5, 0));
    ASSERT_EQ(c.getns(), 4);
    expectPoint(cp(c, 7), 4.5, 1.5);
    // The split puts one more segment in front of the last one, so its 12 doubles move from 24 to
    // 36.
    for (int i = 36; i < 48; ++i)
        EXPECT_EQ(c.getcvp()[i], source.getcvp()[i - 12]);
}

TEST(SpBezierKnotEdit, MoveKnotPointLocally)
{
    // "before" is the segment that ends at the moved point and "after" the one that starts there.
    // The first point of the closed curve belongs to both segment 2 and segment 0, while an end of
    // an open curve has one neighbour.
    struct Case {
        const char* what;
        SpBezier curve;
        SpCoord3 p, q;
        int before, after; // rebuilt segments, -1 for none
    } cases[] = {
        {"inner", zigzag(), SpCoord3(3, 0, 0), SpCoord3(3, -1, 0), 0, 1},
        {"last of an open curve", zigzag(), SpCoord3(9, 2, 0), SpCoord3(10, 0, 0), 2, -1},
        {"first of an open curve", zigzag(), SpCoord3(0, 0, 0), SpCoord3(0, 1, 0), -1, 0},
        {"first of a closed curve", triangle(), SpCoord3(0, 0, 0), SpCoord3(0, -1, 0), 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const SpBezier& source = k.curve;
        SpBezier c = source;
        c.changeOneControlPointT(k.p, k.q);
        ASSERT_EQ(c.getns(), source.getns());
        EXPECT_EQ(c.terminationType(), source.terminationType());
        for (int seg = 0; seg < c.getns(); ++seg) {
            // Segments away from the moved point must keep their values exactly; this is what sets
            // the local form apart from the one that fits again.
            if (seg == k.before || seg == k.after)
                continue;
            for (int i = 12 * seg; i < 12 * seg + 12; ++i) {
                EXPECT_EQ(c.getcvp()[i], source.getcvp()[i]);
            }
        }
        if (k.before >= 0) {
            const int b = 4 * k.before;
            EXPECT_LT(cp(c, b + 3).distance(k.q), 1e-12);
            // At its far end the rebuilt segment keeps its direction, so the joint with the next
            // segment is not disturbed. The handle's length may change.
            expectParallel(cp(c, b + 1) - cp(c, b), cp(source, b + 1) - cp(source, b), 1e-12);
        }
        if (k.after >= 0) {
            const int a = 4 * k.after;
            EXPECT_LT(cp(c, a).distance(k.q), 1e-12);
            expectParallel(cp(c, a + 3) - cp(c, a + 2), cp(source, a + 3) - cp(source, a + 2), 1e-12);
        }
        // Where two segments meet at the moved point they must share one direction there, even
        // though the old joint at (3, 0) was a corner.
        if (k.before >= 0 && k.after >= 0) {
            expectParallel(cp(c, 4 * k.before + 3) - cp(c, 4 * k.before + 2),
                           cp(c, 4 * k.after + 1) - cp(c, 4 * k.after), 1e-12);
        }
    }
    SpBezier c = zigzag();
    c.changeOneControlPointT(SpCoord3(1, 1, 0), SpCoord3(2, 2, 0)); // no knot point there
    EXPECT_TRUE(samePoints(c, zigzag()));
}

} // namespace
