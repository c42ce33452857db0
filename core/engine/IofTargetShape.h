// The target of a calculation as a triangle mesh with full edge topology: faces with their
// planes, edges with their faces and a concave mark, vertices with their edges and kind.
#pragma once

#include "core/engine/IofObject.h"
#include "core/engine/IofTargetMesh.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class IofTargetShapeGrid;

class IofTargetShape : public IofObject {
public:
    IofTargetShape();
    ~IofTargetShape() override;

    IofTargetShape(const IofTargetShape&) = delete;
    IofTargetShape& operator=(const IofTargetShape&) = delete;

    /// Frees every mesh; the tolerances stay.
    void Clear();

    /// Reads a target file of the given kind: 0 vertex file, 1 IMS, 2 STL, -99 triangle model
    /// file, -1 OBJ. 0 on success; the failure statuses -1, -2, -3, -99, -10.
    int SetShape(const char* path, int kind);
    /// Builds the target from triangles already selected: three consecutive points a triangle,
    /// each point record starting with x, y, z. `stride` is the record size in doubles.
    int SetShapeInRange(const double* points, int pointCount, int stride = 3);
    /// SetShapeInRange (stride 3) for points that carry vertex numbers `ids` (each below
    /// `idCount`), where the caller knows that points of one number are equal and points of
    /// different numbers are further apart than the point tolerance on some axis: the same
    /// target, without searching for the shared vertices.
    int SetShapeInRangeNumbered(const double* points, const std::int32_t* ids, int pointCount, int idCount);

    /// Faces (and by kind edges and vertices) whose boxes meet `box` (min x, y, z, max x, y, z;
    /// z ignored), or all of them without a box. Kind 0 all three, 1 faces and edges, 2 faces
    /// and vertices, 3 faces only. The loose edges (the sides of upright triangles that hold
    /// the tool where no face does) come with their vertices. 0 when something was found, 1 when nothing, -1 for a bad
    /// kind. A query over a part of a large model reads only the faces filed near the box (a grid made at the first
    /// such query); the lists are those of GetTargetFigByScan, in its order.
    int GetTargetFig(const double* box, int kind, IofFaceList** faces, IofEdgeList** edges, IofVertexList** vertices);
    /// GetTargetFig reading every face: the plain query, kept as the grid's oracle and baseline.
    int GetTargetFigByScan(const double* box, int kind, IofFaceList** faces, IofEdgeList** edges,
                           IofVertexList** vertices);
    static void FreeFigLists(IofFaceList** faces, IofEdgeList** edges, IofVertexList** vertices);

    /// The polygon-mesh information dump (information log only).
    void LogMeshInfo();

    // Readers.
    [[nodiscard]] int ReadSTLFile(const char* path);
    [[nodiscard]] int ReadModelFile(const char* path);
    [[nodiscard]] int ReadVertexFile(const char* path);
    [[nodiscard]] int ReadObjFile(const char* path);
    [[nodiscard]] int ReadImsFile(const char* path);

    // Building blocks of the readers.
    IofMesh* NewMesh();
    IofVertex* AddVertex(IofMesh* mesh, IofVertexBlock*& block, const double p[3], bool registerIt);
    IofVertex* FindVertex(const double p[3]);
    IofFace* AddFace(IofMesh* mesh, IofFaceBlock*& block, IofVertex* v1, IofVertex* v2, IofVertex* v3);
    IofFace* AddTriangle(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock, const double p1[3],
                         const double p2[3], const double p3[3]);
    /// AddTriangle for every triangle of `corners` (nine coordinates each), in order.
    void AddTriangles(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock, std::span<const double> corners);
    int SetEdge(IofMesh* mesh, IofEdgeBlock*& block, IofFace* face);
    int SetVertexInfo(IofMesh* mesh);
    void FinishMesh();
    void FreeMesh(IofMesh* mesh);

    /// The primary vertex bucket of a point (0..99,999).
    static int PrimaryBucket(const double p[3]);
    /// The secondary bucket (100,000..199,999) of an ambiguous point, or -1.
    int SecondaryBucket(const double p[3]) const;

    /// Memory charged by the block-mesh budget for this mesh, in bytes.
    long long MemorySize() const;

