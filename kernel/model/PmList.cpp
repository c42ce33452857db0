// The persistent list and the named list.
#include "kernel/model/PmList.h"

#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"

#include "platform/ByteWriter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// A deep copy holds duplicates, a shallow one shares the other list's items and adds its own
// reference to each. An item whose duplicate() answers null is left out, so a deep copy can be
// shorter. The cursor starts at the top, wherever the other list's stood.
PmList::PmList(const PmList* other, int deep) : PmObject(other)
{
    if (!other)
        return;
    for (const Cell* c = other->first_; c; c = c->next) {
        PmObject* item = deep ? c->item->duplicate() : c->item;
        if (item)
            appendLast(item);
    }
    cursor_ = first_;
}

PmList::~PmList()
{
    for (Cell* c = first_; c;) {
        Cell* next = c->next;
        c->item->unref();
        delete c;
        c = next;
    }
}

// Every insertion goes through here, which keeps first_, last_ and count_ in step; a null at means
// the front. The reference is taken per cell, so an object listed twice is held twice. The cursor
// is left to the caller.
PmList::Cell* PmList::insertAfter(Cell* at, PmObject* object)
{
    object->ref();
    Cell* cell = nullptr;
    if (!at) {
        cell = new Cell{first_, object};
        first_ = cell;
    } else {
        cell = new Cell{at->next, object};
        at->next = cell;
    }
    if (!cell->next)
        last_ = cell;
    ++count_;
    return cell;
}

PmList::Cell* PmList::lastCell() const
{
    return last_;
}

// Cells are linked forwards only, so this walks from the top. Null means the cell is the first
// one.
PmList::Cell* PmList::cellBefore(const Cell* cell) const
{
    Cell* before = nullptr;
    for (Cell* c = first_; c && c != cell; c = c->next)
        before = c;
    return before;
}

void PmList::unlink(Cell* cell)
{
    Cell* before = cellBefore(cell);
    if (before)
        before->next = cell->next;
    else
        first_ = cell->next;
    if (last_ == cell)
        last_ = before;
    // The cursor steps back: removing B from A, B, C leaves it on A, so next() reaches C. Removing
    // the first cell puts it on the new first one, or on null when the list is now empty.
    cursor_ = before ? before : first_;
    --count_;
    PmObject* item = cell->item;
    delete cell;
    // Released last, because this may destroy the object; by then the list no longer refers to it.
    item->unref();
}

// Inserts after the cursor, which is the end only if the cursor is there: with A, B, C and the
// cursor on A, adding X gives A, X, B, C. The cursor moves to the new item, so repeated calls keep
// their order.
int PmList::append(PmObject* object)
{
    if (!object)
        return 0;
    if (!cursor_)
        cursor_ = first_;
    cursor_ = insertAfter(cursor_, object);
    return 1;
}

int PmList::appendLast(PmObject* object)
{
    if (!object)
        return 0;
    Cell* cell = insertAfter(lastCell(), object);
    // Unlike append(), this leaves a set cursor where it is.
    if (!cursor_)
        cursor_ = first_ ? first_ : cell;
    return 1;
}

int PmList::insertTop(PmObject* object)
{
    if (!object)
        return 0;
    cursor_ = insertAfter(nullptr, object);
    return 1;
}

int PmList::appendFromList(PmList* other, int toEnd)
{
    if (!other || other->count_ == 0)
        return 0;
    if (toEnd && cursor_)
        cursor_ = lastCell();
    // Taken first, so that a list appended to itself ends.
    std::vector<PmObject*> items;
    for (Cell* c = other->first_; c; c = c->next)
        items.push_back(c->item);
    // The source list's cursor ends on its last item. When a list is appended to itself this also
    // moves the insertion point to the end.
    if (other->last_)
        other->cursor_ = other->last_;
    for (PmObject* item : items)
        append(item);
    return 1;
}

int PmList::top()
{
    cursor_ = first_;
    return first_ ? 1 : 0;
}

int PmList::next()
{
    // At the last item the cursor stays put, so a loop of top(), item() and next() ends with it
    // there.
    if (!cursor_ || !cursor_->next)
        return 0;
    cursor_ = cursor_->next;
    return 1;
}

PmObject* PmList::item() const
{
    return cursor_ ? cursor_->item : nullptr;
}

