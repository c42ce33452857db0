// Display polygons: flat convex polygons whose vertices carry a unit normal and a point in
// single precision, normal first, and singly linked lists of them, the form in which the
// kernel hands shaded geometry to its callers.
#pragma once

#include "kernel/KqExport.h"

#include <cstdint>

/// One vertex: nx, ny, nz, x, y, z.
class KQ_EXPORT SpPolyg3v_format {
public:
    /// Writes " x,y,z %f,%f,%f ... nx,ny,nz %f,%f,%f\n" (point first) to standard output.
    void print() const;

    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

/// One polygon owning its vertex array. Copies are deep.
class KQ_EXPORT SpPolyg3v {
public:
    /// Most vertices of a polygon.
    static constexpr int kMaxVertices = 32767;

    SpPolyg3v() = default;
    SpPolyg3v(const SpPolyg3v& o);
    SpPolyg3v& operator=(const SpPolyg3v& o);
    ~SpPolyg3v();

    /// Replaces the vertices by n input vertices x, y, z, nx, ny, nz, stored normal first.
    /// n outside 1..32767 (or a null array) leaves the polygon empty.
    void setVertex(int n, const float (*v)[6]);
    /// The first float of the vertex array (null when empty).
    float* clist() { return reinterpret_cast<float*>(vertices); }
    const SpPolyg3v_format* vertexData() const { return vertices; }
    int n() const { return count; }
    int isDraw() const { return draw; }
    void setDraw() { draw = 1; }
    /// `print` of each vertex.
    void print() const;

private:
    std::int16_t count = 0;
    std::uint8_t draw = 0;
    SpPolyg3v_format* vertices = nullptr;
};

/// An element of a singly linked list of polygons. Elements are allocated one by one and the
/// list is released as a whole with `deleteList`; elements are not copied.
class KQ_EXPORT SpPolyg3v_list {
public:
    SpPolyg3v_list() = default;
    explicit SpPolyg3v_list(int type) : listType(type) { }
    SpPolyg3v_list(const SpPolyg3v_list&) = delete;
    SpPolyg3v_list& operator=(const SpPolyg3v_list&) = delete;

    /// next = e; returns this element.
    SpPolyg3v_list* link(SpPolyg3v_list* e)
    {
        following = e;
        return this;
    }
    SpPolyg3v_list* next() const { return following; }
    SpPolyg3v& polygonData() { return polygon; }
    int typeData() const { return listType; }
    /// Releases every element from head along next.
    static void deleteList(SpPolyg3v_list* head);

private:
    SpPolyg3v_list* following = nullptr;
    int listType = 0;
    SpPolyg3v polygon;
};

static_assert(sizeof(SpPolyg3v_format) == 6 * sizeof(float));
