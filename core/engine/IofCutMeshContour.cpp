// Constant-Z contour lines on the active block: started in a face that a contour crosses
// cleanly, traced forward across edges and vertices until it closes or leaves the block, and
// backward from its start when it is open. Visited edges and vertices are marked so that no
// contour is traced twice. The heights are cut on all cores, each with marks of its own.
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The marks of one height's tracing: an element is marked when its stamp is the height's.
// Each thread keeps its stamps from height to height, so that no height clears another's, and
// a stamp is never given twice while the stamps are kept.
struct IofCutMeshModel::ContourState {
    std::vector<std::uint32_t> faces, edges, vertices;
    std::uint32_t stamp = 0;

    bool faceMarked(IofMeshIndex f) const { return faces[f] == stamp; }
    bool edgeMarked(IofMeshIndex e) const { return edges[e] == stamp; }
    bool vertexMarked(IofMeshIndex v) const { return vertices[v] == stamp; }
    void markFace(IofMeshIndex f) { faces[f] = stamp; }
    void markEdge(IofMeshIndex e) { edges[e] = stamp; }
    void markVertex(IofMeshIndex v) { vertices[v] = stamp; }

    /// The calling thread's state with nothing marked, for a block of these sizes.
    static ContourState& fresh(const IofMeshBlock& b)
    {
        thread_local ContourState st;
        const auto fit = [](std::vector<std::uint32_t>& marks, std::size_t n) {
            if (marks.size() < n)
                marks.assign(n, 0);
        };
        if (++st.stamp == 0) { // the stamps wrapped: every old one could come again
            st.faces.clear();
            st.edges.clear();
            st.vertices.clear();
            st.stamp = 1;
        }
        fit(st.faces, b.faces.size());
        fit(st.edges, b.edges.size());
        fit(st.vertices, b.vertices.size());
        return st;
    }
};

namespace {

constexpr int kInconsistent = -777;
/// mm: the slack of the side tests that sort a face's crossings into rising and falling: a
/// vertex this close to the level counts on either side, so that rounding of a vertex computed
/// on the level sorts its crossing neither way alone.
constexpr double kCrossingSideMm = 1e-10;
/// mm: how far a face's crossing may lie on the wrong side of the level before the face counts as
/// broken, and how far under the level a face's top may stand and still be followed. The
/// crossings' heights come from the exact surface, whose rounding stays far under it.
constexpr double kLevelSlackMm = 1e-4;
/// mm: a face whose heights span less than this is flat and starts no contour; a face whose top
/// lies within kTopOnLevelMm over the level only touches it. Both keep contours off flats, which
/// the roughing cuts just above.
constexpr double kFlatFaceSpanMm = 3e-4;
constexpr double kTopOnLevelMm = 2e-6;
/// mm: boxes of a small loop and of another are grown by this when merging, so that loops that
/// nearly touch are looked at.
constexpr double kLoopBoxMarginMm = 0.01;

bool sameElement(int kindA, IofMeshIndex a, int kindB, IofMeshIndex b)
{
    return kindA == kindB && a == b;
}

} // namespace

void IofCutMeshModel::LogBlock()
{
    const IofMeshBlock& b = *m_pMesh->ActiveBlock();
    m_log << "    Block No (X) = " << b.ix << "\n"
          << "    Block No (Y) = " << b.iy << "\n";
}

void IofCutMeshModel::OrientedRing(IofMeshIndex face, bool forward, std::vector<IofMeshIndex>& ring) const
{
    const IofMeshBlock& b = *m_pMesh->ActiveBlock();
    const IofMeshFace& f = b.faces[face];
    ring.assign(b.edgeRefs.begin() + f.ring, b.edgeRefs.begin() + f.ring + f.edgeCount);
    if (!forward)
        std::reverse(ring.begin(), ring.end());
}

void IofCutMeshModel::OrientedEnds(IofMeshIndex face, const std::vector<IofMeshIndex>& ring, std::size_t k,
                                   bool forward, IofMeshIndex& a, IofMeshIndex& c) const
{
    const IofMeshEdge& e = m_pMesh->ActiveBlock()->edges[ring[k]];
    a = e.left == face ? e.start : e.end;
    c = e.left == face ? e.end : e.start;
    if (!forward)
        std::swap(a, c);
}

