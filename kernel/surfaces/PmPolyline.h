// A polyline held as a composite of its vertices (point entities), with straight segments
// between consecutive vertices and a parameter from 0 at the first vertex to 1 at the last,
// proportional to the length along it. Queries on a segment work on a temporary line.
// `PmPolylineDraw` is its drawing: a composite of the segments' drawings.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmComposit.h"

#include <vector>

class PmLine;

inline constexpr int kPmPolylineId = 1222;

class KQ_EXPORT PmPolyline : public PmComposit {
public:
    /// Takes the list as its vertices when it holds at least one point; otherwise stays empty.
    explicit PmPolyline(PmList* vertices);
    /// n vertices from 3 n coordinates.
    PmPolyline(int n, const double* coordinates);

    static PmObject* newObject() { return new PmPolyline(); }

    int isA() const override { return kPmPolylineId; }
    PmObject* duplicate() const override;
    int geometryId() override { return 2; }
    int geometryType() override { return kGeomTypePolyline; }
    /// A `PmPolylineDraw` of the segments' drawings (empty without vertices).
    PmGeom* drawingGeom() override;
    double length() override;
    GtIntersect* intersect(SpCoord3& /*p*/) override { return nullptr; }
    GtIntersect* intersect(PmGeom* /*other*/) override { return nullptr; }
    /// A point at every vertex.
    PmList* endPoint() override;
    PmPoint* centerPoint() override { return getPointByParam(0.5, 0.0); }
    PmPoint* originPoint() override;
    // Without vertices the position queries answer the origin.
    SpCoord3 startP() override;
    SpCoord3 endP() override;
    SpCoord3 middleP() override;
    /// The direction of the segment holding t (the first one for t outside [0, 1]).
    SpCoord3 getTangent(double t) override;
    int isStart(double& t) override;
    int isStart(SpCoord3& p) override;
    int isEnd(double& t) override;
    int isEnd(SpCoord3& p) override;
    double startParameter() override { return 0.0; }
    double endParameter() override { return 1.0; }
    /// 0 when p is farther from the last vertex than from the first, else 1.
    int isNearEndPoint(SpCoord3& p) override;
    /// The vertices in reverse order (the vertices themselves stay as they are).
    void reverseGeom() override;
    PmPoint* getPointByParam(double t, double t2) override;

    /// The point of the polyline nearest to p: 0 with the segment's index, the parameter on
    /// that segment, the point and its distance; -1 without a result.
    virtual int getNearestPoint(const SpCoord3& p, int& index, double& parameter, SpCoord3& nearest, double& distance);

protected:
    PmPolyline() = default;
    /// Vertices duplicated, attribute bytes copied; count 0.
    explicit PmPolyline(const PmPolyline* other) : PmComposit(other, /*deep=*/true) { }
    ~PmPolyline() override = default;

    /// A new line over segment i, or null outside 0 .. vertices - 2. The caller releases it.
    PmLine* getTmpLine(int i);
    /// The segment holding parameter t and the parameter where it starts: 0, or -1 for t
    /// outside [0, 1] or no vertices.
    int getKnotNumByParam(double t, int& index, double& startFraction);

private:
    std::vector<SpCoord3> vertices();
    /// 1 when the point at t is the first (start) or last vertex; 0 also for t outside [0, 1].
    int endAtParam(double t, bool start);
};

class KQ_EXPORT PmPolylineDraw : public PmComposit {
public:
    PmPolylineDraw() = default;
    /// Box and attribute bytes copied, members duplicated; count 0.
    explicit PmPolylineDraw(const PmComposit* other) : PmComposit(other, /*deep=*/true) { }

    int geometryId() override { return 2; }
    /// The first member hit: 1 with its position in path[0] (the member's own answer from
    /// path[1] on), -1 when none.
    int pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                            int* path) override;
    /// A new line over segment i of the members' positions, or null.
    virtual PmLine* segmentLine(int i);

protected:
    ~PmPolylineDraw() override = default;
};
