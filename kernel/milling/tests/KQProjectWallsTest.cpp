// Wall preview and milling-height rectangles of a project, read back in the stock frame: the
// outline of one wall, the corner lines where walls meet, and for every side mask the shaded
// bands checked against the area they must cover and the planes their normals describe.
#include "kernel/milling/tests/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using kqtest::Held;
using kqtest::hold;
using kqtest::Xyz;

namespace {

// A stock of W 100, D 60, H 20 with its top at model z = 20.
const double kSize[3] = {100, 60, 20};
// With the stock at the model origin, the expected points read in the stock frame have z running
// from 0 at the top to -20 at the bottom.
const double kAt[3] = {0, 0, 0};

void expectNear(const Xyz& a, const Xyz& b, double tolerance = 1e-4)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], tolerance) << "coordinate " << k;
}

Xyz minus(const Xyz& a, const Xyz& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const Xyz& a, const Xyz& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Area of a horizontal quad (shoelace), whatever its turning sense.
double horizontalArea(const kqtest::Quad& q)
{
    // Uses x and y alone, so the result is the true area just for a horizontal quad. A 5 by 60
    // band sums to 600 and gives 300; fabs removes the sign that depends on the turning sense.
    double twice = 0;
    for (int k = 0; k < 4; ++k)
        twice += q.v[k][0] * q.v[(k + 1) % 4][1] - q.v[(k + 1) % 4][0] * q.v[k][1];
    return std::fabs(twice) / 2;
}

} // namespace

TEST(WallPreview, NoWallGivesAnEmptyComposite)
{
    Held<KQProject> p = kqtest::placedProject(kSize, kAt);
    const int none[4] = {-1, -1, -1, -1};
    // -1 means no wall on that side. The result is then an empty composite and not null, so a
    // caller can use it without a separate case.
    Held<PmComposit> lines = hold(p->CreateWallPolyline(kSize, kAt, none, nullptr, nullptr));
    Held<PmComposit> bands = hold(p->CreateWallPolygonWithNormal(kSize, kAt, none, nullptr, nullptr));
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(bands, nullptr);
    EXPECT_TRUE(kqtest::membersOf(lines.get()).empty());
    EXPECT_TRUE(kqtest::membersOf(bands.get()).empty());
    // These preview pointers are static, not part of one project; without walls the first slot of
    // each is null.
    EXPECT_EQ(KQProject::wall_preview_polyline[0], nullptr);
    EXPECT_EQ(KQProject::wall_preview_polygon[0], nullptr);
}

TEST(WallPreview, OneWallRunsFromOutlineToOutline)
{
    Held<KQProject> p = kqtest::placedProject(kSize, kAt);
    const int types[4] = {1, -1, -1, -1};
    const double ranges[4] = {5, 7, 9, 11}, flat[4] = {0, 0, 0, 0}, tapered[4] = {0.1, 0, 0, 0};

    Held<PmComposit> lines = hold(p->CreateWallPolyline(kSize, kAt, types, ranges, flat));
    const auto members = kqtest::membersOf(lines.get());
    ASSERT_EQ(members.size(), 1u);
    // The wall on side 0 stands at x = 5, its range, and spans the full depth because no neighbour
    // cuts it short. The first point is repeated to close the outline. The ranges 7, 9 and 11
    // belong to sides without a wall.
    const std::vector<Xyz> expected{{5, 0, 0}, {5, 60, 0}, {5, 60, -20}, {5, 0, -20}, {5, 0, 0}};
    const auto points = kqtest::polylineInStock(*p, members[0]);
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t n = 0; n < points.size(); ++n)
        expectNear(points[n], expected[n]);

    Held<PmComposit> leaning = hold(p->CreateWallPolyline(kSize, kAt, types, ranges, tapered));
    const auto foot = kqtest::polylineInStock(*p, kqtest::membersOf(leaning.get())[0]);
    // The taper is an angle in radians that moves the foot inwards: 5 + 20 * tan(0.1) = 7.0067.
    // Points 2 and 3 are the two at the bottom.
    EXPECT_NEAR(foot[2][0], 7.0067, 1e-4);
    EXPECT_NEAR(foot[3][0], 7.0067, 1e-4);

    // Top band, wall, start cap, end cap; the chain starts with the last quad made.
    Held<PmComposit> bands = hold(p->CreateWallPolygonWithNormal(kSize, kAt, types, ranges, tapered));
    const auto quads = kqtest::quadsInStock(*p, kqtest::membersOf(bands.get())[0]);
    ASSERT_EQ(quads.size(), 4u);
    expectNear(quads[0].normal, {0, 1, 0});  // end cap at y = D
    expectNear(quads[1].normal, {0, -1, 0}); // start cap at y = 0
    // The normal of the leaning wall is (cos 0.1, 0, sin 0.1): it points into the open inside and
    // slightly up.
    expectNear(quads[2].normal, {0.995, 0, 0.0998});
    expectNear(quads[3].normal, {0, 0, 1});
    expectNear(quads[3].v[0], {0, 0, 0});
    expectNear(quads[3].v[1], {5, 0, 0});
}

