/*
 * Orders copies of a geometry list by summed distance to one, two or three reference points, or by
 * geometry id. The constructor takes a private duplicate of the list, and each sort duplicates
 * that again, so a result never depends on the sorts before it. The distance sorts first load the
 * shared point table, which the comparison then reads; the id sorts go straight to the common
 * sorting step and need no points.
 */
#include "kernel/tools/GtSortGeom.h"

#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtIntersect.h"

#include <cmath>
#include <limits>

namespace {

/// Sums of distances (mm) to the reference points that differ by less than this tie, and the
/// two curves keep their order: the point tolerance, under which the curves stand equally far.
constexpr double kTiedDistance = 1e-6;

// The list sort takes a two-argument comparator only: the reference points in use live here
// for the time of one sort. Two sorts must not run at once.
int g_pointCount = 1;

// These point at the reference points of the sorting tool, set just before each distance sort; the
// comparison reads the first `g_pointCount` of them.
const SpCoord3* g_points[3] = {nullptr, nullptr, nullptr};

} // namespace

GtSortGeom::GtSortGeom(PmList* list)
{
    // A null list leaves `sourceList` null, and each sort then returns null.
    g_pointCount = 1;
    if (list != nullptr) {
        sourceList = static_cast<PmList*>(list->duplicate());
        sourceList->ref();
    }
}

GtSortGeom::~GtSortGeom()
{
    if (sourceList != nullptr)
        sourceList->unref();
    if (sortedList != nullptr)
        sortedList->unref();
}

// The near point counts only if `checkOnPrimary` accepts it. For a segment from (0,0,0) to
// (10,0,0) and p = (13,4,0), a foot at (13,0,0) is off the segment, so the answer is the distance
// to the end (10,0,0), which is 5.
double GtSortGeom::distanceToGeometry(PmGeom* g, SpCoord3& p)
{
    GtIntersect* near = g->intersect(p);
    if (near != nullptr) {
        near->ref();
        if (near->numOfNearPoint() > 0 && near->checkOnPrimary(near->nearPoint_EntF(0)) != 0) {
            const double d = near->dist_of_Ent();
            near->unref();
            return d;
        }
        near->unref();
    }
    PmList* ends = g->endPoint();
    if (ends == nullptr)
        return 0.0;
    ends->ref();
    // Infinity survives the loop only if no end point gave a distance; that case answers 0.
    double best = std::numeric_limits<double>::infinity();
    for (PmPoint* q : pmListItems<PmPoint>(ends))
        best = std::fmin(best, p.distance(q->pointData()));
    ends->unref();
    return std::isinf(best) ? 0.0 : best;
}

// The key is the sum over the points in use: distances 3 and 4 (sum 7) come before 2 and 6 (sum 8)
// in ascending order. Both keys are computed anew at each comparison.
int GtSortGeom::compareByDistance(PmObject* a, PmObject* b)
{
    double ka = 0;
    double kb = 0;
    for (int i = 0; i < g_pointCount; ++i) {
        // A copy, since `distanceToGeometry` takes its point by non-const reference.
        SpCoord3 p = *g_points[i];
        ka += distanceToGeometry(static_cast<PmGeom*>(a), p);
        kb += distanceToGeometry(static_cast<PmGeom*>(b), p);
    }
    if (std::fabs(ka - kb) < kTiedDistance)
        return 0;
    return ka > kb ? 1 : -1;
}

int GtSortGeom::compareById(PmObject* a, PmObject* b)
{
    const int ia = static_cast<PmGeom*>(a)->geometryId();
    const int ib = static_cast<PmGeom*>(b)->geometryId();
    // Compared rather than subtracted, so ids of opposite sign cannot overflow.
    return ia > ib ? 1 : (ia < ib ? -1 : 0);
}

PmList* GtSortGeom::sortBy(int (*compare)(PmObject*, PmObject*), bool ascending)
{
    if (sourceList == nullptr)
        return nullptr;
    auto* list = static_cast<PmList*>(sourceList->duplicate());
    list->ref();
    if (ascending) {
        list->assendsortByfunction(compare);
    } else {
        list->desendsortByfunction(compare);
    }
    // The previous result loses the tool's reference here, so a caller who wants to keep it past
    // the next sort must hold a reference of its own.
    if (sortedList != nullptr)
        sortedList->unref();
    sortedList = list;
    return list;
}

PmList* GtSortGeom::sortByDistance(int points, bool ascending)
{
    g_pointCount = points;
    g_points[0] = &referencePoint1;
    g_points[1] = &referencePoint2;
    g_points[2] = &referencePoint3;
    return sortBy(&GtSortGeom::compareByDistance, ascending);
}

PmList* GtSortGeom::byDistance(bool ascending, const SpCoord3& p1, const SpCoord3* p2, const SpCoord3* p3)
{
    referencePoint1 = p1;
    if (p2 != nullptr)
        referencePoint2 = *p2;
    if (p3 != nullptr)
        referencePoint3 = *p3;
    // Three points are counted as soon as p3 is given, so p3 requires p2: otherwise the second
    // point would be the one left from an earlier sort.
    return sortByDistance(p3 != nullptr ? 3 : (p2 != nullptr ? 2 : 1), ascending);
}

PmList* GtSortGeom::ascendByDistance(SpCoord3& p1)
{
    return byDistance(true, p1, nullptr, nullptr);
}
PmList* GtSortGeom::ascendByDistance(SpCoord3& p1, SpCoord3& p2)
{
    return byDistance(true, p1, &p2, nullptr);
}
PmList* GtSortGeom::ascendByDistance(SpCoord3& p1, SpCoord3& p2, SpCoord3& p3)
{
    return byDistance(true, p1, &p2, &p3);
}
PmList* GtSortGeom::descendByDistance(SpCoord3& p1)
{
    return byDistance(false, p1, nullptr, nullptr);
}
PmList* GtSortGeom::descendByDistance(SpCoord3& p1, SpCoord3& p2)
{
    return byDistance(false, p1, &p2, nullptr);
}
PmList* GtSortGeom::descendByDistance(SpCoord3& p1, SpCoord3& p2, SpCoord3& p3)
{
    return byDistance(false, p1, &p2, &p3);
}
PmList* GtSortGeom::ascendById()
{
    return sortBy(&GtSortGeom::compareById, true);
}
PmList* GtSortGeom::descendById()
{
    return sortBy(&GtSortGeom::compareById, false);
}
