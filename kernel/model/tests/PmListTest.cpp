// The persistent list: cursor rules, removal, sorting, copies and persistence.
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"

#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/TStringHash.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// Items are parameters numbered after their letter, so a list reads as a string.
PmParam* item(char letter)
{
    // The item starts without a reference of the test's own; the list it is put into keeps it
    // alive.
    return new PmParam(letter);
}

// The cast is unchecked, so this works only for lists filled with PmParam items.
char letter(const PmObject* o)
{
    return static_cast<char>(static_cast<const PmParam*>(o)->number());
}

// The items in order; the cursor is put back where it was.
std::string order(PmList& list)
{
    // The walk moves the list's own cursor, so the position is noted first. It is -1 when there is
    // no current item, and then there is nothing to go back to.
    const int pos = list.getCurrentPos();
    std::string s;
    if (list.top())
        do
            s += letter(list.item());
        while (list.next());
    if (pos >= 0)
        list.current(pos);
    return s;
}

char cursor(const PmList& list)
{
    return list.item() ? letter(list.item()) : '-';
}

// Each append goes after the cursor and moves it to the new item, so the letters keep their order
// and the cursor ends on the last one. The caller holds one reference.
PmList* listOf(const char* letters)
{
    auto* list = new PmList;
    list->ref();
    for (const char* c = letters; *c; ++c)
        list->append(item(*c));
    return list;
}

TEST(PmList, CursorFollowsAppendsAndRemovals)
{
    // Checked at compile time: if one of these types becomes copyable, the file no longer builds.
    static_assert(!std::is_copy_constructible_v<PmList>);
    static_assert(!std::is_copy_assignable_v<PmList>);
    static_assert(!std::is_copy_constructible_v<TStringHash<int>>);

    PmList* list = listOf("ABC");
    EXPECT_EQ(order(*list), "ABC");
    EXPECT_EQ(cursor(*list), 'C');
    EXPECT_EQ(list->isCurrentLast(), 1);

    list->top();
    EXPECT_EQ(list->remove(), 1); // the first: the cursor goes to the new first
    EXPECT_EQ(order(*list), "BC");
    EXPECT_EQ(cursor(*list), 'B');
    EXPECT_EQ(list->next(), 1);
    EXPECT_EQ(cursor(*list), 'C');
    // At the last item next() returns 0 and the cursor stays there, which is why the loops in
    // these tests can end on its result.
    EXPECT_EQ(list->next(), 0);
    EXPECT_EQ(cursor(*list), 'C');
    list->unref();

    list = listOf("ABC");
    // Positions count from 0, so this selects B.
    list->current(1);
    list->remove(); // not the first: the cursor goes back to the previous cell
    EXPECT_EQ(order(*list), "AC");
    EXPECT_EQ(cursor(*list), 'A');

    list->top();
    // appendLast() leaves a cursor that is already set alone, while insertTop() moves it to the
    // new item.
    list->appendLast(item('D'));
    EXPECT_EQ(order(*list), "ACD");
    EXPECT_EQ(cursor(*list), 'A');
    list->insertTop(item('Z'));
    EXPECT_EQ(order(*list), "ZACD");
    EXPECT_EQ(cursor(*list), 'Z');
    EXPECT_EQ(list->isCurrentTop(), 1);
    EXPECT_EQ(list->getCurrentPos(), 0);

    // With four items only 0 to 3 are valid. A refused position returns 0 and keeps the cursor
    // where it was.
    EXPECT_EQ(list->current(4), 0);
    EXPECT_EQ(list->current(-1), 0);
    EXPECT_EQ(cursor(*list), 'Z');
    EXPECT_EQ(list->current(3), 1);
    EXPECT_EQ(cursor(*list), 'D');
    EXPECT_EQ(list->append(nullptr), 0);
    // Replaces the current item, D, in place: the order around it and the number of items stay the
    // same.
    EXPECT_EQ(list->swap(item('Q')), 1);
    EXPECT_EQ(order(*list), "ZACQ");
    EXPECT_EQ(static_cast<PmParam*>(list->lastItem())->number(), 'Q');
    list->unref();
}

