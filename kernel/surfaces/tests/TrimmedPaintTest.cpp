// A trimmed surface painted end to end: loops into a region, cleaning and nesting, cells
// clipped (quartered above 32 faces or when a painted face has a hole), faces painted into the
// patch class's polygon list. Checked on a flat patch against the exact trimmed area and on a
// saddle against an independent quadrature of its area and the outside modeller's mesh.
#include "kernel/model/PmPCset.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/tests/TrimLoops.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpPolyg3v.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
using Loop = std::vector<std::array<double, 2>>;

// A trimmed surface over the net with the loops (each a closed polygon in (u, w)).
PmBezSurf* trimmedSurface(const std::vector<double>& net, const std::vector<Loop>& loops)
{
    auto* face = new PmFace();
    for (const Loop& loop : loops) {
        std::vector<kqtest::Uw> corners(loop.begin(), loop.end());
        face->addPCurve(kqtest::polygonLoop<PmLoop>(corners));
    }
    const double knots[2] = {0.0, 1.0};
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    auto* surface = new PmBezSurf(type, navel, 4, 4, net.data(), 1, 1, knots, knots, face);
    surface->ref();
    return surface;
}

std::vector<double> bicubic(double bend)
{
    std::vector<double> net;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            net.push_back(10.0 * i / 3.0);
            net.push_back(10.0 * j / 3.0);
            net.push_back(bend * (i - 1.5) * (j - 1.5));
        }
    }
    return net;
}

Loop square()
{
    return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
}

Loop circle(double r, bool counterClockwise)
{
    Loop c;
    for (int k = 0; k < 64; ++k) {
        const double a = (counterClockwise ? 1 : -1) * 2 * kPi * k / 64;
        c.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    return c;
}

struct Painted {
    double area = 0.0;
    int count = 0;
    int inHole = 0;
    bool convex = true;
    int up = 0, down = 0;
};

Painted survey(SpPolyg3v_list* list)
{
    Painted s;
    for (SpPolyg3v_list* e = list; e != nullptr; e = e->next()) {
        const SpPolyg3v& poly = e->polygonData();
        const SpPolyg3v_format* v = poly.vertexData();
        const int n = poly.n();
        double a[3] = {0, 0, 0}, cx = 0, cy = 0;
        for (int i = 0; i < n; ++i) {
            const SpPolyg3v_format& s0 = v[i];
            const SpPolyg3v_format& s1 = v[(i + 1) % n];
            const SpPolyg3v_format& s2 = v[(i + 2) % n];
            a[0] += double(s0.y) * s1.z - double(s0.z) * s1.y;
            a[1] += double(s0.z) * s1.x - double(s0.x) * s1.z;
            a[2] += double(s0.x) * s1.y - double(s0.y) * s1.x;
            const double e1[3] = {double(s1.x) - s0.x, double(s1.y) - s0.y, double(s1.z) - s0.z};
            const double e2[3] = {double(s2.x) - s1.x, double(s2.y) - s1.y, double(s2.z) - s1.z};
            const double turn = (e1[1] * e2[2] - e1[2] * e2[1]) * s1.nx + (e1[2] * e2[0] - e1[0] * e2[2]) * s1.ny +
                                (e1[0] * e2[1] - e1[1] * e2[0]) * s1.nz;
            if (turn < -1e-9)
                s.convex = false;
            cx += s0.x / n;
            cy += s0.y / n;
            if (s0.nz > 0.999f)
                ++s.up;
            if (s0.nz < -0.999f)
                ++s.down;
        }
        s.area += std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) / 2.0;
        if (std::hypot(cx - 5, cy - 5) < 2 * std::cos(kPi / 64) - 1e-6)
            ++s.inHole;
        ++s.count;
    }
    return s;
}

TEST(TrimmedPaint, FlatPatchWithAClockwiseHole)
{
    PmBezSurf* surface = trimmedSurface(bicubic(0.0), {square(), circle(0.2, false)});
    SpPolyg3v_list* list = surface->paintPolygon(0.5, 1);
    ASSERT_NE(list, nullptr);
    const Painted s = survey(list);
    // 64-gon of radius 2 in model units: 32 * 4 * sin(2pi / 64). The display list keeps
    // single-precision vertices, which bounds the agreement.
    EXPECT_NEAR(s.area, 100.0 - 12.5461939622, 2e-6) << s.count;
    EXPECT_TRUE(s.convex);
    EXPECT_EQ(s.inHole, 0);
    EXPECT_TRUE(s.up == 0 || s.down == 0);
    EXPECT_GT(s.up + s.down, 0);
    SpPolyg3v_list::deleteList(list);
    surface->unref();
}

TEST(TrimmedPaint, ACounterClockwiseInnerLoopPaintsWhatItsDirectionSays)
{
    PmBezSurf* surface = trimmedSurface(bicubic(0.0), {square(), circle(0.2, true)});
    SpPolyg3v_list* list = surface->paintPolygon(0.5, 0);
    ASSERT_NE(list, nullptr);
    const Painted s = survey(list);
    // In cells crossed by the loop the side on its left (the disc) is painted.
    EXPECT_GT(s.inHole, 0);
    EXPECT_TRUE(s.convex);
    SpPolyg3v_list::deleteList(list);
    surface->unref();
}