int IofCutMeshModel::GetEdgeCrossing(double z, IofMeshIndex face, const std::vector<IofMeshIndex>& ring,
                                     std::size_t index, bool forward, Crossing& c) const
{
    const IofMeshBlock& b = *m_pMesh->ActiveBlock();
    const std::size_t n = ring.size();
    IofMeshIndex va, vb;
    OrientedEnds(face, ring, index, forward, va, vb);
    const IofPoint3d a = m_pMesh->GetVertexPoint(b.vertices[va]);
    const IofPoint3d p = m_pMesh->GetVertexPoint(b.vertices[vb]);
    const double da = std::fabs(a.z - z);
    const double db = std::fabs(p.z - z);
    int code;
    if (da < ioftol::kSameHeightMm && db > ioftol::kSameHeightMm)
        code = 1;
    else if (da > ioftol::kSameHeightMm && db < ioftol::kSameHeightMm)
        code = 2;
    else if (da < ioftol::kSameHeightMm && db < ioftol::kSameHeightMm)
        return 0;
    else if ((a.z - z) * (p.z - z) > 0)
        return -1;
    else
        code = 3;
    if (code == 3) {
        const double t = da / (da + db);
        c.kind = 0;
        c.element = ring[index];
        c.point = {a.x + (p.x - a.x) * t, a.y + (p.y - a.y) * t, z};
        c.before = a;
        c.after = p;
        return 3;
    }
    IofMeshIndex far1, far2;
    if (code == 1) {
        OrientedEnds(face, ring, (index + n - 1) % n, forward, far1, far2);
        c.element = va;
        c.point = a;
        c.before = m_pMesh->GetVertexPoint(b.vertices[far1]);
        c.after = p;
    } else {
        OrientedEnds(face, ring, (index + 1) % n, forward, far1, far2);
        c.element = vb;
        c.point = p;
        c.before = a;
        c.after = m_pMesh->GetVertexPoint(b.vertices[far2]);
    }
    c.kind = 1;
    c.point.z = z;
    if ((c.before.z > z + ioftol::kSameHeightMm && c.after.z > z + ioftol::kSameHeightMm) ||
        (c.before.z < z - ioftol::kSameHeightMm && c.after.z < z - ioftol::kSameHeightMm))
        return 0;
    return code;
}

void IofCutMeshModel::ClassifyLevelEdge(double z, IofMeshIndex edge, int codes[2]) const
{
    const IofMeshBlock& b = *m_pMesh->ActiveBlock();
    const IofMeshEdge& e = b.edges[edge];
    int marks[2][2] = {{0, 0}, {0, 0}}; // [end][left/right]
    const IofMeshIndex faces[2] = {e.left, e.right};
    const IofMeshIndex ends[2] = {e.start, e.end};
    for (int side = 0; side < 2; ++side) {
        if (faces[side] == kIofNone)
            continue;
        const IofMeshFace& f = b.faces[faces[side]];
        for (int end = 0; end < 2; ++end) {
            for (int k = 0; k < f.edgeCount; ++k) {
                const IofMeshIndex oi = b.edgeRefs[f.ring + k];
                if (oi == edge)
                    continue;
                const IofMeshEdge& o = b.edges[oi];
                if ((o.left == e.left && o.right == e.right) || (o.left == e.right && o.right == e.left))
                    continue;
                if (o.start != ends[end] && o.end != ends[end])
                    continue;
                const double oz = m_pMesh->GetVertexPoint(b.vertices[o.start == ends[end] ? o.end : o.start]).z;
                marks[end][side] = oz > z + ioftol::kSameHeightMm ? 1 : (oz < z - ioftol::kSameHeightMm ? -1 : 0);
                break;
            }
        }
    }
    for (int end = 0; end < 2; ++end) {
        const int a = marks[end][0];
        const int c = marks[end][1];
        codes[end] = a > 0 && c > 0 ? 1 : a < 0 && c < 0 ? 2 : a > 0 ? 3 : c > 0 ? 4 : a < 0 ? 5 : c < 0 ? 6 : 0;
    }
}

