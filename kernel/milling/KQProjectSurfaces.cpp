// Surfaces of a project's stock that the path calculator receives beside the target model: the
// bottom (plain, turned with the milling direction, inside the walls, or with the milling areas
// cut out), a plane at the parting level, the constraint bands at the top and the walls. Each is
// built in the stock frame, where the stock runs from (0, 0, -H) to (W, D, 0), and moved into
// model coordinates before it is handed out; document curves come into the frame flattened onto
// the bottom.
#include "kernel/milling/KQPolyline.h"
#include "kernel/milling/KQProject.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/values/SpLine3.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Tolerances of the mapping of trimming curves onto a support patch, millimetres: the mapped
// curves keep within the first of the patch, and points farther than the second from it do not
// project. Ten times the 0.001 mm a machine resolves: the support patch only bounds the cut, so
// its trimming curves need no closer fit, and a closer one makes the mapping split far more.
constexpr double kMappingToleranceMm = 0.01;
constexpr double kProjectionToleranceMm = 0.01;
// The constraint ring reaches this far beyond the stock on every side.
constexpr double kRingOverhangMm = 10.0;
// A constraint band or wall never comes closer to the stock's side than this.
constexpr double kLeastBandMm = 0.1;

// A bilinear plane patch of four corners, u along the first pair.
SpBezPatch planePatch(const SpCoord3& p00, const SpCoord3& p01, const SpCoord3& p10, const SpCoord3& p11)
{
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    const double knots[2] = {0.0, 1.0};
    const double points[12] = {p00.px, p00.py, p00.pz, p01.px, p01.py, p01.pz,
                               p10.px, p10.py, p10.pz, p11.px, p11.py, p11.pz};
    SpBezPatch patch;
    const int made = patch.initialize(type, navel, 2, 2, points, 1, 1, knots, knots);
    (void)made; // four corners and increasing knots are always accepted
    return patch;
}

PmBezier* straightEdge(const SpCoord3& a, const SpCoord3& b)
{
    const double knots[2] = {0.0, 1.0};
    const double points[6] = {a.px, a.py, a.pz, b.px, b.py, b.pz};
    return new PmBezier(2, 1, knots, points, 0);
}

// The four edges of the rectangle at z, counter-clockwise from (x0, y0), in a new list.
PmList* rectangleEdges(double x0, double y0, double x1, double y1, double z)
{
    const SpCoord3 c[5] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {x0, y0, z}};
    auto* edges = new PmList;
    for (int i = 0; i < 4; ++i)
        edges->appendLast(straightEdge(c[i], c[i + 1]));
    return edges;
}

SpCoord3 mapped(const SpMat44& m, double x, double y, double z)
{
    SpCoord3 p(x, y, z);
    m.affineConvertPointVector(p);
    return p;
}

// An axis-aligned rectangle in the xy plane of the stock frame.
struct Rect {
    double x0 = std::numeric_limits<double>::max();
    double y0 = std::numeric_limits<double>::max();
    double x1 = -std::numeric_limits<double>::max();
    double y1 = -std::numeric_limits<double>::max();

    void add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    [[nodiscard]] bool empty() const { return x0 > x1; }
    void grow(double by)
    {
        x0 -= by;
        y0 -= by;
        x1 += by;
        y1 += by;
    }
};

// The curve as Bezier data: its own for a Bezier curve, converted for a line or a conic; false
// for any other class or a conversion that failed.
bool bezierOf(PmObject* item, SpBezier& out)
{
    if (auto* bezier = dynamic_cast<PmBezier*>(item))
        out = bezier->bezierData();
    else if (auto* line = dynamic_cast<PmLine*>(item))
        out = SpBezier(line->lineData());
    else if (auto* arc = dynamic_cast<PmArc*>(item))
        out = SpBezier(arc->arcData(), kPmCurveFitTol);
    else if (auto* circle = dynamic_cast<PmCircle*>(item))
        out = SpBezier(circle->circleData(), kPmCurveFitTol);
    else if (auto* ellipticArc = dynamic_cast<PmEllArc*>(item))
        out = SpBezier(ellipticArc->ellarcData(), kPmCurveFitTol);
    else if (auto* ellipse = dynamic_cast<PmEllipse*>(item))
        out = SpBezier(ellipse->ellipseData(), kPmCurveFitTol);
    else
        return false;
    return out.numberOfPoint() > 0;
}

