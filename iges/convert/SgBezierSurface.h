// The surface result of the reader: a grid of npu x npw polynomial Bezier patches of nu x nw
// control points each, with knots that place every patch in one (u, w) domain (normalised to
// [0, 1] by the conversions). Spline and offset surfaces convert into it, and trimming loops
// are mapped into its parameter space. The importer reads the fields directly, so their order
// and widths stay as they are.
#pragma once

#include "iges/base/SgGeometry.h"
#include "iges/base/UtArray.h"

#include <cstdint>

class SgList;
class SgLoop;
class SgFace;
class SgBezierCurve;
class IgParametricSplineSurface;
class IgRationalBSplineSurface;

/// Minimum x, y, z then maximum x, y, z.
struct Pm_bound {
    double box[6];
};

class SgBezierSurface : public SgGeometry {
public:
    SgBezierSurface() = default;
    /// Copies the arrays, counts and flags; the copy starts without iso-curve cache.
    SgBezierSurface(const SgBezierSurface& other);
    void operator=(const SgBezierSurface& other);

    int getLastError() const override { return last_error; }
    static int getLastErrorStatic() { return last_error; }
    void affineConvert(const double* matrix) override;

    /// Stores the flags and counts and copies nu*nw*npu*npw points and the knots; no checks.
    void initialize(const int type[2], const int navel[2][2], int nu, int nw, const double* points, int npu, int npw,
                    const double* uknots, const double* wknots);

    int numberOfKnotU() const { return npu + 1; }
    int numberOfPoint() const { return nu * nw * npu * npw; }
    UtDoubleArray& uknot() { return uknots; }
    UtDoubleArray& wknot() { return wknots; }
    UtDoubleArray& controlPoint() { return control_points; }
    double* getuknotp() { return uknots.data; }
    double* getwknotp() { return wknots.data; }
    double* getcvp() { return control_points.data; }
    const double* getcvp() const { return control_points.data; }
    int* gettype() { return type; }
    int* getnavel() { return navel; }
    int getnu() const { return nu; }
    int getnw() const { return nw; }
    int getnpu() const { return npu; }
    int getnpw() const { return npw; }
    /// Point (a, b) of patch (i, j).
    double* pointAt(int i, int j, int a, int b)
    {
        return control_points.data + (((i * npw + j) * nu + a) * nw + b) * 3;
    }
    const double* pointAt(int i, int j, int a, int b) const
    {
        return control_points.data + (((i * npw + j) * nu + a) * nw + b) * 3;
    }
    /// True when the set has patches and arrays that hold them.
    bool isEvaluable() const;

    // Evaluation: 1 on success, -1 for a set without patches.
    int get_point_vectorp(double u, double w, double* point) const;
    int get_differential_vectorsp(double u, double w, double* out, int du, int dw) const;
    int get_a_differential_vectorp(double u, double w, double* out, int i, int j) const;
    int navel_existp() const;
    static int pm_patch_surface__get_point_vector(const SgBezierSurface* s, double u, double w, double* point);
    static int pm_patch_surface__get_differential_vectors(const SgBezierSurface* s, double u, double w, double* out,
                                                          int du, int dw);
    static int pm_patch_surface__get_a_differential_vector(const SgBezierSurface* s, double u, double w, double* out,
                                                           int i, int j);
    static int pm_patch_surface__navel_exist(const SgBezierSurface* s);

    void SwapUW();
    void get_bound(Pm_bound* box) const;
    /// Approximates the set by patches of orders 4 (or 2 for orders up to 2) in place; 0, or -1
    /// with the set unchanged. The two ints are ignored.
    int reducePatch(double tol, int, int, double minSpan, double* error);

    // Conversions of the spline surface entities.
    static SgBezierSurface* pspline2bezier(IgParametricSplineSurface* entity);
    static SgBezierSurface* nurbs2bezier(IgRationalBSplineSurface* entity);
    /// The offset by distance along the unit normal, or null; the tolerance is not used.
    SgBezierSurface* offset(double distance, double tolerance) const;

