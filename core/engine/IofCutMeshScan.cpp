// Scan polylines: vertical planes one pitch apart followed across the faces of the active
// block, from where they enter the block's border.
#include "core/engine/IofCutMeshModel.h"

#include "core/engine/IofMeshModel.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofTolerances.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

/// mm: a vertex this close to a scan plane lies on it, and so does a block corner this close to
/// a pitch multiple; it keeps a plane through a vertex from crossing the mesh twice there.
constexpr double kOnPlaneMm = 1e-6;
/// None: a component of a unit direction under this is zero: the direction runs along an axis.
constexpr double kAxisComponent = 1e-6;
/// mm: box corners this close are one (they are copies of the box's own values).
constexpr double kSameCornerMm = 1e-12;
/// mm: the finest pitch of scan planes; under it the planes of a block would run into millions.
constexpr double kLeastPitchMm = 1e-4;
/// mm: a border edge's crossing this close to the entry point in x and y is where the plane
/// enters the block.
constexpr double kEntryMatchMm = 3e-4;

double planeValue(const double plane[4], const IofPoint3d& p)
{
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z - plane[3];
}

} // namespace

int IofCutMeshModel::IntersectPlane(const IofPoint3d& p1, const IofPoint3d& p2, const double plane[4], IofPoint3d& out)
{
    const double s1 = planeValue(plane, p1);
    const double s2 = planeValue(plane, p2);
    const bool on1 = std::fabs(s1) < kOnPlaneMm;
    const bool on2 = std::fabs(s2) < kOnPlaneMm;
    if (on1 && on2)
        return 0;
    if (on1) {
        out = p1;
        return 1;
    }
    if (on2) {
        out = p2;
        return 2;
    }
    if (s1 * s2 > 0)
        return -1;
    const double t = std::fabs(s1) / (std::fabs(s1) + std::fabs(s2));
    out = {p1.x + (p2.x - p1.x) * t, p1.y + (p2.y - p1.y) * t, p1.z + (p2.z - p1.z) * t};
    return 3;
}

void IofCutMeshModel::GetScanEntryEdges(const IofPoint3d& advance, const IofPoint3d& scan,
                                        std::vector<Segment>& sides) const
{
    const double* box = m_pMesh->ActiveBlock()->box;
    // The corner that the planes meet first.
    const IofPoint3d first{advance.x > kAxisComponent ? box[0] : (advance.x < -kAxisComponent ? box[3] : box[0]),
                           advance.y > kAxisComponent ? box[1] : (advance.y < -kAxisComponent ? box[4] : box[1]), 0};
    sides.clear();
    if (std::fabs(advance.x) < kAxisComponent || std::fabs(advance.y) < kAxisComponent) {
        // One side, across the advance, where the scan direction enters.
        if (std::fabs(advance.x) < kAxisComponent) {
            const double x = scan.x < 0 ? box[3] : box[0];
            const double y0 = advance.y > 0 ? box[1] : box[4];
            sides.push_back({{x, y0, 0}, {x, advance.y > 0 ? box[4] : box[1], 0}});
        } else {
            const double y = scan.y > 0 ? box[1] : box[4];
            const double x0 = advance.x > 0 ? box[0] : box[3];
            sides.push_back({{x0, y, 0}, {advance.x > 0 ? box[3] : box[0], y, 0}});
        }
        return;
    }
    // Two sides meeting at the corner where the scan direction enters.
    const IofPoint3d entry{scan.x < 0 ? box[3] : box[0], scan.y > 0 ? box[1] : box[4], 0};
    if (std::fabs(first.y - entry.y) < kSameCornerMm) {
        sides.push_back({first, entry});
        sides.push_back({entry, {entry.x, entry.y == box[1] ? box[4] : box[1], 0}});
    } else {
        sides.push_back({first, entry});
        sides.push_back({entry, {entry.x == box[0] ? box[3] : box[0], entry.y, 0}});
    }
}