// Copies of the curves moved into the stock frame by toStock and flattened onto z, in a new
// list; their control points widen the rectangle.
PmList* flattenedCurves(PmList* curves, const SpMat44& toStock, double z, Rect& rect)
{
    auto* out = new PmList;
    if (curves == nullptr)
        return out;
    const int saved = curves->getCurrentPos();
    for (int more = curves->top(); more; more = curves->next()) {
        SpBezier data;
        if (!bezierOf(curves->item(), data))
            continue;
        data.affineConvert(&toStock);
        double* p = data.getcvp();
        for (int i = 0; i < data.numberOfPoint(); ++i) {
            p[3 * i + 2] = z;
            rect.add(p[3 * i], p[3 * i + 1]);
        }
        out->appendLast(new PmBezier(data));
    }
    if (saved >= 0)
        curves->current(saved);
    return out;
}

// The polyline's points moved into the stock frame and flattened, joined point to point and
// closed back to the first; coincident neighbours make no edge.
PmList* polylineEdges(const KQPolyline* polyline, const SpMat44& toStock, double z, Rect& rect)
{
    TpArray<SpCoord3> points;
    const int n = polyline->GetPoints(points);
    std::vector<SpCoord3> flat;
    for (int i = 0; i < n; ++i) {
        SpCoord3 p = mapped(toStock, points[i].px, points[i].py, points[i].pz);
        p.pz = z;
        rect.add(p.px, p.py);
        flat.push_back(p);
    }
    auto* edges = new PmList;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const SpCoord3& a = flat[i];
        const SpCoord3& b = flat[(i + 1) % flat.size()];
        if (a.px != b.px || a.py != b.py) // EXACT: only true repeats are dropped
            edges->appendLast(straightEdge(a, b));
    }
    return edges;
}

PmList* listOfOne(PmList* inner)
{
    auto* lists = new PmList;
    lists->appendLast(inner);
    return lists;
}

} // namespace

// Work solid size and plane patches ----------------------------------------------------------------

int KQProject::GetWorkSolidSize(const double* size, const double* /*position*/, double* workSize) const
{
    if (upDirection < 0 || upDirection > 5 || baseOrigin < 0 || baseOrigin > 3)
        return 0;
    const bool across = baseOrigin == 1 || baseOrigin == 3;
    const double s0 = size[0], s1 = size[1], s2 = size[2];
    double w[3];
    switch (upDirection / 2) {
    case 0:
        w[0] = across ? s1 : s0;
        w[1] = across ? s0 : s1;
        w[2] = s2;
        break;
    case 1:
        w[0] = across ? s1 : s2;
        w[1] = across ? s2 : s1;
        w[2] = s0;
        break;
    default:
        w[0] = across ? s2 : s0;
        w[1] = across ? s0 : s2;
        w[2] = s1;
        break;
    }
    std::copy(w, w + 3, workSize);
    return 0;
}

namespace {

// (W, D, H) of the stock frame; the stock size itself while the placement is unknown.
struct WorkSize {
    double w, d, h;
};

WorkSize workOf(const KQProject& project, const double* size)
{
    double w[3] = {size[0], size[1], size[2]};
    (void)project.GetWorkSolidSize(size, nullptr, w);
    return {w[0], w[1], w[2]};
}

} // namespace

PmBezPatch* KQProject::GetWorkPlaneSurface(double level, const double* size, const double* /*position*/,
                                           const double* margins)
{
    const WorkSize work = workOf(*this, size);
    const double z = level - work.h;
    const double none[4] = {0, 0, 0, 0};
    const double* m = margins ? margins : none;
    const double x0 = -m[0], y0 = -m[1], x1 = work.w + m[2], y1 = work.d + m[3];
    auto* plane = new PmBezPatch(planePatch({x0, y0, z}, {x0, y1, z}, {x1, y0, z}, {x1, y1, z}));
    plane->transform(&modelToStock, 0);
    return plane;
}

