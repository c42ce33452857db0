// Exact contact heights of a tool on the target: at (x, y), the highest position of the tool's
// reference point (tip plus effective corner radius) at which the tool touches a face, an edge
// or a vertex of the target. The target's elements are sorted into a grid of at most 100 x 100
// cells so that a query visits the lists of one cell only.
#pragma once

#include "core/engine/IofFirstTouchAllocator.h"
#include "core/engine/IofObject.h"
#include "core/engine/IofTargetMesh.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class IofTargetShape;

/// The tolerances of the exact contact heights, each named once. Lengths in mm, against
/// coordinates of up to a few thousand mm, so that the rounding of doubles (some 1e-13 mm) lies
/// far inside them and every one of them far inside the 0.001 mm a path is judged by; the
/// others are parts of a unit vector or of a length.
namespace iofcontact {
/// Room for the rounding of a contact height or a distance computed from such coordinates.
inline constexpr double kRoundingMm = 1e-9;
/// How far past an edge's ends its touch point still counts on the edge, along the line or in
/// height: the contact tests' slack at a segment's ends. Every bound of an edge's contact
/// (the tiles, the grid query) gives the same room.
inline constexpr double kEdgeEndMm = 1e-6;
/// The slack of a contact test on a distance it compares (a plane under the corner circle, a
/// point within the flat bottom or the corner ring), and on the bound that leaves it out.
inline constexpr double kContactSlackMm = 1e-6;
/// The upward part of a face's unit normal at or below which the face is too steep to hold
/// the tool: its edges and vertices answer for it.
inline constexpr double kSteepNormal = 1e-6;
/// The horizontal part of a unit normal below which a face counts as level: the tool touches
/// it over the point itself, off by at most the flat radius times this.
inline constexpr double kLevelNormal = 1e-10;
/// How far a level face's normal may stand from unit length: beyond it the record is broken.
inline constexpr double kUnitNormal = 1e-10;
/// An edge shorter than this in XY has no direction for a contact: the vertices at its ends
/// answer for it.
inline constexpr double kShortEdgeMm = 1e-6;
/// An edge whose rise is below this part of its length counts as level.
inline constexpr double kLevelEdge = 1e-6;
/// A ball's edge whose horizontal part is at most this part of its length stands upright: its
/// ends answer for it.
inline constexpr double kVerticalEdge = 1e-6;
/// How far inside the tool's reach a vertex must lie to hold every point of a part it bounds.
inline constexpr double kReachInsideMm = 1e-6;
/// The room that the visits which start from a height they are sure of (a hint's, a tile's)
/// leave below it: the skipping rules measure by the entries' float tops, rounded by 2^-24
/// (6e-8) of their size; this much and this part of the height.
inline constexpr double kSkipRoomMm = 1e-5;
inline constexpr double kSkipRoomPerMm = 1e-6;
/// The room of a tile's float keys for the rounding of the query's own arithmetic on them
/// (their size is some millimetres).
inline constexpr double kKeyRoomMm = 1e-5;
/// Room for the rounding of a float coordinate, a part of its size (2^-24 with room).
inline constexpr double kFloatRoundingPerMm = 1e-6;
/// A face's side or an edge shorter than this in XY fails the filing: it has no direction.
inline constexpr double kNoLengthMm = 1e-10;
/// The filing's room on the distances that put an element into a cell.
inline constexpr double kFilingSlackMm = 1e-6;
/// A part of the inside test's slack added to its bound, for the rounding of the bound.
inline constexpr double kInsideSlackRoom = 1e-6;
/// A contact point this far inside each side's line of a face in XY passes the face's inside
/// test for sure: the rounding of the sums is far below it.
inline constexpr double kWellInsideMm = 1e-7;
/// The least bracket, in X and in Y, of the search for a corner-radius tool's contact on an
/// edge: far inside the contact's slack.
inline constexpr double kRadiusBracketMm = 1e-8;
/// How far a face's box is grown for the point where the face's plane touches the tool: the
/// face answers only where that point lies in the grown box, and every bound of a face's
/// contact (the filing, the grid, the tiles) grows the box as much. It lets a contact on a side
/// or a corner pass whatever its rounding and the float box's (some 1e-5 mm at 100 mm); a
/// twentieth of the tightest bound a path keeps (0.002 mm), so no point it lets in is seen.
inline constexpr double kFaceBoxGrowMm = 0.0001;
/// How far beyond the tool's reach box (the point plus and minus the reach in X and in Y) a
/// vertex is still tried; its own test, on the distance, decides. Every visit of the vertices
/// (the query, the grid, the tiles) keeps this room so that all try the same ones: a vertex on
/// the rim of the reach is passed whatever its rounding, far below it.
inline constexpr double kVertexBoxRoomMm = 0.0001;
} // namespace iofcontact

