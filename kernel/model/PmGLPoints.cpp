// Display points and polygons, the work grid and the key hash set.
#include "kernel/model/PmGLPoints.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPolyg3v.h"
#include "platform/LittleEndian.h"

// ---- PmGLPoints ----

void PmGLPoints::initMember(int k)
{
    // The kind is narrowed to 16 bits here, and dimension starts at 3, so the array is read as (x,
    // y, z) triples until a caller sets it to 2.
    kind = static_cast<std::int16_t>(k);
    dimension = 3;
}

// The polygon list is not copied: polygons keeps its null initialiser, so a list has one owner and
// is deleted once.
PmGLPoints::PmGLPoints(const PmGLPoints* other) :
    PmGeom(other), kind(other->kind), dimension(other->dimension), points(other->points)
{
}

PmGLPoints::~PmGLPoints()
{
    if (polygons != nullptr)
        SpPolyg3v_list::deleteList(polygons);
}

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): copying the values onto themselves is harmless
PmGLPoints& PmGLPoints::operator=(const PmGLPoints& other)
{
    // The polygon pointer is left out on purpose of ownership: sharing it would make two
    // destructors delete one list. After assignment from a polygon object, kind is kPolygons while
    // the list is still this object's own, possibly null.
    kind = other.kind;
    dimension = other.dimension;
    points = other.points;
    return *this;
}

int PmGLPoints::resizePoints(int n)
{
    // The array length counts floats, not points: 10 points in three dimensions make 30. Set
    // dimension before calling this, since a later change regroups the same floats.
    points.resize(n * dimension);
    return n * dimension;
}

void PmGLPoints::setPoint(int i, double x, double y, double z)
{
    // Point i starts at float i * dimension, so point 4 fills floats 12 to 14 in three dimensions
    // and 8 to 9 in two, where z is dropped.
    float* p = &points[i * dimension];
    p[0] = static_cast<float>(x);
    p[1] = static_cast<float>(y);
    if (dimension == 3)
        p[2] = static_cast<float>(z);
}

void PmGLPoints::setPoint(int i, const float* xyz)
{
    for (int c = 0; c < dimension && c < 3; ++c)
        points[i * dimension + c] = xyz[c];
}

void PmGLPoints::setPolygonList(SpPolyg3v_list* list)
{
    // Handing in the list already held must not delete it, or the pointer stored below would
    // dangle. Passing null just releases the current list.
    if (polygons != nullptr && polygons != list)
        SpPolyg3v_list::deleteList(polygons);
    polygons = list;
}

PmObject* PmGLPoints::duplicate() const
{
    return new PmGLPoints(this);
}

SpCoord3 PmGLPoints::pointAt(int i) const
{
    // Every dimension other than 2 is read as triples. In two dimensions point 2 is floats 4 and
    // 5, with z 0.
    const int d = dimension == 2 ? 2 : 3;
    const int at = i * d;
    return SpCoord3(points[at], points[at + 1], d == 3 ? points[at + 2] : 0.0f);
}

PmList* PmGLPoints::endPoint()
{
    auto* list = new PmList();
    const int d = dimension == 2 ? 2 : 3;
    // The integer division ignores an incomplete last point: 7 floats in three dimensions count as
    // 2 points.
    const int n = kind == kPolygons ? 0 : points.arraySize() / d;
    if (n > 0) {
        list->append(new PmPoint(pointAt(0)));
        // A polyline of one point yields two entries at the same place, so a non-empty result
        // holds both ends.
        list->append(new PmPoint(pointAt(n - 1)));
    }
    return list;
}

int PmGLPoints::isStart(SpCoord3& p)
{
    const int d = dimension == 2 ? 2 : 3;
    if (kind == kPolygons || points.arraySize() < d)
        return 0;
    return p.equ(pointAt(0), kPmPointTol);
}

std::vector<SpCoord3> PmGLPoints::polylinePoints() const
{
    std::vector<SpCoord3> result;
    if (kind == kPolygons)
        return result;
    const int d = dimension == 2 ? 2 : 3;
    const int n = points.arraySize() / d;
    result.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        result.push_back(pointAt(i));
    return result;
}

int PmGLPoints::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* hit,
                            int& index)
{
    if (kind == kPolygons)
        return PmGeom::pickUpCheck(pick, view, second, parameter, hit, index);
    const std::vector<SpCoord3> p = polylinePoints();
    // Writing i + 1 < size keeps the unsigned arithmetic from wrapping on an empty vector. With no
    // point or one point there is no segment, and the result is -1.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // The search stops at the first hit in array order; later segments are not compared for a
        // nearer one.
        if (PmLine::pickSegment(p[i], p[i + 1], pick, view, second, parameter, hit) == 1) {
            index = static_cast<int>(i);
            return 1;
        }
    }
    return -1;
}

