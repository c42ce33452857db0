// Polygons and bounds of a trimmed surface. `paintPolygon` draws the loops as chords into a
// planar region, cleans and nests it, and paints every patch: untrimmed patches whole, cut ones
// by a forward-difference grid whose crossed cells are clipped against the region (quartered
// while a cell holds too many faces or a painted face with holes). `paintPolygon2` and
// `FastSetBound` subdivide the patches into cells classified against the face.
#include "kernel/surfaces/PmBezSurf.h"

#include "kernel/freeform/PmPolygonBudget.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/evalcore/PmPatchGrid.h"
#include "kernel/freeform/region/PmRegion.h"
#include "kernel/freeform/region/PmRegionClip.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpPolyg3v.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Each of these is the kernel's equality, 1e-6, in the unit it is compared in; they are kept
// apart because they answer different questions.
// - A knot span this short (parameter units) holds no patch to paint.
constexpr double kEmptySpan = 1e-6;
// - A loop's end this near a cell's edge (parameter units) lies on it.
constexpr double kOnCellEdge = 1e-6;
// - A cell smaller than this both ways (parameter units) is not split again: it is dropped.
constexpr double kSmallestCell = 1e-6;
// - The region painter works to this in model space (mm), handed to it relative to the size
//   of the patch, since it works on the unit square.
constexpr double kRegionToleranceMm = 1e-6;
// - The chord step is never finer than this in model space (mm), relative to the patch's size.
constexpr double kSmallestStepMm = 1e-6;
// - A row of the net shorter than this (mm) measures nothing: the net is measured along all
//   of its rows instead (a collapsed edge).
constexpr double kFlatLegMm = 1e-6;
constexpr double kPi = 3.141592653589793;
constexpr int kQuarterAbove = 32;
constexpr int kMaxQuarterDepth = 20;
constexpr int kMaxLevels = 100;
// The drawing tolerance (mm) outside a paint run, to which the face's bounding box is found:
// a tenth of the 0.001 mm a machine resolves, so the box stands off the trimmed surface by
// less than anything cut from it could show.
constexpr double kRestingDrawingTolMm = 1e-4;

double drawingTol = kRestingDrawingTolMm;

// What one `paintPolygon` run works on.
struct PaintRun {
    const SpBezPatch* patch = nullptr;
    PmFace* face = nullptr;
    double resolution = 0.0;
    double step = 0.0;
    Body2d* region = nullptr;
    int status = kRegionOk;
    bool firstPoint = true;
    double first[2] = {0, 0};
    double last[2] = {0, 0};
};
PaintRun* run = nullptr;

// ---- loops into the region -------------------------------------------------------------------

void addPoint(const double* uw)
{
    PaintRun& r = *run;
    if (r.firstPoint) {
        r.first[0] = r.last[0] = uw[0];
        r.first[1] = r.last[1] = uw[1];
        r.firstPoint = false;
        return;
    }
    if (r.status == kRegionOk)
        r.status = pm_region__insert_segment(r.region, r.last, uw);
    r.last[0] = uw[0];
    r.last[1] = uw[1];
}

void preDraw(int kind)
{
    if (kind == 1)
        run->firstPoint = true;
}

void postDraw(int kind)
{
    if (kind != 1 || run->firstPoint)
        return;
    const double close[2] = {run->first[0], run->first[1]};
    addPoint(close);
}

// Points of one Bezier segment of k control points at power-of-two steps.
void drawSegment(const double* points, int k)
{
    if (k < 1)
        return;
    const int m = PmBezSurf::polygonBezierSegmentD2CalcDividingNo(points, k, run->step);
    if (run->firstPoint)
        addPoint(points);
    std::vector<double> work(3 * static_cast<size_t>(k));
    for (int i = 1; i <= m; ++i) {
        if (i == m) {
            addPoint(points + 3 * (k - 1));
            break;
        }
        const double t = static_cast<double>(i) / m;
        std::copy(points, points + 3 * k, work.begin());
        for (int level = 1; level < k; ++level) {
            for (int j = 0; j < k - level; ++j) {
                for (int c = 0; c < 2; ++c)
                    work[3 * j + c] = (1 - t) * work[3 * j + c] + t * work[3 * (j + 1) + c];
            }
        }
        addPoint(work.data());
    }
}

// ---- evaluation ------------------------------------------------------------------------------

// Patch index and local fraction of a global parameter: the first span whose upper knot is
// not below it, the last span beyond the end.
void locate(const double* knots, int spans, double v, int* index, double* local)
{
    int i = 0;
    while (i < spans - 1 && knots[i + 1] < v)
        ++i;
    const double d = knots[i + 1] - knots[i];
    *index = i;
    *local = d > kEmptySpan ? (v - knots[i]) / d : 0.0;
}

