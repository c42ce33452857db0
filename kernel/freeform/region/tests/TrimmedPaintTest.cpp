// A trimmed patch painted end to end in the module's calling order: loops into a region,
// cleaning and nesting, cells clipped (quartered above 32 vertices or when a painted face has
// a hole), faces painted into the patch class's polygon list. Checked on a flat patch against
// the exact trimmed area and on a saddle against an independent quadrature of its area.
#include "kernel/freeform/region/PmRegion.h"
#include "kernel/freeform/region/PmRegionClip.h"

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

// Paints trimmed patches into polygons and measures the result. The painter builds a region from
// the loops, marks the faces to paint, clips the region to a grid of parameter cells and sends
// each painted face to the patch class as one polygon. The polygons collect in a list shared by
// the whole class, which the tests fetch, survey for area, convexity and stray polygons, and then
// delete. The expected areas come from a closed formula, from Gauss quadrature and from an
// OpenCASCADE mesh. The last test exercises the region calls without the painter.
constexpr double kPi = 3.141592653589793;
using Loop = std::vector<std::array<double, 2>>;

// The test driver of the calling order (the surface entity's painter comes later).
class TrimmedPaint {
public:
    // A cell with exactly 32 vertices is still painted whole; 33 are enough to quarter it.
    static constexpr int kQuarterAbove = 32;
    // Grid cells have depth 0, so a piece at depth 20 has sides 2^-20 of its cell's. If that piece
    // still needs quartering, painting gives up with kQuarterTooDeep.
    static constexpr int kMaxQuarterDepth = 20;
    static constexpr int kQuarterTooDeep = -10;

    // The net is copied, so a caller may pass a temporary. It holds x, y, z for each of the nu *
    // nw control points.
    TrimmedPaint(const std::vector<double>& net, int nu, int nw) : p(net), nu(nu), nw(nw) {}

    // 0 with the polygons in the patch class's list, or a negative code.
    int paint(const std::vector<Loop>& loops, double resolution) {
        // The list is shared by the class, so polygons left over from an earlier run would be
        // counted in this one. A list already fetched by a caller is not affected.
        SpBezPatch::clearPolygonList();
        if (SpBezPatch::setPolygonResol(resolution) != 0) return SpBezPatch::kBadResolution;
        // Lowest corner first, then highest, both started from the first control point. A Bezier
        // patch lies inside the hull of its control points, so this box also bounds the surface.
        double box[6] = {p[0], p[1], p[2], p[0], p[1], p[2]};
        for (size_t i = 0; i < p.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                box[k] = std::fmin(box[k], p[i + k]);
                box[3 + k] = std::fmax(box[3 + k], p[i + k]);
            }
        }
        const double extent = std::fmax(box[3] - box[0], std::fmax(box[4] - box[1], box[5] - box[2]));
        // Turns a model length of 1e-6 into a parameter distance: a patch 10 units wide gets 1e-7.
        // The setting is module-wide and stays in force after paint returns.
        if (pm_region__set_tolerance(1e-6 / extent) != kRegionOk) return kRegionBadTolerance;
        Body2d* region = pm_region__create();
        int status = kRegionOk;
        for (const Loop& loop : loops) {
            // The index wraps, so a loop must not repeat its first point at the end. From here on
            // errors travel in status instead of returning early, so that the region is freed at
            // the end.
            for (size_t i = 0; i < loop.size() && status == kRegionOk; ++i) {
                status = pm_region__insert_segment(region, loop[i].data(), loop[(i + 1) % loop.size()].data());
            }
        }
        if (status == kRegionOk) status = pm_region__prune_edges(region);
        pm_region__drop_unused_faces(region);
        pm_region__merge_collinear_edges(region);
        pm_region__drop_unused_faces(region);
        pm_region__nest_holes(region);
        // The returned face is not used; the call is made for its effect on the region, before the
        // marks are read below.
        pm_region__first_face(region);
        for (Loop2d* f = pm_region__first_face_of(region); f != nullptr; f = pm_region__next(f)) {
            if (f->holePrev == nullptr && f->mark == 1) {
                // Only the head of a hole chain has a null holePrev. Its mark is handed to the
                // holes chained to it, and this must be done before clipping, because cell()
                // chooses what to paint by the marks on the clipped faces.
                for (Loop2d* h = f->holeNext; h != nullptr; h = h->holeNext) h->mark = 1;
            }
        }
        int cu = 0, cw = 0;
        SpBezPatch::polygonPatchD3CalcDividingNoAtParamc(p.data(), nu, nw, resolution, &cu, &cw);
        for (int i = 0; i < cu && status == kRegionOk; ++i) {
            for (int j = 0; j < cw && status == kRegionOk; ++j) {
                // Order is u low, w low, u high, w high. With cu = 4 and i = 1 the cell spans u
                // from 0.25 to 0.5, and its upper bound is computed by the same division as its
                // neighbour's lower bound, so the two match exactly.
                const double rect[4] = {static_cast<double>(i) / cu, static_cast<double>(j) / cw,
                                        static_cast<double>(i + 1) / cu, static_cast<double>(j + 1) / cw};
                status = cell(region, rect, 0);
            }
        }
        pm_region__free(region);
        return status;
    }

