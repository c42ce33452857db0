// The planar region graph: trimming loops in the (u, w) plane of a patch, flattened into
// segments, build a winged-edge subdivision of the plane into faces, edges and vertices, one
// segment at a time. Segments snap to vertices within the module tolerance, split where they
// cross edges or pass through vertices, and split edges keep their direction.
//
// Records are heap-allocated and linked by raw pointers; a region owns its faces, edges and
// vertices. New records go to the front of their list, so searches meet the newest first.
// The module is single-threaded: one region is built at a time under one tolerance.
#pragma once

#include <cstdint>

struct Body2d;
struct Loop2d;
struct Edge2d;
struct Vertex2d;

/// Kinds of region records.
inline constexpr std::int16_t kRegionKind = 1;
inline constexpr std::int16_t kFaceKind = 2;
inline constexpr std::int16_t kEdgeKind = 3;
inline constexpr std::int16_t kVertexKind = 4;
inline constexpr std::int16_t kOuterFaceKind = 999;
inline constexpr std::int16_t kFreedKind = -1;

/// Results of the building operations.
inline constexpr int kRegionOk = 0;
inline constexpr int kRegionNoMemory = -1;
/// A walk went on longer than the graph has edge sides: the graph is inconsistent.
inline constexpr int kRegionWalkLimit = -2;
/// Insertion kept meeting new crossings: numerical trouble, the segment is given up.
inline constexpr int kRegionDepthLimit = -3;
/// A tolerance that is not a positive number.
inline constexpr int kRegionBadTolerance = -4;

/// The fields every record begins with.
struct Record2d {
    std::int16_t kind = 0;
    std::int16_t flag = 0;
    Record2d* next = nullptr;
    Record2d* back = nullptr;
};

struct Loop2d : Record2d {
    std::int32_t mark = 0;  ///< 1 when the face is to be painted
    Edge2d* edge = nullptr; ///< one boundary edge
    Loop2d* holePrev = nullptr;
    Loop2d* holeNext = nullptr;
    double area = 0.0; ///< cached signed area, 0 until computed
};

struct Edge2d : Record2d {
    Vertex2d* start = nullptr;
    Vertex2d* end = nullptr;
    Loop2d* left = nullptr;
    Loop2d* right = nullptr;
    Edge2d* ccwStart = nullptr;
    Edge2d* cwStart = nullptr;
    Edge2d* cwEnd = nullptr;
    Edge2d* ccwEnd = nullptr;
};

struct Vertex2d : Record2d {
    Edge2d* edge = nullptr;
    double uw[2] = {0.0, 0.0};
};

struct Body2d : Record2d {
    std::int32_t faceCount = 0;
    std::int32_t edgeCount = 0;
    std::int32_t vertexCount = 0;
    Loop2d faceHead;     ///< its next is the first face
    Edge2d edgeHead;     ///< its next is the first edge
    Vertex2d vertexHead; ///< its next is the first vertex
    Body2d* parent = nullptr;
    Body2d* child = nullptr;
    Body2d* nextSibling = nullptr;
    Body2d* prevSibling = nullptr;
};

/// Sets the tolerance: 0, or `kRegionBadTolerance` (unchanged) when it is not positive.
int pm_region__set_tolerance(double t);
double pm_region__tolerance();
Body2d* pm_region__create();
void pm_region__init(Body2d* region);
Loop2d* pm_region__new_face(Body2d* region);
Edge2d* pm_region__new_edge(Body2d* region);
Vertex2d* pm_region__new_vertex(Body2d* region, const double* uw);
void pm_region__free_face(Body2d* region, Loop2d* f);
void pm_region__free_edge(Body2d* region, Edge2d* e);
void pm_region__free_vertex(Body2d* region, Vertex2d* v);
void pm_region__free_node(Body2d* region);
void pm_region__free(Body2d* region);