// Surface area of the patch over a triangle of parameters by Gauss points on the collapsed
// square, and over the unit square.
double jacobian(const std::vector<double>& net, double u, double w)
{
    double t[3 * 4];
    pm_bezier_patch__derivatives(net.data(), 4, 4, u, w, t, 1, 1);
    const double* su = t + 3 * 2;
    const double* sw = t + 3 * 1;
    const double c[3] = {su[1] * sw[2] - su[2] * sw[1], su[2] * sw[0] - su[0] * sw[2], su[0] * sw[1] - su[1] * sw[0]};
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

double gaussArea(const std::vector<double>& net, const Loop& hole)
{
    const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    const double wt[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                          0.2369268850561891};
    double full = 0.0;
    const int cells = 16;
    for (int a = 0; a < cells; ++a) {
        for (int b = 0; b < cells; ++b) {
            for (int i = 0; i < 5; ++i) {
                for (int j = 0; j < 5; ++j) {
                    const double u = (a + (x[i] + 1) / 2) / cells, w = (b + (x[j] + 1) / 2) / cells;
                    full += wt[i] * wt[j] / 4 / (cells * cells) * jacobian(net, u, w);
                }
            }
        }
    }
    double cut = 0.0;
    for (size_t k = 0; k < hole.size(); ++k) {
        const auto& p1 = hole[k];
        const auto& p2 = hole[(k + 1) % hole.size()];
        const double det = std::fabs((p1[0] - 0.5) * (p2[1] - 0.5) - (p1[1] - 0.5) * (p2[0] - 0.5));
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                const double s = (x[i] + 1) / 2, t = (x[j] + 1) / 2;
                const double l1 = s * (1 - t), l2 = s * t; // collapsed square onto the triangle
                const double u = 0.5 + l1 * (p1[0] - 0.5) + l2 * (p2[0] - 0.5);
                const double w = 0.5 + l1 * (p1[1] - 0.5) + l2 * (p2[1] - 0.5);
                cut += wt[i] * wt[j] / 4 * s * det * jacobian(net, u, w);
            }
        }
    }
    return full - cut;
}

// Area of the outside modeller's mesh of the patch trimmed by the loops, at deflection 0.01.
double modellerArea(const std::vector<double>& net, const std::vector<Loop>& loops)
{
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double* q = net.data() + 3 * (4 * i + j);
            poles.SetValue(i + 1, j + 1, gp_Pnt(q[0], q[1], q[2]));
        }
    }
    Handle(Geom_BezierSurface) surface = new Geom_BezierSurface(poles);
    auto wire = [&](const Loop& loop) {
        BRepBuilderAPI_MakeWire w;
        for (size_t k = 0; k < loop.size(); ++k) {
            const auto& a = loop[k];
            const auto& b = loop[(k + 1) % loop.size()];
            Handle(Geom2d_TrimmedCurve) seg = GCE2d_MakeSegment(gp_Pnt2d(a[0], a[1]), gp_Pnt2d(b[0], b[1]));
            w.Add(BRepBuilderAPI_MakeEdge(seg, surface));
        }
        return w.Wire();
    };
    BRepBuilderAPI_MakeFace face(surface, wire(loops[0]));
    for (size_t i = 1; i < loops.size(); ++i)
        face.Add(wire(loops[i]));
    TopoDS_Face f = face.Face();
    BRepLib::BuildCurves3d(f);
    BRepMesh_IncrementalMesh mesh(f, 0.01);
    TopLoc_Location location;
    Handle(Poly_Triangulation) triangles = BRep_Tool::Triangulation(f, location);
    double area = 0.0;
    for (int t = 1; t <= triangles->NbTriangles(); ++t) {
        int a, b, c;
        triangles->Triangle(t).Get(a, b, c);
        const gp_Vec u(triangles->Node(a), triangles->Node(b)), v(triangles->Node(a), triangles->Node(c));
        area += u.Crossed(v).Magnitude() / 2.0;
    }
    return area;
}

// Largest distance along z of the polygons' vertices and edge midpoints from the saddle
// z = bend (0.3 x - 1.5)(0.3 y - 1.5) (the net's z is bend (i - 1.5)(j - 1.5) over x, y linear in
// u, w); a bound of their distance from the surface.
double largestDeviation(SpPolyg3v_list* list, double bend)
{
    double worst = 0.0;
    auto off = [&](double x, double y, double z) { return std::fabs(z - bend * (0.3 * x - 1.5) * (0.3 * y - 1.5)); };
    for (SpPolyg3v_list* e = list; e != nullptr; e = e->next()) {
        const SpPolyg3v& poly = e->polygonData();
        const SpPolyg3v_format* v = poly.vertexData();
        for (int i = 0; i < poly.n(); ++i) {
            const SpPolyg3v_format& a = v[i];
            const SpPolyg3v_format& b = v[(i + 1) % poly.n()];
            worst = std::max(worst, off(a.x, a.y, a.z));
            worst = std::max(worst, off((double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2, (double(a.z) + b.z) / 2));
        }
    }
    return worst;
}

TEST(TrimmedPaint, SaddleAgainstQuadratureAndTheOutsideModeller)
{
    constexpr double kResolution = 0.01;
    const std::vector<double> net = bicubic(0.8);
    const Loop hole = circle(0.2, false);
    PmBezSurf* surface = trimmedSurface(net, {square(), hole});
    SpPolyg3v_list* list = surface->paintPolygon(kResolution, 1);
    ASSERT_NE(list, nullptr);
    const Painted s = survey(list);
    EXPECT_NEAR(s.area / gaussArea(net, hole), 1.0, 1e-3);
    EXPECT_NEAR(s.area / modellerArea(net, {square(), hole}), 1.0, 1e-3);
    EXPECT_EQ(s.inHole, 0);
    EXPECT_LE(largestDeviation(list, 0.8), kResolution);
    SpPolyg3v_list::deleteList(list);
    surface->unref();
}

} // namespace
