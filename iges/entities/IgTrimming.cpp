// Boundaries, curves on surfaces, bounded and trimmed surfaces.
#include "iges/entities/IgTrimming.h"

#include "iges/base/PmBezier.h"
#include "iges/base/SgGeometry.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgAnalyticSurface.h"
#include "iges/entities/IgSurfaceOfRevolution.h"
#include "iges/entities/IgSurfaces.h"
#include "iges/entities/ParameterReader.h"
#include "iges/file/Directory.h"
#include "iges/file/SgResult.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

// One threshold serves all trimmed surfaces and both spaces: boundaryLoop measures it against
// unit-square curves as well as model-space curves.
double IgTrimmedSurface::remove_micro_curve_length = 1e-5;

namespace {

// Sequence 0 and a missing directory entry both give type 0, so callers can compare the result
// without a null test.
int typeOf(int sequence)
{
    const Directory* entry = sequence ? Directory::getDirectory(sequence) : nullptr;
    return entry ? entry->entityType() : 0;
}

// The entity's boundary curves (a new list holding its curves), or null.
SgList* boundaryCurvesOf(int sequence, double* u = nullptr, double* w = nullptr)
{
    if (sequence == 0)
        return nullptr;
    SgHeld<IgEntity> entity(IgEntity::createInstanceFromDirectorySequence(sequence));
    if (!entity)
        return nullptr;
    // The holder lets go of the entity on return, while the list goes to the caller, who has to
    // hold or discard it.
    return entity->getBoundaryCurves(u, w);
}

// Both lists share the same curve objects. The caller drops its source list afterwards, and the
// curves live on through the target.
void appendAll(SgList* to, SgList* from)
{
    for (SgList_Cell* c = from->getTop(); c; c = c->next())
        to->append(c->item());
}

// Removes rounding noise at the borders, so that a curve running along an edge of the square lies
// exactly on it: 0.999999995 becomes 1.0, while 0.9999 stays as it is.
double snap(double v)
{
    if (std::abs(v) <= 1e-8)
        return 0.0;
    if (std::abs(v - 1.0) <= 1e-8)
        return 1.0;
    return v;
}

// Normalises a point's first two coordinates into the unit square of the domains.
void normalise(double* p, int dim, const double* u, const double* v, bool swapped)
{
    // A four-value point is stored multiplied by its weight, so it is divided out, mapped and
    // multiplied back. With u 0..4, v 0..2 and no swap, (6, 2, 0, 2) is the point (3, 1), maps to
    // (0.75, 0.5) and is stored as (1.5, 1, 0, 2). Both domains must have a width other than zero.
    const double w = dim == 4 ? p[3] : 1.0;
    const double x = p[0] / w, y = p[1] / w;
    const double a = swapped ? y : x, b = swapped ? x : y;
    p[0] = snap((a - u[0]) / (u[1] - u[0])) * w;
    p[1] = snap((b - v[0]) / (v[1] - v[0])) * w;
    p[2] = 0.0;
}

// Runs over every control point of every curve of a list.
template <typename F> void forEachPoint(SgList* list, F f)
{
    for (SgList_Cell* c = list->getTop(); c; c = c->next()) {
        auto* curve = static_cast<SgBezierCurve*>(c->item());
        const int dim = curve->pointDimension();
        // A false result from f ends only the current curve; the walk goes on with the next one. A
        // callback that wants to stop altogether must keep returning false.
        for (int i = 0; i < curve->nc * curve->ns; ++i)
            if (!f(curve, curve->getcvp() + i * dim, dim))
                break;
    }
}

// Polynomial copies of rational curves, so that the loops hold plain cubic curves.
void makePolynomial(SgList* list)
{
    // Besides testing for an empty list, top() sets the list's cursor, on which item(), swap() and
    // next() below depend.
    if (!list->top())
        return;
    do {
        auto* curve = static_cast<SgBezierCurve*>(list->item());
        // A rational curve whose conversion gives null stays in the list unchanged, so later code
        // must still cope with four-value points.
        if (curve->isRational())
            if (SgBezierCurve* plain = curve->rationalBezierToBezier()) {
                // The replacement keeps the directory number of the curve it stands for, so it can
                // still be traced to its entity.
                plain->directorySeq(curve->directorySeq());
                plain->ref();
                SgObject* old = list->item();
                list->swap(plain);
                old->unref();
            }
    } while (list->next());
}

// Parameter-space curves are approximated within a hundred-thousandth of their parameter
// range, not within the model's tolerance: the reader's tolerance for the lifetime of this.
class ParameterTolerance {
public:
    // The tolerance is a global, so every geometry call made during this object's lifetime sees
    // the new value. A range of 2 gives 2e-5.
    explicit ParameterTolerance(double range) : saved_(SgGeometry::tolerance) { SgGeometry::tolerance = 1e-5 * range; }
    // Restoring in the destructor covers early returns too. Nested objects unwind in reverse
    // order, which brings back the outermost value last.
    ~ParameterTolerance() { SgGeometry::tolerance = saved_; }
    // A copy would write the saved value back a second time, at a moment unrelated to the scope
    // that changed it.
    ParameterTolerance(const ParameterTolerance&) = delete;
    ParameterTolerance& operator=(const ParameterTolerance&) = delete;

private:
    double saved_;
};

} // namespace

