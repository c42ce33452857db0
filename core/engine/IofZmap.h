// The height grid of one block of the inverse-offset computation: at every grid dot the highest
// tool-centre height at which the tool touches the target. Filled by drawing inverted tool
// shapes with OpenGL (type 0) or the software rasteriser (type 1), or from exact contact
// heights (type 2).
#pragma once

#include "core/engine/IofFirstTouchAllocator.h"
#include "core/engine/IofObject.h"
#include "core/engine/IofTargetMesh.h"

#include <memory>
#include <vector>

class IofBasePolygon;
class IofContactPoint;
class IofRasterizer;
class IofTargetShape;
struct IofZmapBackend;

class IofZmap : public IofObject {
public:
    explicit IofZmap(int zmapType);
    ~IofZmap() override;

    IofZmap(const IofZmap&) = delete;
    IofZmap& operator=(const IofZmap&) = delete;

    /// Binds the target and the tool polygon and copies the tool description.
    void SetTargetTool(IofTargetShape* target, IofBasePolygon* polygon);
    /// Sets the block box from two corners and fetches the block's figure (grown by the
    /// maximum radius plus three pitches when `clip`). 0 or -1..-4.
    int SetTargetFig(const double corner1[3], const double corner2[3], bool clip);
    /// Fills the grid of the current block by the Z-map type. -100 for an unknown type.
    [[nodiscard]] int CreateZmap(int blockId, int mode, int count);
    /// Exact grid from contact heights. 0 or -1..-12.
    [[nodiscard]] int CreateZmap2(int mode, int count);
    /// Replaces single-dot dips of a rendered grid by exact heights. 0 or -1..-3.
    int CheckZmap(IofContactPoint* contact, int mode, int step);
    /// Frees the figure lists of the current block.
    void ClearTargetFig();

    /// Names the block to be drawn ahead: its number and corners as its SetTargetFig (clipped)
    /// and CreateZmap (mode 0, count 1) will be asked for. Drops a drawing ahead not taken.
    void PlanAhead(int blockId, const double corner1[3], const double corner2[3]);
    /// Starts the planned block's figure and drawing on a thread of its own, the workers' second
    /// caller, into grids of its own; the current block's are not touched. Nothing for a Z-map
    /// not drawn in software, on one core, or where no thread can be had: the block is drawn in
    /// its place when it comes.
    void StartAhead();
    /// Returns once the block drawn ahead has its figure: the target's figure queries mark the
    /// target's records while they run, and two must not run at once.
    void AwaitAheadFigure();
    /// What TakeAhead took for the current block.
    enum class Taken {
        /// Nothing: the caller fetches the figure and draws the block.
        None,
        /// The figure alone, fetched ahead and too small to be drawn ahead: the caller draws it.
        Figure,
        /// The figure and the grids: the block is drawn.
        Drawn,
    };
    /// When the block started ahead is this one (the same number and corners), waits for it and
    /// takes what it made without a message for the current block's: its figure and grids, or
    /// the figure alone. Otherwise drops it, None: the caller fetches and draws the block here,
    /// as ever, and its messages are written in their place.
    [[nodiscard]] Taken TakeAhead(int blockId, const double corner1[3], const double corner2[3]);

    // Back ends.
    [[nodiscard]] int CreateZmap0();
    [[nodiscard]] int CreateZmap1(int blockId, int mode, int count);
    int DrawInvOffPolygon0();
    int DrawInvOffPolygon1();

    // Vertex shapes.
    int DrawFlatVertex0();
    int DrawFlatVertex1();
    int DrawRadiusVertex0();
    int DrawRadiusVertex1();
    int GetTorusDrawRange0(const IofVertex* v, double start[2], double end[2]);
    int GetTorusDrawRange1(const IofVertex* v, double start[2], double end[2]);
    // Edge shapes.
    int DrawBallEdge0();
    int DrawBallEdge1();
    int DrawFlatEdge0();
    int DrawFlatEdge1();
    int DrawRadiusEdge0();
    int DrawRadiusEdge1();
    /// Angular range of an edge strip that the taper leaves to the tool's tip part.
    int GetTaperEdgeRange(const double d[3], double& o1, double& o2) const;
    // Face shapes.
    int DrawBallFace0();
    int DrawBallFace1();
    int DrawFlatFace0();
    int DrawFlatFace1();
    int DrawRadiusFace0();
    int DrawRadiusFace1();
    // Taper shapes.
    int DrawTaperVertex0();
    int DrawTaperVertex1();
    int DrawTaperEdge0();
    int DrawTaperEdge1();
    int DrawTaperFace0();
    int DrawTaperFace1();

