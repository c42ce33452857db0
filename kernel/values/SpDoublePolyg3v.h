// Conversion of the trimmed loops of a face into convex display polygons: loops in double
// precision, hole loops joined to their outer loop by bridges, concave polygons split at
// diagonals, and the pieces turned into a display list. Internal to the kernel.
#pragma once

#include "kernel/values/SpArrayD.h"

class SpPolyg3v_list;

/// One vertex in double precision: x, y, z, nx, ny, nz.
struct SpDoublePolyg3v_format {
    /// Writes the point and then the normal as `SpPolyg3v_format::print` does.
    void print() const;

    double x = 0.0, y = 0.0, z = 0.0;
    double nx = 0.0, ny = 0.0, nz = 0.0;
};

/// A node of a circular ring of vertices.
struct SpPolygonRingNode {
    explicit SpPolygonRingNode(const SpDoublePolyg3v_format& v) : vertex(v) { }
    /// Releases nodes along next until a null next or back at the first node.
    static void deleteChain(SpPolygonRingNode* first);

    SpPolygonRingNode* next = nullptr;
    SpDoublePolyg3v_format vertex;
};

class SpDoublePolyg3v_list;

/// One loop, or one convex piece, owning its vertices.
class SpDoublePolyg3v {
public:
    SpDoublePolyg3v() = default;
    SpDoublePolyg3v(const SpDoublePolyg3v&) = delete;
    SpDoublePolyg3v& operator=(const SpDoublePolyg3v&) = delete;
    ~SpDoublePolyg3v() { delete[] vertices; }

    /// Replaces the vertices by copies of n records (n < 1 empties).
    void setVertex(int n, const SpDoublePolyg3v_format* v);
    SpDoublePolyg3v_format* clist() { return vertices; }
    const SpDoublePolyg3v_format* clist() const { return vertices; }
    int n() const { return count; }

    /// New list of convex pieces of this polygon (a copy when it is convex); null when empty.
    SpDoublePolyg3v_list* convexPieces() const;
    /// Splits the ring (a chain, closed here when open) at diagonals into pieces; consumes
    /// the ring's nodes. A ring that cannot be split is emitted unchanged; a remainder of
    /// fewer than three nodes gives no piece.
    static SpDoublePolyg3v_list* splitRing(SpPolygonRingNode* ring);

private:
    int count = 0;
    SpDoublePolyg3v_format* vertices = nullptr;
};

/// An element of a list of loops or pieces. moreLoops 1: the next element is a further loop
/// (a hole) of the same face; 0: this element ends its group.
class SpDoublePolyg3v_list {
public:
    SpDoublePolyg3v_list() = default;
    explicit SpDoublePolyg3v_list(int more) : moreLoops(more) { }
    SpDoublePolyg3v_list(const SpDoublePolyg3v_list&) = delete;
    SpDoublePolyg3v_list& operator=(const SpDoublePolyg3v_list&) = delete;

    SpDoublePolyg3v_list* link(SpDoublePolyg3v_list* e)
    {
        following = e;
        return this;
    }
    SpDoublePolyg3v_list* next() const { return following; }
    SpDoublePolyg3v& polygonData() { return polygon; }
    const SpDoublePolyg3v& polygonData() const { return polygon; }
    static void deleteList(SpDoublePolyg3v_list* head);

    /// The convex pieces of every group of the list, in list order (null when none).
    SpDoublePolyg3v_list* convexPieces() const;
    /// The convex pieces of the group that starts at this element.
    SpDoublePolyg3v_list* groupPieces() const;
    /// A new display list with every polygon of this list in float precision.
    SpPolyg3v_list* displayList() const;

private:
    SpDoublePolyg3v_list* following = nullptr;
    int moreLoops = 0;
    SpDoublePolyg3v polygon;
};

/// A ring of nodes; the holes of an outer ring follow it through next.
struct SpPolygonRing {
    /// Where the closest pair of an outer ring and a hole lies: a node, or an edge from node.
    struct Approach {
        SpPolygonRingNode* outerNode = nullptr;
        bool outerIsEdge = false;
        double outerPoint[3] = {0, 0, 0};
        SpPolygonRingNode* holeNode = nullptr;
        bool holeIsEdge = false;
        double holePoint[3] = {0, 0, 0};
        double distance = 0.0;
    };

    /// Joins every hole ring that follows into this ring, nearest hole first, by a bridge
    /// travelled once each way. Holes with no closest pair stay in the chain.
    void mergeHoles();
    /// The closest pair of points between this ring and the hole: 1, or -1 when none.
    int closestApproach(const SpPolygonRing* hole, Approach& out) const;

    int count = 0;
    SpPolygonRing* next = nullptr;
    SpPolygonRingNode* first = nullptr;
};

/// Turn at b of the path a, b, c about b's normal: (unit(b - a) x unit(c - b)) . n(b);
/// negative at a concave vertex.
double sp_polygon__turn(const SpDoublePolyg3v_format& a, const SpDoublePolyg3v_format& b,
                        const SpDoublePolyg3v_format& c);

/// A closed ring of the loop's vertices in order; null for an empty loop.
SpPolygonRingNode* sp_polygon__ring_of(const SpDoublePolyg3v& loop);

/// When b <= a, turns the values cyclically to start at the first one greater than b and not
/// within 1e-6 of it; unchanged when b > a or no value qualifies.
void sp_param__rotate_from(SpArrayD& values, double a, double b);
