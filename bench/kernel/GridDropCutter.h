// The yardstick of the exact heights: an exact drop-cutter for flat, ball and corner-radius tools
// that files the triangles in a uniform XY grid of square cells about the tool's size (each
// triangle in every cell its XY box meets) and tries each dot only against the triangles of the
// cells under the tool's disc. Built once, then read by any number of threads.
#pragma once

#include <cstdint>
#include <vector>

class GridDropCutter {
public:
    /// The height of a dot where the tool touches nothing (the tests' oracle says the same).
    static constexpr double kNoDrop = -1e9;

    /// `tris`: nine coordinates a triangle; rb and r the tool's flat and corner radius (a ball:
    /// rb = 0; a flat end: r = 0). `cellMm` the cells' side, by default the tool's radius.
    GridDropCutter(const std::vector<double>& tris, double rb, double r, double cellMm = 0);

    /// The height of the tool's reference point (its corner circle's centre: the tip plus r)
    /// standing over (x, y) on the triangles, or kNoDrop. Allocates nothing.
    double drop(double x, double y) const;

    /// drop() of the dots (x0 + i pitch, y0 + j pitch), i < nx, j < ny, into out[j nx + i], the
    /// rows shared out over `threads` threads (at least one).
    void dropGrid(double x0, double y0, double pitch, int nx, int ny, double* out, int threads) const;

    double cellSize() const { return m_cell; }

private:
    /// A triangle with what its contacts need, corners counter-clockwise seen from above.
    struct Tri {
        double x[3], y[3], z[3];
        // Side k runs from corner k to corner k + 1: its XY unit direction, XY length (0 for a
        // vertical or vanishing side) and rise per millimetre of XY length.
        double ex[3], ey[3], len[3], slope[3];
        // The upward unit normal and the XY downhill unit direction; no facet contact when the
        // triangle stands vertical or has no area.
        double nx, ny, nz, ux, uy;
        bool facet;
    };
    /// A triangle as its cells list it: its XY box and highest corner rounded outward, and the
    /// first cell its box meets (a dot tries it in one cell only).
    struct Entry {
        float x0, y0, x1, y1, top;
        std::int32_t tri, i0, j0;
    };

    /// Whether the tool rises more than `gap` at the horizontal distance sqrt(d2) from its axis.
    bool canRise(double d2, double gap) const;
    double dropOnTri(const Tri& t, double qx, double qy, double best) const;
    double sideContact(double slope, double len, double za, double s, double w) const;
    int cellIndex(double v, double origin, int n) const;

    double m_rb, m_r, m_reach, m_reach2, m_cell;
    double m_x0 = 0, m_y0 = 0;
    int m_nx = 0, m_ny = 0;
    std::vector<Tri> m_tris;
    std::vector<std::int32_t> m_cellStart; // entries of cell c: m_entries[m_cellStart[c] .. m_cellStart[c + 1])
    std::vector<Entry> m_entries;          // each cell's highest first
};
