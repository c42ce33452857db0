// The tool-centre surface of a target as a mesh of planar and near-planar faces over the block
// grid of the Z-map. One block is active at a time: the block being built or the block a
// consumer reads; the others stay resident within a byte budget or go to the paging file.
//
// Elements refer to each other by 32-bit indices into their block's pools, so that faces and
// vertices stay 16 bytes and edges 24, and a block can be written and read back as it is.
#pragma once

#include "core/engine/IofFirstTouchAllocator.h"
#include "core/engine/IofObject.h"
#include "platform/ScratchFile.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class IofContactPoint;
class IofZmap;

using IofMeshIndex = std::uint32_t;
inline constexpr IofMeshIndex kIofNone = 0xFFFFFFFFu;
/// A grid column or row that a vertex does not lie on.
inline constexpr std::int16_t kIofNoLine = 0x7FFF;

struct IofMeshFace {
    /// kind * 10 + level; kind 0 not planar, 1 planar, 2 horizontal; level 0 a grid cell.
    std::uint8_t kindLevel = 0;
    std::uint8_t mark = 0;
    std::uint16_t edgeCount = 0;
    /// First entry of the ring in the edge-reference pool.
    IofMeshIndex ring = kIofNone;
    IofMeshIndex box = kIofNone;
    std::int32_t id = 0;

    int Kind() const { return kindLevel / 10; }
    int Level() const { return kindLevel % 10; }
};

struct IofMeshEdge {
    IofMeshIndex left = kIofNone;
    IofMeshIndex right = kIofNone;
    IofMeshIndex start = kIofNone;
    IofMeshIndex end = kIofNone;
    IofMeshIndex next = kIofNone;
    /// Extra pieces after a division, -1 on a piece; free for the consumers' marks once the
    /// block is complete.
    std::int32_t pieces = 0;
};

struct IofMeshVertex {
    std::int16_t col = kIofNoLine;
    std::int16_t row = kIofNoLine;
    /// x on a horizontal grid line, y on a vertical one.
    float free = 0.0f;
    float z = 0.0f;
    std::int32_t scratch = 0;
};

static_assert(sizeof(IofMeshFace) == 16 && sizeof(IofMeshEdge) == 24 && sizeof(IofMeshVertex) == 16);

struct IofMeshBox {
    /// mm. How far a box reaches past its points on every side, so that a point on a face's
    /// border, and the face's own float box (rounded by some 1e-5 mm at 100 mm), still lie in
    /// it. A twentieth of the tightest bound a path keeps (0.002 mm): no face it lets into a
    /// band or a query changes what a path can see.
    static constexpr double kMarginMm = 0.0001;

    float v[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};

    /// Grows the box over `p` widened by kMarginMm on every side.
    void Add(const IofPoint3d& p)
    {
        v[0] = std::min(v[0], static_cast<float>(p.x - kMarginMm));
        v[1] = std::min(v[1], static_cast<float>(p.y - kMarginMm));
        v[2] = std::min(v[2], static_cast<float>(p.z - kMarginMm));
        v[3] = std::max(v[3], static_cast<float>(p.x + kMarginMm));
        v[4] = std::max(v[4], static_cast<float>(p.y + kMarginMm));
        v[5] = std::max(v[5], static_cast<float>(p.z + kMarginMm));
    }
};

/// One block of the mesh with its pools and its cell and band tables.
struct IofMeshBlock {
    int ix = 0;
    int iy = 0;
    double box[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t targetFaces = 0;
    int cellsX = 0;
    int cellsY = 0;
    int bandCount = 0;
    double cellSize = 0.0;
    double bandHeight = 0.0;

    IofMeshList<IofMeshFace> faces;
    IofMeshList<IofMeshIndex> edgeRefs;
    IofMeshList<IofMeshEdge> edges;
    IofMeshList<IofMeshVertex> vertices;

    // Bound to the Z-map while the block is being built.
    const float* heights = nullptr;
    const float* rowBorders = nullptr;
    const float* colBorders = nullptr;

    IofMeshList<IofMeshBox> boxes;
    /// Faces in cell order.
    IofMeshList<IofMeshIndex> faceRefs;
    struct Cell {
        IofMeshIndex start = 0;
        int count = 0;
    };
    std::vector<Cell> cells;
    std::vector<std::vector<IofMeshIndex>> bands;

    /// The memory a block of these counts takes, as the cache budget counts it.
    std::int64_t Estimate() const;
};

/// The detail points of one grid line between two blocks, left by the first block built on it.
struct IofBorderPointStore {
    /// 0 written by the block being built, 1 read by it.
    int mode = 0;
    /// Coordinate along the line and z.
    std::vector<double> points;
    /// Per grid segment: number of points and the first of them.
    std::vector<int> count;
    std::vector<int> first;
};

class IofMeshModel : public IofObject {
public:
    static constexpr int kMaxLevels = 9;