TEST(WallPreview, WallsMeetingAtACornerAddTheCornerLines)
{
    Held<KQProject> p = kqtest::placedProject(kSize, kAt);
    const int types[4] = {1, 1, -1, -1};
    const double ranges[4] = {5, 8, 0, 0}, tapers[4] = {0.1, 0.2, 0, 0};
    Held<PmComposit> lines = hold(p->CreateWallPolyline(kSize, kAt, types, ranges, tapers));
    const auto members = kqtest::membersOf(lines.get());
    // Two wall outlines, then two corner lines, one at the top and one at the bottom.
    ASSERT_EQ(members.size(), 4u);
    const double t0 = 20 * std::tan(0.1), t1 = 20 * std::tan(0.2);
    // Wall 0 ends at the inner corner; wall 1 starts there.
    const auto wall0 = kqtest::polylineInStock(*p, members[0]);
    // Wall 1 stands at y = 60 - 8 = 52, so wall 0 stops there instead of at 60. At the foot both
    // tapers act: x grows by t0 and y shrinks by t1.
    expectNear(wall0[1], {5, 52, 0});
    expectNear(wall0[2], {5 + t0, 52 - t1, -20});
    const auto wall1 = kqtest::polylineInStock(*p, members[1]);
    expectNear(wall1[0], {5, 52, 0});
    expectNear(wall1[1], {100, 52, 0});
    const auto top = kqtest::polylineInStock(*p, members[2]);
    // The corner line joins the inner corner of the walls to the outer corner of the stock.
    expectNear(top[0], {5, 52, 0});
    expectNear(top[1], {0, 60, 0});
    const auto bottom = kqtest::polylineInStock(*p, members[3]);
    expectNear(bottom[0], {5 + t0, 52 - t1, -20});
    expectNear(bottom[1], {0, 60, -20});
}

TEST(WallPreview, EveryMaskCoversItsBandsWithQuadsInTheirOwnPlanes)
{
    const double ranges[4] = {5, 6, 7, 8}, tapers[4] = {0.1, 0.05, 0.2, 0.15};
    const double W = 100, D = 60;
    for (int mask = 1; mask < 16; ++mask) {
        SCOPED_TRACE(mask);
        Held<KQProject> p = kqtest::placedProject(kSize, kAt, 0, 0);
        int types[4];
        int walls = 0, corners = 0;
        for (int side = 0; side < 4; ++side) {
            types[side] = (mask >> side & 1) ? 1 : -1;
            walls += mask >> side & 1;
            // A corner is counted at a side when the side before it also has a wall; adding 3
            // modulo 4 makes side 3 the one before side 0. Mask 3 gives one corner and so 2 + 2 =
            // 4 members, mask 15 gives four corners and 12 members.
            corners += (mask >> side & 1) && (mask >> ((side + 3) % 4) & 1);
        }
        Held<PmComposit> lines = hold(p->CreateWallPolyline(kSize, kAt, types, ranges, tapers));
        EXPECT_EQ(kqtest::membersOf(lines.get()).size(), static_cast<std::size_t>(walls + 2 * corners));

        Held<PmComposit> bands = hold(p->CreateWallPolygonWithNormal(kSize, kAt, types, ranges, tapers));
        const auto members = kqtest::membersOf(bands.get());
        // 5 is sides 0 and 2, 10 is sides 1 and 3. Such walls do not touch and form two separate
        // bands; the walls of any other mask form one connected run.
        const bool opposite = mask == 5 || mask == 10;
        ASSERT_EQ(members.size(), opposite ? 2u : 1u);
        std::vector<kqtest::Quad> quads;
        for (PmGeom* m : members)
            for (const auto& q : kqtest::quadsInStock(*p, m))
                quads.push_back(q);
        // A band needs a cap at each open end. The closed ring of mask 15 has none, two separate
        // bands have four, and a single run has two. To these come a top quad and a wall quad for
        // each wall.
        const int caps = mask == 15 ? 0 : opposite ? 4 : 2;
        EXPECT_EQ(quads.size(), static_cast<std::size_t>(2 * walls + caps));

        // The top quads together cover the stock's top outside the open inside.
        const double x0 = (mask & 1) ? ranges[0] : 0, x1 = W - ((mask & 4) ? ranges[2] : 0);
        const double y0 = (mask & 8) ? ranges[3] : 0, y1 = D - ((mask & 2) ? ranges[1] : 0);
        double topArea = 0;
        for (const auto& q : quads) {
            // Each quad is flat, its normal a unit vector across it.
            EXPECT_NEAR(dot(q.normal, q.normal), 1.0, 1e-6);
            for (int k = 1; k < 4; ++k)
                EXPECT_NEAR(dot(q.normal, minus(q.v[k], q.v[0])), 0.0, 1e-4);
            // Picks the top quads: the tapers go up to 0.2, so a wall normal has a z of about 0.2
            // at most, and a cap is upright.
            if (q.normal[2] > 0.9999)
                topArea += horizontalArea(q);
        }
        // For mask 1 this is 6000 - 95 * 60 = 300. Quads that overlap or leave a gap at a corner
        // would change the sum.
        EXPECT_NEAR(topArea, W * D - (x1 - x0) * (y1 - y0), 1e-3);
    }
}

