// Polylines and their drawing.
#include "kernel/surfaces/PmPolyline.h"

#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpRelation.h"

#include <algorithm>
#include <cmath>

namespace {

// Larger than any distance a nearest-point search meets.
constexpr double kNoDistance = 1e20;

// The positions of the list's members (a vertex's position is its start point).
std::vector<SpCoord3> positions(PmList* list)
{
    // The walk uses the list's own cursor, so a caller must not be in the middle of walking the
    // same list. Members that are not geometry are skipped, which makes an index into the result a
    // count of geometry members, not a list position.
    std::vector<SpCoord3> out;
    if (list == nullptr || list->top() == 0)
        return out;
    do {
        if (auto* g = dynamic_cast<PmGeom*>(list->item()))
            out.push_back(g->startP());
    } while (list->next() != 0);
    return out;
}

// Segment i runs from vertex i to vertex i + 1, so four vertices allow i from 0 to 2 and other
// values give null. The line is returned with one reference taken, which the caller has to drop
// with unref.
PmLine* lineOver(const std::vector<SpCoord3>& v, int i)
{
    if (i < 0 || i + 1 >= static_cast<int>(v.size()))
        return nullptr;
    auto* line = new PmLine(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i) + 1]);
    line->ref();
    return line;
}

bool hasPoint(PmList* list)
{
    if (list == nullptr || list->top() == 0)
        return false;
    do {
        if (auto* g = dynamic_cast<PmGeom*>(list->item()); g != nullptr && g->isPoint() != 0)
            return true;
    } while (list->next() != 0);
    return false;
}

} // namespace

// ---- PmPolyline ----

PmPolyline::PmPolyline(PmList* vertices)
{
    // A list without a single point member is not taken over; one point is enough, and the other
    // members are not checked.
    if (hasPoint(vertices))
        setMemberList(vertices);
}

PmPolyline::PmPolyline(int n, const double* coordinates)
{
    // The coordinates are read as x, y, z triples, so the array must hold 3 * n doubles. A count
    // of 0 or less still sets a list, an empty one.
    auto* list = new PmList();
    for (int k = 0; k < n; ++k)
        list->append(new PmPoint(coordinates + 3 * k));
    setMemberList(list);
}

std::vector<SpCoord3> PmPolyline::vertices()
{
    return positions(members);
}

PmObject* PmPolyline::duplicate() const
{
    return new PmPolyline(this);
}

PmLine* PmPolyline::getTmpLine(int i)
{
    return lineOver(vertices(), i);
}

// Finds the segment on which the fraction t of the total length falls, and the fraction at which
// that segment starts. With segments of length 1 and 3, t = 0.5 gives a goal of 2, past the first
// end at 1, so index is 1 and startFraction 1 / 4 = 0.25.
int PmPolyline::getKnotNumByParam(double t, int& index, double& startFraction)
{
    if (t < 0.0 || t > 1.0 || members == nullptr)
        return -1;
    const std::vector<SpCoord3> v = vertices();
    const int segments = static_cast<int>(v.size()) - 1;
    double total = 0.0;
    for (int i = 0; i < segments; ++i)
        total += v[i].distance(v[i + 1]);
    const double goal = t * total;
    double before = 0.0;
    index = 0;
    for (int i = 0; i < segments; ++i) {
        const double end = before + v[i].distance(v[i + 1]);
        index = i;
        // A goal exactly on a vertex stays with the segment that ends there, and the last segment
        // is taken whatever the comparison says.
        if (!(goal > end) || i + 1 == segments)
            break;
        before = end;
    }
    // When all vertices coincide the total is 0, and the test avoids dividing by it.
    startFraction = total > 0.0 ? before / total : 0.0;
    return 0;
}

PmGeom* PmPolyline::drawingGeom()
{
    auto* drawing = new PmPolylineDraw();
    const std::vector<SpCoord3> v = vertices();
    for (int i = 0; i + 1 < static_cast<int>(v.size()); ++i) {
        PmLine* line = lineOver(v, i);
        // The helper line is needed only to make its drawing, which joins the composite before the
        // line's reference is dropped.
        drawing->addMember(line->drawingGeom());
        line->unref();
    }
    return drawing;
}