int PmGLPoints::fenceCheck(CaFencePara& fence)
{
    if (kind == kPolygons)
        return PmGeom::fenceCheck(fence);
    const std::vector<SpCoord3> p = polylinePoints();
    return PmLine::fenceCheckPolyline(fence, p.data(), static_cast<int>(p.size()));
}

void PmGLPoints::transform(SpMat44* matrix, int /*kind*/)
{
    if (kind == kPolygons) {
        for (SpPolyg3v_list* e = polygons; e != nullptr; e = e->next()) {
            SpPolyg3v& polygon = e->polygonData();
            float* v = polygon.clist();
            // Each vertex takes six floats, the normal in 0 to 2 and the position in 3 to 5, hence
            // the step of 6.
            for (int i = 0; i < polygon.n(); ++i, v += 6) {
                SpCoord3 normal(v[0], v[1], v[2]);
                SpCoord3 position(v[3], v[4], v[5]);
                matrix->affineConvertDirectionVector(normal);
                matrix->affineConvertPointVector(position);
                v[0] = static_cast<float>(normal.xcd());
                v[1] = static_cast<float>(normal.ycd());
                v[2] = static_cast<float>(normal.zcd());
                v[3] = static_cast<float>(position.xcd());
                v[4] = static_cast<float>(position.ycd());
                v[5] = static_cast<float>(position.zcd());
            }
        }
        return;
    }
    if (dimension != 3)
        return; // only (x, y, z) triples can be mapped as points
    const int n = points.arraySize() / 3;
    for (int i = 0; i < n; ++i) {
        // Points are mapped in place through double and stored back as float, so repeated
        // transforms add up rounding.
        float* f = &points[3 * i];
        SpCoord3 p(f[0], f[1], f[2]);
        matrix->affineConvertPointVector(p);
        f[0] = static_cast<float>(p.xcd());
        f[1] = static_cast<float>(p.ycd());
        f[2] = static_cast<float>(p.zcd());
    }
}

// ---- PmGrid ----

PmGrid::PmGrid(const SpCoord3& origin, const SpCoord3& xStep, const SpCoord3& yStep, int xCount, int yCount) :
    gridOrigin(origin), stepX(xStep), stepY(yStep), countX(xCount), countY(yCount)
{
}

PmGrid::PmGrid(const PmGrid* other) :
    PmGeom(other), gridOrigin(other->gridOrigin), stepX(other->stepX), stepY(other->stepY), countX(other->countX),
    countY(other->countY), reserved1(other->reserved1), reserved2(other->reserved2)
{
}

PmObject* PmGrid::duplicate() const
{
    return new PmGrid(this);
}

