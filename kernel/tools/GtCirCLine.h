// Circles whose centre lies on a line or a circle (the first entity) and which pass through or
// touch two further entities, each a point, a line or a circle (arcs count as their full
// circle). The numeric layer solves each combination in the construction plane and proposes
// one solution from a reference frame and a 2-D reference point per entity.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtCirGeom.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpLine3.h"

/// One run of a numeric construction: the inputs packed for the routine and its results read
/// back as circles.
struct KQ_EXPORT CirSolvePack {
    TpArray<SpCoord3> points;
    TpArray<SpLine3> lines;          ///< the locus line first when the locus is a line
    TpArray<SpCoord3> circleCentres; ///< the locus circle first when the locus is a circle
    SpArrayD circleRadii;
    TpArray<SpCoord3> circleNormals;
    double* referenceMatrices = nullptr; ///< three 3x3 view rotations, row by row
    double* referencePoints = nullptr;   ///< three 2-D picks
    int count = 0;
    int recommended = 0; ///< from 1 as the routine gives it; from 0 after `makeCircles`
    TpArray<SpCoord3> centres;
    SpArrayD radii;
    TpArray<SpCoord3> lineTouchPoints;
    TpArray<SpCoord3> circleTouchPoints;
    double frame[16] = {}; ///< the construction plane, column order of the numeric layer
    SpMat44 frameRows;
    SpCoord3 planeNormal;
    TpArray<SpCircle3> resultCircles;
    int status = 0; ///< 0 solutions available, -1 none

    /// The case of locus kind (1 line, 3 circle) and the kinds of the other two (0 point,
    /// 1 line, 3 circle; second <= third): runs its routine and fills the results. False for a
    /// combination without a routine.
    bool solve(int locus, int second, int third);

private:
    void makeCircles();
};

class KQ_EXPORT GtCirCLine : public GtCirGeom {
public:
    GtCirCLine(PmObject* e1, PmObject* e2, PmObject* e3);

    /// Reference frame and 2-D reference point of each entity, in entity order.
    void setReferenceFrames(const SpMat44 (&frames)[3], const double (&pairs)[3][2]);
    void setPickPoints(SpCoord3& p1, SpCoord3& p2, SpCoord3& p3) override;
    void calculate() override;
    /// A new circle of the preferred solution; none without solutions.
    void selectCircle() override;

protected:
    ~GtCirCLine() override = default;

private:
    SpMat44 referenceFrames[3];
    double referencePairs[3][2] = {};
    // One block handed to the numeric layer: the frames' 3x3 blocks, then the pairs.
    struct {
        double frames[27] = {};
        double pairs[6] = {};
    } solver;
};

/// Circles through or touching three inputs (points, lines, circles), worked out in the
/// plane of the inputs. Of the solutions the record keeps the one whose summed nearest
/// distances to the three reference points is least; no solution marks it failed.
struct KQ_EXPORT CirTouchThreePack {
    CirTouchThreePack(const SpCoord3& p1, const SpCoord3& p2, const SpCoord3& p3, const SpCoord3 (&refs)[3]);
    CirTouchThreePack(const SpCoord3& p1, const SpCoord3& p2, const SpLine3& l, const SpCoord3 (&refs)[3]);
    CirTouchThreePack(const SpCoord3& p1, const SpCoord3& p2, const SpCircle3& c, const SpCoord3 (&refs)[3]);
    CirTouchThreePack(const SpCoord3& p, const SpLine3& l1, const SpLine3& l2, const SpCoord3 (&refs)[3]);
    CirTouchThreePack(const SpCoord3& p, const SpLine3& l, const SpCircle3& c, const SpCoord3 (&refs)[3]);
    CirTouchThreePack(const SpCoord3& p, const SpCircle3& c1, const SpCircle3& c2, const SpCoord3 (&refs)[3]);
    CirTouchThreePack(const SpLine3& l1, const SpLine3& l2, const SpLine3& l3, const SpCoord3 (&refs)[3]);
    CirTouchThreePack(const SpLine3& l1, const SpLine3& l2, const SpCircle3& c, const SpCoord3 (&refs)[3]);
    CirTouchThreePack(const SpLine3& l, const SpCircle3& c1, const SpCircle3& c2, const SpCoord3 (&refs)[3]);
    CirTouchThreePack(const SpCircle3& c1, const SpCircle3& c2, const SpCircle3& c3, const SpCoord3 (&refs)[3]);

    int count = 0;   ///< solutions found
    int chosen = -1; ///< index of the kept solution
    int status = -1; ///< 0 a circle kept, -1 failed
    TpArray<SpCircle3> solutions;
    SpCircle3 circle; ///< the kept solution

    /// One input as the solver sees it: 0 point, 1 line, 3 circle.
    struct Input {
        int kind = 0;
        SpCoord3 a; ///< point, line start or centre
        SpCoord3 b; ///< line end or circle normal
        double r = 0.0;
    };

private:
    void solve(const Input (&in)[3], const SpCoord3 (&refs)[3]);
};