/// List access, newest first (null at the end).
Loop2d* pm_region__first_face_of(Body2d* region);
Edge2d* pm_region__first_edge(Body2d* region);
Vertex2d* pm_region__first_vertex(Body2d* region);
inline Loop2d* pm_region__next(Loop2d* f)
{
    return static_cast<Loop2d*>(f->next);
}
inline Edge2d* pm_region__next(Edge2d* e)
{
    return static_cast<Edge2d*>(e->next);
}
inline Vertex2d* pm_region__next(Vertex2d* v)
{
    return static_cast<Vertex2d*>(v->next);
}

int pm_region__same_point(const double* a, const double* b);
int pm_region__point_on_segment(const double* a, const double* b, const double* p, double* foot);
int pm_region__segment_crossing(const double* a, const double* b, const double* c, const double* d, double* x);
/// Angle from b - a to d - c in [0, 2pi).
double pm_region__turn_angle(const double* a, const double* b, const double* c, const double* d);

Vertex2d* pm_region__find_vertex(Body2d* region, const double* p);
Edge2d* pm_region__find_edge_at_point(Body2d* region, const double* p, double* foot);
Edge2d* pm_region__find_edge_crossing_from_vertex(Body2d* region, Vertex2d* v, const double* p, double* x);
Edge2d* pm_region__find_edge_crossing_between(Body2d* region, Vertex2d* a, Vertex2d* b, double* x);
Vertex2d* pm_region__find_vertex_on_segment_to(Body2d* region, Vertex2d* v, const double* p, double* foot);
Vertex2d* pm_region__find_vertex_between(Body2d* region, Vertex2d* a, Vertex2d* b, double* foot);

Edge2d* pm_region__edge_around_vertex(Edge2d* e, Vertex2d* v);
Edge2d* pm_region__edge_along_face(Edge2d* e, Loop2d* f);
Edge2d* pm_region__next_edge(Edge2d* e, Vertex2d* from, Vertex2d* to, Vertex2d** nextFrom, Vertex2d** nextTo);

/// Adds the segment p-q. Returns `kRegionOk` or a negative code (what was built so far stays).
int pm_region__insert_segment(Body2d* region, const double* p, const double* q);
int pm_region__connect_point(Body2d* region, Vertex2d* v, const double* q, int orientation);
int pm_region__connect_vertices(Body2d* region, Vertex2d* a, Vertex2d* b, int orientation);
/// Adds the edge a -> b into face (the caller's), with its wings found round a and b, without
/// looking for crossings: when a and b both had edges the face is split and the new face comes
/// back in newFace, otherwise newFace is null. Nothing (edge null) when a is b.
int pm_region__link_edge(Body2d* region, Edge2d** edge, Loop2d** newFace, Loop2d* face, Vertex2d* a, Vertex2d* b);
/// The same with the wings given: the edges next counter-clockwise and clockwise round a and
/// round b. Nothing when a is b or the wings show an edge already joining a and b.
int pm_region__link_edge_wings(Body2d* region, Edge2d** edge, Loop2d** newFace, Loop2d* face, Vertex2d* a, Vertex2d* b,
                               Edge2d* ccwA, Edge2d* cwA, Edge2d* cwB, Edge2d* ccwB);
int pm_region__delete_edge(Body2d* region, Edge2d* e);
int pm_region__delete_edge_and_vertex(Body2d* region, Edge2d* e, Vertex2d* v);
/// Writes f into every edge side of the walk that begins with e run with f on its left:
/// the start vertex of the walk, or null when the walk went beyond the graph's edge sides.
Vertex2d* pm_region__assign_face(Body2d* region, Edge2d* e, Loop2d* f);

/// Removes every edge with the same face on both sides (dangling chains from their free end,
/// then bridges), freeing vertices left without edges. `kRegionOk` or the first failure.
int pm_region__prune_edges(Body2d* region);
/// Frees every face that no edge names, outer faces excepted.
void pm_region__drop_unused_faces(Body2d* region);

/// Signed area of the face's boundary walk (cached; 0 for a face without edge).
double pm_region__face_area(Body2d* region, Loop2d* f);
double pm_region__compute_face_area(Body2d* region, Loop2d* f);
