/*
 * Turns Bezier surfaces into a grid of heights seen along z. One of the setArea methods fixes the
 * cells, then build takes up to three lists in order and passes their patches to a recursive walk
 * that halves each control net until it is small enough to write. The lists share one height
 * array, so a later list competes with what earlier ones left. buildFile runs build, fills the
 * unwritten cells, writes the grid to disk and then empties the height and mask arrays.
 */
#include "kernel/surfaces/PmOptSolid.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/PmSurface.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/values/SpBezPatch.h"
#include "platform/ByteWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Halving stops here even for a net that never shrinks (a degenerate or non-finite one).
constexpr int kMaxDepth = 48;

// Axis-aligned bounds of a control net. A Bezier patch lies within the hull of its control points,
// so these also bound the surface.
struct NetBox {
    double lo[3];
    double hi[3];
};

// With no points the bounds stay inverted, lo at plus and hi at minus infinity. A NaN coordinate
// fails both comparisons and is passed over.
NetBox boxOf(const double* net, int count)
{
    NetBox b{};
    for (int k = 0; k < 3; ++k) {
        b.lo[k] = std::numeric_limits<double>::infinity();
        b.hi[k] = -std::numeric_limits<double>::infinity();
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], net[3 * i + k]);
            b.hi[k] = std::max(b.hi[k], net[3 * i + k]);
        }
    }
    return b;
}

double distance(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

int clampCount(double cells)
{
    // The negated test also sends NaN to 1. Comparing with the limit before the cast keeps a huge
    // value from overflowing int.
    if (!(cells >= 1.0))
        return 1;
    return cells >= PmOptSolid::kMaxCells ? PmOptSolid::kMaxCells : static_cast<int>(cells);
}

bool finite(const SpCoord3& p)
{
    return std::isfinite(p.xcd()) && std::isfinite(p.ycd()) && std::isfinite(p.zcd());
}

} // namespace

// State of the walk through one list. surface sets the patch-dependent fields before each descent,
// and piece relies on them staying constant throughout the recursion.
struct PmOptSolid::Walk {
    PmOptSolid* solid;
    int list; // 0, 1 or 2
    int item; // index of the item in its list
    PmSurface* surf;
    int trim; // the patch's place in the trimming: 1 inside, 0 across a boundary
    int nu, nw;

    // The second list keeps the lowest height in a cell, the other two the highest.
    bool keepsLower() const { return list == 1; }

    // Would writing h change the cell?
    bool changes(int cell, float h) const
    {
        // An unwritten cell takes any height, so its placeholder value never enters the
        // comparison.
        if (solid->mask[static_cast<std::size_t>(cell)] == 0)
            return true;
        const float now = solid->height[static_cast<std::size_t>(cell)];
        return keepsLower() ? h < now : h > now;
    }

    // Heights are compared across lists, and a list's mask bit is set only when it changes the
    // cell. If list 0 wrote 5, list 1 with 3 lowers it and the mask becomes 3; list 1 with 6 would
    // leave both height and mask alone. The item index is recorded for the first list only.
    void write(int cell, float h)
    {
        if (!changes(cell, h))
            return;
        solid->height[static_cast<std::size_t>(cell)] = h;
        solid->mask[static_cast<std::size_t>(cell)] |= static_cast<std::uint8_t>(1u << list);
        if (list == 0)
            solid->items[static_cast<std::size_t>(cell)] = item;
    }

    // Cell index range covered by [lo, hi] in one direction.
    bool range(double lo, double hi, double origin, double size, int n, int& a, int& b) const
    {
        // With origin 0, size 2 and 5 cells, the span 3 to 12 gives floors 1 and 6, clamped to
        // cells 1 to 4. The negated tests below also reject NaN.
        const double fa = std::floor((lo - origin) / size);
        const double fb = std::floor((hi - origin) / size);
        if (!(fb >= 0.0) || !(fa < n))
            return false;
        a = fa < 0.0 ? 0 : static_cast<int>(fa);
        b = fb >= n ? n - 1 : static_cast<int>(fb);
        return a <= b;
    }

    // A piece of a patch that crosses a trimming boundary is judged by the centre of its parameter
    // rectangle alone, so it is taken or dropped whole.
    bool inside(const double* rect) const
    {
        if (trim == 1 || surf == nullptr)
            return true;
        return surf->inclusionCheck(0.5 * (rect[0] + rect[2]), 0.5 * (rect[1] + rect[3])) == 1;
    }

