// Arrays, strings and the string hash table.
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpString.h"
#include "kernel/values/TStringHash.h"
#include "kernel/values/TpArray.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

TEST(TpArray, ResizeAndInsertReallocateExactly)
{
    TpArray<SpCoord3> a(5);
    a[2] = SpCoord3(1, 2, 3);
    a.resize(0);
    EXPECT_EQ(a.arraySize(), 0);
    EXPECT_EQ(static_cast<SpCoord3*>(a), nullptr);
    a.resize(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i] == SpCoord3(), 1);

    TpArray<SpCoord3> empty;
    empty.insertData(SpCoord3(4, 5, 6), 7);
    ASSERT_EQ(empty.arraySize(), 8);
    EXPECT_EQ(empty[6] == SpCoord3(), 1);
    EXPECT_EQ(empty[7] == SpCoord3(4, 5, 6), 1);
    empty.insertData(empty[7], 0); // the value may live in the array itself
    EXPECT_EQ(empty[0] == SpCoord3(4, 5, 6), 1);
    EXPECT_EQ(empty[8] == SpCoord3(4, 5, 6), 1);
    empty.insertData(SpCoord3(), -1);
    EXPECT_EQ(empty.arraySize(), 9);

    TpArray<SpLine3> lines;
    lines.insertData(SpLine3(SpCoord3(), SpCoord3(1, 0, 0)), 2);
    EXPECT_EQ(lines.arraySize(), 3);
    EXPECT_EQ(lines[2].cend() == SpCoord3(1, 0, 0), 1);

    TpArray<SpCoord3> copy = empty;
    copy = copy;
    EXPECT_EQ(copy.arraySize(), 9);
    EXPECT_EQ(copy[0] == SpCoord3(4, 5, 6), 1);
}

TEST(TpArray, WalksStopAfterTheFirstZero)
{
    TpArray<int> a(6);
    for (int i = 0; i < 6; ++i)
        a[i] = i;
    static int visited;
    visited = 0;
    a.forwardDoWhileTrue(+[](int& v) { return ++visited, v == 2 ? 0 : 1; });
    EXPECT_EQ(visited, 3);
    visited = 0;
    a.reverseDoWhileTrue(+[](int&, int index) { return ++visited, index == 4 ? 0 : 1; });
    EXPECT_EQ(visited, 2);
}

TEST(SpArrayD, InsertRemoveAndSearch)
{
    SpArrayD a;
    a.insertData(2.5, 7);
    ASSERT_EQ(a.arraySize(), 8);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(a[i], 0.0);
    EXPECT_EQ(a[7], 2.5);
    a.insertData(1.0, 0);
    EXPECT_EQ(a.arraySize(), 9);
    EXPECT_EQ(a.getIndex(2.5), 8);
    a.removeData(9);
    EXPECT_EQ(a.arraySize(), 9);
    a.removeData(0);
    EXPECT_EQ(a.getIndex(1.0), -1);
    a.resize(10);
    EXPECT_EQ(a[9], 0.0);
    EXPECT_EQ(a[7], 2.5);

    SpArrayI ints;
    ints.append(3);
    ints.append(4);
    EXPECT_EQ(ints.arraySize(), 2);
    EXPECT_EQ(ints[1], 4);
    SpArrayI copy(ints);
    copy[0] = 9;
    EXPECT_EQ(ints[0], 3); // deep copy
}

TEST(SpString, SizesRowsColumnsAndFileNames)
{
    const SpString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.length(), 0);
    EXPECT_EQ(fromNull.saveSize(), 4);
    EXPECT_EQ(SpString("abc").saveSize(), 4);
    EXPECT_EQ(SpString("abcd").saveSize(), 8);

    const SpString text("a\nbc");
    EXPECT_EQ(text.getRow(), 2);
    EXPECT_EQ(text.getColumn(), 2);

    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\work\\part.dxf", "part.dxf"},
        {"/home/me/models/part.igs", "part.igs"},
        {"mixed\\dir/part.cl", "part.cl"},
        {"plain.txt", "plain.txt"},
    };
    for (const Case& c : cases) {
        SpString s(c.path);
        EXPECT_STREQ(s.fileName(), c.name);
    }

    SpString s("ab");
    s.concat("cd");
    EXPECT_EQ(s == "abcd", 1);
    EXPECT_EQ(s.length(), 4);
    s = static_cast<const char*>(s) + 2; // assigning a part of itself
    EXPECT_EQ(s == "cd", 1);
}

TEST(TStringHash, CollidingKeysStayApartAndNewerEntriesHideOlder)
{
    static_assert(!std::is_copy_assignable_v<TStringHash<int>>);
    TStringHash<int> table(101, nullptr);
    table.set("ab", 1);
    table.set("ba", 2); // same byte sum, same bucket
    EXPECT_EQ(table.get("ab"), 1);
    EXPECT_EQ(table.get("ba"), 2);
    EXPECT_EQ(table.get("never"), -1);

    TStringHash<int> k(101, nullptr);
    k.set("k", 1);
    k.set("k", 2);
    EXPECT_EQ(k.get("k"), 2);
    EXPECT_EQ(k.top(), 2);
    EXPECT_EQ(k.next(), 1);
    EXPECT_EQ(k.next(), 0);
}

struct HashProbe : TStringHash<int> {
    using TStringHash<int>::default_index_function;
};

TEST(TStringHash, ByteSumCountsBytesAsZeroTo255)
{
    EXPECT_EQ(HashProbe::default_index_function("ab", 101), 195u % 101);
    EXPECT_EQ(HashProbe::default_index_function("ba", 101), 195u % 101);
    // 0x80 counts as 128, not as -128.
    EXPECT_EQ(HashProbe::default_index_function("\x80", 101), 27u);
    TStringHash<int> high(7, nullptr);
    high.set("\xe9\xff", 5);
    EXPECT_EQ(high.get("\xe9\xff"), 5);
}

TEST(TStringHash, CleanUpRunsNewestFirst)
{
    static int order[3];
    static int seen;
    seen = 0;
    {
        TStringHash<int> table(3, nullptr);
        table.set("a", 1);
        table.set("b", 2);
        table.set("c", 3);
        table.clean_up_function(+[](int& v) { order[seen++] = v; });
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[2], 1);
}

} // namespace
