// The kernel's free-form curve entity: one piecewise polynomial Bezier curve (the form of every
// imported B-spline, trimming and offset curve) as a persistent, reference-counted geometry
// object with global parameters over [0, 1]. This header also carries the editing operations
// that make new curves from it: division, trimming at both ends, tangential extension,
// offsets, stretching, re-starting a closed curve and the mapping through a point function or
// into a patch's (u, w) space.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/BezierMapping.h"
#include "kernel/model/PmCurve.h"
#include "kernel/values/SpBezier.h"

class PmLine;
class SpArrayD;
class SpBezPatch;

/// Type id (object file chunk id) of the Bezier curve entity.
inline constexpr int kPmBezierId = 1151;

class KQ_EXPORT PmBezier : public PmPCurve {
public:
    /// A copy of the curve with its box; the import's curve translators build curves this way.
    explicit PmBezier(const SpBezier& curve);
    /// The curve of `segments` + 1 knots and order x segments x 3 coordinates, with its box
    /// (an invalid set leaves the empty curve).
    PmBezier(int order, int segments, const double* knots, const double* points, int terminationType);
    PmBezier(const PmBezier& other);
    PmBezier& operator=(const PmBezier& other);

    /// The entity's own curve; a caller that edits it calls `updateBezierData` afterwards.
    SpBezier& bezierData() { return bezier; }
    const SpBezier& bezierData() const { return bezier; }
    /// Recomputes the box from the control points.
    void updateBezierData();

    // Persistence: the base chunks, then chunk 1151 (order, segment count, type, knots, points).
    int isA() const override { return kPmBezierId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    // The geometry interface.
    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    PmGeom* createPickTestGeometry() override;
    int geometryId() override { return 7; }
    int geometryType() override { return kGeomTypeBezier; }
    PmGeom* drawingGeom() override { return this; }
    int isClose() override { return bezier.terminationType() != 0 ? 1 : 0; }
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                    int& index) override;
    /// 1 inside, -1 outside; across the border 4 (start inside), 3 (end inside) or 0.
    int fenceCheck(CaFencePara& fence) override;
    double length() override { return bezier.length(); }
    GtIntersect* intersect(SpCoord3& point) override;
    GtIntersect* intersect(PmGeom* other) override;
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    SpCoord3 startP() override;
    SpCoord3 endP() override;
    SpCoord3 middleP() override;
    SpCoord3 getTangent(double t) override;
    int isStart(double& t) override;
    int isStart(SpCoord3& p) override;
    int isEnd(double& t) override;
    int isEnd(SpCoord3& p) override;
    double startParameter() override { return 0.0; }
    double endParameter() override { return 1.0; }
    int isNearEndPoint(SpCoord3& p) override;
    int isOnEntity(SpCoord3& p) override;
    void reverseGeom() override { bezier.reverseDirection(); }
    void tangentVector(double& t, SpCoord3& out, int flag) override;
    int directionVectorOfStart(SpCoord3& out, int flag) override;
    int directionVectorOfEnd(SpCoord3& out, int flag) override;
    void transform(SpMat44* matrix, int kind) override;
    int getPlane(SpCoord3& unused, SpCoord3& point, SpCoord3& normal) override;
    /// n + 1 points at equal arc lengths, both ends included; the end point alone for n <= 0.
    PmList* getPointsByDivideCount(int n) override;
    /// Points every `step` from the end nearer to `near` (the start on a tie); null beyond the
    /// length, an empty list for a step of 0.
    PmList* getPointsByDistance(double step, SpCoord3& near) override;
    void getPointByDistance(double d, SpCoord3& out, int fromStart) override;
    PmPoint* getPointByParam(double t, double unused) override;
    int geomType() override { return 207; }
    int geomDataSize() override { return bezier.dataSize(); }
    int geomData(void* destination) override;

