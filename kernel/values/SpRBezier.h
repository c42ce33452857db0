// A piecewise rational Bezier curve: the curve part of `SpBezier` and one weight per control
// point. Circles, arcs, ellipses and elliptic arcs are carried exactly as quadratic segments;
// any `SpBezier` is taken over with unit weights.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezier.h"

class SpArc3;
class SpCircle3;
class SpCoord3;
class SpEllArc3;
class SpEllipse3;
class SpBox;
class SpLine3;
class SpMat44;
struct Pm_project_a_point;
template <class T> class TpArray;

class KQ_EXPORT SpRBezier : public SpBezier {
public:
    /// Result of a construction refused for its weights.
    static constexpr int kBadWeight = -2;

    SpRBezier() = default;
    /// The curve with unit weights.
    explicit SpRBezier(const SpBezier& curve) { constructBezier(curve); }
    SpRBezier(const SpRBezier& o) : SpBezier(o), weights(o.weights) { }
    explicit SpRBezier(const SpCircle3& c);
    explicit SpRBezier(const SpArc3& a);
    explicit SpRBezier(const SpEllipse3& e);
    explicit SpRBezier(const SpEllArc3& a);
    SpRBezier& operator=(const SpRBezier& o);
    SpRBezier& operator=(const SpBezier& curve);
    SpRBezier& operator=(const SpCircle3& c);
    SpRBezier& operator=(const SpArc3& a);
    SpRBezier& operator=(const SpEllipse3& e);
    SpRBezier& operator=(const SpEllArc3& a);

    /// Fills the curve and nc ns weights: 0; -1 for counts or knots `SpBezier::initialize`
    /// refuses; -2 for a weight that is not a positive finite number (which would give points
    /// at infinity). The curve is unchanged on failure.
    [[nodiscard]] int initialize(int nc, int ns, const double* knots, const double* points, const double* weightValues,
                                 int type);
    SpArrayD& weight() { return weights; }
    const SpArrayD& weight() const { return weights; }

    /// Four quadratic segments of the full circle (the type is left as set).
    void constructCircle(const SpCircle3& c);
    /// One to four quadratic segments of the arc, or the full circle (type 1) when it falls
    /// short of a whole turn by a sagitta of at most 1e-6.
    void constructArc(const SpArc3& a);
    void constructEllipse(const SpEllipse3& e);
    void constructEllipticalArc(const SpEllArc3& a);
    /// The curve with all weights 1.
    void constructBezier(const SpBezier& curve);
    /// out = R(angle) x the numeric plane frame of origin and normal (row-vector 4x4).
    static void getConicNormalizeInverseMatrix(const double* origin, const double* normal, const double* xaxis,
                                               double angle, double* out);
    /// The same with the frame that honours the x axis.
    static void getConicNormalizeInverseMatrixNew(const SpCoord3& origin, const SpCoord3& normal, const SpCoord3& xaxis,
                                                  double angle, double* out);

    /// Weighted points: form 2 (x w, y w, z w) or 3 (x w, y w, z w, w): 0, else -1.
    int getWeightedCvp(SpArrayD& out, int form) const;
    /// Point and derivatives up to k at global t: 1; -1 outside [0, 1] (out untouched).
    int getDifferentialVectorsFromPara(double t, SpCoord3* out, int k) const;
    void tangentVector(double t, SpCoord3& v, int reverse) const;
    int directionVectorOfStart(SpCoord3& v, int inward) const;
    int directionVectorOfEnd(SpCoord3& v, int inward) const;
    /// 1 when a Newton walk from t0 reaches a point within tol of p.
    int getNearestPointNewton(const SpCoord3& p, double t0, double tol) const;
    /// Foot of p by Newton steps from t0: 0 with t, the point and the squared distance; -1 a
    /// vanishing second derivative of the distance, -2 oscillation, -3 no convergence.
    int getNearestPointNewton(const SpCoord3& p, double t0, double* t, SpCoord3& q, double* d2) const;
    /// Nearest point of the curve: 0 with t and q, or the negative code of the pruning.
    int getNearestPointOfCurve(const SpCoord3& p, double* t, SpCoord3& q, double tol) const;
    /// 1 when p lies within tol of the curve.
    int pickCheck(const SpCoord3& p, double tol) const;
    /// The deepest point of the curve on the pick line of pickFrame within the record's
    /// aperture and depth limits: 1 with t and the point (model space), or -1.
    int projectApointAtWorkc(const Pm_project_a_point* record, double* t, double* point, const SpMat44* view,
                             const SpMat44* pickFrame, const SpBox* box) const;
    /// Common tangent lines with other (each from the point on this curve to the point on the
    /// other): 0, 5 when 29 were found, -10 when no memory.
    int getTantCurveAndCurve(const SpRBezier& other, int* count, TpArray<SpLine3>& lines) const;
    /// Tangent lines from p (each from its tangent point to p): 0, 5 when 29 were found, or
    /// -10 when no memory.
    int getTantCurveAndPoint(const SpCoord3& p, int* count, TpArray<SpLine3>& lines) const;
    /// Every control point replaced by its plan image under m (z = 0).
    void convert2d(const SpMat44& m);
    /// The curve's print followed by the weights.
    void print() const;

private:
    void setConic(int segments, int type, const double* pts, const double* w);
    SpArrayD weights;
};