namespace {

// The patch over the footprint corners in a frame turned by angleRad about z: their bounding
// rectangle there, grown by offset (when positive) and the margins, turned back, at z.
SpBezPatch turnedPatch(const double (&corners)[4][2], double angleRad, double offset, const double* margins, double z)
{
    const double c = std::cos(angleRad), s = std::sin(angleRad);
    Rect r;
    for (const auto& p : corners)
        r.add(p[0] * c + p[1] * s, -p[0] * s + p[1] * c);
    if (offset > 0)
        r.grow(offset);
    if (margins) {
        r.x0 -= margins[0];
        r.y0 -= margins[1];
        r.x1 += margins[2];
        r.y1 += margins[3];
    }
    auto back = [&](double x, double y) { return SpCoord3(x * c - y * s, x * s + y * c, z); };
    return planePatch(back(r.x0, r.y0), back(r.x0, r.y1), back(r.x1, r.y0), back(r.x1, r.y1));
}

} // namespace

SpBezPatch KQProject::GetWorkPlanePatch(double level, const double* size, const double* position, const double* margins,
                                        double angleRad, double offset)
{
    const SpCoord3 a = mapped(stockToModel, position[0], position[1], position[2]);
    const SpCoord3 b = mapped(stockToModel, position[0] + size[0], position[1] + size[1], position[2] + size[2]);
    const double e = std::fabs(a.pz - b.pz);
    const double corners[4][2] = {{a.px, a.py}, {b.px, a.py}, {b.px, b.py}, {a.px, b.py}};
    return turnedPatch(corners, angleRad, offset, margins, level - e);
}

SpBezPatch KQProject::GetWorkPlanePatch(SpCoord3 corner1, SpCoord3 corner2, double angleRad)
{
    const double corners[4][2] = {
        {corner1.px, corner1.py}, {corner2.px, corner1.py}, {corner2.px, corner2.py}, {corner1.px, corner2.py}};
    return turnedPatch(corners, angleRad, 0.0, nullptr, corner1.pz);
}

namespace {

// Trims a copy of the patch by the outer curves and the inner lists, then moves the result by
// toModel; null when a curve does not map. Releases the lists it was given.
PmBezSurf* trimmedSurface(SpBezPatch& patch, PmList* outer, PmList* inners, SpMat44& toModel)
{
    kq::held(outer);
    kq::held(inners);
    PmBezSurf* surface = PmBezSurf::SimpleMapping(&patch, outer, inners, kMappingToleranceMm, kProjectionToleranceMm);
    if (surface)
        surface->transform(&toModel, 0);
    kq::release(outer);
    kq::release(inners);
    return surface;
}

} // namespace

PmBezSurf* KQProject::GetWorkPlaneSurface(double level, const double* size, const double* position,
                                          const double* margins, double angleRad, double offset)
{
    SpBezPatch patch = GetWorkPlanePatch(level, size, position, margins, angleRad, offset);
    const SpCoord3 a = mapped(stockToModel, position[0], position[1], position[2]);
    const SpCoord3 b = mapped(stockToModel, position[0] + size[0], position[1] + size[1], position[2] + size[2]);
    const double z = level - std::fabs(a.pz - b.pz);
    const double none[4] = {0, 0, 0, 0};
    const double* m = margins ? margins : none;
    PmList* outer = rectangleEdges(std::min(a.px, b.px) - m[0], std::min(a.py, b.py) - m[1],
                                   std::max(a.px, b.px) + m[2], std::max(a.py, b.py) + m[3], z);
    return trimmedSurface(patch, outer, nullptr, modelToStock);
}

// Bottom and level planes ----------------------------------------------------------------------------

PmBezPatch* KQProject::GetWorkBottomSurface(const double* size, const double* position, const double* margins)
{
    return GetWorkPlaneSurface(0.0, size, position, margins);
}

PmSurface* KQProject::GetWorkBottomSurface(const double* size, const double* position, double angleRad, double offset)
{
    return GetWorkPlaneSurface(0.0, size, position, nullptr, angleRad, offset);
}