class IofContactPoint : public IofObject {
public:
    enum ToolKind { BALL = 0, FLAT = 1, RADIUS = 2 };

    IofContactPoint();
    ~IofContactPoint() override;

    IofContactPoint(const IofContactPoint&) = delete;
    IofContactPoint& operator=(const IofContactPoint&) = delete;

    /// Checks the tool and derives its contact model. Taper kind 1: `taperValue` is the diameter
    /// at the top of the taper; other kinds > 0: the taper length. 0 or -1..-6.
    int SetTool(double diameter, double cornerRadius, double stock, int taperKind, double taperAngle,
                double taperValue);
    /// Registers the target shape's elements of `box` (grown by the reach radius when `useBox`).
    /// 0, 1 (no face in the region) or -1..-8.
    int SetTargetFig(const double box[6], bool useBox);
    /// Registers given element lists, which stay the caller's. 0 or -1..-4.
    int SetTargetFig(const double box[6], const IofFaceList* faces, const IofEdgeList* edges,
                     const IofVertexList* vertices);
    /// Empties the cells and lays out the grid over `box`. 0 or -1.
    int InitFigMap(const double box[6]);
    void ClearCells();

    /// Writes the tool-centre height over (p.x, p.y) into p.z: 0 contact, 1 nothing under the
    /// tool (z = -1e9), negative on error. Safe to call from several threads at once as long
    /// as no registration runs. A ball or a flat tool without taper visits only the entries of
    /// the point's tile (see Tile); the height and status are those of GetContactZPlain.
    int GetContactZ(IofPoint3d& p) const;
    /// GetContactZ visiting every entry of the point's cell under the skipping rules: the
    /// reference of the tiled visit.
    int GetContactZPlain(IofPoint3d& p) const;
    /// Where a query of a run of nearby queries found its height: the cell and the element
    /// (list 0 vertices, 1 faces, 2 edges; -1 none) that gave it.
    struct QueryHint {
        const void* cell = nullptr;
        int list = -1;
        std::size_t index = 0;
    };
    /// GetContactZ for a run of nearby queries, with the same height and status. The element
    /// of `hint` gives a height below which an element cannot win: elements whose bound lies
    /// under it are passed over, the others are visited in the same order under the same
    /// rules. Updates `hint`. Without effect for a corner-radius tool.
    int GetContactZNear(IofPoint3d& p, QueryHint& hint) const;
    /// Heights at the points (xs[i], ys[j]) of a grid (both coordinate lists ascending): the
    /// highest contact of every element of the point's cell, z and status (0 or 1) at
    /// j * nx + i: the same heights as GetContactZ up to rounding. Tapered tools, and a tool
    /// set after the filing, get GetContactZ's answers. 0, or the first negative status of an
    /// element. Thread-safe as GetContactZ.
    int GetContactGrid(const double* xs, int nx, const double* ys, int ny, double* z, int* status) const;
    /// Makes the tiles of the points of `polylines` on the filing threads, each once, before a
    /// run of queries there on several threads: queries that meet a tile not yet made at the
    /// same time would each make it. The heights do not change. Not while queries run.
    void MakeTilesAt(const std::vector<std::vector<IofPoint3d>>& polylines) const;
    /// GetContactZ for `count` x, y, z triples: 0 all found, 1 one or more not, -1 on error.
    int GetContactPnts(double* points, int count) const;

