// Pools of reusable scratch blocks.
#include "kernel/values/SpAllocCtrl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Hands out scratch blocks from slots that outlive each use, so a repeated request needs no new
// memory once a free slot is large enough. sp_alloc and sp_realloc go through a slot's acquire,
// which marks and if need be grows it, while sp_free and free_all only clear the mark. Blocks are
// looked up by address, so after a growing sp_realloc the caller must use the returned pointer.
void* SpAllocBuffer::acquire(int n, int keep)
{
    if (inUse && keep == 0)
        std::printf("Warning : SpAlloc is used\n");
    inUse = 1;
    if (size >= n)
        return block;
    void* grown = std::malloc(n > 0 ? n : 1);
    // Old and new block exist side by side here because the copy needs both; only the old size is
    // copied, and the bytes beyond it are uninitialised.
    if (keep != 0 && block && grown)
        std::memcpy(grown, block, size);
    std::free(block);
    block = grown;
    size = grown ? n : 0;
    return block;
}

int SpAllocBuffer::release()
{
    if (!inUse)
        return 0;
    inUse = 0;
    return 1;
}

SpAllocCtrl::SpAllocCtrl(int n)
{
    if (n <= 0)
        return;
    slotCount = n;
    slots = new SpAllocBuffer*[n];
    for (int i = 0; i < n; ++i)
        slots[i] = new SpAllocBuffer;
}

SpAllocCtrl::~SpAllocCtrl()
{
    for (int i = 0; i < slotCount; ++i) {
        std::free(slots[i]->block);
        delete slots[i];
    }
    delete[] slots;
}

void* SpAllocCtrl::sp_alloc(int n)
{
    SpAllocBuffer* firstFree = nullptr;
    for (int i = 0; i < slotCount; ++i) {
        SpAllocBuffer* s = slots[i];
        if (s->inUse)
            continue;
        if (s->size >= n)
            return s->acquire(n, 0);
        if (!firstFree)
            firstFree = s;
    }
    if (firstFree)
        return firstFree->acquire(n, 0);
    // Only the slot pointers move to the longer table, so blocks already handed out keep their
    // addresses. With 2 slots in use the table grows to 6 and index 2 serves the request.
    auto** grown = new SpAllocBuffer*[slotCount + 4];
    for (int i = 0; i < slotCount; ++i)
        grown[i] = slots[i];
    for (int i = 0; i < 4; ++i)
        grown[slotCount + i] = new SpAllocBuffer;
    delete[] slots;
    slots = grown;
    slotCount += 4;
    return slots[slotCount - 4]->acquire(n, 0);
}

SpAllocBuffer* SpAllocCtrl::find(const void* p) const
{
    for (int i = 0; i < slotCount; ++i) {
        if (slots[i]->holds(p))
            return slots[i];
    }
    return nullptr;
}

void* SpAllocCtrl::sp_realloc(void* p, int n)
{
    // Null is filtered out before the search because an empty slot's block is null too and would
    // match.
    SpAllocBuffer* s = p ? find(p) : nullptr;
    if (!s) {
        std::printf("Warning : SpAllocCtrl::realloc Not Allocated (%p)\n", p);
        return sp_alloc(n);
    }
    return s->acquire(n, 1);
}

int SpAllocCtrl::sp_free(void* p)
{
    SpAllocBuffer* s = p ? find(p) : nullptr;
    if (!s) {
        std::printf("Warning : SpAllocCtrl::free Not Allocated (%p)\n", p);
        return 0;
    }
    s->release();
    return 1;
}

void SpAllocCtrl::free_all()
{
    for (int i = 0; i < slotCount; ++i)
        slots[i]->inUse = 0;
}

void SpAllocCtrl::print() const
{
    std::printf("SpAllocCtrl size : %d\n", slotCount);
    for (int i = 0; i < slotCount; ++i) {
        std::printf("%4d : USED %d : SIZE %d\n", i, slots[i]->inUse, slots[i]->size);
    }
}
