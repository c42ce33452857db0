// Contact heights over a small grid of points at once. The points of one cell share that cell's
// candidates: they are culled once for the rectangle of points and ordered by the highest
// contact each can give anywhere in it, so that every point stops as soon as no candidate can
// rise above its best height. The answers are those of GetContactZ: vertices are visited in the
// cell's own order with its own skip rules, and faces and edges are only left out where their
// contact could not be higher than the best height already found.
#include "core/engine/IofContactPoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kNoContact = -1e9;
/// Slack in XY within which an element's contact point may lie outside its box.
constexpr double kReachSlackMm = 0.002;
/// Slack in Z above an element's box top of its contact point (the face box test's margin).
constexpr double kTopSlackMm = 0.0001 + 1e-9;

struct VertexCand {
    const IofContactPoint::CellEntry* entry;
    std::size_t index; // position in the cell's list (the sorted prefix ends the scan)
};

struct ElementCand {
    float bound;   // highest contact height over the rectangle of points
    float box[6];  // the element's box as registered
    bool nearOnly; // contact point within kReachSlackMm of the box
    const void* item;
};

struct Scratch {
    std::vector<VertexCand> vertices;
    std::vector<ElementCand> faces;
    std::vector<ElementCand> edges;
};

/// The cell index of a coordinate, as CellAt computes it.
int cellIndex(double v, double origin, double size, int n)
{
    const double f = std::trunc((v - origin) / size);
    return static_cast<int>(std::clamp(f, 0.0, static_cast<double>(n - 1)));
}

} // namespace

inline double IofContactPoint::ReachAbove(double distMm) const
{
    // Height of the tool's reference point above a point it touches at horizontal distance
    // distMm (no taper): r over the flat bottom, the corner arc beyond it.
    if (distMm <= m_dToolRadF)
        return m_dCornerRad;
    const double t = distMm - m_dToolRadF;
    return std::sqrt(std::max(0.0, m_dCornerRad2 - t * t));
}

int IofContactPoint::GetContactGrid(const double* xs, int nx, const double* ys, int ny, double* z,
                                    int* status) const
{
    if (m_nTaper || m_cells.empty() || m_dToolRad2 < 0 || m_dCornerRad < 0) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                IofPoint3d p{xs[i], ys[j], 0.0};
                const int s = GetContactZ(p);
                if (s < 0)
                    return s;
                z[j * nx + i] = p.z;
                status[j * nx + i] = s;
            }
        return 0;
    }
    thread_local Scratch scratch;
    for (int j0 = 0; j0 < ny;) {
        const int cj = cellIndex(ys[j0], m_gridBox[1], m_dCellY, m_nCellsY);
        int j1 = j0 + 1;
        while (j1 < ny && cellIndex(ys[j1], m_gridBox[1], m_dCellY, m_nCellsY) == cj)
            ++j1;
        for (int i0 = 0; i0 < nx;) {
            const int ci = cellIndex(xs[i0], m_gridBox[0], m_dCellX, m_nCellsX);
            int i1 = i0 + 1;
            while (i1 < nx && cellIndex(xs[i1], m_gridBox[0], m_dCellX, m_nCellsX) == ci)
                ++i1;
            const Cell& cell = m_cells[static_cast<std::size_t>(cj) * m_nCellsX + ci];
            const int s = QueryCellRect(cell, xs + i0, i1 - i0, ys + j0, j1 - j0, nx,
                                        z + j0 * nx + i0, status + j0 * nx + i0, &scratch);
            if (s < 0)
                return s;
            i0 = i1;
        }
        j0 = j1;
    }
    return 0;
}