    /// `pagingPath` null: a temporary model without a paging file. The cache budget is
    /// `cacheMegabytes` * 1,000,000 bytes; 0 or less keeps no block besides the active one.
    IofMeshModel(const char* pagingPath, int cacheMegabytes);
    ~IofMeshModel() override;

    IofMeshModel(const IofMeshModel&) = delete;
    IofMeshModel& operator=(const IofMeshModel&) = delete;

    /// Lays out the block grid and the levels of a block. 0, or -1 bad block counts, -2 / -3 a
    /// segment count not positive / odd, -4 a level count outside 1..9.
    int Initialize(int blocksX, int blocksY, int segmentCount, int levelCount, IofZmap* zmap, IofContactPoint* contact,
                   int toolKind, double toolDiameter, double cornerRadius);

    /// Makes block (ix, iy) active: 0 active, 1 never built (no block active), negative on
    /// failure. The block that was active stays resident within the cache budget; blocks
    /// beyond it go to the paging file.
    int ActivateBlock(int ix, int iy);

    // Paging.
    /// Hands a block that is no longer active to the writer, or frees it when the file holds
    /// it already. 0 or negative.
    int PutBlockInfo(std::unique_ptr<IofMeshBlock> block);
    /// A fresh block for (ix, iy), its lists in the storage kept from blocks paged out, if any.
    std::unique_ptr<IofMeshBlock> NewBlock(int ix, int iy);
    /// Keeps the storage of a paged-out block's lists for the next new block, unless the storage
    /// kept already is larger.
    void Recycle(std::unique_ptr<IofMeshBlock> block);
    /// Reads a written block back as the active block; 0 also when it was never written.
    int GetBlockInfo(int ix, int iy);
    int SetPointerToId(IofMeshBlock* block);
    int SetIdToPointer();
    /// Byte offset of block (ix, iy)'s record in the paging file, 0 when not written.
    std::int64_t BlockOffset(int ix, int iy) const { return m_offsets[static_cast<std::size_t>(iy) * m_nBlockX + ix]; }
    /// Number of blocks kept in memory besides the active one.
    std::size_t ResidentCount() const { return m_resident.size(); }
    /// For a consumer that makes each block active once (the scans): from here a block that
    /// stops being active is let go, neither kept in the cache nor written to the paging file,
    /// and the next new block is built in its storage. A block made active again once it was let
    /// go is built again (1, as a block never built). Blocks kept or written before stay so.
    void SetSingleVisit();

    /// Builds block (ix, iy) over `box` from its Z-map and makes it active. 0 or -1..-6.
    [[nodiscard]] int CreateBlockMesh(int ix, int iy, const double box[6], bool borderDetail, bool cellFaces);
    /// Heights of the flat regions of the active block, ascending, closer ones than
    /// `tolerance` kept once. 0 or -1.
    int GetHorizontalZ(std::vector<double>& heights, double tolerance);

    IofMeshBlock* ActiveBlock() const { return m_pActive.get(); }

