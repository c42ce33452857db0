// B-rep solids, shells, faces, loops and edges.
#include "iges/entities/IgBrep.h"

#include "iges/base/PmBezier.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgAnalyticSurface.h"
#include "iges/entities/IgSurfaces.h"
#include "iges/entities/IgTrimming.h"
#include "iges/entities/ParameterReader.h"
#include "iges/file/Directory.h"
#include "iges/file/SgResult.h"

#include <algorithm>
#include <cmath>

namespace {

IgEntity* entityOf(int sequence)
{
    if (sequence == 0 || !Directory::getDirectory(sequence))
        return nullptr;
    return IgEntity::createInstanceFromDirectorySequence(sequence);
}

void discard(SgObject* object)
{
    object->ref();
    object->unref();
}

} // namespace

// --- 186 -------------------------------------------------------------------------------------

IgSolidBrep::IgSolidBrep(Directory* entry) : IgEntity(entry) { }

IgEntity* IgSolidBrep::craeteInstance(Directory* entry)
{
    return new IgSolidBrep(entry);
}

int IgSolidBrep::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(186))
        return -2;
    shell = in.integer();
    orientation = in.integer();
    if (shell == 0)
        return -3;
    const int claimed = in.integer();
    bool capped = false;
    n = in.checkedCount(claimed, 2, capped);
    void_shells.resize(n);
    void_orientations.resize(n);
    for (int i = 0; i < n; ++i) {
        void_shells[i] = in.integer();
        void_orientations[i] = in.integer();
    }
    return capped ? 2004 : 0;
}

IgEntity* IgSolidBrep::shellEntity() const
{
    return entityOf(shell);
}

// --- 514 -------------------------------------------------------------------------------------

IgShell::IgShell(Directory* entry) : IgEntity(entry) { }

IgEntity* IgShell::craeteInstance(Directory* entry)
{
    return new IgShell(entry);
}

int IgShell::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(514))
        return -2;
    const int claimed = in.integer();
    if (claimed == 0)
        return -3;
    bool capped = false;
    n = in.checkedCount(claimed, 2, capped);
    faces.resize(n);
    orientations.resize(n);
    for (int i = 0; i < n; ++i) {
        faces[i] = in.integer();
        orientations[i] = in.integer();
    }
    return capped ? 2004 : 0;
}

IgEntity* IgShell::faceEntity(int i) const
{
    return entityOf(facePointer(i));
}

// --- 510 -------------------------------------------------------------------------------------

IgFace::IgFace(Directory* entry) : IgEntity(entry) { }

IgFace::~IgFace()
{
    if (parameter_loops)
        parameter_loops->unref();
}

IgEntity* IgFace::craeteInstance(Directory* entry)
{
    return new IgFace(entry);
}

int IgFace::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(510))
        return -2;
    surface = in.integer();
    const int claimed = in.integer();
    outer_flag = in.integer();
    bool capped = false;
    n = in.checkedCount(claimed, 1, capped);
    in.integers(loops, n);
    return capped ? 2004 : 0;
}

SgBezierSurface* IgFace::getBezierPatch()
{
    SgHeld<IgEntity> base(entityOf(surface));
    if (!base)
        return nullptr;
    IgReferenceGuard guard(directorySequenceNumber());
    if (!guard.entered())
        return nullptr;
    if (base->entityType() == 128) {
        auto* spline = static_cast<IgRationalBSplineSurface*>(base.get());
        double box[4];
        if (parameterBox(box))
            spline->fitPeriodicWindow(box);
        spline->GetPatchDomain(u_domain, v_domain);
        domain_known = 1;
    } else if (isAnalyticSurfaceType(base->entityType())) {
        // The patch covers the loops' parameters, and the loops are mapped onto it.
        auto* analytic = static_cast<IgAnalyticSurface*>(base.get());
        double box[4];
        if (parameterBox(box) && analytic->setWindow(box)) {
            analytic->GetSurfaceDomain(u_domain, v_domain);
            domain_known = 1;
            if (base->entityType() == 192 || base->entityType() == 194)
                analytic->matchLengthUnit(v_domain[1] - v_domain[0], sideLineSpan(*analytic));
        }
    }
    SgResult::startTranslate(surface);
    SgBezierSurface* patch = base->getBezierPatch();
    SgResult::completeTranslate();
    if (patch)
        patch->directorySeq(surface);
    return patch;
}

bool IgFace::parameterBox(double* box)
{
    bool any = false;
    for (int i = 0; i < n; ++i) {
        SgHeld<IgEntity> loop(entityOf(loops[i]));
        if (!loop || loop->entityType() != 508)
            continue;
        for (const IgLoopCurves& r : static_cast<IgLoop*>(loop.get())->records)
            for (int k = 0; k < r.k; ++k) {
                SgHeld<IgEntity> curve(entityOf(r.parameter_curves[k]));
                if (SgList* curves = curve ? curve->getBezierCurve(nullptr, nullptr) : nullptr) {
                    SgHeld<SgList> hold(curves);
                    growCurveBox(curves, box, any);
                }
            }
    }
    return any;
}

