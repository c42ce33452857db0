// Arrays, strings and the string hash table.
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpString.h"
#include "kernel/values/TStringHash.h"
#include "kernel/values/TpArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <random>
#include <type_traits>
#include <vector>

namespace {

TEST(TpArray, ResizeAndInsertReallocateExactly)
{
    // Shrinking to 0 has to drop the storage, not just the count: the pointer conversion then
    // gives null, and growing back to 5 yields default points everywhere, including index 2, which
    // held (1, 2, 3) before.
    TpArray<SpCoord3> a(5);
    a[2] = SpCoord3(1, 2, 3);
    a.resize(0);
    EXPECT_EQ(a.arraySize(), 0);
    EXPECT_EQ(static_cast<SpCoord3*>(a), nullptr);
    a.resize(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i] == SpCoord3(), 1);

    TpArray<SpCoord3> empty;
    // An index past the end grows the array to index + 1, so 7 on an empty array gives 8 elements:
    // seven defaults, then the value.
    empty.insertData(SpCoord3(4, 5, 6), 7);
    ASSERT_EQ(empty.arraySize(), 8);
    EXPECT_EQ(empty[6] == SpCoord3(), 1);
    EXPECT_EQ(empty[7] == SpCoord3(4, 5, 6), 1);
    // Inserting at the front moves the old element 7 to index 8. An insert that read its argument
    // only after shifting or freeing the storage would fail one of the two checks below.
    empty.insertData(empty[7], 0); // the value may live in the array itself
    EXPECT_EQ(empty[0] == SpCoord3(4, 5, 6), 1);
    EXPECT_EQ(empty[8] == SpCoord3(4, 5, 6), 1);
    // A negative index is ignored and the size stays 9.
    empty.insertData(SpCoord3(), -1);
    EXPECT_EQ(empty.arraySize(), 9);

    TpArray<SpLine3> lines;
    lines.insertData(SpLine3(SpCoord3(), SpCoord3(1, 0, 0)), 2);
    EXPECT_EQ(lines.arraySize(), 3);
    EXPECT_EQ(lines[2].cend() == SpCoord3(1, 0, 0), 1);

    TpArray<SpCoord3> copy = empty;
    // Self-assignment must not release the storage it is about to read from.
    copy = copy;
    EXPECT_EQ(copy.arraySize(), 9);
    EXPECT_EQ(copy[0] == SpCoord3(4, 5, 6), 1);
}