private:
    // Clips the region to one rectangle and either paints the result or recurses into four
    // quarters. The clipped body is owned here and is released on every path.
    int cell(Body2d* region, const double* rect, int depth) {
        int status = kRegionOk;
        Body2d* clipped = pm_region__clip_to_rect(region, rect, &status);
        // A null body with status kRegionOk ends the cell without an error and without painting
        // anything.
        if (clipped == nullptr || status != kRegionOk) {
            pm_region__free(clipped);
            return status;
        }
        bool holes = false;
        for (Loop2d* f = pm_region__first_face_of(clipped); f != nullptr; f = pm_region__next(f)) {
            // paintFace follows a single boundary, so a painted face with a hole would be filled
            // across it. Quartering goes on until the cuts pass through the hole and its outline
            // becomes part of outer boundaries.
            if (f->holePrev == nullptr && f->mark == 1 && f->holeNext != nullptr) holes = true;
        }
        if (clipped->vertexCount > kQuarterAbove || holes) {
            // Freed before recursing, because the quarters are clipped from the full region again.
            // This also keeps a single clipped body alive at a time, whatever the depth.
            pm_region__free(clipped);
            if (depth >= kMaxQuarterDepth) return kQuarterTooDeep;
            const double um = (rect[0] + rect[2]) / 2, wm = (rect[1] + rect[3]) / 2;
            // For the rectangle 0, 0, 1, 1 the middle is (0.5, 0.5), and the first quarter is 0,
            // 0, 0.5, 0.5.
            const double quarters[4][4] = {{rect[0], rect[1], um, wm}, {um, rect[1], rect[2], wm},
                                           {rect[0], wm, um, rect[3]}, {um, wm, rect[2], rect[3]}};
            for (const auto& q : quarters) {
                status = cell(region, q, depth + 1);
                // Polygons from quarters already painted stay in the list, so a failed run can
                // leave a partial result behind.
                if (status != kRegionOk) return status;
            }
            return kRegionOk;
        }
        for (Loop2d* f = pm_region__first_face_of(clipped); f != nullptr; f = pm_region__next(f)) {
            if (f->holePrev == nullptr && f->mark == 1) paintFace(clipped, f);
        }
        pm_region__free(clipped);
        return kRegionOk;
    }

    void paintFace(Body2d* r, Loop2d* f) {
        std::vector<std::array<double, 3>> pts, nrm;
        std::vector<int> flags;
        Edge2d* e = f->edge;
        // The walk sets out so that f lies on its left: along the edge if f is its left face,
        // against it otherwise.
        Vertex2d* from = f == e->left ? e->start : e->end;
        Vertex2d* to = from == e->start ? e->end : e->start;
        Edge2d* cur = e;
        // A boundary passes an edge at most twice, once per side, so a sound face closes well
        // within this bound. The limit keeps damaged links from looping for ever.
        for (int step = 0; step < 4 * r->edgeCount + 8; ++step) {
            std::array<double, 3> q{}, n{};
            pm_bezier_patch__point(p.data(), nu, nw, from->uw[0], from->uw[1], q.data());
            // A flag of 0 says that no normal was found here; polygonSet then fills in the normal
            // of the loop's own plane.
            flags.push_back(pm_bezier_patch__unit_normal(p.data(), nu, nw, from->uw[0], from->uw[1], n.data()) == 1);
            pts.push_back(q);
            nrm.push_back(n);
            Vertex2d *nf, *nt;
            cur = pm_region__next_edge(cur, from, to, &nf, &nt);
            from = nf;
            to = nt;
            // Coming back to the first edge is not enough: an edge with f on both sides is met
            // twice, once in each direction. The walk is closed only when the starting vertex
            // matches as well.
            if (cur == e && from == (f == e->left ? e->start : e->end)) break;
        }
        if (pts.size() < 3) return;
        // std::array<double, 3> lies packed in the vector, so its data can be read as rows of
        // three doubles. The null last argument marks the polygon as complete, so it is not held
        // back for further loops.
        SpBezPatch::polygonSet(static_cast<int>(pts.size()), reinterpret_cast<const double(*)[3]>(pts.data()),
                               reinterpret_cast<const double(*)[3]>(nrm.data()), flags.data(), nullptr, nullptr);
    }

    std::vector<double> p;
    int nu, nw;
};