PmSurface* KQProject::GetVirtualPartingSurface(double level, const double* size, const double* position,
                                               const double* margins)
{
    const WorkSize work = workOf(*this, size);
    return GetWorkPlaneSurface(work.h + level + offsetOrigin[2], size, position, margins);
}

void KQProject::wallMargins(const double* inwardBySide, double* margins) const
{
    // Margins run x min, y min, x max, y max: sides 0, 3, 2, 1.
    margins[0] = -inwardBySide[0];
    margins[1] = -inwardBySide[3];
    margins[2] = -inwardBySide[2];
    margins[3] = -inwardBySide[1];
}

PmBezPatch* KQProject::GetWorkConstraintBottomSurface(const double* size, const double* position, double offset)
{
    double inward[4], margins[4];
    for (int i = 0; i < 4; ++i)
        inward[i] = constraintType[i] != -1 ? offset + constraintRange[i] : 0.0;
    wallMargins(inward, margins);
    return GetWorkPlaneSurface(0.0, size, position, margins);
}

PmBezSurf* KQProject::GetWorkConstraintBottomSurfaceForFinish(const double* size, const double* position, double offset,
                                                              double angleRad)
{
    const SpCoord3 a = mapped(stockToModel, position[0], position[1], position[2]);
    const SpCoord3 b = mapped(stockToModel, position[0] + size[0], position[1] + size[1], position[2] + size[2]);
    const double e = std::fabs(b.pz - a.pz);
    double inward[4], margins[4];
    for (int i = 0; i < 4; ++i)
        inward[i] = constraintType[i] != -1 ? offset + constraintRange[i] + e * std::tan(constraintTaper[i]) : 0.0;
    wallMargins(inward, margins);
    return GetWorkPlaneSurface(0.0, size, position, margins, angleRad, 0.0);
}

// Bottoms trimmed by document curves ----------------------------------------------------------------

PmSurface* KQProject::GetWorkBottomSurfaceWithMultiHole(const double* size, const double* position, double offset,
                                                        PmList* areas, double angleRad)
{
    const WorkSize work = workOf(*this, size);
    double ox = 0, oy = 0, width = work.w, depth = work.d;
    double patchMargins[4] = {0, 0, 0, 0};
    double patchOffset = 0;
    if (IsCreateWall()) {
        for (int i = 0; i < 4; ++i) {
            if (constraintType[i] == -1)
                continue;
            const double d = constraintRange[i] + offset;
            if (i == 0)
                ox += d;
            if (i == 3)
                oy += d;
            if (i == 0 || i == 2)
                width -= d;
            else
                depth -= d;
            patchMargins[i] = constraintRange[i];
        }
        patchOffset = offset;
    }
    PmList* outer = rectangleEdges(ox, oy, ox + width, oy + depth, -work.h);
    SpBezPatch patch = GetWorkPlanePatch(0.0, size, position, patchMargins, angleRad, patchOffset);

    auto* inners = new PmList;
    const int saved = areas ? areas->getCurrentPos() : -1;
    for (int more = areas ? areas->top() : 0; more; more = areas->next()) {
        PmObject* item = areas->item();
        Rect ignored;
        PmList* loop = nullptr;
        if (item->isA() == KQPolyline::kTypeId)
            loop = polylineEdges(static_cast<KQPolyline*>(item), stockToModel, -work.h, ignored);
        else if (item->isA() == kPmComposit)
            loop = flattenedCurves(static_cast<PmComposit*>(item)->memberList(), stockToModel, -work.h, ignored);
        if (loop == nullptr)
            continue;
        if (loop->itemCount() > 0)
            inners->appendLast(loop);
        else
            loop->unref(); // never referenced: this deletes it
    }
    if (saved >= 0)
        areas->current(saved);
    return trimmedSurface(patch, outer, inners, modelToStock);
}

