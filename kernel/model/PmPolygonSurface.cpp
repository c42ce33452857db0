/*
 * Stores a triangle mesh as numbered entries, faces and one vertex table, and fills, reads,
 * transforms, picks, saves and loads it. Entry i holds i + 1, the number of its face counted from
 * 1; a negative entry marks the triangle as invalid without removing it, and the readers skip it.
 * Both add calls end in addTriangle, which asks a search structure for the number of a coinciding
 * vertex and appends a new vertex only when there is none. The search structures hold vertex
 * numbers, not coordinates, so code that moves or replaces vertices must refile or drop them.
 * Iteration runs on a cursor stored in the surface, so a surface supports one walk at a time.
 */
#include "kernel/model/PmPolygonSurface.h"

#include "kernel/evalcore/PmCurveSubdivide.h"
#include "kernel/model/PmPolygonVertexGrid.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int kFirstGrowth = 512;
// Storage of the vertex table (and of faces beyond a loaded or default surface's storage) is
// laid out as filling reaches it, up to the capacity, so a surface declared for millions of
// triangles does not clear memory it never uses.
constexpr int kFirstReach = 4096;

/// Makes element i of the table exist: the storage doubles (from 4096) up to the capacity.
template <class T> void reach(TpArray<T>& a, int i, int capacity)
{
    // Callers raise the capacity first, so i is below it here. With 4096 elements laid out, i =
    // 4096 and a capacity of 3000000, the new size is max(4097, 8192, 4096) = 8192; with a
    // capacity of 512 it is 512 at once.
    if (i < a.arraySize())
        return;
    a.resize(std::min(capacity, std::max({i + 1, a.arraySize() * 2, kFirstReach})));
}
constexpr int kIntBytes = 4;
constexpr int kTriangleBytes = 40; // three int32 vertex numbers, 4 bytes of padding, three doubles
constexpr int kVertexBytes = 24;

/// The doubling rule of the three arrays: 512 first, then twice the capacity.
int grownCapacity(int capacity)
{
    return capacity == 0 ? kFirstGrowth : capacity * 2;
}

double distance(const double* a, const double* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool writeBlock(PrFile* file, const platform::ByteWriter& w)
{
    const int n = static_cast<int>(w.size());
    // An empty block counts as written when write returns 1, any other block when it returns the
    // full byte count; a short write is a failure.
    return file->write(n, w.data().data()) == (n == 0 ? 1 : n);
}

/// Takes over the storage of `from` (which gets the old one) without copying.
template <class T> void adopt(TpArray<T>& to, TpArray<T>& from)
{
    // The old storage ends up in `from`, so a local array passed here takes it along when it goes
    // out of scope.
    std::swap(to.count, from.count);
    std::swap(to.data, from.data);
}

/// The head of a stored array (count in use, capacity, byte length) and its bytes.
struct StoredArray {
    // The count may be smaller than the capacity; the bytes stay undecoded until the head has been
    // checked.
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    std::vector<std::uint8_t> bytes;
};

/// Reads one stored array after checking its head: 0 <= count <= capacity, and the length
/// equal to the capacity's (or, for the vertices, the count's) elements and within the stream.
bool readStoredArray(PrFile* file, int elementBytes, bool wholeCapacity, StoredArray& out)
{
    std::int32_t length = 0;
    if (!file->readInt(out.count) || !file->readInt(out.capacity) || !file->readInt(length))
        return false;
    // The product is formed in 64 bits because a damaged capacity could overflow 32: 512 triangles
    // of 40 bytes need a length of 20480, while 2000000000 of them would wrap in an int. A
    // negative length needs no test of its own, since it can't equal a product of non-negative
    // numbers.
    const std::int64_t elements = wholeCapacity ? out.capacity : out.count;
    if (out.count < 0 || out.capacity < out.count || std::int64_t{length} != elements * elementBytes ||
        length > file->left())
        return false;
    out.bytes.resize(static_cast<std::size_t>(length));
    // An empty array is complete once its head is read, so no zero-length read is made.
    return length == 0 || file->read(length, out.bytes.data()) == length;
}

} // namespace

// qsort hands its comparator no context, so the surface travels through this static. It must be
// set before a sort with comapreVertexId, and two such sorts on different surfaces can't overlap.
PmPolygonSurface* PmPolygonSurface::comparedSurface = nullptr;

