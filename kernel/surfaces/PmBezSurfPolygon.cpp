// Polygons and bounds of a trimmed surface. `paintPolygon` draws the loops as chords into a
// planar region, cleans and nests it, and paints every patch: untrimmed patches whole, cut ones
// by a forward-difference grid whose crossed cells are clipped against the region (quartered
// while a cell holds too many faces or a painted face with holes). `paintPolygon2` and
// `FastSetBound` subdivide the patches into cells classified against the face.
#include "kernel/surfaces/PmBezSurf.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/freeform/region/PmRegion.h"
#include "kernel/freeform/region/PmRegionClip.h"
#include "kernel/model/PmList.h"
#include "kernel/surfaces/PmPCset.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpPolyg3v.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kMicro = 1e-6;
constexpr int kQuarterAbove = 32;
constexpr int kMaxQuarterDepth = 20;
constexpr int kMaxLevels = 100;

double drawingTol = 1e-4;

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

void addPoint(const double* uw) {
    PaintRun& r = *run;
    if (r.firstPoint) {
        r.first[0] = r.last[0] = uw[0];
        r.first[1] = r.last[1] = uw[1];
        r.firstPoint = false;
        return;
    }
    if (r.status == kRegionOk) r.status = pm_region__insert_segment(r.region, r.last, uw);
    r.last[0] = uw[0];
    r.last[1] = uw[1];
}

void preDraw(int kind) {
    if (kind == 1) run->firstPoint = true;
}

void postDraw(int kind) {
    if (kind != 1 || run->firstPoint) return;
    const double close[2] = {run->first[0], run->first[1]};
    addPoint(close);
}

// Points of one Bezier segment of k control points at power-of-two steps.
void drawSegment(const double* points, int k) {
    if (k < 1) return;
    const int m = PmBezSurf::polygonBezierSegmentD2CalcDividingNo(points, k, run->step);
    if (run->firstPoint) addPoint(points);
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
                for (int c = 0; c < 2; ++c) work[3 * j + c] = (1 - t) * work[3 * j + c] + t * work[3 * (j + 1) + c];
            }
        }
        addPoint(work.data());
    }
}

// ---- evaluation ------------------------------------------------------------------------------

// Patch index and local fraction of a global parameter: the first span whose upper knot is
// not below it, the last span beyond the end.
void locate(const double* knots, int spans, double v, int* index, double* local) {
    int i = 0;
    while (i < spans - 1 && knots[i + 1] < v) ++i;
    const double d = knots[i + 1] - knots[i];
    *index = i;
    *local = d > kMicro ? (v - knots[i]) / d : 0.0;
}

void surfacePoint(const SpBezPatch& p, const double* uw, double* point, double* normal, int* valid) {
    int iu = 0, iw = 0;
    double lu = 0, lw = 0;
    locate(p.getuknotp(), p.getnpu(), uw[0], &iu, &lu);
    locate(p.getwknotp(), p.getnpw(), uw[1], &iw, &lw);
    const double* net = p.getcvp() + 3L * p.getnu() * p.getnw() * (p.getnpw() * iu + iw);
    pm_bezier_patch__point(net, p.getnu(), p.getnw(), lu, lw, point);
    *valid = pm_bezier_patch__unit_normal(net, p.getnu(), p.getnw(), lu, lw, normal) == 1 ? 1 : 0;
}

// One polygon of (u, w) vertices; more marks a polygon whose holes follow.
void paintUw(const std::vector<std::array<double, 2>>& uw, const char* more) {
    const size_t n = uw.size();
    std::vector<std::array<double, 3>> pts(n), nrm(n);
    std::vector<int> flags(n);
    for (size_t i = 0; i < n; ++i) surfacePoint(*run->patch, uw[i].data(), pts[i].data(), nrm[i].data(), &flags[i]);
    SpBezPatch::polygonSet(static_cast<int>(n), reinterpret_cast<const double(*)[3]>(pts.data()),
                           reinterpret_cast<const double(*)[3]>(nrm.data()), flags.data(), nullptr, more);
}

// The boundary walk of a region face; empty when it has fewer than three edges.
std::vector<std::array<double, 2>> faceVertices(Body2d* r, Loop2d* f) {
    std::vector<std::array<double, 2>> uw;
    Edge2d* e = f->edge;
    if (e == nullptr) return uw;
    Vertex2d* from = f == e->left ? e->start : e->end;
    Vertex2d* to = from == e->start ? e->end : e->start;
    Vertex2d* const origin = from;
    Edge2d* cur = e;
    for (int step = 0; step < 4 * r->edgeCount + 8; ++step) {
        uw.push_back({from->uw[0], from->uw[1]});
        Vertex2d *nf = nullptr, *nt = nullptr;
        cur = pm_region__next_edge(cur, from, to, &nf, &nt);
        if (cur == nullptr) break;
        from = nf;
        to = nt;
        if (cur == e && from == origin) break;
    }
    if (uw.size() < 3) uw.clear();
    return uw;
}