// Evenly spaced control points make x = 10u and y = 10w exactly, whatever the bend. The height is
// 9 * bend * (u - 0.5) * (w - 0.5), so a bend of 0.8 lifts or lowers the corners by 1.8.
std::vector<double> bicubic(double bend) {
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

Loop square() { return {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; }

// A 64-gon around (0.5, 0.5) in parameters. Both directions start at the same point and visit the
// same corners, so only the orientation differs.
Loop circle(double r, bool counterClockwise) {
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
    // Counts polygons by the mean of their corners, while up and down count single vertices.
    int inHole = 0;
    bool convex = true;
    int up = 0, down = 0;
};

// An empty list gives area 0 and leaves convex true, so convexity proves something only beside a
// check that polygons exist.
Painted survey(SpPolyg3v_list* list) {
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
            // Summing the cross products of successive corners gives twice the area vector,
            // wherever the polygon lies. The stored coordinates are single precision and are
            // widened before multiplying.
            a[0] += double(s0.y) * s1.z - double(s0.z) * s1.y;
            a[1] += double(s0.z) * s1.x - double(s0.x) * s1.z;
            a[2] += double(s0.x) * s1.y - double(s0.y) * s1.x;
            const double e1[3] = {double(s1.x) - s0.x, double(s1.y) - s0.y, double(s1.z) - s0.z};
            const double e2[3] = {double(s2.x) - s1.x, double(s2.y) - s1.y, double(s2.z) - s1.z};
            // The cross product of two successive sides, taken along the vertex normal, is
            // negative at a corner that turns the wrong way. The small margin below lets collinear
            // corners through despite rounding.
            const double turn = (e1[1] * e2[2] - e1[2] * e2[1]) * s1.nx + (e1[2] * e2[0] - e1[0] * e2[2]) * s1.ny +
                                (e1[0] * e2[1] - e1[1] * e2[0]) * s1.nz;
            if (turn < -1e-9) s.convex = false;
            cx += s0.x / n;
            cy += s0.y / n;
            if (s0.nz > 0.999f) ++s.up;
            if (s0.nz < -0.999f) ++s.down;
        }
        s.area += std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) / 2.0;
        // The hole has radius 2 around (5, 5) in model units. The test uses its inscribed circle,
        // 2 * cos(pi / 64) or about 1.9976, so that a thin polygon lying against one of its sides
        // is not counted as inside.
        if (std::hypot(cx - 5, cy - 5) < 2 * std::cos(kPi / 64) - 1e-6) ++s.inHole;
        ++s.count;
    }
    return s;
}

TEST(TrimmedPaint, FlatPatchWithAClockwiseHole) {
    TrimmedPaint painter(bicubic(0.0), 4, 4);
    ASSERT_EQ(painter.paint({square(), circle(0.2, false)}, 0.5), 0);
    SpPolyg3v_list* list = SpBezPatch::getPolygonList();
    const Painted s = survey(list);
    // 64-gon of radius 2 in model units: 32 * 4 * sin(2pi / 64). The display list keeps
    // single-precision vertices, which bounds the agreement.
    EXPECT_NEAR(s.area, 100.0 - 12.5461939622, 2e-6) << s.count;
    EXPECT_TRUE(s.convex);
    EXPECT_EQ(s.inHole, 0);
    // On a flat patch all normals must point the same way. The next check rules out passing with
    // no vertical normals at all.
    EXPECT_TRUE(s.up == 0 || s.down == 0);
    EXPECT_GT(s.up + s.down, 0);
    SpPolyg3v_list::deleteList(list);
}