void surfacePoint(const SpBezPatch& p, const double* uw, double* point, double* normal, int* valid)
{
    int iu = 0, iw = 0;
    double lu = 0, lw = 0;
    locate(p.getuknotp(), p.getnpu(), uw[0], &iu, &lu);
    locate(p.getwknotp(), p.getnpw(), uw[1], &iw, &lw);
    const double* net = p.getcvp() + 3L * p.getnu() * p.getnw() * (p.getnpw() * iu + iw);
    pm_bezier_patch__point(net, p.getnu(), p.getnw(), lu, lw, point);
    *valid = pm_bezier_patch__unit_normal(net, p.getnu(), p.getnw(), lu, lw, normal) == 1 ? 1 : 0;
}

// One polygon of (u, w) vertices; more marks a polygon whose holes follow.
void paintUw(const std::vector<std::array<double, 2>>& uw, const char* more)
{
    const size_t n = uw.size();
    std::vector<std::array<double, 3>> pts(n), nrm(n);
    std::vector<int> flags(n);
    for (size_t i = 0; i < n; ++i)
        surfacePoint(*run->patch, uw[i].data(), pts[i].data(), nrm[i].data(), &flags[i]);
    SpBezPatch::polygonSet(static_cast<int>(n), reinterpret_cast<const double(*)[3]>(pts.data()),
                           reinterpret_cast<const double(*)[3]>(nrm.data()), flags.data(), nullptr, more);
}

// The boundary walk of a region face; empty when it has fewer than three edges.
std::vector<std::array<double, 2>> faceVertices(Body2d* r, Loop2d* f)
{
    std::vector<std::array<double, 2>> uw;
    Edge2d* e = f->edge;
    if (e == nullptr)
        return uw;
    Vertex2d* from = f == e->left ? e->start : e->end;
    Vertex2d* to = from == e->start ? e->end : e->start;
    Vertex2d* const origin = from;
    Edge2d* cur = e;
    for (int step = 0; step < 4 * r->edgeCount + 8; ++step) {
        uw.push_back({from->uw[0], from->uw[1]});
        Vertex2d *nf = nullptr, *nt = nullptr;
        cur = pm_region__next_edge(cur, from, to, &nf, &nt);
        if (cur == nullptr)
            break;
        from = nf;
        to = nt;
        if (cur == e && from == origin)
            break;
    }
    if (uw.size() < 3)
        uw.clear();
    return uw;
}

// A marked face followed by its holes.
void polygonPaintAloop(Body2d* r, Loop2d* f)
{
    const auto outer = faceVertices(r, f);
    if (outer.empty())
        return;
    static const char kMore = 1;
    paintUw(outer, f->holeNext != nullptr ? &kMore : nullptr);
    for (Loop2d* h = f->holeNext; h != nullptr; h = h->holeNext) {
        const auto hole = faceVertices(r, h);
        if (!hole.empty())
            paintUw(hole, h->holeNext != nullptr ? &kMore : nullptr);
    }
}

// ---- cells of a cut patch --------------------------------------------------------------------

bool needsQuarters(Body2d* clipped)
{
    if (clipped->faceCount > kQuarterAbove)
        return true;
    for (Loop2d* f = pm_region__first_face_of(clipped); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev == nullptr && f->mark == 1 && f->holeNext != nullptr)
            return true;
    }
    return false;
}

int partialCell(const double* rect, int depth);

int quarterCell(const double* rect, int depth)
{
    if (depth >= kMaxQuarterDepth)
        return PmBezSurf::kPaintTooDeep;
    const double um = (rect[0] + rect[2]) / 2, wm = (rect[1] + rect[3]) / 2;
    double quarters[4][4] = {
        {rect[0], rect[1], um, wm}, {um, rect[1], rect[2], wm}, {rect[0], wm, um, rect[3]}, {um, wm, rect[2], rect[3]}};
    for (auto& q : quarters) {
        const int inside = run->face->inclusionCheck(q);
        if (inside == -1)
            continue;
        if (inside == 1) {
            paintUw({{{q[0], q[1]}}, {{q[2], q[1]}}, {{q[2], q[3]}}, {{q[0], q[3]}}}, nullptr);
            continue;
        }
        const int status = partialCell(q, depth + 1);
        if (status != kRegionOk)
            return status;
    }
    return kRegionOk;
}

int partialCell(const double* rect, int depth)
{
    int status = kRegionOk;
    Body2d* clipped = pm_region__clip_to_rect(run->region, rect, &status);
    if (clipped == nullptr || status != kRegionOk) {
        pm_region__free(clipped);
        return status != kRegionOk ? status : kRegionNoMemory;
    }
    if (needsQuarters(clipped)) {
        pm_region__free(clipped);
        return quarterCell(rect, depth);
    }
    for (Loop2d* f = pm_region__first_face_of(clipped); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev == nullptr && f->mark == 1)
            polygonPaintAloop(clipped, f);
    }
    pm_region__free(clipped);
    return kRegionOk;
}