// A marked face followed by its holes.
void polygonPaintAloop(Body2d* r, Loop2d* f) {
    const auto outer = faceVertices(r, f);
    if (outer.empty()) return;
    static const char kMore = 1;
    paintUw(outer, f->holeNext != nullptr ? &kMore : nullptr);
    for (Loop2d* h = f->holeNext; h != nullptr; h = h->holeNext) {
        const auto hole = faceVertices(r, h);
        if (!hole.empty()) paintUw(hole, h->holeNext != nullptr ? &kMore : nullptr);
    }
}

// ---- cells of a cut patch --------------------------------------------------------------------

bool needsQuarters(Body2d* clipped) {
    if (clipped->faceCount > kQuarterAbove) return true;
    for (Loop2d* f = pm_region__first_face_of(clipped); f != nullptr; f = pm_region__next(f)) {
        if (f->holePrev == nullptr && f->mark == 1 && f->holeNext != nullptr) return true;
    }
    return false;
}

int partialCell(const double* rect, int depth);

int quarterCell(const double* rect, int depth) {
    if (depth >= kMaxQuarterDepth) return PmBezSurf::kPaintTooDeep;
    const double um = (rect[0] + rect[2]) / 2, wm = (rect[1] + rect[3]) / 2;
    double quarters[4][4] = {{rect[0], rect[1], um, wm}, {um, rect[1], rect[2], wm},
                             {rect[0], wm, um, rect[3]}, {um, wm, rect[2], rect[3]}};
    for (auto& q : quarters) {
        const int inside = run->face->inclusionCheck(q);
        if (inside == -1) continue;
        if (inside == 1) {
            paintUw({{{q[0], q[1]}}, {{q[2], q[1]}}, {{q[2], q[3]}}, {{q[0], q[3]}}}, nullptr);
            continue;
        }
        const int status = partialCell(q, depth + 1);
        if (status != kRegionOk) return status;
    }
    return kRegionOk;
}

int partialCell(const double* rect, int depth) {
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
        if (f->holePrev == nullptr && f->mark == 1) polygonPaintAloop(clipped, f);
    }
    pm_region__free(clipped);
    return kRegionOk;
}

// A cut patch: a grid at the resolution; inside cells become quads, crossed ones are clipped.
int patchByForwardDifference(const double* net, int nu, int nw, const double* rect) {
    int mu = 0, mw = 0;
    const int counts = SpBezPatch::polygonPatchD3CalcDividingNo(net, nu, nw, run->resolution, &mu, &mw);
    if (counts != 0) return counts;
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
            if (inside == -1) continue;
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
            if (status != kRegionOk) return status;
        }
    }
    return kRegionOk;
}

// ---- the cell tree ---------------------------------------------------------------------------

struct Cell {
    std::vector<double> net;
    int nu = 0, nw = 0;
    double rect[4] = {0, 0, 0, 0};
    int state = 0;
    SpBox box;
};

SpBox boxOfNet(const std::vector<double>& net) {
    SpBox box(SpCoord3(net[0], net[1], net[2]), SpCoord3(net[0], net[1], net[2]));
    for (size_t i = 3; i < net.size(); i += 3) box.marge(SpCoord3(net[i], net[i + 1], net[i + 2]));
    return box;
}

bool smallerThan(const SpBox& b, double t) {
    return b.xmax() - b.xmin() < t && b.ymax() - b.ymin() < t && b.zmax() - b.zmin() < t;
}

// The root cells of every patch not outside the face.
std::vector<Cell> rootCells(const SpBezPatch& p, PmFace* face) {
    std::vector<Cell> cells;
    const int size = 3 * p.getnu() * p.getnw();
    for (int i = 0; i < p.getnpu(); ++i) {
        for (int j = 0; j < p.getnpw(); ++j) {
            Cell c;
            c.rect[0] = p.getuknotp()[i];
            c.rect[1] = p.getwknotp()[j];
            c.rect[2] = p.getuknotp()[i + 1];
            c.rect[3] = p.getwknotp()[j + 1];
            c.state = face->inclusionCheck(c.rect);
            if (c.state == -1) continue;
            const double* net = p.getcvp() + static_cast<long>(size) * (p.getnpw() * i + j);
            c.net.assign(net, net + size);
            c.nu = p.getnu();
            c.nw = p.getnw();
            c.box = boxOfNet(c.net);
            cells.push_back(std::move(c));
        }
    }
    return cells;
}

// Halves a cut cell along its longer parameter side; children are classified against the face.
// Cells that have shrunk below the micro size in both directions are dropped.
std::vector<Cell> splitCell(const Cell& c, PmFace* face) {
    std::vector<Cell> out;
    const double su = c.rect[2] - c.rect[0], sw = c.rect[3] - c.rect[1];
    if (su < kMicro && sw < kMicro) return out;
    Cell lo, hi;
    lo.nu = hi.nu = c.nu;
    lo.nw = hi.nw = c.nw;
    lo.net.resize(c.net.size());
    hi.net.resize(c.net.size());
    if (su >= sw) {
        pm_bezier_patch__halve_u(c.net.data(), c.nu, c.nw, lo.net.data(), hi.net.data());
        pm_param_rect__halve_u(c.rect, lo.rect, hi.rect);
    } else {
        pm_bezier_patch__halve_w(c.net.data(), c.nu, c.nw, lo.net.data(), hi.net.data());
        pm_param_rect__halve_w(c.rect, lo.rect, hi.rect);
    }
    for (Cell* child : {&lo, &hi}) {
        child->state = face->inclusionCheck(child->rect);
        if (child->state == -1) continue;
        child->box = boxOfNet(child->net);
        out.push_back(std::move(*child));
    }
    return out;
}

}  // namespace

