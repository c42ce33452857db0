// The intersection tool: for two geometry entities (points, lines, arcs, circles, ellipses,
// elliptic arcs, Bezier curves, polylines, planes, surfaces) the points where they cross and,
// where they do not cross or only nearest points are asked for, their nearest points, with the
// parameter of each point on its entity. Computed once in the constructor, then queried.
//
// Parameters: 0 on a point or a plane; t with start + t (end - start) on a line; an angle in
// the relation routines' frame on a conic (arcs and elliptic arcs count as their whole curve);
// the curve's own parameter on a Bezier curve; (u, w) on a surface, u at 2i and w at 2i + 1.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtGeom2.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

class BezierIsectPack;
class NearPointPack;
class PmGeom;
class SpBezier;
struct ConicPlanePack;
struct LineConicPack;

/// The results of one intersection. The arrays may be longer than the counts; the counts hold.
/// Every crossing is also nearest pair of the same index, with the crossing on both sides.
struct KQ_EXPORT GtIntersect_data {
    GtIntersect_data() { clearDataMember(); }

    /// Mode, kinds, result, status, counts and distance to 0; the arrays stay.
    void clearDataMember();
    void reallocCrossArea(int n);
    void reallocNearArea(int n);
    /// Stores crossing numCross - 1 (and nearest pair numNear - 1 with p on both sides).
    void setCrossinfo(const SpCoord3& p, double tF, double tS);
    /// Copies numCross crossings and numNear nearest pairs from the arrays.
    void setCrossinfo(TpArray<SpCoord3>& pts, SpArrayD& tF, SpArrayD& tS);
    /// Stores nearest pair numNear - 1.
    void setNearinfo(const SpCoord3& pF, const SpCoord3& pS, double tF, double tS);
    /// Copies numNear nearest pairs from the arrays.
    void setNearinfo(TpArray<SpCoord3>& pF, TpArray<SpCoord3>& pS, SpArrayD& tF, SpArrayD& tS);

    int mode = 0; ///< 0 crossings, else nearest; 1 as 0 for the curve pack's mode 1; 2 nearest only
    int kindF = 0;
    int kindS = 0;
    int result = 0; ///< 1 when crossings were recorded
    int status = 0; ///< configuration or failure code of the pair
    int numCross = 0;
    TpArray<SpCoord3> crossPoints;
    SpArrayD crossParamF;
    SpArrayD crossParamS;
    double dist = 0.0;
    int numNear = 0;
    TpArray<SpCoord3> nearPointF;
    TpArray<SpCoord3> nearPointS;
    SpArrayD nearParamF;
    SpArrayD nearParamS;
};

class KQ_EXPORT GtIntersect : public GtGeom2 {
public:
    /// The pair computed at once (mode 0, 1 or 2).
    GtIntersect(PmGeom* g1, PmGeom* g2, int mode);
    /// The point query: g against a point entity made at p (mode 0).
    GtIntersect(PmGeom* g, const SpCoord3& p);
    GtIntersect(const GtIntersect& other);
    GtIntersect& operator=(const GtIntersect& other);

    /// Stores the mode; the results stay as computed.
    void setMethodType(int mode) { data.mode = mode; }

    [[nodiscard]] int status() const { return data.status; }
    [[nodiscard]] int result() const { return data.result; }
    [[nodiscard]] int numOfCorssPoint() const { return data.numCross; }
    [[nodiscard]] int numOfNearPoint() const { return data.numNear; }
    TpArray<SpCoord3>& crossPointArray() { return data.crossPoints; }
    SpArrayD& param_of_cross_EntFArray() { return data.crossParamF; }
    SpArrayD& param_of_cross_EntSArray() { return data.crossParamS; }
    double& dist_of_Ent() { return data.dist; }

    // Results by index. An index outside the results prints an error line and answers a
    // neutral value (a zero point, 0).
    SpCoord3& crossPoint(int i);
    double& param_of_cross_EntF() { return param_of_cross_EntF(0); }
    double& param_of_cross_EntS() { return param_of_cross_EntS(0); }
    /// On a surface entity, u of crossing i lies at 2i and w at 2i + 1.
    double& param_of_cross_EntF(int i);
    double& param_of_cross_EntS(int i);
    SpCoord3& nearPoint_EntF(int i);
    SpCoord3& nearPoint_EntS(int i);
    double& param_of_near_EntF() { return param_of_near_EntF(0); }
    double& param_of_near_EntS() { return param_of_near_EntS(0); }
    double& param_of_near_EntF(int i);
    double& param_of_near_EntS(int i);

