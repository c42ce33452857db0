// Region outlines: cutting a path at the outline's edges and sorting the pieces into inside and
// outside by a winding test.
#include "math/TPMLineGroup.h"

#include <algorithm>
#include <cmath>

#include "math/TPMPntsLineGroup.h"

namespace {
// Cuts a path wherever it crosses an edge plane of the outline, then files each piece as inside or
// outside by testing a single point of it. Setting must run first, since it builds the planes, the
// outline copy and the box that Cutting and CheckInOut read.
constexpr double kTwoPi = 2.0 * 3.141592653589793;
constexpr double kWindingTol = 1e-7;
} // namespace

void TPMLineGroup::Clear()
{
    m_planes.clear();
    m_outline.Clear();
}

void TPMLineGroup::Setting(const TPMPntsLine& outline)
{
    Clear();
    // No closing edge is added, so the outline must repeat its first point: a square given as 5
    // points yields 4 planes.
    for (int k = 0; k + 1 < outline.GetPointNumber(); ++k)
        m_planes.emplace_back(outline.GetPoint(k), outline.GetPoint(k + 1), 0.0);
    m_outline = outline;
    if (outline.GetPointNumber() > 0)
        m_box = outline.GetMinMax();
}

void TPMLineGroup::GetPolyLine(TPMPntsLine& out) const
{
    out = m_outline;
}

bool TPMLineGroup::Cutting(const TPMPntsLine& path, TPMPntsLineGroup& inside, TPMPntsLineGroup& outside) const
{
    inside.Clear();
    outside.Clear();
    const int n = path.GetPointNumber();
    if (n < 2)
        return true;
    // One verdict covers a whole piece because pieces end at each crossing found.
    auto store = [&](const TPMPntsLine& piece) {
        if (CheckInOut(piece))
            inside.AddElm(piece);
        else
            outside.AddElm(piece);
    };
    struct Crossing {
        double t;
        TPMVec3D p;
    };
    std::vector<Crossing> crossings;
    TPMPntsLine piece;
    piece.AddPoint(path.GetPoint(0));
    for (int k = 0; k + 1 < n; ++k) {
        const TPMVec3D& a = path.GetPoint(k);
        const TPMVec3D& b = path.GetPoint(k + 1);
        crossings.clear();
        for (const TPMPlane& plane : m_planes) {
            TPMVec3D p;
            double t = 0.0;
            if (plane.CheckCrossBy2DLine(a, b) && plane.GetCrossPointByLine(a, b, p, t))
                crossings.push_back(Crossing{t, p});
        }
        // Planes are visited in outline order, not path order; crossings found at t = 0.7 and then
        // 0.2 would otherwise produce a piece that runs backwards.
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const Crossing& l, const Crossing& r) { return l.t < r.t; });
        for (const Crossing& c : crossings) {
            piece.AddPoint(c.p);
            store(piece);
            // The crossing point ends one piece and starts the next, so neighbouring pieces meet
            // without a gap.
            piece.Clear();
            piece.AddPoint(c.p);
        }
        piece.AddPoint(b);
    }
    if (piece.GetPointNumber() > 1)
        store(piece);
    return true;
}

bool TPMLineGroup::InCutting(const TPMPntsLine& path, TPMPntsLineGroup& out) const
{
    TPMPntsLineGroup inside;
    return Cutting(path, inside, out);
}

bool TPMLineGroup::OutCutting(const TPMPntsLine& path, TPMPntsLineGroup& out) const
{
    TPMPntsLineGroup outside;
    return Cutting(path, out, outside);
}

bool TPMLineGroup::CheckInOut(const TPMPntsLine& piece) const
{
    const int n = piece.GetPointNumber();
    if (n <= 1)
        return false;
    // The ends of a piece may lie on the outline itself, where a test is undecided, so an interior
    // point is used: halfway along for two points, vertex 2 for five.
    const TPMVec3D test = n == 2 ? piece.GetIndexPoint(0.5) : piece.GetPoint(n / 2);
    const TPMVec3D& lo = m_box.GetMin();
    const TPMVec3D& hi = m_box.GetMax();
    // A quick rejection before the full outline test; a point on the border of the box already
    // counts as outside.
    if (test.x <= lo.x || test.x >= hi.x || test.y <= lo.y || test.y >= hi.y)
        return false;
    return m_outline.CheckInOutByZView(test) > 0;
}

bool TPMLineGroup::CheckInOutPolyLine(const TPMVec3D& point) const
{
    double sum = 0.0;
    for (int k = 0; k + 1 < m_outline.GetPointNumber(); ++k) {
        const double ax = m_outline.GetPoint(k).x - point.x;
        const double ay = m_outline.GetPoint(k).y - point.y;
        const double bx = m_outline.GetPoint(k + 1).x - point.x;
        const double by = m_outline.GetPoint(k + 1).y - point.y;
        sum += std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    }
    return std::fabs(sum - kTwoPi) < kWindingTol || std::fabs(sum + kTwoPi) < kWindingTol;
}