int IofCutMeshModel::Get1stContLine(ContourState& st, double z, IofMeshIndex face, Crossing seg[2])
{
    IofMeshBlock& b = *m_pMesh->ActiveBlock();
    std::vector<IofMeshIndex> ring;
    OrientedRing(face, true, ring);
    std::vector<Crossing> found;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const IofMeshEdge& e = b.edges[ring[k]];
        if (st.edgeMarked(ring[k]) || st.vertexMarked(e.start) || st.vertexMarked(e.end))
            continue;
        Crossing c;
        if (GetEdgeCrossing(z, face, ring, k, true, c) > 0) {
            if (found.size() == 4)
                return 1;
            found.push_back(c);
        }
    }
    const auto up = [z](const Crossing& c) {
        return c.before.z < z + kCrossingSideMm || c.after.z > z - kCrossingSideMm;
    };
    const auto down = [z](const Crossing& c) {
        return c.before.z > z + kCrossingSideMm || c.after.z < z - kCrossingSideMm;
    };
    int segments = 0;
    for (std::size_t k = 0; k < found.size(); ++k) {
        const Crossing& next = found[(k + 1) % found.size()];
        if (found.size() > 1 && up(found[k]) && down(next)) {
            if (++segments > 1)
                return 2;
            seg[0] = found[k];
            seg[1] = next;
        }
    }
    if (segments == 0)
        return 1;
    if (seg[0].kind == 1 && seg[1].kind == 1) {
        for (IofMeshIndex ei : ring) {
            const IofMeshEdge& e = b.edges[ei];
            if ((e.start == seg[0].element && e.end == seg[1].element) ||
                (e.end == seg[0].element && e.start == seg[1].element)) {
                int codes[2];
                ClassifyLevelEdge(z, ei, codes);
                if (!((codes[0] == 3 && codes[1] == 3) || (codes[0] == 4 && codes[1] == 4)))
                    return 1;
                break;
            }
        }
    }
    st.markFace(face);
    return 0;
}

void IofCutMeshModel::SetFaceMarkIfSingle(ContourState& st, double z, IofMeshIndex face,
                                          const std::vector<IofMeshIndex>& ring, std::size_t from, std::size_t to)
{
    IofMeshBlock& b = *m_pMesh->ActiveBlock();
    const float zf = static_cast<float>(z);
    int around = 0;
    for (std::size_t k = from; k <= to && k < ring.size(); ++k) {
        const IofMeshEdge& e = b.edges[ring[k]];
        const float z1 = b.vertices[e.start].z;
        const float z2 = b.vertices[e.end].z;
        if (std::min(z1, z2) < zf && zf <= std::max(z1, z2))
            ++around;
    }
    if (around == 1)
        st.markFace(face);
}

int IofCutMeshModel::GetNextContLine0(ContourState& st, double z, IofMeshIndex face, IofMeshIndex edge, bool forward,
                                      IofHoPolyline& line, Crossing& next)
{
    const IofMeshBlock& b = *m_pMesh->ActiveBlock();
    if (b.faces[face].edgeCount > 4800) {
        m_log << "### IofCutMeshModel::GetNextContLine0 : status = -1\n";
        return -1;
    }
    std::vector<IofMeshIndex> ring;
    OrientedRing(face, forward, ring);
    const auto at = std::find(ring.begin(), ring.end(), edge);
    if (at != ring.end())
        std::rotate(ring.begin(), at, ring.end());
    for (std::size_t k = 1; k < ring.size(); ++k) {
        Crossing c;
        const int code = GetEdgeCrossing(z, face, ring, k, forward, c);
        if (code > 0 && !(c.before.z < z - kLevelSlackMm) && !(c.after.z > z + kLevelSlackMm)) {
            line.AddPoint({c.point.x, c.point.y}, false, 0);
            next = c;
            SetFaceMarkIfSingle(st, z, face, ring, 1, ring.size() - 1);
            return 0;
        }
    }
    m_log << "### IofCutMeshModel::TraceContLine : program error ? 1\n";
    LogBlock();
    return kInconsistent;
}

