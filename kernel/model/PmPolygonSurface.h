// The kernel's triangle mesh: triangles over one shared vertex table, filled one STL-style
// triangle at a time with coincident corners merged as they arrive, then read back triangle by
// triangle. DXF 3D faces arrive this way, and the triangle model is written from it.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmGeom.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpTriangle.h"
#include "kernel/values/TpArray.h"

#include <memory>

class PmPolygonVertexGrid;

inline constexpr int kPmPolygonSurfaceId = 6205;

class KQ_EXPORT PmPolygonSurface : public PmGeomB {
public:
    /// Tolerances of the degeneracy test, in model units.
    static constexpr double kDegenerateEdge = 1e-6;
    static constexpr double kDegenerateHeight = 1e-6;
    /// Code outside the tools' ten kinds: the pairwise tools refuse a mesh as an illegal kind.
    static constexpr int kGeometryType = 222;

    /// An empty surface (the object factory's): no capacity, no search structures.
    PmPolygonSurface();
    /// A surface for `n` triangles over `box` (min x, y, z, max x, y, z): room for n triangles
    /// and 3n vertices, the box as the entity's box, and the vertex search for n triangles.
    PmPolygonSurface(int n, const double* box);
    PmPolygonSurface& operator=(const PmPolygonSurface& other);

    int isA() const override { return kPmPolygonSurfaceId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    /// Adds the triangle of the nine coordinates `xyz` with the unit normal `normal` (three
    /// doubles), or with the normal of its corners when `normal` is null. 0 when added, -1 when
    /// the triangle is degenerate (nothing changes). Corners merge through the sliced search
    /// made by the sized constructor; a surface without one makes a single-region search.
    int AddStlPolygonEx(const double* xyz, const double* normal);
    /// The same through a single-region search; also grows the box by the three corners (the
    /// first corner of the first triangle sets both box corners).
    int AddStlPolygon(const double* xyz, const double* normal);

    /// Valid triangles (polygon entries not marked invalid).
    int NumberOfPolygon() const;
    /// Rewinds the iteration: the next call of `GetNextTrianglePolygon` returns the first valid
    /// triangle.
    void InitGetPolygon() { cursor = -1; }
    /// The next valid triangle: its nine coordinates and its number (1 or more); 0 at the end.
    int GetNextTrianglePolygon(double* xyz);
    int GetNextTrianglePolygon(float* xyz);
    /// The same, writing twelve floats: the stored normal, then the three corners.
    int GetNextTrianglePolygonWithNormal(float* out);
    int GetFaceCount() const { return faceCount; }
    SpTriangle* GetFaceArray() { return faces.data; }
    int GetVertexCount() const { return vertexCount; }
    SpCoord3* GetVertexArray() { return vertices.data; }
    int SharingVertex() { return 0; }

    /// Exchanges two coordinates of every vertex and of the box (0: x-y, 1: x-z, 2: y-z); other
    /// kinds change nothing. Normals stay. Returns 0.
    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    /// Transforms the vertices as points, rebuilds the box from them and re-tests every
    /// triangle: one that collapses leaves the iteration, one restored comes back. Normals stay.
    void transform(SpMat44* matrix, int kind) override;
    PmGeom* createPolygonWithNormal() override { return this; }
    PmGeom* createPickTestGeometry() override { return this; }
    PmGeom* drawingGeom() override { return this; }
    int geometryId() override { return 222; }
    int geometryType() override { return kGeometryType; }
    /// 1 when the pick ray meets a triangle edge (parameter and point written), -1 otherwise.
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                    int& index) override;
    /// 0 when a triangle edge crosses the fence, else the verdict of the last edge tested
    /// (1 inside, -1 outside); -1 for a surface without edges.
    int fenceCheck(CaFencePara& fence) override;

    /// 1 when the triangle xyz[3][3] is usable, 0 when it is degenerate: an edge shorter than
    /// 1e-6, or a height (area over the longest edge) of at most 1e-6.
    static int IsValidPolygon(const double xyz[3][3]);

    /// qsort comparators over vertex numbers of the surface in `comparedSurface`: 0 when the two
    /// vertices coincide within 1e-6, else 1 when the first one's x is the greater, else -1;
    /// and plain ints (-1, 0, 1).
    static int comapreVertexId(const void* a, const void* b);
    static int comapreId(const void* a, const void* b);
    /// The surface whose vertices `comapreVertexId` compares.
    static PmPolygonSurface* comparedSurface;

    int polygonCapacity() const { return polygonCap; }
    int vertexCapacity() const { return vertexCap; }
    /// The vertex search of `AddStlPolygonEx` (made by the sized constructor), or null.
    const PmPolygonVertexGrid* vertexGrid() const { return grid.get(); }

protected:
    /// The copy that `duplicate` makes: box, counts, capacities and arrays; cursor 0, no search.
    explicit PmPolygonSurface(const PmPolygonSurface* other);
    ~PmPolygonSurface() override;

    /// Polygon entry i (from 0): its nine coordinates, 0; -1 when the entry is marked invalid.
    int GetTrianglePolygon(int i, double* xyz) const;
    /// End points of edge 0 (v0-v1), 1 (v1-v2) or 2 (v2-v0) of entry i: 0; -1 for i or edge out
    /// of range; -2 when the entry is marked invalid.
    int GetTriangleEdge(int i, int edge, double* xyz) const;
    /// Vertex v: 0, or -1 when v is out of range.
    int GetVertex(int v, double* xyz) const;
    int IsValidPolygon(int i) const;
    /// Re-runs the degeneracy test on entry i and marks it valid (1) or invalid (0).
    int TestValidPolygon(int i);

private:
    PmPolygonSurface(const PmPolygonSurface&) = delete;
    int addTriangle(const double* xyz, const double* normal, std::unique_ptr<PmPolygonVertexGrid>& search,
                    bool growBox);
    void corners(const SpTriangle& t, double* xyz) const;
    void rebuildBox();
    /// Files the vertices held again in the search structures there are (after they moved or
    /// were replaced).
    void refileVertices();

    // Search structures serve only while triangles are added; copies and loaded surfaces start
    // without them and make a single-region one holding their vertices when filled further.
    std::unique_ptr<PmPolygonVertexGrid> grid; // AddStlPolygonEx
    std::unique_ptr<PmPolygonVertexGrid> tree; // AddStlPolygon
    SpCoord3 centre;
    int cursor = 0;
    int polygonCount = 0;
    int polygonCap = 0;
    TpArray<int> polygonNumbers;
    int faceCount = 0;
    int faceCap = 0;
    TpArray<SpTriangle> faces;
    int vertexCount = 0;
    int vertexCap = 0;
    TpArray<SpCoord3> vertices;
};