    // Handles one net of nu by nw points, w running fastest, with its parameter rectangle {u0, w0,
    // u1, w1}. It drops the piece, writes it, or halves it and recurses.
    void piece(const double* net, const double* rect, int depth)
    {
        const PmOptSolid& s = *solid;
        const NetBox b = boxOf(net, nu * nw);
        if (b.hi[0] < s.box[0] || b.lo[0] > s.box[3] || b.hi[1] < s.box[1] || b.lo[1] > s.box[4])
            return;
        if (!std::isfinite(b.lo[0]) || !std::isfinite(b.hi[0]) || !std::isfinite(b.lo[1]) || !std::isfinite(b.hi[1]) ||
            !std::isfinite(b.lo[2]) || !std::isfinite(b.hi[2]))
            return;
        // Mode 0 takes the top of the net's box, mode 1 its middle and other modes its bottom.
        const double z = s.heightMode == 0 ? b.hi[2] : s.heightMode == 1 ? 0.5 * (b.lo[2] + b.hi[2]) : b.lo[2];
        const auto h = static_cast<float>(z);
        const double ex = b.hi[0] - b.lo[0];
        const double ey = b.hi[1] - b.lo[1];
        const double ez = b.hi[2] - b.lo[2];
        // A piece smaller than a cell in x and y goes only to the cell holding its centre, however
        // tall it is. With cells of size 1 from 0, the extent 0.8 to 1.4 has centre 1.1 and goes
        // to cell 1.
        if (ex < s.dx && ey < s.dy) {
            if (!inside(rect))
                return;
            int ax, bx, ay, by;
            const double cx = 0.5 * (b.lo[0] + b.hi[0]);
            const double cy = 0.5 * (b.lo[1] + b.hi[1]);
            if (range(cx, cx, s.box[0], s.dx, s.nx, ax, bx) && range(cy, cy, s.box[1], s.dy, s.ny, ay, by))
                write(ay * s.nx + ax, h);
            return;
        }
        int ax, bx, ay, by;
        const bool covers = range(b.lo[0], b.hi[0], s.box[0], s.dx, s.nx, ax, bx) &&
                            range(b.lo[1], b.hi[1], s.box[1], s.dy, s.ny, ay, by);
        if (!covers)
            return;
        // Here the piece is still at least one cell wide in some direction, so every cell its box
        // touches gets the height.
        if ((ex < s.tol && ey < s.tol && ez < s.tol) || depth >= kMaxDepth) {
            if (!inside(rect))
                return;
            for (int iy = ay; iy <= by; ++iy)
                for (int ix = ax; ix <= bx; ++ix)
                    write(iy * s.nx + ix, h);
            return;
        }
        // The limit keeps this scan to 16 cells at most; larger pieces are simply split.
        if (bx - ax < 4 && by - ay < 4) {
            // Nothing below could raise (or lower) a cell the whole piece cannot.
            const auto best = static_cast<float>(keepsLower() ? b.lo[2] : b.hi[2]);
            bool any = false;
            for (int iy = ay; iy <= by && !any; ++iy)
                for (int ix = ax; ix <= bx && !any; ++ix)
                    any = changes(iy * s.nx + ix, best);
            if (!any)
                return;
        }
        // Mean extents of the control net along u and along w.
        double lu = 0.0, lw = 0.0;
        for (int j = 0; j < nw; ++j)
            lu += distance(net + 3 * j, net + 3 * ((nu - 1) * nw + j));
        for (int i = 0; i < nu; ++i)
            lw += distance(net + 3 * (i * nw), net + 3 * (i * nw + nw - 1));
        lu /= nw;
        lw /= nu;
        // Only directions longer than the tolerance are halved, and just the longer one when it
        // exceeds twice the other. Extents 10 and 4 split u alone; 10 and 6 split both.
        bool splitU = lu > s.tol;
        bool splitW = lw > s.tol;
        if (splitU && splitW) {
            if (lu > 2.0 * lw)
                splitW = false;
            else if (lw > 2.0 * lu)
                splitU = false;
        }
        // A closed or folded net can have its ends meet while its box is still large. Halving both
        // ways keeps the recursion moving.
        if (!splitU && !splitW)
            splitU = splitW = true;
        const std::size_t size = static_cast<std::size_t>(3 * nu * nw);
        std::vector<double> low(size), high(size);
        double rl[4], rh[4];
        if (splitU && splitW) {
            std::vector<double> q(size * 4);
            pm_bezier_patch__halve_u(net, nu, nw, low.data(), high.data());
            pm_param_rect__halve_u(rect, rl, rh);
            double r[4][4];
            // Block k of q must match rectangle r[k]: the low u half fills blocks 0 and 1, the
            // high half 2 and 3.
            pm_bezier_patch__halve_w(low.data(), nu, nw, q.data(), q.data() + size);
            pm_param_rect__halve_w(rl, r[0], r[1]);
            pm_bezier_patch__halve_w(high.data(), nu, nw, q.data() + 2 * size, q.data() + 3 * size);
            pm_param_rect__halve_w(rh, r[2], r[3]);
            for (int k = 0; k < 4; ++k)
                piece(q.data() + k * size, r[k], depth + 1);
            return;
        }
        if (splitU) {
            pm_bezier_patch__halve_u(net, nu, nw, low.data(), high.data());
            pm_param_rect__halve_u(rect, rl, rh);
        } else {
            pm_bezier_patch__halve_w(net, nu, nw, low.data(), high.data());
            pm_param_rect__halve_w(rect, rl, rh);
        }
        piece(low.data(), rl, depth + 1);
        piece(high.data(), rh, depth + 1);
    }
};