PmPolygonSurface::PmPolygonSurface() = default;

PmPolygonSurface::PmPolygonSurface(int n, const double* box)
{
    // A negative count is treated as zero; the arrays then grow from the first added triangle on.
    const int capacity = n > 0 ? n : 0;
    polygonCap = capacity;
    faceCap = capacity;
    vertexCap = capacity * 3;
    // Surfaces are filled to their declared triangle count as a rule: the faces are laid out
    // at once; the vertex table (declared for three vertices a triangle) only as it fills.
    polygonNumbers.resize(polygonCap);
    faces.resize(faceCap);
    SpBox b;
    b.initialize(box, box + 3);
    setBoundary(b);
    b.center(centre);
    // The search slices the box by the declared count: 25000 triangles give 25 slices, and fewer
    // than 11000 give the minimum of 10.
    grid = std::make_unique<PmPolygonVertexGrid>(capacity, b);
}

// The search structures are left null, so the first triangle added to the copy makes one and files
// the copied vertices in it.
PmPolygonSurface::PmPolygonSurface(const PmPolygonSurface* other) :
    PmGeomB(other), centre(other->centre), cursor(0), polygonCount(other->polygonCount), polygonCap(other->polygonCap),
    polygonNumbers(other->polygonNumbers), faceCount(other->faceCount), faceCap(other->faceCap), faces(other->faces),
    vertexCount(other->vertexCount), vertexCap(other->vertexCap), vertices(other->vertices)
{
}

// Defined here and not in the header, because unique_ptr needs the complete PmPolygonVertexGrid to
// delete it and the header only declares that class.
PmPolygonSurface::~PmPolygonSurface() = default;

PmPolygonSurface& PmPolygonSurface::operator=(const PmPolygonSurface& other)
{
    if (this == &other)
        return *this;
    PmGeomB::operator=(other);
    centre = other.centre;
    cursor = other.cursor;
    polygonCount = other.polygonCount;
    polygonCap = other.polygonCap;
    polygonNumbers = other.polygonNumbers;
    faceCount = other.faceCount;
    faceCap = other.faceCap;
    faces = other.faces;
    vertexCount = other.vertexCount;
    vertexCap = other.vertexCap;
    vertices = other.vertices;
    // Our own search structures stay ours, but they must index the vertices now held.
    refileVertices();
    return *this;
}

PmObject* PmPolygonSurface::duplicate() const
{
    // Uses the constructor that takes a pointer, since the one that takes a reference is deleted.
    return new PmPolygonSurface(this);
}

int PmPolygonSurface::IsValidPolygon(const double xyz[3][3])
{
    const double a = distance(xyz[0], xyz[1]);
    const double b = distance(xyz[1], xyz[2]);
    const double c = distance(xyz[2], xyz[0]);
    if (a <= kDegenerateEdge || b < kDegenerateEdge || c < kDegenerateEdge)
        return 0;
    // Heron's formula; a non-positive product is a flat triangle.
    const double s = (a + b + c) / 2.0;
    // Rounding can push the product of a nearly flat triangle slightly below zero, so the root is
    // taken only of a positive value.
    const double product = s * (s - a) * (s - b) * (s - c);
    const double area = product > 0.0 ? std::sqrt(product) : 0.0;
    const double longest = std::max(a, std::max(b, c));
    // Area over longest edge is half the true height on that edge. For edges 3, 4 and 5: s = 6,
    // product = 6 * 3 * 2 * 1 = 36, area = 6, and 6 / 5 = 1.2 is compared, while the height is
    // 2.4.
    return area / longest <= kDegenerateHeight ? 0 : 1;
}

int PmPolygonSurface::AddStlPolygonEx(const double* xyz, const double* normal)
{
    return addTriangle(xyz, normal, grid, /*growBox=*/false);
}

int PmPolygonSurface::AddStlPolygon(const double* xyz, const double* normal)
{
    return addTriangle(xyz, normal, tree, /*growBox=*/true);
}

