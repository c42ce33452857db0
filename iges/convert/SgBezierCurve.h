// A piecewise Bezier curve: ns segments of nc control points each, polynomial (x, y, z) or
// rational (x*w, y*w, z*w, w), with ns + 1 knots. Every curve the reader converts ends in this
// form; rational curves are approximated by polynomial cubics before they leave the library.
// The importer reads the fields directly, so their order and widths stay as they are.
#pragma once

#include "iges/base/SgGeometry.h"
#include "iges/base/UtArray.h"

#include <cstdint>

class SgList;
class SgBezierSurface;
class SgArc;
class IgCircularArc;
class IgParametricSplineCurve;
class IgRationalBSplineCurve;

class SgBezierCurve : public SgGeometry {
public:
    SgBezierCurve() = default;
    SgBezierCurve(const SgBezierCurve&) = default;
    SgBezierCurve& operator=(const SgBezierCurve&) = default;

    int getLastError() const override { return last_error; }
    static int getLastErrorStatic() { return last_error; }
    void affineConvert(const double* matrix) override;

    int numberOfKnot() const { return ns + 1; }
    int numberOfPoint() const { return nc * ns; }
    int getnc() const { return nc; }
    int numberOfControlPoint() const { return nc; }
    int getns() const { return ns; }
    int numberOfSegment() const { return ns; }
    double* getknotp() { return knots.data; }
    double* getcvp() { return points.data; }
    const double* getknotp() const { return knots.data; }
    const double* getcvp() const { return points.data; }
    int terminationType() const { return termination_type; }
    int isRational() const { return point_dimension == 4 ? 1 : 0; }
    int pointDimension() const { return point_dimension; }

    /// A polynomial curve of ns segments of nc points (nc * ns * 3 doubles, ns + 1 knots).
    void initialize(int nc, int ns, const double* knots, const double* points, int termination);
    /// A straight one-segment curve from p to q.
    static SgBezierCurve* linearCurve(const double* p, const double* q, int sequence);
    /// Sum of the control-polygon legs within each segment.
    double cvpLength() const;
    /// The point at t in [0, 1]; -1 outside, else 1. Polynomial curves only.
    int get_point_vectorp(double t, double* out) const;
    static int pm_segment_curve__get_point_vector(const SgBezierCurve* curve, double t, double* out);
    /// Reverses the curve in place (knots assumed to run from 0 to 1). Polynomial only.
    void reverse_replacep();

    /// The polynomial cubic approximation of this rational curve within the tolerance, or null.
    SgBezierCurve* rationalBezierToBezier() const;
    /// Cubic approximation of ns rational segments (homogeneous points) within tol; null (last
    /// error 2004) when a weight is not positive, a value is not finite, or the tolerance cannot
    /// be met within kMaxSegments.
    static SgBezierCurve* rationalBezierToBezier(int termination, int nc, int ns, const double* knots,
                                                 const double* points, double tol);
    /// Fills this curve from n conic segment records (P0, P1, P2, w of P1), approximated by
    /// cubics; stays rational when the approximation fails.
    void conicArc(int n, const double* records, int termination);

    // Conversions of arcs and splines (spline and arc files).
    static SgBezierCurve* circularArc(IgCircularArc* entity, double* u, double* w);
    static SgBezierCurve* constrcutRationalBezier(const SgArc* arc);
    void circleRationalBezier(const double* centre, double radius);
    void arcRationalBezier(const double* centre, double radius, double start, double end);

