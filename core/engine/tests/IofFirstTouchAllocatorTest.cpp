// The block mesh's lists: growing by unmade elements keeps what a list holds and takes the room a
// resize takes, within the list's room and beyond it, and later growth makes its elements again.
#include "core/engine/IofFirstTouchAllocator.h"

#include "core/engine/IofMeshModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

TEST(IofFirstTouchAllocatorTest, UnmadeGrowthKeepsTheElementsAndTakesTheRoomOfAResize)
{
    struct Case {
        const char* what;
        std::size_t held, room, size;
    };
    const Case cases[] = {
        {"an empty list", 0, 0, 5000},
        {"within its room", 300, 4000, 3500},
        {"to its room exactly", 300, 4000, 4000},
        {"beyond its room, a little", 3000, 3000, 3001},
        {"beyond its room, many times", 3000, 3000, 100000},
        {"to its own size", 700, 700, 700},
        {"cut back", 2000, 2500, 10},
        {"to nothing", 50, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IofMeshList<IofMeshEdge> list;
        std::vector<IofMeshEdge> model;
        list.reserve(c.room);
        model.reserve(c.room);
        for (std::size_t k = 0; k < c.held; ++k) {
            IofMeshEdge e;
            e.start = static_cast<IofMeshIndex>(k);
            e.pieces = static_cast<int>(k % 7) - 1;
            list.push_back(e);
            model.push_back(e);
        }
        IofResizeUnmade(list, c.size);
        model.resize(c.size);
        ASSERT_EQ(list.size(), c.size);
        EXPECT_EQ(list.capacity(), model.capacity());
        for (std::size_t k = 0; k < std::min(c.held, c.size); ++k) {
            ASSERT_EQ(list[k].start, k) << k;
            ASSERT_EQ(list[k].pieces, static_cast<int>(k % 7) - 1) << k;
        }
        // Whatever was left unmade is written before a resize grows the list past it.
        for (std::size_t k = c.held; k < c.size; ++k)
            list[k] = IofMeshEdge{};
        list.resize(c.size + 3);
        for (std::size_t k = c.size; k < list.size(); ++k) {
            EXPECT_EQ(list[k].left, kIofNone);
            EXPECT_EQ(list[k].next, kIofNone);
            EXPECT_EQ(list[k].pieces, 0);
        }
    }
}

} // namespace
