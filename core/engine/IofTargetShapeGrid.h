// The faces of a target filed by their XY boxes in a uniform grid, so that a box query over a
// small part of a large model reads the faces near the box rather than every face.
#pragma once

#include "core/engine/IofTargetMesh.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class IofTargetShapeGrid {
public:
    /// Files `faces`; a face's ordinal is its place in the vector. `faces` must outlive the grid
    /// unchanged (the boxes are read once, here). The filing runs on up to `threads` threads
    /// and is the same on any number.
    explicit IofTargetShapeGrid(std::vector<IofFace*> faces, int threads = 1);

    std::size_t FaceCount() const { return m_faces.size(); }
    IofFace* Face(std::uint32_t ordinal) const { return m_faces[ordinal]; }

    /// Marks in `marks` (one bit an ordinal, resized and cleared here) every face filed in a
    /// cell that the XY of `box` (min x, y, z, max x, y, z) meets: every face whose box meets
    /// it, and some whose box only comes near. False, and nothing marked, where the box covers
    /// so much of the grid that reading every face is quicker.
    [[nodiscard]] bool MarkCandidates(const double box[6], std::vector<std::uint64_t>& marks) const;

private:
    /// The cell column (or row) of coordinate v on an axis starting at `origin`, clamped to
    /// [0, cells - 1]; a non-finite v takes cell 0. Monotone in v, so a face and a box that
    /// overlap on the axis share a cell.
    static int CellOf(double v, double origin, double cellSize, int cells);

    std::vector<IofFace*> m_faces;
    double m_origin[2] = {0.0, 0.0};
    double m_cellSize[2] = {1.0, 1.0};
    int m_cells[2] = {1, 1};
    /// Faces of cell (ix, iy) are m_items[m_start[c] .. m_start[c + 1]), c = iy * nx + ix.
    std::vector<std::uint32_t> m_start;
    std::unique_ptr<std::uint32_t[]> m_items;
    /// Faces over so many cells that filing them in each costs more than trying them always.
    std::vector<std::uint32_t> m_wide;
};