    /// Allocates the grids for the current dot counts when needed.
    void AllocateGrids();
    /// Checks the arguments shared by CreateZmap1 and CreateZmap2 (mode 3 with fewer than four
    /// passes falls back to mode 0, count 1) and allocates the grids. Returns 0, or the failing
    /// status after logging it under `caller`'s name.
    [[nodiscard]] int PrepareCreate(const char* caller, int& mode, int& count);

    int m_nZmapType;
    /// Threads used to fill one block (0: all cores). The result does not depend on it.
    int m_nThreads = 0;
    /// Faces a block's figure must have for its drawing ahead to pay. A smaller figure is drawn
    /// on the workers at once in some tens of milliseconds, less than its drawing ahead costs
    /// beside the current block (its thread, the grids' pages touched again, the heap given
    /// back); it is drawn in its place, from the figure fetched ahead. The heights do not depend
    /// on it.
    int m_nAheadFaces = 12000;
    /// Shares of its runs' items that the last software drawing in rows saw drawn by threads
    /// other than the run's own. The heights do not depend on it.
    int m_nDrawShares = 0;
    IofRasterizer* m_pRasterizer = nullptr;
    IofTargetShape* m_pTarget = nullptr;
    IofBasePolygon* m_pPolygon = nullptr;
    int m_nToolKind = 0;
    double m_dDiameter = 0.0;
    double m_dCornerRad = 0.0;
    double m_dTaperAngle = 0.0;
    double m_dTaperEnd = 0.0;
    double m_dToolRad = 0.0;
    double m_dFlatRad = 0.0;
    double m_dMaxRad = 0.0;
    bool m_bTaper = false;
    double m_dSinTaper = 0.0;
    double m_dCosTaper = 1.0;
    double m_dPitch = 0.0;
    int m_nDotX = 0;
    int m_nDotY = 0;
    double m_box[6] = {0, 0, 0, 0, 0, 0};
    std::vector<float> m_heights;
    /// Per row: (left, right) at x min - pitch and x max + pitch.
    std::vector<float> m_rowBorders;
    /// Per column: (bottom, top) at y min - pitch and y max + pitch.
    std::vector<float> m_colBorders;
    IofFaceList* m_pFaces = nullptr;
    IofEdgeList* m_pEdges = nullptr;
    IofVertexList* m_pVertices = nullptr;

    float& Height(int i, int j) { return m_heights[static_cast<std::size_t>(j) * m_nDotX + i]; }

private:
    friend struct IofZmapBackend;
    int ConfigureContact(IofContactPoint& cp);
    /// The exact grid's contact query, kept from block to block: filing a block reuses the
    /// storage of the last block's cells.
    std::unique_ptr<IofContactPoint> m_pExactContact;
    int DrawInvOffPolygon(IofZmapBackend& be);
    /// Hands a frame of the block with its border dots (rows of m_nDotX + 2) to the grids.
    void Distribute(const float* frame);
    /// Hands rows [k0, k1) of such a frame to the grids: its bottom and top rows to the column
    /// borders, the others to their rows of heights and the row borders.
    void DistributeRows(const float* frame, int k0, int k1);
    int DrawSoftware(int mode, int count);
    /// The software Z-map of the current figure drawn in three runs for each of `threads`
    /// threads, each run into the rows its share of the figure reaches (the rest of a run's items
    /// shared out to threads left idle), combined on every core into `frame` (the whole block
    /// with its border dots) and handed to the grids. False when a
    /// share reached beyond its rows or failed: the caller draws again, into every dot of the
    /// grids.
    bool DrawSoftwareInRows(int mode, int count, int threads, std::vector<float, IofUnsetAllocator<float>>& frame);
    class RowDrawing;
    /// The frame of the drawing in rows, kept from block to block so that its pages are taken
    /// from the system once. (The runs' own rows, some times the frame all together, are not
    /// kept: they would stay beside the block's mesh.)
    std::vector<float, IofUnsetAllocator<float>> m_rowsFrame;
    /// A message of the drawing was written (or, with no log attached, would have been).
    bool m_bLogged = false;
    /// The drawing is kept in m_rowsFrame alone, not handed to grids (none are allocated), and
    /// fails where the drawing in rows does: the Z-map drawn ahead, whose frame is handed to the
    /// owner's grids when its block comes.
    bool m_bFrameOnly = false;
    struct Ahead;
    /// The block drawn ahead; its Z-map writes no log.
    std::unique_ptr<Ahead> m_pAhead;
    /// Waits for the drawing ahead and takes back the frame lent to it.
    void JoinAhead();
    /// Waits for the drawing ahead and forgets it.
    void DropAhead();
};