double PmPolyline::length()
{
    const std::vector<SpCoord3> v = vertices();
    double sum = 0.0;
    // Adding 1 to i, not subtracting 1 from the unsigned size, keeps an empty polyline from
    // wrapping round; fewer than two vertices give 0.
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        sum += v[i].distance(v[i + 1]);
    return sum;
}

// Gives a new point for every vertex, not just for the two ends.
PmList* PmPolyline::endPoint()
{
    auto* list = new PmList();
    for (const SpCoord3& p : vertices())
        list->append(new PmPoint(p));
    return list;
}

PmPoint* PmPolyline::originPoint()
{
    return new PmPoint(startP());
}

SpCoord3 PmPolyline::startP()
{
    const std::vector<SpCoord3> v = vertices();
    return v.empty() ? SpCoord3(0, 0, 0) : v.front();
}

SpCoord3 PmPolyline::endP()
{
    const std::vector<SpCoord3> v = vertices();
    return v.empty() ? SpCoord3(0, 0, 0) : v.back();
}

SpCoord3 PmPolyline::middleP()
{
    // The middle is measured along the length: for (0,0,0), (1,0,0), (1,3,0) it lies 2 along the
    // path, at (1,1,0). With fewer than two vertices there is no segment to walk and the start
    // point stands in.
    PmPoint* p = getPointByParam(0.5, 0.0);
    if (p == nullptr)
        return startP();
    const SpCoord3 at = p->pointData();
    p->unref();
    return at;
}

SpCoord3 PmPolyline::getTangent(double t)
{
    int index = 0;
    double fraction = 0.0;
    // A parameter outside 0 to 1 falls back to the first segment instead of failing.
    if (getKnotNumByParam(t, index, fraction) != 0)
        index = 0;
    if (fraction == 1.0 && index > 0)
        --index; // exact: the walk ends on the last vertex
    PmLine* line = getTmpLine(index);
    if (line == nullptr)
        return SpCoord3(0, 0, 0);
    const SpCoord3 tangent = line->getTangent(t);
    line->unref();
    return tangent;
}

// The parameter is turned into a point and compared by position, so on a closed polyline t = 1
// counts as the start as well as t = 0.
int PmPolyline::endAtParam(double t, bool start)
{
    if (t < 0.0 || t > 1.0)
        return 0;
    PmPoint* p = getPointByParam(t, 0.0);
    if (p == nullptr)
        return 0;
    p->ref();
    const int answer = start ? isStart(p->pointData()) : isEnd(p->pointData());
    p->unref();
    return answer;
}

int PmPolyline::isStart(double& t)
{
    return endAtParam(t, /*start=*/true);
}

int PmPolyline::isStart(SpCoord3& p)
{
    const std::vector<SpCoord3> v = vertices();
    return !v.empty() && v.front().equ(p, kPmPointTol) != 0 ? 1 : 0;
}

int PmPolyline::isEnd(double& t)
{
    return endAtParam(t, /*start=*/false);
}

int PmPolyline::isEnd(SpCoord3& p)
{
    const std::vector<SpCoord3> v = vertices();
    return !v.empty() && v.back().equ(p, kPmPointTol) != 0 ? 1 : 0;
}

// A point equally far from both ends counts as near the end point.
int PmPolyline::isNearEndPoint(SpCoord3& p)
{
    return p.distance(endP()) > p.distance(startP()) ? 0 : 1;
}

void PmPolyline::reverseGeom()
{
    if (members == nullptr)
        return;
    auto* reversed = new PmList();
    if (members->top() != 0) {
        // Inserting each member at the top turns A, B, C into C, B, A. The new list is filled and
        // referenced before the old one is released, because the members are read from the old
        // one.
        do
            reversed->insertTop(members->item());
        while (members->next() != 0);
    }
    reversed->ref();
    members->unref();
    members = reversed;
}