// --- 141 -------------------------------------------------------------------------------------

IgBoundary::IgBoundary(Directory* entry) : IgEntity(entry) { }

IgEntity* IgBoundary::craeteInstance(Directory* entry)
{
    return new IgBoundary(entry);
}

// Returns 0 on success, 1000 for an empty record and 2004 for a wrong type or a count that had to
// be capped.
int IgBoundary::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (in.fieldsLeft() <= 0)
        return 1000;
    if (!in.typeIs(141))
        return 2004;
    boundary_type = in.integer();
    preferred = in.integer();
    surface = in.integer();
    const int claimed = in.integer();
    bool capped = false;
    // Each curve record takes at least three fields (model curve, sense and its own count), hence
    // the 3. A capped count rejects the entity instead of reading a shortened list.
    n = in.checkedCount(claimed, 3, capped);
    if (capped) {
        n = 0;
        return 2004;
    }
    curves.assign(n, {});
    for (IgBoundaryCurve& c : curves) {
        c.model_curve = in.integer();
        c.sense = in.integer();
        const int k = in.integer();
        c.k = in.checkedCount(k, 1, capped);
        if (capped) {
            // Records already read are dropped as well, so n and the size of curves agree after a
            // failure.
            n = 0;
            curves.clear();
            return 2004;
        }
        in.integers(c.parameter_curves, c.k);
    }
    return 0;
}

// Parameter-space curves come back in the surface's own units; IgBoundedSurface::getFaceBCurve
// maps them to the unit square afterwards. Boundary type 0 gives no parameter-space loop.
SgLoop* IgBoundary::getOuterBoundary(int uw)
{
    if (n < 1 || (uw == 1 && boundary_type == 0))
        return nullptr;
    auto* list = new SgList();
    for (const IgBoundaryCurve& c : curves) {
        if (uw == 1) {
            // One model curve may have several parameter curves, which are joined in record order.
            // An entry that yields no list adds nothing to the loop.
            for (int k = 0; k < c.k; ++k)
                if (SgList* part = boundaryCurvesOf(c.parameter_curves[k])) {
                    SgHeld<SgList> hold(part);
                    appendAll(list, part);
                }
        } else if (SgList* part = boundaryCurvesOf(c.model_curve)) {
            SgHeld<SgList> hold(part);
            appendAll(list, part);
        }
    }
    makePolynomial(list);
    return new SgLoop(list);
}

// --- 142 -------------------------------------------------------------------------------------

IgCurveOnAParametricSurafce::IgCurveOnAParametricSurafce(Directory* entry) : IgEntity(entry) { }

IgEntity* IgCurveOnAParametricSurafce::craeteInstance(Directory* entry)
{
    return new IgCurveOnAParametricSurafce(entry);
}