    // Element operations on the active block.
    IofMeshIndex NewFace();
    IofMeshIndex NewFaceBox();
    IofMeshIndex AllocEdgeRefs(int n);
    IofMeshIndex NewEdge(IofMeshIndex start, IofMeshIndex end);
    IofMeshIndex NewVertex(int col, int row);
    // The same on the lists of block `b`.
    static IofMeshIndex NewFace(IofMeshBlock& b);
    static IofMeshIndex AllocEdgeRefs(IofMeshBlock& b, int n);
    static IofMeshIndex NewEdge(IofMeshBlock& b, IofMeshIndex start, IofMeshIndex end);
    static IofMeshIndex NewVertex(IofMeshBlock& b, int col, int row);
    void AppendFaceRef(IofMeshIndex face);
    void AddFaceToBands(IofMeshIndex face);
    /// AddFaceToBands for every face of the active block in order, on all cores.
    /// Lists each face in the bands its box reaches, with `widenBoxes` its box first widened
    /// over the heights of its edges' ends.
    void AddFacesToBands(bool widenBoxes);
    double GetVertexZ(const IofMeshVertex& v) const;
    IofPoint3d GetVertexPoint(const IofMeshVertex& v) const;
    /// The start vertex of every ring edge as the face runs it.
    void GetFacePoints(IofMeshIndex face, std::vector<IofPoint3d>& points) const;
    void ClearMarks();
    int UpdateMesh();
    int SetBlockFaceInfo();

    // Building steps.
    [[nodiscard]] int CreateMesh();
    [[nodiscard]] int CreateSquareMesh();
    /// Where square faces go: the lists of `out` (the active block, or a band of it that is
    /// merged into it later) and the dot maps (vertex, edge along X, edge along Y of each dot)
    /// of the dot rows from `firstRow` on. Heights and box are the active block's.
    struct SquareTarget {
        IofMeshBlock* out;
        IofMeshIndex* dotVertex;
        IofMeshIndex* dotEdgeX;
        IofMeshIndex* dotEdgeY;
        /// The dot tables cover the dots from this row and column on, `width` dots a row.
        int firstRow;
        int firstCol;
        int width;
        std::size_t At(int c, int r) const
        {
            return static_cast<std::size_t>(r - firstRow) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(c - firstCol);
        }
    };
    /// The square of `level` at dot (col, row) (`dot` its index) and the squares below it;
    /// `planarKnown` 0 or 1 where the caller has already found whether it is one plane.
    [[nodiscard]] int CreateSquareFace(SquareTarget& t, int level, int col, int row, int dot, int planarKnown = -1);
    /// The plane through the bottom left, bottom right and top left corners of the square of
    /// `level` at dot (col, row) (`dot` its index); false where they lie on one line.
    bool SquarePlane(int level, int col, int row, int dot, double plane[4]) const;
    bool IsPlaneSquare(int level, int quadrant, int col, int row, int dot, const double plane[4], double tol) const;
    int SetSquareFace(SquareTarget& t, int level, bool planar, int col, int row, int dot);
    int SetDetailSquareFace(SquareTarget& t, int level, int col, int row, int dot);
    /// The squares of the top cells of rows [r0, r1) and columns [c0, c1) into `t`, the cells'
    /// face runs counted in the face references of `t` (`planar` as CreateSquareFace's
    /// `planarKnown`, for every cell). 0 or the status of CreateSquareMesh.
    [[nodiscard]] int CreateSquareRows(SquareTarget& t, int r0, int r1, int c0, int c1, int planar = -1);
    /// Builds the squares of every tile (a run of top cells of one cell row, or a quarter of a
    /// top cell) on its own and joins the tiles in order into the active block, as one pass
    /// over all rows would have built them. False (the block's lists as they were) when a tile fails or the join meets
    /// what one pass would refuse.
    [[nodiscard]] bool CreateSquareBands(int threads);
    class SquareBands;
    int ReduceMesh();
    /// Merges the squares of `taking` (in the faces' order) with `mergeSquare` on all cores,
    /// as merging them one after another does; `status` the failure that merging meets first,
    /// or 0. False, and nothing merged, where the block's squares cannot be shared out so.
    bool ReduceSquaresByTiles(const std::vector<IofMeshIndex>& taking,
                              const std::function<int(IofMeshIndex)>& mergeSquare, int& status);
    /// Squares worth a thread of the merging.
    static constexpr std::size_t kSquaresAThread = 256;
    void ShareBorderHeights(float* heights);
    void StoreBorderHeights(const float* heights);
    void OpenBorderPointStores();
    void CloseBorderPointStores();