PmPoint* PmPolyline::getPointByParam(double t, double /*t2*/)
{
    if (t < 0.0 || t > 1.0)
        return nullptr;
    if (t == 0.0)
        return new PmPoint(startP()); // exact ends: the vertices themselves
    if (t == 1.0)
        return new PmPoint(endP());
    int index = 0;
    double fraction = 0.0;
    if (getKnotNumByParam(t, index, fraction) != 0)
        return nullptr;
    PmLine* line = getTmpLine(index);
    if (line == nullptr)
        return nullptr;
    // The distance along the segment is the part of t beyond its start times the whole length:
    // with segments of 1 and 3, t = 0.5 gives (0.5 - 0.25) * 4 = 1 along the second.
    SpCoord3 p = line->startP();
    // At a vertex the distance along the segment can come out a rounding past its length, and a
    // line leaves the point where it was for a distance beyond it: the segment's start, a whole
    // segment back. The walk ends on the segment instead.
    const double along = std::clamp((t - fraction) * length(), 0.0, line->length());
    line->getPointByDistance(along, p, 1);
    line->unref();
    return new PmPoint(p);
}

// The parameter returned is the fraction on segment index, not on the whole polyline as in
// getPointByParam. When the result is -1, nearest and distance are left unset.
int PmPolyline::getNearestPoint(const SpCoord3& p, int& index, double& parameter, SpCoord3& nearest, double& distance)
{
    if (members == nullptr)
        return -1;
    const std::vector<SpCoord3> v = vertices();
    double best = kNoDistance;
    index = 0;
    parameter = 0.0;
    auto record = [&](int i, double t, const SpCoord3& at, double d) {
        index = i, parameter = t, nearest = at, distance = d, best = d;
    };
    for (int i = 0; i + 1 < static_cast<int>(v.size()); ++i) {
        const SpLine3 segment(v[i], v[i + 1]);
        const SpPointSegmentRelation foot(segment, p);
        if (foot.t >= 0.0 && foot.t <= 1.0) {
            if (foot.distance < kPmPointTol) {
                // The point lies on this segment: nothing can be nearer.
                record(i, foot.t, foot.foot, foot.distance);
                break;
            }
            // The strict comparison keeps the earlier segment when two are equally near, as at a
            // shared vertex.
            if (foot.distance < best)
                record(i, foot.t, foot.foot, foot.distance);
            continue;
        }
        // The foot lies beyond the segment, so its nearer end is the candidate. For (0,0,0) to
        // (10,0,0) and the point (12,0,0), the distances are 12 and 2, which records parameter 1
        // and distance 2.
        const double toStart = p.distance(v[i]), toEnd = p.distance(v[i + 1]);
        if (toEnd > toStart) {
            if (toStart < best)
                record(i, 0.0, v[i], toStart);
        } else if (toEnd < best) {
            record(i, 1.0, v[i + 1], toEnd);
        }
    }
    // The start value is still in place only if no segment gave a candidate, as with fewer than
    // two vertices.
    return std::fabs(best - kNoDistance) < kPmPointTol ? -1 : 0;
}

// ---- PmPolylineDraw ----

int PmPolylineDraw::pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter,
                                        double* point, int* path)
{
    if (members == nullptr)
        return -1;
    // path[0] becomes the list position of the member hit and path[1] is handed to that member for
    // its own index, so path needs two entries. The first hit in list order ends the search, even
    // if a later member would also be hit.
    path[0] = 0;
    if (members->top() == 0)
        return -1;
    do {
        auto* member = dynamic_cast<PmGeom*>(members->item());
        if (member != nullptr && member->pickUpCheck(pick, view, second, parameter, point, path[1]) == 1)
            return 1;
        // Members that are not geometry are counted too, which keeps path[0] a true list position.
        ++path[0];
    } while (members->next() != 0);
    return -1;
}

// The caller owns one reference on the line and must drop it; an index out of range gives null.
PmLine* PmPolylineDraw::segmentLine(int i)
{
    return lineOver(positions(members), i);
}