    // The 2-D operations (x and y; z ignored).
    /// The pieces of the curve strictly inside the rectangle (x0, y0, x1, y1), in parameter
    /// order; an empty list when nothing lies inside.
    PmList* d2AbstractByAnArea(double* area) override;
    Pm_d2_result_type1* d2CrossWithVertical(double x, double tol) override;
    Pm_d2_result_type1* d2CrossWithHorizon(double y, double tol) override;
    double d2AngleWithPoint(double* point, double tol, int* state) override;
    int d2Pick(double* rect, double tol) override;
    void drawAtParamc(PmSegmentOutput drawSegment, PmDrawBracket begin, PmDrawBracket end, int mode) override;

    // Editing: every list and curve returned is new and unreferenced.

    /// The pieces between the parameters in curve order; a closed curve cut into more pieces
    /// than parameters given has its last and first piece merged, first in the list.
    PmList* divideByparam(SpArrayD& params) override;
    /// As `divideByparam`, with the joints near a cut moved exactly onto it.
    PmList* divideByParamTrimSurf(SpArrayD& params);
    PmList* getDivideList(SpArrayD& params);
    PmList* getDivideListTrimSurf(SpArrayD& params);
    /// The part between t1 and t2, an end at 0 or 1 extended toward atStart or atEnd.
    PmList* divideByParamForTrimBoth(double t1, double t2, PmGeom* atStart, PmGeom* atEnd) override;
    /// The curve lengthened at end t (snapped to 0 or 1) up to target along its tangent.
    PmList* expand(PmGeom* target, double& t, double& unused) override;
    /// Offsets on the curve's plane at `distance` to side 1, -1 or both (2: +1 first).
    PmList* offsetEntity(SpMat44& matrix, double* tol, double& distance, int side, int cutLoops) override;
    PmList* offsetEntityV(SpArrayD& params, SpArrayD& distances, double tol, int side, int cutLoops, int option);
    /// The curve without the loops between its self-crossings.
    PmList* gauziCut(double tol);
    /// The runs of segments between the joints where the tangent breaks; null when none.
    PmList* offsetGetUnmatchTant();
    /// Moves the end nearer to pick onto target (a closed curve moves whole): this entity, or
    /// null.
    PmGeom* stretchEnt(SpCoord3& pick, SpCoord3& target) override;
    /// The unit tangent line leaving the curve at end t (0 or 1), or null.
    PmLine* getBezierTantLine(double t);
    /// The closed curve re-started at its point nearest to p, or null.
    PmBezier* createChangeStartBezier(SpCoord3& p);
    /// The curve mapped through mapp as a cubic chain within resol; the largest deviation in
    /// *error. Null when nothing could be mapped.
    PmGeom* mapThenCreate(PmMapFunction mapp, double resol, double* error) override;
    /// The curve carried into the (u, w) space of patch through uw_mapp, checked back on the
    /// patch within resol; null when it cannot be mapped within 30 halvings.
    PmBezier* mapThenCreateXyzToUw(SpBezPatch* patch, BezierUwMapping uw_mapp, double resol, double* error);

protected:
    /// The empty curve (counts 0, termination type 255) that the object file fills.
    PmBezier();
    /// A deep copy with the source's box.
    explicit PmBezier(const PmBezier* source);
    ~PmBezier() override = default;

    virtual void mapThenAction(PmMapFunction mapp, BezierSegmentAction actionp, double resol, double* error);
    virtual void mapThenAction2(BezierUwMapping uw_mapp, BezierSegmentAction actionp, PmCurveTest check, double resol,
                                double* error);
    static int mapThenActionCheck(const double* points, int count, int depth);
    static void mapThenCreateAction(double* points, int count);
    static int mapThenActionXyzToUw(const double* points, int count, int depth);

public:
    /// The empty curve for the object file's factory.
    static PmObject* newObject() { return new PmBezier(); }

private:
    /// The pieces of one division as a new list, the closed-curve merge applied.
    PmList* divide(SpArrayD& params, bool snapJoints, bool mergeClosed);

    SpBezier bezier;
};
