// Tessellation of a trimmed surface: a 16 x 16 grid of bicubic patches trimmed by an outer loop
// and 20 circular holes, painted at 0.01 by the trimmed surface, against the outside modeller's
// BRepMesh_IncrementalMesh on the equivalent face (the same poles as a piecewise-Bezier
// B-spline surface, the same cubic loops as 2-D Bezier edges) at deflection 0.01, in the same
// run. Each side reports its triangle count and area, the relative area difference between the
// two, and its relative error against a reference area: the modeller's mesh at deflection
// 0.0003, computed once.
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmPCset.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/values/SpPolyg3v.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Builds one trimmed wavy surface in two representations from the same poles and loops, meshes
// both at the same deflection, and compares triangle counts and areas. workload() creates both
// representations once, at the first call, and every later mesh starts from them. kernelOnce() and
// modellerOnce() each reduce a tessellation to a Mesh, and their cost includes that summing. After
// its timed loop, each benchmark meshes both sides again and passes the results to report(), which
// also obtains the reference area.
constexpr int kPatches = 16;
// Neighbouring patches share their border poles, so 16 patches need 3 * 16 + 1 = 49 poles per
// direction, not 64.
constexpr int kSide = 3 * kPatches + 1; // poles per direction
constexpr double kDeflection = 0.01;
constexpr double kPi = 3.141592653589793;

double height(double x, double y)
{
    return 0.8 * std::sin(0.4 * x) * std::cos(0.3 * y);
}

// A closed chain of cubic segments in (u, w): 3 k + 1 points.
using Chain = std::vector<std::array<double, 2>>;

// Circle of four cubic quarters, clockwise (a hole) unless asked otherwise.
Chain circle(double cx, double cy, double r, bool counterClockwise)
{
    // The handle length: each quarter's inner control points lie this far from its ends along the
    // tangents. Multiplying the tangents by s makes them follow the direction of travel.
    const double k = 0.5522847498307936 * r;
    const double s = counterClockwise ? 1.0 : -1.0;
    Chain c;
    for (int q = 0; q < 4; ++q) {
        const double a0 = s * kPi / 2 * q, a1 = s * kPi / 2 * (q + 1);
        const double p0[2] = {cx + r * std::cos(a0), cy + r * std::sin(a0)};
        const double p3[2] = {cx + r * std::cos(a1), cy + r * std::sin(a1)};
        const double t0[2] = {-std::sin(a0) * s, std::cos(a0) * s}, t1[2] = {-std::sin(a1) * s, std::cos(a1) * s};
        // Later quarters start at the point the previous one ended on, so only the first pushes
        // its start: 1 + 4 * 3 = 13 points.
        if (q == 0)
            c.push_back({p0[0], p0[1]});
        c.push_back({p0[0] + k * t0[0], p0[1] + k * t0[1]});
        c.push_back({p3[0] - k * t1[0], p3[1] - k * t1[1]});
        c.push_back({p3[0], p3[1]});
    }
    return c;
}

// The outer loop: the square [0.01, 0.99]² as four straight cubic segments.
Chain outerSquare()
{
    const double a = 0.01, b = 0.99;
    const double corners[5][2] = {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}};
    Chain c = {{a, a}};
    for (int i = 0; i < 4; ++i) {
        for (int k = 1; k <= 3; ++k) {
            // The difference is a double, so k / 3 does not truncate. Inner points at exact thirds
            // make each side run at constant speed.
            c.push_back({corners[i][0] + (corners[i + 1][0] - corners[i][0]) * k / 3,
                         corners[i][1] + (corners[i + 1][1] - corners[i][1]) * k / 3});
        }
    }
    return c;
}

// The outer loop must come first, since workload() makes the modeller's face from element 0 and
// adds the rest as holes. Centres are at least 0.2 apart and the radius is 0.06, so the holes
// neither touch each other nor reach the square; in u they span 0.04 to 0.96.
std::vector<Chain> loops()
{
    std::vector<Chain> all = {outerSquare()};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j)
            all.push_back(circle(0.1 + 0.2 * i, 0.125 + 0.25 * j, 0.06, false));
    }
    return all;
}