int PmPolygonSurface::addTriangle(const double* xyz, const double* normal, std::unique_ptr<PmPolygonVertexGrid>& search,
                                  bool growBox)
{
    // The nine coordinates are contiguous, corner after corner, which lets them be viewed as three
    // rows of three.
    const double(*corners3)[3] = reinterpret_cast<const double(*)[3]>(xyz);
    if (!IsValidPolygon(corners3))
        return -1;
    // A search made late must first learn the vertices already held, under their present numbers;
    // otherwise new corners would not merge with them.
    if (!search) {
        search = std::make_unique<PmPolygonVertexGrid>();
        for (int v = 0; v < vertexCount; ++v)
            search->insert(v, vertices[v]);
    }

    if (polygonCount >= polygonCap) {
        polygonCap = grownCapacity(polygonCap);
        polygonNumbers.resize(polygonCap);
    }
    // Entries count from 1 so that the sign is free to mark an invalid triangle; a 0 could not
    // carry that mark. Unlike the faces, this array is always laid out to its full capacity, which
    // savePart relies on for its byte length.
    polygonNumbers[polygonCount] = polygonCount + 1;
    if (faceCount >= faceCap)
        faceCap = grownCapacity(faceCap);
    reach(faces, faceCount, faceCap);

    // The reference is taken after reach, which may move the faces; nothing below resizes them
    // again.
    SpTriangle& t = faces[faceCount];
    if (normal) {
        for (int k = 0; k < 3; ++k)
            t.normal[k] = normal[k];
    } else {
        // The cross product of the edges from corner 0 to corners 1 and 2, so the normal follows
        // the corner order by the right-hand rule. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
        // The degeneracy test above keeps the length from being zero for flat triangles.
        const double e1[3] = {xyz[3] - xyz[0], xyz[4] - xyz[1], xyz[5] - xyz[2]};
        const double e2[3] = {xyz[6] - xyz[0], xyz[7] - xyz[1], xyz[8] - xyz[2]};
        double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 3; ++k)
            t.normal[k] = n[k] / len;
    }

    for (int k = 0; k < 3; ++k) {
        const double* p = xyz + 3 * k;
        // The next free number is offered; getting it back means that no vertex coincides and the
        // corner must be appended. The data pointer is read afresh for each corner because reach
        // may have moved the table.
        const int number = search->findOrInsert(p, vertexCount, vertices.data);
        if (number == vertexCount) {
            if (vertexCount >= vertexCap)
                vertexCap = grownCapacity(vertexCap);
            reach(vertices, vertexCount, vertexCap);
            // The search has already filed this number and reads the coordinates from the table,
            // so the vertex must be stored before the next corner is looked up.
            vertices[vertexCount++].set(p);
        }
        t.index[k] = number;
        if (growBox) {
            SpBox box;
            getBoundary(box);
            // The very first corner replaces whatever box the surface had, including one given to
            // the constructor; later corners only widen it.
            if (polygonCount == 0 && k == 0)
                box = SpBox(vertices[number], vertices[number]);
            else
                box.marge(SpCoord3(p[0], p[1], p[2]));
            setBoundary(box);
        }
    }
    // Counted only after the corner loop, because the test for the first triangle there needs
    // polygonCount still at 0.
    ++polygonCount;
    ++faceCount;
    return 0;
}

int PmPolygonSurface::comapreVertexId(const void* a, const void* b)
{
    const SpCoord3& p = comparedSurface->vertices[*static_cast<const int*>(a)];
    const SpCoord3& q = comparedSurface->vertices[*static_cast<const int*>(b)];
    if (p == q)
        return 0;
    return p.px > q.px ? 1 : -1;
}

int PmPolygonSurface::comapreId(const void* a, const void* b)
{
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    // Compares instead of subtracting, so numbers far apart can't overflow.
    return x < y ? -1 : (x > y ? 1 : 0);
}

int PmPolygonSurface::NumberOfPolygon() const
{
    // Counts by walking the entries on every call; polygonCount itself includes the invalid ones.
    int n = 0;
    for (int i = 0; i < polygonCount; ++i)
        if (polygonNumbers[i] > 0)
            ++n;
    return n;
}

void PmPolygonSurface::corners(const SpTriangle& t, double* xyz) const
{
    // The indices are not checked here; addTriangle and loadPart let only numbers of existing
    // vertices into the faces in use.
    for (int k = 0; k < 3; ++k) {
        const SpCoord3& v = vertices[t.index[k]];
        xyz[3 * k] = v.px;
        xyz[3 * k + 1] = v.py;
        xyz[3 * k + 2] = v.pz;
    }
}

