// Small records and hooks shared around the evaluation core: growable arrays of byte rows and
// grids of separately allocated cells (rows and columns split by duplication), the
// tolerance-aware sort of parameter lists, the exchange of u and w in a patch grid, and three
// hooks (a silent message sink, the cancel-flag poll, an empty debug display).
#pragma once

#include "kernel/KqExport.h"

/// rows x rowSize bytes in one zero-filled block.
struct pm_array1 {
    int rows;
    int rowSize;
    unsigned char* data;
};

/// rows x columns cells of cellSize bytes, each its own zero-filled block.
struct pm_array2 {
    int rows;
    int columns;
    int cellSize;
    void** cells;
};

/// New record, or null (nothing left allocated) when memory runs out or a count is not
/// positive.
pm_array1* pm_array1__new(int rows, int rowSize);
/// Row i, or null outside the array.
void* pm_array1__get(pm_array1* a, int i);
void pm_array1__free(pm_array1* a);
/// Inserts a copy of row k after it: the new block, or null (array unchanged) when k lies
/// outside the array or memory runs out.
void* pm_array1__duplicate_a_row(pm_array1* a, int k);
int pm_array1__count(const pm_array1* a);
/// Removes rows k .. k + m - 1: the new block, or null (array unchanged) for a single-row
/// array, rows outside it or no memory.
void* pm_array1__remove_rows(pm_array1* a, int k, int m);

/// New grid, or null for counts that are not positive or no memory.
pm_array2* pm_array2__new(int rows, int columns, int cellSize);
/// The cell's address; outside the grid a message and null.
void* pm_array2__get(pm_array2* a, int row, int column);
/// Frees every cell, the table and the record; null is accepted.
void pm_array2__free(pm_array2* a);
/// Inserts after row (column) k a copy of it in new cells: the new table, or null (grid
/// unchanged) with a message for a bad k, or without one when memory runs out.
void** pm_array2__duplicate_a_row(pm_array2* a, int k);
void** pm_array2__duplicate_a_column(pm_array2* a, int k);
int pm_array2__rows(const pm_array2* a);
int pm_array2__columns(const pm_array2* a);
/// A deep copy, or null (with a message for a null grid).
pm_array2* pm_array2__duplicate(const pm_array2* a);

/// Sorts an array of doubles (an `SpArrayD`) in place at construction: direction 1 ascending,
/// 0 descending; values within 1e-6 of each other count as equal. Owns nothing.
class KQ_EXPORT ParamSortPack {
public:
    template <class DoubleArray>
    ParamSortPack(DoubleArray& values, int direction) : ParamSortPack(values.arraySize(), values.data, direction)
    {
    }
    ParamSortPack(int count, double* values, int direction);
    void sort();

private:
    int count;
    double* values;
    int (*compare)(const void*, const void*);
};

/// out = the grid with u and w exchanged: npw x npu patches of nw x nu points (orders up to
/// 16 per direction). The knot arrays are not read. 0, or -1 for orders beyond 16.
int pm_bezier_patch__gather_patches(const double* p, int nu, int nw, int npu, int npw, const double* knotsU,
                                    const double* knotsW, double* out);

/// Message sink that prints nothing; returns 0.
int pm_message__discard(const char* format, ...);
/// The global cancel flag.
int pm_interrupt__is_stop();
/// Debug display hook: does nothing.
void pm_debug__show_object(const void* object, int colour, int flag);