PmObject* PmList::nextItem() const
{
    return cursor_ && cursor_->next ? cursor_->next->item : nullptr;
}

PmObject* PmList::topItem() const
{
    return first_ ? first_->item : nullptr;
}

PmObject* PmList::lastItem() const
{
    return last_ ? last_->item : nullptr;
}

int PmList::isCurrentTop() const
{
    // An empty list answers 1, both cursor and first cell being null. isCurrentLast() does too,
    // since position -1 plus 1 equals the count 0.
    return cursor_ == first_ ? 1 : 0;
}

int PmList::isCurrentLast() const
{
    return getCurrentPos() + 1 == count_ ? 1 : 0;
}

int PmList::getCurrentPos() const
{
    if (!cursor_ || !first_)
        return -1;
    int index = 0;
    for (const Cell* c = first_; c && index < count_; c = c->next, ++index)
        if (c == cursor_)
            return index;
    return -1;
}

int PmList::current(int n)
{
    if (n < 0 || n >= count_)
        return 0;
    Cell* c = first_;
    for (int i = 0; c && i < n; ++i)
        c = c->next;
    if (!c)
        return 0;
    cursor_ = c;
    return 1;
}

// Compares addresses, not contents, and finds the first cell when an object is listed more than
// once.
PmList::Cell* PmList::cellOf(const PmObject* object) const
{
    Cell* c = first_;
    while (c && c->item != object)
        c = c->next;
    return c;
}

int PmList::current(PmObject* object)
{
    Cell* c = object ? cellOf(object) : nullptr;
    if (!c)
        return 0;
    cursor_ = c;
    return 1;
}

PmObject* PmList::searchItem(int typeId) const
{
    // Matches the exact type id, so an object of a derived class with its own id is passed over.
    // No reference is added for the caller.
    for (const Cell* c = first_; c; c = c->next)
        if (c->item->isA() == typeId)
            return c->item;
    return nullptr;
}

int PmList::remove()
{
    if (!cursor_)
        return 0;
    unlink(cursor_);
    return 1;
}

int PmList::remove(PmObject* object)
{
    Cell* c = object ? cellOf(object) : nullptr;
    if (!c)
        return 0;
    unlink(c);
    return 1;
}

// Removes the first match only. The cursor then stands on the item after it, or on null if the
// match was last, rather than on the one before as unlink() leaves it.
int PmList::removeOnCondition(Condition condition, void* data)
{
    if (!condition)
        return 0;
    for (Cell* c = first_; c; c = c->next) {
        if (!condition(c->item, data))
            continue;
        if (c == first_)
            return remove(c->item);
        Cell* after = c->next;
        unlink(c);
        cursor_ = after;
        return 1;
    }
    return 0;
}

int PmList::removeOnConditionWhileAtEnd(Condition condition, void* data)
{
    if (!condition)
        return 0;
    int removed = 0;
    for (Cell* c = first_; c;) {
        // Fetched before the test, since unlink() deletes the cell.
        Cell* next = c->next;
        if (condition(c->item, data)) {
            unlink(c);
            ++removed;
        }
        c = next;
    }
    // The cursor returns to the top even when nothing was removed.
    cursor_ = first_;
    return removed;
}

int PmList::swap(PmObject* object)
{
    if (!object || !cursor_)
        return 0;
    // The new object is held before the old one is released, so swapping an item for itself cannot
    // destroy it.
    object->ref();
    std::exchange(cursor_->item, object)->unref();
    return 1;
}

int PmList::countItem()
{
    int n = 0;
    for (const Cell* c = first_; c; c = c->next)
        ++n;
    // Also repairs the stored count, which savePart() relies on after comparing the two.
    count_ = n;
    return n;
}

void PmList::registerSave()
{
    // A list met again (shared, or holding itself) is not walked again.
    if (!hash_entity || hash_entity->identityOf(this) != 0)
        return;
    // The list registers itself before its items, so when it is met again further down, the test
    // above ends the recursion.
    PmObject::registerSave();
    for (Cell* c = first_; c; c = c->next)
        c->item->registerSave();
}

