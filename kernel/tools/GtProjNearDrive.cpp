// The projection run: the piece to project onto (the surface, or the halves of a surface closed
// in u or w, whose results are mapped back), and every entry projected on it, points directly
// and curves in Bezier form, cut where they pass a collapsed edge.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmSurface.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/GtProjNear.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpLine3.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A boundary curve goes to the cubic form within the kernel's point equality (mm), so the
// form projected is the curve, not an approximation of it.
constexpr double kCubicFormToleranceMm = 1e-6;
// A curve is cut where it crosses a collapsed edge, the crossing found to the kernel's point
// equality (mm).
constexpr double kNavelCrossingToleranceMm = 1e-6;

} // namespace

// ---- DividePack ----

DividePack::DividePack(const DividePack* other) :
    PmObject(other), alphaU(other->alphaU), betaU(other->betaU), alphaW(other->alphaW), betaW(other->betaW),
    uPart(other->uPart), wPart(other->wPart), patch(other->patch)
{
}

void DividePack::mapToParent(PmGeom* result) const
{
    if (result == nullptr)
        return;
    // p[2] is left alone, as results lie in the parameter plane. With alphaU = 0.5 and betaU =
    // 0.5, the upper half of an even split, u = 0.4 on the piece is 0.7 on the whole surface.
    auto map = [this](double* p) {
        p[0] = alphaU * p[0] + betaU;
        p[1] = alphaW * p[1] + betaW;
    };
    if (result->geometryId() == 0) {
        if (auto* pt = dynamic_cast<PmPoint*>(result))
            map(pt->pointData());
        return;
    }
    // Mapping the control points is enough: a Bezier curve follows a linear map with offset
    // applied to them, so the mapped curve is exact.
    if (auto* c = dynamic_cast<PmBezier*>(result)) {
        SpBezier& b = c->bezierData();
        for (int i = 0; i < b.numberOfPoint(); ++i)
            map(b.getcvp() + 3 * i);
    }
}

void DividePack::print() const
{
    // The clamp at the lookup keeps an unexpected part number inside the three names.
    static const char* const names[3] = {"なし", "下半分", "上半分"};
    std::printf("ｕ分割は%s\n", names[std::clamp(uPart, 0, 2)]);
    std::printf("α %8.5lf, β %8.5lf\n", alphaU, betaU);
    std::printf("ｗ分割は%s\n", names[std::clamp(wPart, 0, 2)]);
    std::printf("α %8.5lf, β %8.5lf\n", alphaW, betaW);
}

// ---- The run ----

int GtProjNear::project()
{
    // Only a ready tool runs. A stop leaves the status at -2, so a later call returns 0 until
    // checkReady has set it to 1 again.
    if (status != 1)
        return 0;
    if (checkMode != 0) {
        projectDivided();
    } else {
        // The run works on a duplicate held only as the piece, so setPiece(nullptr) at the end
        // lets it go while the tool's own surface stays.
        auto* copy = static_cast<PmSurface*>(surface->duplicate());
        setPiece(copy);
        projectEntries();
        setPiece(nullptr);
    }
    if (stopFlag != 0)
        status = -2;
    return results->itemCount() > 0 && stopFlag == 0 ? 1 : 0;
}

