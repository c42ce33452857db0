// Triangle table of the grid solids: what the view draws and what the merge rasterises back
// into a grid. Triangles live in fixed blocks of 65536 so a table of millions never moves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Op5Sol3;
class Op5Sol5N;

struct Op5Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

/// One stored triangle: cell code, three vertices, unit normal.
struct Op5Triangle {
    std::int32_t code = 0;
    Op5Vertex p[3];
    Op5Vertex normal;
};

/// A builder's working corner: position and cell code.
struct Op5Corner {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::uint8_t code = 0;
};

class Op5Pol {
public:
    static constexpr int kBlockSize = 65536;
    /// Edges shorter than this (|dx| + |dy| + |dz|) make a triangle degenerate.
    static constexpr float kMinEdge = 0.001f;

    Op5Pol() = default;
    Op5Pol(const Op5Pol&) = delete;
    Op5Pol& operator=(const Op5Pol&) = delete;

    /// Empties the table and allocates ceil(n / 65536) fresh blocks. 0 on allocation failure.
    int Reserve(int n);
    int EnsureCapacity(std::int64_t n);
    int ReallocTable(int blocks);
    /// -1 when the table cannot grow, 0 for a degenerate triangle, else 1.
    int AddTriangle(int code, const Op5Vertex& p, const Op5Vertex& q, const Op5Vertex& r);
    void Release();
    /// Applies the row-vector matrix m (translation in m[12..14]) to vertices and normals.
    void Transform(const double m[16]);
    /// (min x, min y, min z, max x, max y, max z); 0 when empty.
    int GetBox(double box[6]) const;

    /// Rasterises every triangle into the solid's cells at the given pitch. Returns 1.
    int Rasterise(Op5Sol3& solid, double pitch) const;
    /// Sizes an empty solid around the table (one cell of margin) and rasterises into it.
    int MakeSolid(Op5Sol3& solid, double pitch) const;
    /// Rasterises into the working set of the solid and intersects the solid with it. Returns 0.
    int MergeInto(Op5Sol5N& solid, double pitch, double widen) const;

    [[nodiscard]] Op5Triangle& at(int i) { return blocks[std::size_t(i / kBlockSize)][std::size_t(i % kBlockSize)]; }
    [[nodiscard]] const Op5Triangle& at(int i) const
    {
        return blocks[std::size_t(i / kBlockSize)][std::size_t(i % kBlockSize)];
    }

    std::int32_t count = 0;
    std::int32_t capacity = 0;
    std::int32_t blockCount = 0;
    std::vector<std::unique_ptr<Op5Triangle[]>> blocks;
    float fatten = 0.0f;
};

/// One wire polyline with a fixed capacity.
struct Op5Line {
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    std::vector<Op5Vertex> points;
    void add(const Op5Vertex& v)
    {
        if (count < capacity)
            points[std::size_t(count++)] = v;
    }
};

struct Op5LineList {
    std::int32_t count = 0;
    std::vector<Op5Line> lines;
};

/// Code of the bottom corners: the low three bits, cut kinds 1, 5, 6, 7 turned into 2.
int SideCode(int code);
/// Code of a triangle from its corners (ties to the earlier corner).
int ChooseCode(int c1, float z1, int c2, float z2, int c3, float z3);
/// Two triangles over the quad A B C D (corners in order around it).
int AddQuad(Op5Pol& pol, const Op5Corner& a, const Op5Corner& b, const Op5Corner& c, const Op5Corner& d);
int AddCornerTriangle(Op5Pol& pol, const Op5Corner& a, const Op5Corner& b, const Op5Corner& c);
/// Triangles of one rotary cell quad: outer corners A B C D, inner corners a b c d.
int BuildCellPolygons(Op5Pol& pol, const Op5Corner& A, const Op5Corner& B, const Op5Corner& C, const Op5Corner& D,
                      const Op5Corner& a, const Op5Corner& b, const Op5Corner& c, const Op5Corner& d);

/// A triangle in the target grid's cell units (x, y) and model units (z).
struct Op5RasterTriangle {
    double x[3];
    double y[3];
    double z[3];
};
/// Writes the triangle's surface into the solid: AddUpper when normalZ > 0, else AddLower.
void RasteriseTriangle(const Op5RasterTriangle& t, double normalZ, int code, Op5Sol3& solid);

// 4 x 4 matrices of doubles, element (i, j) at 4 i + j, points as row vectors.
void CopyMatrix(const double from[16], double to[16]);
/// Inverts in place (Gauss-Jordan); 0 on a pivot below 1e-12.
int InvertMatrix(double m[16]);
/// 1 when the matrix turns (not only moves) its input.
int IsRotated(const double m[16]);
double TiltFactor(const double m[16]);