PmSurface* KQProject::GetWorkBottomSurfaceWithContour(const double* size, const double* position, PmGeom* contour,
                                                      int holeFlag, double offset, double angleRad)
{
    if (contour == nullptr)
        return nullptr;
    if (contour->isA() == KQPolyline::kTypeId)
        return GetWorkBottomSurfaceWithPolyline(size, position, static_cast<KQPolyline*>(contour), holeFlag, offset,
                                                angleRad);
    if (contour->isA() == kPmComposit)
        return GetWorkBottomSurfaceWithBezierCurves(size, position, static_cast<PmComposit*>(contour), holeFlag, offset,
                                                    angleRad);
    if (contour->isSurface() == 0)
        return nullptr;
    auto* surface = static_cast<PmSurface*>(contour);
    PmList* outer = kq::held(GetOuterLoop(surface));
    PmList* inners = kq::held(GetInnerLoops(surface));
    PmSurface* result = GetWorkBottomSurfaceWithBezierCurves(size, position, outer, inners, offset, angleRad);
    kq::release(outer);
    kq::release(inners);
    return result;
}

namespace {

// The bottom area the contour is cut out of: the whole bottom, or inside the bands of the wall
// sides (ranges of the sides without a wall count 0) less offset all round.
Rect holedArea(const WorkSize& work, bool shrink, const int* types, const double* ranges, double offset)
{
    Rect r;
    r.x0 = 0;
    r.y0 = 0;
    r.x1 = work.w;
    r.y1 = work.d;
    if (shrink) {
        double g[4];
        for (int i = 0; i < 4; ++i)
            g[i] = types[i] != -1 ? ranges[i] : 0.0;
        r.x0 = g[0] + offset;
        r.y0 = g[3] + offset;
        r.x1 = r.x0 + work.w - g[0] - g[2] - 2 * offset;
        r.y1 = r.y0 + work.d - g[1] - g[3] - 2 * offset;
    }
    return r;
}

} // namespace

PmSurface* KQProject::contourBottom(const double* size, PmList* curves, const double* box, int holeFlag, bool shrink,
                                    double offset, double angleRad)
{
    const WorkSize work = workOf(*this, size);
    if (curves->itemCount() == 0) {
        curves->unref(); // never referenced: this deletes it
        return nullptr;
    }
    Rect r;
    r.add(box[0], box[1]);
    r.add(box[2], box[3]);
    if (holeFlag != 0)
        r = holedArea(work, shrink, constraintType, constraintRange, offset);
    else if (offset > 0)
        r.grow(offset);
    SpBezPatch patch = GetWorkPlanePatch(SpCoord3(r.x0, r.y0, -work.h), SpCoord3(r.x1, r.y1, -work.h), angleRad);
    if (holeFlag != 0)
        return trimmedSurface(patch, rectangleEdges(r.x0, r.y0, r.x1, r.y1, -work.h), listOfOne(curves), modelToStock);
    return trimmedSurface(patch, curves, nullptr, modelToStock);
}

PmSurface* KQProject::GetWorkBottomSurfaceWithBezierCurves(const double* size, const double* /*position*/,
                                                           PmComposit* contour, int holeFlag, double offset,
                                                           double angleRad)
{
    Rect r;
    PmList* curves = flattenedCurves(contour->memberList(), stockToModel, -workOf(*this, size).h, r);
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    return contourBottom(size, curves, box, holeFlag, IsSetMillingConstraint() != 0, offset, angleRad);
}

PmSurface* KQProject::GetWorkBottomSurfaceWithBezierCurves(const double* size, const double* /*position*/,
                                                           PmList* outer, PmList* inners, double offset,
                                                           double angleRad)
{
    const WorkSize work = workOf(*this, size);
    Rect r;
    PmList* curves = flattenedCurves(outer, stockToModel, -work.h, r);
    if (curves->itemCount() == 0) {
        curves->unref(); // never referenced: this deletes it
        return nullptr;
    }
    if (offset > 0)
        r.grow(offset);
    SpBezPatch patch = GetWorkPlanePatch(SpCoord3(r.x0, r.y0, -work.h), SpCoord3(r.x1, r.y1, -work.h), angleRad);
    auto* holes = new PmList;
    const int saved = inners ? inners->getCurrentPos() : -1;
    for (int more = inners ? inners->top() : 0; more; more = inners->next()) {
        auto* list = dynamic_cast<PmList*>(inners->item());
        if (list == nullptr)
            continue;
        Rect ignored;
        holes->appendLast(flattenedCurves(list, stockToModel, -work.h, ignored));
    }
    if (saved >= 0)
        inners->current(saved);
    return trimmedSurface(patch, curves, holes, modelToStock);
}