void GtProjNear::projectDivided()
{
    const SpBezPatch& data = surface->getPatchData();
    int closed[2] = {0, 0};
    checkPatchClosed(data, closed);
    // Without a closed direction there is no seam to avoid; the patch is projected as one piece
    // and its parameters need no mapping.
    if (closed[0] == 0 && closed[1] == 0) {
        setPiece(new PmBezPatch(data));
        projectEntries();
        setPiece(nullptr);
        return;
    }
    auto* root = new DividePack();
    root->ref();
    root->setPatch(data);
    PmList* pieces = nullptr;
    // The cut runs between patches, so a direction needs at least two of them; with one,
    // divideHalf would get an empty lower half and divide by a zero span.
    if (closed[0] != 0 && data.getnpu() > 1) {
        pieces = divideHalf(root, 0);
        pieces->ref();
        // A surface closed both ways has each u half cut again in w, giving four pieces. Each
        // quarter keeps the u map of the half it came from.
        if (closed[1] != 0 && data.getnpw() > 1) {
            auto* quarters = new PmList();
            quarters->ref();
            for (DividePack* half : pmListItems<DividePack>(pieces)) {
                PmList* two = divideHalf(half, 1);
                two->ref();
                quarters->appendFromList(two, 1);
                two->unref();
            }
            pieces->unref();
            pieces = quarters;
        }
    } else if (closed[1] != 0 && data.getnpw() > 1) {
        pieces = divideHalf(root, 1);
        pieces->ref();
    }
    root->unref();
    if (pieces == nullptr)
        return;
    for (DividePack* d : pmListItems<DividePack>(pieces)) {
        // The results of all pieces share one list. Mapping starts at the count from before this
        // piece, as an earlier result mapped again would end up in the wrong place.
        const int before = results->countItem();
        setPiece(new PmBezPatch(d->getPatch()));
        projectEntries();
        setPiece(nullptr);
        for (int i = before; i < results->countItem(); ++i) {
            if (results->current(i) == 0)
                break;
            d->mapToParent(static_cast<PmGeom*>(results->item()));
        }
    }
    pieces->unref();
}

// Cuts the patch set at the knot in the middle of its patch count, which need not be the middle of
// the parameter range. The new list holds the lower half first, each half with knots stretched
// back to 0..1 and the map that undoes this.
PmList* GtProjNear::divideHalf(DividePack* d, int direction)
{
    const SpBezPatch& patch = d->getPatch();
    const int nu = patch.getnu(), nw = patch.getnw();
    const int npu = patch.getnpu(), npw = patch.getnpw();
    const double* cvp = patch.getcvp();
    const SpArrayD& knotsU = patch.uknot();
    const SpArrayD& knotsW = patch.wknot();
    const SpArrayD& splitKnots = direction == 0 ? knotsU : knotsW;
    const int e = direction == 0 ? npu : npw;
    // An odd count gives the upper half the extra patch: 3 patches split into 1 and 2.
    const int g = e / 2;
    const double kg = splitKnots.data[g];
    auto* out = new PmList();
    for (int half = 0; half < 2; ++half) {
        const int first = half == 0 ? 0 : g;
        const int count = half == 0 ? g : e - g;
        const int hpu = direction == 0 ? count : npu;
        const int hpw = direction == 0 ? npw : count;
        SpArrayD points(3 * nu * nw * hpu * hpw);
        for (int pu = 0; pu < hpu; ++pu) {
            for (int pw = 0; pw < hpw; ++pw) {
                // The source patch is shifted by the patches before this half: with 4 patches in
                // u, patch 0 of the upper half is patch 2 of the parent. The target is laid out
                // with the half's own count in w, so the two strides can differ.
                const int su = direction == 0 ? pu + first : pu;
                const int sw = direction == 0 ? pw : pw + first;
                const double* from = cvp + 3 * ((su * npw + sw) * nu * nw);
                double* to = points.data + 3 * ((pu * hpw + pw) * nu * nw);
                std::copy(from, from + 3 * nu * nw, to);
            }
        }
        const double span = half == 0 ? kg : 1.0 - kg;
        SpArrayD knots(count + 1);
        for (int j = 0; j <= count; ++j) {
            // With knots 0, 0.25, 0.5, 1 and the cut at 0.25, the upper half gets 0, 1/3, 1. Its
            // map is 0.75 * u + 0.25, which takes 1/3 back to 0.5. The span 1 - kg relies on the
            // parent's knots ending at 1.
            knots[j] = (splitKnots.data[first + j] - splitKnots.data[first]) / span;
        }
        // Starting from a copy of d keeps the map and part number of the other direction, which a
        // second division must not lose.
        auto* piece = new DividePack(d);
        const double map[2] = {half == 0 ? kg : 1.0 - kg, half == 0 ? 0.0 : kg};
        if (direction == 0) {
            piece->setUMap(map);
            piece->setUPart(half + 1);
        } else {
            piece->setWMap(map);
            piece->setWPart(half + 1);
        }
        SpBezPatch halfPatch(points, direction == 0 ? knots : knotsU, direction == 0 ? knotsW : knots, hpu, hpw, nu,
                             nw);
        // The navel tests read the flags of the piece's own patch. They have to be set before
        // setPatch, which stores a copy that later changes to halfPatch would not reach.
        halfPatch.setNavel();
        piece->setPatch(halfPatch);
        out->appendLast(piece);
    }
    return out;
}