TEST(WallPreview, ProjectSettingsStandInForMissingArraysAndUnusedRangesDoNotMatter)
{
    Held<KQProject> p = kqtest::placedProject(kSize, kAt);
    const int types[4] = {-1, -1, 1, -1};
    const double ranges[4] = {1, 2, 3, 4}, tapers[4] = {0, 0, 0.1, 0};
    p->SetMillingConstraintType(types);
    p->SetMillingConstraintRange(ranges);
    p->SetMillingConstraintTaper(tapers);
    Held<PmComposit> stored = hold(p->CreateWallPolyline(kSize, kAt, nullptr, nullptr, nullptr));
    // Agrees with the stored ranges just for side 2, the one side with a wall, so both outlines
    // must be equal.
    const double otherRanges[4] = {30, 20, 3, 10};
    Held<PmComposit> given = hold(p->CreateWallPolyline(kSize, kAt, types, otherRanges, tapers));
    const auto a = kqtest::polylineInStock(*p, kqtest::membersOf(stored.get())[0]);
    const auto b = kqtest::polylineInStock(*p, kqtest::membersOf(given.get())[0]);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t n = 0; n < a.size(); ++n)
        expectNear(a[n], b[n]);
    // Side 2 is measured from the far edge, 100 - 3 = 97, and its outline starts at y = 60, the
    // opposite end from side 0.
    expectNear(a[0], {97, 60, 0});

    // Arrays preview settings that are not stored.
    const int both[4] = {1, -1, 1, -1};
    // Each null array is replaced on its own: the types come from the argument, the ranges and
    // tapers from the project. The stored types are not changed by the preview.
    Held<PmComposit> preview = hold(p->CreateWallPolyline(kSize, kAt, both, nullptr, nullptr));
    EXPECT_EQ(kqtest::membersOf(preview.get()).size(), 2u);
    int stillStored[4];
    p->GetMillingConstraintType(stillStored);
    EXPECT_EQ(stillStored[0], -1);
}

TEST(MillingHeights, RectanglesAroundTheStockAtEachGivenHeight)
{
    const double size[3] = {80, 120, 30}, at[3] = {0, 0, 0};
    Held<KQProject> p = kqtest::placedProject(size, at);
    // With neither height given the answer is null, unlike the empty composite for a project
    // without walls.
    EXPECT_EQ(p->CreateMillingHeightPolyline(size, at, nullptr, nullptr, 0.1), nullptr);
    EXPECT_EQ(p->CreateMillingHeightPolygon(size, at, nullptr, nullptr, 0.1), nullptr);

    const double top = -5, bottom = -25;
    Held<PmComposit> lines = hold(p->CreateMillingHeightPolyline(size, at, &top, &bottom, 0.1));
    const auto members = kqtest::membersOf(lines.get());
    ASSERT_EQ(members.size(), 2u);
    // The margin is the factor times the longer side, 0.1 * 120 = 12, and is used in both
    // directions, so x runs from -12 to 80 + 12 = 92.
    const std::vector<Xyz> expected{{-12, -12, -5}, {92, -12, -5}, {92, 132, -5}, {-12, 132, -5}, {-12, -12, -5}};
    const auto points = kqtest::polylineInStock(*p, members[0]);
    ASSERT_EQ(points.size(), 5u);
    for (std::size_t n = 0; n < 5; ++n)
        expectNear(points[n], expected[n]);
    EXPECT_NEAR(kqtest::polylineInStock(*p, members[1])[0][2], -25, 1e-5);

    // The offset origin raises the heights; the bottom quad leads the chain.
    const double origin[3] = {0, 0, 2};
    p->SetOffsetOrign(origin);
    // Heights count from the offset origin: -5 + 2 = -3 and -25 + 2 = -23. With factor 0 the quads
    // end at the edges of the stock.
    Held<PmComposit> bands = hold(p->CreateMillingHeightPolygon(size, at, &top, &bottom, 0.0));
    const auto quads = kqtest::quadsInStock(*p, kqtest::membersOf(bands.get())[0]);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].v[0][2], -23, 1e-5);
    EXPECT_NEAR(quads[1].v[0][2], -3, 1e-5);
    expectNear(quads[1].v[2], {80, 120, -3});
    expectNear(quads[0].normal, {0, 0, 1});

    // Heights are passed by pointer so that null can mean not given, which 0 could not express;
    // one height gives one rectangle.
    Held<PmComposit> onlyBottom = hold(p->CreateMillingHeightPolyline(size, at, nullptr, &bottom, 0.1));
    EXPECT_EQ(kqtest::membersOf(onlyBottom.get()).size(), 1u);
}