double IgFace::sideLineSpan(IgAnalyticSurface& surface)
{
    double point[3], direction[3], slantPerAxial = 1.0;
    if (!surface.axisInModel(point, direction, &slantPerAxial))
        return 0.0;
    bool any = false;
    double lo = 0.0, hi = 0.0;
    for (int i = 0; i < n; ++i) {
        SgHeld<SgLoop> loop(loopOf(i, 0, 1));
        if (!loop || !loop->contourList())
            continue;
        for (SgList_Cell* c = loop->contourList()->getTop(); c; c = c->next()) {
            auto* curve = static_cast<SgBezierCurve*>(c->item());
            const int dim = curve->pointDimension();
            for (int k = 0; k < curve->nc * curve->ns; ++k) {
                const double* p = curve->getcvp() + k * dim;
                const double w = dim == 4 ? p[3] : 1.0;
                const double q[3] = {p[0] / w - point[0], p[1] / w - point[1], p[2] / w - point[2]};
                const double along = igespm::pm_vector__dot_product(q, direction);
                lo = any ? std::min(lo, along) : along;
                hi = any ? std::max(hi, along) : along;
                any = true;
            }
        }
    }
    return any ? (hi - lo) * slantPerAxial : 0.0;
}

SgBezierSurface* IgFace::getOffsetBezierPatch()
{
    SgHeld<IgEntity> base(entityOf(surface));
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

int IgFace::isOffsetSurface()
{
    const Directory* entry = surface ? Directory::getDirectory(surface) : nullptr;
    return entry && entry->entityType() == 140 ? 1 : 0;
}

SgLoop* IgFace::loopOf(int i, int uw, int kind)
{
    if (i < 0 || i >= n)
        return nullptr;
    SgHeld<IgEntity> entity(entityOf(loops[i]));
    if (!entity || entity->entityType() != 508)
        return nullptr;
    SgList* curves =
        uw == 1 ? entity->getBoundaryCurves(u_domain, v_domain) : entity->getBoundaryCurves(nullptr, nullptr);
    if (!curves)
        return nullptr;
    if (!curves->getTop()) {
        discard(curves);
        return nullptr;
    }
    auto* loop = new SgLoop(curves);
    if (kind == -1)
        loop->cloop();
    if (uw == 1) {
        // Outer loops run counter-clockwise in the unit square, inner loops clockwise.
        double area = loop->d2_calc_areap();
        if (std::abs(area) < 1e-8)
            area = 0.0;
        if (kind == 1 ? area < 0.0 : area > 0.0)
            loop->reverse_replacep();
        loop->adjust_connecting();
    }
    return loop;
}

bool IgFace::parameterLoopsAvailable()
{
    if (!domain_known)
        return false;
    if (parameter_loops_tried)
        return parameter_loops != nullptr;
    parameter_loops_tried = true;
    auto* list = new SgList();
    list->ref();
    const int start = outer_flag ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        SgLoop* loop = loopOf(i, 1, i < start ? 1 : -1);
        if (!loop) {
            list->unref();
            return false;
        }
        list->appendLast(loop);
    }
    parameter_loops = list;
    return true;
}

SgLoop* IgFace::getOuterBoundary(int uw)
{
    if (uw == 1) {
        // Only when every loop has its parameter-space curves; otherwise the importer trims
        // the whole face in model space.
        if (!parameterLoopsAvailable())
            return nullptr;
        if (outer_flag == 0) {
            // No loop bounds the face from outside: the patch's own boundary does.
            return SgLoop::unitSquare();
        }
        return static_cast<SgLoop*>(parameter_loops->topItem());
    }
    if (outer_flag == 0)
        return nullptr;
    return loopOf(0, 0, 1);
}

SgList* IgFace::getInnerBoundary(int uw)
{
    if (uw == 1 && !parameterLoopsAvailable())
        return nullptr;
    const int start = outer_flag ? 1 : 0;
    if (start >= n)
        return nullptr;
    auto* list = new SgList();
    SgList_Cell* cached = uw == 1 ? parameter_loops->getTop() : nullptr;
    for (int k = 0; k < start && cached; ++k)
        cached = cached->next();
    for (int i = start; i < n; ++i) {
        SgLoop* loop = nullptr;
        if (uw == 1) {
            loop = static_cast<SgLoop*>(cached->item());
            cached = cached->next();
        } else {
            loop = loopOf(i, uw, -1);
        }
        if (!loop) {
            discard(list);
            return nullptr;
        }
        list->append(loop);
    }
    return list;
}

// --- 508 -------------------------------------------------------------------------------------

