/*
 * Counts the faces of the two mesh forms of a polyline and turns them into triangles. A polyline
 * takes its flags and sizes through setGroup, then its vertices through addChild, which keeps
 * positions and face records in two lists. getTriangles gathers pointers to the positions in
 * filing order, and the grid or the face records pick corners from them by number. Counting never
 * looks at the positions, so it can give more triangles than getTriangles makes.
 */
#include "cadio/CDXFPolyline.h"

#include "kernel/model/PmList.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// The corners must not lie inside `out`, which may move its storage as it grows; here they point
// into the vertex objects.
void putTriangle(std::vector<double>& out, const double* a, const double* b, const double* c)
{
    out.insert(out.end(), a, a + 3);
    out.insert(out.end(), b, b + 3);
    out.insert(out.end(), c, c + 3);
}

std::int64_t saturated(std::int64_t n)
{
    return std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max());
}

} // namespace

CDXFVertex::CDXFVertex() : CDXFEntity(dxfword::kVertex) { }

void CDXFVertex::setGroup(int code, std::string_view value)
{
    if (code == 10 || code == 20 || code == 30) {
        hasPoint_ = true;
        // Codes 10, 20 and 30 give slots 0, 1 and 2.
        point_[code / 10 - 1] = dxfvalue::toDouble(value);
    } else if (code >= 71 && code <= 74) {
        hasIndices_ = true;
        // The sign of an index only hides the edge that starts there.
        const std::int64_t i = dxfvalue::toInt(value);
        // Widened to 64 bits before the sign goes: -5 becomes 5, and -2147483648, whose magnitude
        // no int32 holds, becomes 2147483647.
        index_[code - 71] = static_cast<int>(std::min<std::int64_t>(std::llabs(i), std::numeric_limits<int>::max()));
    } else if (code == 70) {
        flags_ = dxfvalue::toInt(value);
    } else if (code == 8) {
        setLayer(value);
    }
}

bool CDXFVertex::computeBox()
{
    if (!hasPoint_)
        return false;
    setBox(point_);
    return true;
}

std::int64_t CDXFVertex::faceCount()
{
    if (index_[0] <= 0)
        return 0;
    return index_[3] == 0 ? 1 : 2;
}

CDXFPolyline::CDXFPolyline() : CDXFEntity(dxfword::kPolyline) { }

CDXFPolyline::~CDXFPolyline()
{
    if (vertices_)
        vertices_->unref();
    if (faces_)
        faces_->unref();
}

void CDXFPolyline::setGroup(int code, std::string_view value)
{
    if (code == 70)
        flags_ = dxfvalue::toInt(value);
    else if (code == 71)
        m_ = dxfvalue::toInt(value);
    else if (code == 72)
        n_ = dxfvalue::toInt(value);
    else if (code == 8)
        setLayer(value);
}

void CDXFPolyline::addChild(CDXFElement* vertex)
{
    auto* v = static_cast<CDXFVertex*>(vertex);
    // A reference to the member pointer, so that a list made below is stored in the polyline
    // itself.
    PmList*& list = v->index(0) != 0 ? faces_ : vertices_;
    if (!list) {
        list = new PmList;
        list->ref();
    }
    list->appendLast(v);
}

int CDXFPolyline::positionCount() const
{
    return vertices_ ? vertices_->itemCount() : 0;
}

std::int64_t CDXFPolyline::faceCount()
{
    // Tested before the polyface flag, as in getTriangles, so a polyline with both flags is
    // counted and built as a grid.
    if (isPolygonMesh()) {
        const std::int64_t columns = (flags_ & kFlagClosedN) ? n_ : n_ - 1;
        const std::int64_t rows = (flags_ & kFlagClosedM) ? m_ : m_ - 1;
        if (columns <= 0 || rows <= 0)
            return 0;
        // For M = 4, N = 3, both open: 2 x 2 x 3 = 12. Each factor is below 2^31, so the product
        // fits 64 bits before it is capped.
        return saturated(2 * columns * rows);
    }
    if (isPolyfaceMesh()) {
        std::int64_t n = 0;
        for (CDXFVertex* v : pmListItems<CDXFVertex>(faces_))
            n = saturated(n + v->faceCount());
        return n;
    }
    return 0;
}

int CDXFPolyline::getTriangles(std::vector<double>& out)
{
    if (!isPolygonMesh() && !isPolyfaceMesh())
        return 0;
    std::vector<const double*> points;
    points.reserve(static_cast<std::size_t>(positionCount()));
    for (CDXFVertex* v : pmListItems<CDXFVertex>(vertices_))
        points.push_back(v->point());
    return isPolygonMesh() ? polygonMeshTriangles(points, out) : polyfaceTriangles(points, out);
}

int CDXFPolyline::polygonMeshTriangles(const std::vector<const double*>& points, std::vector<double>& out) const
{
    // Also keeps the remainders by m and n below from dividing by zero.
    if (m_ <= 0 || n_ <= 0)
        return 0;
    const std::int64_t m = m_, n = n_;
    const std::int64_t columns = (flags_ & kFlagClosedN) ? n : n - 1;
    const std::int64_t rows = (flags_ & kFlagClosedM) ? m : m - 1;
    const auto count = static_cast<std::int64_t>(points.size());
    // P(j, i) = point[(j mod N) + N (i mod M)]. A mesh with fewer vertices than M x N gives only
    // the cells whose corners are there; the indices grow with the row, so the walk stops at the
    // first row that starts past the last vertex, whatever M and N claim.
    int made = 0;
    for (std::int64_t i = 0; i < rows && n * i < count; ++i) {
        const std::int64_t row0 = n * i;
        const std::int64_t row1 = n * ((i + 1) % m);
        for (std::int64_t j = 0; j < columns && row0 + j < count; ++j) {
            const std::int64_t j0 = j % n, j1 = (j + 1) % n;
            const std::int64_t a = j0 + row0, b = j1 + row0, c = j1 + row1, d = j0 + row1;
            // With M = N = 3, both open, and 8 vertices, row 1 keeps the cell 3, 4, 7, 6 and drops
            // 4, 5, 8, 7, as vertex 8 is absent.
            if (std::max({a, b, c, d}) >= count)
                continue;
            putTriangle(out, points[a], points[b], points[c]);
            putTriangle(out, points[a], points[c], points[d]);
            made += 2;
        }
    }
    return made;
}

int CDXFPolyline::polyfaceTriangles(const std::vector<const double*>& points, std::vector<double>& out)
{
    const auto count = static_cast<int>(points.size());
    // An absent corner is 0 and fails here too, so a fourth index of 0 leaves a single triangle.
    const auto exists = [count](int index) { return index >= 1 && index <= count; };
    int made = 0;
    for (CDXFVertex* v : pmListItems<CDXFVertex>(faces_)) {
        const int a = v->index(0), b = v->index(1), c = v->index(2), d = v->index(3);
        if (!exists(a) || !exists(b) || !exists(c))
            continue;
        putTriangle(out, points[a - 1], points[b - 1], points[c - 1]);
        ++made;
        if (exists(d)) {
            // Shares the diagonal from a to c with the first triangle, so both run round the face
            // in the same direction.
            putTriangle(out, points[a - 1], points[c - 1], points[d - 1]);
            ++made;
        }
    }
    return made;
}