// Expands the chain to four points per segment, repeating each shared joint: 13 chain points
// become 4 * 4 = 16, with a zero third coordinate. The knots are spread evenly over 0 to 1, here
// 0, 0.25, 0.5, 0.75, 1.
PmBezier* chainCurve(const Chain& c)
{
    const int segments = static_cast<int>(c.size() - 1) / 3;
    std::vector<double> points, knots;
    for (int s = 0; s < segments; ++s) {
        for (int i = 0; i < 4; ++i)
            points.insert(points.end(), {c[3 * s + i][0], c[3 * s + i][1], 0.0});
    }
    for (int s = 0; s <= segments; ++s)
        knots.push_back(static_cast<double>(s) / segments);
    return new PmBezier(4, segments, knots.data(), points.data(), 1);
}

// The face is a light TopoDS handle whose copies share the underlying shape; modellerOnce()
// depends on this.
struct Workload {
    PmBezSurf* surface = nullptr;
    TopoDS_Face face;
};

const Workload& workload()
{
    static const Workload w = [] {
        Workload r;
        std::vector<double> poles(3 * kSide * kSide);
        for (int i = 0; i < kSide; ++i) {
            for (int j = 0; j < kSide; ++j) {
                // Row-major with i (the u direction) outermost. Both the patch nets and the
                // modeller's grid read this layout. Poles are spaced 1/3 apart, so x and y run
                // from 0 to 16 and are linear in u and w.
                double* p = poles.data() + 3 * (i * kSide + j);
                p[0] = i / 3.0;
                p[1] = j / 3.0;
                p[2] = height(p[0], p[1]);
            }
        }
        // The kernel's patches: patch (pu, pw) takes poles 3 pu .. 3 pu + 3 by 3 pw .. 3 pw + 3.
        std::vector<double> nets, knots;
        for (int pu = 0; pu < kPatches; ++pu) {
            for (int pw = 0; pw < kPatches; ++pw) {
                for (int i = 0; i < 4; ++i) {
                    for (int j = 0; j < 4; ++j) {
                        // Patch (1, 0) at i = 0 reads row 3, the same row patch (0, 0) reads at i
                        // = 3, so adjacent patches meet without gaps.
                        const double* p = poles.data() + 3 * ((3 * pu + i) * kSide + 3 * pw + j);
                        nets.insert(nets.end(), p, p + 3);
                    }
                }
            }
        }
        for (int k = 0; k <= kPatches; ++k)
            knots.push_back(static_cast<double>(k) / kPatches);
        auto* face = new PmFace();
        for (const Chain& c : loops()) {
            auto* loop = new PmLoop();
            loop->addPCurve(chainCurve(c));
            face->addPCurve(loop);
        }
        const int type[2] = {0, 0};
        const int navel[2][2] = {{0, 0}, {0, 0}};
        r.surface = new PmBezSurf(type, navel, 4, 4, nets.data(), kPatches, kPatches, knots.data(), knots.data(), face);
        r.surface->ref();

        // The modeller's face: the same poles, knots of multiplicity 3 inside.
        TColgp_Array2OfPnt grid(1, kSide, 1, kSide);
        for (int i = 0; i < kSide; ++i) {
            for (int j = 0; j < kSide; ++j) {
                const double* p = poles.data() + 3 * (i * kSide + j);
                grid.SetValue(i + 1, j + 1, gp_Pnt(p[0], p[1], p[2]));
            }
        }
        TColStd_Array1OfReal kv(1, kPatches + 1);
        TColStd_Array1OfInteger mult(1, kPatches + 1);
        for (int k = 0; k <= kPatches; ++k) {
            kv.SetValue(k + 1, static_cast<double>(k) / kPatches);
            // The multiplicities must sum to poles + degree + 1: 4 + 15 * 3 + 4 = 53 = 49 + 3 + 1.
            // Three at an inner knot of a cubic gives plain continuity there, matching the
            // separate patches.
            mult.SetValue(k + 1, k == 0 || k == kPatches ? 4 : 3);
        }
        Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(grid, kv, kv, mult, mult, 3, 3);
        auto wire = [&](const Chain& c) {
            BRepBuilderAPI_MakeWire w;
            // Steps by three so that consecutive edges share an end point; 13 points give s = 0,
            // 3, 6, 9.
            for (size_t s = 0; s + 3 < c.size(); s += 3) {
                TColgp_Array1OfPnt2d cp(1, 4);
                for (int i = 0; i < 4; ++i)
                    cp.SetValue(i + 1, gp_Pnt2d(c[s + i][0], c[s + i][1]));
                Handle(Geom2d_BezierCurve) seg = new Geom2d_BezierCurve(cp);
                w.Add(BRepBuilderAPI_MakeEdge(seg, surface));
            }
            return w.Wire();
        };
        const std::vector<Chain> all = loops();
        BRepBuilderAPI_MakeFace made(surface, wire(all[0]));
        for (size_t i = 1; i < all.size(); ++i)
            made.Add(wire(all[i]));
        r.face = made.Face();
        // The edges were made from 2-D curves on the surface and have no 3-D curves yet; the
        // mesher needs them.
        BRepLib::BuildCurves3d(r.face);
        return r;
    }();
    return w;
}

