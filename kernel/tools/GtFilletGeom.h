// Fillets: an arc touching two curves, with each curve cut back to the arc. The base holds the
// inputs, picks, state, candidate circles and the arc, cuts an arc out of a circle and trims a
// curve to the fillet; the three-element fillet takes its circle from a circle centred on the
// first input through or touching the other two.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

class GtCir2Tan;
class GtCirCLine;
class GtCirTanp;
class PmArc;
class PmGeom;
class PmList;

class KQ_EXPORT GtFilletGeom : public GtTools {
public:
    GtFilletGeom(const GtFilletGeom&) = delete;
    GtFilletGeom& operator=(const GtFilletGeom&) = delete;

    int doit() override { return 0; }
    virtual void calculate() { }
    virtual void setPickPoints(SpCoord3& /*p1*/, SpCoord3& /*p2*/, SpCoord3& /*p3*/) { }
    virtual void setPickPoints(SpCoord3& /*p1*/, SpCoord3& /*p2*/) { }
    /// Makes the fillet arc anew and returns it (held by the tool), or null.
    virtual PmGeom* getFilletArc();
    virtual PmGeom* makeFilletArc() { return nullptr; }
    /// The cut curve `which`, or null.
    virtual PmGeom* trimCurve(int /*which*/) { return nullptr; }
    /// The piece of the curve that continues the fillet arc, a new entity (count 0), or null.
    /// A closed curve with `other` given is cut between the fillet and its point nearest other.
    virtual PmGeom* trimToFillet(SpCoord3& pick, PmGeom* curve, PmGeom* other);

    /// 0 not computed, 1 fillet circle found, 2 failed.
    [[nodiscard]] int getState() const { return filletState; }
    [[nodiscard]] PmList* getCircleList() const { return circleList; }
    /// One reference frame and one 2-D reference point per input (copied).
    void setReferenceFrames(const SpMat44 (&frames)[3], const double (&pairs)[3][2]);

    /// A new arc of the circle entity from p to q (the half circle when they are opposite),
    /// or null when the entity is no circle or p and q coincide as seen from the centre.
    static PmArc* arcBetween(PmGeom* circle, const SpCoord3& p, const SpCoord3& q);
    /// The arc of the circle between its first crossings with the two curves, or null.
    static PmArc* arcAtCrossings(PmGeom* circle, PmGeom* curveA, PmGeom* curveB);

protected:
    GtFilletGeom();
    GtFilletGeom(PmGeom* c1, PmGeom* c2, int keep);
    GtFilletGeom(PmGeom* c1, PmGeom* c2, PmGeom* c3, int keep);
    ~GtFilletGeom() override;

    /// Holds the arc (one reference), releasing the previous one.
    void holdArc(PmGeom* arc);

    PmGeom* curve1 = nullptr;
    PmGeom* curve2 = nullptr;
    PmGeom* curve3 = nullptr;
    SpCoord3 pick1;
    SpCoord3 pick2;
    SpCoord3 pick3;
    int filletState = 0;
    PmList* circleList = nullptr;
    PmGeom* filletArc = nullptr;
    bool hasReferenceFrames = false;
    SpMat44 referenceFrames[3];
    double referencePairs[3][2] = {};
    int keepCircle = 1;
};

/// The fillet through a circle centred on the first input (a line or circle) and passing
/// through or touching the second and third; the arc runs between its crossings with them.
class KQ_EXPORT GtFilletCLine : public GtFilletGeom {
public:
    GtFilletCLine(PmGeom* c1, PmGeom* c2, PmGeom* c3);

    /// Needs the reference frames (`setReferenceFrames`); without them filletState is 2.
    void calculate() override;
    void setPickPoints(SpCoord3& p1, SpCoord3& p2, SpCoord3& p3) override;
    void setPickPoints(SpCoord3& p2, SpCoord3& p3) override;
    PmGeom* makeFilletArc() override;
    /// Curve 2 (which 1) or curve 3 cut back to the arc: a new entity (count 0), or null.
    PmGeom* trimCurve(int which) override;

protected:
    ~GtFilletCLine() override;

private:
    GtCirCLine* circleTool = nullptr;
};

/// The fillet of a given radius between two curves (either may be a point), its circle found
/// by the two-entity circle construction in the plane of the given normal, or by offsetting.
class KQ_EXPORT GtFillet : public GtFilletGeom {
public:
    /// The fillet of the radius in the plane of the normal.
    GtFillet(PmGeom* c1, PmGeom* c2, double radius, const SpCoord3& normal, int keep);
    /// The fillet through a point; kept for callers, it computes nothing (filletState 0).
    GtFillet(PmGeom* c1, PmGeom* c2, const SpCoord3& point, int keep);
    /// The offset method: the fillet centre is the crossing of both curves offset by the
    /// radius towards the other's pick, worked out in the curves' common plane.
    GtFillet(PmGeom* c1, PmGeom* c2, double radius, const SpCoord3& normal, const SpCoord3& p1, const SpCoord3& p2,
             int keep);

    /// Forwarded to the circle construction once it exists.
    void setReferencePoint(SpCoord3& point);
    void calculate() override;
    /// The picks; one on an end of its curve is moved to the curve's centre point. The offset
    /// method keeps the picks it was made with.
    void setPickPoints(SpCoord3& p1, SpCoord3& p2) override;
    PmGeom* makeFilletArc() override;
    /// Curve 1 (which 1) or curve 2 cut back to the arc, with one reference taken; or null.
    PmGeom* trimCurve(int which) override;

protected:
    ~GtFillet() override;

private:
    GtCir2Tan* circleTool = nullptr;
    SpCoord3 normal;
    double radius = 0.0;
    int method = 0;
    SpCoord3 throughPoint;
    // Offset method: touching points in plane coordinates and the plane's frames.
    SpCoord3 touch1;
    SpCoord3 touch2;
    SpMat44 planeFrame;
    SpMat44 planeInverse;

    GtCirTanp* pointCircleTool = nullptr;

    void calculateByOffsets();
    void calculateWithPoint(PmGeom* s, PmGeom* t, const SpCoord3& b, const SpCoord3& a);
};
