// A height grid made from lists of surfaces (a 2.5-D solid): for every cell of a rectangular
// area the highest, middle or lowest height at which a surface piece covers it, written to a
// grid file with a 1024-byte little-endian header, the heights as floats and one mask byte a
// cell.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <cstdint>
#include <vector>

class PmList;
class PmSurface;

class KQ_EXPORT PmOptSolid : public PmObject {
public:
    static constexpr int kMaxCells = 2048;
    static constexpr double kNoHeight = -1000000.0;

    PmOptSolid() = default;
    PmOptSolid(const PmOptSolid&) = delete;
    PmOptSolid& operator=(const PmOptSolid&) = delete;

    /// Cells of dx by dy from p1 (the lower corner; points below p1 are exchanged per
    /// coordinate), trunc(extent / size) + 1 in each direction, at most 2048. 1, or 0 (nothing
    /// changed) for a cell size that is not positive and finite or an extent that is not finite.
    int setAreaByPitch(const SpCoord3& p1, const SpCoord3& p2, double dx, double dy, double tolerance);
    /// nx by ny cells (each cut to 2048) over the corners: a count of 1 takes the full extent as
    /// the cell size, otherwise the extent / (count - 1). 1, or 0 for a count below 1 or an
    /// extent that is not finite.
    int setAreaByCount(const SpCoord3& p1, const SpCoord3& p2, int nx, int ny, double tolerance);
    void setHighest() { heightMode = 0; }
    void setMiddle() { heightMode = 1; }
    void setLowest() { heightMode = 2; }
    void useFloor(int on, double floorHeight = kNoHeight)
    {
        floorOn = on;
        floor = floorHeight;
    }

    /// Heights of every cell (x varying fastest); kNoHeight where nothing covered the cell.
    [[nodiscard]] const std::vector<float>& heights() const { return height; }
    [[nodiscard]] const std::vector<std::uint8_t>& cellMask() const { return mask; }
    /// Per cell, the index (from 0) of the item of the first list that last raised it, or -1.
    [[nodiscard]] const std::vector<int>& cellItems() const { return items; }
    [[nodiscard]] int cellsX() const { return nx; }
    [[nodiscard]] int cellsY() const { return ny; }
    [[nodiscard]] double cellSizeX() const { return dx; }
    [[nodiscard]] double cellSizeY() const { return dy; }
    [[nodiscard]] const double* area() const { return box; }

    /// Fills the grid from the surfaces of the lists (second and third may be null): the first
    /// and third keep the higher height of a cell, the second the lower.
    void build(const SpMat44* transform, PmList* first, PmList* second, PmList* third);
    /// `build`, unmarked cells filled, then the grid file written and the arrays released. 0,
    /// or -1 when the file cannot be created.
    int buildFile(const char* path, const SpMat44* transform, PmList* first, PmList* second, PmList* third);

protected:
    ~PmOptSolid() override = default;

private:
    struct Walk;
    void surface(Walk& walk, PmSurface* s);

    SpMat44 matrix;
    double box[6] = {};
    double dx = 0.0;
    double dy = 0.0;
    double tol = 0.0;
    int nx = 0;
    int ny = 0;
    int heightMode = 0;
    std::vector<float> height;
    std::vector<std::uint8_t> mask;
    std::vector<int> items;
    double floor = kNoHeight;
    int floorOn = 0;
};