int IofCutMeshModel::GetScanPolyline(const IofPoint2d& start, const IofPoint2d& direction, double pitch,
                                     std::vector<IofPolyline>& lines)
{
    const IofMeshBlock* block = m_pMesh ? m_pMesh->ActiveBlock() : nullptr;
    if (!block || block->cells.empty()) {
        m_log << "### IofCutMeshModel::GetScanPolyline : status = -1\n";
        return -1;
    }
    const IofPoint3d r{direction.x, direction.y, 0};
    if (std::hypot(r.x, r.y) < ioftol::kShortMm) {
        m_log << "### IofCutMeshModel::GetScanPolyline : scan direction error\n";
        return -2;
    }
    const IofPoint3d n{r.y, -r.x, 0};
    lines.clear();
    if (std::fabs(pitch) < kLeastPitchMm) {
        m_log << "### IofCutMeshModel::GetScanPolyline : status = -3\n";
        return -3;
    }
    const double* box = block->box;
    const double startValue = n.x * start.x + n.y * start.y;
    const bool opposite =
        (n.x > kAxisComponent && n.y < -kAxisComponent) || (n.x < -kAxisComponent && n.y > kAxisComponent);
    const IofPoint3d c1{box[3], opposite ? box[1] : box[4], box[5]};
    const IofPoint3d c2{box[0], opposite ? box[4] : box[1], box[2]};
    const double span =
        std::fabs(n.x * c1.x + n.y * c1.y - startValue) + std::fabs(n.x * c2.x + n.y * c2.y - startValue);
    const double planes = std::floor(span / std::fabs(pitch)) + 2;

    // The first plane: the first pitch multiple from the start that is not behind the box.
    const double p = std::fabs(pitch);
    const IofPoint3d pn = pitch < 0 ? IofPoint3d{-n.x, -n.y, 0} : n;
    const double cx = pn.x > kAxisComponent ? box[0] : (pn.x < -kAxisComponent ? box[3] : box[0]);
    const double cy = pn.y > kAxisComponent ? box[1] : (pn.y < -kAxisComponent ? box[4] : box[1]);
    const double d = pn.x * (cx - start.x) + pn.y * (cy - start.y);
    double k = std::trunc(d / p);
    if (d - k * p > kOnPlaneMm)
        k += 1;
    const IofPoint3d step{pitch * n.x, pitch * n.y, 0};
    IofPoint3d origin{start.x + k * step.x, start.y + k * step.y, 0};

    // The planes and where they enter the block, one after the other; then each plane is
    // followed across the faces on its own, on all cores, and the lines are kept in plane order.
    struct Scan {
        double plane[4];
        IofPoint3d entry;
        IofPolyline line;
        bool kept = false;
    };
    std::vector<Scan> scans;
    std::vector<Segment> sides;
    GetScanEntryEdges(step, r, sides);
    std::size_t side = 0;
    for (double j = 0; j < planes; j += 1) {
        Scan scan{{n.x, n.y, 0.0, n.x * origin.x + n.y * origin.y}, {}, IofPolyline(500), false};
        int code = IntersectPlane(sides[side].a, sides[side].b, scan.plane, scan.entry);
        while (code <= 0 && side + 1 < sides.size()) {
            ++side;
            code = IntersectPlane(sides[side].a, sides[side].b, scan.plane, scan.entry);
        }
        if (code <= 0)
            break;
        scans.push_back(std::move(scan));
        origin.x += step.x;
        origin.y += step.y;
    }
    const int count = static_cast<int>(scans.size());
    IofParallelFor(IofThreadCount(m_pMesh->m_nThreads, count), count, 1, [&](int s0, int s1) {
        for (int k = s0; k < s1; ++k) {
            Scan& scan = scans[static_cast<std::size_t>(k)];
            scan.kept = TraceScanPolyline(scan.plane, scan.entry, scan.line) && scan.line.Count() > 1;
        }
    });
    for (Scan& scan : scans)
        if (scan.kept)
            lines.push_back(std::move(scan.line));
    return 0;
}

bool IofCutMeshModel::TraceScanPolyline(const double plane[4], const IofPoint3d& entry, IofPolyline& line)
{
    const IofMeshBlock& b = *m_pMesh->ActiveBlock();
    const int col = std::min(b.cellsX - 1, static_cast<int>(std::fabs(entry.x - b.box[0]) / b.cellSize));
    const int row = std::min(b.cellsY - 1, static_cast<int>(std::fabs(entry.y - b.box[1]) / b.cellSize));
    const IofMeshBlock::Cell& cell = b.cells[static_cast<std::size_t>(row) * b.cellsX + col];
    const auto edgeEnds = [&](const IofMeshEdge& e, IofPoint3d& a, IofPoint3d& c) {
        a = m_pMesh->GetVertexPoint(b.vertices[e.start]);
        c = m_pMesh->GetVertexPoint(b.vertices[e.end]);
    };
    IofMeshIndex face = kIofNone;
    IofMeshIndex edge = kIofNone;
    IofPoint3d point;
    for (int i = 0; i < cell.count && face == kIofNone; ++i) {
        const IofMeshIndex f = b.faceRefs[cell.start + static_cast<IofMeshIndex>(i)];
        const IofMeshFace& ff = b.faces[f];
        for (int k = 0; k < ff.edgeCount; ++k) {
            const IofMeshIndex ei = b.edgeRefs[ff.ring + k];
            const IofMeshEdge& e = b.edges[ei];
            if (e.left != kIofNone && e.right != kIofNone)
                continue;
            IofPoint3d a, c, x;
            edgeEnds(e, a, c);
            const int code = IntersectPlane(a, c, plane, x);
            if (code >= 1 && std::fabs(x.x - entry.x) < kEntryMatchMm && std::fabs(x.y - entry.y) < kEntryMatchMm) {
                face = f;
                edge = ei;
                point = x;
                break;
            }
        }
    }
    if (face == kIofNone)
        return false;
    line.AddPoint(point, true, ioftol::kPolylinePointMm);
    for (std::size_t steps = 0; steps < b.faces.size(); ++steps) {
        const IofMeshFace& f = b.faces[face];
        if (f.edgeCount == 0)
            break;
        IofMeshIndex way = kIofNone;
        bool taken = false;
        for (int k = 0; k < f.edgeCount && !taken; ++k) {
            const IofMeshIndex mi = b.edgeRefs[f.ring + k];
            if (mi == edge)
                continue;
            IofPoint3d a, c, x;
            edgeEnds(b.edges[mi], a, c);
            const int code = IntersectPlane(a, c, plane, x);
            if (code == 3 || ((code == 1 || code == 2) && (std::fabs(x.x - point.x) >= ioftol::kPolylinePointMm ||
                                                           std::fabs(x.y - point.y) >= ioftol::kPolylinePointMm ||
                                                           std::fabs(x.z - point.z) >= ioftol::kPolylinePointMm))) {
                line.AddPoint(x, true, ioftol::kPolylinePointMm);
                point = x;
                way = mi;
                taken = true;
            } else if (code == 1 || code == 2) {
                way = mi;
            }
        }
        if (way == kIofNone)
            break;
        const IofMeshEdge& m = b.edges[way];
        const IofMeshIndex across = m.left == face ? m.right : m.left;
        if (across == kIofNone)
            break;
        face = across;
        edge = way;
    }
    line.SetBox();
    return true;
}
