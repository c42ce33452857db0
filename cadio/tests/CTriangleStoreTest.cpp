// The triangle store when memory runs out while it builds one surface's triangles: that surface
// is dropped and the store goes on with the next. A program of its own, since it puts its own
// allocation functions in place, which refuse large blocks while the test asks them to.
#include "cadio/CTriangleStore.h"

#include "kernel/values/SpPolyg3v.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

// Blocks of at least this many bytes are refused.
std::size_t refusedFrom = std::numeric_limits<std::size_t>::max();

void* allocate(std::size_t size)
{
    if (size >= refusedFrom)
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

// Every form but the aligned ones, which stay as they are and pair among themselves.
void* operator new(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

namespace {

// A chain of display polygons, each given as x, y points at height z.
SpPolyg3v_list* chain(const std::vector<std::vector<std::pair<float, float>>>& polygons, float z)
{
    SpPolyg3v_list* head = nullptr;
    for (auto p = polygons.rbegin(); p != polygons.rend(); ++p) {
        auto* node = new SpPolyg3v_list;
        std::vector<float[6]> vertices(p->size());
        for (std::size_t i = 0; i < p->size(); ++i) {
            const float v[6] = {(*p)[i].first, (*p)[i].second, z, 0, 0, 1};
            std::copy(v, v + 6, vertices[i]);
        }
        node->polygonData().setVertex(static_cast<int>(p->size()), vertices.data());
        head = node->link(head);
    }
    return head;
}

TEST(TriangleStore, SurfaceThatRunsOutOfMemoryIsDroppedAlone)
{
    const std::vector<std::pair<float, float>> triangle = {{0, 0}, {1, 0}, {0, 1}};
    // A round polygon of 1000 corners: its points alone take more than the limit below.
    std::vector<std::pair<float, float>> round;
    round.reserve(1000);
    for (int i = 0; i < 1000; ++i)
        round.emplace_back(std::cos(i * 0.00628f), std::sin(i * 0.00628f));

    CTriangleStore& store = CTriangleStore::instance();
    store.clear();
    SpPolyg3v_list* first = chain({triangle}, 1);
    SpPolyg3v_list* failing = chain({triangle, round}, 2); // the triangle is made, then memory runs out
    SpPolyg3v_list* last = chain({triangle}, 3);
    EXPECT_TRUE(store.addPolygons(first));
    refusedFrom = 4096;
    const bool added = store.addPolygons(failing);
    refusedFrom = std::numeric_limits<std::size_t>::max();
    EXPECT_FALSE(added);
    EXPECT_TRUE(store.addPolygons(last));

    const kqtri::KqTriMdl& model = store.model();
    ASSERT_EQ(model.GetSurfaceNumber(), 2);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        ASSERT_EQ(model.GetTriSurface(s).GetTriNumber(), 1);
        EXPECT_EQ(model.GetTriSurface(s).GetTriangle(0).p[0].z, s == 0 ? 1.0 : 3.0);
    }
    // Without the limit the same chain is whole.
    EXPECT_TRUE(store.addPolygons(failing));
    EXPECT_EQ(model.GetSurfaceNumber(), 3);
    EXPECT_EQ(model.GetTriSurface(2).GetTriNumber(), 1 + 998);
    for (SpPolyg3v_list* list : {first, failing, last})
        SpPolyg3v_list::deleteList(list);
    store.clear();
}

} // namespace