// A cut patch: a grid at the resolution; inside cells become quads, crossed ones are clipped.
int patchByForwardDifference(const double* net, int nu, int nw, const double* rect)
{
    int mu = 0, mw = 0;
    const int counts = SpBezPatch::polygonPatchD3CalcDividingNo(net, nu, nw, run->resolution, &mu, &mw);
    if (counts != 0)
        return counts;
    // The grid is made whole before its cells are painted: the budget is asked for all of it.
    if (!PmPolygonBudget::take(std::int64_t{mu} * mw))
        return kRegionNoMemory;
    std::vector<std::array<double, 3>> pts((mu + 1) * (mw + 1)), nrm((mu + 1) * (mw + 1));
    std::vector<int> valid((mu + 1) * (mw + 1));
    for (int i = 0; i <= mu; ++i) {
        for (int j = 0; j <= mw; ++j) {
            const int k = i * (mw + 1) + j;
            const double lu = static_cast<double>(i) / mu, lw = static_cast<double>(j) / mw;
            pm_bezier_patch__point(net, nu, nw, lu, lw, pts[k].data());
            valid[k] = pm_bezier_patch__unit_normal(net, nu, nw, lu, lw, nrm[k].data()) == 1 ? 1 : 0;
        }
    }
    const double du = (rect[2] - rect[0]) / mu, dw = (rect[3] - rect[1]) / mw;
    for (int i = 0; i < mu; ++i) {
        for (int j = 0; j < mw; ++j) {
            double cell[4] = {rect[0] + i * du, rect[1] + j * dw, i + 1 == mu ? rect[2] : rect[0] + (i + 1) * du,
                              j + 1 == mw ? rect[3] : rect[1] + (j + 1) * dw};
            const int inside = run->face->inclusionCheck(cell);
            if (inside == -1)
                continue;
            if (inside == 1) {
                const int corner[4] = {i * (mw + 1) + j, (i + 1) * (mw + 1) + j, (i + 1) * (mw + 1) + j + 1,
                                       i * (mw + 1) + j + 1};
                double p[4][3], n[4][3];
                int f[4];
                for (int c = 0; c < 4; ++c) {
                    std::copy(pts[corner[c]].begin(), pts[corner[c]].end(), p[c]);
                    std::copy(nrm[corner[c]].begin(), nrm[corner[c]].end(), n[c]);
                    f[c] = valid[corner[c]];
                }
                SpBezPatch::polygonSet(4, p, n, f, nullptr, nullptr);
                continue;
            }
            const int status = partialCell(cell, 0);
            if (status != kRegionOk)
                return status;
        }
    }
    return kRegionOk;
}

// ---- the cell tree ---------------------------------------------------------------------------

// A cell of a patch in the parameter plane with its piece of the net; a cell cut by one trim
// curve may carry a fitted net that replaces it.
struct Cell {
    std::vector<double> net;
    int nu = 0, nw = 0;
    double rect[4] = {0, 0, 0, 0};
    int state = 0;
    SpBox box;
    std::vector<double> fitted;
    int fnu = 0, fnw = 0;
    std::unique_ptr<Cell> low, high;
};

SpBox boxOfNet(const std::vector<double>& net)
{
    SpBox box(SpCoord3(net[0], net[1], net[2]), SpCoord3(net[0], net[1], net[2]));
    for (size_t i = 3; i < net.size(); i += 3)
        box.marge(SpCoord3(net[i], net[i + 1], net[i + 2]));
    return box;
}

bool smallerThan(const SpBox& b, double t)
{
    return b.xmax() - b.xmin() < t && b.ymax() - b.ymin() < t && b.zmax() - b.zmin() < t;
}

// The root cells of every patch not outside the face.
std::vector<std::unique_ptr<Cell>> rootCells(const SpBezPatch& p, PmFace* face)
{
    std::vector<std::unique_ptr<Cell>> cells;
    const int size = 3 * p.getnu() * p.getnw();
    for (int i = 0; i < p.getnpu(); ++i) {
        for (int j = 0; j < p.getnpw(); ++j) {
            auto c = std::make_unique<Cell>();
            c->rect[0] = p.getuknotp()[i];
            c->rect[1] = p.getwknotp()[j];
            c->rect[2] = p.getuknotp()[i + 1];
            c->rect[3] = p.getwknotp()[j + 1];
            c->state = face->inclusionCheck(c->rect);
            if (c->state == -1)
                continue;
            const double* net = p.getcvp() + static_cast<long>(size) * (p.getnpw() * i + j);
            c->net.assign(net, net + size);
            c->nu = p.getnu();
            c->nw = p.getnw();
            c->box = boxOfNet(c->net);
            cells.push_back(std::move(c));
        }
    }
    return cells;
}

// What the split decision asks for: nothing more (done), a split at a parameter in u or w, or
// a split in half along the longer side.
struct Split {
    enum Kind { kNone, kU, kW, kHalf } kind = kNone;
    double at = 0.0;
};