int IofContactPoint::QueryCellRect(const Cell& cell, const double* xs, int nx, const double* ys,
                                   int ny, int stride, double* z, int* status, void* work) const
{
    Scratch& sc = *static_cast<Scratch*>(work);
    const double R = m_dReachRad;
    const double r = m_dCornerRad;
    const double x0 = xs[0], x1 = xs[nx - 1], y0 = ys[0], y1 = ys[ny - 1];

    // Vertices: the cell's order, the sorted prefix always (it ends the scan), the rest when
    // some point of the rectangle has it in its query square.
    sc.vertices.clear();
    for (std::size_t k = 0; k < cell.vertices.size(); ++k) {
        const CellEntry& ce = cell.vertices[k];
        const double m = R + 0.001;
        if (k < static_cast<std::size_t>(kSortedPrefix) ||
            (ce.xmin >= x0 - m && ce.xmin <= x1 + m && ce.ymin >= y0 - m && ce.ymin <= y1 + m))
            sc.vertices.push_back({&ce, k});
    }

    // Faces and edges that some point's query square meets, with the highest contact they can
    // give anywhere in the rectangle.
    auto collect = [&](const std::vector<CellEntry>& list, std::vector<ElementCand>& out, bool edges) {
        out.clear();
        for (const CellEntry& ce : list) {
            if (ce.xmin > x1 + R || ce.xmax < x0 - R || ce.ymin > y1 + R || ce.ymax < y0 - R)
                continue;
            ElementCand c;
            const float* box = edges ? static_cast<const IofEdge*>(ce.item)->box
                                     : static_cast<const IofFace*>(ce.item)->box;
            std::copy(box, box + 6, c.box);
            c.item = ce.item;
            c.nearOnly = true;
            if (edges && m_nToolKind == BALL) {
                // A ball's contact on a nearly level edge may lie well beyond the edge's ends
                // (the end test has a height slack only): such edges get no distance credit.
                const IofEdge* e = static_cast<const IofEdge*>(ce.item);
                const double dx = e->vertex2->x - e->vertex1->x;
                const double dy = e->vertex2->y - e->vertex1->y;
                const double dz = e->vertex2->z - e->vertex1->z;
                const double l = std::sqrt(dx * dx + dy * dy);
                const double L3 = std::sqrt(dx * dx + dy * dy + dz * dz);
                const bool level = L3 > 0 && l / L3 > 0.9999999999;
                if (!level && std::fabs(dz) < 1e-3 * L3)
                    c.nearOnly = false;
            }
            double bound;
            if (c.nearOnly) {
                const double dx = std::max({0.0, double(ce.xmin) - x1, x0 - double(ce.xmax)});
                const double dy = std::max({0.0, double(ce.ymin) - y1, y0 - double(ce.ymax)});
                const double dist = std::sqrt(dx * dx + dy * dy) - kReachSlackMm;
                if (dist > m_dToolRad2)
                    continue;
                bound = ce.zmax + kTopSlackMm + ReachAbove(dist);
            } else {
                bound = ce.zmax + kTopSlackMm + r;
            }
            c.bound = std::nextafter(static_cast<float>(bound), 1e30f);
            out.push_back(c);
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const ElementCand& a, const ElementCand& b) { return a.bound > b.bound; });
    };
    collect(cell.faces, sc.faces, false);
    collect(cell.edges, sc.edges, true);

    // The highest contact a candidate can give at q, in the same terms as its bound.
    auto beaten = [&](const ElementCand& c, const double q[2], double best) {
        if (!c.nearOnly)
            return false;
        const double dx = std::max({0.0, double(c.box[0]) - q[0], q[0] - double(c.box[3])});
        const double dy = std::max({0.0, double(c.box[1]) - q[1], q[1] - double(c.box[4])});
        const double dist = std::sqrt(dx * dx + dy * dy) - kReachSlackMm;
        return c.box[5] + kTopSlackMm + ReachAbove(dist) < best;
    };

    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double q[2] = {xs[i], ys[j]};
            const double qx0 = q[0] - R, qx1 = q[0] + R, qy0 = q[1] - R, qy1 = q[1] + R;
            double best = kNoContact;
            bool found = false;

            for (const VertexCand& vc : sc.vertices) {
                const CellEntry& ce = *vc.entry;
                if (found && ce.zmax < best - r + 0.0001) {
                    if (vc.index < static_cast<std::size_t>(kSortedPrefix))
                        break;
                    continue;
                }
                const auto* v = static_cast<const IofVertex*>(ce.item);
                if (v->x < qx0 - 0.0001 || v->x > qx1 + 0.0001 || v->y < qy0 - 0.0001 ||
                    v->y > qy1 + 0.0001)
                    continue;
                double h;
                if (GetVertexContactZ(v, q, best, h) == 0) {
                    best = h;
                    found = true;
                }
            }

            const IofFace* hitFaces[64];
            int hitCount = 0;
            bool hitOverflow = false;
            for (const ElementCand& c : sc.faces) {
                if (found && c.bound < best)
                    break;
                if (found && c.box[5] < best - r)
                    continue;
                if (c.box[0] > qx1 || c.box[3] < qx0 || c.box[1] > qy1 || c.box[4] < qy0)
                    continue;
                if (found && (beaten(c, q, best) || !CanReach(c.box, q, best)))
                    continue;
                const auto* f = static_cast<const IofFace*>(c.item);
                double h;
                const int s = GetFaceContactZ(f, q, best, h);
                if (s < 0) {
                    m_log << "### IofContactPoint::GetContactZ : status = -4\n";
                    return -4;
                }
                if (s == 0) {
                    if (hitCount < 64)
                        hitFaces[hitCount++] = f;
                    else
                        hitOverflow = true;
                    best = h;
                    found = true;
                }
            }

            for (const ElementCand& c : sc.edges) {
                if (found && c.bound < best)
                    break;
                if (found && c.box[5] < best - r)
                    continue;
                if (c.box[0] > qx1 || c.box[3] < qx0 || c.box[1] > qy1 || c.box[4] < qy0)
                    continue;
                const auto* e = static_cast<const IofEdge*>(c.item);
                if (hitCount > 0 && !hitOverflow) {
                    bool skip = false;
                    for (int k = 0; k < hitCount && !skip; ++k)
                        skip = hitFaces[k] == e->face1 || hitFaces[k] == e->face2;
                    if (skip)
                        continue;
                }
                if (found && (beaten(c, q, best) || !CanReach(c.box, q, best)))
                    continue;
                double h;
                int s;
                switch (m_nToolKind) {
                case BALL:
                    s = GetBallEdgeContactZ(e, q, best, h);
                    break;
                case FLAT:
                    s = GetFlatEdgeContactZ(e, q, best, h);
                    break;
                default:
                    s = GetRadiusEdgeContactZ(e, q, best, h);
                    break;
                }
                if (s < 0) {
                    m_log << "### IofContactPoint::GetContactZ : status = -5\n";
                    return -5;
                }
                if (s == 0 && h > best) {
                    best = h;
                    found = true;
                }
            }
            z[j * stride + i] = best;
            status[j * stride + i] = found ? 0 : 1;
        }
    return 0;
}