// A wrong type gives -2 here, not the 2004 of the 141 and 143 readers.
int IgCurveOnAParametricSurafce::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(142))
        return -2;
    creation = in.integer();
    surface = in.integer();
    b_curve = in.integer();
    c_curve = in.integer();
    preferred = in.integer();
    return 0;
}

SgList* IgCurveOnAParametricSurafce::getBoundaryCurvesTypeC()
{
    // Model-space curves need neither a domain nor a mapping, so this works before any patch has
    // been built.
    SgList* list = boundaryCurvesOf(c_curve);
    if (list)
        makePolynomial(list);
    return list;
}

void growCurveBox(SgList* curves, double* box, bool& any)
{
    forEachPoint(curves, [&](SgBezierCurve*, double* p, int dim) {
        const double w = dim == 4 ? p[3] : 1.0;
        const double x = p[0] / w, y = p[1] / w;
        // The first point sets all four sides, so the box needs no starting values. With `any`
        // already true, the box passed in is widened instead, which lets several lists share one
        // box.
        if (!any) {
            box[0] = box[2] = x;
            box[1] = box[3] = y;
            any = true;
        }
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
        return true;
    });
}

// The box is in the surface's own parameter units, not in the unit square, because getBezierPatch
// needs it to find the domain in the first place. On -1 the box is left unwritten.
int IgCurveOnAParametricSurafce::BoundaryOfCurveB(double* box)
{
    SgList* list = boundaryCurvesOf(b_curve);
    if (!list)
        return -1;
    SgHeld<SgList> hold(list);
    bool any = false;
    growCurveBox(list, box, any);
    return any ? 0 : -1;
}

// Finds the interior control point that lies furthest outside the domain and cuts the curve at the
// curve point nearest to it. A result of count + 1 means that no cut was made and pieces[count] is
// the caller's own curve, not a new object.
int IgCurveOnAParametricSurafce::CheckAndDivde(SgBezierCurve* curve, const double* u, const double* v,
                                               SgBezierCurve** pieces, double tol, int count)
{
    const int dim = curve->pointDimension();
    const int total = curve->nc * curve->ns;
    double worstLow = 0.0, worstHigh = 0.0;
    int lowIndex = -1, highIndex = -1;
    for (int i = 0; i < total; ++i) {
        const double* p = curve->getcvp() + i * dim;
        const double w = dim == 4 ? p[3] : 1.0;
        const double x = (p[0] / w - u[0]) / (u[1] - u[0]);
        const double y = (p[1] / w - v[0]) / (v[1] - v[0]);
        // Points within a thousandth of the square count as inside, so small overshoots cause no
        // cut; they are clamped later.
        if (x >= -0.001 && x <= 1.001 && y >= -0.001 && y <= 1.001)
            continue;
        // End points are passed over, since a cut at an end would not divide the curve.
        if (i == 0 || i == total - 1)
            continue;
        for (double value : {x, y}) {
            if (value < 0.0 && -value > worstLow) {
                worstLow = -value;
                lowIndex = i;
            }
            if (value > 1.0 && value - 1.0 > worstHigh) {
                worstHigh = value - 1.0;
                highIndex = i;
            }
        }
    }
    // Only the worse side is cut in one call. For y values 0, 1.2, 0.9, 1 the high excess is 0.2
    // at index 1, so that point decides the cut. With no point outside, the index stays -1 and the
    // curve is kept whole.
    const bool high = worstHigh >= worstLow;
    const int index = high ? highIndex : lowIndex;
    const double excess = high ? worstHigh : worstLow;
    // Only three-value points qualify, because the search below steps through the control points
    // by 3.
    if (index > 0 && index < total - 1 && excess > tol && dim == 3) {
        double t, q[3];
        // The parameter has to lie strictly between 0 and 1, or one of the two pieces would have
        // no length.
        if (curve->get_nearest_pointp(1e-6, curve->getcvp() + index * 3, 0, 0.0, &t, q) == 1 && t > 0.0 && t < 1.0) {
            const double first[2] = {0.0, t}, second[2] = {t, 1.0};
            SgBezierCurve* a = curve->abstract_by_def_area(first);
            SgBezierCurve* b = curve->abstract_by_def_area(second);
            if (a && b) {
                pieces[count] = a;
                pieces[count + 1] = b;
                return count + 2;
            }
            // When only one piece could be made it is released by taking and dropping a reference,
            // and the uncut curve is returned instead.
            for (SgBezierCurve* piece : {a, b})
                if (piece) {
                    piece->ref();
                    piece->unref();
                }
        }
    }
    pieces[count] = curve;
    return count + 1;
}