// The surface point of the cell at the parameters (u, w) inside its rectangle.
void cellPoint(const Cell& c, double u, double w, double* out)
{
    const double lu = (u - c.rect[0]) / (c.rect[2] - c.rect[0]);
    const double lw = (w - c.rect[1]) / (c.rect[3] - c.rect[1]);
    pm_bezier_patch__point(c.net.data(), c.nu, c.nw, std::clamp(lu, 0.0, 1.0), std::clamp(lw, 0.0, 1.0), out);
}

// Tries a net fitted to the side of one piece that crosses the cell from one side to the
// opposite one (axis 0: from u0 to u1, axis 1: from w0 to w1): true with the fitted net stored
// when it stays within the tolerance; false asks for a split at the middle (or in half when a
// crossing cannot be found, reported through half).
bool fitAcross(Cell& c, const SpBezier& piece, const double* s, const double* e, int axis, double tolerance, bool* half)
{
    const int a = axis, b = 1 - axis; // a: the axis crossed, b: the other
    const double lo[2] = {c.rect[0], c.rect[1]}, hi[2] = {c.rect[2], c.rect[3]};
    const int order[2] = {c.nu, c.nw};
    const int p = std::max(order[a], 4), q = order[b];
    if (p > kPatchMaxOrder)
        return false;
    const bool forward = s[a] < e[a];
    // Kept side: left of the piece. Crossing u forwards keeps larger w; crossing w forwards
    // keeps smaller u.
    const bool keepHigh = axis == 0 ? forward : !forward;
    std::vector<double> grid(3 * static_cast<size_t>(p) * q);
    for (int k = 0; k < p; ++k) {
        const double v = lo[a] + (hi[a] - lo[a]) * k / (p - 1);
        double cross = 0.0;
        if (k == 0) {
            cross = (std::fabs(s[a] - lo[a]) < kOnCellEdge ? s : e)[b];
        } else if (k == p - 1) {
            cross = (std::fabs(s[a] - hi[a]) < kOnCellEdge ? s : e)[b];
        } else {
            double from[2], to[2], t = 0.0, point[2] = {0, 0};
            from[a] = to[a] = v;
            from[b] = lo[b];
            to[b] = hi[b];
            if (piece.d2CrossWithALine(from, to, &t, point) != 1) {
                *half = true;
                return false;
            }
            cross = point[b];
        }
        const double from = keepHigh ? cross : lo[b], to = keepHigh ? hi[b] : cross;
        for (int j = 0; j < q; ++j) {
            double uw[2];
            uw[a] = v;
            uw[b] = from + (to - from) * j / (q - 1);
            // Net rows run along u: element (u index, w index).
            const int index = axis == 0 ? k * q + j : j * p + k;
            cellPoint(c, uw[0], uw[1], grid.data() + 3 * index);
        }
    }
    const int fm = axis == 0 ? p : q, fn = axis == 0 ? q : p;
    std::vector<double> fitted(grid.size());
    if (pm_bezier_patch__interpolate_grid(grid.data(), fm, fn, fitted.data()) != 0)
        return false;
    // The fitted net's boundary along the piece against the surface points on the piece.
    const double edge = keepHigh ? 0.0 : 1.0;
    double error = 0.0;
    for (int i = 1; i < 2 * p - 1; i += 2) {
        SpCoord3 on;
        piece.getPointByParam(static_cast<double>(i) / (2 * p - 1), on);
        double uw[2] = {on.xcd(), on.ycd()}, onSurface[3], onNet[3];
        cellPoint(c, uw[0], uw[1], onSurface);
        const double f = std::clamp((uw[a] - lo[a]) / (hi[a] - lo[a]), 0.0, 1.0);
        if (axis == 0) {
            pm_bezier_patch__point(fitted.data(), fm, fn, f, edge, onNet);
        } else {
            pm_bezier_patch__point(fitted.data(), fm, fn, edge, f, onNet);
        }
        error = std::max(error, std::hypot(onNet[0] - onSurface[0], onNet[1] - onSurface[1], onNet[2] - onSurface[2]));
    }
    if (error > tolerance)
        return false;
    c.fitted = std::move(fitted);
    c.fnu = fm;
    c.fnw = fn;
    c.box = boxOfNet(c.fitted);
    return true;
}

// Distances of a point to the nearer u side and the nearer w side of the rectangle.
void sideDistances(const double* r, const double* p, double* du, double* dw)
{
    *du = std::min(std::fabs(p[0] - r[0]), std::fabs(p[0] - r[2]));
    *dw = std::min(std::fabs(p[1] - r[1]), std::fabs(p[1] - r[3]));
}

