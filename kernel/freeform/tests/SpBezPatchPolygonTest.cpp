// Patch polygonisation: division counts, quads into the class-wide list, compaction and
// filled-in normals, and refusal of resolutions and nets the counts cannot work with.
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpPolyg3v.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kCountConstant = 1.41421256;

int listSize(SpPolyg3v_list* head)
{
    int n = 0;
    for (SpPolyg3v_list* e = head; e != nullptr; e = e->next())
        ++n;
    return n;
}

// Area of a planar polygon of float vertices (normal first, then point).
double area(const SpPolyg3v& p)
{
    const SpPolyg3v_format* v = p.vertexData();
    double a[3] = {0, 0, 0};
    for (int i = 0; i < p.n(); ++i) {
        const SpPolyg3v_format& s = v[i];
        const SpPolyg3v_format& t = v[(i + 1) % p.n()];
        a[0] += s.y * t.z - s.z * t.y;
        a[1] += s.z * t.x - s.x * t.z;
        a[2] += s.x * t.y - s.y * t.x;
    }
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) / 2.0;
}

// A cubic net over [0, 3]^2 whose only bend is z = h at point (1, 0): second differences
// along u of largest L1 size 2h.
std::vector<double> bentNet(double h)
{
    std::vector<double> p;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            p.push_back(i);
            p.push_back(j);
            p.push_back(i == 1 && j == 0 ? h : 0.0);
        }
    }
    return p;
}

TEST(SpBezPatchPolygon, DivisionCountsFromSecondDifferences)
{
    const std::vector<double> p = bentNet(1.0);
    // v = 6 * 1.41421256 * M / 8 / tol with M = 2; the tolerance of v = 4 is exact.
    const double x = (4 - 2) * kCountConstant * (4 - 1) * 2.0 / 8.0;
    struct Case {
        double tol;
        int countU;
    } cases[] = {{x / 0.9, 1}, {x / 4.0, 2}, {x / 5.0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tol);
        int nu = 0, nw = 0;
        ASSERT_EQ(SpBezPatch::polygonPatchD3CalcDividingNo(p.data(), 4, 4, c.tol, &nu, &nw), 0);
        EXPECT_EQ(nu, c.countU);
    }
    // A bilinear parallelogram is one quad.
    const double flat[12] = {0, 0, 0, 0, 2, 0, 3, 1, 0, 3, 3, 0};
    int nu = 0, nw = 0;
    ASSERT_EQ(SpBezPatch::polygonPatchD3CalcDividingNo(flat, 2, 2, 1e-3, &nu, &nw), 0);
    EXPECT_EQ(nu, 1);
    EXPECT_EQ(nw, 1);
    ASSERT_EQ(SpBezPatch::polygonPatchD3CalcDividingNoAtParamc(flat, 2, 2, 0.5, &nu, &nw), 0);
    EXPECT_EQ(nu, 9); // L1 length 4 over 0.5, plus one
    EXPECT_EQ(nw, 5); // L1 length 2 over 0.5, plus one
}

TEST(SpBezPatchPolygon, RefusesResolutionsAndNetsWithoutLooping)
{
    const std::vector<double> p = bentNet(1.0);
    int nu = -7, nw = -7;
    for (double tol : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(tol);
        EXPECT_EQ(SpBezPatch::polygonPatchD3CalcDividingNo(p.data(), 4, 4, tol, &nu, &nw), SpBezPatch::kBadResolution);
        EXPECT_EQ(SpBezPatch::setPolygonResol(tol), SpBezPatch::kBadResolution);
    }
    EXPECT_EQ(nu, -7);
    std::vector<double> broken = p;
    broken[20] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(SpBezPatch::polygonPatchD3CalcDividingNo(broken.data(), 4, 4, 0.01, &nu, &nw), SpBezPatch::kBadPoints);
    std::vector<double> tall(3 * 17 * 2, 0.0);
    EXPECT_EQ(SpBezPatch::polygonPatchD3CalcDividingNo(tall.data(), 17, 2, 0.01, &nu, &nw), SpBezPatch::kBadOrder);
    // A resolution far below the patch's bend stops at the division cap.
    ASSERT_EQ(SpBezPatch::polygonPatchD3CalcDividingNo(p.data(), 4, 4, 1e-300, &nu, &nw), 0);
    EXPECT_EQ(nu, SpBezPatch::kMaxDivisions);
}

