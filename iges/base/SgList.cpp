// The result list: cells own one reference on their item.
#include "iges/base/SgList.h"

#include <utility>
#include <vector>

// Gives back the one reference each cell took on its item, so an item nobody else holds is
// destroyed with the list.
SgList::~SgList()
{
    SgList_Cell* cell = first_;
    while (cell) {
        SgList_Cell* next = cell->next();
        cell->item()->unref();
        delete cell;
        cell = next;
    }
}

int SgList::append(SgObject* object)
{
    if (!object)
        return 0;
    // The cell's own reference, given back by remove, swap or the destructor.
    object->ref();
    auto* cell = new SgList_Cell(object);
    if (!cursor_)
        cursor_ = first_;
    // Still unset after the fallback to first_ means that the list is empty.
    if (!cursor_) {
        first_ = cell;
    } else {
        cell->link(cursor_->next());
        cursor_->link(cell);
    }
    cursor_ = cell;
    return 1;
}

int SgList::appendLast(SgObject* object)
{
    if (!object)
        return 0;
    SgList_Cell* last = first_;
    while (last && last->next())
        last = last->next();
    // append inserts behind the cursor, so parking it on the last cell makes that the end of the
    // list.
    cursor_ = last;
    return append(object);
}

int SgList::insertTop(SgObject* object)
{
    if (!object)
        return 0;
    object->ref();
    auto* cell = new SgList_Cell(object);
    cell->link(first_);
    first_ = cell;
    cursor_ = cell;
    return 1;
}

int SgList::top()
{
    cursor_ = first_;
    return first_ ? 1 : 0;
}

int SgList::next()
{
    if (!cursor_ || !cursor_->next())
        return 0;
    cursor_ = cursor_->next();
    return 1;
}

SgObject* SgList::item() const
{
    return cursor_ ? cursor_->item() : nullptr;
}

SgObject* SgList::nextItem() const
{
    return cursor_ && cursor_->next() ? cursor_->next()->item() : nullptr;
}

SgObject* SgList::topItem() const
{
    return first_ ? first_->item() : nullptr;
}

int SgList::remove()
{
    if (!cursor_)
        return 0;
    SgList_Cell* gone = cursor_;
    if (gone == first_) {
        first_ = gone->next();
        cursor_ = first_;
    } else {
        // Cells have no back link, so the predecessor is found by walking from the front.
        SgList_Cell* before = first_;
        while (before && before->next() != gone)
            before = before->next();
        if (!before)
            return 0;
        before->link(gone->next());
        cursor_ = before;
    }
    gone->item()->unref();
    delete gone;
    return 1;
}

int SgList::swap(SgObject* object)
{
    if (!object || !cursor_)
        return 0;
    // Counting the new reference first lets the cell's present item be put in again: a count of 1
    // goes to 2 and back, and the item survives.
    object->ref();
    cursor_->swap(object)->unref();
    return 1;
}

int SgList::countItem() const
{
    int count = 0;
    for (SgList_Cell* cell = first_; cell; cell = cell->next())
        ++count;
    return count;
}

// Exchanges items between the outer cells inwards instead of relinking: a, b, c becomes c, b, a
// with one exchange. The cursor stays on its cell and so may show another item. References only
// change cells, so no count moves.
void SgList::reverseOrder()
{
    std::vector<SgList_Cell*> cells;
    for (SgList_Cell* cell = first_; cell; cell = cell->next())
        cells.push_back(cell);
    const std::size_t n = cells.size();
    for (std::size_t i = 0; i < n / 2; ++i) {
        SgObject* a = cells[i]->item();
        SgObject* b = cells[n - 1 - i]->swap(a);
        cells[i]->swap(b);
    }
}