// The split decision for a cut cell: the pieces of the trim curves inside it say whether it is
// settled (inside, outside, or replaced by a fitted net) or where to split it.
Split decide(Cell& c, PmFace* face, double tolerance)
{
    PmList* pieces = face->d2AbstractByAnArea(c.rect);
    if (pieces != nullptr)
        pieces->ref();
    std::vector<PmBezier*> curves;
    if (pieces != nullptr && pieces->top() != 0) {
        do {
            if (auto* b = dynamic_cast<PmBezier*>(pieces->item()))
                curves.push_back(b);
        } while (pieces->next() != 0);
    }
    Split split;
    split.kind = Split::kHalf;
    const double* r = c.rect;
    if (curves.empty()) {
        double centre[2] = {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
        c.state = face->d2InclusionCheckOfAPoint(centre, PmPCset::kLoopTolerance) == 1 ? 1 : -1;
        split.kind = Split::kNone;
    } else if (curves.size() == 1) {
        const SpCoord3 s3 = curves[0]->startP(), e3 = curves[0]->endP();
        const double s[2] = {s3.xcd(), s3.ycd()}, e[2] = {e3.xcd(), e3.ycd()};
        auto on = [&](const double* p, int axis, int side) {
            return std::fabs(p[axis] - r[axis + 2 * side]) < kOnCellEdge;
        };
        bool half = false;
        if ((on(s, 0, 0) && on(e, 0, 1)) || (on(s, 0, 1) && on(e, 0, 0))) {
            split = fitAcross(c, curves[0]->bezierData(), s, e, 0, tolerance, &half)
                        ? Split{Split::kNone, 0.0}
                        : Split{Split::kU, (r[0] + r[2]) / 2};
            if (half)
                split = Split{Split::kHalf, 0.0};
        } else if ((on(s, 1, 0) && on(e, 1, 1)) || (on(s, 1, 1) && on(e, 1, 0))) {
            split = fitAcross(c, curves[0]->bezierData(), s, e, 1, tolerance, &half)
                        ? Split{Split::kNone, 0.0}
                        : Split{Split::kW, (r[1] + r[3]) / 2};
            if (half)
                split = Split{Split::kHalf, 0.0};
        } else {
            double dus, dws, due, dwe;
            sideDistances(r, s, &dus, &dws);
            sideDistances(r, e, &due, &dwe);
            if (std::max(dus, due) > std::max(dws, dwe)) {
                split = Split{Split::kU, due >= dus ? e[0] : s[0]};
            } else {
                split = Split{Split::kW, dwe >= dws ? e[1] : s[1]};
            }
        }
    } else if (curves.size() == 2) {
        for (PmBezier* piece : curves) {
            const SpCoord3 s3 = piece->startP(), e3 = piece->endP();
            const double s[2] = {s3.xcd(), s3.ycd()}, e[2] = {e3.xcd(), e3.ycd()};
            double dus, dws, due, dwe;
            sideDistances(r, s, &dus, &dws);
            sideDistances(r, e, &due, &dwe);
            const double du = std::max(dus, due), dw = std::max(dws, dwe);
            if (du > (r[2] - r[0]) / 10 || dw > (r[3] - r[1]) / 10) {
                split =
                    du > dw ? Split{Split::kU, due >= dus ? e[0] : s[0]} : Split{Split::kW, dwe >= dws ? e[1] : s[1]};
                break;
            }
        }
    }
    if (pieces != nullptr)
        pieces->unref();
    return split;
}

// Splits the cell as asked: two children with their halves of the net and rectangle, their
// class and box. A cell shrunk below the smallest cell in both directions is dropped instead.
void splitCell(Cell& c, Split split, PmFace* face)
{
    const double su = c.rect[2] - c.rect[0], sw = c.rect[3] - c.rect[1];
    if (split.kind == Split::kHalf)
        split.kind = su >= sw ? Split::kU : Split::kW;
    if (split.kind == Split::kU && !(split.at > c.rect[0] && split.at < c.rect[2]))
        split.at = (c.rect[0] + c.rect[2]) / 2;
    if (split.kind == Split::kW && !(split.at > c.rect[1] && split.at < c.rect[3]))
        split.at = (c.rect[1] + c.rect[3]) / 2;
    if (su < kSmallestCell && sw < kSmallestCell) {
        c.state = -1;
        return;
    }
    c.low = std::make_unique<Cell>();
    c.high = std::make_unique<Cell>();
    for (Cell* child : {c.low.get(), c.high.get()}) {
        child->nu = c.nu;
        child->nw = c.nw;
        child->net.resize(c.net.size());
    }
    if (split.kind == Split::kU) {
        const double t = (split.at - c.rect[0]) / su;
        pm_bezier_patch__split_u(c.net.data(), c.nu, c.nw, t, c.low->net.data(), c.high->net.data());
        pm_param_rect__split_u(c.rect, t, c.low->rect, c.high->rect);
    } else {
        const double t = (split.at - c.rect[1]) / sw;
        pm_bezier_patch__split_w(c.net.data(), c.nu, c.nw, t, c.low->net.data(), c.high->net.data());
        pm_param_rect__split_w(c.rect, t, c.low->rect, c.high->rect);
    }
    for (Cell* child : {c.low.get(), c.high.get()}) {
        child->state = face->inclusionCheck(child->rect);
        child->box = boxOfNet(child->net);
    }
}

// Paints a cell and what it splits into.
void paintCell(Cell& c, PmFace* face, double tolerance, int depth)
{
    if (c.state == -1)
        return;
    if (c.state == 1) {
        SpBezPatch::renderByForwardDifferential(c.net.data(), c.nu, c.nw, tolerance);
        return;
    }
    if (smallerThan(c.box, tolerance) || depth >= kMaxLevels)
        return;
    const Split split = decide(c, face, tolerance);
    if (!c.fitted.empty()) {
        SpBezPatch::renderByForwardDifferential(c.fitted.data(), c.fnu, c.fnw, tolerance);
        return;
    }
    if (split.kind != Split::kNone)
        splitCell(c, split, face);
    if (c.state == 1) {
        SpBezPatch::renderByForwardDifferential(c.net.data(), c.nu, c.nw, tolerance);
        return;
    }
    if (c.low != nullptr) {
        paintCell(*c.low, face, tolerance, depth + 1);
        paintCell(*c.high, face, tolerance, depth + 1);
    }
}
} // namespace