    // Detail vertices.
    int SetDetailVertex();
    class DetailVertices;
    /// Threads that look for detail vertices (0: all cores). The mesh does not depend on it.
    int m_nThreads = 0;
    /// The grid edge `edge` as detail vertices see it: the dots before, at and after it, its
    /// axis, the directions between them and their grades.
    struct EdgeFrame {
        IofPoint3d q[4];
        IofPoint3d u[3];
        int g[3];
        int axis;
    };
    /// The frame of `edge`; 0, or -5 when it is no grid edge.
    int GetEdgeFrame(IofMeshIndex edge, EdgeFrame& frame);
    /// The detail vertices that divide grid edge `edge` (none where it is straight enough):
    /// 0, or the status of SetDetailVertex for a failure (-5 to -10, logged). Changes nothing.
    int GetEdgeDetail(IofMeshIndex edge, EdgeFrame& frame, std::vector<IofPoint3d>& kept);
    /// Whether SetDetailVertex looks for detail vertices on `e`: an inner edge, or a border
    /// edge the neighbouring block has not divided, between faces of the level it works on.
    bool WantsEdgeDetail(IofMeshIndex edge, int levelFilter, std::vector<IofPoint3d>& border);
    int GetPreNextEdgePnt(IofMeshIndex edge, IofPoint3d q[4]);
    int DivideEdge(IofMeshIndex edge, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], int n,
                   const IofPoint3d* points);
    /// Divides grid edge `edge` at the `count` dividing points (none: it stays whole) and hands
    /// them to the neighbouring block on a shared line; 0, or DivideEdge's status.
    int SplitDividedEdge(IofMeshIndex edge, int count, const IofPoint3d* points);
    int SplitEdge(IofMeshIndex edge, int n, const IofPoint3d* points);
    /// Divides `edge` at `points` (n of them, at least one) into pieces whose vertices and
    /// edges are written at `firstVertex` and `firstPiece` on, in the lists' room.
    void WriteSplit(IofMeshIndex edge, int n, const IofPoint3d* points, IofMeshIndex firstVertex,
                    IofMeshIndex firstPiece);
    int SetBlkBndCntPnt(IofMeshIndex edge, int n, const IofPoint3d* points);
    int GetBlkBndCntPnt(IofMeshIndex edge, std::vector<IofPoint3d>& points);

