// The conversion state, the placing of geometry in the milling document, and the translators
// of the curve and point entities (which go into the document only).
#include "cadio/iges/IgesTranslators.h"

#include "cadio/iges/IgesTranslatorSupport.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgArc.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgCircularArc.h"
#include "iges/entities/IgCompositeCurve.h"
#include "iges/entities/IgConicArc.h"
#include "iges/entities/IgCopiousData.h"
#include "iges/entities/IgEntity.h"
#include "iges/entities/IgLine.h"
#include "iges/file/SgResult.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"

#include <cmath>

using namespace igestranslate;

namespace {

/// Conics become Bezier curves within this tolerance (model units).
constexpr double kConicToleranceMm = 0.01;

// A null matrix means no transform, so the curve stays as built. Callers that have already moved
// their geometry pass null on purpose.
void transformCurve(PmGeom* curve, const double* matrix)
{
    if (!matrix)
        return;
    SpMat44 m(matrix);
    curve->transform(&m, 0);
}

/// Places a new curve made from a kernel Bezier; 0.
int placeBezier(IgEntity* entity, const SpBezier& bezier, const double* matrix)
{
    KernelHeld<PmBezier> curve(new PmBezier(bezier));
    transformCurve(curve.object, matrix);
    // The result is dropped, so an entity skipped as invisible, or refused by the model, still
    // counts as translated and the caller gets 0.
    addToDocument(entity, curve.object);
    return 0;
}

/// Every Bezier segment list of the entity placed as curves; the entity's error without one.
int placeBezierCurves(IgEntity* entity, double* matrix)
{
    SgHeld<SgList> curves(entity->getBezierCurve(nullptr, nullptr));
    if (!curves)
        return failWithEntityError(entity, kIgesNoData);
    for (SgList_Cell* c = curves->getTop(); c; c = c->next()) {
        SpBezier bezier;
        // A segment list that cannot become a kernel Bezier is passed over and the rest are still
        // placed, so 0 does not promise that anything reached the document.
        if (igesCurveToSpBezier(*static_cast<SgBezierCurve*>(c->item()), bezier))
            placeBezier(entity, bezier, matrix);
    }
    return 0;
}

// Takes ownership of the arc and releases it on every path, so a caller must not hold it as well.
// A null arc is reported as the entity's error.
int placeArc(IgEntity* entity, SgArc* arc, double* matrix)
{
    if (!arc)
        return failWithEntityError(entity, kIgesNoData);
    SgHeld<SgArc> held(arc);
    // The matrix goes onto the exact arc before it is approximated, so the tolerance holds at the
    // final size. Approximating first and then scaling by 25.4 would stretch a 0.01 deviation to
    // 0.254. It is also why the calls below pass a null matrix: the transform must not be applied
    // twice.
    if (matrix)
        arc->affineConvert(matrix);
    if (arc->legalCheck() != 0)
        return fail(kIgesNoData);
    // A full circle needs no start and end angles or x axis, so it has its own kernel type.
    if (arc->isCircle()) {
        KernelHeld<PmCircle> circle(new PmCircle(arc->center, arc->radius, arc->normal));
        return placeBezier(entity, SpBezier(circle.object->circleData(), kConicToleranceMm), nullptr);
    }
    KernelHeld<PmArc> kernelArc(
        new PmArc(arc->center, arc->radius, arc->normal, arc->x_axis, arc->start_angle, arc->end_angle));
    return placeBezier(entity, SpBezier(kernelArc.object->arcData(), kConicToleranceMm), nullptr);
}

// Changes the caller's line in place when a matrix is given. The legality check follows the
// transform, so it judges the line as it will be placed.
int placeLine(IgEntity* entity, SgLine& line, const double* matrix)
{
    if (matrix)
        line.affineConvert(matrix);
    if (const int code = line.legalCheck())
        return fail(code);
    const double knots[2] = {0.0, 1.0};
    double points[6];
    for (int i = 0; i < 3; ++i) {
        points[i] = line.start_point[i];
        points[3 + i] = line.end_point[i];
    }
    // A straight line is one Bezier segment with two control points over the knots 0 to 1, the
    // points stored as start x, y, z and then end x, y, z.
    SpBezier bezier;
    if (bezier.initialize(2, 1, knots, points, 0) != 0)
        return fail(kIgesNoData);
    return placeBezier(entity, bezier, nullptr);
}

} // namespace

