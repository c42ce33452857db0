// Rotary grid solid: columns along the rotary (X) axis, rows around it; each cell holds the
// outer radius of the material and a code, over one core radius common to all cells. Exchanged
// with the rotary cutting program as a ys4 file.
#pragma once

#include "core/sim/Op5Sol3.h"

struct Op5LineList;

/// Rotary solid. Row r stands at r * pitchY radians; minZ is the core radius, maxZ the largest
/// radius. It has no bottom array: the bottom of every cell is minZ.
class Op5Sol4 : public Op5Sol3 {
public:
    static constexpr std::int32_t kVersion = 4004;
    /// The older ys4 form stores heights this far below the radius.
    static constexpr float kOldFormRadiusShift = 100.0f;

    Op5Sol4();

    int AllocCells(bool clear) override;
    /// Writes the ys4 file (header, radii, codes).
    [[nodiscard]] int WriteSolidFile(const std::string& path) override;
    [[nodiscard]] int WriteText(const std::string& path) override;
    /// Reads a ys4 file; the older form is converted, its border dropped and its rows made to
    /// cover one full turn.
    [[nodiscard]] int ReadSolidFile(const std::string& path) override;
    [[nodiscard]] int ReadZMapFile(const std::string& path) override;
    float GetBottom(int col, int row) const override;
    void AddUpper(int col, int row, float z, int code) override;
    double GetVolume() const override;

    /// Triangles of the outer surface and end faces; appended after the table's triangles when
    /// `append`.
    [[nodiscard]] int CreatePolygon(Op5Pol& pol, int step, bool append);
    /// Triangles of this shell drawn against the following shell `next` of the same grid.
    [[nodiscard]] int CreateShellPolygon(Op5Pol& pol, const Op5Sol4& next, int step, bool append);
    /// Cells at or inside the core radius become empty at the core radius.
    void FitCore();
    /// 2n + 2 wire lines around and along the axis. Returns 1.
    int CreateWire(int n, Op5LineList& list) const;
};

/// The last row reached from `row` stepping by `dir` (cyclic, at most 20 steps) before the first
/// empty cell of `solid`; -1 when the cell itself or the first step is empty.
int FindMaterialEnd(int col, int row, int dir, const Op5Sol4& solid);
