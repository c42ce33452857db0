// Arcs of cutter-location data: records, principal planes, angles and boxes.
#include "kernel/values/SpArcCL.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Boxes of counter-clockwise arcs against a dense sampling of the arc: ends on the axes, either
// side of an axis, both in one quadrant the short and the long way round, a sliver next to the
// -u and +u axes whose ends share their u to the last bit, a half circle and a whole one. The box
// holds every sample and is no larger than the sampling's spacing allows; the same arcs run
// clockwise through CaArc::getBox in each principal plane give the same box.
TEST(SpArcCL, BoxesAgainstSampling)
{
    const struct {
        const char* name;
        double su, sv, eu, ev;
    } cases[] = {
        {"+u to +v", 1, 0, 0, 1},
        {"+v to +u", 0, 1, 1, 0},
        {"-v to -u", 0, -1, -1, 0},
        {"-u to -v", -1, 0, 0, -1},
        {"across +u", 0.8, -0.6, 0.8, 0.6},
        {"across -u the long way", -0.8, -0.6, -0.8, 0.6},
        {"one quadrant, short", 0.8, 0.6, 0.6, 0.8},
        {"one quadrant, long", -0.6, -0.8, -0.8, -0.6},
        {"sliver at -u, the long way", -1, 1e-6, -1, 2e-6},
        {"sliver at -u, short", -1, 2e-6, -1, 1e-6},
        {"sliver below -u, the long way", -1, -2e-6, -1, -1e-6},
        {"sliver at +u, the long way", 1, 2e-6, 1, 1e-6},
        {"half circle", -1, 0, 1, 0},
        {"whole", 0.6, 0.8, 0.6, 0.8},
    };
    const double cu = 3, cv = -2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double su = cu + c.su, sv = cv + c.sv, eu = cu + c.eu, ev = cv + c.ev;
        const double radius = std::hypot(c.su, c.sv);
        const double a0 = std::atan2(c.sv, c.su);
        double sweep = std::atan2(c.su * c.ev - c.sv * c.eu, c.su * c.eu + c.sv * c.ev);
        if (std::fabs(c.su - c.eu) + std::fabs(c.sv - c.ev) < 1e-9)
            sweep = 2 * kPi;
        else if (sweep < 0.0)
            sweep += 2 * kPi;
        double lo[2] = {std::min(su, eu), std::min(sv, ev)}, hi[2] = {std::max(su, eu), std::max(sv, ev)};
        constexpr int kSamples = 20000;
        for (int i = 0; i <= kSamples; ++i) {
            const double a = a0 + sweep * i / kSamples;
            const double p[2] = {cu + radius * std::cos(a), cv + radius * std::sin(a)};
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        const double slack = 2 * radius * sweep / kSamples + 1e-9;
        double min[2], max[2];
        ca_arc__box_2d(su, sv, eu, ev, cu, cv, min, max);
        for (int k = 0; k < 2; ++k) {
            EXPECT_LE(min[k], lo[k] + 1e-9);
            EXPECT_GE(max[k], hi[k] - 1e-9);
            EXPECT_GE(min[k], lo[k] - slack);
            EXPECT_LE(max[k], hi[k] + slack);
        }
        for (int plane = 0; plane < 3; ++plane) {
            const int u = plane == 1 ? 2 : (plane == 2 ? 1 : 0), v = plane == 1 ? 0 : (plane == 2 ? 2 : 1);
            double start[3] = {7, 7, 7};
            float end[3] = {7, 7, 7}, centre[3] = {7, 7, 7};
            start[u] = eu, start[v] = ev; // clockwise from e to s is the arc above
            end[u] = static_cast<float>(su), end[v] = static_cast<float>(sv);
            centre[u] = static_cast<float>(cu), centre[v] = static_cast<float>(cv);
            double bmin[3] = {1e300, 1e300, 1e300}, bmax[3] = {-1e300, -1e300, -1e300};
            CaArc::getBox(start, 0, plane, end, centre, bmin, bmax);
            EXPECT_EQ(bmin[3 - u - v], 1e300) << "plane " << plane;
            EXPECT_NEAR(bmin[u], min[0], 1e-5) << "plane " << plane;
            EXPECT_NEAR(bmax[v], max[1], 1e-5) << "plane " << plane;
        }
    }
}

// Arcs built from records in each principal plane, either sense, a normal given either way up,
// ends either side of the angle 0, a half circle, a sliver and a whole circle: the arc starts at
// its start point, ends at its end point, and sweeps the angle that runs right-handed about the
// record's normal from start to end for direction 1 (left-handed for 0).
TEST(SpArcCL, RecordsSweepAboutTheirNormal)
{
    const struct {
        const char* name;
        double a0, a1; // polar angles of the start and end in the plane's (u, v)
    } shapes[] = {
        {"quarter", 0.3, 0.3 + kPi / 2},
        {"over the angle 0", 2 * kPi - 0.4, 0.5},
        {"half", 1.0, 1.0 + kPi},
        {"sliver", 2.0, 2.0 + 1e-4},
        {"whole", 0.7, 0.7},
    };
    const double centre[3] = {1.5, -2.0, 0.25}, radius = 4.0;
    for (const auto& shape : shapes) {
        for (int plane = 0; plane < 3; ++plane) {
            const int u = plane == 1 ? 2 : (plane == 2 ? 1 : 0), v = plane == 1 ? 0 : (plane == 2 ? 2 : 1);
            const int w = 3 - u - v;
            for (const double up : {1.0, -1.0}) {
                for (int direction = 0; direction < 2; ++direction) {
                    for (const int code : {plane, 3}) {
                        SCOPED_TRACE(testing::Message() << shape.name << " plane " << plane << " code " << code
                                                        << " normal " << up << " direction " << direction);
                        double s[3] = {centre[0], centre[1], centre[2]};
                        float data[9] = {};
                        s[u] += radius * std::cos(shape.a0), s[v] += radius * std::sin(shape.a0);
                        for (int k = 0; k < 3; ++k)
                            data[k] = static_cast<float>(centre[k]), data[3 + k] = data[k];
                        data[u] = static_cast<float>(centre[u] + radius * std::cos(shape.a1));
                        data[v] = static_cast<float>(centre[v] + radius * std::sin(shape.a1));
                        data[6 + w] = static_cast<float>(up);
                        const SpCoord3 start(s[0], s[1], s[2]);
                        const SpCoord3 end(data[0], data[1], data[2]);
                        const SpArcCL arc(start, direction, code, data);
                        EXPECT_EQ(arc.plane(), plane);
                        EXPECT_LT(arc.startP().distance(start), 1e-9);
                        EXPECT_LT(arc.endP().distance(end), 1e-5);
                        // Right-handed angle about +axis w from start to end, from the points.
                        const double du0 = s[u] - centre[u], dv0 = s[v] - centre[v];
                        const double du1 = data[u] - centre[u], dv1 = data[v] - centre[v];
                        double turn = std::atan2(du0 * dv1 - dv0 * du1, du0 * du1 + dv0 * dv1) * up;
                        if (turn < 0.0)
                            turn += 2 * kPi;
                        if (shape.a0 == shape.a1)
                            turn = 2 * kPi;
                        else if (direction == 0)
                            turn = 2 * kPi - turn;
                        EXPECT_NEAR(arc.angle(), turn, 1e-5);
                        EXPECT_NEAR(arc.length(), turn * radius, 4e-5);
                    }
                }
            }
        }
    }
}

} // namespace
