// A pool of reusable scratch blocks for the free-form modules: a block is taken with
// `sp_alloc`, handed back with `sp_free` and kept for the next call; blocks only ever grow.
// Misuse (a block taken twice, an unknown pointer) is reported on standard output and
// tolerated. A pool owns its slots and cannot be copied. Not re-entrant.
#pragma once

#include "kernel/KqExport.h"

/// One slot of the pool.
struct SpAllocBuffer {
    int size = 0;  ///< byte size of the current block, 0 when none
    int inUse = 0; ///< 1 while the block is handed out
    void* block = nullptr;

    /// Marks the slot in use and returns a block of at least n bytes, copying the old content
    /// into a larger block when keep is non-zero; warns when the slot is in use and keep is 0.
    void* acquire(int n, int keep);
    /// 1 and marked free when in use, else 0.
    int release();
    /// 1 when p is this slot's block.
    int holds(const void* p) const { return p == block ? 1 : 0; }
};

class KQ_EXPORT SpAllocCtrl {
public:
    SpAllocCtrl() = default;
    /// n empty slots (none when n is not positive).
    explicit SpAllocCtrl(int n);
    ~SpAllocCtrl();
    SpAllocCtrl(const SpAllocCtrl&) = delete;
    SpAllocCtrl& operator=(const SpAllocCtrl&) = delete;

    /// A block of at least n bytes, marked in use: the first free slot large enough, else the
    /// first free slot grown to n, else the first of four new slots.
    void* sp_alloc(int n);
    /// Grows the slot holding p to at least n bytes keeping its content; an unknown p warns and
    /// is treated as `sp_alloc`(n).
    void* sp_realloc(void* p, int n);
    /// Marks the slot holding p free (the block is kept): 1, or 0 with a warning for an unknown
    /// p.
    int sp_free(void* p);
    /// Marks every slot free.
    void free_all();
    /// Writes the slot table to standard output.
    void print() const;

    int slotCount = 0;
    SpAllocBuffer** slots = nullptr;

private:
    SpAllocBuffer* find(const void* p) const;
};
