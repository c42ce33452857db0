// Display polygons and polygon lists.
#include "kernel/values/SpPolyg3v.h"

#include <algorithm>
#include <cstdio>

// Manages the vertex array that a polygon owns, and releases lists of polygons. count and vertices
// change together, so an empty polygon has count 0 and a null array.
void SpPolyg3v_format::print() const
{
    std::printf(" x,y,z %f,%f,%f ... nx,ny,nz %f,%f,%f\n", x, y, z, nx, ny, nz);
}

SpPolyg3v::SpPolyg3v(const SpPolyg3v& o) : count(o.count), draw(o.draw)
{
    if (count > 0) {
        vertices = new SpPolyg3v_format[count];
        std::copy(o.vertices, o.vertices + count, vertices);
    }
}

SpPolyg3v& SpPolyg3v::operator=(const SpPolyg3v& o)
{
    if (this == &o)
        return *this;
    // The copy is complete before the swap; its destructor then releases the old array.
    SpPolyg3v copy(o);
    std::swap(count, copy.count);
    std::swap(draw, copy.draw);
    std::swap(vertices, copy.vertices);
    return *this;
}

SpPolyg3v::~SpPolyg3v()
{
    delete[] vertices;
}

void SpPolyg3v::setVertex(int n, const float (*v)[6])
{
    // The old array goes first, so v must not point into this polygon's own vertices.
    delete[] vertices;
    vertices = nullptr;
    count = 0;
    if (n < 1 || n > kMaxVertices || v == nullptr)
        return;
    vertices = new SpPolyg3v_format[n];
    count = static_cast<std::int16_t>(n);
    for (int i = 0; i < n; ++i) {
        SpPolyg3v_format& f = vertices[i];
        f.x = v[i][0], f.y = v[i][1], f.z = v[i][2];
        f.nx = v[i][3], f.ny = v[i][4], f.nz = v[i][5];
    }
}

void SpPolyg3v::print() const
{
    for (int i = 0; i < count; ++i)
        vertices[i].print();
}

void SpPolyg3v_list::deleteList(SpPolyg3v_list* head)
{
    while (head != nullptr) {
        // The link must be read before its element is deleted.
        SpPolyg3v_list* next = head->following;
        delete head;
        head = next;
    }
}