SgList* IgCurveOnAParametricSurafce::getBoundaryCurvesTypeB(const double* u, const double* v)
{
    SgList* list = nullptr;
    // The smaller of the two ranges sets the tolerance, so the approximation is fine enough in
    // both directions: ranges 10 and 2 give 2e-5. The block ends the setting as soon as the curves
    // are read.
    if (std::isfinite(u[1] - u[0]) && std::isfinite(v[1] - v[0])) {
        ParameterTolerance tolerance(std::min(std::abs(u[1] - u[0]), std::abs(v[1] - v[0])));
        list = boundaryCurvesOf(b_curve);
    }
    if (!list)
        return nullptr;
    const bool swapped = typeOf(surface) == 120 && IgEntity::srev_trim_curve_uw_swap == 1;
    // A domain without width would make CheckAndDivde and normalise divide by zero.
    if (!(u[1] != u[0]) || !(v[1] != v[0])) {
        list->ref();
        list->unref();
        return nullptr;
    }
    // Curves that bulge out of the square between their ends are cut there first.
    if (list->top())
        for (;;) {
            auto* curve = static_cast<SgBezierCurve*>(list->item());
            SgBezierCurve* pieces[2];
            if (CheckAndDivde(curve, u, v, pieces, 1e-6, 0) == 2) {
                // The list's swap takes the piece and lets the cut curve go.
                list->swap(pieces[0]);
                // The second piece goes to the end of the list, before next() is asked, so this
                // same walk reaches it and may cut it again.
                list->append(pieces[1]);
            }
            if (!list->next())
                break;
        }
    bool outside = false;
    for (SgList_Cell* c = list->getTop(); c; c = c->next()) {
        auto* curve = static_cast<SgBezierCurve*>(c->item());
        const int dim = curve->pointDimension();
        for (int i = 0; i < curve->nc * curve->ns; ++i) {
            double* p = curve->getcvp() + i * dim;
            // Overwrites the control points in place, so the mapping must run exactly once for
            // each curve, and after the cutting, which works in the surface's units.
            normalise(p, dim, u, v, swapped);
            const double w = dim == 4 ? p[3] : 1.0;
            // Up to 0.01 outside is accepted and pulled onto the edge. With u 0..10, x = 10.05
            // maps to 1.005 and becomes 1, while x = 10.2 maps to 1.02 and rejects the whole list.
            if (p[0] / w < -0.01 || p[0] / w > 1.01 || p[1] / w < -0.01 || p[1] / w > 1.01) {
                outside = true;
                break;
            }
            p[0] = std::clamp(p[0] / w, 0.0, 1.0) * w;
            p[1] = std::clamp(p[1] / w, 0.0, 1.0) * w;
        }
    }
    if (outside) {
        list->ref();
        list->unref();
        return nullptr;
    }
    // The curves now lie in the unit square, so the range is 1 and the conversion works to 1e-5.
    ParameterTolerance tolerance(1.0);
    makePolynomial(list);
    return list;
}

// --- 143 and 144: patch and domain --------------------------------------------------------------

bool IgTrimmedBase::swappedSurface() const
{
    return typeOf(surface) == 120 && IgEntity::srev_trim_curve_uw_swap == 1;
}