int PmBezSurf::lastPaintStatus = 0;

int PmBezSurf::polygonBezierSegmentD2CalcDividingNo(const double* points, int k, double h)
{
    if (k <= 2)
        return 1;
    double a = 0.0;
    for (int i = 0; i + 2 < k; ++i) {
        const double du = points[3 * i] - 2 * points[3 * (i + 1)] + points[3 * (i + 2)];
        const double dw = points[3 * i + 1] - 2 * points[3 * (i + 1) + 1] + points[3 * (i + 2) + 1];
        a = std::max(a, std::fabs(du) + std::fabs(dw));
    }
    double b = (k - 2) * 1.41421256 * (k - 1) * a / 8 / h;
    int m = 1;
    while (b > 1 && m < SpBezPatch::kMaxDivisions) {
        m *= 2;
        b /= 4;
    }
    return m;
}

double PmBezSurf::drawingTolerance()
{
    return drawingTol;
}

SpPolyg3v_list* PmBezSurf::paintPolygon(double resolution, int n)
{
    SpBezPatch::clearPolygonList();
    lastPaintStatus = 0;
    if (face == nullptr || patch.isInitialized() == 0) {
        return patch.isInitialized() != 0 ? patch.surfaceToPolygon(resolution, &lastPaintStatus) : nullptr;
    }
    if (SpBezPatch::setPolygonResol(resolution) != 0) {
        lastPaintStatus = SpBezPatch::kBadResolution;
        return nullptr;
    }
    const SpBox box = [&] {
        SpBox b;
        patch.boundingBox(b);
        return b;
    }();
    const double size = std::max({box.xmax() - box.xmin(), box.ymax() - box.ymin(), box.zmax() - box.zmin()});
    if (!(size > 0.0) || pm_region__set_tolerance(kRegionToleranceMm / size) != kRegionOk) {
        lastPaintStatus = kRegionBadTolerance;
        return nullptr;
    }
    PaintRun state;
    state.patch = &patch;
    state.face = face;
    state.resolution = resolution;
    // The chord step: the finest grid cell any patch is drawn with, in parameter units.
    const int nu = patch.getnu(), nw = patch.getnw(), size3 = 3 * nu * nw;
    double h = 1e300;
    for (int i = 0; i < patch.getnpu(); ++i) {
        for (int j = 0; j < patch.getnpw(); ++j) {
            int mu = 1, mw = 1;
            const double* net = patch.getcvp() + static_cast<long>(size3) * (patch.getnpw() * i + j);
            if (SpBezPatch::polygonPatchD3CalcDividingNoAtParamc(net, nu, nw, resolution, &mu, &mw) != 0)
                continue;
            const double du = patch.getuknotp()[i + 1] - patch.getuknotp()[i];
            const double dw = patch.getwknotp()[j + 1] - patch.getwknotp()[j];
            h = std::min(h, std::min(du / std::max(mu, 1), dw / std::max(mw, 1)));
        }
    }
    state.step = std::max(h, kSmallestStepMm / size);
    state.region = pm_region__create();
    run = &state;
    face->drawAtParamc(drawSegment, preDraw, postDraw, n);
    int status = state.status;
    if (status == kRegionOk)
        status = pm_region__prune_edges(state.region);
    if (status == kRegionOk) {
        pm_region__drop_unused_faces(state.region);
        pm_region__merge_collinear_edges(state.region);
        pm_region__drop_unused_faces(state.region);
        pm_region__nest_holes(state.region);
        pm_region__first_face(state.region);
        for (Loop2d* f = pm_region__first_face_of(state.region); f != nullptr; f = pm_region__next(f)) {
            if (f->holePrev == nullptr && f->mark == 1) {
                for (Loop2d* hole = f->holeNext; hole != nullptr; hole = hole->holeNext)
                    hole->mark = 1;
            }
        }
    }
    for (int i = 0; i < patch.getnpu() && status == kRegionOk; ++i) {
        for (int j = 0; j < patch.getnpw() && status == kRegionOk; ++j) {
            double rect[4] = {patch.getuknotp()[i], patch.getwknotp()[j], patch.getuknotp()[i + 1],
                              patch.getwknotp()[j + 1]};
            if (rect[2] - rect[0] <= kEmptySpan || rect[3] - rect[1] <= kEmptySpan)
                continue;
            const double* net = patch.getcvp() + static_cast<long>(size3) * (patch.getnpw() * i + j);
            const int inside = face->inclusionCheck(rect);
            if (inside == 1) {
                status = pm_bezier_patch__subdivide(SpBezPatch::polygonPatchCheck, net, nu, nw) == 0 ? kRegionOk
                                                                                                     : kRegionNoMemory;
            } else if (inside == 0) {
                status = patchByForwardDifference(net, nu, nw, rect);
            }
        }
    }
    pm_region__free(state.region);
    run = nullptr;
    SpPolyg3v_list* list = SpBezPatch::getPolygonList();
    if (status != kRegionOk) {
        lastPaintStatus = status;
        SpPolyg3v_list::deleteList(list);
        SpBezPatch::clearPolygonList();
        return nullptr;
    }
    return list;
}