int IofCutMeshModel::GetNextContLine1(ContourState& st, double z, IofMeshIndex face, IofMeshIndex vertex, bool forward,
                                      IofHoPolyline& line, Crossing& next)
{
    const IofMeshBlock& b = *m_pMesh->ActiveBlock();
    const int count = b.faces[face].edgeCount;
    if (count > 4800) {
        m_log << "### IofCutMeshModel::GetNextContLine1 : status = -1\n";
        return -1;
    }
    if (count < 3)
        return 1;
    std::vector<IofMeshIndex> ring;
    OrientedRing(face, forward, ring);
    for (std::size_t k = 0; k < ring.size(); ++k) {
        IofMeshIndex a, c;
        OrientedEnds(face, ring, k, forward, a, c);
        if (a == vertex) {
            std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(k), ring.end());
            break;
        }
    }
    const std::size_t n = ring.size();
    for (std::size_t k = 1; k + 1 < n; ++k) {
        Crossing c;
        const int code = GetEdgeCrossing(z, face, ring, k, forward, c);
        if (code <= 0)
            continue;
        if (c.before.z < z - kLevelSlackMm || c.after.z > z + kLevelSlackMm) {
            m_log << "### IofCutMeshModel::GetNextContLine1 : bad face\n";
            LogBlock();
            if (line.m_nCount > 0) {
                const IofPoint2d& l = line.m_pPoints[line.m_nCount - 1];
                m_log << "    Pre.   coord = " << IofPoint3d{l.x, l.y, z} << "\n";
            }
            m_log << "    Inter. coord = " << c.point << "\n";
            return kInconsistent;
        }
        const bool alongFirst = k == 1 && code == 1;
        const bool alongLast = k == n - 2 && code == 2;
        if (alongFirst || alongLast) {
            const IofMeshIndex levelEdge = alongFirst ? ring[0] : ring[n - 1];
            int codes[2];
            ClassifyLevelEdge(z, levelEdge, codes);
            const int code2 = b.edges[levelEdge].start == c.element ? codes[0] : codes[1];
            if (code2 != (forward ? 4 : 3))
                continue;
        }
        line.AddPoint({c.point.x, c.point.y}, false, 0);
        next = c;
        SetFaceMarkIfSingle(st, z, face, ring, 1, n - 2);
        return 0;
    }
    return 1;
}