// Must run before parameter-space trimming is asked for: it records u_domain, v_domain and
// domain_known, without which getFaceBCurve returns null. The base surface is first narrowed to
// the outer boundary where its type allows, then its domain is read, then the patch is built.
SgBezierSurface* IgTrimmedBase::getBezierPatch()
{
    if (surface == 0)
        return nullptr;
    SgHeld<IgEntity> base(createInstanceFromDirectorySequence(surface));
    if (!base)
        return nullptr;
    IgReferenceGuard guard(directorySequenceNumber());
    if (!guard.entered())
        return nullptr;
    const int type = base->entityType();
    // Cleared only once the guard has let the call in, so a refused call leaves the recorded
    // domain untouched.
    domain_known = 0;
    if (type == 128) {
        auto* spline = static_cast<IgRationalBSplineSurface*>(base.get());
        double box[4];
        // The window has to be fitted before the domain is read, so that the domain describes the
        // fitted window.
        if (outerBoundaryBox(box))
            spline->fitPeriodicWindow(box);
        spline->GetPatchDomain(u_domain, v_domain);
        domain_known = 1;
    } else if (type == 120 && IgEntity::srev_trim_b_curve) {
        auto* rev = static_cast<IgSurfaceOfRevolution*>(base.get());
        if (isTrimmedSurface() && IgSurfaceOfRevolution::shrink_surface && outerBoundaryNumber() != 0) {
            SgHeld<IgEntity> outer(createInstanceFromDirectorySequence(outerBoundaryNumber()));
            double box[4];
            if (outer && outer->entityType() == 142 &&
                static_cast<IgCurveOnAParametricSurafce*>(outer.get())->BoundaryOfCurveB(box) == 0) {
                // The setting tells which box coordinate is the angle. For the box (0, 1, 3, 2),
                // the swapped case takes angle 0..3 and generatrix 1..2; otherwise it is angle
                // 1..2 and generatrix 0..3.
                if (IgEntity::srev_trim_curve_uw_swap == 1) {
                    rev->UseShrinkAngle(box[0], box[2]);
                    rev->UseShrinkGeneratix(box[1], box[3]);
                } else {
                    rev->UseShrinkAngle(box[1], box[3]);
                    rev->UseShrinkGeneratix(box[0], box[2]);
                }
            }
        }
        if (rev->GetBaseCurveDomain(u_domain, 0) == 0) {
            domain_known = 1;
            if (isTrimmedSurface() || IgEntity::srev_vdomain_type == 1) {
                rev->GetSurfaceDomain(v_domain);
            } else {
                // A bounded surface takes a full turn as its angular domain unless
                // srev_vdomain_type is 1.
                v_domain[0] = 0.0;
                v_domain[1] = 2.0 * std::numbers::pi;
            }
        }
    } else if (isAnalyticSurfaceType(type)) {
        auto* analytic = static_cast<IgAnalyticSurface*>(base.get());
        double box[4];
        // An analytic surface gets a domain only from a window around the outer boundary. Without
        // one, domain_known stays 0 and no parameter-space face is made.
        if (outerBoundaryBox(box) && analytic->setWindow(box)) {
            analytic->GetSurfaceDomain(u_domain, v_domain);
            domain_known = 1;
        }
    } else if (type == 140 && isTrimmedSurface()) {
        auto* offset = static_cast<IgOffsetSurface*>(base.get());
        // The offset surface uses the parameter domain of the surface it is offset from, recorded
        // here only when that is a 128.
        SgHeld<IgEntity> inner(offset->GetBaseSurface());
        if (inner && inner->entityType() == 128) {
            static_cast<IgRationalBSplineSurface*>(inner.get())->GetPatchDomain(u_domain, v_domain);
            domain_known = 1;
        }
    }
    SgResult::startTranslate(surface);
    SgBezierSurface* patch = base->getBezierPatch();
    SgResult::completeTranslate();
    // This read overwrites u_domain, so the shift by whole turns has to come after it.
    if (type == 120 && domain_known && isTrimmedSurface())
        static_cast<IgSurfaceOfRevolution*>(base.get())->GetBaseCurveDomain(u_domain, 0);
    if (type == 120 && domain_known)
        alignArcDomain(*static_cast<IgSurfaceOfRevolution*>(base.get()));
    if (patch)
        patch->directorySeq(surface);
    return patch;
}