    /// The slope (none, dz over the edge's length) and the height (mm) under which an edge from
    /// a vertex counts as level when the vertex's kind is set, and the slope under which an
    /// edge counts as level in a Z-map block. Over the rounding of a model's coordinates,
    /// under any slope or step a model means.
    static constexpr double kSlopeTol = 1e-6;
    double m_dSlopeTol = kSlopeTol;
    /// None: a face whose unit normal's z is under this stands upright and is left out; the
    /// tool meets it through the sides of it that no face has and no upright triangle covers
    /// from above, save those whose unit direction's horizontal part is under this too (plumb:
    /// their upper corners hold the tool as they would, and they have no direction across which
    /// to draw them). About 0.006 degrees from upright: smaller, a face under rounding noise of
    /// upright would give a normal of that noise, and a side of a plumb wall, whose corners'
    /// coordinates round by up to 2e-5 mm, a direction of that noise.
    static constexpr double kFlatTol = 0.0001;
    double m_dFlatTol = kFlatTol;
    /// mm: corners closer than this in each coordinate are one vertex, and a triangle with two
    /// such corners has no area. A model's written coordinates (six digits) round by far less;
    /// a thousandth of a millimetre is under every bound a path keeps.
    static constexpr double kPointTolMm = 0.001;
    double m_dPointTol = kPointTolMm;
    /// Threads that merge a large model's corners into vertices, find its edges and read its
    /// faces for a box query that covers most of it: 0 every core the process may run on, 1 the
    /// reading one triangle after another. The shape and the lists are the same.
    int m_nBuildThreads = 0;
    std::string m_fileName;

    double m_box[6] = {0, 0, 0, 0, 0, 0};
    IofMeshChunk* m_pMeshList = nullptr;
    int m_nMeshCount = 0;
    int m_nFaceCount = 0;
    int m_nEdgeCount = 0;
    int m_nVertexCount = 0;

    /// Vertex keys: primary buckets 0..99,999, secondary buckets 100,000..199,999.
    static constexpr int kVertexBuckets = 200000;

private:
    /// One registration of a vertex in a bucket. The nodes of one bucket and one cell of the
    /// vertex key form a list, newest first; a node's index grows with its age.
    struct VertexNode {
        IofVertex* vertex;
        std::uint32_t next;
        std::int32_t bucket;
    };
    /// A slot of the open-addressed table of (bucket, cell) lists.
    struct VertexSlot {
        std::uint64_t key;
        std::uint32_t head;
    };
    /// A slot of the open-addressed edge table: the hash of the unordered vertex pair. The
    /// table holds the edges of the vertices with long edge lists.
    struct EdgeSlot {
        std::uint64_t key;
        IofEdge* edge;
    };

    /// A corner of upright triangles that no face has. It enters its mesh as a vertex only when
    /// a loose edge ends at it: a corner inside a wall holds nothing that the wall's rim does not.
    struct UprightCorner {
        IofVertex vertex;
        /// The mesh's vertex made of it, once a loose edge needs one.
        IofVertex* placed = nullptr;
    };
    /// A triangle left out as upright, with its corners: a face's vertex or an upright corner
    /// (`corner` set, `vertex` its stand-in). The sides of it that hold the tool where no face
    /// does become loose edges.
    struct UprightTriangle {
        IofMesh* mesh;
        IofVertex* vertex[3];
        UprightCorner* corner[3];
    };
    /// The corners of an upright triangle met while a mesh is read; they find or add their
    /// vertices when the mesh is finished, after every face, so that the faces' vertices are
    /// the ones they would be without them.
    struct PendingUpright {
        double p[3][3];
        int primary[3];
    };