IgLoop::IgLoop(Directory* entry) : IgEntity(entry) { }

IgEntity* IgLoop::craeteInstance(Directory* entry)
{
    return new IgLoop(entry);
}

int IgLoop::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(508))
        return -2;
    const int claimed = in.integer();
    bool capped = false;
    n = in.checkedCount(claimed, 5, capped);
    records.assign(n, {});
    for (IgLoopCurves& r : records) {
        r.type = in.integer();
        r.edge_list = in.integer();
        r.edge_index = in.integer();
        r.orientation = in.integer();
        const int k = in.integer();
        bool cut = false;
        r.k = in.checkedCount(k, 2, cut);
        capped = capped || cut;
        r.isoparametric.resize(r.k);
        r.parameter_curves.resize(r.k);
        for (int i = 0; i < r.k; ++i) {
            r.isoparametric[i] = in.integer();
            r.parameter_curves[i] = in.integer();
        }
    }
    return capped ? 2004 : 0;
}

SgList* IgLoop::getBoundaryCurves(double* u, double* w)
{
    const bool parameterSpace = u && w;
    if (n == 0)
        return nullptr;
    IgReferenceGuard guard(directorySequenceNumber());
    if (!guard.entered())
        return nullptr;
    auto* result = new SgList();
    for (const IgLoopCurves& r : records) {
        // A vertex record (a pole) has no model-space curve, but its parameter-space curve
        // closes the loop in the parameter square.
        if (r.type == 1 && !(parameterSpace && r.k > 0))
            continue;
        SgList* curves = nullptr;
        if (parameterSpace) {
            // The record's parameter-space curves; a record without any gives no loop.
            curves = new SgList();
            for (int i = 0; i < r.k; ++i) {
                SgHeld<IgEntity> pc(entityOf(r.parameter_curves[i]));
                SgList* part = pc ? pc->getBezierCurve(u, w) : nullptr;
                if (!part)
                    break;
                SgHeld<SgList> hold(part);
                for (SgList_Cell* c = part->getTop(); c; c = c->next())
                    curves->append(c->item());
            }
            if (!curves->getTop()) {
                discard(curves);
                curves = nullptr;
            }
        } else {
            SgHeld<IgEntity> edges(entityOf(r.edge_list));
            if (edges && edges->entityType() == 504) {
                SgHeld<IgEntity> curve(static_cast<IgEdge*>(edges.get())->getNDXEntity(r.edge_index));
                if (curve) {
                    SgResult::startTranslate(r.edge_list);
                    curves = curve->getBezierCurve(nullptr, nullptr);
                    SgResult::completeTranslate();
                }
            }
        }
        if (!curves) {
            discard(result);
            return nullptr;
        }
        SgHeld<SgList> hold(curves);
        // Parameter-space curves already run the way the loop goes; model-space edges are
        // turned by the record's orientation flag.
        if (!parameterSpace && r.orientation == 0) {
            curves->reverseOrder();
            for (SgList_Cell* c = curves->getTop(); c; c = c->next())
                static_cast<SgBezierCurve*>(c->item())->reverse_replacep();
        }
        for (SgList_Cell* c = curves->getTop(); c; c = c->next())
            result->appendLast(c->item());
    }
    return result;
}

// --- 504 -------------------------------------------------------------------------------------

IgEdge::IgEdge(Directory* entry) : IgEntity(entry) { }

IgEntity* IgEdge::craeteInstance(Directory* entry)
{
    return new IgEdge(entry);
}

int IgEdge::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(504))
        return -2;
    const int claimed = in.integer();
    bool capped = false;
    n = in.checkedCount(claimed, 5, capped);
    for (UtIntArray* a : {&curves, &start_lists, &start_indices, &end_lists, &end_indices})
        a->resize(n);
    for (int i = 0; i < n; ++i) {
        curves[i] = in.integer();
        start_lists[i] = in.integer();
        start_indices[i] = in.integer();
        end_lists[i] = in.integer();
        end_indices[i] = in.integer();
    }
    return capped ? 2004 : 0;
}

IgEntity* IgEdge::getNDXEntity(int index) const
{
    if (index < 1 || index > n)
        return nullptr;
    return entityOf(curves[index - 1]);
}

SgList* IgEdge::getBezierCurve(double* u, double* w)
{
    IgReferenceGuard guard(directorySequenceNumber());
    if (!guard.entered())
        return nullptr;
    auto* result = new SgList();
    for (int i = 0; i < n; ++i) {
        if (curves[i] == 0)
            continue;
        SgHeld<IgEntity> curve(entityOf(curves[i]));
        if (!curve)
            continue;
        SgList* part = curve->getBezierCurve(u, w);
        if (!part)
            continue;
        SgHeld<SgList> hold(part);
        for (SgList_Cell* c = part->getTop(); c; c = c->next())
            result->append(c->item());
    }
    return result;
}
