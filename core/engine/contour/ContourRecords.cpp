// Records of the contour library and their growth rules (see the header).
#include "core/engine/contour/ContourRecords.h"

#include "core/engine/contour/ContourGeometry.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace contour {

// Sums the counts on each call: with counts 4, 6 and 3, loop 2 begins at 10. Passing loopCount()
// gives the total number of elements.
int MultiLoop::loopStart(int i) const
{
    int s = 0;
    for (int k = 0; k < i; ++k)
        s += counts[k];
    return s;
}

void MultiLoop::clear()
{
    counts.clear();
    kinds.clear();
    elems.clear();
    tags.clear();
}

// The pointers must not lead into this object's own vectors, since an insert may move their
// storage. Zeros are stored for null tags so that tags stays as long as kinds and elems.
void MultiLoop::appendLoop(int n, const int* k, const ContElem* e, const int* t)
{
    counts.push_back(n);
    kinds.insert(kinds.end(), k, k + n);
    elems.insert(elems.end(), e, e + n);
    if (t)
        tags.insert(tags.end(), t, t + n);
    else
        tags.insert(tags.end(), n, 0);
}

// The vectors are sized to the capacity at once, so elems.size() is the number of slots; only the
// first count entries are filled.
std::unique_ptr<ElemList> NewElemList(int capacity)
{
    auto list = std::make_unique<ElemList>();
    list->capacity = capacity > 0 ? capacity : 4;
    list->elems.resize(list->capacity);
    list->tags.resize(list->capacity);
    return list;
}

// The capacity must be at least 1, as NewElemList ensures, because doubling 0 gives no room. The
// element must not be one of the list's own, since resize would leave the reference dangling. From
// capacity 4, the fifth element makes it 8.
int AddElem(ElemList& list, const ContElem& e, int tag)
{
    if (list.count == list.capacity) {
        list.capacity *= 2;
        list.elems.resize(list.capacity);
        list.tags.resize(list.capacity);
    }
    list.elems[list.count] = e;
    list.tags[list.count] = tag;
    ++list.count;
    return tag;
}

// The parameter owns the list and destroys it on return, so the caller has to move its pointer in.
// The other Free functions work the same way.
void FreeElemList(std::unique_ptr<ElemList>) { }

std::unique_ptr<ElemListSet> NewElemListSet(int capacity)
{
    auto set = std::make_unique<ElemListSet>();
    set->capacity = capacity > 0 ? capacity : 4;
    set->lists.resize(set->capacity);
    return set;
}

void AddElemList(ElemListSet* set, std::unique_ptr<ElemList> list)
{
    // With a null set the list is still taken, and it is destroyed when the function returns.
    if (!set)
        return;
    if (set->count == set->capacity) {
        set->capacity *= 2;
        set->lists.resize(set->capacity);
    }
    set->lists[set->count++] = std::move(list);
}

void FreeElemListSet(std::unique_ptr<ElemListSet>) { }

std::unique_ptr<ZonePolygon> NewOuterPolygon()
{
    auto p = std::make_unique<ZonePolygon>();
    p->outer = true;
    return p;
}

std::unique_ptr<ZonePolygon> NewIslandPolygon()
{
    return std::make_unique<ZonePolygon>();
}

// Only the start point of each element is read, so an arc counts as its chord in both box and
// perimeter. With n = 0 the polygon gets a single point at the default position and its box is not
// touched.
void FillPolygon(ZonePolygon& polygon, int n, const ContElem* elems)
{
    polygon.pointCount = n + 1;
    polygon.points.assign(n + 1, Pnt{});
    polygon.perimeter = 0.0;
    if (n <= 0)
        return;
    Pnt first = elems[0].p0();
    polygon.minX = polygon.maxX = first.x;
    polygon.minY = polygon.maxY = first.y;
    Pnt prev = first;
    for (int i = 0; i < n; ++i) {
        Pnt p = elems[i].p0();
        polygon.points[i] = p;
        polygon.minX = std::min(polygon.minX, p.x);
        polygon.maxX = std::max(polygon.maxX, p.x);
        polygon.minY = std::min(polygon.minY, p.y);
        polygon.maxY = std::max(polygon.maxY, p.y);
        // The first turn adds 0, because prev starts as the first point; the closing side is added
        // after the loop. A square of side 10 gives 0 + 10 + 10 + 10, then 10 more, so 40.
        polygon.perimeter += PntDist(prev, p);
        prev = p;
    }
    polygon.points[n] = first;
    polygon.perimeter += PntDist(prev, first);
}