int PmBezSurf::lastPaintStatus = 0;

int PmBezSurf::polygonBezierSegmentD2CalcDividingNo(const double* points, int k, double h) {
    if (k <= 2) return 1;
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

double PmBezSurf::drawingTolerance() { return drawingTol; }

SpPolyg3v_list* PmBezSurf::paintPolygon(double resolution, int n) {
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
    if (!(size > 0.0) || pm_region__set_tolerance(kMicro / size) != kRegionOk) {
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
            if (SpBezPatch::polygonPatchD3CalcDividingNoAtParamc(net, nu, nw, resolution, &mu, &mw) != 0) continue;
            const double du = patch.getuknotp()[i + 1] - patch.getuknotp()[i];
            const double dw = patch.getwknotp()[j + 1] - patch.getwknotp()[j];
            h = std::min(h, std::min(du / std::max(mu, 1), dw / std::max(mw, 1)));
        }
    }
    state.step = std::max(h, kMicro / size);
    state.region = pm_region__create();
    run = &state;
    face->drawAtParamc(drawSegment, preDraw, postDraw, n);
    int status = state.status;
    if (status == kRegionOk) status = pm_region__prune_edges(state.region);
    if (status == kRegionOk) {
        pm_region__drop_unused_faces(state.region);
        pm_region__merge_collinear_edges(state.region);
        pm_region__drop_unused_faces(state.region);
        pm_region__nest_holes(state.region);
        pm_region__first_face(state.region);
        for (Loop2d* f = pm_region__first_face_of(state.region); f != nullptr; f = pm_region__next(f)) {
            if (f->holePrev == nullptr && f->mark == 1) {
                for (Loop2d* hole = f->holeNext; hole != nullptr; hole = hole->holeNext) hole->mark = 1;
            }
        }
    }
    for (int i = 0; i < patch.getnpu() && status == kRegionOk; ++i) {
        for (int j = 0; j < patch.getnpw() && status == kRegionOk; ++j) {
            double rect[4] = {patch.getuknotp()[i], patch.getwknotp()[j], patch.getuknotp()[i + 1],
                              patch.getwknotp()[j + 1]};
            if (rect[2] - rect[0] <= kMicro || rect[3] - rect[1] <= kMicro) continue;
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

SpPolyg3v_list* PmBezSurf::paintOuterLoops() {
    SpPolyg3v_list* head = paintPolygon(polygon_resol, 1);
    if (head == nullptr) return nullptr;
    SpPolyg3v_list* tail = head;
    const int outer = outerLoopCount();
    for (int n = 2; n <= outer; ++n) {
        while (tail->next() != nullptr) tail = tail->next();
        SpPolyg3v_list* more = paintPolygon(polygon_resol, n);
        if (more != nullptr) tail->link(more);
    }
    return head;
}

SpPolyg3v_list* PmBezSurf::paintPolygon2(double tolerance) {
    const double saved = drawingTol;
    drawingTol = tolerance;
    SpBezPatch::clearPolygonList();
    if (face == nullptr) {
        SpPolyg3v_list* whole = patch.surfaceToPolygon(tolerance);
        drawingTol = saved;
        return whole;
    }
    std::vector<Cell> level = rootCells(patch, face);
    for (int depth = 0; depth < kMaxLevels && !level.empty(); ++depth) {
        std::vector<Cell> next;
        for (const Cell& c : level) {
            if (c.state == 1) {
                SpBezPatch::renderByForwardDifferential(c.net.data(), c.nu, c.nw, tolerance);
            } else if (c.state == 0 && !smallerThan(c.box, tolerance)) {
                for (Cell& child : splitCell(c, face)) next.push_back(std::move(child));
            }
        }
        level = std::move(next);
    }
    drawingTol = saved;
    return SpBezPatch::getPolygonList();
}

int PmBezSurf::FastSetBound(SpBox& box, double tolerance) {
    if (face == nullptr) return 0;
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
    std::vector<Cell> level = rootCells(patch, face);
    // Inside cells first, so that cut cells they already cover are pruned on the same level.
    for (int depth = 0; depth < kMaxLevels && !level.empty(); ++depth) {
        std::stable_partition(level.begin(), level.end(), [](const Cell& c) { return c.state == 1; });
        std::vector<Cell> next;
        for (const Cell& c : level) {
            if (within(c.box)) continue;
            if (c.state == 1 || smallerThan(c.box, tolerance)) {
                add(c.box);
                continue;
            }
            for (Cell& child : splitCell(c, face)) next.push_back(std::move(child));
        }
        level = std::move(next);
    }
    if (found) box = bound;
    return 0;
}
