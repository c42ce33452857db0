// Multi-segment grid solid of index jobs: each cell holds an ordered list of surface points that
// bound any number of material segments along Z. It also holds the working set that a cut body
// is rasterised into before it is intersected with the solid. Files with the extension ys5.
#pragma once

#include "core/sim/Op5Sol3.h"

#include <cstdint>
#include <vector>

/// One surface point of a cell: 8 bytes in memory and in files.
struct Op5Point {
    std::int32_t code = 0;
    float z = 0.0f;
    friend bool operator==(const Op5Point&, const Op5Point&) = default;
};

/// Multi-segment solid. A cell's points are sorted by descending z and come in pairs (upper end,
/// lower end of a segment). It has no top, bottom or code arrays.
class Op5Sol5N : public Op5Sol3 {
public:
    static constexpr std::int32_t kFileVersion = 4100;
    /// Per-cell limits of the fixed work buffers (16-bit counts).
    static constexpr int kMaxTempPoints = 32767;
    static constexpr int kMaxCheckedPoints = 8192;
    static constexpr int kMaxMergedPoints = 8192;
    static constexpr int kMaxWidenPoints = 16384;
    static constexpr int kMaxDilatePoints = 8192;

    explicit Op5Sol5N(bool ownsLists);
    ~Op5Sol5N() override;

    std::int64_t GetFileSize() const override;
    int AllocCells(bool clear) override;
    void FreeCells() override;
    /// Writes the ys5 file; sets version 4100 first.
    [[nodiscard]] int WriteSolidFile(const std::string& path) override;
    /// Not meaningful without top and code arrays: returns 0.
    [[nodiscard]] int WriteZMapFile(const std::string& path) override;
    [[nodiscard]] int WriteText(const std::string& path) override;
    /// Reads a ys5 file (current or older form). 0 when its counts do not fit its size.
    [[nodiscard]] int ReadSolidFile(const std::string& path) override;
    /// Every cell gets the two points (code, top) and (code, base level).
    [[nodiscard]] int ReadZMapFile(const std::string& path) override;
    float GetTop(int col, int row) const override;
    float GetBottom(int col, int row) const override;
    /// The cell's point count.
    int GetCellState(int col, int row) const override;
    /// Inserts (code, z) into the cell's working list.
    void AddUpper(int col, int row, float z, int code) override;
    /// Inserts (-code, z) into the cell's working list.
    void AddLower(int col, int row, float z, int code) override;
    double GetVolume() const override;
    int AndCodes(int mask) override;
    int ReplaceCodes(int value) override;
    /// Gives cell `index` a fresh list of n points (kept when n equals the count and a list
    /// exists). Returns 1.
    int SetPointCount(int index, int n);

    void UpdateZRange();
    /// Fills isolated empty interior cells from their four neighbours; returns the number of
    /// empty cells whose neighbours held equal counts.
    int FillHoles();

    // ---- working set and merging ------------------------------------------------------------
    void AllocTempSolid();
    void CheckTempSolid(double widen);
    void MergeTempSolid();
    void ReleaseTempSolid();
    /// Over the up to eight neighbours: those with a working point within 0.1 of z1 minus those
    /// with one within 0.1 of z2.
    int CountNeighbourHits(int col, int row, double z1, double z2) const;
    /// Grows every segment by pitchX * factor at both ends and joins segments that then touch.
    void Widen(double factor);
    /// Fills `target` with the union of every cell's 3 x 3 neighbourhood, one cell larger on
    /// every side. 0 when the target cannot allocate.
    int Dilate(Op5Sol5N& target) const;
    /// Converts to a single-segment solid moved by the matrix's translation.
    int ToOp5Sol3(Op5Sol3& target, const double m[16]) const;

    // ---- polygons ---------------------------------------------------------------------------
    [[nodiscard]] int CreatePolygon(Op5Pol& pol);
    void SimplifyBorders();

    [[nodiscard]] bool ownsLists() const { return ownsLists_; }
    [[nodiscard]] int pointCount(int cell) const { return count[std::size_t(cell)]; }
    [[nodiscard]] Op5Point* pointsOf(int cell) { return lists[std::size_t(cell)].data(); }
    [[nodiscard]] const Op5Point* pointsOf(int cell) const { return lists[std::size_t(cell)].data(); }
    [[nodiscard]] int tempCountOf(int cell) const { return tempCount[std::size_t(cell)]; }
    [[nodiscard]] const Op5Point* tempPointsOf(int cell) const { return tempLists[std::size_t(cell)].data(); }

    std::vector<std::int16_t> count;
    std::vector<std::vector<Op5Point>> lists;

private:
    void insertWorkingPoint(int col, int row, float z, int code);

    bool ownsLists_;
    std::vector<std::int16_t> tempCount;
    std::vector<std::uint16_t> tempCapacity;
    std::vector<std::vector<Op5Point>> tempLists;
};

/// Where a new working point goes in a list sorted by descending z: its index, -1 for a
/// duplicate (ignore it) or -2 when it cancelled an opposite point, which has been removed.
int InsertTempPoint(int count, Op5Point* list, float z, int code, float tol);

/// Simplifies a border cell against its inner neighbour; returns the new count.
int SimplifyBorderCell(int count, Op5Point* points, int neighbourCount, const Op5Point* neighbourPoints);