bool IgTrimmedBase::outerBoundaryBox(double* box)
{
    if (outerBoundaryNumber() == 0)
        return false;
    SgHeld<IgEntity> outer(createInstanceFromDirectorySequence(outerBoundaryNumber()));
    return outer && outer->entityType() == 142 &&
           static_cast<IgCurveOnAParametricSurafce*>(outer.get())->BoundaryOfCurveB(box) == 0;
}

void IgTrimmedBase::alignArcDomain(const IgSurfaceOfRevolution& surface)
{
    // Angles are the same a whole turn apart, and writers count them from different starts:
    // the generatrix arc's range is moved by whole turns onto the outer boundary's curves.
    double box[4];
    if (typeOf(surface.generatrix) != 100 || !outerBoundaryBox(box))
        return;
    const bool swapped = IgEntity::srev_trim_curve_uw_swap == 1;
    const double middle = swapped ? (box[1] + box[3]) / 2 : (box[0] + box[2]) / 2;
    const double turn = 2.0 * std::numbers::pi;
    // For a range of 0..3.14 and a middle of 7, floor(7 / 6.283) is 1 and the range becomes
    // 6.283..9.425, which contains 7. A middle already inside the range moves nothing.
    const double turns = std::floor((middle - u_domain[0]) / turn);
    if (std::isfinite(turns) && std::abs(turns) < 1e6 && (middle < u_domain[0] || middle > u_domain[1])) {
        u_domain[0] += turns * turn;
        u_domain[1] += turns * turn;
    }
}

SgBezierSurface* IgTrimmedBase::getOffsetBezierPatch()
{
    SgHeld<IgEntity> base(surface ? createInstanceFromDirectorySequence(surface) : nullptr);
    if (!base)
        return nullptr;
    IgReferenceGuard guard(directorySequenceNumber());
    if (!guard.entered())
        return nullptr;
    SgBezierSurface* patch = base->getOffsetBezierPatch();
    if (patch)
        patch->directorySeq(surface);
    return patch;
}

int IgTrimmedBase::isOffsetSurface()
{
    return typeOf(surface) == 140 ? 1 : 0;
}

SgTrimmedBezierSurface* IgTrimmedBase::getTrimmedSurface()
{
    // The patch comes first because building it records the domain that getFaceBCurve reads. A 144
    // goes on without a patch; a 143 gives up.
    SgHeld<SgBezierSurface> patch(getBezierPatch());
    if (!patch && !isTrimmedSurface())
        return nullptr;
    // The temporary holder keeps the face alive until the constructor has finished. The
    // parameter-space face is the third argument, the model-space face the second.
    if (IgEntity::use_trim_curve_type == 1)
        return new SgTrimmedBezierSurface(patch.get(), nullptr, SgHeld<SgFace>(getFaceBCurve()).get());
    return new SgTrimmedBezierSurface(patch.get(), SgHeld<SgFace>(getFace()).get(), nullptr);
}

void IgTrimmedBase::AddFaceC(SgTrimmedBezierSurface* trimmed)
{
    if (!trimmed)
        return;
    SgHeld<SgFace> face(getFace());
    trimmed->setModelFace(face.get());
}

// --- 143 -------------------------------------------------------------------------------------

IgBoundedSurface::IgBoundedSurface(Directory* entry) : IgTrimmedBase(entry) { }

IgEntity* IgBoundedSurface::craeteInstance(Directory* entry)
{
    return new IgBoundedSurface(entry);
}

int IgBoundedSurface::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (in.fieldsLeft() <= 0)
        return 1000;
    if (!in.typeIs(143))
        return 2004;
    representation = in.integer();
    surface = in.integer();
    const int claimed = in.integer();
    bool capped = false;
    n = in.checkedCount(claimed, 1, capped);
    if (capped) {
        n = 0;
        return 2004;
    }
    in.integers(boundaries, n);
    return 0;
}

