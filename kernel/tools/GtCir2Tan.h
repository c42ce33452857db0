// Circles of a given radius, in a given plane, that touch two entities or pass through them
// (points, lines, arcs, circles, ellipses, elliptic arcs, Bezier curves, polylines). The
// centres are the crossings of the loci at `radius` from each entity: a circle about a point,
// the two-sided offsets of a curve. Two pick points choose the circle in the wanted corner.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtCirGeom.h"

class KQ_EXPORT GtCir2Tan : public GtCirGeom {
public:
    GtCir2Tan(PmObject* e1, PmObject* e2, double* radius, SpCoord3* normal);

    /// A point that decides the choice among the circles near one point and one curve.
    /// The only circle of `circleList`, else the first that crosses the first entity at p1
    /// and the second at p2 (within 1e-6), else null.
    PmObject* getCircleByCrossings(const SpCoord3& p1, const SpCoord3& p2);
    /// Debugging aid: prints the entity's kind under `caption` and its value to standard output.
    static void printEntity(const char* caption, PmGeom* e);
    void setReferencePoint(SpCoord3& p)
    {
        referencePoint = p;
        hasReferencePoint = 1;
    }
    void calculate() override;
    void selectCircle() override;
    /// Stores the picks, following the entity order: when `calculate` exchanged the entities the
    /// caller's two points are exchanged too (once). A pick on an end of its entity is moved
    /// to the entity's centre point.
    void setPickPoints(SpCoord3& p1, SpCoord3& p2) override;

protected:
    ~GtCir2Tan() override = default;

    virtual void pointAndPoint();
    virtual void pointAndLine();
    virtual void pointAndCurve();
    virtual void pickAndCurve();
    virtual void curveAndCurve();
    virtual void notSupported() { state = 2; }

    /// The entity in the plane (origin, n): lines and Bezier curves as new entities in the
    /// plane's frame (the frame and its inverse are written); others unchanged. Null when a
    /// Bezier curve cannot be mapped. The result carries one reference.
    PmObject* mapToPlane(PmObject* e, const SpCoord3& origin, SpCoord3& n, SpMat44& frame, SpMat44& inverse);
    /// Lines and Bezier curves of the list back from the plane frame.
    static void mapListFromPlane(PmList* list, SpMat44& inverse);
    /// The offsets at `radius` to both sides of an entity in plane coordinates (one
    /// reference), or null.
    PmList* offsetsOf(PmObject* e);
    /// Adds a circle of `radius` at every crossing of a and b.
    void addCrossingCircles(PmObject* a, PmObject* b);
    /// Circles about p crossed with the offsets of the curve `entity2` in the plane through p.
    void circlesAboutPointAndCurve(const SpCoord3& p);

    SpMat44 frame1, frame2, inverse1, inverse2;
    double radius = 0.0;
    SpCoord3 normal;
    SpCoord3 referencePoint;
    int hasReferencePoint = 0;
    int swapped = 0;
};

/// As `GtCir2Tan`; a point lying on the line gives the circle that touches the line there on
/// the side of `sideVector`.
class KQ_EXPORT GtCir2Tan2 : public GtCir2Tan {
public:
    GtCir2Tan2(PmObject* e1, PmObject* e2, double* radius, SpCoord3* normal, SpCoord3* side) :
        GtCir2Tan(e1, e2, radius, normal), sideVector(*side)
    {
    }

protected:
    ~GtCir2Tan2() override = default;
    void pointAndLine() override;

private:
    SpCoord3 sideVector;
};

class PmLine;
class SpLine3;

/// Orients two lines for a bisector: when they cross, each output runs from the end of its
/// line nearer to its pick point to the farther end; otherwise out[0] is the first line and
/// out[1] the second, reversed when it points against the first. 1 when both outputs are
/// valid lines, else 0.
KQ_EXPORT int orientTwoLines(PmLine* l1, PmLine* l2, const SpCoord3& pick1, const SpCoord3& pick2, SpLine3 out[2]);

/// Bisector segment of two oriented segments (as `orientTwoLines` gives them). When they
/// cross, the axis runs from the crossing the picks choose to the centre of the radius-0.005
/// circle in the picked corner; otherwise from the midpoint of the starts to the midpoint of
/// the ends. `out` runs from the foot of `from` on the axis to the foot of `to`. 1 when it is
/// a valid line; 0 otherwise, with `out` a zero segment when no corner circle exists.
KQ_EXPORT int bisectorOfTwoSegments(const SpLine3 segments[2], const SpCoord3& pick1, const SpCoord3& pick2,
                                    const SpCoord3& from, const SpCoord3& to, SpLine3& out);