int IofCutMeshModel::TraceContLine(ContourState& st, double z, IofMeshIndex face, const Crossing seg[2], bool forward,
                                   IofHoPolyline& line)
{
    IofMeshBlock& b = *m_pMesh->ActiveBlock();
    const auto mark = [&](const Crossing& c) {
        if (c.kind == 0)
            st.markEdge(c.element);
        else
            st.markVertex(c.element);
    };
    const Crossing& start = seg[0];
    Crossing cur = forward ? seg[1] : seg[0];
    mark(cur);
    const std::size_t limit = 4 * (b.faces.size() + b.edges.size()) + 16;
    for (std::size_t step = 0; step < limit; ++step) {
        Crossing next;
        if (cur.kind == 0) {
            const IofMeshEdge& e = b.edges[cur.element];
            const IofMeshIndex across = e.left == face ? e.right : e.left;
            if (across == kIofNone)
                return 0;
            const int status = GetNextContLine0(st, z, across, cur.element, forward, line, next);
            if (status == kInconsistent)
                return status;
            if (status != 0) {
                m_log << "### IofCutMeshModel::TraceContLine : status = -1\n";
                return -1;
            }
            face = across;
        } else {
            const IofMeshIndex v = cur.element;
            // The two edges of the current face at the vertex, in ring order.
            const auto edgesAt = [&](IofMeshIndex f, IofMeshIndex out[2]) {
                const IofMeshFace& ff = b.faces[f];
                int found = 0;
                for (int k = 0; k < ff.edgeCount && found < 2; ++k) {
                    const IofMeshIndex ei = b.edgeRefs[ff.ring + k];
                    if (b.edges[ei].start == v || b.edges[ei].end == v)
                        out[found++] = ei;
                }
                return found;
            };
            IofMeshIndex two[2];
            if (b.faces[face].edgeCount == 0 || edgesAt(face, two) < 2) {
                m_log << "### IofCutMeshModel::TraceContLine : status = -2\n";
                return -2;
            }
            const auto other = [&](IofMeshIndex ei, IofMeshIndex f) {
                const IofMeshEdge& e = b.edges[ei];
                return e.left == f ? e.right : e.left;
            };
            IofMeshIndex crossing = other(two[0], face) != kIofNone ? two[0] : two[1];
            const IofMeshIndex origin = face;
            IofMeshIndex at = face;
            bool found = false;
            for (std::size_t turn = 0; turn < b.faces.size() && !found; ++turn) {
                const IofMeshIndex reached = other(crossing, at);
                if (reached == kIofNone)
                    return 0;
                if (reached == origin) {
                    m_log << "### IofCutMeshModel::TraceContLine : bad Z 1\n";
                    LogBlock();
                    m_log << "    Vertex coord = " << cur.point << "\n";
                    return kInconsistent;
                }
                IofMeshIndex pair[2];
                if (b.faces[reached].edgeCount == 0 || edgesAt(reached, pair) < 2) {
                    m_log << "### IofCutMeshModel::TraceContLine : status = -2\n";
                    return -2;
                }
                const IofMeshIndex onward = pair[0] == crossing ? pair[1] : (pair[1] == crossing ? pair[0] : kIofNone);
                if (onward == kIofNone) {
                    m_log << "### IofCutMeshModel::TraceContLine : status = -3\n";
                    return -3;
                }
                const IofMeshBox& box = b.boxes[b.faces[reached].box];
                if (!(box.v[5] - kLevelSlackMm < z)) {
                    const int status = GetNextContLine1(st, z, reached, v, forward, line, next);
                    if (status == kInconsistent)
                        return status;
                    if (status < 0) {
                        m_log << "### IofCutMeshModel::TraceContLine : status = -4\n";
                        return -4;
                    }
                    if (status == 0) {
                        found = true;
                        face = reached;
                        break;
                    }
                }
                at = reached;
                crossing = onward;
            }
            if (!found)
                return 0;
        }
        if (forward && sameElement(next.kind, next.element, start.kind, start.element))
            return 1;
        const bool marked = next.kind == 0 ? st.edgeMarked(next.element) : st.vertexMarked(next.element);
        if (marked) {
            m_log << "### IofCutMeshModel::TraceContLine : bad Z 2\n";
            LogBlock();
            if (next.kind == 1) {
                m_log << "    Vertex coord = " << next.point << "\n";
            } else {
                const IofMeshEdge& e = b.edges[next.element];
                m_log << "    Edge point 1 = " << m_pMesh->GetVertexPoint(b.vertices[e.start]) << "\n";
                m_log << "    Edge point 2 = " << m_pMesh->GetVertexPoint(b.vertices[e.end]) << "\n";
            }
            return kInconsistent;
        }
        mark(next);
        cur = next;
    }
    return 0;
}