PmSurface* KQProject::GetWorkBottomSurfaceWithPolyline(const double* size, const double* /*position*/,
                                                       KQPolyline* contour, int holeFlag, double offset,
                                                       double angleRad)
{
    Rect r;
    PmList* edges = polylineEdges(contour, stockToModel, -workOf(*this, size).h, r);
    const double box[4] = {r.x0, r.y0, r.x1, r.y1};
    return contourBottom(size, edges, box, holeFlag, IsCreateWall(), offset, angleRad);
}

// Loops of an existing surface --------------------------------------------------------------------------

namespace {

// The space curves of loop index of the trimmed surface in a new list; null when the surface
// has no such loop.
PmList* spaceCurvesOfLoop(PmBezSurf* surface, int index)
{
    PmBezSurfLoopInfo* info = surface->GetLoopInfo(index);
    if (info == nullptr)
        return nullptr;
    auto* curves = new PmList;
    for (int i = 0; i < info->count; ++i)
        if (info->spaceCurves[i])
            curves->appendLast(info->spaceCurves[i]);
    delete info;
    return curves;
}

} // namespace

PmList* KQProject::GetOuterLoop(PmSurface* surface)
{
    auto* bezSurf = surface->isTrimed() != 0 ? dynamic_cast<PmBezSurf*>(surface) : nullptr;
    if (bezSurf) {
        PmList* curves = spaceCurvesOfLoop(bezSurf, 0);
        return curves ? curves : new PmList;
    }
    auto* curves = new PmList;
    PmGeom* edge = kq::held(surface->createEdgeCurve());
    if (auto* composite = dynamic_cast<PmComposit*>(edge); composite && composite->memberList()) {
        PmList* members = composite->memberList();
        for (int more = members->top(); more; more = members->next())
            curves->appendLast(members->item());
    } else if (edge) {
        curves->appendLast(edge);
    }
    kq::release(edge);
    return curves;
}

PmList* KQProject::GetInnerLoops(PmSurface* surface)
{
    auto* loops = new PmList;
    auto* bezSurf = surface->isTrimed() != 0 ? dynamic_cast<PmBezSurf*>(surface) : nullptr;
    if (bezSurf == nullptr)
        return loops;
    const int n = bezSurf->GetNumberOfLoops();
    for (int i = 1; i < n; ++i) {
        PmList* curves = spaceCurvesOfLoop(bezSurf, i);
        if (curves == nullptr)
            break;
        loops->appendLast(curves);
    }
    return loops;
}

// Constraint bands and walls --------------------------------------------------------------------------

namespace {

bool positiveSize(const double* size)
{
    return size[0] > 0 && size[1] > 0 && size[2] > 0;
}

PmLoop* parameterLoop(const double (&corners)[4][2], int direction)
{
    auto* loop = new PmLoop(direction);
    for (int i = 0; i < 4; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % 4];
        loop->addPCurve(straightEdge(SpCoord3(a[0], a[1], 0.0), SpCoord3(b[0], b[1], 0.0)));
    }
    return loop;
}

} // namespace