TEST(TrimmedPaint, ACounterClockwiseInnerLoopPaintsWhatItsDirectionSays) {
    TrimmedPaint painter(bicubic(0.0), 4, 4);
    // Same loops as in the test before, with only the direction of the circle reversed.
    ASSERT_EQ(painter.paint({square(), circle(0.2, true)}, 0.5), 0);
    SpPolyg3v_list* list = SpBezPatch::getPolygonList();
    const Painted s = survey(list);
    // In cells crossed by the loop the side on its left (the disc) is painted.
    EXPECT_GT(s.inHole, 0);
    EXPECT_TRUE(s.convex);
    SpPolyg3v_list::deleteList(list);
}

// Surface area of the patch over a triangle of parameters by Gauss points on the collapsed
// square, and over the unit square.
double jacobian(const std::vector<double>& net, double u, double w) {
    double t[3 * 4];
    pm_bezier_patch__derivatives(net.data(), 4, 4, u, w, t, 1, 1);
    // With one derivative in each direction the table holds 2 by 2 vectors, the w order running
    // fastest: slot 2 is the u derivative and slot 1 the w derivative.
    const double* su = t + 3 * 2;
    const double* sw = t + 3 * 1;
    const double c[3] = {su[1] * sw[2] - su[2] * sw[1], su[2] * sw[0] - su[0] * sw[2], su[0] * sw[1] - su[1] * sw[0]};
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

double gaussArea(const std::vector<double>& net, const Loop& hole) {
    const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    const double wt[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                          0.2369268850561891};
    double full = 0.0;
    const int cells = 16;
    for (int a = 0; a < cells; ++a) {
        for (int b = 0; b < cells; ++b) {
            for (int i = 0; i < 5; ++i) {
                for (int j = 0; j < 5; ++j) {
                    // Gauss points lie in [-1, 1] and are moved to [0, 1] within each cell. The
                    // weights add up to 2 per direction, hence the division by 4 below.
                    const double u = (a + (x[i] + 1) / 2) / cells, w = (b + (x[j] + 1) / 2) / cells;
                    full += wt[i] * wt[j] / 4 / (cells * cells) * jacobian(net, u, w);
                }
            }
        }
    }
    double cut = 0.0;
    for (size_t k = 0; k < hole.size(); ++k) {
        // The hole is cut into triangles from the centre (0.5, 0.5) to each side, so it must be
        // visible as a whole from that point.
        const auto& p1 = hole[k];
        const auto& p2 = hole[(k + 1) % hole.size()];
        // Twice the triangle's area in parameters; the absolute value makes the result independent
        // of the loop's direction.
        const double det = std::fabs((p1[0] - 0.5) * (p2[1] - 0.5) - (p1[1] - 0.5) * (p2[0] - 0.5));
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                const double s = (x[i] + 1) / 2, t = (x[j] + 1) / 2;
                const double l1 = s * (1 - t), l2 = s * t;  // collapsed square onto the triangle
                const double u = 0.5 + l1 * (p1[0] - 0.5) + l2 * (p2[0] - 0.5);
                const double w = 0.5 + l1 * (p1[1] - 0.5) + l2 * (p2[1] - 0.5);
                // The factor s accounts for the side s = 0 shrinking to the centre. It averages
                // 1/2 over the square, so a constant jacobian of 1 gives det / 2, the area of the
                // triangle.
                cut += wt[i] * wt[j] / 4 * s * det * jacobian(net, u, w);
            }
        }
    }
    return full - cut;
}