int PmGrid::savePart(PrFile* file)
{
    // The base part goes first; loadPart reads in the same order, and the two must stay in step.
    if (PmGeom::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    // 88 bytes are three vectors of 24 and four integers of 4. loadPart checks for this size and
    // reads at fixed offsets.
    w.reserve(88);
    kq::putCoord(w, gridOrigin);
    kq::putCoord(w, stepX);
    kq::putCoord(w, stepY);
    w.i32(countX);
    w.i32(countY);
    w.i32(reserved1);
    w.i32(reserved2);
    return kq::writeChunk(file, kPmGridId, w);
}

int PmGrid::loadPart(PrFile* file)
{
    if (PmGeom::loadPart(file) == 0)
        return 0;
    if (loadCheck(file, kPmGridId, 88) == 0)
        return 0;
    std::uint8_t raw[88];
    // The fields are assigned only after all 88 bytes have arrived, so a short read leaves none of
    // them half updated.
    if (!kq::readExact(file, 88, raw))
        return 1;
    SpCoord3* vectors[3] = {&gridOrigin, &stepX, &stepY};
    for (int v = 0; v < 3; ++v) {
        // Vector v starts at byte 24 * v: stepX, with v = 1, is read from 24, 32 and 40. The
        // integers follow from 72.
        vectors[v]->set(platform::loadDouble(raw + 24 * v), platform::loadDouble(raw + 24 * v + 8),
                        platform::loadDouble(raw + 24 * v + 16));
    }
    countX = platform::loadI32(raw + 72);
    countY = platform::loadI32(raw + 76);
    reserved1 = platform::loadI32(raw + 80);
    reserved2 = platform::loadI32(raw + 84);
    return 1;
}

// ---- PmPtr, PmHashPtr ----

PmObject* PmPtr::duplicate() const
{
    auto* copy = new PmPtr(ptrKey);
    // A new entry starts as taken, so the flag must be carried over; otherwise the copied pending
    // counts of a hash set would not match its entries.
    copy->taken = taken;
    return copy;
}

int PmPtr::take()
{
    // The return value reports a real change of state, which lets PmHashPtr adjust its pending
    // count just once per change.
    if (taken != 0)
        return 0;
    taken = 1;
    return 1;
}

int PmPtr::release()
{
    if (taken != 1)
        return 0;
    taken = 0;
    return 1;
}

PmHashPtr::PmHashPtr(unsigned n) : buckets(static_cast<int>(n))
{
    // A count too large for int turns negative in the cast and is treated like 0: no arrays are
    // allocated and every lookup finds nothing.
    if (buckets <= 0) {
        buckets = 0;
        return;
    }
    pending = new std::int32_t[buckets]();
    lists = new PmList*[buckets];
    // Each list is held by one reference, which the destructor gives back with unref.
    for (int i = 0; i < buckets; ++i)
        lists[i] = static_cast<PmList*>((new PmList())->ref());
}

PmHashPtr::PmHashPtr(const PmHashPtr* other) : PmObject(other), buckets(other->buckets)
{
    if (buckets == 0)
        return;
    pending = new std::int32_t[buckets];
    lists = new PmList*[buckets];
    for (int i = 0; i < buckets; ++i) {
        pending[i] = other->pending[i];
        lists[i] = static_cast<PmList*>(other->lists[i]->duplicate()->ref());
    }
}

PmHashPtr::~PmHashPtr()
{
    for (int i = 0; i < buckets; ++i)
        lists[i]->unref();
    delete[] lists;
    delete[] pending;
}

// Sixteen neighbouring keys share a bucket: with 7 buckets, keys 992 to 1007 give 62 and land in
// bucket 6. Key -16 becomes 4294967280, gives 268435455 and lands in bucket 1, where signed
// arithmetic would give a negative index.
int PmHashPtr::bucketOf(std::int32_t key) const
{
    // This also avoids a division by zero; find and add both test for the negative result.
    if (buckets == 0)
        return -1;
    // Keys are addresses: taken as unsigned, so no key maps outside the table.
    return static_cast<int>(static_cast<std::uint32_t>(key) / 16u % static_cast<std::uint32_t>(buckets));
}

PmPtr* PmHashPtr::find(std::int32_t key) const
{
    const int b = bucketOf(key);
    if (b < 0)
        return nullptr;
    PmList* list = lists[b];
    // The walk uses the list's own cursor, so although this method is const, it must not be called
    // in the middle of another walk over the same bucket.
    if (list->top() == 0)
        return nullptr;
    do {
        auto* entry = static_cast<PmPtr*>(list->item());
        if (entry != nullptr && entry->isKey(key))
            return entry;
    } while (list->next() != 0);
    return nullptr;
}

void PmHashPtr::add(std::int32_t key)
{
    const int b = bucketOf(key);
    // Existing entries are not searched, so the caller should add a key once: find stops at the
    // first match and would not reach a second entry.
    if (b >= 0)
        lists[b]->appendLast(new PmPtr(key));
}

int PmHashPtr::isTaken(std::int32_t key) const
{
    const PmPtr* entry = find(key);
    return entry != nullptr ? entry->flag() : 0;
}

int PmHashPtr::release(std::int32_t key)
{
    PmPtr* entry = find(key);
    if (entry == nullptr || entry->release() == 0)
        return 0;
    // The count rises only when the flag really flipped. The index is valid because find has
    // already located the entry.
    ++pending[bucketOf(key)];
    return 1;
}

int PmHashPtr::resetAll()
{
    for (int b = 0; b < buckets; ++b) {
        // The count is rebuilt from zero, so entries that were already pending are counted too and
        // the result of release does not matter.
        pending[b] = 0;
        PmList* list = lists[b];
        if (list->top() == 0)
            continue;
        do {
            auto* entry = static_cast<PmPtr*>(list->item());
            if (entry == nullptr)
                continue;
            entry->release();
            ++pending[b];
        } while (list->next() != 0);
    }
    return 1;
}

std::int32_t PmHashPtr::takeNext()
{
    for (int b = 0; b < buckets; ++b) {
        // Buckets with nothing pending are skipped without walking their lists. New entries start
        // as taken, so release or resetAll must come before this can return them.
        if (pending[b] == 0)
            continue;
        PmList* list = lists[b];
        if (list->top() == 0)
            continue;
        do {
            auto* entry = static_cast<PmPtr*>(list->item());
            if (entry != nullptr && entry->take() == 1) {
                --pending[b];
                return entry->key();
            }
        } while (list->next() != 0);
    }
    // A stored key of 0 could not be told apart from this result.
    return 0;
}

int PmHashPtr::entryCount() const
{
    int n = 0;
    for (int b = 0; b < buckets; ++b)
        n += lists[b]->countItem();
    return n;
}

int PmHashPtr::pendingCount() const
{
    int n = 0;
    for (int b = 0; b < buckets; ++b)
        n += pending[b];
    return n;
}