    /// The index of the nearest pair nearest to the pick on the first entity (on the second
    /// when the first is a point); 0 with one pair or none.
    int getNearForTwoPick(const SpCoord3& pickF, const SpCoord3& pickS) const;
    /// out = the crossing nearest to pick (farthest with far != 0): 0, or -1 without crossings.
    int getCrossForPick(const SpCoord3& pick, SpCoord3& out, int far) const;
    /// As getCrossForPick with the sum of the distances to both picks.
    int getCrossForTwoPick(const SpCoord3& pick1, const SpCoord3& pick2, SpCoord3& out, int far) const;
    /// Makes nearest pair 0 of an entity and a point the crossing (when none was recorded).
    void useByTrim();
    /// 1 when p lies on the first (second) entity; always 1 for a point.
    int checkOnPrimary(SpCoord3& p);
    int checkOnSecondary(SpCoord3& p);
    /// 1 when some crossing (crossing i) lies on both entities.
    int isTruecross();
    int isTruecross(int i);
    /// Orders the crossings by their parameter on the first entity; nearest pairs stay.
    void SortCrossPointByParam();

    /// Adds p as a nearest pair on both entities unless it is one already.
    void nearPointReSetCheck(const SpCoord3& p, double tF, double tS);
    /// The parameter of p on the entity from its point query (its nearest point's parameter
    /// when p does not lie on it).
    static double getParameterForBezierPoint(PmGeom* entity, const SpCoord3& p);

protected:
    GtIntersect();
    ~GtIntersect() override = default;

private:
    // The handlers of the pair table.
#define GT_INTERSECT_DECLARE(name) void name() override;
    GT_GEOM2_HANDLERS(GT_INTERSECT_DECLARE)
#undef GT_INTERSECT_DECLARE

    // Polyline pairs: no results.
    virtual void InterSPolylineAndOther(int /*a*/) { }
    virtual void InterSPolylineAndPolyline() { }
    virtual void InterSPolyPointNear(int /*a*/) { }

    // Pair algorithms; a = 1 when the kind named first in the name is the first entity.
    void InterSPointAndPoint();
    void InterSLineAndPoint(int a);
    void InterSPointAndCircle(int a);
    void InterSPointAndEllipse(int a);
    void InterSPointAndPlane(int a);
    void InterSLineAndLine();
    void InterSLineAndCircle(int a);
    void InterSLineAndEllipse(int a);
    void InterSLineAndPlane(int a);
    void InterSEllipseAndEllipse();
    void InterSCircleAndPlane(int a);
    void InterSEllipseAndPlane(int a);
    void InterSPlaneAndPlane();
    void InterSBezierAndOther(int a);
    void InterSSurfAndOther(int a);
    void polylineFirstPoint(int a);

    /// The results of the relation packs of a point and a conic, a line and a conic, a conic
    /// and a plane.
    void storePointConic(const NearPointPack& pack, const SpCoord3& p, int a);
    void storeLineConic(const LineConicPack& pack, int a);
    void storeConicPlane(const ConicPlanePack& pack, int a);
    /// Crossings of a conic from the curve pack, re-parameterised on the conic.
    void setCrossInfoByBezier(PmGeom* o, BezierIsectPack& r, int a);
    void setNearInfoByBezier(PmGeom* o, BezierIsectPack& r, int a);
    /// The parameters of p on g (several on a Bezier curve that passes p more than once).
    static int reCalcParameterRbezToOther(PmGeom* g, const SpCoord3& p, SpArrayD& params);
    static int reCalcParameterRbezToBez(const SpBezier& c, const SpCoord3& p, SpArrayD& params);
    void setCrossinfoSurf(TpArray<SpCoord3>& pts, SpArrayD& u, SpArrayD& w, int a);
    void setNearinfoSurf(TpArray<SpCoord3>& ps, TpArray<SpCoord3>& po, SpArrayD& u, SpArrayD& w, int a);

    /// A crossing of the pair's element A with parameter tA and element B with tB, stored in
    /// the tool's order (a = 1: A is the first entity).
    void addCross(const SpCoord3& p, double tA, double tB, int a);
    void addNear(const SpCoord3& pA, double tA, const SpCoord3& pB, double tB, int a);
    /// The touching end points of two open curves as further crossings.
    void arcEndpCheck();
    /// Adds p as a crossing unless it is one already.
    void crossPointReSetCheck(const SpCoord3& p, double tF, double tS);
    SpCoord3& badPoint(const char* name, int i);
    double& badValue(const char* name, int i);

    GtIntersect_data data;
    SpCoord3 neutralPoint;
    double neutralValue = 0.0;
};

/// Installs the tool as the entities' intersection service (done when the library loads;
/// callers linking the kernel statically may call it themselves). Idempotent.
KQ_EXPORT void installGtIntersect();