void FillIslandPolygon(ZonePolygon& polygon, int n, const ContElem* elems)
{
    FillPolygon(polygon, n, elems);
}

void FillOuterPolygon(ZonePolygon& polygon, int n, const ContElem* elems, const int* tags)
{
    FillPolygon(polygon, n, elems);
    polygon.tags.assign(n + 1, 0);
    for (int i = 0; i < n; ++i)
        polygon.tags[i] = tags[i];
    if (n > 0)
        polygon.tags[n] = tags[n - 1];
}

std::unique_ptr<ZoneRegion> NewZoneRegion()
{
    return std::make_unique<ZoneRegion>();
}

// Replaces and destroys an outer polygon set earlier. The new one has zone class 0 until
// MakeZoneRegion assigns it.
int SetRegionOuter(ZoneRegion& region, int n, const ContElem* elems, const int* tags)
{
    auto p = NewOuterPolygon();
    FillOuterPolygon(*p, n, elems, tags);
    region.outerPolygon = std::move(p);
    return 1;
}

int AddRegionIsland(ZoneRegion& region, int n, const ContElem* elems)
{
    auto p = NewIslandPolygon();
    FillIslandPolygon(*p, n, elems);
    region.islands.push_back(std::move(p));
    region.islandCount = static_cast<int>(region.islands.size());
    return region.islandCount;
}

std::unique_ptr<ZoneRegionSet> NewZoneRegionSet()
{
    return std::make_unique<ZoneRegionSet>();
}

// The region keeps a plain pointer to the set, so the set must stay at its address as long as
// owner is used. The region must not be null.
void AddZoneRegion(ZoneRegionSet& set, std::unique_ptr<ZoneRegion> region)
{
    region->owner = &set;
    set.regions.push_back(std::move(region));
    set.count = static_cast<int>(set.regions.size());
}

// Islands are appended and not cleared first, so the region should be a fresh one; a second call
// would replace the outer polygon but add to the old islands. Only the tags of loop 0 are read.
int MakeZoneRegion(ZoneRegion& region, int loopCount, const int* counts, const ContElem* elems, const int* tags)
{
    if (loopCount <= 0)
        return -10;
    int zoneClass = 2;
    for (int i = 0; i < counts[0]; ++i)
        if (tags[i] == 0)
            zoneClass = 1;
    SetRegionOuter(region, counts[0], elems, tags);
    region.outerPolygon->zoneClass = zoneClass;
    // The loops lie one after the other: with counts 4, 3 and 5, the islands begin at elements 4
    // and 7.
    int at = counts[0];
    for (int k = 1; k < loopCount; ++k) {
        AddRegionIsland(region, counts[k], elems + at);
        at += counts[k];
    }
    return 0;
}

// Unlike the element lists, a capacity of 0 or less is stored as given and leaves the vectors
// empty.
std::unique_ptr<PathPntList> NewPathPntList(int capacity)
{
    auto list = std::make_unique<PathPntList>();
    list->capacity = capacity;
    if (capacity > 0) {
        list->points.resize(3 * static_cast<std::size_t>(capacity));
        list->codes.resize(capacity);
    }
    return list;
}

void FreePathPntList(std::unique_ptr<PathPntList>) { }

std::unique_ptr<PathPntListPair> NewPathPntListPair(int capacity)
{
    auto pair = std::make_unique<PathPntListPair>();
    pair->first = NewPathPntList(capacity);
    pair->second = NewPathPntList(capacity);
    return pair;
}

void FreePathPntListPair(std::unique_ptr<PathPntListPair>) { }

double GetElemListArea(const ElemList& list)
{
    if (list.count < 3)
        return 0.0;
    // Every element is passed as a line, so an arc contributes only its chord to the area.
    std::vector<int> kinds(list.count, kKindLine);
    return GetContAreaIntegral(list.count, kinds.data(), list.elems.data());
}

int IsContClockwise(int n, const int* kinds, const ContElem* elems)
{
    if (n <= 0)
        return -10;
    return GetContAreaIntegral(n, kinds, elems) >= 0.0 ? 1 : 0;
}

