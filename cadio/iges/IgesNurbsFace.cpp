// NURBS faces with model-space loops: the reader's B-spline entities are filled in memory (IGES
// keeps every knot, openNURBS leaves out the one at each end that no span uses), converted to
// Bezier form by the reader, and trimmed and tessellated by the trimmed-surface path.
#include "cadio/iges/IgesNurbsFace.h"

#include "cadio/iges/IgesTranslatorSupport.h"
#include "cadio/iges/IgesTranslators.h"

#include "iges/base/PmBezier.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgSplineCurves.h"
#include "iges/entities/IgSurfaces.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/values/SpBezPatch.h"

#include <cmath>
#include <memory>

using namespace igestranslate;

namespace {

constexpr int kSplineSurfaceType = 128;

bool spans(int degree, int count, std::size_t knots)
{
    return degree >= 1 && degree < igespm::kMaxOrder && count > degree &&
           knots == static_cast<std::size_t>(count + degree - 1);
}

/// Finite knots that never fall, with a span between the ends of the domain.
bool knotsRise(const std::vector<double>& knots, int degree, int count)
{
    for (std::size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return false;
    return knots[count - 1] > knots[degree - 1];
}

/// Finite points (x, y, z, weight) of positive weight.
bool pointsFinite(const std::vector<double>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!std::isfinite(points[i]) || (i % 4 == 3 && !(points[i] > 0.0)))
            return false;
    return true;
}

/// The IGES knots of openNURBS's: each end knot once more.
void fullKnots(const std::vector<double>& knots, UtDoubleArray& out)
{
    out.resize(static_cast<int>(knots.size()) + 2);
    out[0] = knots.front();
    for (std::size_t i = 0; i < knots.size(); ++i)
        out[static_cast<int>(i) + 1] = knots[i];
    out[out.arraySize() - 1] = knots.back();
}

/// Weights and unweighted coordinates of `count` points of x, y, z, w; whether any weight
/// differs from 1.
bool splitPoints(const std::vector<double>& points, int count, UtDoubleArray& weights, UtDoubleArray& coordinates)
{
    weights.resize(count);
    coordinates.resize(3 * count);
    bool rational = false;
    for (int i = 0; i < count; ++i) {
        weights[i] = points[4 * i + 3];
        for (int d = 0; d < 3; ++d)
            coordinates[3 * i + d] = points[4 * i + d];
        rational = rational || weights[i] != 1.0; // EXACT: a weight as written
    }
    return rational;
}

/// The curve's Bezier segments, or null.
SgList* segmentsOf(const NurbsCurveData& data)
{
    SgHeld<IgRationalBSplineCurve> curve(new IgRationalBSplineCurve(nullptr));
    IgRationalBSplineCurve& c = *curve.get();
    c.k = data.count - 1;
    c.m = data.degree;
    fullKnots(data.knots, c.knots);
    c.prop3 = splitPoints(data.points, data.count, c.weights, c.control_points) ? 0 : 1;
    const double* first = &c.control_points[0];
    const double* last = &c.control_points[3 * c.k];
    c.prop2 = first[0] == last[0] && first[1] == last[1] && first[2] == last[2] ? 1 : 0; // EXACT: a closed edge
    c.v0 = data.knots[data.degree - 1];
    c.v1 = data.knots[data.count - 1];
    return c.getBezierCurve(nullptr, nullptr);
}

/// The loop of the curves' segments in order, or null when a curve gives none.
SgLoop* loopOf(const std::vector<NurbsCurveData>& curves)
{
    auto* list = new SgList();
    SgHeld<SgList> held(list);
    for (const NurbsCurveData& data : curves) {
        SgHeld<SgList> segments(segmentsOf(data));
        if (!segments)
            return nullptr;
        for (SgList_Cell* cell = segments->getTop(); cell; cell = cell->next())
            list->appendLast(cell->item());
    }
    return list->countItem() > 0 ? new SgLoop(list) : nullptr;
}

} // namespace

bool isWellFormed(const NurbsCurveData& curve)
{
    return spans(curve.degree, curve.count, curve.knots.size()) && knotsRise(curve.knots, curve.degree, curve.count) &&
           curve.points.size() == 4 * static_cast<std::size_t>(curve.count) && pointsFinite(curve.points);
}

bool isWellFormed(const NurbsSurfaceData& surface)
{
    return spans(surface.degreeU, surface.countU, surface.knotsU.size()) &&
           spans(surface.degreeV, surface.countV, surface.knotsV.size()) &&
           knotsRise(surface.knotsU, surface.degreeU, surface.countU) &&
           knotsRise(surface.knotsV, surface.degreeV, surface.countV) &&
           surface.points.size() == 4 * static_cast<std::size_t>(surface.countU) * surface.countV &&
           pointsFinite(surface.points);
}

int tessellateNurbsFace(const NurbsFace& face)
{
    if (PmInterrupt::IsStop())
        return fail(kIgesInterrupted);
    const NurbsSurfaceData& data = face.surface;
    if (!isWellFormed(data))
        return leaveOutFace(kSplineSurfaceType, kIgesNoBaseSurface);
    SgHeld<IgRationalBSplineSurface> spline(new IgRationalBSplineSurface(nullptr));
    IgRationalBSplineSurface& s = *spline.get();
    s.k1 = data.countU - 1;
    s.k2 = data.countV - 1;
    s.m1 = data.degreeU;
    s.m2 = data.degreeV;
    fullKnots(data.knotsU, s.uknots);
    fullKnots(data.knotsV, s.vknots);
    s.prop3 = splitPoints(data.points, data.countU * data.countV, s.weights, s.control_points) ? 0 : 1;
    s.u0 = data.knotsU[data.degreeU - 1];
    s.u1 = data.knotsU[data.countU - 1];
    s.v0 = data.knotsV[data.degreeV - 1];
    s.v1 = data.knotsV[data.countV - 1];
    SgHeld<SgBezierSurface> patch(s.getBezierPatch());
    SpBezPatch kernelPatch;
    if (!patch || !igesPatchToSpBezPatch(*patch, kernelPatch))
        return leaveOutFace(kSplineSurfaceType, kIgesNoBaseSurface);

    std::vector<std::unique_ptr<SgHeld<SgLoop>>> held;
    std::vector<SgLoop*> loops;
    for (const std::vector<NurbsCurveData>& curves : face.loops) {
        bool wellFormed = !curves.empty();
        for (const NurbsCurveData& curve : curves)
            wellFormed = wellFormed && isWellFormed(curve);
        SgLoop* loop = wellFormed ? loopOf(curves) : nullptr;
        // A hole that gives no loop is left out; an outer loop that gives none leaves the
        // surface untrimmed.
        if (!loop && loops.empty())
            break;
        if (!loop)
            continue;
        held.push_back(std::make_unique<SgHeld<SgLoop>>(loop));
        loops.push_back(loop);
    }
    if (loops.empty()) {
        ++igesConversion().facesUntrimmed[kSplineSurfaceType];
        loops.push_back(nullptr);
    }
    return trimAndTessellate(patch.get(), kernelPatch, loops, kSplineSurfaceType, nullptr, nullptr);
}
