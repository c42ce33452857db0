// A tangent line between a point and a curve, between two curves, or through two points. Each
// element comes with the point where it was picked; where several tangents exist, the picks
// choose one. The line runs from the first element to the second.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtGeom2.h"
#include "kernel/values/SpCoord3.h"

#include <vector>

class PmLine;
class SpLine3;

class KQ_EXPORT GtTangent : public GtGeom2 {
public:
    /// No elements: `found` 2 (nothing run).
    GtTangent();
    /// Computes at once for the two elements and their picks.
    GtTangent(PmGeom* g1, PmGeom* g2, SpCoord3& pick1, SpCoord3& pick2);
    /// A bare point as the first element (its own pick).
    GtTangent(SpCoord3& point, PmGeom* g2, SpCoord3& pick2);
    ~GtTangent() override = default;
    GtTangent(const GtTangent&) = delete;
    GtTangent& operator=(const GtTangent&) = delete;

    /// The tangent found: a new entity (count 0) the caller takes, or null.
    [[nodiscard]] PmLine* getLine() const { return line; }
    /// 1 when a line was found, 0 when not, 2 before any run.
    [[nodiscard]] int isFound() const { return found; }

private:
    void pointAndPoint() override;
    void pointAndArc() override { pointToCircle(true); }
    void pointAndCircle() override { pointToCircle(true); }
    void arcAndPoint() override { pointToCircle(false); }
    void circleAndPoint() override { pointToCircle(false); }
    void pointAndEllipse() override { pointToCurve(true); }
    void pointAndEllipticalArc() override { pointToCurve(true); }
    void pointAndBezier() override { pointToCurve(true); }
    void ellipseAndPoint() override { pointToCurve(false); }
    void ellipticalArcAndPoint() override { pointToCurve(false); }
    void bezierAndPoint() override { pointToCurve(false); }
    void arcAndArc() override { circleToCircle(); }
    void arcAndCircle() override { circleToCircle(); }
    void circleAndArc() override { circleToCircle(); }
    void circleAndCircle() override { circleToCircle(); }
    void arcAndEllipse() override { curveToCurve(); }
    void arcAndEllipticalArc() override { curveToCurve(); }
    void arcAndBezier() override { curveToCurve(); }
    void circleAndEllipse() override { curveToCurve(); }
    void circleAndEllipticalArc() override { curveToCurve(); }
    void circleAndBezier() override { curveToCurve(); }
    void ellipseAndArc() override { curveToCurve(); }
    void ellipseAndCircle() override { curveToCurve(); }
    void ellipseAndEllipse() override { curveToCurve(); }
    void ellipseAndEllipticalArc() override { curveToCurve(); }
    void ellipseAndBezier() override { curveToCurve(); }
    void ellipticalArcAndArc() override { curveToCurve(); }
    void ellipticalArcAndCircle() override { curveToCurve(); }
    void ellipticalArcAndEllipse() override { curveToCurve(); }
    void ellipticalArcAndEllipticalArc() override { curveToCurve(); }
    void ellipticalArcAndBezier() override { curveToCurve(); }
    void bezierAndArc() override { curveToCurve(); }
    void bezierAndCircle() override { curveToCurve(); }
    void bezierAndEllipse() override { curveToCurve(); }
    void bezierAndEllipticalArc() override { curveToCurve(); }
    void bezierAndBezier() override { curveToCurve(); }

    void pointToCircle(bool pointFirst);
    void circleToCircle();
    void pointToCurve(bool pointFirst);
    void curveToCurve();
    /// Takes the line whose ends lie best at the two picks.
    void selectLine(const std::vector<SpLine3>& lines);
    void setLine(const SpCoord3& from, const SpCoord3& to);

    SpCoord3 pick1;
    SpCoord3 pick2;
    PmLine* line = nullptr;
    int found = 0;
};

/// The tangent of `entity` at its nearest point B to `point` (an elliptic arc counts as its full
/// ellipse), as the segment from B to the foot of `further` on that tangent. 1 when `out` is a
/// valid line, else 0.
KQ_EXPORT int gt_tangent_line_at_foot(PmGeom* entity, SpCoord3& point, SpCoord3& further, SpLine3& out);

/// A line at `degrees` to `reference` in the plane of `entity`: the reference turned by the angle
/// plus 90 degrees about the plane's normal through `pivot` and started at the plane's origin
/// meets the entity, nearest `pick`, in F; the reference turned by the angle and started at F
/// gives G, the foot of `further`. `out` runs from F to G. 1 when it is a valid line, else 0
/// (also when the entity has no plane).
KQ_EXPORT int gt_line_at_angle(PmGeom* entity, const SpLine3& reference, const SpCoord3& pivot, const SpCoord3& pick,
                               SpCoord3& further, double degrees, SpLine3& out);
