// The vertex search of polygon surfaces: finds the stored vertex that a new triangle corner
// coincides with (every coordinate strictly within 1e-6), so that triangles arriving one by one
// share their vertices.
//
// Vertices are grouped into regions: slabs (cells) across the box's longer horizontal axis, each
// split at the box centre's x. A corner only merges with a vertex of its own region, so two
// corners closer than the tolerance on either side of a cell or centre border stay apart. Inside a
// region the search is hashed on the coordinates, so its cost does not depend on the order in
// which the triangles arrive (rows of a height field sorted along x are as fast as a shuffle).
#pragma once

#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"

#include <cstdint>
#include <vector>

class PmPolygonVertexGrid {
public:
    /// Tolerance of the merge, per coordinate, strict.
    static constexpr double kMergeTolerance = 1e-6;

    /// One region for all vertices (the search of `AddStlPolygon`).
    PmPolygonVertexGrid();
    /// Slabs for a surface declared for `capacity` triangles over `box` (`cellCountFor` cells
    /// across the longer of the box's x and y extents, x on a tie).
    PmPolygonVertexGrid(int capacity, const SpBox& box);

    /// Cells for a capacity: one per thousand triangles, at least 10 and at most 10000.
    static int cellCountFor(int capacity);

    int cellCount() const { return cells; }
    /// 0: slabs across x, 1: across y.
    int axis() const { return slabAxis; }
    double cellSize() const { return size; }
    /// The slab of a point: (axis maximum - coordinate) / cell size truncated, clamped into
    /// [0, cell count - 1]; 0 when the cell size is 0 or the point is not a number.
    int cellOf(const double* p) const;

    /// The lowest-numbered vertex of p's region whose coordinates all lie within 1e-6 of p, or
    /// -1 when there is none. `vertices` is the table the filed numbers refer to.
    int find(const double* p, const SpCoord3* vertices) const;
    /// `find`, and when nothing is found files p as vertex `newNumber` and returns that: the
    /// caller appends p to its table when the answer is `newNumber`. Numbers must be filed in
    /// increasing order. A point with a coordinate that is not finite matches nothing and is
    /// not filed.
    int findOrInsert(const double* p, int newNumber, const SpCoord3* vertices);
    /// Files vertex `number` at p without searching (rebuilding the search for a table).
    void insert(int number, const double* p);
    /// Forgets every filed vertex (the regions stay).
    void clear();

private:
    struct Entry {
        std::uint32_t hash;
        std::int32_t vertex; // -1: empty slot
    };

    int regionOf(const double* p) const;
    static std::uint32_t recentSlotOf(const double* p);
    /// The table search; also hands back the hash of p's own cube for filing.
    int search(const double* p, const SpCoord3* vertices, int region, std::uint32_t& ownHash) const;
    void file(int number, int region, std::uint32_t ownHash);
    std::uint32_t hashOf(int region, std::int64_t qx, std::int64_t qy, std::int64_t qz) const;
    void grow();

    int cells = 1;
    int slabAxis = 0;
    double axisMax = 0.0;
    double size = 0.0;
    double centreX = 0.0;
    bool sliced = false;

    // The answer for a point never changes while vertices are only appended: a later vertex
    // has a higher number. Meshes repeat each shared corner bit for bit a few triangles apart,
    // so the last answers by exact coordinates save most searches of the table.
    struct Recent {
        double at[3];
        std::int32_t vertex; // -1: empty
    };

    std::vector<Entry> table; // open addressing, linear probing, power-of-two size
    std::vector<Recent> recent;
    std::vector<std::int32_t> regions; // region of each filed vertex, by vertex number
    std::size_t filed = 0;
};