// Sorts a list of indices while the records stay in place, then rearranges the records and each
// companion by it. Values 3, 1, 2 give the order 1, 2, 0, and companions a, b, c become b, c, a.
// Data is moved with memcpy, so the types must be trivially copyable and each companion must hold
// count entries.
int SortWithCompanions(void* records, int count, std::size_t size, SortComparator cmp,
                       const std::vector<std::pair<void*, std::size_t>>& companions)
{
    if (count <= 1)
        return 1;
    // The comparator lives in the library-wide slot while the sort runs.
    LibraryState().sortComparator = cmp;
    auto* bytes = static_cast<unsigned char*>(records);
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Called through the shared slot, so a comparator must not start another such sort: that
        // would set the slot to null in the middle of this one.
        return LibraryState().sortComparator(bytes + a * size, bytes + b * size) < 0;
    });
    LibraryState().sortComparator = nullptr;
    auto gather = [&](unsigned char* base, std::size_t elemSize) {
        std::vector<unsigned char> scratch(elemSize * count);
        for (int i = 0; i < count; ++i)
            std::memcpy(&scratch[i * elemSize], base + order[i] * elemSize, elemSize);
        std::memcpy(base, scratch.data(), scratch.size());
    };
    gather(bytes, size);
    for (auto& [array, elemSize] : companions)
        gather(static_cast<unsigned char*>(array), elemSize);
    return 1;
}

// Gives 1 for equal values in either order, never 0. The sort only asks for a negative result, so
// equal values keep their order. A NaN would come before everything from both sides and break the
// ordering the sort relies on.
int CmpAscending(const void* a, const void* b)
{
    return *static_cast<const double*>(a) >= *static_cast<const double*>(b) ? 1 : -1;
}

int CmpAbsAscending(const void* a, const void* b)
{
    return std::fabs(*static_cast<const double*>(a)) >= std::fabs(*static_cast<const double*>(b)) ? 1 : -1;
}

int CmpThirdAscending(const void* a, const void* b)
{
    return static_cast<const double*>(a)[2] >= static_cast<const double*>(b)[2] ? 1 : -1;
}

// The signs are kept: -5, 2, -3 becomes 2, -3, -5. With two or more values, companions must point
// to as many 8-byte entries.
int SortByAbsValue(int count, void* companions, double* values)
{
    SortWithCompanions(values, count, sizeof(double), CmpAbsAscending, {{companions, 8}});
    return 0;
}

int SortCrossPntsByParam(int count, ContPos* positions, CrossRec* records)
{
    // CmpThirdAscending reads a record as three doubles in a row, which holds only while the
    // struct has no padding or further field.
    static_assert(sizeof(CrossRec) == 3 * sizeof(double));
    if (count <= 1)
        return 0;
    // CmpThirdAscending's order, asked directly: a record goes first when its length is not at
    // least the other's. The crossings come in the order of the elements they lie on, so they
    // are often in order already, and then the stable sort would leave them as they are.
    const auto before = [records](int a, int b) { return !(records[a].length >= records[b].length); };
    // Comparing neighbours is enough to prove the order. Equal lengths do not count as unsorted,
    // so 1, 4, 4, 9 returns without any allocation.
    bool sorted = true;
    for (int i = 0; i + 1 < count && sorted; ++i)
        sorted = !before(i + 1, i);
    if (sorted)
        return 0;
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), before);
    // Both arrays are gathered into copies first; writing in place would overwrite entries that
    // are still to be read.
    std::vector<CrossRec> sortedRecords(static_cast<std::size_t>(count));
    std::vector<ContPos> sortedPositions(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        sortedRecords[static_cast<std::size_t>(i)] = records[order[static_cast<std::size_t>(i)]];
        sortedPositions[static_cast<std::size_t>(i)] = positions[order[static_cast<std::size_t>(i)]];
    }
    std::copy(sortedRecords.begin(), sortedRecords.end(), records);
    std::copy(sortedPositions.begin(), sortedPositions.end(), positions);
    return 0;
}

// The array size in the parameter is not enforced by the language, so the caller must provide 256
// bytes. Longer text is cut without notice, as the result of vsnprintf is not used.
void FormatText256(char buffer[256], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, 256, format, args);
    va_end(args);
}

} // namespace contour