    static SgList* pspline2bezierWithBreakCheck(IgParametricSplineCurve* entity);
    /// The whole parametric spline as one curve, with the entity's matrix applied; null with
    /// 2004 (no segments), 2002 (a coordinate beyond +-1e6) or 2003 (a degenerate first segment).
    static SgBezierCurve* pspline2bezier(IgParametricSplineCurve* entity);
    /// The whole rational B-spline as one polynomial curve, cut to the range (the entity's
    /// own when null); null with 2004, 2002 or 2003.
    static SgBezierCurve* nurbs2bezier(IgRationalBSplineCurve* entity, double* range, double* u, double* w);
    static SgList* nurbs2bezierWithBreakCheck(IgRationalBSplineCurve* entity, double* range, double* u, double* w);
    static void splineToBezier(const double* coefficients, int n, const double s[2], double* out);
    static void coonsToBezierSetMbi(double* out, int n);
    static int cal_spline__search_knot_section(const double* knots, int count, double t);
    static void cal_spline(const double* knots, int count, int order, const double* points, int dimension, double t,
                           double* out);
    static int cal_spline__get_bezier_control_points(const double* knots, int count, int order, const double* points,
                                                     int dimension, int segment, double* out);
    static int legalCheck(const IgRationalBSplineCurve* entity);
    static SgList* joinContinuanceSegmentCurves(int n, const int* flags, SgBezierCurve** curves);
    static SgBezierCurve* joinSegmentCurves(int n, SgBezierCurve** curves);

    // Curve operations for trimming.
    /// Maps a model point onto a patch set: (u, w), the surface point, and the collapsed edge
    /// the point lies on (-1, 0..3); -1 when it cannot.
    using XyzToUw = int (*)(double (*xyz)[3], double (*uw)[3], double (*foot)[3], int index, int* navel, int* corner,
                            int* edge);
    using PieceAction = void (*)(double* points, int n);
    using PieceCheck = int (*)(double* points, int n, int depth);
    /// The curve in the patch set's parameter space as cubics within tol (model units), or
    /// null; the largest deviation goes to *deviation. The nearest-point callback is not used.
    SgBezierCurve* map_then_create_xyz_to_uwp(SgBezierSurface* patches, XyzToUw mapping, XyzToUw nearest, double tol,
                                              double* deviation);
    static SgBezierCurve* pm_bezier_segment__map_then_create_xyz_to_uw(SgBezierSurface* patches, SgBezierCurve* curve,
                                                                       XyzToUw mapping, XyzToUw nearest, double tol,
                                                                       double* deviation);
    static void pm_bezier_segment__map_then_action(SgBezierCurve* curve, XyzToUw mapping, PieceAction action,
                                                   PieceCheck check, double tol, double* deviation);
    static int pm_bezier_segment__map_then_action_check_xyz_to_uw_ver2(double* points, int n, int depth);
    static void pm_bezier_segment__map_then_create_action(double* points, int n);
    /// Signed area in the x-y plane about origin, summed over the segments.
    double d2_calc_areap(const double* origin) const;
    static double pm_bezier_segment__d2_calc_area(const SgBezierCurve* curve, const double* origin);
    /// The part between two knot values as a new curve with knots 0..1, or null.
    SgBezierCurve* abstract_by_def_area(const double* range) const;
    static SgBezierCurve* pm_segment_curve__abstract_by_def_area(const SgBezierCurve* curve, const double* range);
    /// Merges neighbouring cubic segments within tol; 0 (any other order: unchanged).
    int reduceSegment(double tol);
    /// Nearest point: end points first, then the segments. 1 with the parameter and point, -1.
    int get_nearest_pointp(double tol, const double* point, int limited, double limit, double* parameter,
                           double* out) const;
    static int pm_bezier_segment__get_nearest_point(const SgBezierCurve* curve, double tol, const double* point,
                                                    int limited, double limit, double* parameter, double* out);
    /// Subdivision deeper than this fails the mapping.
    static constexpr int kMaxMapDepth = 30;

    static void g1ContinuanceAngle(double angle) { g1_continuance_angle = angle; }

    /// Largest number of segments an approximation may produce.
    static constexpr int kMaxSegments = 8192;

    static int last_error;
    static double g1_continuance_angle;

    UtDoubleArray knots;
    UtDoubleArray points;
    std::uint16_t nc = 0;
    std::uint16_t ns = 0;
    std::uint8_t termination_type = 0;
    std::uint8_t point_dimension = 3;
    std::uint8_t rational_arc_flag = 0;
    std::uint8_t reserved_flag = 0;
};
