// Byte-row arrays, cell grids, the parameter sort and the grid exchange of u and w.
#include "kernel/evalcore/PmArray.h"

#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/evalcore/PmTolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Manages two malloc-based containers and reorders parameters and patches. pm_array1 keeps its
// rows in one block, while pm_array2 keeps a table of pointers to separately allocated cells.
// Operations that change the size build the new block or table first and swap it in only when
// complete, so a failed allocation leaves the array as it was. They also make row pointers of
// pm_array1 stale, but cell pointers of pm_array2 stay valid because only the table is replaced.
int ascending(const void* a, const void* b)
{
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    // Values closer than kPmParamTol count as equal, and qsort may leave equal values in either
    // order.
    if (std::fabs(x - y) < kPmParamTol)
        return 0;
    return y > x ? -1 : 1;
}

int descending(const void* a, const void* b)
{
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    if (std::fabs(x - y) < kPmParamTol)
        return 0;
    return y > x ? 1 : -1;
}

// A size of 0 still allocates one byte, since calloc may return null for zero bytes and the
// callers take null as out of memory.
void* newCell(int size, const void* copyOf)
{
    void* cell = std::calloc(1, static_cast<size_t>(size > 0 ? size : 1));
    if (cell != nullptr && copyOf != nullptr)
        std::memcpy(cell, copyOf, static_cast<size_t>(size));
    return cell;
}

} // namespace

pm_array1* pm_array1__new(int rows, int rowSize)
{
    if (rows <= 0 || rowSize <= 0)
        return nullptr;
    auto* a = static_cast<pm_array1*>(std::malloc(sizeof(pm_array1)));
    if (a == nullptr)
        return nullptr;
    a->data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(rows), static_cast<size_t>(rowSize)));
    if (a->data == nullptr) {
        std::free(a);
        return nullptr;
    }
    a->rows = rows;
    a->rowSize = rowSize;
    return a;
}

void* pm_array1__get(pm_array1* a, int i)
{
    if (i < 0 || i >= a->rows)
        return nullptr;
    // Points into the array's own block; fetch it again after duplicating or removing rows, which
    // free that block.
    return a->data + static_cast<size_t>(i) * a->rowSize;
}

void pm_array1__free(pm_array1* a)
{
    if (a == nullptr)
        return;
    std::free(a->data);
    std::free(a);
}

// Copies rows 0 to k, then row k again with all that follow: with k = 1, A B C D becomes A B B C
// D. Returns the start of the new block, not the new row.
void* pm_array1__duplicate_a_row(pm_array1* a, int k)
{
    if (k < 0 || k >= a->rows)
        return nullptr;
    const size_t row = static_cast<size_t>(a->rowSize);
    auto* data = static_cast<unsigned char*>(std::malloc((a->rows + 1) * row));
    if (data == nullptr)
        return nullptr;
    std::memcpy(data, a->data, (k + 1) * row);
    std::memcpy(data + (k + 1) * row, a->data + k * row, (a->rows - k) * row);
    std::free(a->data);
    a->data = data;
    ++a->rows;
    return data;
}

int pm_array1__count(const pm_array1* a)
{
    return a->rows;
}

void* pm_array1__remove_rows(pm_array1* a, int k, int m)
{
    // At least one row has to remain, so removing all of them is refused.
    if (a->rows <= 1 || k < 0 || m < 1 || k + m > a->rows || m >= a->rows)
        return nullptr;
    const size_t row = static_cast<size_t>(a->rowSize);
    auto* data = static_cast<unsigned char*>(std::malloc((a->rows - m) * row));
    if (data == nullptr)
        return nullptr;
    std::memcpy(data, a->data, k * row);
    // With 5 rows, k = 1 and m = 2, row 0 is kept and rows 3 and 4 move to slots 1 and 2.
    std::memcpy(data + k * row, a->data + (k + m) * row, (a->rows - k - m) * row);
    std::free(a->data);
    a->data = data;
    a->rows -= m;
    return data;
}

pm_array2* pm_array2__new(int rows, int columns, int cellSize)
{
    if (rows <= 0 || columns <= 0)
        return nullptr;
    auto* a = static_cast<pm_array2*>(std::calloc(1, sizeof(pm_array2)));
    if (a == nullptr)
        return nullptr;
    a->cells = static_cast<void**>(std::calloc(static_cast<size_t>(rows) * columns, sizeof(void*)));
    a->rows = rows;
    a->columns = columns;
    a->cellSize = cellSize;
    if (a->cells == nullptr) {
        std::free(a);
        return nullptr;
    }
    for (int i = 0; i < rows * columns; ++i) {
        a->cells[i] = newCell(cellSize, nullptr);
        if (a->cells[i] == nullptr) {
            // Works on a half-filled grid: calloc left the remaining entries null, and free
            // ignores null.
            pm_array2__free(a);
            return nullptr;
        }
    }
    return a;
}

void* pm_array2__get(pm_array2* a, int row, int column)
{
    if (row < 0 || row >= a->rows || column < 0 || column >= a->columns) {
        std::printf("pm_array2__get : NG parameter !!\n");
        return nullptr;
    }
    // Cells are stored row by row: in a grid of 4 columns, row 2, column 1 is entry 9.
    return a->cells[row * a->columns + column];
}