    // Element contacts: 0 contact (height in z), 1 no contact or not above best.
    int GetVertexContactZ(const IofVertex* v, const double q[2], double best, double& z) const;
    int GetFaceContactZ(const IofFace* f, const double q[2], double best, double& z) const;
    /// GetFaceContactZ for a point whose contact point with the face's plane lies inside the
    /// face, at least iofcontact::kWellInsideMm from each side's line in XY: the same answer without the tests
    /// of the contact point against the corners and the face's box, which pass there.
    int GetFaceContactZInside(const IofFace* f, const double q[2], double best, double& z) const;
    int GetBallEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const;
    int GetFlatEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const;
    int GetRadiusEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const;
    /// Also 2: not the cone's contact (the corner part touches first).
    int GetTaperEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const;
    int GetLevelEdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const;
    bool CanReach(const float box[6], const double q[2], double best) const;

    /// The public members set by the creator.
    const IofTargetShape* m_pTarget = nullptr;
    double m_dFloorZ = 0.0;
    /// Threads that register elements (0: all cores). The cells do not depend on it.
    int m_nThreads = 1;
    /// The cells' least width in tool radii (at least 1), taken by the next InitFigMap: wider
    /// cells file each element into fewer of them. The heights do not depend on it.
    int m_nCellRadii = 1;
    /// The cells' lists are made for a cell when a point query first reads it, not by the
    /// filing: GetContactGrid reads the filing itself, and a block of dots needs few lists.
    bool m_bListsOnUse = false;

    // Tool model.
    int m_nToolKind = BALL;
    double m_dDiameter = 0.0;   ///< Deff
    double m_dCornerRad = 0.0;  ///< r
    double m_dTaperAngle = 0.0; ///< a
    double m_dTaperTop = 0.0;   ///< H
    double m_dToolRad2 = 0.0;   ///< Rt
    double m_dToolRadF = 0.0;   ///< Rb
    double m_dConeHeight = 0.0; ///< G
    double m_dReachRad = 0.0;   ///< Rmax
    double m_dTangentRad = 0.0; ///< Rc
    int m_nTaper = 0;
    double m_dSinA = 0.0;
    double m_dCosA = 1.0;
    double m_dTanA = 0.0;
    double m_dCornerRad2 = 0.0;
    double m_dRSinA = 0.0;
    double m_dCos2A = 1.0;
    double m_dConeSpan = 0.0;
    double m_dConeDrop = 0.0;
    mutable double m_dBestZ = -1e9;

    /// A registered element with the data a query tests before touching the record.
    struct CellEntry {
        float zmax;
        float xmin, ymin, xmax, ymax;
        /// The element's place in its list's registration: where its geometry is kept.
        std::uint32_t id;
        const void* item;
    };
    /// The highest top and the joint box of a run of kBlockSize entries of a list: a query
    /// passes over a run that its rules would skip entry by entry.
    struct CellBlock {
        float zmax;
        float xmin, ymin, xmax, ymax;
    };
    struct Cell {
        std::vector<CellEntry> faces;
        std::vector<CellEntry> edges;
        std::vector<CellEntry> vertices;
        /// The runs of each list, in order; kept for the lists as registered.
        std::vector<CellBlock> faceBlocks;
        std::vector<CellBlock> edgeBlocks;
        std::vector<CellBlock> vertexBlocks;
    };

    /// A part of a cell, kTileSplit x kTileSplit to a cell (cells are at least a tool radius
    /// wide; the halves are made from the cell's lists, the quarters from their half): a height
    /// that every query in the tile reaches, less a margin for the rounding of the skipping
    /// rules (-inf when no vertex is sure to hold the tool everywhere in it), and the entries of
    /// the cell's lists that can hold the tool above that height somewhere in the tile, by
    /// their index in the lists, in list order. The others would be passed over or could not
    /// set the height.
    ///
    /// The tiles of a cell's quarters also keep, entry by entry, what a query tests before it
    /// reads the entry or its element, measured from `origin` (a corner of the tile and its
    /// height), each a bound that the element's own contact test enforces: the entry's highest
    /// contact anywhere in the tile, then for a face the box of the points whose contact point
    /// with the face's plane may lie in the face's box (min x, min y, max x, max y; 5 values),
    /// for an edge its ends and the distance by which its touch point may lie off it, with room
    /// for the float ends (8 values), for a vertex its position (4 values).
    struct Tile {
        double low = 0.0;
        std::vector<std::uint32_t> index; ///< faces, then edges, then vertices
        std::uint32_t faceEnd = 0;
        std::uint32_t edgeEnd = 0;
        double origin[3] = {0, 0, 0};
        std::vector<float> faceKey, edgeKey, vertexKey;
    };
    static constexpr int kTileSplit = 4;
    /// Tiles a cell: its halves and quarters in both directions.
    static constexpr int kTileSlots = 4 + 16;