// The outer loop of a 143 is not offered separately; getFace and getFaceBCurve take it from
// boundaries[0].
SgLoop* IgBoundedSurface::getOuterBoundary(int)
{
    return nullptr;
}

namespace {

SgLoop* boundaryOuterLoop(int sequence, int uw)
{
    if (sequence == 0)
        return nullptr;
    SgHeld<IgEntity> entity(IgEntity::createInstanceFromDirectorySequence(sequence));
    if (!entity)
        return nullptr;
    return entity->getOuterBoundary(uw);
}

} // namespace

// Entry 0 is the outer boundary, so inner loops start at 1. The argument is ignored: the loops are
// in model space.
SgList* IgBoundedSurface::getInnerBoundary(int)
{
    if (n <= 1)
        return nullptr;
    auto* list = new SgList();
    for (int i = 1; i < n; ++i) {
        SgLoop* loop = boundaryOuterLoop(boundaries[i], 0);
        // One missing loop discards the whole list together with the loops already collected.
        if (!loop) {
            list->ref();
            list->unref();
            return nullptr;
        }
        loop->cloop();
        loop->correct_loop_direction();
        list->append(loop);
    }
    return list;
}

// All or nothing: a boundary without a loop drops the face. With n at 0 the result is a face
// without loops, not null.
SgFace* IgBoundedSurface::getFace()
{
    auto* face = new SgFace();
    for (int i = 0; i < n; ++i) {
        SgLoop* loop = boundaryOuterLoop(boundaries[i], 0);
        if (!loop) {
            face->ref();
            face->unref();
            return nullptr;
        }
        if (i > 0)
            loop->cloop();
        face->addLoop(loop);
    }
    return face;
}

SgFace* IgBoundedSurface::getFaceBCurve()
{
    if (!domain_known)
        return nullptr;
    const bool swapped = swappedSurface();
    auto* face = new SgFace();
    auto discard = [face]() {
        face->ref();
        face->unref();
        return nullptr;
    };
    for (int i = 0; i < n; ++i) {
        SgLoop* loop = boundaryOuterLoop(boundaries[i], 1);
        if (!loop)
            return discard();
        // Keeps the loop alive while its points are rewritten and releases it if the face is
        // discarded.
        SgHeld<SgLoop> holdLoop(loop);
        bool outside = false;
        forEachPoint(loop->contourList(), [&](SgBezierCurve*, double* p, int dim) {
            normalise(p, dim, u_domain, v_domain, swapped);
            const double w = dim == 4 ? p[3] : 1.0;
            // The limit is much wider than for a 142, and nothing is clamped. With u 0..2, x = 2.8
            // maps to 1.4 and is kept so; x = 3.2 maps to 1.6 and discards the face.
            if (p[0] / w < -0.5 || p[0] / w > 1.5 || p[1] / w < -0.5 || p[1] / w > 1.5)
                outside = true;
            return !outside;
        });
        if (outside)
            return discard();
        if (i > 0)
            loop->cloop();
        face->addLoop(loop);
    }
    return face;
}

// --- 144 -------------------------------------------------------------------------------------

IgTrimmedSurface::IgTrimmedSurface(Directory* entry) : IgTrimmedBase(entry) { }

IgEntity* IgTrimmedSurface::craeteInstance(Directory* entry)
{
    return new IgTrimmedSurface(entry);
}

int IgTrimmedSurface::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(144))
        return -2;
    surface = in.integer();
    n1 = in.integer();
    const int claimed = in.integer();
    outer = in.integer();
    bool capped = false;
    // The count stands before the outer boundary in the record but is checked after it, when the
    // fields left begin with the inner boundaries.
    n2 = in.checkedCount(claimed, 1, capped);
    if (capped) {
        n2 = 0;
        return 2004;
    }
    in.integers(inner, n2);
    return 0;
}

SgLoop* IgTrimmedSurface::CreateOuterBoundary()
{
    return SgLoop::unitSquare();
}