    // Detail point candidates. `axis` 0 x, 1 y; the kept points go to `out`.
    int GetDetailPntHeko(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], bool mild,
                         std::vector<IofPoint3d>& out);
    int GetDetailPntTotu(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], bool mild,
                         std::vector<IofPoint3d>& out);
    int GetDetailPntOreSE(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], bool concave,
                          bool mild, std::vector<IofPoint3d>& out);
    int GetDetailPntOreS(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], bool concave,
                         bool mild, std::vector<IofPoint3d>& out);
    int GetDetailPntOreE(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], bool concave,
                         bool mild, std::vector<IofPoint3d>& out);
    int AddWallDetailPnt(int axis, const IofPoint3d q[4], const int g[3], std::vector<IofPoint3d>& candidates);
    int GetWallDetailPnt(int type, int axis, double span, const IofPoint3d& lower, const IofPoint3d& upper,
                         std::vector<IofPoint3d>& out);
    double GetSteepBound(bool upward, const IofPoint3d& c, const IofPoint3d& q1, const IofPoint3d& q2, int axis) const;
    /// Crossing of the lines P + tD and Q + sE in plane 0 XY, 1 XZ, 2 YZ.
    static bool IntersectLinesInPlane(const IofPoint3d& p, const IofPoint3d& d, const IofPoint3d& q,
                                      const IofPoint3d& e, int plane, IofPoint3d& out);

    double m_box[6] = {1e9, 1e9, 1e9, -1e9, -1e9, -1e9};
    int m_nBlockX = 0;
    int m_nBlockY = 0;
    std::int64_t m_nCacheBytes = 0;
    /// p, 2p, 4p, p/2, p/3, p/4, p/5, p/10, p/20.
    double m_dPitch[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int m_nDotX = 0;
    int m_nDotY = 0;
    int m_nLevelCount = 0;
    /// Grid cells on a side of a level-k square, k = 1..L at index k - 1.
    int m_levelCells[kMaxLevels] = {};
    /// Side length of a level-k square.
    double m_levelSize[kMaxLevels] = {};
    int m_nToolKind = 0;
    double m_dToolDiameter = 0.0;
    double m_dCornerRadius = 0.0;
    std::string m_pagingPath;
    /// "IofMesh_" and the process id: the name under which the paging file's lock is logged.
    std::string m_mutexName;
    IofZmap* m_pZmap = nullptr;
    IofContactPoint* m_pContact = nullptr;
    bool m_bCellFaces = false;
    bool m_bBorderDetail = true;
    double m_dPlaneTol = 0.0;
    double m_dHorizontalTol = 0.0;

private:
    struct PagingWriter;

    [[nodiscard]] int OpenPagingFile();
    /// Moves the active block to the resident list or the paging file. 0, or -2 / -3 when
    /// writing a resident / the active block failed.
    int Deactivate();
    /// The log's follow-up line naming the paging file and what went wrong.
    void LogPagingFile(const std::string& what);
    float Height(int col, int row) const { return m_pActive->heights[static_cast<std::size_t>(row) * m_nDotX + col]; }
    /// The point of grid dot (col, row), also one dot outside the block on a border.
    IofPoint3d DotPoint(int col, int row) const;
    int QueryHeights(std::vector<IofPoint3d>& pts, double fallback);
    /// Exact heights for the candidates `c` of a bent edge, wall points on a steep edge, and the
    /// candidates below the bound (`plainBound` on an edge that is not steep) appended to `out`.
    int KeepCandidates(const char* routine, int axis, const IofPoint3d q[4], const int g[3], std::vector<IofPoint3d>& c,
                       const std::function<double(const IofPoint3d&)>& plainBound, std::vector<IofPoint3d>& out);
    IofBorderPointStore* SideStore(const IofMeshEdge& e, bool alongX);

    bool m_bHasPath = false;
    bool m_bSingleVisit = false;
    std::unique_ptr<IofMeshBlock> m_pActive;
    std::list<std::unique_ptr<IofMeshBlock>> m_resident;
    /// Per block (iy * nbx + ix): the record's offset in the paging file, 0 not written.
    std::vector<std::int64_t> m_offsets;
    platform::ScratchFile m_file;
    bool m_bOpenFailed = false;
    std::int64_t m_fileEnd = 0;
    std::string m_openedPath;
    std::unique_ptr<PagingWriter> m_pWriter;
    /// Lines between rows of blocks at (iy - 1) * nbx + ix, between columns at (ix - 1) * nby + iy.
    std::vector<std::vector<float>> m_rowBorderHeights;
    std::vector<std::vector<float>> m_colBorderHeights;
    std::vector<std::unique_ptr<IofBorderPointStore>> m_rowBorderPoints;
    std::vector<std::unique_ptr<IofBorderPointStore>> m_colBorderPoints;
    /// Below, above, left, right of the block being built.
    IofBorderPointStore* m_sideStores[4] = {nullptr, nullptr, nullptr, nullptr};
    // Working arrays of the square mesh: vertex, +x edge and +y edge at each dot.
    std::vector<IofMeshIndex> m_dotVertex;
    /// Faces, edges, vertices and edge references of the last block's squares.
    std::size_t m_lastSquareSizes[4] = {0, 0, 0, 0};
    /// The last block's detail pieces per edge of its squares, -1 before the first block: the
    /// next block's lists make room for as many beside its squares.
    double m_lastPieceShare = -1.0;
    std::vector<IofMeshIndex> m_dotEdgeX;
    std::vector<IofMeshIndex> m_dotEdgeY;
    // The renumbering's maps, and the lists a renumbered block had done with (its squares'
    // edges, vertices and edge references, or the larger spares kept where those were smaller):
    // the next block renumbers in them, where fresh lists took their pages from the system on
    // one thread, block after block. The maps are
    // written whole on all cores: they grow without a pass of zeros. The mesh reduction keeps
    // its ring places in the edge and vertex maps' storage before the update.
    std::vector<IofMeshIndex, IofUnsetAllocator<IofMeshIndex>> m_edgeMap;
    std::vector<IofMeshIndex, IofUnsetAllocator<IofMeshIndex>> m_vertexMap;
    std::vector<int, IofUnsetAllocator<int>> m_firstRun;
    IofMeshList<IofMeshEdge> m_spareEdges;
    IofMeshList<IofMeshVertex> m_spareVertices;
    IofMeshList<IofMeshIndex> m_spareRefs;
    /// The last block paged out, its lists emptied: a new block is built in their storage, whose
    /// pages the process has already, where fresh lists took every page from the system again.
    std::unique_ptr<IofMeshBlock> m_pRecycled;
};