TEST(PmList, AppendWithoutCursorGoesAfterTheFirstItem)
{
    PmList list;
    list.appendLast(item('A'));
    list.appendLast(item('B'));
    EXPECT_EQ(cursor(list), 'A'); // an unset cursor is set to the first cell
    PmList bare;
    bare.insertTop(item('B'));
    bare.insertTop(item('A'));
    // Taking out both items leaves a list that was used before but has no cursor, the state the
    // next checks need.
    bare.remove(bare.topItem());
    bare.remove(bare.topItem());
    EXPECT_EQ(bare.item(), nullptr);
    EXPECT_EQ(bare.getCurrentPos(), -1);
    // An empty list also reports its cursor as being at the top, so this answer alone does not
    // prove that there is a current item.
    EXPECT_EQ(bare.isCurrentTop(), 1);
    EXPECT_EQ(bare.append(item('A')), 1);
    EXPECT_EQ(bare.append(item('C')), 1);
    bare.top();
    // append() inserts after the cursor and not at the end: with the cursor on A, B lands between
    // A and C.
    bare.append(item('B'));
    EXPECT_EQ(order(bare), "ABC");
    EXPECT_EQ(bare.itemCount(), 3);
}

TEST(PmList, ItemsLiveAsLongAsSomeListHoldsThem)
{
    auto* shared = new PmParamStr("x", 1);
    // The test's own reference keeps the object alive after both lists are gone, so its count can
    // still be read.
    shared->ref();
    {
        PmList a, b;
        a.append(shared);
        b.append(shared);
        a.append(shared);
        // One reference from the test and one for each of the three cells, two of them in the same
        // list.
        EXPECT_EQ(shared->refCount(), 4);
        // Removing by item takes out one cell only, although the list holds the item twice: 4
        // becomes 3. The end of the block releases the other two cells.
        a.remove(shared);
        EXPECT_EQ(shared->refCount(), 3);
    }
    EXPECT_EQ(shared->refCount(), 1);
    shared->unref();
}

TEST(PmList, AppendFromListAndConditionalRemoval)
{
    PmList* list = listOf("AB");
    PmList* other = listOf("XY");
    list->top();
    // With 0 the items go in after the cursor, here after A; with 1 they go to the end. The source
    // list keeps its own items, so it can be appended again.
    EXPECT_EQ(list->appendFromList(other, 0), 1);
    EXPECT_EQ(order(*list), "AXYB");
    EXPECT_EQ(list->appendFromList(other, 1), 1);
    EXPECT_EQ(order(*list), "AXYBXY");
    // The walk has to stop at the old end. If it also followed the cells it adds, it would not
    // finish; here 6 items become 12.
    EXPECT_EQ(list->appendFromList(list, 1), 1); // onto itself: ends
    EXPECT_EQ(order(*list), "AXYBXYAXYBXY");
    PmList empty;
    EXPECT_EQ(list->appendFromList(&empty, 1), 0);
    EXPECT_EQ(list->appendFromList(nullptr, 1), 0);

    auto isX = [](PmObject* o, void*) { return static_cast<PmParam*>(o)->number() == 'X' ? 1 : 0; };
    // Takes out the first match only, the X after the leading A.
    EXPECT_EQ(list->removeOnCondition(isX, nullptr), 1);
    EXPECT_EQ(order(*list), "AYBXYAXYBXY");
    EXPECT_EQ(cursor(*list), 'Y'); // the item after the removed one
    // Goes on through the whole list and returns the number removed, the three X that were left.
    // The cursor is then on the first item.
    EXPECT_EQ(list->removeOnConditionWhileAtEnd(isX, nullptr), 3);
    EXPECT_EQ(order(*list), "AYBYAYBY");
    EXPECT_EQ(cursor(*list), 'A');
    EXPECT_EQ(list->itemCount(), 8);
    EXPECT_EQ(list->removeOnCondition(nullptr, nullptr), 0);
    list->unref();
    other->unref();
}