// Area of the outside modeller's mesh of the patch trimmed by the loops, at deflection 0.01.
double modellerArea(const std::vector<double>& net, const std::vector<Loop>& loops) {
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double* q = net.data() + 3 * (4 * i + j);
            // The pole array counts from 1, the net from 0.
            poles.SetValue(i + 1, j + 1, gp_Pnt(q[0], q[1], q[2]));
        }
    }
    Handle(Geom_BezierSurface) surface = new Geom_BezierSurface(poles);
    auto wire = [&](const Loop& loop) {
        BRepBuilderAPI_MakeWire w;
        for (size_t k = 0; k < loop.size(); ++k) {
            const auto& a = loop[k];
            const auto& b = loop[(k + 1) % loop.size()];
            // The edges are straight in the parameter plane of the surface, the same trimming the
            // painter is given.
            Handle(Geom2d_TrimmedCurve) seg = GCE2d_MakeSegment(gp_Pnt2d(a[0], a[1]), gp_Pnt2d(b[0], b[1]));
            w.Add(BRepBuilderAPI_MakeEdge(seg, surface));
        }
        return w.Wire();
    };
    // The first loop must be the outer boundary; the others are added as holes.
    BRepBuilderAPI_MakeFace face(surface, wire(loops[0]));
    for (size_t i = 1; i < loops.size(); ++i) face.Add(wire(loops[i]));
    TopoDS_Face f = face.Face();
    // The edges were made from parameter curves alone, so their space curves have to be built
    // before meshing.
    BRepLib::BuildCurves3d(f);
    BRepMesh_IncrementalMesh mesh(f, 0.01);
    TopLoc_Location location;
    Handle(Poly_Triangulation) triangles = BRep_Tool::Triangulation(f, location);
    double area = 0.0;
    // Triangles and nodes are numbered from 1. Half the cross product of two sides is the area of
    // each triangle.
    for (int t = 1; t <= triangles->NbTriangles(); ++t) {
        int a, b, c;
        triangles->Triangle(t).Get(a, b, c);
        const gp_Vec u(triangles->Node(a), triangles->Node(b)), v(triangles->Node(a), triangles->Node(c));
        area += u.Crossed(v).Magnitude() / 2.0;
    }
    return area;
}

TEST(TrimmedPaint, SaddleAreaMatchesQuadrature) {
    const std::vector<double> net = bicubic(0.8);
    const Loop hole = circle(0.2, false);
    TrimmedPaint painter(net, 4, 4);
    ASSERT_EQ(painter.paint({square(), hole}, 0.2), 0);
    SpPolyg3v_list* list = SpBezPatch::getPolygonList();
    const Painted s = survey(list);
    const double expected = gaussArea(net, hole);
    // Flat polygons only approximate the saddle, so the comparison is relative: within one part in
    // a thousand of both the quadrature and the mesh.
    EXPECT_NEAR(s.area / expected, 1.0, 1e-3);
    EXPECT_NEAR(s.area / modellerArea(net, {square(), hole}), 1.0, 1e-3);
    // The hole test in survey still holds on the saddle, because bending moves points in z only.
    EXPECT_EQ(s.inHole, 0);
    SpPolyg3v_list::deleteList(list);
}

TEST(TrimmedPaint, RegionQueries) {
    // Set afresh because painting leaves its own tolerance behind in the module.
    ASSERT_EQ(pm_region__set_tolerance(1e-6), kRegionOk);
    Body2d* r = pm_region__create();
    const Loop sq = square();
    for (size_t i = 0; i < 4; ++i) pm_region__insert_segment(r, sq[i].data(), sq[(i + 1) % 4].data());
    const double a[2] = {0.2, 0.5}, b[2] = {0.8, 0.5};
    pm_region__insert_segment(r, a, b);  // a dangling chord inside
    pm_region__prune_edges(r);
    pm_region__drop_unused_faces(r);
    EXPECT_EQ(r->edgeCount, 4);
    // Collinear points on the boundary collapse.
    Body2d* c = pm_region__create();
    // (0.5, 0) lies on the straight side from (0, 0) to (1, 0), so merging must reduce five edges
    // and vertices to four.
    const Loop five = {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t i = 0; i < 5; ++i) pm_region__insert_segment(c, five[i].data(), five[(i + 1) % 5].data());
    pm_region__merge_collinear_edges(c);
    EXPECT_EQ(c->edgeCount, 4);
    EXPECT_EQ(c->vertexCount, 4);
    Loop2d* main = pm_region__first_face(c);
    ASSERT_NE(main, nullptr);
    const double onEdge[2] = {0.5, 0.0}, inside[2] = {0.5, 0.5}, outside[2] = {1.5, 0.5};
    // The answer is 0 on the boundary, 1 inside and -1 outside; the first point sits where the
    // merged vertex used to be.
    EXPECT_EQ(pm_region__point_in_face(c, main, onEdge, 0.0), 0);
    EXPECT_EQ(pm_region__point_in_face(c, main, inside, 0.0), 1);
    EXPECT_EQ(pm_region__point_in_face(c, main, outside, 0.0), -1);
    pm_region__free(c);
    pm_region__free(r);
}

}  // namespace
