// Arcs of cutter-location data: records, principal planes, angles and boxes.
#include "kernel/values/SpArcCL.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.141592653589793;

// A record: header cell, direction, plane, end point, centre, normal.
void fillRecord(std::int32_t* cells, int direction, int plane, const float (&f)[9])
{
    cells[0] = 77;
    cells[SpArcCL::kDirectionCell] = direction;
    cells[SpArcCL::kPlaneCell] = plane;
    for (int i = 0; i < 9; ++i)
        cells[SpArcCL::kEndCell + i] = std::bit_cast<std::int32_t>(f[i]);
}

TEST(SpArcCL, GeneralPlaneRecordsResolveInPlace)
{
    std::int32_t cells[SpArcCL::kRecordCells];
    fillRecord(cells, 1, 3, {0, 1, 0, 0, 0, 0, 0, 0, -1});
    const SpArcCL arc(SpCoord3(1, 0, 0), cells);
    EXPECT_EQ(cells[SpArcCL::kPlaneCell], 0);
    EXPECT_EQ(cells[SpArcCL::kDirectionCell], 0);
    EXPECT_EQ(std::bit_cast<float>(cells[SpArcCL::kNormalCell + 2]), 1.0f);
    EXPECT_EQ(cells[0], 77);
    EXPECT_EQ(arc.plane(), 0);
    EXPECT_EQ(arc.direction(), 0);
    EXPECT_NEAR(arc.angle(), 3 * kPi / 2, 1e-12);

    struct Case {
        float n[3];
        int plane;
    } cases[] = {{{1, 1, 0}, 0}, {{-2, 1, 0}, 2}, {{0, 3, 1}, 1}, {{0, 0, 0}, 0}};
    for (const Case& c : cases) {
        int direction = 1, plane = 3;
        float n[3] = {c.n[0], c.n[1], c.n[2]};
        ca_arc__principal_plane(&direction, &plane, n);
        EXPECT_EQ(plane, c.plane);
    }
}

TEST(SpArcCL, SenseAnglesAndPlanes)
{
    float quarter[9] = {0, 1, 0, 0, 0, 0, 0, 0, 1};
    const SpArcCL ccw(SpCoord3(1, 0, 0), 1, 0, quarter);
    EXPECT_NEAR(ccw.angle(), kPi / 2, 1e-12);
    SpCoord3 p;
    ccw.angleP(kPi / 2, p);
    EXPECT_NEAR(p.ycd(), 1.0, 1e-15);
    const SpArcCL cw(SpCoord3(1, 0, 0), 0, 0, quarter);
    EXPECT_NEAR(cw.angle(), 3 * kPi / 2, 1e-12);

    float flipped[9] = {0, 1, 0, 0, 0, 0, 0, 0, -1}; // components sum below 0
    SpArcCL toggled;
    toggled.initData(SpCoord3(1, 0, 0), 1, 0, flipped);
    EXPECT_EQ(toggled.direction(), 0);
    EXPECT_EQ(toggled.normal().zcd(), 1.0);

    float full[9] = {2, 0, 0, 0, 0, 0, 0, 0, 1};
    const SpArcCL circle(SpCoord3(2, 0, 0), 1, 0, full);
    EXPECT_EQ(circle.isFull(), 1);
    EXPECT_NEAR(circle.length(), 4 * kPi, 1e-12);

    float zx[9] = {0, 0, 1, 0, 0, 0, 0, 1, 0};
    const SpArcCL inZx(SpCoord3(0, 0, 1), 1, 1, zx);
    inZx.angleP(0, p);
    EXPECT_NEAR(p.zcd(), 1.0, 1e-15);
    float yz[9] = {0, 1, 0, 0, 0, 0, 1, 0, 0};
    const SpArcCL inYz(SpCoord3(0, 1, 0), 1, 2, yz);
    inYz.angleP(0, p);
    EXPECT_NEAR(p.ycd(), 1.0, 1e-15);

    SpArcCL back = ccw;
    back.reverseDirection();
    EXPECT_EQ(back.direction(), 0);
    EXPECT_NEAR(back.angle(), kPi / 2, 1e-12);
    EXPECT_NEAR(back.startP().ycd(), 1.0, 1e-12);
}

TEST(SpArcCL, CorrectOriginOnTheBisector)
{
    SpCoord3 origin(5, 5, 0);
    EXPECT_EQ(SpArcCL::correctOrigin(SpCoord3(0, 0, 0), SpCoord3(2, 0, 0), origin, SpCoord3(0, 0, 1), 1), 0);
    EXPECT_NEAR(origin.xcd(), 1.0, 1e-15);
    EXPECT_NEAR(origin.ycd(), 0.0, 1e-15);
    origin.set(1, 3, 0);
    EXPECT_EQ(SpArcCL::correctOrigin(SpCoord3(0, 0, 0), SpCoord3(2, 0, 0), origin, SpCoord3(0, 0, 1), 2), 1);
    EXPECT_NEAR(origin.ycd(), std::sqrt(3.0), 1e-12); // the candidate nearer the old origin
}

TEST(SpArcCL, Boxes)
{
    struct Case {
        double s[2], e[2];
        double min[2], max[2];
    } cases[] = {
        {{1, 0}, {0, 1}, {0, 0}, {1, 1}},
        {{0, 1}, {1, 0}, {-1, -1}, {1, 1}},
        {{0.8, 0.6}, {0.6, 0.8}, {0.6, 0.6}, {0.8, 0.8}},
        {{0.6, 0.8}, {0.8, 0.6}, {-1, -1}, {1, 1}},
        {{-1, 0}, {1, 0}, {-1, -1}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s[0] << "," << c.s[1] << " -> " << c.e[0] << "," << c.e[1]);
        double lo[2], hi[2];
        EXPECT_EQ(ca_arc__box_2d(c.s[0], c.s[1], c.e[0], c.e[1], 0, 0, lo, hi), 1);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(lo[i], c.min[i], 1e-15);
            EXPECT_NEAR(hi[i], c.max[i], 1e-15);
        }
    }
    double bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    const double start[3] = {5, 5, 1};
    const float end[3] = {5, 5, 1}, centre[3] = {5, 5, 0};
    testing::internal::CaptureStdout();
    EXPECT_EQ(CaArc::getBox(start, 1, 7, end, centre, bmin, bmax), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CaArc::getBox iplane=7\n");
    EXPECT_EQ(bmax[0], 0.0);
    // Plane 1 (z, x): a full circle in the ZX plane widens x and z only.
    CaArc::getBox(start, 0, 1, end, centre, bmin, bmax);
    EXPECT_NEAR(bmin[2], -1.0, 1e-12);
    EXPECT_NEAR(bmax[0], 6.0, 1e-12);
    EXPECT_EQ(bmin[1], 0.0);
    EXPECT_EQ(bmax[1], 0.0);
}

} // namespace
