// A singly linked list of object references with one cursor: the form in which igesconv hands
// out its results. Each cell holds one reference on its item.
#pragma once

#include "iges/base/SgObject.h"

class SgList_Cell {
public:
    explicit SgList_Cell(SgObject* item) : item_(item) { }
    /// Sets the successor and returns this cell.
    SgList_Cell* link(SgList_Cell* next)
    {
        next_ = next;
        return this;
    }
    /// Puts a new item into the cell and returns the old one; reference counts are untouched.
    SgObject* swap(SgObject* item)
    {
        SgObject* old = item_;
        item_ = item;
        return old;
    }
    SgObject* item() const { return item_; }
    SgList_Cell* next() const { return next_; }

private:
    SgList_Cell* next_ = nullptr;
    SgObject* item_;
};

class SgList : public SgObject {
public:
    SgList() = default;
    SgList(const SgList&) = delete;
    SgList& operator=(const SgList&) = delete;
    ~SgList() override;
    virtual int isLegal() const { return 1; }

    /// Inserts after the cursor (at the end while nobody moves the cursor) and moves the cursor
    /// to the new cell. 0 for a null object, else 1.
    int append(SgObject* object);
    /// Appends at the end of the list, wherever the cursor stands; the cursor moves there.
    int appendLast(SgObject* object);
    /// Inserts in front and moves the cursor there. 0 for a null object, else 1.
    int insertTop(SgObject* object);
    /// Cursor to the first cell; 1 when the list is not empty.
    int top();
    /// Cursor to the next cell; 0 (cursor unchanged) at the end or with no cursor.
    int next();
    SgObject* item() const;
    SgObject* nextItem() const;
    SgObject* topItem() const;
    /// Removes the cursor's cell; the cursor moves to the predecessor (or the new first cell).
    int remove();
    /// Replaces the cursor's item. 0 for a null object or an unset cursor.
    int swap(SgObject* object);
    int countItem() const;
    void reverseOrder();
    SgList_Cell* getTop() const { return first_; }
    SgList_Cell* getCurrent() const { return cursor_; }

private:
    SgList_Cell* first_ = nullptr;
    SgList_Cell* cursor_ = nullptr;
};