PmBezSurf* KQProject::GetMillingConstraintSurface(const double* size, const double* position, double allowance)
{
    if (!positiveSize(size))
        return nullptr;
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = std::max(constraintRange[i] - allowance, kLeastBandMm);
    const WorkSize work = workOf(*this, size);
    if (r[0] + r[2] > work.w || r[1] + r[3] > work.d)
        return nullptr;
    const double overhang[4] = {kRingOverhangMm, kRingOverhangMm, kRingOverhangMm, kRingOverhangMm};
    PmBezPatch* plane = kq::held(GetWorkPlaneSurface(work.h, size, position, overhang));

    // The opening in the patch's parameters: the patch spans W + 20 by D + 20 from (-10, -10).
    const double spanU = work.w + 2 * kRingOverhangMm, spanW = work.d + 2 * kRingOverhangMm;
    const double u0 = (r[0] + kRingOverhangMm) / spanU, u1 = (work.w - r[2] + kRingOverhangMm) / spanU;
    const double w0 = (r[3] + kRingOverhangMm) / spanW, w1 = (work.d - r[1] + kRingOverhangMm) / spanW;
    const double outside[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const double opening[4][2] = {{u0, w0}, {u0, w1}, {u1, w1}, {u1, w0}};
    auto* face = new PmFace;
    face->addPCurve(parameterLoop(outside, 1));
    face->addPCurve(parameterLoop(opening, 0));
    auto* ring = new PmBezSurf(plane->bezierPatchData(), face);
    kq::release(plane);
    return ring;
}

int KQProject::GetMillingConstraintSurfaceVer4(const double* size, const double* position, double allowance,
                                               double extension, PmSurface** surfaces)
{
    if (std::none_of(constraintType, constraintType + 4, [](int t) { return t == -1; })) {
        PmBezSurf* ring = GetMillingConstraintSurface(size, position, allowance);
        if (ring == nullptr)
            return 0;
        surfaces[0] = ring;
        return 1;
    }
    const WorkSize work = workOf(*this, size);
    const double W = work.w, D = work.d, b = extension;
    int count = 0;
    for (int side = 0; side < 4; ++side) {
        if (constraintType[side] == -1)
            continue;
        const double r = constraintRange[side] - allowance;
        SpBezPatch strip;
        switch (side) {
        case 0:
            strip = planePatch({-b, -b, 0}, {r, -b, 0}, {-b, D + b, 0}, {r, D + b, 0});
            break;
        case 1:
            strip = planePatch({-b, D - r, 0}, {W + b, D - r, 0}, {-b, D + b, 0}, {W + b, D + b, 0});
            break;
        case 2:
            strip = planePatch({W - r, -b, 0}, {W + b, -b, 0}, {W - r, D + b, 0}, {W + b, D + b, 0});
            break;
        default:
            strip = planePatch({-b, -b, 0}, {W + b, -b, 0}, {-b, r, 0}, {W + b, r, 0});
            break;
        }
        auto* patch = new PmBezPatch(strip);
        patch->transform(&modelToStock, 0);
        surfaces[count++] = patch;
    }
    return count;
}

int KQProject::GetMillingConstraintWallSurface(const double* size, const double* /*position*/, PmBezPatch** walls,
                                               double allowance)
{
    if (!positiveSize(size))
        return 0;
    // The stored ranges against the size as passed, before the placement.
    if (constraintRange[0] + constraintRange[2] > size[0] || constraintRange[1] + constraintRange[3] > size[1])
        return 0;
    const WorkSize work = workOf(*this, size);
    const double W = work.w, D = work.d, H = work.h;
    int count = 0;
    for (int side = 0; side < 4; ++side) {
        if (constraintType[side] == -1)
            continue;
        const double r = std::max(constraintRange[side] - allowance, kLeastBandMm);
        const double t = H * std::tan(constraintTaper[side]);
        SpBezPatch wall;
        switch (side) {
        case 0:
            wall = planePatch({r, 0, 0}, {r, D, 0}, {r + t, 0, -H}, {r + t, D, -H});
            break;
        case 1:
            wall = planePatch({0, D - r, 0}, {W, D - r, 0}, {0, D - r - t, -H}, {W, D - r - t, -H});
            break;
        case 2:
            wall = planePatch({W - r, D, 0}, {W - r, 0, 0}, {W - r - t, D, -H}, {W - r - t, 0, -H});
            break;
        default:
            wall = planePatch({W, r, 0}, {0, r, 0}, {W, r + t, -H}, {0, r + t, -H});
            break;
        }
        auto* patch = new PmBezPatch(wall);
        patch->transform(&modelToStock, 0);
        walls[count++] = patch;
    }
    return count;
}
