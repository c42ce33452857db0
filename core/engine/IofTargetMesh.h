// Records of the target triangle mesh. They sit in blocks of 1000 that never move, so faces,
// edges and vertices can point at each other for the life of the mesh.
#pragma once

struct IofFace;
struct IofEdge;

inline constexpr int kIofBlockSize = 1000;

/// One entry of a vertex's edge list (newest first).
struct IofEdgeNode {
    IofEdge* edge = nullptr;
    IofEdgeNode* next = nullptr;
};

struct IofVertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    IofEdgeNode* edges = nullptr;
    /// 1 peak (every neighbour lower), 2 top (no neighbour rises), 0 otherwise.
    unsigned char kind = 0;
    /// 1 when every edge at the vertex is concave.
    unsigned char allConcave = 0;
    unsigned char collected = 0;
    /// Length of the edge list.
    unsigned int edgeCount = 0;
};

struct IofFace {
    /// a, b, c (the unit normal, c > 0) and d = -(normal . first vertex).
    double plane[4] = {0, 0, 0, 0};
    /// The triangle's box grown by 0.0001: min x, y, z, max x, y, z.
    float box[6] = {0, 0, 0, 0, 0, 0};
    /// Corners counter-clockwise seen from above.
    IofVertex* vertex[3] = {nullptr, nullptr, nullptr};
    /// Edge i joins vertex i and vertex i+1; the third joins vertex 3 and vertex 1.
    IofEdge* edge[3] = {nullptr, nullptr, nullptr};
    unsigned char contact = 0;
};

struct IofEdge {
    /// Runs from the first vertex to the second.
    IofFace* face1 = nullptr;
    /// Runs the other way; none at an open border.
    IofFace* face2 = nullptr;
    IofVertex* vertex1 = nullptr;
    IofVertex* vertex2 = nullptr;
    float box[6] = {0, 0, 0, 0, 0, 0};
    /// 1 when the two faces meet in a valley.
    unsigned char concave = 0;
    unsigned char collected = 0;
};

struct IofFaceBlock {
    int count = 0;
    IofFace items[kIofBlockSize];
    IofFaceBlock* next = nullptr;
};

struct IofEdgeBlock {
    int count = 0;
    IofEdge items[kIofBlockSize];
    IofEdgeBlock* next = nullptr;
};

struct IofVertexBlock {
    int count = 0;
    IofVertex items[kIofBlockSize];
    IofVertexBlock* next = nullptr;
};

struct IofMesh {
    float box[6] = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    int faceCount = 0;
    IofFaceBlock* firstFace = nullptr;
    int edgeCount = 0;
    IofEdgeBlock* firstEdge = nullptr;
    int vertexCount = 0;
    IofVertexBlock* firstVertex = nullptr;
};

struct IofMeshChunk {
    int count = 0;
    IofMesh meshes[kIofBlockSize];
    IofMeshChunk* next = nullptr;
};

/// A chunked list of element pointers as the box query hands them out.
template <class T> struct IofFigList {
    int count = 0;
    T* items[kIofBlockSize];
    IofFigList* next = nullptr;
};

using IofFaceList = IofFigList<IofFace>;
using IofEdgeList = IofFigList<IofEdge>;
using IofVertexList = IofFigList<IofVertex>;

/// Appends `item` to the chunked list whose head is `head` (a new block when full).
template <class T> void IofFigListAppend(IofFigList<T>*& head, IofFigList<T>*& tail, T* item)
{
    if (!tail || tail->count >= kIofBlockSize) {
        auto* block = new IofFigList<T>;
        if (tail)
            tail->next = block;
        else
            head = block;
        tail = block;
    }
    tail->items[tail->count++] = item;
}

/// Frees a chunked list and sets the head to none.
template <class T> void IofFigListFree(IofFigList<T>*& head)
{
    while (head) {
        IofFigList<T>* next = head->next;
        delete head;
        head = next;
    }
}

/// Calls f(T*) for every entry of a chunked list in order.
template <class T, class F> void IofFigListForEach(const IofFigList<T>* head, F&& f)
{
    for (; head; head = head->next)
        for (int i = 0; i < head->count; ++i)
            f(head->items[i]);
}