// Returns 0 with the area unchanged when a pitch is not positive and finite or a point is not
// finite.
int PmOptSolid::setAreaByPitch(const SpCoord3& p1, const SpCoord3& p2, double cellX, double cellY, double tolerance)
{
    if (!(cellX > 0.0) || !(cellY > 0.0) || !std::isfinite(cellX) || !std::isfinite(cellY))
        return 0;
    if (!finite(p1) || !finite(p2))
        return 0;
    const double x0 = std::min(p1.xcd(), p2.xcd());
    const double y0 = std::min(p1.ycd(), p2.ycd());
    // An extent of 10 at pitch 3 gives 4 cells, and so does exactly 9, as one is always added. The
    // box below is rebuilt from count times pitch, so it can reach past the given points.
    nx = clampCount(std::trunc(std::fabs(p2.xcd() - p1.xcd()) / cellX) + 1.0);
    ny = clampCount(std::trunc(std::fabs(p2.ycd() - p1.ycd()) / cellY) + 1.0);
    dx = cellX;
    dy = cellY;
    tol = tolerance;
    box[0] = x0;
    box[1] = y0;
    box[2] = p1.zcd();
    box[3] = x0 + nx * dx;
    box[4] = y0 + ny * dy;
    box[5] = p2.zcd();
    return 1;
}

int PmOptSolid::setAreaByCount(const SpCoord3& p1, const SpCoord3& p2, int countX, int countY, double tolerance)
{
    if (countX < 1 || countY < 1 || !finite(p1) || !finite(p2))
        return 0;
    nx = std::min(countX, kMaxCells);
    ny = std::min(countY, kMaxCells);
    const double ex = std::fabs(p2.xcd() - p1.xcd());
    const double ey = std::fabs(p2.ycd() - p1.ycd());
    // The given extent spans the starts of the first and last cells: 5 cells over 8 give a pitch
    // of 2 and a box 10 wide. A single cell takes the whole extent, avoiding a division by zero.
    dx = nx == 1 ? ex : ex / (nx - 1);
    dy = ny == 1 ? ey : ey / (ny - 1);
    tol = tolerance;
    box[0] = std::min(p1.xcd(), p2.xcd());
    box[1] = std::min(p1.ycd(), p2.ycd());
    box[2] = p1.zcd();
    box[3] = box[0] + nx * dx;
    box[4] = box[1] + ny * dy;
    box[5] = p2.zcd();
    return 1;
}