// Puts every setting back to its default except the two callbacks, which are moved out and back
// around the assignment. The model pointer is overwritten too, so a document has to be set after
// this call. An open map file must be closed before it, because the assignment only replaces the
// pointer.
void IgesConversion::reset()
{
    auto sink = std::move(polygonSink);
    auto runner = std::move(trimRunner);
    *this = IgesConversion();
    polygonSink = std::move(sink);
    trimRunner = std::move(runner);
}

// One state, built on the first call, serves the whole program. Settings last from one pass to the
// next until reset, and two conversions cannot run side by side.
IgesConversion& igesConversion()
{
    static IgesConversion state;
    return state;
}

double igesRevolutionTolerance(double toleranceMm)
{
    if (toleranceMm >= 1.0)
        return toleranceMm;
    const double w = std::fabs(toleranceMm * std::log10(5.0 * toleranceMm)) * 7.0;
    // The logarithm is zero at 0.2 (5 * 0.2 = 1), so near there the formula falls below the input
    // and the maximum keeps the tolerance from shrinking. For 0.01 it gives 0.01 * 1.301 * 7,
    // about 0.091.
    return std::max(w, toleranceMm);
}

int igesKernelColour(int igesColour)
{
    // Brings any number into the table's index range 0 to 16: negatives give 0, 16 stays 16, 17
    // wraps to 1 and 32 to 0.
    int c = igesColour;
    if (c < 1)
        c = 0;
    else if (c > 16)
        c %= 16;
    return kIgesColourTable[c];
}

// Millimetres per file unit: 25.4 for inches, 10 for centimetres. Any other flag counts as 1, so
// its lengths pass unscaled.
double igesUnitScale(int unitFlag)
{
    if (unitFlag == 1)
        return 25.4;
    if (unitFlag == 10)
        return 10.0;
    return 1.0;
}

namespace {

int place(PmGeom* geometry, int layer, int colour, int sequence)
{
    IgesConversion& state = igesConversion();
    if (!state.model || !geometry)
        return -1;
    SfEntity* shape = state.model->newEntity();
    if (!shape)
        return -1;
    shape->geometry(geometry);
    shape->layerNo(layer);
    shape->lineColor(colour);
    // A refused shape is let go through its reference count and gets no map line, since the map
    // lists only entities that are in the model.
    if (state.model->addList(shape) != 0) {
        shape->ref();
        shape->unref();
        return -1;
    }
    // Sequence 0 means there is no directory entry to record. Flushing after each line keeps the
    // map complete up to the last entity placed, even if the run stops abruptly.
    if (sequence != 0 && state.mapFile) {
        std::fprintf(state.mapFile, "%d -> %d \n", sequence, shape->entityNo());
        std::fflush(state.mapFile);
    }
    return 0;
}

} // namespace

int addToDocument(IgEntity* entity, PmGeom* geometry)
{
    if (igesConversion().skipInvisible && !entity->isVisible())
        return -1;
    return place(geometry, entity->getLayerNo(), igesKernelColour(entity->getColorNo()),
                 entity->directorySequenceNumber());
}

// There is no IGES entity behind such a curve, so no visibility test applies, and layer and colour
// are fixed.
int addAuxiliaryCurve(PmGeom* geometry, int directorySequence)
{
    return place(geometry, kAuxiliaryLayer, kAuxiliaryColour, directorySequence);
}

bool igesCurveToSpBezier(const SgBezierCurve& curve, SpBezier& out)
{
    if (curve.isRational()) {
        SgHeld<SgBezierCurve> polynomial(curve.rationalBezierToBezier());
        // The recursion goes one level deep at most, because a result that is still rational is
        // rejected here.
        if (!polynomial || polynomial->isRational())
            return false;
        return igesCurveToSpBezier(*polynomial, out);
    }
    if (curve.getns() < 1 || curve.getnc() < 2)
        return false;
    return out.initialize(curve.getnc(), curve.getns(), curve.getknotp(), curve.getcvp(), curve.terminationType()) == 0;
}