int PmPolygonSurface::GetNextTrianglePolygon(double* xyz)
{
    // The cursor moves before it is read, so a walk reaches entry 0 only after InitGetPolygon has
    // set it to -1.
    for (++cursor; cursor < polygonCount; ++cursor) {
        const int entry = polygonNumbers[cursor];
        if (entry >= 1) {
            corners(faces[entry - 1], xyz);
            return entry;
        }
    }
    cursor = polygonCount;
    return 0;
}

int PmPolygonSurface::GetNextTrianglePolygon(float* xyz)
{
    double d[9];
    const int entry = GetNextTrianglePolygon(d);
    // At the end of the walk the output array is left untouched.
    if (entry > 0)
        for (int k = 0; k < 9; ++k)
            xyz[k] = static_cast<float>(d[k]);
    return entry;
}

int PmPolygonSurface::GetNextTrianglePolygonWithNormal(float* out)
{
    double d[9];
    const int entry = GetNextTrianglePolygon(d);
    if (entry > 0) {
        const SpTriangle& t = faces[entry - 1];
        for (int k = 0; k < 3; ++k)
            out[k] = static_cast<float>(t.normal[k]);
        for (int k = 0; k < 9; ++k)
            out[3 + k] = static_cast<float>(d[k]);
    }
    return entry;
}

int PmPolygonSurface::GetTrianglePolygon(int i, double* xyz) const
{
    // The caller keeps i within 0 to polygonCount - 1.
    const int entry = polygonNumbers[i];
    if (entry < 0)
        return -1;
    corners(faces[entry - 1], xyz);
    return 0;
}

int PmPolygonSurface::GetTriangleEdge(int i, int edge, double* xyz) const
{
    if (i < 0 || i >= polygonCount || edge < 0 || edge > 2)
        return -1;
    const int entry = polygonNumbers[i];
    if (entry < 0)
        return -2;
    const SpTriangle& t = faces[entry - 1];
    const SpCoord3& a = vertices[t.index[edge]];
    // The modulo closes the triangle: edge 2 runs from corner 2 back to corner 0.
    const SpCoord3& b = vertices[t.index[(edge + 1) % 3]];
    const double ends[6] = {a.px, a.py, a.pz, b.px, b.py, b.pz};
    for (int k = 0; k < 6; ++k)
        xyz[k] = ends[k];
    return 0;
}

int PmPolygonSurface::GetVertex(int v, double* xyz) const
{
    if (v < 0 || v >= vertexCount)
        return -1;
    xyz[0] = vertices[v].px;
    xyz[1] = vertices[v].py;
    xyz[2] = vertices[v].pz;
    return 0;
}

int PmPolygonSurface::IsValidPolygon(int i) const
{
    return i >= 0 && i < polygonCount && polygonNumbers[i] > 0 ? 1 : 0;
}

int PmPolygonSurface::TestValidPolygon(int i)
{
    if (i < 0 || i >= polygonCount)
        return 0;
    // The sign is dropped to find the face, so an entry marked invalid can be tested again: entry
    // -7 reads face 6, then becomes 7 or stays -7.
    const int number = std::abs(polygonNumbers[i]);
    double xyz[3][3];
    corners(faces[number - 1], &xyz[0][0]);
    if (IsValidPolygon(xyz)) {
        polygonNumbers[i] = number;
        return 1;
    }
    polygonNumbers[i] = -number;
    return 0;
}

int PmPolygonSurface::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    void (SpCoord3::*swap)() = nullptr;
    switch (kind) {
    case 0:
        swap = &SpCoord3::swapXY;
        break;
    case 1:
        swap = &SpCoord3::swapXZ;
        break;
    case 2:
        swap = &SpCoord3::swapYZ;
        break;
    default:
        return 0;
    }
    for (int v = 0; v < vertexCount; ++v)
        (vertices[v].*swap)();
    (boundary.lo.*swap)();
    (boundary.hi.*swap)();
    // The vertices are filed by position, so their old places no longer match the swapped
    // coordinates.
    refileVertices();
    return 0;
}