int IofCutMeshModel::GetContPolyline(const std::vector<double>& heights,
                                     std::vector<std::vector<IofHoPolyline>>& contours, std::vector<int>& failed,
                                     bool detail)
{
    IofMeshBlock* block = m_pMesh ? m_pMesh->ActiveBlock() : nullptr;
    if (!block || block->bands.empty()) {
        m_log << "### IofCutMeshModel::GetContPolyline : status = -1\n";
        return -1;
    }
    IofMeshBlock& b = *block;
    if (detail) {
        IofContactPoint* contact = m_pMesh->m_pContact;
        const int status = contact ? contact->SetTargetFig(b.box, true) : 1;
        if (status == 1) {
            detail = false;
        } else if (status != 0) {
            m_log << "### IofCutMeshModel::GetContPolyline : status = -2\n";
            return -2;
        }
    }
    if (contours.size() < heights.size())
        contours.resize(heights.size());
    // The heights run from the top down: those from the first below the block's bands on are
    // not cut.
    std::size_t cut = 0;
    for (; cut < heights.size(); ++cut) {
        const double d = b.box[5] - heights[cut];
        if (d >= 0 && static_cast<std::size_t>(d / b.bandHeight) >= b.bands.size())
            break;
    }
    // Each height is cut on its own, with marks of its own, so the contours do not depend on
    // how the heights are shared out to threads. A height's status: 0, 1 inconsistent, or the
    // failure that stops the call; the first failure in height order decides, as on one core.
    std::vector<int> statuses(cut, 0);
    const int count = static_cast<int>(cut);
    IofParallelFor(IofThreadCount(m_pMesh->m_nThreads, count), count, 1, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i)
            statuses[static_cast<std::size_t>(i)] =
                CutLevel(heights[static_cast<std::size_t>(i)], contours[static_cast<std::size_t>(i)]);
    });
    if (detail) {
        // The corners are placed contour by contour, the contours of every height at once and
        // the longest first: a height of a few long contours would otherwise be left to the end
        // for one core alone. Each contour is refined on its own, so the contours come out as
        // on one core. A height that failed is left as its cut left it.
        std::vector<IofHoPolyline*> refine;
        for (std::size_t i = 0; i < cut; ++i)
            if (statuses[i] >= 0)
                for (IofHoPolyline& contour : contours[i])
                    refine.push_back(&contour);
        std::stable_sort(refine.begin(), refine.end(),
                         [](const IofHoPolyline* a, const IofHoPolyline* b) { return a->m_nCount > b->m_nCount; });
        const int lines = static_cast<int>(refine.size());
        IofParallelFor(IofThreadCount(m_pMesh->m_nThreads, lines), lines, 1, [&](int k0, int k1) {
            for (int k = k0; k < k1; ++k) {
                // A corner that the refinement cannot place (its lines parallel, a walk that
                // fails) leaves the contour as traced, which the refinement keeps on a failure:
                // one corner must not cost every contour of the block.
                IofHoPolyline& contour = *refine[static_cast<std::size_t>(k)];
                if (SetContDetailPoint(&contour, false) != 0)
                    m_log << "### IofCutMeshModel::GetContPolyline : status = -7\n";
                contour.SetBox();
            }
        });
    }
    for (std::size_t i = 0; i < cut; ++i) {
        if (statuses[i] < 0)
            return statuses[i];
        if (statuses[i] == 1)
            failed.push_back(static_cast<int>(i));
    }
    return failed.empty() ? 0 : 1;
}

int IofCutMeshModel::CutLevel(double z, std::vector<IofHoPolyline>& list)
{
    IofMeshBlock& b = *m_pMesh->ActiveBlock();
    const double d = b.box[5] - z;
    if (d < 0)
        return 0;
    const auto band = static_cast<std::size_t>(d / b.bandHeight);
    ContourState& st = ContourState::fresh(b);
    bool broken = false;
    // A saddle face (two segments) starts nothing: its contours are reached from its
    // neighbours. It is looked at again after the band, when a piece that lies in it alone
    // (at the block border) is the only one left in it.
    std::vector<IofMeshIndex> order(b.bands[band].begin(), b.bands[band].end());
    const std::size_t firstPass = order.size();
    for (std::size_t k = 0; k < order.size(); ++k) {
        const IofMeshIndex face = order[k];
        if (broken)
            break;
        const IofMeshBox& box = b.boxes[b.faces[face].box];
        if (st.faceMarked(face) || box.v[5] - box.v[2] < kFlatFaceSpanMm || box.v[2] > z ||
            box.v[5] - kTopOnLevelMm < z)
            continue;
        Crossing seg[2];
        const int first = Get1stContLine(st, z, face, seg);
        if (first == 2 && k < firstPass)
            order.push_back(face);
        if (first != 0)
            continue;
        IofHoPolyline line(z, 500);
        line.AddPoint({seg[0].point.x, seg[0].point.y}, false, 0);
        line.AddPoint({seg[1].point.x, seg[1].point.y}, true, ioftol::kPolylinePointMm);
        int status = TraceContLine(st, z, face, seg, true, line);
        if (status == 0) {
            IofHoPolyline back(z, 500);
            status = TraceContLine(st, z, face, seg, false, back);
            if (status != kInconsistent && status != 0) {
                m_log << "### IofCutMeshModel::GetContPolyline : status = -4\n";
                return -4;
            }
            if (status == 0) {
                back.Reverse();
                back.AddPoints(line.m_pPoints, line.m_nCount, false, 0);
                line = back;
            }
        } else if (status != 1 && status != kInconsistent) {
            m_log << "### IofCutMeshModel::GetContPolyline : status = -5\n";
            return -5;
        }
        if (status == kInconsistent) {
            list.clear();
            broken = true;
            continue;
        }
        line.SetBox();
        line.SetZ(z);
        list.push_back(line);
    }
    MergeSmallLoops(list);
    return broken ? 1 : 0;
}