void GtProjNear::projectEntries()
{
    // This reads the piece, so one must have been set before the entries are projected.
    makeNavelSegments();
    if (entries == nullptr)
        return;
    for (PmObject* item : pmListItems<PmObject>(entries)) {
        auto* entry = dynamic_cast<PmGeom*>(item);
        // Items that are not geometry are passed over without a result.
        if (entry == nullptr)
            continue;
        if (entry->geometryId() == 0) {
            projectPoint(entry);
            continue;
        }
        PmGeom* c = convertToBezier(entry);
        c->ref();
        // Null means that no cut is needed, and the curve is then projected whole. Otherwise each
        // part is projected as a curve of its own, so none has to run through a navel in its
        // interior.
        PmList* pieces = divideAtNavel(c);
        if (pieces != nullptr) {
            pieces->ref();
            for (PmBezier* part : pmListItems<PmBezier>(pieces)) {
                projectCurve(part->bezierData());
                if (stopFlag != 0)
                    break;
            }
            pieces->unref();
        } else {
            projectCurve(static_cast<PmBezier*>(c)->bezierData());
        }
        // The converted curve is released before the stop flag ends the loop, so a stopped run
        // does not leave it behind.
        c->unref();
        if (stopFlag != 0)
            return;
    }
}

void GtProjNear::projectPoint(PmGeom* entry)
{
    auto* pt = dynamic_cast<PmPoint*>(entry);
    if (pt == nullptr)
        return;
    PointPack pk;
    // A rejected point leaves no entry in the results, so their positions need not match those of
    // the entries.
    if (projectOnePoint(pt->pointData(), pk) != 0)
        return;
    results->appendLast(new PmPoint(pk.uw));
    if (seamHit != 1)
        return;
    // A point on the seam has two places in the parameter plane, and both are handed back: on a
    // piece closed only in u, (0, 0.3) is followed by (1, 0.3).
    SpCoord3 other = pk.uw;
    if (closedU != 0) {
        other.x() = 1.0;
    } else {
        other.y() = 1.0;
    }
    results->appendLast(new PmPoint(other));
}

PmGeom* GtProjNear::convertToBezier(PmGeom* entry)
{
    SpBezier c;
    // The code stays 0 for a line, whose conversion gives none to check. An entry of another kind,
    // or one whose cast fails, also keeps 0 and comes out as the empty curve c started as.
    int code = 0;
    switch (entry->geometryId()) {
    case 1:
        if (auto* line = dynamic_cast<PmLine*>(entry))
            c.convertLineToBezier(line->lineData());
        break;
    case 7:
        if (auto* b = dynamic_cast<PmBezier*>(entry))
            code = c.convertBezierToBezier(b->bezierData(), kCubicFormToleranceMm);
        break;
    case 3:
        if (auto* circle = dynamic_cast<PmCircle*>(entry))
            code = c.convertCircleToBezier(circle->circleData(), kCubicFormToleranceMm);
        break;
    case 4:
        if (auto* arc = dynamic_cast<PmArc*>(entry))
            code = c.convertArcToBezier(arc->arcData(), kCubicFormToleranceMm);
        break;
    case 5:
        if (auto* e = dynamic_cast<PmEllipse*>(entry))
            code = c.convertEllipseToBezier(e->ellipseData(), kCubicFormToleranceMm);
        break;
    case 6:
        if (auto* e = dynamic_cast<PmEllArc*>(entry))
            code = c.convertEllArcToBezier(e->ellarcData(), kCubicFormToleranceMm);
        break;
    default:
        break;
    }
    // A failed conversion leaves the curve as it was: empty.
    if (code != 0)
        c = SpBezier();
    return new PmBezier(c);
}