int translateBezierCurves(IgEntity* entity, double* matrix)
{
    return placeBezierCurves(entity, matrix);
}

int translateArc(IgEntity* entity, double* matrix)
{
    auto* arcEntity = static_cast<IgCircularArc*>(entity);
    // The flag only chooses whether the entity's own matrix is already in the arc; the matrix
    // argument is applied in placeArc either way.
    SgArc* arc = igesConversion().arcWithoutMatrix ? arcEntity->getArcCurveWithoutMatrix() : arcEntity->getArcCurve();
    return placeArc(entity, arc, matrix);
}

int translateConic(IgEntity* entity, double* matrix)
{
    auto* conic = static_cast<IgConicArc*>(entity);
    switch (conic->typeOfConicArc()) {
    case 0:
        return placeArc(entity, conic->getArc(), matrix);
    case 1:
        return placeBezierCurves(entity, matrix);
    case 2:
    case 3: {
        SgHeld<SgEllArc> ellipse(conic->getEllipticArc());
        if (!ellipse)
            return failWithEntityError(entity, kIgesNoData);
        if (matrix)
            ellipse->affineConvert(matrix);
        if (const int code = ellipse->legalCheck())
            return fail(code);
        const SgEllArc& e = *ellipse;
        // Type 2 is placed as a whole ellipse without angles, type 3 as an arc between its start
        // and end angles.
        if (conic->typeOfConicArc() == 2) {
            KernelHeld<PmEllipse> kernel(
                new PmEllipse(e.center, e.long_radius, e.short_radius, e.rotation, e.normal, e.x_axis));
            return placeBezier(entity, SpBezier(kernel.object->ellipseData(), kConicToleranceMm), nullptr);
        }
        KernelHeld<PmEllArc> kernel(new PmEllArc(e.center, e.long_radius, e.short_radius, e.rotation, e.normal,
                                                 e.x_axis, e.start_angle, e.end_angle));
        return placeBezier(entity, SpBezier(kernel.object->ellarcData(), kConicToleranceMm), nullptr);
    }
    default:
        return 0;
    }
}

int translateLine(IgEntity* entity, double* matrix)
{
    SgHeld<SgLine> line(static_cast<IgLine*>(entity)->getLine());
    if (!line)
        return fail(kIgesNoData);
    return placeLine(entity, *line, matrix);
}

int translateCopiousData(IgEntity* entity, double* matrix)
{
    UtDoubleArray& points = static_cast<IgCopiousData*>(entity)->getPointArray();
    // Three coordinates make a point, so 9 values give 3 points and the segments 0-1 and 1-2. A
    // single point places nothing and still returns 0.
    const int n = points.arraySize() / 3;
    if (n < 1)
        return fail(kIgesNoData);
    int result = 0;
    for (int i = 0; i + 1 < n; ++i) {
        SgLine line(points.data + 3 * i, points.data + 3 * (i + 1));
        if (matrix)
            line.affineConvert(matrix);
        if (line.legalCheck() != 0) {
            // One illegal segment makes the whole result a failure, but the remaining segments are
            // still placed.
            result = fail(kIgesNoData);
            continue;
        }
        placeLine(entity, line, nullptr);
    }
    return result;
}

int translatePoint(IgEntity* entity, double* matrix)
{
    SgHeld<SgPoint> point(entity->getPointData());
    if (!point)
        return fail(kIgesNoData);
    if (matrix)
        point->affineConvert(matrix);
    // The limit is tested after the transform, on the coordinates the document would receive; a
    // value exactly at the limit passes.
    for (double v : point->point)
        if (v < -kIgesCoordinateLimit || v > kIgesCoordinateLimit)
            return fail(kIgesCoordinateOutOfRange);
    KernelHeld<PmPoint> kernel(new PmPoint(point->point));
    addToDocument(entity, kernel.object);
    return 0;
}

int translateComposite(IgEntity* entity, double* matrix)
{
    auto* composite = static_cast<IgCompositeCurve*>(entity);
    if (composite->n <= 0)
        return fail(kIgesNoData);
    for (int i = 0; i < composite->n; ++i)
        if (IgEntity* member = composite->getTranslateEntity(i))
            translateMember(member, composite->constituents[i], matrix);
    return 0;
}