    // Iso curves, point inversion and the mapping of loops into parameter space.
    SgBezierCurve* get_iso_curvep(int direction, double value) const;
    SgBezierCurve* get_iso_curvep_using_cahce(int direction, double value);
    int get_nearest_pointp(double tol, const double* point, int has_limit, double limit, double* uw, double* nearest);
    static int pm_patch_surface__get_nearest_point(SgBezierSurface* s, double tol, const double* point, int has_limit,
                                                   double limit, double* uw, double* nearest);
    SgLoop* convert_xyz_loop_to_uw_loop(SgLoop* loop, double tol, double limit);
    SgFace* convert_xyz_face_to_uw_facep(SgFace* face, double tol, double limit);
    static SgFace* pm_patch_surface__convert_xyz_face_to_uw_face_ver2(SgBezierSurface* s, SgFace* face, double tol,
                                                                      double limit);
    int navel_positonp(double* point, int mode) const;
    static int pm_patch_surface__navel_positon(const SgBezierSurface* s, double* point, int mode);
    /// The point callback of the curve mapping (see SgBezierCurve::map_then_create_xyz_to_uwp).
    static int pm_patch_surface__convert_xyz_to_uw_ver2(double (*xyz)[3], double (*uw)[3], double (*nearest)[3],
                                                        int index, int* navel, int* corner, int* edge);
    static int pm_patch_surface__navel_check_xyz_to_uw(double (*xyz)[3], double (*uw)[3], double (*nearest)[3],
                                                       int index, int* navel, int* corner, int* edge);

    static int last_error;

    // Used by the conversions (public for the tests of their rules).
    void copy(const SgBezierSurface& other);
    void clear();
    void setType();
    void setNavel();
    void matchPatch();
    void redistributeKnot();
    static int legalCheck(const IgRationalBSplineSurface* entity);
    static void cal_spline_surface(const double* uknots, int nuknots, int uorder, const double* wknots, int nwknots,
                                   int worder, const double* net, int dim, int uspan, int wspan, double u, double w,
                                   double* out);
    /// The Bezier net of span (uspan, wspan), or of the part (urange, wrange) of it when given.
    static int cal_spline_surface__get_bezier_control_points(const double* uknots, int nuknots, int uorder,
                                                             const double* wknots, int nwknots, int worder,
                                                             const double* net, int dim, int uspan, int wspan,
                                                             double* out, const double* urange = nullptr,
                                                             const double* wrange = nullptr);
    static SgBezierSurface* raitolalBezierToBeizer(int uorder, int worder, int nu_spans, int nw_spans,
                                                   const double* ubreaks, const double* wbreaks, const double* nets);
    static void cadtool_convert__coons_to_bezier(const double* coefficients, int nu, int nw, const double rect[2][2],
                                                 double* out);
    static void cadtool_convert__calc_coons(const double (*coefficients)[3], int nu, int nw, double s, double t,
                                            double* point);

    /// Halvings allowed in the rational approximation before it gives up (2010).
    static constexpr int kMaxSplits = 4096;
    /// The approximation tolerance of the rational conversion.
    static constexpr double kApproximationTolerance = 1e-4;

protected:
    ~SgBezierSurface() override;

public:
    UtDoubleArray control_points;
    UtDoubleArray uknots;
    UtDoubleArray wknots;
    std::int16_t nu = 0;
    std::int16_t nw = 0;
    std::int16_t npu = 0;
    std::int16_t npw = 0;
    int type[2] = {0, 0};
    int navel[4] = {0, 0, 0, 0};

private:
    /// Locates the patch of a parameter: index, local parameter, derivative factor.
    static void locate(const UtDoubleArray& knots, int patches, double value, int& index, double& local,
                       double& factor);
    SgList* iso_cache = nullptr;
};

/// One record of a patch set's iso-curve cache: the curve at a constant u (direction 0) or w
/// (direction 1).
class SgBezierSurfaceIsoCurve : public SgObject {
public:
    SgBezierSurfaceIsoCurve() = default;
    SgBezierSurfaceIsoCurve(int direction, double value, SgBezierCurve* curve);
    ~SgBezierSurfaceIsoCurve() override;
    SgBezierSurfaceIsoCurve(const SgBezierSurfaceIsoCurve&) = default;
    SgBezierSurfaceIsoCurve& operator=(const SgBezierSurfaceIsoCurve&) = default;
    void setIsoCurve(SgBezierCurve* curve);

    SgBezierCurve* curve = nullptr;
    int direction = -1;
    double value = 0.0;
};