// Makes a loop from a 142 only; other types give null. In parameter space (uw 1) it relies on the
// recorded domain, which the callers check first. A kind of -1 marks an inner loop.
SgLoop* IgTrimmedSurface::boundaryLoop(int sequence, int uw, int kind)
{
    if (sequence == 0)
        return nullptr;
    SgHeld<IgEntity> entity(createInstanceFromDirectorySequence(sequence));
    if (!entity || entity->entityType() != 142)
        return nullptr;
    auto* cos = static_cast<IgCurveOnAParametricSurafce*>(entity.get());
    SgResult::startTranslate(sequence);
    SgList* list = uw == 1 ? cos->getBoundaryCurvesTypeB(u_domain, v_domain) : cos->getBoundaryCurvesTypeC();
    SgResult::completeTranslate();
    if (!list)
        return nullptr;
    auto* loop = new SgLoop(list);
    if (kind == -1)
        loop->cloop();
    // Tiny curves go before the directions are adjusted, so that the adjustment sees only the
    // curves that stay.
    const int removed = loop->removeMicroCurve(remove_micro_curve_length);
    if (removed > 0)
        std::printf("## REMOVE CURVE %d\n", removed);
    loop->adjust_curve_direction();
    return loop;
}

SgLoop* IgTrimmedSurface::getOuterBoundary(int uw)
{
    if (outer != 0) {
        if (uw == 1 && !domain_known)
            return nullptr;
        return boundaryLoop(outer, uw, 1);
    }
    // Holes without an outer boundary are cut from the whole patch, so the unit square serves as
    // the outer loop. In model space there is no such substitute, and getFace returns null.
    if (n2 >= 1 && uw == 1)
        return CreateOuterBoundary();
    return nullptr;
}

SgList* IgTrimmedSurface::getInnerBoundary(int uw)
{
    // Null also stands for "no inner loops"; both face builders then keep just the outer loop.
    if (n2 == 0 || (uw == 1 && !domain_known))
        return nullptr;
    auto* list = new SgList();
    for (int i = 0; i < n2; ++i) {
        SgLoop* loop = boundaryLoop(inner[i], uw, -1);
        if (!loop) {
            list->ref();
            list->unref();
            return nullptr;
        }
        list->append(loop);
    }
    return list;
}

SgFace* IgTrimmedSurface::getFace()
{
    SgLoop* outerLoop = getOuterBoundary(0);
    if (!outerLoop)
        return nullptr;
    auto* face = new SgFace();
    face->addLoop(outerLoop);
    if (SgList* inners = getInnerBoundary(0)) {
        SgHeld<SgList> hold(inners);
        for (SgList_Cell* c = inners->getTop(); c; c = c->next())
            face->addLoop(static_cast<SgLoop*>(c->item()));
    }
    return face;
}

SgFace* IgTrimmedSurface::getFaceBCurve()
{
    if (!domain_known)
        return nullptr;
    SgLoop* outerLoop = getOuterBoundary(1);
    if (!outerLoop)
        return nullptr;
    auto* face = new SgFace();
    double area = outerLoop->d2_calc_areap();
    // An area this small has no dependable sign, so it counts as zero and the loop keeps its
    // direction: -3e-9 causes no reversal.
    if (std::abs(area) < 1e-8)
        area = 0.0;
    // The outer loop ends up with a positive area and the inner ones with a negative area, so the
    // sign tells the two kinds apart.
    if (area < 0.0)
        outerLoop->reverse_replacep();
    outerLoop->adjust_connecting();
    face->addLoop(outerLoop);
    if (SgList* inners = getInnerBoundary(1)) {
        SgHeld<SgList> hold(inners);
        for (SgList_Cell* c = inners->getTop(); c; c = c->next()) {
            auto* loop = static_cast<SgLoop*>(c->item());
            if (loop->d2_calc_areap() > 0.0)
                loop->reverse_replacep();
            // A loop may have lost all its curves to removeMicroCurve; such an empty loop is not
            // added to the face.
            if (loop->contourList() && loop->contourList()->getTop())
                face->addLoop(loop);
        }
    }
    return face;
}