SpPolyg3v_list* PmBezSurf::paintOuterLoops()
{
    SpPolyg3v_list* head = paintPolygon(polygon_resol, 1);
    if (head == nullptr)
        return nullptr;
    SpPolyg3v_list* tail = head;
    const int outer = outerLoopCount();
    for (int n = 2; n <= outer; ++n) {
        while (tail->next() != nullptr)
            tail = tail->next();
        SpPolyg3v_list* more = paintPolygon(polygon_resol, n);
        if (more != nullptr)
            tail->link(more);
    }
    return head;
}

SpPolyg3v_list* PmBezSurf::paintPolygon2(double tolerance)
{
    const double saved = drawingTol;
    drawingTol = tolerance;
    SpBezPatch::clearPolygonList();
    if (face == nullptr) {
        SpPolyg3v_list* whole = patch.surfaceToPolygon(tolerance);
        drawingTol = saved;
        return whole;
    }
    for (auto& root : rootCells(patch, face))
        paintCell(*root, face, tolerance, 0);
    drawingTol = saved;
    return SpBezPatch::getPolygonList();
}

int PmBezSurf::FastSetBound(SpBox& box, double tolerance)
{
    if (face == nullptr)
        return 0;
    bool found = false;
    SpBox bound;
    auto add = [&](const SpBox& b) {
        if (!found) {
            bound = b;
            found = true;
        } else {
            bound.marge(b);
        }
    };
    auto within = [&](const SpBox& b) {
        return found && b.xmin() >= bound.xmin() - tolerance && b.ymin() >= bound.ymin() - tolerance &&
               b.zmin() >= bound.zmin() - tolerance && b.xmax() <= bound.xmax() + tolerance &&
               b.ymax() <= bound.ymax() + tolerance && b.zmax() <= bound.zmax() + tolerance;
    };
    // Level by level over the cell trees: cells that cannot enlarge the box found so far are
    // passed over with everything below them.
    std::vector<std::unique_ptr<Cell>> roots = rootCells(patch, face);
    std::vector<Cell*> level;
    level.reserve(roots.size());
    for (auto& r : roots)
        level.push_back(r.get());
    for (int depth = 0; depth < kMaxLevels && !level.empty(); ++depth) {
        std::vector<Cell*> next;
        for (Cell* c : level) {
            if (within(c->box) || c->state == -1)
                continue;
            if (c->state == 1 || smallerThan(c->box, tolerance)) {
                add(c->box);
                continue;
            }
            const Split split = decide(*c, face, drawingTol);
            if (!c->fitted.empty() || c->state == 1) {
                add(c->box);
                continue;
            }
            if (split.kind == Split::kNone)
                continue;
            splitCell(*c, split, face);
            if (c->low != nullptr) {
                next.push_back(c->low.get());
                next.push_back(c->high.get());
            }
        }
        level = std::move(next);
    }
    if (found)
        box = bound;
    return 0;
}

// ---- the effective-area walk -----------------------------------------------------------------

namespace {

struct EffectiveArea {
    PmFace* face = nullptr;
    double tolerance = 0.0;
    PmBoundCheck boxCheck = nullptr;
    PmPatchCall patchCheck = nullptr;
    PmPatchCall action = nullptr;
    int mode = 0;
};
EffectiveArea effective;

Bound collected;
bool collectedSet = false;

Bound boundOfNet(const double* net, int count)
{
    Bound b;
    for (int k = 0; k < 3; ++k)
        b.min[k] = b.max[k] = net[k];
    for (int i = 1; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            b.min[k] = std::min(b.min[k], net[3 * i + k]);
            b.max[k] = std::max(b.max[k], net[3 * i + k]);
        }
    }
    return b;
}

double l1(const double* a, const double* b)
{
    return std::fabs(b[0] - a[0]) + std::fabs(b[1] - a[1]) + std::fabs(b[2] - a[2]);
}

} // namespace

