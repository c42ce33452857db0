// The target of a calculation as a triangle mesh with full edge topology: faces with their
// planes, edges with their faces and a concave mark, vertices with their edges and kind.
#pragma once

#include "core/engine/IofObject.h"
#include "core/engine/IofTargetMesh.h"

#include <deque>
#include <string>
#include <vector>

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

    /// Faces (and by kind edges and vertices) whose boxes meet `box` (min x, y, z, max x, y, z;
    /// z ignored), or all of them without a box. Kind 0 all three, 1 faces and edges, 2 faces
    /// and vertices, 3 faces only. 0 when a face was found, 1 when none, -1 for a bad kind.
    int GetTargetFig(const double* box, int kind, IofFaceList** faces, IofEdgeList** edges,
                     IofVertexList** vertices);
    static void FreeFigLists(IofFaceList** faces, IofEdgeList** edges, IofVertexList** vertices);

    /// The polygon-mesh information dump (information log only).
    void LogMeshInfo();

    // Readers.
    int ReadSTLFile(const char* path);
    int ReadModelFile(const char* path);
    int ReadVertexFile(const char* path);
    int ReadObjFile(const char* path);
    int ReadImsFile(const char* path);

    // Building blocks of the readers.
    IofMesh* NewMesh();
    IofVertex* AddVertex(IofMesh* mesh, IofVertexBlock*& block, const double p[3], bool registerIt);
    IofVertex* FindVertex(const double p[3]);
    IofFace* AddFace(IofMesh* mesh, IofFaceBlock*& block, IofVertex* v1, IofVertex* v2, IofVertex* v3);
    IofFace* AddTriangle(IofMesh* mesh, IofVertexBlock*& vblock, IofFaceBlock*& fblock,
                         const double p1[3], const double p2[3], const double p3[3]);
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

    double m_dSlopeTol = 1e-6;
    double m_dFlatTol = 0.0001;
    double m_dPointTol = 0.001;
    std::string m_fileName;

    double m_box[6] = {0, 0, 0, 0, 0, 0};
    IofMeshChunk* m_pMeshList = nullptr;
    int m_nMeshCount = 0;
    int m_nFaceCount = 0;
    int m_nEdgeCount = 0;
    int m_nVertexCount = 0;

    static constexpr int kVertexBuckets = 200000;
    static constexpr int kEdgeBuckets = 100000;

private:
    struct VertexNode {
        IofVertex* vertex;
        VertexNode* next;
    };
    struct EdgeHashNode {
        IofEdge* edge;
        EdgeHashNode* next;
    };

    void FreeVertexTable();
    void FreeEdgeTable();
    void BuildTopology();
    static int EdgeBucket(const IofVertex* a, const IofVertex* b);

    std::vector<VertexNode*> m_vertexTable;
    std::vector<EdgeHashNode*> m_edgeTable;
    std::deque<VertexNode> m_vertexNodes;
    std::deque<EdgeHashNode> m_edgeHashNodes;
    // Edge lists of the vertices; they live as long as the mesh.
    std::deque<IofEdgeNode> m_edgeNodes;
};
