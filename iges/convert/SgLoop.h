// Trimming loops (closed chains of Bezier curves in model space or in a patch set's unit
// parameter square, u and w as x and y), faces (an outer loop first, then inner loops) and
// trimmed patches (a patch set with its faces).
#pragma once

#include "iges/base/SgGeometry.h"
#include "iges/convert/SgBezierCurve.h"

class SgList;
class SgBezierSurface;

class SgLoop : public SgGeometry {
public:
    /// An empty contour list, kind 0.
    SgLoop();
    /// Takes a reference on the list; kind 1 (outer).
    explicit SgLoop(SgList* list);
    ~SgLoop() override;
    SgLoop(const SgLoop&) = delete;
    SgLoop& operator=(const SgLoop&) = delete;

    virtual SgLoop* map_then_create_xyz_to_uwp(SgBezierSurface* patches, SgBezierCurve::XyzToUw mapping,
                                               SgBezierCurve::XyzToUw nearest, double tol, double* maxError);

    void outerLoop(SgList* list);
    void innerLoop(SgList* list);
    void ploop() { kind = 1; }
    void cloop() { kind = -1; }
    int isPloop() const { return kind == 1; }
    int isCloop() const { return kind == -1; }
    SgList* contourList() const { return contours; }

    /// Reverses every curve and the order of the list.
    void reverse_replacep();
    /// Reverses curves that run backwards; bridges gaps that open on the square's border.
    void adjust_curve_direction();
    /// Closes every joint onto the next curve's start and smooths the curves' own joints.
    void adjust_connecting();
    void correct_loop_direction();
    /// Drops curves whose control polygon is at most `length` long; the number dropped.
    int removeMicroCurve(double length);
    /// Signed area in the x-y plane: positive counter-clockwise.
    double d2_calc_areap(const double* unused = nullptr) const;
    /// Inserts a straight curve after every curve that ends at a collapsed edge of the patch.
    SgLoop* pm_loop__append_navel_posit_uw(SgBezierSurface* patches);
    /// Orients this model-space loop against the patch (outer counter-clockwise, inner
    /// clockwise in parameter space) and returns the parameter-space loop it measured, holding
    /// one reference.
    SgLoop* check_outer_loop(SgBezierSurface* patches);

    static double* mapCurveStartPointOnSurface(SgBezierSurface* s, SgBezierCurve* c, double tol);
    static double* mapCurveMiddlePointOnSurface(SgBezierSurface* s, SgBezierCurve* c, double tol);
    static double* mapCurveEndPointOnSurface(SgBezierSurface* s, SgBezierCurve* c, double tol);
    static double* mapCurvePointOnSurface(SgBezierSurface* s, SgBezierCurve* c, double tol, double t, double step,
                                          int tries);
    static double* judgeLowHigh(SgBezierSurface* s, SgBezierCurve* c, double tol, double t, double step);
    /// The border of the unit parameter square as four straight curves, an outer loop.
    static SgLoop* unitSquare();
    /// Coordinate of the point at 0, 0.5 or 1 (where 0, 1, 2) of curve `index`; 0 when missing.
    static double getBCurveParameter(SgLoop* loop, int index, int where, int coordinate);

private:
    SgList* contours = nullptr;
    int kind = 0;
};

class SgFace : public SgGeometry {
public:
    SgFace() = default;
    ~SgFace() override;
    SgFace(const SgFace&) = delete;
    SgFace& operator=(const SgFace&) = delete;

    virtual SgFace* map_then_create_xyz_to_uwp(SgBezierSurface* patches, SgBezierCurve::XyzToUw mapping,
                                               SgBezierCurve::XyzToUw nearest, double tol, double* maxError);
    void addLoop(SgLoop* loop);
    void correct_loop_direction();
    /// The loops, the outer one first; null while no loop was added.
    SgList* loopList() const { return loops; }

private:
    SgList* loops = nullptr;
};

class SgTrimmedBezierSurface : public SgGeometry {
public:
    SgTrimmedBezierSurface() = default;
    explicit SgTrimmedBezierSurface(SgBezierSurface* patch);
    SgTrimmedBezierSurface(SgBezierSurface* patch, SgFace* modelFace, SgFace* parameterFace);
    ~SgTrimmedBezierSurface() override;
    SgTrimmedBezierSurface(const SgTrimmedBezierSurface&) = delete;
    SgTrimmedBezierSurface& operator=(const SgTrimmedBezierSurface&) = delete;

    /// Moves the patch only.
    void affineConvert(const double* matrix) override;
    SgBezierSurface* patch() const { return patch_; }
    SgFace* modelFace() const { return model_face; }
    SgFace* parameterFace() const { return parameter_face; }
    /// Replaces the model-space face (the old one is released).
    void setModelFace(SgFace* face);

private:
    SgBezierSurface* patch_ = nullptr;
    SgFace* parameter_face = nullptr;
    SgFace* model_face = nullptr;
};