    void FreeVertexTable();
    /// AddTriangles into a mesh that is still empty, on `threads` threads: the same vertices,
    /// faces and upright triangles in the same order. False, and nothing done, for a model too
    /// small to gain or a point tolerance outside the range the corner filing takes.
    bool AddTrianglesOnCores(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock,
                             std::span<const double> corners, int threads);
    class TrianglesOnCores;
    /// The edges of a mesh that has none yet, as SetEdge makes them face after face, on `threads`
    /// threads; false, and nothing done, for a mesh too small to gain.
    bool BuildEdgesOnCores(IofMesh* mesh, IofEdgeBlock*& block, int threads);
    /// Files v in the vertex table under `primary` and p's secondary bucket.
    void RegisterKeyed(IofVertex* v, const double p[3], int primary);
    /// Gives the pending upright triangles of the mesh being read their corners.
    void ResolveUpright(IofMesh* mesh);
    /// A new upright corner at p, registered in the vertex table under `primary` (and its
    /// secondary bucket) unless `primary` is negative.
    UprightCorner* NewUprightCorner(const double p[3], int primary);
    /// The sides of the mesh's upright triangles that hold the tool where no face does, as edges
    /// of no face (after every face's edges, so that those stay as they are), with the corners
    /// they end at as vertices.
    void AddLooseEdges(IofMesh* mesh, IofEdgeBlock*& block, int threads);
    /// The sides (3 x upright triangle + side) of the mesh's upright triangles that make loose
    /// edges, in order, decided on `threads` threads; false, and nothing decided, for too few.
    bool LooseSidesOnCores(const IofMesh* mesh, int threads, std::vector<std::uint32_t>& makers) const;
    /// True when the side a-b of an upright triangle may hold the tool: long enough, not plumb
    /// and no face's edge.
    bool LooseSideCandidate(const IofVertex* a, const IofVertex* b) const;
    /// True when side i of `t` has its triangle over it.
    static bool LooseSideCovered(const UprightTriangle& t, int i);
    /// FindEdge that changes nothing, so that threads may share it.
    IofEdge* LookUpEdge(const IofVertex* a, const IofVertex* b) const;
    /// The edge between a and b, or null.
    IofEdge* FindEdge(IofVertex* a, IofVertex* b);
    /// A new edge from a to b of `face` (null for an edge of no face).
    IofEdge* NewEdge(IofMesh* mesh, IofEdgeBlock*& block, IofVertex* a, IofVertex* b, IofFace* face);
    void FreeEdgeTable();
    /// The faces of every mesh in query order, filed in a grid, with the meshes' ordinal ranges.
    struct FaceIndex;
    /// The face index of the current meshes, made (under the lock) if missing or outdated;
    /// null for a model too small to gain from one.
    const FaceIndex* CurrentFaceIndex();
    void DropFaceIndex();
    /// GetTargetFigByScan for a box (kind 0 to 3), the faces read on `m_nBuildThreads` threads
    /// for a large model: the same lists in the same order.
    int ScanForFig(const double* box, int kind, IofFaceList** faces, IofEdgeList** edges, IofVertexList** vertices);
    /// Edges, loose edges and vertex kinds of every mesh; a large mesh read from a file finds its
    /// edges on `threads` threads.
    void BuildTopology(int threads = 1);
    // The building blocks with the corners' primary buckets already known.
    IofVertex* FindVertexKeyed(const double p[3], int primary) const;
    /// Adds a vertex, registered in the table under `primary` (and its secondary bucket) unless
    /// `primary` is negative.
    IofVertex* AddVertexKeyed(IofMesh* mesh, IofVertexBlock*& block, const double p[3], int primary);
    IofFace* AddTriangleKeyed(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock,
                              const double* const corners[3], const int primary[3]);
    /// The table key of the list of p's own cells in bucket `primary`, which a search for p
    /// reads first.
    static std::uint64_t OwnListKey(const double p[3], int primary);
    /// Brings the table slot of a list key into the cache.
    void PrefetchVertex(std::uint64_t key) const;
    /// The newest vertex of `bucket` within the point tolerance of `p`, or null.
    IofVertex* SearchBucket(int bucket, const double p[3]) const;
    void RegisterVertex(IofVertex* v, int bucket, const double p[3]);
    /// Rehashes the vertex lists into a table for at least `keys` lists.
    void GrowVertexSlots(std::size_t keys = 0);
    void ReserveEdgeSlots(std::size_t edges);
    /// The table slot of the edge between a and b; an empty slot, keyed for it, when absent.
    IofEdge** EdgeSlotFor(const IofVertex* a, const IofVertex* b);
    /// Enters an edge into the table (once).
    void TableEdge(IofEdge* e);

    // The vertex table exists while a file is read, the edge table while edges are built; both
    // grow with the model, so that a lookup stays a probe or two at any size.
    bool m_bVertexTable = false;
    std::vector<VertexSlot> m_vertexSlots;
    std::vector<VertexNode> m_vertexNodes;
    std::size_t m_nVertexKeys = 0;
    std::vector<EdgeSlot> m_edgeSlots;
    std::size_t m_nEdgeKeys = 0;
    // Edge lists of the vertices; they live as long as the mesh.
    std::deque<IofEdgeNode> m_edgeNodes;
    // The same, for the edges found on all cores.
    std::vector<std::unique_ptr<IofEdgeNode[]>> m_edgeNodeArrays;
    std::vector<PendingUpright> m_pendingUpright;
    std::vector<UprightTriangle> m_uprightTriangles;
    std::deque<UprightCorner> m_uprightCorners;
    // Edges of upright triangles only, which no face's edge list reaches.
    std::vector<IofEdge*> m_looseEdges;
    // The vertex of each number while SetShapeInRangeNumbered runs (null otherwise).
    std::vector<IofVertex*> m_vertexOfId;
    std::mutex m_faceIndexLock;
    std::unique_ptr<FaceIndex> m_faceIndex;
};
