// The kernel's persistent list: a singly linked chain of cells, each holding one reference on
// its item, with one cursor. It holds the members of composites, the entity lists of the shape
// model, a document's status and parameter lists and the results of the geometric tools.
// PmListTag is a list with a name.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpString.h"

#include <functional>
#include <vector>

class KQ_EXPORT PmList : public PmObject {
public:
    static constexpr int kTypeId = 4;
    using Condition = int (*)(PmObject* item, void* data);
    using Compare = int (*)(PmObject* a, PmObject* b);

    PmList() = default;
    /// Drops the reference on every item.
    ~PmList() override;
    // Two lists sharing one chain would both free it: lists are copied by duplicate only.
    PmList(const PmList&) = delete;
    PmList& operator=(const PmList&) = delete;

    /// Inserts after the cursor (an unset cursor first goes to the first cell) and moves the
    /// cursor to the new item. 0 for no object, else 1.
    int append(PmObject* object);
    /// Adds after the last item; the cursor stays (an unset one goes to the first cell).
    int appendLast(PmObject* object);
    /// Adds before the first item and puts the cursor on it.
    int insertTop(PmObject* object);
    /// Appends every item of `other` in its order after the cursor, which first goes to the
    /// last cell when `toEnd` is set. 0 when there is no other list or it is empty; leaves the
    /// other list's cursor on its last item.
    int appendFromList(PmList* other, int toEnd);

    /// Cursor to the first cell; 1 when the list is not empty.
    int top();
    /// Cursor to the next cell: 1, or 0 (cursor unchanged) at the end or without a cursor.
    int next();
    [[nodiscard]] PmObject* item() const;
    [[nodiscard]] PmObject* nextItem() const;
    [[nodiscard]] PmObject* topItem() const;
    [[nodiscard]] PmObject* lastItem() const;
    /// True on the first cell, and for an empty list.
    [[nodiscard]] int isCurrentTop() const;
    [[nodiscard]] int isCurrentLast() const;
    /// The cursor's index from 0, or -1 (no cursor, empty, or not among the counted cells).
    [[nodiscard]] int getCurrentPos() const;
    /// Cursor to cell n (0 <= n < count): 1, else 0 and the cursor stays.
    int current(int n);
    /// Cursor to the first cell holding the object: 1, else 0.
    int current(PmObject* object);
    /// The first item whose type id is `typeId`, or null.
    [[nodiscard]] PmObject* searchItem(int typeId) const;

    /// Removes the cell under the cursor; the cursor goes to the previous cell, or to the new
    /// first cell when the first was removed. 0 when there is no cursor.
    int remove();
    /// Removes the first cell holding the object, with the same cursor rule.
    int remove(PmObject* object);
    /// Removes the first item for which `condition` answers non-zero; afterwards the cursor is
    /// on the item after it (or on the new first cell). Returns the number removed.
    int removeOnCondition(Condition condition, void* data);
    /// Removes every such item; the cursor ends on the first cell. Returns the number removed.
    int removeOnConditionWhileAtEnd(Condition condition, void* data);
    /// Replaces the item under the cursor. 0 without an object or a cursor.
    int swap(PmObject* object);

    /// The count as the list keeps it.
    [[nodiscard]] int itemCount() const { return count_; }
    /// Counts the cells, keeps and returns the result.
    int countItem();

    int isA() const override { return kTypeId; }
    /// Enters the list, then everything it holds.
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    /// A new list with a duplicate of each item (items that cannot copy themselves left out).
    PmObject* duplicate() const override;

    /// Exchange sorts: two items change places when `compare` answers 1 (ascending) or -1
    /// (descending) for them in list order. Cells, count and cursor stay.
    virtual void assendsortByfunction(Compare compare);
    virtual void desendsortByfunction(Compare compare);

protected:
    struct Cell {
        Cell* next;
        PmObject* item;
    };

    /// The other list's items, each referenced or, when `deep` is set, duplicated; the cursor
    /// on the first item.
    PmList(const PmList* other, int deep);

    void exchangeSort(Compare compare, int answer);
    Cell* cellBefore(const Cell* cell) const;
    /// The first cell holding the object, or null.
    Cell* cellOf(const PmObject* object) const;
    void unlink(Cell* cell);

    Cell* first_ = nullptr;
    Cell* cursor_ = nullptr;
    int count_ = 0;

private:
    Cell* lastCell() const;
    Cell* insertAfter(Cell* at, PmObject* object);

    Cell* last_ = nullptr; // the last cell of the chain, so adding at the end does not walk
};

class KQ_EXPORT PmListTag : public PmList {
public:
    static constexpr int kTypeId = 5;

    PmListTag() = default;
    /// An empty list named `name` (null: the empty name).
    explicit PmListTag(const char* name);

    int isA() const override { return kTypeId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    [[nodiscard]] SpString& name() { return name_; }
    [[nodiscard]] const SpString& name() const { return name_; }

protected:
    PmListTag(const PmListTag* other, int deep);

private:
    SpString name_;
};

/// The list's items in order as T (the caller knows their class); the cursor ends on the last.
template <class T> std::vector<T*> pmListItems(PmList* list)
{
    std::vector<T*> out;
    if (list == nullptr || list->top() == 0)
        return out;
    do {
        out.push_back(static_cast<T*>(list->item()));
    } while (list->next() != 0);
    return out;
}

/// The lists an item of a list holds of its own (an entity's second list, a project's process
/// list): the walk of `pmListReaches` goes on into them.
using PmHeldLists = std::function<void(PmObject* item, std::vector<PmList*>& lists)>;

/// True when the list holds `target`, directly or through the lists within it and those that
/// `held` names for its items; each list is walked once, without recursion, and keeps its
/// cursor. A loaded object whose own list reaches it is a ring of references that nothing
/// would ever free.
KQ_EXPORT bool pmListReaches(PmList* list, const PmObject* target, const PmHeldLists& held);