TEST(SpBezPatchPolygon, CompactionAndFilledNormals)
{
    SpBezPatch::clearPolygonList();
    const double pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const double normals[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const int good[4] = {1, 1, 1, 1}, failed[4] = {0, 0, 0, 0};
    ASSERT_EQ(SpBezPatch::polygonSet(4, pts, normals, good, nullptr, nullptr), 0);
    SpPolyg3v_list* list = SpBezPatch::getPolygonList();
    ASSERT_EQ(listSize(list), 1);
    EXPECT_EQ(list->polygonData().n(), 3); // the repeated corner is dropped

    const double quad[4][3] = {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}; // clockwise from +z
    SpBezPatch::polygonSet(4, quad, normals, failed, nullptr, nullptr);
    ASSERT_EQ(listSize(list), 2);
    const SpPolyg3v& filled = list->next()->polygonData();
    ASSERT_EQ(filled.n(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(filled.vertexData()[i].nz, -1.0f); // the loop's own plane normal
        EXPECT_EQ(filled.vertexData()[i].nx, 0.0f);
    }
    // A loop whose corners all coincide never reaches the list; an open region waits.
    const double same[4][3] = {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}};
    SpBezPatch::polygonSet(4, same, normals, good, nullptr, nullptr);
    const char more = 1;
    SpBezPatch::polygonSet(4, pts, normals, good, nullptr, &more);
    EXPECT_EQ(listSize(list), 2);
    SpBezPatch::clearPolygonList();
    EXPECT_EQ(SpBezPatch::getPolygonList(), nullptr);
    EXPECT_EQ(listSize(list), 2); // the finished list stays its owner's
    SpPolyg3v_list::deleteList(list);
}

TEST(SpBezPatchPolygon, FlatAndCurvedPatchesBecomeQuadsOnTheSurface)
{
    std::vector<double> net;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            net.push_back(10.0 * i / 3.0);
            net.push_back(10.0 * j / 3.0);
            net.push_back(0.0);
        }
    }
    const int type[2] = {0, 0};
    const int navel[2][2] = {};
    const double knots[2] = {0, 1};
    SpBezPatch flat;
    ASSERT_EQ(flat.initialize(type, navel, 4, 4, net.data(), 1, 1, knots, knots), 0);
    int status = 9;
    SpPolyg3v_list* list = flat.surfaceToPolygon(0.01, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(listSize(list), 1);
    EXPECT_NEAR(area(list->polygonData()), 100.0, 1e-9);
    SpPolyg3v_list::deleteList(list);

    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            net[3 * (4 * i + j) + 2] = 0.4 * (i - 1.5) * (j - 1.5);
    }
    SpBezPatch saddle;
    ASSERT_EQ(saddle.initialize(type, navel, 4, 4, net.data(), 1, 1, knots, knots), 0);
    list = saddle.surfaceToPolygon(0.01, &status);
    EXPECT_EQ(status, 0);
    const int quads = listSize(list);
    EXPECT_GT(quads, 16);
    double total = 0.0;
    for (SpPolyg3v_list* e = list; e != nullptr; e = e->next()) {
        total += area(e->polygonData());
        for (int i = 0; i < e->polygonData().n(); ++i) {
            const SpPolyg3v_format& v = e->polygonData().vertexData()[i];
            EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-6);
        }
    }
    EXPECT_GT(total, 100.0); // a saddle over the square has more area than the square
    SpPolyg3v_list::deleteList(list);

    EXPECT_EQ(saddle.surfaceToPolygon(0.0, &status), nullptr);
    EXPECT_EQ(status, SpBezPatch::kBadResolution);
}

} // namespace