int IofCutMeshModel::MergeSmallLoops(std::vector<IofHoPolyline>& list) const
{
    const double d = m_pMesh->m_dToolDiameter;
    const double r = m_pMesh->m_dCornerRadius;
    double c = m_pMesh->m_nToolKind != 0
                   ? d / 2 - r
                   : 2 * std::sqrt(r * r - (r - ioftol::kBallFootHeightMm) * (r - ioftol::kBallFootHeightMm));
    c = std::min(c, 0.09);
    const auto dist = [](const IofPoint2d& a, const IofPoint2d& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const auto overlap = [](const double* a, const double* b, double m) {
        return a[0] - m <= b[3] && b[0] - m <= a[3] && a[1] - m <= b[4] && b[1] - m <= a[4];
    };
    for (std::size_t li = 0; li < list.size();) {
        IofHoPolyline& loop = list[li];
        const int n = loop.m_nCount;
        if (n >= 6 || !loop.IsClosed(ioftol::kPolylinePointMm)) {
            ++li;
            continue;
        }
        const IofPoint2d* p = loop.m_pPoints;
        if (n == 5) {
            if (std::min(dist(p[0], p[2]), dist(p[1], p[3])) < c)
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(li));
            else
                ++li;
            continue;
        }
        loop.SetBox();
        bool merged = false;
        for (std::size_t oi = 0; oi < list.size() && !merged; ++oi) {
            if (oi == li)
                continue;
            IofHoPolyline& other = list[oi];
            other.SetBox();
            if (!overlap(other.m_box, loop.m_box, kLoopBoxMarginMm))
                continue;
            for (int i = 1; i < other.m_nCount && !merged; ++i) {
                const IofPoint2d s = other.m_pPoints[i - 1];
                const IofPoint2d t = other.m_pPoints[i];
                const double l = dist(s, t);
                if (l <= 0)
                    continue;
                const IofPoint2d e{(t.x - s.x) / l, (t.y - s.y) / l};
                const double segBox[6] = {std::min(s.x, t.x), std::min(s.y, t.y), 0,
                                          std::max(s.x, t.x), std::max(s.y, t.y), 0};
                int best = -1;
                double bestDist = 1e9;
                for (int k = 1; k < n; ++k) {
                    const IofPoint2d a = p[k - 1];
                    const IofPoint2d bb = p[k];
                    const double loopBox[6] = {std::min(a.x, bb.x), std::min(a.y, bb.y), 0,
                                               std::max(a.x, bb.x), std::max(a.y, bb.y), 0};
                    if (!overlap(segBox, loopBox, kLoopBoxMarginMm))
                        continue;
                    bool ok = true;
                    for (const IofPoint2d& q : {a, bb}) {
                        const double along = e.x * (q.x - s.x) + e.y * (q.y - s.y);
                        const double side = e.x * (q.y - s.y) - e.y * (q.x - s.x);
                        ok = ok && along >= 0 && along <= l && side >= 0;
                    }
                    if (!ok)
                        continue;
                    const IofPoint2d mid{(a.x + bb.x) / 2, (a.y + bb.y) / 2};
                    const double off = e.x * (mid.y - s.y) - e.y * (mid.x - s.x);
                    if (off < bestDist) {
                        bestDist = off;
                        best = k;
                    }
                }
                if (best < 0)
                    continue;
                // The loop's distinct points from the chosen segment's end round to its start.
                const int distinct = n - 1;
                std::vector<IofPoint2d> insert;
                insert.reserve(static_cast<std::size_t>(std::max(distinct, 0)));
                for (int k = 0; k < distinct; ++k)
                    insert.push_back(p[(best + k) % distinct]);
                other.InsertPoints(i, insert.data(), static_cast<int>(insert.size()));
                other.SetBox();
                merged = true;
            }
        }
        if (merged) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(li));
            continue;
        }
        bool remove = n < 4;
        if (n == 4)
            remove = std::max({dist(p[0], p[1]), dist(p[1], p[2]), dist(p[2], p[0])}) < c;
        if (remove)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(li));
        else
            ++li;
    }
    return 0;
}
