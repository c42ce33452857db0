// Orders a list of geometry entities by their distance to one, two or three reference points
// (nearest or farthest first) or by geometry id. The sorted lists hold copies of the entities.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"

class PmGeom;
class PmList;

class KQ_EXPORT GtSortGeom : public PmObject {
public:
    /// Keeps a deep copy of `list`; the caller's list and entities are not touched.
    explicit GtSortGeom(PmList* list);
    GtSortGeom() = default;
    ~GtSortGeom() override;
    GtSortGeom(const GtSortGeom&) = delete;
    GtSortGeom& operator=(const GtSortGeom&) = delete;

    /// A new deep copy sorted by the (summed) distance to the points; the tool keeps it (one
    /// reference) until the next sort. Distances within 1e-6 count as equal.
    PmList* ascendByDistance(SpCoord3& p1);
    PmList* ascendByDistance(SpCoord3& p1, SpCoord3& p2);
    PmList* ascendByDistance(SpCoord3& p1, SpCoord3& p2, SpCoord3& p3);
    PmList* descendByDistance(SpCoord3& p1);
    PmList* descendByDistance(SpCoord3& p1, SpCoord3& p2);
    PmList* descendByDistance(SpCoord3& p1, SpCoord3& p2, SpCoord3& p3);
    PmList* ascendById();
    PmList* descendById();

    /// The distance from p to the entity: to its nearest point when that lies on it, else to
    /// its nearest end point (0 without end points).
    static double distanceToGeometry(PmGeom* g, SpCoord3& p);

private:
    PmList* byDistance(bool ascending, const SpCoord3& p1, const SpCoord3* p2, const SpCoord3* p3);
    PmList* sortByDistance(int points, bool ascending);
    PmList* sortBy(int (*compare)(PmObject*, PmObject*), bool ascending);
    static int compareByDistance(PmObject* a, PmObject* b);
    static int compareById(PmObject* a, PmObject* b);

    PmList* sourceList = nullptr;
    SpCoord3 referencePoint1;
    SpCoord3 referencePoint2;
    SpCoord3 referencePoint3;
    PmList* sortedList = nullptr;
};