void PmOptSolid::surface(Walk& walk, PmSurface* s)
{
    SpBezPatch patch = s->getPatchData();
    if (patch.isInitialized() == 0)
        return;
    // The points must be in the grid's frame before their bounds are compared with the area. The
    // knots are unaffected, so trimming is still tested in the surface's own parameters.
    patch.affineConvert(&matrix);
    const NetBox all = boxOf(patch.getcvp(), patch.numberOfPoint());
    if (all.hi[0] < box[0] || all.lo[0] > box[3] || all.hi[1] < box[1] || all.lo[1] > box[4])
        return;
    walk.nu = patch.getnu();
    walk.nw = patch.getnw();
    walk.surf = s;
    PmFace* face = s->getFace();
    const std::size_t size = static_cast<std::size_t>(3 * walk.nu * walk.nw);
    for (int i = 0; i < patch.getnpu(); ++i) {
        for (int j = 0; j < patch.getnpw(); ++j) {
            double rect[4] = {patch.getuknotp()[i], patch.getwknotp()[j], patch.getuknotp()[i + 1],
                              patch.getwknotp()[j + 1]};
            walk.trim = 1;
            if (face != nullptr && s->isTrimed() != 0) {
                // A result of -1 skips the patch; otherwise the value tells Walk::inside whether
                // pieces need testing.
                walk.trim = face->inclusionCheck(rect);
                if (walk.trim == -1)
                    continue;
            }
            // Patches are stored with the w index running fastest: with 3 along w, i = 1 and j = 2
            // select block 5.
            const double* net = patch.getcvp() + size * static_cast<std::size_t>(patch.getnpw() * i + j);
            walk.piece(net, rect, 0);
        }
    }
}

void PmOptSolid::build(const SpMat44* transform, PmList* first, PmList* second, PmList* third)
{
    // A null transform leaves the matrix already held in force.
    if (transform != nullptr)
        matrix = *transform;
    const auto cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    height.assign(cells, static_cast<float>(kNoHeight));
    mask.assign(cells, 0);
    items.assign(cells, -1);
    box[2] = kNoHeight;
    box[5] = -kNoHeight;
    if (cells == 0)
        return;
    PmList* lists[3] = {first, second, third};
    for (int l = 0; l < 3; ++l) {
        if (lists[l] == nullptr || lists[l]->top() == 0)
            continue;
        Walk walk{this, l, 0, nullptr, 1, 0, 0};
        int index = 0;
        do {
            auto* s = dynamic_cast<PmSurface*>(lists[l]->item());
            // Skipped entries are counted too, so the recorded index is the position in the
            // caller's list.
            walk.item = index++;
            if (s != nullptr && s->isSurface() != 0 && (s->isA() == kPmBezPatchId || s->isA() == kPmBezSurfId))
                surface(walk, s);
        } while (lists[l]->next() != 0);
    }
}

// Returns 0 only when the whole file was written and closed; a null path still runs build but
// gives -1.
int PmOptSolid::buildFile(const char* path, const SpMat44* transform, PmList* first, PmList* second, PmList* third)
{
    build(transform, first, second, third);
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < height.size(); ++i) {
        if (mask[i] == 0)
            continue;
        lowest = std::min(lowest, static_cast<double>(height[i]));
        highest = std::max(highest, static_cast<double>(height[i]));
    }
    // With no cell written both limits are still infinite, so they are replaced before reaching
    // the file.
    if (!std::isfinite(lowest))
        lowest = highest = kNoHeight;
    // The floor applies only when it lies below the lowest height: with lowest 5, a floor of 2
    // fills with 2, but a floor of 7 fills with 5.
    const double fill = floorOn != 0 && floor < lowest ? floor : lowest;
    for (std::size_t i = 0; i < height.size(); ++i)
        if (mask[i] == 0)
            height[i] = static_cast<float>(fill);

    platform::ByteWriter w(1024);
    w.putI32(0, 2000);
    w.putI32(4, 1024);
    w.putI32(8, nx);
    w.putI32(12, ny);
    w.putF32(16, static_cast<float>(dx));
    w.putF32(20, static_cast<float>(dy));
    // The position stored is the centre of the first cell, half a pitch in from the box corner.
    w.putF32(24, static_cast<float>(box[0] + 0.5 * dx));
    w.putF32(28, static_cast<float>(box[1] + 0.5 * dy));
    w.putF32(32, static_cast<float>(fill));
    w.putF32(36, static_cast<float>(fill));
    w.putF32(40, static_cast<float>(highest));
    w.putI32(512, 35);
    w.putI32(516, 45);
    w.putI32(520, 50);
    w.putI32(524, 30);
    for (float h : height)
        w.f32(h);
    // The mask follows the heights, one byte per cell, so a filled cell can still be told from a
    // written one by its 0.
    w.bytes(mask.data(), mask.size());

    std::FILE* out = path != nullptr ? std::fopen(path, "wb") : nullptr;
    int result = -1;
    if (out != nullptr) {
        const bool written = std::fwrite(w.data().data(), 1, w.size(), out) == w.size();
        // fclose runs even after a short write, and its own failure counts because buffered data
        // may only reach the disk then.
        result = std::fclose(out) == 0 && written ? 0 : -1;
    }
    height.clear();
    mask.clear();
    return result;
}
