// Records that cross between the engine and the contour library: element lists and sets of
// them, the cut-zone polygons and regions of one Z level, the point lists of a pocket path, the
// flat multi-loop form of the boolean routines, and the library's sort helpers.
#pragma once

#include "core/engine/contour/ContourState.h"
#include "core/engine/contour/ContourTypes.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace contour {

/// Several closed loops one after the other: per-loop counts, then kinds, elements and tags of
/// all loops in order. Loop i begins at the sum of the counts before it.
struct MultiLoop {
    std::vector<int> counts;
    std::vector<int> kinds;
    std::vector<ContElem> elems;
    std::vector<int> tags;

    int loopCount() const { return static_cast<int>(counts.size()); }
    /// Index of the first element of loop i.
    int loopStart(int i) const;
    void clear();
    /// Appends loop [first, first + n) of kinds/elems/tags (tags may be null: all 0).
    void appendLoop(int n, const int* k, const ContElem* e, const int* t);
};

/// One closed loop of the engine with a tag per element. Grows by doubling from 4.
struct ElemList {
    int recordCode = 1;
    int capacity = 0;
    int count = 0;
    std::vector<ContElem> elems; // capacity entries
    std::vector<int> tags;       // capacity entries
};

/// The loops of one milling area or Z level; owns its lists.
struct ElemListSet {
    int recordCode = 3;
    int capacity = 0;
    int count = 0;
    std::vector<std::unique_ptr<ElemList>> lists; // capacity slots, unused ones empty
};

/// The polygon of one loop of a cut zone.
struct ZonePolygon {
    int recordCode = 11;
    int pointCount = 0;
    std::vector<Pnt> points;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double perimeter = 0.0;
    bool outer = false;
    /// Outer polygons only: 1 core zone (reaches an open side), 2 cavity, 0 unset.
    int zoneClass = 0;
    std::vector<int> tags;
};

struct ZoneRegionSet;

/// One cut zone: an outer polygon and its islands.
struct ZoneRegion {
    int recordCode = 20;
    ZoneRegionSet* owner = nullptr;
    std::unique_ptr<ZonePolygon> outerPolygon;
    int islandCount = 0;
    std::vector<std::unique_ptr<ZonePolygon>> islands;
};

/// The cut zones of one Z level.
struct ZoneRegionSet {
    int recordCode = 21;
    int unused = 0;
    double z = 0.0;
    int count = 0;
    std::vector<std::unique_ptr<ZoneRegion>> regions;
};

/// Result points of a pocket path: XYZ with a code per point.
struct PathPntList {
    int count = 0;
    std::vector<double> points; // 3 per point
    std::vector<int> codes;
    int capacity = 0;
};

struct PathPntListPair {
    std::unique_ptr<PathPntList> first;
    std::unique_ptr<PathPntList> second;
};

/// Capacity below 1 becomes 4.
std::unique_ptr<ElemList> NewElemList(int capacity);
/// Appends element and tag, doubling the capacity when full; returns the tag.
int AddElem(ElemList& list, const ContElem& e, int tag);
void FreeElemList(std::unique_ptr<ElemList> list);
std::unique_ptr<ElemListSet> NewElemListSet(int capacity);
/// Appends (and takes) the list, doubling the slots when full; a null set is ignored.
void AddElemList(ElemListSet* set, std::unique_ptr<ElemList> list);
void FreeElemListSet(std::unique_ptr<ElemListSet> set);

std::unique_ptr<ZonePolygon> NewOuterPolygon();
std::unique_ptr<ZonePolygon> NewIslandPolygon();
/// Points (start of each element, then the first again), box and perimeter.
void FillPolygon(ZonePolygon& polygon, int n, const ContElem* elems);
void FillIslandPolygon(ZonePolygon& polygon, int n, const ContElem* elems);
/// FillPolygon and n + 1 tags, the last repeating the tag of the last element.
void FillOuterPolygon(ZonePolygon& polygon, int n, const ContElem* elems, const int* tags);

std::unique_ptr<ZoneRegion> NewZoneRegion();
int SetRegionOuter(ZoneRegion& region, int n, const ContElem* elems, const int* tags);
/// Returns the new island count.
int AddRegionIsland(ZoneRegion& region, int n, const ContElem* elems);
std::unique_ptr<ZoneRegionSet> NewZoneRegionSet();
void AddZoneRegion(ZoneRegionSet& set, std::unique_ptr<ZoneRegion> region);
/// Loop 0 is the outer polygon (class 1 when any of its tags is 0, else 2), the others islands.
/// -10 when the loop count is not positive, else 0.
int MakeZoneRegion(ZoneRegion& region, int loopCount, const int* counts, const ContElem* elems, const int* tags);

std::unique_ptr<PathPntList> NewPathPntList(int capacity);
void FreePathPntList(std::unique_ptr<PathPntList> list);
std::unique_ptr<PathPntListPair> NewPathPntListPair(int capacity);
void FreePathPntListPair(std::unique_ptr<PathPntListPair> pair);

/// Area integral of the list read as a loop of lines; 0 below 3 elements.
double GetElemListArea(const ElemList& list);
/// 1 clockwise or zero area, 0 counter-clockwise, -10 no element.
int IsContClockwise(int n, const int* kinds, const ContElem* elems);

/// Sorts `count` records of `size` bytes with `cmp` and applies the same permutation to every
/// companion array (pointer, element size). Returns 1.
int SortWithCompanions(void* records, int count, std::size_t size, SortComparator cmp,
                       const std::vector<std::pair<void*, std::size_t>>& companions = {});
int CmpAscending(const void* a, const void* b);
int CmpAbsAscending(const void* a, const void* b);
int CmpThirdAscending(const void* a, const void* b);
/// Sorts doubles by absolute value, moving 8-byte companions. Returns 0.
int SortByAbsValue(int count, void* companions, double* values);
/// Crossing record {x, y, length along the contour}.
struct CrossRec {
    double x = 0.0, y = 0.0, length = 0.0;
};
/// Sorts crossing records by length, moving their positions. Returns 0.
int SortCrossPntsByParam(int count, ContPos* positions, CrossRec* records);

/// Formats into a 256-byte buffer (at most 255 characters).
void FormatText256(char buffer[256], const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace contour
