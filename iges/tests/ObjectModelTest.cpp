// Reference counting, the result list, points, lines and the text and array values.
#include "iges/base/SgGeometry.h"
#include "iges/base/SgList.h"
#include "iges/base/UtArray.h"
#include "iges/base/UtString.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts destructions, so ownership mistakes show.
struct Tracked : SgObject {
    // The counter is optional. When given, it must outlive the object, because the destructor
    // writes to it.
    explicit Tracked(int v, int* deaths = nullptr) : value(v), deaths_(deaths) { }
    ~Tracked() override
    {
        if (deaths_)
            ++*deaths_;
    }
    int value;
    int* deaths_;
};

// Collects the values from the top cell to the last. The cast is unchecked, so the list may hold
// nothing but Tracked objects.
std::vector<int> values(SgList& list)
{
    std::vector<int> out;
    for (SgList_Cell* c = list.getTop(); c; c = c->next())
        out.push_back(static_cast<Tracked*>(c->item())->value);
    return out;
}

} // namespace

TEST(ObjectModel, ReferenceCounting)
{
    int deaths = 0;
    (new Tracked(1, &deaths))->unref();
    EXPECT_EQ(deaths, 1);
    // A new object starts with no references. The two taken here need two releases, and only the
    // second deletes it.
    auto* kept = new Tracked(2, &deaths);
    kept->ref();
    kept->ref();
    kept->unref();
    EXPECT_EQ(deaths, 1);
    kept->unref();
    EXPECT_EQ(deaths, 2);
    {
        auto* list = new SgList();
        list->ref();
        list->append(new Tracked(3, &deaths));
        list->append(new Tracked(4, &deaths));
        // The list holds the only references to its items, so its own deletion takes both with it
        // and the count goes from 2 to 4.
        list->unref();
    }
    EXPECT_EQ(deaths, 4);
}

TEST(ObjectModel, ListCursorOperations)
{
    // Declared before the list, so it still exists when the list's destructor deletes the
    // remaining items.
    int deaths = 0;
    SgList list;
    // A null item is refused with 0, and the list stays empty for the two checks that follow.
    EXPECT_EQ(list.append(nullptr), 0);
    EXPECT_EQ(list.top(), 0);
    EXPECT_EQ(list.remove(), 0);
    list.append(new Tracked(1, &deaths));
    EXPECT_EQ(list.getTop(), list.getCurrent());
    list.append(new Tracked(2, &deaths));
    list.append(new Tracked(3, &deaths));
    // An item is appended after the cursor, not at the end: with the cursor on 1 the 9 goes
    // between 1 and 2.
    list.top();
    list.append(new Tracked(9, &deaths));
    EXPECT_EQ(values(list), (std::vector<int>{1, 9, 2, 3}));
    EXPECT_EQ(list.countItem(), 4);

    // At the last cell next returns 0 and the cursor stays there, so item still gives the 3.
    while (list.next()) { }
    EXPECT_EQ(list.next(), 0);
    EXPECT_EQ(static_cast<Tracked*>(list.item())->value, 3);
    EXPECT_EQ(list.nextItem(), nullptr);

    list.reverseOrder();
    EXPECT_EQ(values(list), (std::vector<int>{3, 2, 9, 1}));

    list.top();
    // The 7 takes the place of the 3, which dies at once. Removing the 7 then moves the cursor
    // forward to the 2, as no cell stands before it.
    list.swap(new Tracked(7, &deaths));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.remove(), 1);
    EXPECT_EQ(static_cast<Tracked*>(list.item())->value, 2);
    list.next();
    list.remove(); // the 9: the cursor moves back to the 2
    EXPECT_EQ(static_cast<Tracked*>(list.item())->value, 2);
    EXPECT_EQ(values(list), (std::vector<int>{2, 1}));
    list.insertTop(new Tracked(5, &deaths));
    EXPECT_EQ(static_cast<Tracked*>(list.topItem())->value, 5);
    // The three deaths are the 3 that was swapped out and the removed 7 and 9.
    EXPECT_EQ(deaths, 3);

    // With a single cell, reversing must leave a usable list, and removing that cell must leave no
    // current item.
    SgList one;
    one.append(new Tracked(1));
    one.reverseOrder();
    one.top();
    one.remove();
    EXPECT_EQ(one.countItem(), 0);
    EXPECT_EQ(one.item(), nullptr);
}

TEST(ObjectModel, LegalityOfPointsAndLines)
{
    const double origin[3] = {0, 0, 0};
    const double tiny[3] = {0, 0, 1e-7};
    const double exactlyLimit[3] = {0, 0, 1e-6};
    const double far[3] = {2e6, 0, 0};
    const double edge[3] = {1e6, -1e6, 0};
    // The limits themselves are legal: a length of 1e-6 passes and 1e-7 gives 2003, while a
    // coordinate of 1e6 with either sign passes and 2e6 gives 2002.
    EXPECT_EQ(SgLine::legalCheck(origin, tiny), 2003);
    EXPECT_EQ(SgLine::legalCheck(origin, exactlyLimit), 0);
    EXPECT_EQ(SgLine::legalCheck(origin, far), 2002);
    EXPECT_EQ(SgPoint(edge).legalCheck(), 0);
    EXPECT_EQ(SgPoint(far).legalCheck(), 2002);

    // Row vectors: the translation stands in the fourth row.
    const double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    SgLine line(origin, edge);
    line.affineConvert(shift);
    // The origin moves to (5, 6, 7). A matrix read by columns would not add these values as a
    // translation.
    EXPECT_EQ(line.startPoint()[0], 5);
    EXPECT_EQ(line.endPoint()[1], -1e6 + 6);
    // A line beyond the limit can still be built and measured; legality is a separate call.
    EXPECT_DOUBLE_EQ(SgLine(origin, far).length(), 2e6);
}

TEST(ObjectModel, TextAndArrayValues)
{
    UtString empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(UtString("").isEmpty());
    UtString text("abc");
    text.concat("de");
    EXPECT_STREQ(text, "abcde");
    EXPECT_EQ(text.length(), 5);
    UtString copy = text;
    copy[0] = 'X';
    EXPECT_STREQ(text, "abcde");
    // The caller owns this buffer and must release it with delete[].
    char* raw = copy.stringCopy();
    EXPECT_TRUE(UtString::isMatch(raw, "Xbcde"));
    delete[] raw;

    UtIntArray a(3);
    a[2] = 7;
    // Growing keeps the old elements and fills the new ones with 0.
    a.resize(5);
    EXPECT_EQ(a.arraySize(), 5);
    EXPECT_EQ(a[2], 7);
    EXPECT_EQ(a[4], 0);
    // The copy has its own storage, so clearing the source leaves its 7 in place.
    UtIntArray b = a;
    a.clear();
    EXPECT_EQ(b[2], 7);
    a.resize(0);
    EXPECT_EQ(a.data, nullptr);
    UtDoubleArray d;
    const double values[2] = {1.5, 2.5};
    d.copy(values, 2);
    EXPECT_EQ(d[1], 2.5);
}

TEST(ObjectModel, ACopyStartsWithoutReferences)
{
    auto* original = new SgPoint();
    original->ref();
    original->ref();
    // The original has two references at this point. If the copy took over that count, its single
    // release below would never delete it.
    auto* copy = new SgPoint(*original);
    EXPECT_EQ(copy->referenceCount(), 0);
    copy->ref();
    *copy = *original;
    // Assignment copies the point's value but leaves the target's own count at 1.
    EXPECT_EQ(copy->referenceCount(), 1);
    copy->unref(); // deleted here
    original->unref();
    original->unref();
}