int PmBezSurf::getEffectiveAreaAndAction(double tolerance, PmBoundCheck boxCheck, PmPatchCall patchCheck,
                                         PmPatchCall action, int mode)
{
    effective = EffectiveArea{face, tolerance, boxCheck, patchCheck, action, mode};
    if (boxCheck != nullptr) {
        Bound all;
        for (int k = 0; k < 3; ++k) {
            all.min[k] = static_cast<const double*>(boundary)[k];
            all.max[k] = static_cast<const double*>(boundary)[3 + k];
        }
        if (boxCheck(&all) == -1)
            return -1;
    }
    const int nu = patch.getnu(), nw = patch.getnw(), size = 3 * nu * nw;
    for (int i = 0; i < patch.getnpu(); ++i) {
        for (int j = 0; j < patch.getnpw(); ++j) {
            const double* net = patch.getcvp() + static_cast<long>(size) * (patch.getnpw() * i + j);
            if (boxCheck != nullptr) {
                const Bound b = boundOfNet(net, nu * nw);
                if (boxCheck(&b) == -1)
                    continue;
            }
            const double rect[4] = {patch.getuknotp()[i], patch.getwknotp()[j], patch.getuknotp()[i + 1],
                                    patch.getwknotp()[j + 1]};
            pm_bezier_patch__subdivide_ranged(getEffectiveAreaOfApatchCheck, net, nu, nw, rect);
            if (PmInterrupt::IsStop() != 0)
                return -1;
        }
    }
    return 0;
}

int PmBezSurf::getEffectiveAreaOfApatchCheck(const double* net, int nu, int nw, const double* rect)
{
    const EffectiveArea& e = effective;
    const Bound box = boundOfNet(net, nu * nw);
    if (e.patchCheck != nullptr ? e.patchCheck(net, nu, nw, rect) == -1
                                : e.boxCheck != nullptr && e.boxCheck(&box) == -1) {
        return 0;
    }
    if (e.face == nullptr) {
        if (e.action != nullptr)
            e.action(net, nu, nw, rect);
        return 0;
    }
    double r[4] = {rect[0], rect[1], rect[2], rect[3]};
    if (e.face->d2Pick(r, PmPCset::kLoopTolerance) == 1) {
        if (box.max[0] - box.min[0] <= e.tolerance && box.max[1] - box.min[1] <= e.tolerance &&
            box.max[2] - box.min[2] <= e.tolerance) {
            if (e.mode == 1 && e.action != nullptr)
                e.action(net, nu, nw, rect);
            return 0;
        }
        auto point = [&](int i, int j) { return net + 3 * (i * nw + j); };
        double lu = (nu - 1) * l1(point(0, 0), point(1, 0));
        double lw = (nw - 1) * l1(point(0, 0), point(0, 1));
        if (lu < kFlatLegMm) {
            lu = 0.0;
            for (int j = 0; j < nw; ++j) {
                for (int i = 0; i + 1 < nu; ++i)
                    lu += l1(point(i, j), point(i + 1, j));
            }
            lu /= nw;
        }
        if (lw < kFlatLegMm) {
            lw = 0.0;
            for (int i = 0; i < nu; ++i) {
                for (int j = 0; j + 1 < nw; ++j)
                    lw += l1(point(i, j), point(i, j + 1));
            }
            lw /= nu;
        }
        if (lu > 2 * lw)
            return 1;
        if (lw > 2 * lu)
            return 2;
        const int halves = (lu > e.tolerance ? 1 : 0) + (lw > e.tolerance ? 2 : 0);
        return halves != 0 ? halves : 3;
    }
    double centre[2] = {(rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2};
    int status = 1;
    const double angle = e.face->d2AngleWithPoint(centre, PmPCset::kLoopTolerance, &status);
    if (e.action != nullptr && ((status != 0 && angle > kPi) || (status == 0 && e.mode == 1))) {
        e.action(net, nu, nw, rect);
    }
    return 0;
}

int PmBezSurf::setBoundAction(const double* net, int nu, int nw, const double* /*rect*/)
{
    const Bound b = boundOfNet(net, nu * nw);
    if (!collectedSet) {
        collected = b;
        collectedSet = true;
        return 0;
    }
    for (int k = 0; k < 3; ++k) {
        collected.min[k] = std::min(collected.min[k], b.min[k]);
        collected.max[k] = std::max(collected.max[k], b.max[k]);
    }
    return 0;
}

int PmBezSurf::setBoundBoundCheck(const Bound* box)
{
    if (!collectedSet)
        return 1;
    for (int k = 0; k < 3; ++k) {
        if (box->min[k] < collected.min[k] || box->max[k] > collected.max[k])
            return 1;
    }
    return -1;
}

bool PmBezSurf::collectedBound(Bound* out)
{
    if (collectedSet && out != nullptr)
        *out = collected;
    return collectedSet;
}