struct Mesh {
    long triangles = 0;
    double area = 0.0;
};

// Fans each polygon from vertex 0, so n vertices give n - 2 triangles and fewer than three give
// none. Areas add up unsigned, so the total is right only where the fan stays inside its polygon,
// as in a convex one. A null list gives a zero Mesh.
Mesh kernelMesh(SpPolyg3v_list* list)
{
    Mesh m;
    for (SpPolyg3v_list* e = list; e != nullptr; e = e->next()) {
        const SpPolyg3v& poly = e->polygonData();
        const SpPolyg3v_format* v = poly.vertexData();
        for (int i = 1; i + 1 < poly.n(); ++i) {
            const double a[3] = {double(v[i].x) - v[0].x, double(v[i].y) - v[0].y, double(v[i].z) - v[0].z};
            const double b[3] = {double(v[i + 1].x) - v[0].x, double(v[i + 1].y) - v[0].y, double(v[i + 1].z) - v[0].z};
            const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            m.area += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
            ++m.triangles;
        }
    }
    return m;
}

// A face without a triangulation gives a zero Mesh. The location is not applied, because a rigid
// placement changes neither area nor count. Triangle and node indices start at 1.
Mesh modellerMesh(const TopoDS_Face& face)
{
    Mesh m;
    TopLoc_Location location;
    Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, location);
    if (t.IsNull())
        return m;
    for (int k = 1; k <= t->NbTriangles(); ++k) {
        int a, b, c;
        t->Triangle(k).Get(a, b, c);
        const gp_Vec u(t->Node(a), t->Node(b)), v(t->Node(a), t->Node(c));
        m.area += u.Crossed(v).Magnitude() / 2;
        ++m.triangles;
    }
    return m;
}

Mesh kernelOnce()
{
    SpPolyg3v_list* list = workload().surface->paintPolygon(kDeflection, 1);
    const Mesh m = kernelMesh(list);
    // The list is freed only after kernelMesh() has read its vertices.
    SpPolyg3v_list::deleteList(list);
    return m;
}

Mesh modellerOnce(double deflection = kDeflection)
{
    TopoDS_Face face = workload().face;
    // The triangulation is stored in the shared shape, so it outlives this call. Without the
    // cleaning, the mesher could keep an earlier mesh that is already fine enough, such as the
    // 0.0003 one, and do almost no work.
    BRepTools::Clean(face);
    BRepMesh_IncrementalMesh mesh(face, deflection);
    return modellerMesh(face);
}

// Only report() calls this, after the timed loops, so the costly fine mesh is never timed.
double referenceArea()
{
    static const double area = modellerOnce(0.0003).area;
    return area;
}

void report(benchmark::State& state, const Mesh& own, const Mesh& other)
{
    state.counters["triangles"] = static_cast<double>(own.triangles);
    state.counters["area"] = own.area;
    // Divides by the other side's area, so the two benchmarks use different denominators: 101
    // against 100 gives 0.01, the reverse about 0.0099.
    state.counters["relative_area_difference"] = std::fabs(own.area - other.area) / other.area;
    state.counters["relative_area_error"] = std::fabs(own.area - referenceArea()) / referenceArea();
}

void BM_Kernel(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kernelOnce());
    report(state, kernelOnce(), modellerOnce());
}

void BM_Modeller(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(modellerOnce());
    report(state, modellerOnce(), kernelOnce());
}

BENCHMARK(BM_Kernel)->Name("trimmed_grid_paint/kernel")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Modeller)->Name("trimmed_grid_paint/modeller")->Unit(benchmark::kMillisecond);

} // namespace