TEST(PmList, SearchItemAndSorts)
{
    PmList list;
    auto* tag = new PmListTag("layers");
    auto* plain = new PmList;
    list.append(tag);
    list.append(plain);
    // The tagged list stands first but is passed over, so it does not answer to the number that
    // finds a plain list.
    EXPECT_EQ(list.searchItem(4), plain);
    EXPECT_EQ(list.searchItem(5), tag);
    EXPECT_EQ(list.searchItem(34), nullptr);

    PmList* numbers = listOf("312");
    // Compares three ways: 1, -1 or 0. Both sorts take the same function, and the direction comes
    // from the method called, not from the comparison.
    auto greater = [](PmObject* a, PmObject* b) {
        const int x = static_cast<PmParam*>(a)->number(), y = static_cast<PmParam*>(b)->number();
        return x > y ? 1 : x < y ? -1 : 0;
    };
    numbers->assendsortByfunction(greater);
    EXPECT_EQ(order(*numbers), "123");
    numbers->desendsortByfunction(greater);
    EXPECT_EQ(order(*numbers), "321");
    numbers->unref();
}

TEST(PmList, SavedListReadsBackWithItsItemsAndName)
{
    auto* list = new PmListTag("layers");
    list->ref();
    list->append(new PmParamStr("one", 1));
    auto* inner = new PmList;
    inner->append(new PmParamInt(7, 2));
    list->append(inner);
    list->append(inner); // shared: saved once, read back as one object

    // The list is passed alone; the items it refers to get into the stream through it.
    const kqtest::LoadedObjects loaded(kqtest::saveObjects({list}));
    PmObject* back = loaded.object(1);
    ASSERT_NE(back, nullptr);
    // The type is asserted first because the cast after it is unchecked.
    ASSERT_EQ(back->isA(), PmListTag::kTypeId);
    auto* tag = static_cast<PmListTag*>(back);
    EXPECT_EQ(tag->name() == "layers", 1);
    ASSERT_EQ(tag->itemCount(), 3);
    EXPECT_EQ(tag->getCurrentPos(), 2); // the cursor ends on the last item
    tag->top();
    EXPECT_STREQ(static_cast<PmParamStr*>(tag->item())->getString(), "one");
    tag->next();
    PmObject* first = tag->item();
    // nextItem() moves on to the third item. The same pointer for both shows that the shared list
    // came back as one object and not as two equal ones.
    EXPECT_EQ(tag->nextItem(), first);
    ASSERT_EQ(first->isA(), PmList::kTypeId);
    auto* innerBack = static_cast<PmList*>(first);
    ASSERT_EQ(innerBack->itemCount(), 1);
    EXPECT_EQ(static_cast<PmParamInt*>(innerBack->topItem())->integer(), 7);
    EXPECT_EQ(innerBack->refCount(), 3); // the outer list's two cells and the test's hold
    list->unref();
}

TEST(PmList, DuplicateCopiesItemsThatCanCopyThemselves)
{
    PmList list;
    list.append(new PmParamStr("a", 1));
    list.append(new PmParam(2)); // a plain parameter has no copy of its own
    // The item without a copy of its own prints a message and is skipped, so the copy has one item
    // instead of two. The capture lets the test read that message.
    testing::internal::CaptureStdout();
    auto* copy = static_cast<PmList*>(list.duplicate());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("duplicate が定義されていません。"), std::string::npos);
    ASSERT_EQ(copy->itemCount(), 1);
    EXPECT_NE(copy->topItem(), list.topItem());
    EXPECT_EQ(copy->getCurrentPos(), 0);
    copy->unref();
}

TEST(TStringHash, DefaultTableHasByteSumBuckets)
{
    // "ab" and "ba" have the same byte sum, 97 + 98 = 195, and so share a bucket; the keys
    // themselves still have to be compared to tell them apart.
    TStringHash<int> table;
    table.set("ab", 1);
    table.set("ba", 2);
    EXPECT_EQ(table.get("ab"), 1);
    EXPECT_EQ(table.get("c"), -1);
    // Setting a key again adds an entry in front of the old one. get() finds the new value first,
    // but the walk below still visits the old 1 after 5 and 2.
    table.set("ab", 5);
    EXPECT_EQ(table.get("ab"), 5);
    EXPECT_EQ(table.top(), 5);
    EXPECT_EQ(table.next(), 2);
    EXPECT_EQ(table.next(), 1);
    // The walk ends with 0, and a missing key gives -1, so neither number can be told apart from
    // such a stored value.
    EXPECT_EQ(table.next(), 0);
}

} // namespace
