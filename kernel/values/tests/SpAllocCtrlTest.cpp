// The scratch block pool.
#include "kernel/values/SpAllocCtrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

TEST(SpAllocCtrl, GrowsByFourSlotsWhenAllAreBusy)
{
    static_assert(!std::is_copy_assignable_v<SpAllocCtrl>);
    SpAllocCtrl pool(2);
    void* a = pool.sp_alloc(100);
    void* b = pool.sp_alloc(50);
    void* c = pool.sp_alloc(10);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // The third request finds both starting slots busy and adds four, so 2 + 4 = 6; slot 2 then
    // holds the 10 bytes and slot 3 is listed as unused.
    EXPECT_EQ(pool.slotCount, 6);
    testing::internal::CaptureStdout();
    pool.print();
    const std::string table = testing::internal::GetCapturedStdout();
    EXPECT_NE(table.find("SpAllocCtrl size : 6\n"), std::string::npos);
    EXPECT_NE(table.find("   2 : USED 1 : SIZE 10\n"), std::string::npos);
    EXPECT_NE(table.find("   3 : USED 0 : SIZE 0\n"), std::string::npos);
}

TEST(SpAllocCtrl, FreedBlocksAreReusedAndGrownInTheirSlot)
{
    SpAllocCtrl pool(2);
    void* a = pool.sp_alloc(100);
    EXPECT_EQ(pool.sp_free(a), 1);
    EXPECT_EQ(pool.sp_alloc(80), a);
    // The slot records the block's capacity, not the request: 80 fits the freed 100, so the size
    // stays 100.
    EXPECT_EQ(pool.slots[0]->size, 100);
    EXPECT_EQ(pool.sp_free(a), 1);
    EXPECT_EQ(pool.sp_free(a), 1); // freeing twice is tolerated
    // 200 does not fit the freed 100, so slot 0 gets a larger block, although slot 1 is still
    // empty.
    void* big = pool.sp_alloc(200);
    EXPECT_EQ(pool.slots[0]->block, big);
    EXPECT_EQ(pool.slots[0]->size, 200);
}

TEST(SpAllocCtrl, WarningsPrintThePointer)
{
    SpAllocCtrl pool(1);
    int local = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.sp_free(&local), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    char expected[96];
    // How %p looks depends on the platform, so the expected text goes through the same conversion.
    std::snprintf(expected, sizeof expected, "Warning : SpAllocCtrl::free Not Allocated (%p)\n",
                  static_cast<void*>(&local));
    EXPECT_EQ(out, expected);
}

TEST(SpAllocCtrl, ReallocKeepsTheContent)
{
    SpAllocCtrl pool(1);
    auto* p = static_cast<char*>(pool.sp_alloc(8));
    // Seven letters and the terminating zero fill the 8 bytes exactly.
    std::memcpy(p, "scratch", 8);
    auto* q = static_cast<char*>(pool.sp_realloc(p, 64));
    EXPECT_EQ(pool.slots[0]->size, 64);
    EXPECT_STREQ(q, "scratch");
    EXPECT_EQ(pool.slotCount, 1);
}

TEST(SpAllocCtrl, NegativeCountStartsEmpty)
{
    SpAllocCtrl pool(-3);
    EXPECT_EQ(pool.slotCount, 0);
    EXPECT_NE(pool.sp_alloc(16), nullptr);
    // -3 counts as no slots; the first request then adds four.
    EXPECT_EQ(pool.slotCount, 4);
}

} // namespace