int PmList::savePart(PrFile* file)
{
    const int stored = count_;
    const int counted = countItem();
    if (counted != stored)
        std::printf("PmList count ERROR ! %d:%d\n", counted, stored);
    // Only references are stored, eight bytes an item: type id, then identity. Three items make 24
    // bytes; the objects themselves are not written here.
    platform::ByteWriter payload;
    payload.reserve(static_cast<std::size_t>(counted) * 8);
    for (const Cell* c = first_; c; c = c->next) {
        payload.i32(c->item->isA());
        payload.i32(hash_entity ? static_cast<std::int32_t>(hash_entity->identityOf(c->item)) : 0);
    }
    return file->writeChunk(kTypeId, static_cast<int>(payload.size()), payload.data().data());
}

int PmList::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kTypeId);
    if (length < 0)
        return 0;
    // Identities cannot be resolved without the table, but the chunk is still skipped so that
    // reading can go on after it.
    if (!hash_entity) {
        file->skip(length);
        return 0;
    }
    const int end = file->tell() + static_cast<int>(std::min<std::int64_t>(length, file->left()));
    // A length of 20 gives two pairs; the four bytes left over are passed by the seek below.
    for (int pair = 0; pair < length / 8; ++pair) {
        std::int32_t typeId = 0, identity = 0;
        if (!file->readInt(typeId) || !file->readInt(identity))
            break;
        append(hash_entity->resolve(static_cast<std::uint32_t>(identity), typeId));
    }
    file->seek(end, 0); // past an odd tail of the chunk
    return 1;
}

PmObject* PmList::duplicate() const
{
    return new PmList(this, 1);
}

// Exchanges items between cells, so cells, reference counts and the cursor's position stay as they
// are, though the cursor may now show another item. Equal items can change their relative order.
// The time grows with the square of the count.
void PmList::exchangeSort(Compare compare, int answer)
{
    if (!compare)
        return;
    for (Cell* p = first_; p; p = p->next)
        for (Cell* q = p->next; q; q = q->next)
            if (compare(p->item, q->item) == answer)
                std::swap(p->item, q->item);
}

void PmList::assendsortByfunction(Compare compare)
{
    // compare must answer exactly 1 for a pair to be exchanged; other positive values count as in
    // order. The descending sort needs exactly -1 in the same way.
    exchangeSort(compare, 1);
}

void PmList::desendsortByfunction(Compare compare)
{
    exchangeSort(compare, -1);
}

PmListTag::PmListTag(const char* name) : name_(name) { }

PmListTag::PmListTag(const PmListTag* other, int deep) : PmList(other, deep), name_(other ? other->name_ : SpString())
{
}

int PmListTag::savePart(PrFile* file)
{
    const int list = PmList::savePart(file);
    const int own = saveTextChunk(file, kTypeId, name_);
    return list && own ? 1 : 0;
}

int PmListTag::loadPart(PrFile* file)
{
    // The answer is not used: the list part can answer 0 with its chunk skipped, and the name can
    // still be read.
    PmList::loadPart(file);
    return loadTextChunk(file, kTypeId, name_);
}

PmObject* PmListTag::duplicate() const
{
    return new PmListTag(this, 1);
}

// Searches list and the lists nested in it, using a stack instead of recursion. The starting list
// itself is not compared with target, so asking whether a list reaches itself is true only if it
// is held somewhere inside.
bool pmListReaches(PmList* list, const PmObject* target, const PmHeldLists& held)
{
    if (list == nullptr)
        return false;
    std::vector<PmList*> pending{list};
    std::unordered_set<const PmList*> seen{list};
    std::vector<PmList*> inner;
    while (!pending.empty()) {
        PmList* l = pending.back();
        pending.pop_back();
        // The position is noted before the items are collected and put back afterwards, so the
        // search leaves a set cursor unchanged. -1 means there was none to restore.
        const int saved = l->getCurrentPos();
        const std::vector<PmObject*> items = pmListItems<PmObject>(l);
        if (saved >= 0)
            l->current(saved);
        for (PmObject* item : items) {
            if (item == target)
                return true;
            inner.clear();
            if (auto* asList = dynamic_cast<PmList*>(item))
                inner.push_back(asList);
            // The optional callback adds lists that an item holds in some way other than being a
            // list itself.
            if (held)
                held(item, inner);
            for (PmList* i : inner)
                if (i != nullptr && seen.insert(i).second)
                    pending.push_back(i);
        }
    }
    return false;
}