void pm_array2__free(pm_array2* a)
{
    if (a == nullptr)
        return;
    if (a->cells != nullptr) {
        for (int i = 0; i < a->rows * a->columns; ++i)
            std::free(a->cells[i]);
        std::free(a->cells);
    }
    std::free(a);
}

void** pm_array2__duplicate_a_row(pm_array2* a, int k)
{
    if (k < 0 || k >= a->rows) {
        std::printf("Error !! pm_array2__duplicate_a_row() row_no=%d\n", k);
        return nullptr;
    }
    const int cols = a->columns;
    auto** table = static_cast<void**>(std::malloc(sizeof(void*) * (a->rows + 1) * cols));
    if (table == nullptr)
        return nullptr;
    // The new cells come first because they are the last thing that can fail; the existing
    // pointers are moved over only afterwards.
    for (int j = 0; j < cols; ++j) {
        table[(k + 1) * cols + j] = newCell(a->cellSize, a->cells[k * cols + j]);
        if (table[(k + 1) * cols + j] == nullptr) {
            // Frees just the copies made so far; the original cells still belong to the array.
            for (int q = 0; q < j; ++q)
                std::free(table[(k + 1) * cols + q]);
            std::free(table);
            return nullptr;
        }
    }
    for (int i = 0; i < a->rows; ++i) {
        // Rows after k move down by one: with k = 1, row 2 goes to 3 and slot 2 holds the copies.
        const int to = i <= k ? i : i + 1;
        std::memcpy(table + to * cols, a->cells + i * cols, sizeof(void*) * cols);
    }
    std::free(a->cells);
    a->cells = table;
    ++a->rows;
    return table;
}

void** pm_array2__duplicate_a_column(pm_array2* a, int k)
{
    if (k < 0 || k >= a->columns) {
        std::printf("Error !! pm_array2__duplicate_a_column() column_no=%d\n", k);
        return nullptr;
    }
    // The new table has a wider stride. For a 2 x 3 grid and k = 0 it is 4, so the copies land in
    // entries 1 and 5, and the old last cell moves from 5 to 7.
    const int cols = a->columns + 1;
    auto** table = static_cast<void**>(std::malloc(sizeof(void*) * a->rows * cols));
    if (table == nullptr)
        return nullptr;
    for (int i = 0; i < a->rows; ++i) {
        table[i * cols + k + 1] = newCell(a->cellSize, a->cells[i * a->columns + k]);
        if (table[i * cols + k + 1] == nullptr) {
            for (int q = 0; q < i; ++q)
                std::free(table[q * cols + k + 1]);
            std::free(table);
            return nullptr;
        }
        for (int j = 0; j < a->columns; ++j)
            table[i * cols + (j <= k ? j : j + 1)] = a->cells[i * a->columns + j];
    }
    std::free(a->cells);
    a->cells = table;
    ++a->columns;
    return table;
}

int pm_array2__rows(const pm_array2* a)
{
    return a->rows;
}
int pm_array2__columns(const pm_array2* a)
{
    return a->columns;
}

// A deep copy: the cells are allocated anew, so both grids are freed separately.
pm_array2* pm_array2__duplicate(const pm_array2* a)
{
    if (a == nullptr || a->cells == nullptr) {
        std::printf("Error !! pm_array2__duplicate\n");
        return nullptr;
    }
    pm_array2* copy = pm_array2__new(a->rows, a->columns, a->cellSize);
    if (copy == nullptr)
        return nullptr;
    for (int i = 0; i < a->rows * a->columns; ++i) {
        std::memcpy(copy->cells[i], a->cells[i], static_cast<size_t>(a->cellSize));
    }
    return copy;
}

// Sorts the caller's array in place on construction; a direction of 1 means ascending, other
// values descending.
ParamSortPack::ParamSortPack(int n, double* v, int direction) :
    count(n), values(v), compare(direction == 1 ? ascending : descending)
{
    sort();
}

void ParamSortPack::sort()
{
    if (count > 1)
        std::qsort(values, static_cast<size_t>(count), sizeof(double), compare);
}

int pm_bezier_patch__gather_patches(const double* p, int nu, int nw, int npu, int npw, const double* /*knotsU*/,
                                    const double* /*knotsW*/, double* out)
{
    // The order limit keeps a patch within the fixed-size block below.
    if (nu < 1 || nw < 1 || nu > kPatchMaxOrder || nw > kPatchMaxOrder)
        return -1;
    const int size = 3 * nu * nw;
    double block[3 * kPatchMaxOrder * kPatchMaxOrder];
    double* to = out;
    for (int j = 0; j < npw; ++j) {
        for (int i = 0; i < npu; ++i) {
            // Input patches run along w first, output patches along u first. With npu = 2 and npw
            // = 3 they are read in the order 0, 3, 1, 4, 2, 5, and each net is transposed too. out
            // must not overlap p, or patches would be overwritten before they are read.
            pm_bezier_patch__transpose(p + static_cast<long>(i * npw + j) * size, nu, nw, block);
            std::copy(block, block + size, to);
            to += size;
        }
    }
    return 0;
}

// Takes printf-style arguments and prints nothing; the caller still evaluates them.
int pm_message__discard(const char* /*format*/, ...)
{
    return 0;
}

int pm_interrupt__is_stop()
{
    return PmInterrupt::IsStop();
}

void pm_debug__show_object(const void* /*object*/, int /*colour*/, int /*flag*/) { }