PmList* GtProjNear::divideAtNavel(PmGeom* curve)
{
    auto* bez = dynamic_cast<PmBezier*>(curve);
    // A curve without segments, such as the empty one from a failed conversion, has nothing to
    // cut.
    if (bez == nullptr || bez->bezierData().getns() < 1)
        return nullptr;
    const int* navel = piece->getPatchData().getnavel();
    std::vector<double> params;
    for (int e = 0; e < 4; ++e) {
        if (navel[e] == 0)
            continue;
        BezierIsectPack pack;
        pack.tolerance = kNavelCrossingToleranceMm;
        pack.calcLine(bez->bezierData(), SpLine3(navelSegment[e][0], navelSegment[e][1]), 2);
        // Real crossings with the normal through the navel take precedence. Without them, a
        // closest approach counts as a cut if the two points are within the tolerance, which
        // catches a curve that just touches the line.
        if (pack.crossingCount > 0) {
            for (int i = 0; i < pack.crossingCount; ++i)
                params.push_back(pack.paramsOnCurve[i]);
            continue;
        }
        for (int i = 0; i < pack.approachCount; ++i) {
            if (pack.pointsOnCurve[i].distance(pack.pointsOnOther[i]) <= pack.tolerance) {
                params.push_back(pack.paramsOnCurve[i]);
            }
        }
    }
    if (params.empty())
        return nullptr;
    // The parameters come edge by edge, not in curve order: a cut at 0.7 from edge 0 may precede
    // one at 0.2 from edge 1. Sorting lets the pieces follow the curve.
    std::sort(params.begin(), params.end());
    SpArrayD at(static_cast<int>(params.size()));
    for (int i = 0; i < at.arraySize(); ++i)
        at[i] = params[i];
    PmList* pieces = bez->divideByParamTrimSurf(at);
    // An empty list is turned into null, so the caller falls back to projecting the whole curve
    // instead of nothing.
    if (pieces != nullptr && pieces->itemCount() == 0) {
        pieces->unref();
        return nullptr;
    }
    return pieces;
}

int GtProjNear::projectCurve(const SpBezier& curve)
{
    // The record carries the curve through all steps, each building on what the one before left in
    // it: the sections are sampled, extended to their true ends, fitted in space and then in the
    // parameter plane.
    auto* bp = new BezPointPack();
    bp->ref();
    bp->setBezier(curve);
    int r = 0;
    // Without a usable section there is nothing to fit. The stop flag is looked at after each of
    // the long steps, and a stop seen there returns -1 with nothing emitted for this curve.
    if (sampleCurve(bp) == -1 || stopFlag != 0) {
        r = -1;
    } else {
        extendSections(bp);
        fitSections(bp);
        if (stopFlag != 0) {
            r = -1;
        } else {
            fitUvCurves(bp);
            if (stopFlag != 0) {
                r = -1;
            } else {
                // These steps work on the finished parameter-plane fits and so come last, just
                // before the fits are handed to the results.
                straightenFolded(bp);
                cutAtNavelEdges(bp);
                emitResults(bp->uwFits);
            }
        }
    }
    // Every path ends here, so the sections and fits are released after a stop as well.
    bp->unref();
    return r;
}