    static constexpr int kMaxCells = 100;
    static constexpr int kSortedPrefix = 20;
    /// None (a cross product of unit vectors: the sine of the angle a side subtends from the
    /// contact point). The face contact's inside test rejects a point only where a side's
    /// product falls below minus this, so a point on a side shared by two faces, rounded to
    /// either one's outside, is held by both and none falls between them. Larger, a face would
    /// answer past its sides; the filing and the grid take this slack into their bounds.
    static constexpr double kInsideSlack = 0.0001;
    static constexpr int kBlockSize = 8;

    /// Made on first use where m_bListsOnUse: read through CellAt.
    mutable std::vector<Cell> m_cells;
    double m_gridBox[6] = {0, 0, 0, 0, 0, 0};
    double m_dCellX = 0.0;
    double m_dCellY = 0.0;
    int m_nCellsX = 0;
    int m_nCellsY = 0;

    const Cell* CellAt(double x, double y) const;

private:
    /// GetFaceContactZ, with the test against the corners when `InsideTest`.
    template <bool InsideTest> int FaceContact(const IofFace* f, const double q[2], double best, double& z) const;
    /// GetContactZ, through the point's tile when `tiled`.
    int PointContact(IofPoint3d& p, bool tiled) const;
    /// The height over p from the elements of `cell`: see PointQuery.
    template <bool Hinted, bool Tiled>
    int ContactInCell(const Cell& cell, IofPoint3d& p, QueryHint* hint, const Tile* tile) const;
    template <bool Hinted, bool Tiled> class PointQuery;
    /// The tile of (x, y) in `cell`, made on first use; none where the tool kind has no tiles
    /// or the point lies outside the cell (the border cells take the points beyond the grid).
    const Tile* TileAt(const Cell& cell, double x, double y) const;
    /// Where TileAt finds (x, y): the cell's number and the quarter's column and row. False
    /// where it finds no tile.
    bool TilePlace(const Cell& cell, double x, double y, std::size_t& c, int& ti, int& tj) const;
    /// The tile of cell c split `split` times (2 or kTileSplit) at column i, row j, made from
    /// `parent` (the half of a quarter) when its slot is empty.
    const Tile* SlotTile(std::size_t c, int split, int i, int j, const Tile* parent) const;
    /// Makes `tile` over `rect` (min x, min y, max x, max y) from the entries of `parent`, or
    /// of the cell's lists without it; with the entries' keys when `keys`.
    void MakeTile(const Cell& cell, const double rect[4], const Tile* parent, bool keys, Tile& tile) const;
    class TileMaker;
    void ClearTiles();
    /// kTileSlots a cell, row by row of cells: the halves, then the quarters, each row by row.
    mutable std::unique_ptr<std::atomic<Tile*>[]> m_tiles;
    std::size_t m_tileCount = 0;
    /// The slots of m_tiles filled since they were last cleared, in no set order and some
    /// perhaps twice: ClearTiles empties them alone, not every slot of every cell. A list for
    /// each group of the threads that make tiles (MakerGroup), each with its lock (for threads
    /// of one group): one lock for all of them has the threads queue there.
    static constexpr std::size_t kFilledLists = 64;
    struct alignas(64) FilledList {
        std::mutex lock;
        std::vector<std::size_t> slots;
    };
    mutable std::unique_ptr<FilledList[]> m_filled = std::make_unique<FilledList[]>(kFilledLists);
    /// The calling thread's group of the threads that make tiles: its filled list.
    static std::size_t MakerGroup();
    /// The contact of edge `e` with the tool kind's test: 0, 1 or negative.
    int EdgeContactZ(const IofEdge* e, const double q[2], double best, double& z) const;
    /// The elements of cell `c` as the filing left them, each list in record order: the entries
    /// at `ids` (`count` of them) of `entries`, whose ids are those numbers.
    struct CellSpan {
        const CellEntry* entries = nullptr;
        const std::uint32_t* ids = nullptr;
        std::size_t count = 0;
    };
    int QueryCellRect(std::size_t c, const double* xs, int nx, const double* ys, int ny, int stride, double* z,
                      int* status, void* work) const;
    /// QueryCellRect for the tool kind `Kind`, from the cell's faces, edges and vertices.
    template <int Kind> class CellRectQuery;
    template <int Kind>
    int QueryCellRectOf(const CellSpan* lists, const double* xs, int nx, const double* ys, int ny, int stride,
                        double* z, int* status, void* work) const;
    /// What the grid queries read of each filed element, by its entry's id, side by side: the
    /// records and their corners lie scattered in memory.
    ///
    /// A face for the tool it was filed with: over q the plane's contact stands at
    /// a0 + ax qx + ay qy, reached where the contact point P(q) lies in the face, whose signed
    /// distance from side i (corner i to the next) is s0[i] + sx[i] qx + sy[i] qy. The corners
    /// moved by P's offset from q and each side's length times n_z n_k^2 (n_k the normal's
    /// largest part) bound the slack of the face's own inside test. Without `sides` (a side too
    /// short) s0 is 1 and sx, sy 0. `cap` bounds every contact, `topSlack` is the top's share.
    struct FaceGeometry {
        double a0, ax, ay;
        double s0[3], sx[3], sy[3];
        double vx[3], vy[3], denom[3];
        double cap, topSlack;
        bool sides;
        /// The contact's own terms where its point is known to lie inside the face (FaceContact
        /// without the inside test): the plane, the flat bottom's step downhill in XY, the height
        /// of the corner circle's centre over the face's top, a level face's rise, and which
        /// of the contact's ways the face takes (kFaceCallsContact: the contact's own call).
        double plane[4], stepX, stepY, centreTop, levelRise;
        /// Where the contact may answer: q such that its contact point lies within the box the
        /// contact checks (min x, min y, max x, max y, rounded outward); under a taper the box
        /// grown by the reach.
        float reach[4];
        unsigned char contact;
    };
    enum : unsigned char { kFaceTilted, kFaceLevel, kFaceTooSteep, kFaceCallsContact };
    /// An edge's ends and top, and for a ball the band of signed distances from its line in
    /// which the ball may rest on it alone (else the tool's reach either side).
    struct EdgeGeometry {
        double a[3], b[3];
        double top;
        double wlo, whi;
    };
    struct VertexGeometry {
        double x, y, z;
    };
    std::vector<FaceGeometry, IofUnsetAllocator<FaceGeometry>> m_faceGeometry;
    std::vector<EdgeGeometry, IofUnsetAllocator<EdgeGeometry>> m_edgeGeometry;
    std::vector<VertexGeometry, IofUnsetAllocator<VertexGeometry>> m_vertexGeometry;
    /// The corner and flat radii the geometry was made for: a grid query for another tool
    /// takes the point queries' way.
    double m_dFiledCornerRad = -1.0, m_dFiledFlatRad = -1.0;
    /// A face's geometry from its record, its corners and its sides' lengths and unit left
    /// normals in XY.
    void MakeFaceGeometry(const IofFace* f, const double x[3], const double y[3], const double sideLen[3],
                          const double sideX[3], const double sideY[3], FaceGeometry& g) const;
    /// The band of a ball of radius r resting on edge `e` alone: each face of the edge bounds
    /// the signed distance from its line (ex, ey its unit direction in XY, sinS and cosS its
    /// slope's) on one side.
    void BallEdgeBand(const IofEdge* e, double ex, double ey, double sinS, double cosS, double& wlo, double& whi) const;
    // Working storage of a filing, kept between filings.
    /// A run of a list's chunks, filed by one thread: each record from `first` on, up to
    /// `end` (its first failing record, whose status it keeps, or the run's end), puts its
    /// count of cells and their numbers in `cells`. A cache line each: the threads fill their
    /// runs side by side.
    struct alignas(64) FilingRun {
        int first = 0, end = 0, status = 0;
        std::vector<std::uint16_t> cells;
    };
    /// The filing of one list, a counting sort: runs of the list's chunks find their records'
    /// cells and count them cell by cell; from the counts each run's records get their places
    /// among each cell's records in record order, whichever thread files them; BuildList makes
    /// each cell's lists of them, at the filing's end or when the cell is first read.
    struct FilingList {
        std::vector<std::pair<const void*, int>> chunks; ///< the chunks and their first records
        int count = 0;                                   ///< records
        int chunksPerRun = 1;
        int runCount = 0;
        int filedRuns = 0; ///< the runs up to the one with the first failing record
        std::vector<FilingRun> runs;
        /// Run by run, each cell's records from the run, then the place of the run's first
        /// among the cell's records.
        std::vector<int> runCounts;
        std::vector<CellEntry, IofUnsetAllocator<CellEntry>> entries; ///< record by record
        std::vector<std::uint32_t, IofUnsetAllocator<std::uint32_t>>
            cellItems;                        ///< each cell's records in order, cell after cell
        std::vector<std::size_t> cellOffsets; ///< where each cell's records start, and the end
    };
    FilingList m_filing[3]; ///< faces, edges, vertices
    /// Whether m_filing holds the cells' elements: set by a filing, cleared when the cells are
    /// laid out or emptied.
    bool m_bFiled = false;
    /// Whether the faces were filed by the contact points of the tool the filing was made for
    /// (m_dFiledCornerRad, m_dFiledFlatRad): where m_bListsOnUse, and no taper.
    bool m_bFacesMoved = false;
    /// Where m_bListsOnUse: one flag a cell, until its lists are made from m_filing.
    mutable std::unique_ptr<std::once_flag[]> m_listsMade;
    /// Makes the lists of cell `c` from m_filing.
    void MakeCellLists(std::size_t c) const;
    std::vector<double> m_centres; ///< the cells' centres: x by column, then y by row
    /// Threads for `work` pieces of a filing.
    int FilingThreads(int work) const;
    /// Lays out the grid over `box` and empties the tiles, keeping the cells' lists for the
    /// filing to overwrite. 0 or -1 (the cells emptied).
    int LayOutCells(const double box[6]);
    /// Empties the cells' lists and their runs.
    void EmptyCells();
    /// Files run `r` of `filing`, a list of T: `make` (record, its geometry, its entry, `file`)
    /// writes what the grid queries read and the entry, and answers 0 after calling `file` (the
    /// box whose cells the element may reach, before it is grown by the reach radius, and the
    /// test of a cell's centre), 1 (left out) or negative (a failure, which ends the run).
    template <class T, class G, class Make>
    void FileRun(FilingList& filing, int r, std::vector<G, IofUnsetAllocator<G>>& geometry, const Make& make);
    /// Files the three lists (after LayOutCells) on the filing threads: 0, or the list that
    /// failed (1 faces, 2 edges, 3 vertices), whose records before the failing one stay filed,
    /// the later lists empty; after a failure the runs of the filed lists are summed up only
    /// when `summedOnFailure`.
    int FileLists(const IofFaceList* faces, const IofEdgeList* edges, const IofVertexList* vertices,
                  bool summedOnFailure);
    /// The steps of FileLists, in order. Each list's chunks and its first records.
    void TakeChunks(const IofFaceList* faces, const IofEdgeList* edges, const IofVertexList* vertices);
    /// Cuts the lists into runs and makes room for the filing: the filing threads.
    int PlanRuns();
    class ElementFiler;
    /// Files every run of the three lists with `filer`.
    void FileAllRuns(int threads, const ElementFiler& filer);
    /// Ends the filed runs at the first failing record: 0, or the list that failed (1 to 3).
    int EndRunsAtFailure();
    /// Each run's first place among each cell's records, and each cell's count of records.
    void PlaceRunsInCells();
    /// Where each cell's records start, from the counts.
    void SumCellOffsets();
    /// Writes each run's records into its cells' records at their places.
    void SpreadIntoCells();
    /// Makes every cell's lists, or readies them to be made on use (where nothing failed).
    void MakeFiledLists(int failed);
    void CellRange(double xmin, double ymin, double xmax, double ymax, int& i0, int& j0, int& i1, int& j1) const;
    /// Makes `list` of the `n` entries of `entries` at `ids`, given in record order, in the
    /// order the queries read, and sums up its runs into `blocks`: the highest kSortedPrefix
    /// first, highest first (of equal tops the earlier record), then the others in the order
    /// they left the sorted part or passed it by, taking the entries one by one.
    static void BuildList(const CellEntry* entries, const std::uint32_t* ids, std::size_t n,
                          std::vector<CellEntry>& list, std::vector<CellBlock>& blocks);
};
