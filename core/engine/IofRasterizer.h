// Software Z-buffer rasteriser of the Z-maps: triangles, polygons, fans and quad strips given
// vertex by vertex, scan-converted into a caller-owned float height buffer in which the higher
// value wins at every dot. Can restrict the work to every f-th row and/or column.
#pragma once

#include "core/engine/IofPoint.h"

#include <vector>

class IofRasterizer {
public:
    enum Mode { POLYGON = 1001, TRIANGLE_FAN = 1002, QUAD_STRIP = 1003, TRIANGLES = 1004 };
    enum Status { OVERFLOW = 1001, OK = 1002 };
    static constexpr int kMaxVertices = 33334;

    /// Dot (i, j) of the width x height buffer lies at (x0 + i pitch, y0 + j pitch).
    /// gridMode 0 full grid, 1 every f-th row, 2 every f-th column, 3 both.
    IofRasterizer(double pitch, double x0, double y0, float floor, int width, int height, float* buffer, int gridMode,
                  int f);
    ~IofRasterizer();

    IofRasterizer(const IofRasterizer&) = delete;
    IofRasterizer& operator=(const IofRasterizer&) = delete;

    void Begin(int mode);
    void Vertex(const double p[3]);
    void Vertex(const IofPoint3d& p)
    {
        const double v[3] = {p.x, p.y, p.z};
        Vertex(v);
    }
    void End();
    /// 1002 while all vertices could be stored, 1001 once one was dropped.
    int GetStatus() const { return m_nStatus; }
    /// Makes the buffer hold only the `count` rows from row `first` of the width x height
    /// grid, which stays as it was: the dots drawn are the same, and those that fall on other
    /// rows are left out and make Clipped() true.
    void SetRowWindow(int first, int count)
    {
        m_nRowFirst = first;
        m_nRowEnd = first + count;
    }
    /// As SetRowWindow, but the window's rows need not be filled beforehand: `spans` holds two
    /// ints a row, the first and the last dot of the row written so far (the first above the
    /// last while none is), and the floor is put into the dots of a row as a shape first reaches
    /// them. Only the dots within a row's span hold heights then; the others stand for the floor.
    void SetRowWindow(int first, int count, int* spans)
    {
        SetRowWindow(first, count);
        m_pSpans = spans;
    }
    /// Whether a dot fell outside the row window.
    bool Clipped() const { return m_bClipped; }

    float m_fFloor;

private:
    struct V {
        float x, y, z;
    };
    struct Grid {
        double xPitch, yPitch, xOrigin, yOrigin;
        int rowStart, rowStep; // buffer row of grid row k = rowStart + k * rowStep
        int colStart, colStep;
        int lastRow, lastCol;
    };
    struct Edge {
        bool valid;
        int r0, r1;
        float x0, z0, dx, dz;
        float X(int r) const { return x0 + static_cast<float>(r - r0) * dx; }
        float Z(int r) const { return z0 + static_cast<float>(r - r0) * dz; }
    };

    void DrawPrimitive(const V* const* v, int n);
    void DrawOnGrid(const V* const* v, int n, const Grid& g);
    bool RowRange(float lo, float hi, double origin, double pitch, int last, int& r0, int& r1) const;
    void SetupEdge(const V& a, const V& b, const Grid& g, Edge& e) const;
    void FillPair(const Edge& a, const Edge& b, const Grid& g);
    /// Makes a row's span of written dots reach from `first` to `last`, the floor put into the
    /// dots it gains.
    void WidenSpan(int* span, float* row, int first, int last) const;

    std::vector<V> m_store;
    int m_nMode = POLYGON;
    int m_nStatus = OK;
    double m_dPitch;
    double m_dCx, m_dCy;
    double m_dOx, m_dOy;
    int m_nWidth, m_nHeight;
    float* m_pBuffer;
    int m_nGridMode;
    int m_nGridPass = 1001;
    Grid m_grids[2];
    int m_nGrids = 1;
    int m_nRowFirst = 0;
    int m_nRowEnd;
    int* m_pSpans = nullptr;
    bool m_bClipped = false;
};
