// A face of a NURBS surface bounded by loops of NURBS curves in model space, as a 3DM B-rep keeps
// its faces and edges: made into the IGES reader's B-spline surface and curves, trimmed by the
// loops carried onto the surface's parameters and tessellated, as a trimmed surface whose loops
// have no parameter-space curves is.
#pragma once

#include <vector>

/// A B-spline curve in openNURBS's form.
struct NurbsCurveData {
    int degree = 0;
    int count = 0;
    /// count + degree - 1 knots: the end knots beyond the spans are left out.
    std::vector<double> knots;
    /// count points: x, y, z (not weighted) and the weight.
    std::vector<double> points;
};

/// A B-spline surface in openNURBS's form: point (i, j), i along u, at 4 (countU j + i).
struct NurbsSurfaceData {
    int degreeU = 0;
    int degreeV = 0;
    int countU = 0;
    int countV = 0;
    std::vector<double> knotsU;
    std::vector<double> knotsV;
    std::vector<double> points;
};

struct NurbsFace {
    NurbsSurfaceData surface;
    /// The outer loop first, then the holes; each a chain of curves head to tail.
    std::vector<std::vector<NurbsCurveData>> loops;
};

/// Whether the degree, counts and array sizes fit together, the kernel takes the degrees, the
/// knots are finite and never fall, and the points are finite with positive weights.
[[nodiscard]] bool isWellFormed(const NurbsCurveData& curve);
[[nodiscard]] bool isWellFormed(const NurbsSurfaceData& surface);

/// Tessellates the face into the polygon sink of the IGES conversion state at its tolerance:
/// 0; kIgesTrimFailed when no order of its outer curves trims it (its whole surface is
/// tessellated and counted in facesUntrimmed); kIgesNoBaseSurface when the surface gives no
/// patch (counted in facesLeftOut). Both counts go under the rational B-spline surface (128).
int tessellateNurbsFace(const NurbsFace& face);