TEST(TpArray, WalksStopAfterTheFirstZero)
{
    TpArray<int> a(6);
    for (int i = 0; i < 6; ++i)
        a[i] = i;
    // The callback is a plain function pointer and cannot capture, so the counter is a static, set
    // back to 0 before each walk.
    static int visited;
    visited = 0;
    // The element that returns 0 is still visited: values 0, 1 and 2 make three calls.
    a.forwardDoWhileTrue(+[](int& v) { return ++visited, v == 2 ? 0 : 1; });
    EXPECT_EQ(visited, 3);
    visited = 0;
    // The backward walk passes the index as well. It sees 5, then stops at 4, which makes two
    // calls.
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
    // The insert shifts 2.5 from index 7 to 8, where the search then finds it.
    a.insertData(1.0, 0);
    EXPECT_EQ(a.arraySize(), 9);
    EXPECT_EQ(a.getIndex(2.5), 8);
    // With nine elements, index 9 is one past the last, so nothing is removed.
    a.removeData(9);
    EXPECT_EQ(a.arraySize(), 9);
    a.removeData(0);
    EXPECT_EQ(a.getIndex(1.0), -1);
    // Back at eight elements after the removal, the array grows by two zeros and keeps 2.5 at
    // index 7.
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
    // A null pointer makes an empty string. The sizes checked here fit the length plus a
    // terminator, rounded up to a multiple of 4: 0 and 3 characters give 4, and 4 characters give
    // 8.
    EXPECT_EQ(fromNull.length(), 0);
    EXPECT_EQ(fromNull.saveSize(), 4);
    EXPECT_EQ(SpString("abc").saveSize(), 4);
    EXPECT_EQ(SpString("abcd").saveSize(), 8);

    const SpString text("a\nbc");
    EXPECT_EQ(text.getRow(), 2);
    // The 2 is the width of the row "bc", not a count over the whole text.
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
    // The name starts after the last separator of either kind, also when a path mixes both, and a
    // path without one is returned whole.
    for (const Case& c : cases) {
        SpString s(c.path);
        EXPECT_STREQ(s.fileName(), c.name);
    }

    SpString s("ab");
    s.concat("cd");
    EXPECT_EQ(s == "abcd", 1);
    EXPECT_EQ(s.length(), 4);
    // The source points into the string's own buffer, so the characters must be copied before that
    // buffer is released or overwritten.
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
    // Setting a key again adds a second entry instead of replacing the first. Lookup finds the
    // newer one, while top and next walk both from newest to oldest and then give 0, unlike a
    // failed lookup, which gives -1.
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
    // 'a' and 'b' are 97 and 98, so either order sums to 195 and lands in bucket 94.
    EXPECT_EQ(HashProbe::default_index_function("ab", 101), 195u % 101);
    EXPECT_EQ(HashProbe::default_index_function("ba", 101), 195u % 101);
    // 0x80 counts as 128, not as -128.
    EXPECT_EQ(HashProbe::default_index_function("\x80", 101), 27u);
    // These bytes sum to 233 + 255 = 488. Read as signed chars they would give -24, no usable
    // bucket index.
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
        // The inner block ends the table's life before the checks, so the count of 3 also shows
        // that no entry is handed to the callback twice.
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

// Inserts, removals and resizes at the indices that matter (before the first, the first, the
// last, one past it, far past it) drawn at random against a std::vector doing the same; then the
// extremes: an index whose successor an int cannot count is refused as an allocation would be,
// and a copy from the array's own storage keeps the values it was asked for.
template <class Array, class Value> void sweepAgainstVector(Value (*make)(int))
{
    // The fixed seed repeats the same sequence in each run, so a reported step number can be
    // reproduced.
    std::mt19937 rng(97);
    Array a;
    std::vector<Value> oracle;
    for (int step = 0; step < 400; ++step) {
        const int n = static_cast<int>(oracle.size());
        // On an empty array some picks coincide: n - 1 is -1, and both n and n / 2 are 0.
        const int picks[] = {-1, INT_MIN, 0, n - 1, n, n + 3, n / 2};
        const int i = picks[rng() % 7];
        const Value v = make(step);
        switch (rng() % 4) {
        case 0:
        case 1:
            a.insertData(v, i);
            // The vector mirrors the insert rule: at or past the end the size becomes i + 1 with
            // defaults in the gap, inside the array later elements shift up, and a negative index
            // does nothing.
            if (i >= n) {
                oracle.resize(static_cast<std::size_t>(i) + 1, make(-1));
                oracle[i] = v;
            } else if (i >= 0) {
                oracle.insert(oracle.begin() + i, v);
            }
            break;
        case 2:
            // Array types without removeData still compile; for them this step changes neither
            // side.
            if constexpr (requires { a.removeData(i); }) {
                a.removeData(i);
                if (i >= 0 && i < n)
                    oracle.erase(oracle.begin() + i);
            }
            break;
        default:
            // The bound of 40 limits resizing only; inserts may still carry the array past it.
            if (i >= 0 && i < 40) {
                a.resize(i);
                oracle.resize(static_cast<std::size_t>(i), make(-1));
            }
            break;
        }
        ASSERT_EQ(a.arraySize(), static_cast<int>(oracle.size())) << "step " << step;
        for (int k = 0; k < a.arraySize(); ++k)
            ASSERT_TRUE(a[k] == oracle[k]) << "step " << step << " index " << k;
        // An empty array must hold no storage, however it became empty.
        if (a.arraySize() == 0) {
            EXPECT_EQ(a.data, nullptr);
        }
    }
    const int before = a.arraySize();
    // The new size would be INT_MAX + 1. The refusal has to come before any change, so the old
    // size must survive the throw.
    EXPECT_THROW(a.insertData(make(1), INT_MAX), std::bad_alloc);
    EXPECT_EQ(a.arraySize(), before);
}

TEST(Containers, EditsAgainstAVector)
{
    // Each maker returns the default element for a negative argument, matching what the arrays put
    // into gaps, and a different value for each step, so a misplaced element shows up.
    sweepAgainstVector<TpArray<SpCoord3>, SpCoord3>(+[](int k) { return k < 0 ? SpCoord3() : SpCoord3(k, -k, 2 * k); });
    sweepAgainstVector<TpArray<int>, int>(+[](int k) { return k < 0 ? 0 : k + 1; });
    sweepAgainstVector<SpArrayD, double>(+[](int k) { return k < 0 ? 0.0 : k + 0.5; });
    sweepAgainstVector<SpArrayI, int>(+[](int k) { return k < 0 ? 0 : -k - 1; });

    for (const int from : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "copy from own index " << from);
        SpArrayD d;
        for (int k = 0; k < 6; ++k)
            d.insertData(10.0 + k, k);
        // From index 1 the source (1 to 3) overlaps the destination (0 to 2), and from 3 it lies
        // wholly beyond it. In each case the array shrinks to 3 elements while its source is its
        // own old storage.
        d.copy(d.ptr(from), 3);
        ASSERT_EQ(d.arraySize(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(d[k], 10.0 + from + k);
    }
}

} // namespace
