// Where a surface is cut: boundary (141) with its boundary-curve records, curve on a
// parametric surface (142), bounded surface (143) and trimmed surface (144). They give the
// trimming loops in model space or in the unit square of the underlying patch set, and the
// faces and trimmed patches the importer consumes.
#pragma once

#include "iges/base/UtArray.h"
#include "iges/entities/IgEntity.h"

#include <vector>

class SgBezierCurve;
class SgList;
class IgSurfaceOfRevolution;

/// One boundary curve of a 141 entity.
struct IgBoundaryCurve {
    int model_curve = 0;
    int sense = 0;
    int k = 0;
    UtIntArray parameter_curves;
};

/// Widens the box (least x, least y, greatest x, greatest y) by the control points of every
/// curve of the list (rational points divided through); `any` tells whether it holds one yet.
void growCurveBox(SgList* curves, double* box, bool& any);

class IgBoundary : public IgEntity {
public:
    explicit IgBoundary(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    /// All boundary curves as one outer loop: model space (0) or parameter space (1), as read.
    SgLoop* getOuterBoundary(int uw) override;

    int boundary_type = 0, preferred = 0, surface = 0, n = 0;
    std::vector<IgBoundaryCurve> curves;
};

class IgCurveOnAParametricSurafce : public IgEntity {
public:
    explicit IgCurveOnAParametricSurafce(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    /// The parameter-space curves in the unit square of the surface's (u, v) domains, or null
    /// when a curve leaves the square by more than 0.01.
    virtual SgList* getBoundaryCurvesTypeB(const double* u, const double* v);
    /// The model-space curves.
    virtual SgList* getBoundaryCurvesTypeC();
    /// Box of the parameter-space curves' control points (least u, least w, greatest u,
    /// greatest w); -1 when there is none.
    virtual int BoundaryOfCurveB(double* box);
    /// Cuts a curve whose interior control point leaves the square by more than tol at its
    /// nearest point; the pieces are stored from `count` on and the new count returned.
    static int CheckAndDivde(SgBezierCurve* curve, const double* u, const double* v, SgBezierCurve** pieces, double tol,
                             int count);

    int creation = 0, surface = 0, b_curve = 0, c_curve = 0, preferred = 0;
};

/// What 143 and 144 share: the underlying surface, its recorded domain and the patch.
class IgTrimmedBase : public IgEntity {
public:
    explicit IgTrimmedBase(Directory* entry) : IgEntity(entry) { }
    SgBezierSurface* getBezierPatch() override;
    SgBezierSurface* getOffsetBezierPatch() override;
    int isOffsetSurface() override;
    SgTrimmedBezierSurface* getTrimmedSurface() override;
    /// The face in parameter space, or null.
    virtual SgFace* getFaceBCurve() = 0;
    /// Replaces the trimmed surface's model-space face by this entity's getFace.
    void AddFaceC(SgTrimmedBezierSurface* trimmed);
    /// True when the surface is a 120 and its trimming curves come with u and w exchanged.
    bool swappedSurface() const;

    int surface = 0;
    int domain_known = 0;
    double u_domain[2] = {0, 0};
    double v_domain[2] = {0, 0};

protected:
    /// Moves the u range of a 120 base whose generatrix is an arc by whole turns onto the
    /// outer boundary's parameter-space curves.
    void alignArcDomain(const IgSurfaceOfRevolution& surface);
    /// The box (least u, least w, greatest u, greatest w) of the outer boundary's
    /// parameter-space curves as written; false without one.
    bool outerBoundaryBox(double* box);
    /// 144 only: a 120 base is shrunk by the outer boundary's box.
    virtual bool isTrimmedSurface() const = 0;
    virtual int outerBoundaryNumber() const { return 0; }
};

class IgBoundedSurface : public IgTrimmedBase {
public:
    explicit IgBoundedSurface(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    SgLoop* getOuterBoundary(int uw) override;
    SgList* getInnerBoundary(int uw) override;
    SgFace* getFace() override;
    SgFace* getFaceBCurve() override;

    int representation = 0, n = 0;
    UtIntArray boundaries;

protected:
    bool isTrimmedSurface() const override { return false; }
};

class IgTrimmedSurface : public IgTrimmedBase {
public:
    explicit IgTrimmedSurface(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    SgLoop* getOuterBoundary(int uw) override;
    SgList* getInnerBoundary(int uw) override;
    SgFace* getFace() override;
    SgFace* getFaceBCurve() override;
    static void minimunContourCurveLength(double length) { remove_micro_curve_length = length; }

    int n1 = 0, n2 = 0, outer = 0;
    UtIntArray inner;
    static double remove_micro_curve_length;

protected:
    bool isTrimmedSurface() const override { return true; }
    int outerBoundaryNumber() const override { return outer; }
    /// The unit square as four straight curves, an outer loop.
    SgLoop* CreateOuterBoundary();
    /// The loop of one 142 entity (parameter or model space), or null.
    SgLoop* boundaryLoop(int sequence, int uw, int kind);
};
