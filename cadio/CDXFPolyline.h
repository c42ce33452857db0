// Polylines of a DXF file and their vertices. Only the two mesh forms carry faces: the polygon
// mesh (a grid of M x N vertices, optionally closed in either direction) and the polyface mesh
// (position vertices followed by face records that index them from 1).
#pragma once

#include "cadio/CDXFElement.h"

class PmList;

/// One VERTEX: a point, flags and, for a face record, four corner indices.
class CDXFVertex : public CDXFEntity {
public:
    static constexpr int kFlagMesh = 64;
    static constexpr int kFlagFace = 128;

    CDXFVertex();
    void setGroup(int code, std::string_view value) override;
    /// The point, when the vertex has one.
    bool computeBox() override;
    /// A face record (first index above 0): 1 when the fourth index is 0, else 2; otherwise 0.
    std::int64_t faceCount() override;

    [[nodiscard]] const double* point() const { return point_; }
    [[nodiscard]] int flags() const { return flags_; }
    /// Corner i (0-3) of a face record, as a positive 1-based index; 0 when absent.
    [[nodiscard]] int index(int i) const { return index_[i]; }
    /// A vertex of a polygon or polyface mesh (flag 64 or 128).
    [[nodiscard]] bool isMeshVertex() const { return (flags_ & (kFlagMesh | kFlagFace)) != 0; }

private:
    bool hasPoint_ = false;
    double point_[3] = {};
    int flags_ = 0;
    bool hasIndices_ = false;
    int index_[4] = {};
};

/// One POLYLINE with the mesh vertices filed into it.
class CDXFPolyline : public CDXFEntity {
public:
    static constexpr int kFlagClosedM = 1;
    static constexpr int kFlagPolygonMesh = 16;
    static constexpr int kFlagClosedN = 32;
    static constexpr int kFlagPolyfaceMesh = 64;

    CDXFPolyline();
    ~CDXFPolyline() override;
    void setGroup(int code, std::string_view value) override;
    /// Files a vertex whose first face index is not 0 as a face record, every other vertex as a
    /// position.
    void addChild(CDXFElement* vertex) override;
    /// Polygon mesh: two triangles per grid cell, for the cells whose four corners are among the
    /// vertices. Polyface mesh: one or two triangles per face record whose corners exist (a
    /// record with a first, second or third index of 0 or past the last position is dropped, as
    /// is the second triangle of one whose fourth index is past it).
    int getTriangles(std::vector<double>& out) override;
    /// Polygon mesh: 2 x (N, or N - 1 when open in N) x (M, or M - 1 when open in M), from the
    /// declared sizes; polyface mesh: the sum over its face records; otherwise 0.
    std::int64_t faceCount() override;

    [[nodiscard]] int flags() const { return flags_; }
    [[nodiscard]] int m() const { return m_; }
    [[nodiscard]] int n() const { return n_; }
    [[nodiscard]] int positionCount() const;

private:
    [[nodiscard]] bool isPolygonMesh() const { return (flags_ & kFlagPolygonMesh) != 0; }
    [[nodiscard]] bool isPolyfaceMesh() const { return (flags_ & kFlagPolyfaceMesh) != 0; }
    int polygonMeshTriangles(const std::vector<const double*>& points, std::vector<double>& out) const;
    int polyfaceTriangles(const std::vector<const double*>& points, std::vector<double>& out);

    int flags_ = 0;
    int m_ = 0;
    int n_ = 0;
    PmList* vertices_ = nullptr; // created on demand; one reference held
    PmList* faces_ = nullptr;
};