void PmPolygonSurface::transform(SpMat44* matrix, int /*kind*/)
{
    for (int v = 0; v < vertexCount; ++v)
        matrix->affineConvertPointVector(vertices[v]);
    rebuildBox();
    // Runs after all the vertices have moved, since a triangle shares its corners with others and
    // needs all three in their new places.
    for (int i = 0; i < polygonCount; ++i)
        TestValidPolygon(i);
    refileVertices();
}

void PmPolygonSurface::refileVertices()
{
    for (auto* search : {grid.get(), tree.get()}) {
        if (!search)
            continue;
        // Clearing keeps a sliced search's slices; vertices now outside its box fall into the end
        // slices. Refiling never merges: vertices that have come to coincide keep their own
        // numbers, and a later lookup returns the lowest.
        search->clear();
        for (int v = 0; v < vertexCount; ++v)
            search->insert(v, vertices[v]);
    }
}

void PmPolygonSurface::rebuildBox()
{
    // Without vertices the box stays as it was.
    if (vertexCount == 0)
        return;
    SpBox box(vertices[0], vertices[0]);
    for (int v = 1; v < vertexCount; ++v)
        box.marge(vertices[v]);
    setBoundary(box);
}

int PmPolygonSurface::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter,
                                  double* point, int& /*index*/)
{
    double ends[6];
    for (int i = 0; i < polygonCount; ++i)
        for (int edge = 0; edge < 3; ++edge) {
            // Passes over invalid entries, so collapsed triangles can't be picked.
            if (GetTriangleEdge(i, edge, ends) != 0)
                continue;
            // The edge as a straight segment of order 2.
            static constexpr double kKnots[2] = {0.0, 1.0};
            SpBezier segment;
            if (segment.initialize(2, 1, kKnots, ends, 0) != 0)
                continue;
            // The search ends at the first edge hit in entry order, without comparing it with
            // later edges.
            if (segment.projectApointAtWorkc(pick, parameter, point, view, second, nullptr) == 1)
                return 1;
        }
    return -1;
}

int PmPolygonSurface::fenceCheck(CaFencePara& fence)
{
    const double* m = fence.m;
    double rect[4];
    fence.rectangle(rect);
    double ends[6];
    bool crossed = false;
    int last = -1;
    for (int i = 0; i < polygonCount; ++i)
        for (int edge = 0; edge < 3; ++edge) {
            if (GetTriangleEdge(i, edge, ends) != 0)
                continue;
            double flat[4];
            for (int e = 0; e < 2; ++e) {
                const double x = ends[3 * e], y = ends[3 * e + 1], z = ends[3 * e + 2];
                // Each end is multiplied as a row vector with an implied fourth coordinate of 1,
                // so elements 12 and 13 are plain offsets. Only two coordinates are kept, and
                // nothing is divided by a fourth one.
                flat[2 * e] = x * m[0] + y * m[4] + z * m[8] + m[12];
                flat[2 * e + 1] = x * m[1] + y * m[5] + z * m[9] + m[13];
            }
            last = pm_bezier2d__fence_check(flat, 2, rect, fence.tolerance);
            if (last == 0)
                crossed = true;
            if (last == -1)
                break;
        }
    // One crossing edge decides the result, whatever the edges after it gave.
    return crossed ? 0 : last;
}

int PmPolygonSurface::savePart(PrFile* file)
{
    if (!PmGeomB::savePart(file))
        return 0;
    platform::ByteWriter w;
    // The 36 bytes are the three array heads of three int32 each.
    w.reserve(static_cast<std::size_t>(polygonNumbers.arraySize()) * (kIntBytes + kTriangleBytes) +
              static_cast<std::size_t>(vertexCount) * kVertexBytes + 36);
    w.i32(polygonCount);
    w.i32(polygonCap);
    w.i32(polygonNumbers.arraySize() * kIntBytes);
    for (int i = 0; i < polygonNumbers.arraySize(); ++i)
        w.i32(polygonNumbers[i]);
    w.i32(faceCount);
    w.i32(faceCap);
    // The whole capacity is stored; triangles never reached are default ones.
    w.i32(faceCap * kTriangleBytes);
    const SpTriangle unused;
    for (int i = 0; i < faceCap; ++i) {
        // The faces may be laid out for less than their capacity, so the missing ones are written
        // from a default triangle; the loader expects the full length.
        const SpTriangle& t = i < faces.arraySize() ? faces[i] : unused;
        for (int k = 0; k < 3; ++k)
            w.i32(t.index[k]);
        w.zeros(4);
        for (int k = 0; k < 3; ++k)
            w.f64(t.normal[k]);
    }
    w.i32(vertexCount);
    w.i32(vertexCap);
    // Unlike the other two arrays, the vertices are stored only as far as they are used, although
    // their capacity stands in the head.
    w.i32(vertexCount * kVertexBytes);
    for (int v = 0; v < vertexCount; ++v) {
        w.f64(vertices[v].px);
        w.f64(vertices[v].py);
        w.f64(vertices[v].pz);
    }
    return writeBlock(file, w) ? 1 : 0;
}

int PmPolygonSurface::loadPart(PrFile* file)
{
    if (!PmGeomB::loadPart(file))
        return 0;
    // Every count, capacity and byte length is checked against the others and against the
    // bytes left before anything is sized from it: a damaged record is refused whole.
    StoredArray numbersIn, facesIn, verticesIn;
    // The reads follow the order in which savePart writes. Equal counts let one index serve both
    // entries and faces in the checks below.
    if (!readStoredArray(file, kIntBytes, /*wholeCapacity=*/true, numbersIn) ||
        !readStoredArray(file, kTriangleBytes, /*wholeCapacity=*/true, facesIn) || facesIn.count != numbersIn.count ||
        !readStoredArray(file, kVertexBytes, /*wholeCapacity=*/false, verticesIn))
        return 0;
    const int nPolygons = numbersIn.count, polygonCapacity = numbersIn.capacity;
    const int nFaces = facesIn.count, faceCapacity = facesIn.capacity;
    const int nVertices = verticesIn.count;

    TpArray<int> numbers(polygonCapacity);
    {
        platform::ByteCursor c(numbersIn.bytes.data(), numbersIn.bytes.size());
        for (int i = 0; i < polygonCapacity; ++i)
            numbers[i] = c.i32();
    }
    TpArray<SpTriangle> triangles(faceCapacity);
    {
        platform::ByteCursor c(facesIn.bytes.data(), facesIn.bytes.size());
        for (int i = 0; i < faceCapacity; ++i) {
            SpTriangle& t = triangles[i];
            for (int k = 0; k < 3; ++k)
                t.index[k] = c.i32();
            c.skip(4);
            for (int k = 0; k < 3; ++k)
                t.normal[k] = c.f64();
        }
    }
    // Entries in use must be their own numbers (or marked invalid), and their triangles must
    // name vertices that exist.
    for (int i = 0; i < nPolygons; ++i) {
        // Widened to 64 bits because the absolute value of the smallest int does not fit in an
        // int.
        if (std::abs(std::int64_t{numbers[i]}) != i + 1)
            return 0;
        for (int k = 0; k < 3; ++k) {
            const int v = triangles[i].index[k];
            if (v < 0 || v >= nVertices)
                return 0;
        }
    }
    // The vertex table keeps the vertices read; its capacity becomes their number.
    TpArray<SpCoord3> points(nVertices);
    {
        platform::ByteCursor c(verticesIn.bytes.data(), verticesIn.bytes.size());
        for (int v = 0; v < nVertices; ++v) {
            points[v].px = c.f64();
            points[v].py = c.f64();
            points[v].pz = c.f64();
        }
    }

    // The mesh members change only from here on, so a record refused above leaves its counts and
    // arrays as they were.
    polygonCount = nPolygons;
    polygonCap = polygonCapacity;
    adopt(polygonNumbers, numbers);
    faceCount = nFaces;
    faceCap = faceCapacity;
    adopt(faces, triangles);
    vertexCount = nVertices;
    // The table is now exactly full, so the next new vertex doubles it: 700 vertices loaded give a
    // capacity of 1400.
    vertexCap = nVertices;
    adopt(vertices, points);
    // The old searches hold numbers of the replaced vertices; the next added triangle makes a new
    // one from the loaded table.
    grid.reset();
    tree.reset();
    return 1;
}
