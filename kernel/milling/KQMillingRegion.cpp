// Mapping a milling region's outline onto the stock top and chaining it.
#include "kernel/milling/KQMillingRegion.h"

#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmSurface.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/CurveReformPack.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

#include <vector>

namespace {

// Millimetres: a region circle becomes a Bezier curve within this of the true circle; a tenth
// of the 0.001 mm a machine resolves, so the region the paths keep to is the drawn one.
constexpr double kCircleToleranceMm = 0.0001;
// Millimetres: a projected curve shorter than this is a speck (a curve seen end on) and is left
// out of the chain; a tenth of the machine's resolution, so no curve a tool could follow goes.
constexpr double kShortestCurveMm = 0.0001;
// Knot span: an end segment of a projected curve spanning at most this is a micro segment and
// is cut away; far below the span of any segment that carries shape.
constexpr double kMicroTolerance = 0.0001;
// Millimetres, on every axis: projected curves whose ends lie this close join into the chain;
// the 0.001 mm a machine resolves, ten times the projection's own tolerances above, so that
// curves drawn end to end still join once flattened.
constexpr double kChainToleranceMm = 0.001;
// Millimetres: the single region curve is re-formed (its micro segments bridged) within this;
// ten times the machine's resolution, room enough to bridge the slivers of a flattened curve.
constexpr double kReformToleranceMm = 0.01;
// Re-form mode: the single region curve is closed, so micro segments at its seam are bridged
// across it.
constexpr int kReformAcrossSeam = 1;

// The curve with every control point moved to z = 0.
void flatten(SpBezier& curve)
{
    const int points = curve.numberOfPoint();
    for (int i = 0; i < points; ++i) {
        SpCoord3 point;
        curve.getPoint(i, point);
        point.z() = 0.0;
        curve.setPoint(i, point);
    }
}

SpCoord3 startOf(const SpBezier& curve)
{
    SpCoord3 point;
    curve.startPoint(point);
    return point;
}

SpCoord3 endOf(const SpBezier& curve)
{
    SpCoord3 point;
    curve.endPoint(point);
    return point;
}

} // namespace

KQOptHolder::~KQOptHolder() = default;

KQMillingRegion::~KQMillingRegion()
{
    if (regionCurve)
        regionCurve->unref();
    releaseMapped();
    if (pathSurface)
        pathSurface->unref();
}

void KQMillingRegion::releaseMapped()
{
    if (mapped)
        mapped->unref();
    mapped = nullptr;
}

int KQMillingRegion::RegionCurves(int count, PmGeom** array)
{
    curveCount = count;
    curves = array;
    return 0;
}

int KQMillingRegion::RegionCurve(PmGeom* curve)
{
    if (!curve)
        return -1;
    PmGeom* accepted = nullptr;
    if (curve->isA() == kPmCircleId) {
        const SpBezier form(static_cast<PmCircle*>(curve)->circleData(), kCircleToleranceMm);
        accepted = new PmBezier(form);
    } else if (auto* bezier = dynamic_cast<PmBezier*>(curve); bezier && curve->isA() == kPmBezierId) {
        const SpBezier& data = bezier->bezierData();
        if (!startOf(data).equ(endOf(data), kPmPointTol))
            return -1;
        accepted = bezier;
    } else {
        return -1;
    }
    accepted->ref();
    if (regionCurve)
        regionCurve->unref();
    regionCurve = accepted;
    return 0;
}

void KQMillingRegion::ProjectCoordniate(const SpMat44& projection, const SpMat44& stock)
{
    projectionMatrix = projection;
    stockMatrix = stock;
}

void KQMillingRegion::StockSize(const double* size)
{
    for (int i = 0; i < 3; ++i)
        stockSize[i] = size[i];
}

int KQMillingRegion::MapCurveToStockTop()
{
    if (curveCount > 0)
        return MapCurvesToStockTop();
    if (regionCurve)
        return MapACurveToStockTop();
    return -1;
}

int KQMillingRegion::GetBezierCurve(PmGeom* geometry, SpBezier& out)
{
    if (!geometry)
        return -1;
    switch (geometry->geometryId()) {
    case 7:
        if (auto* bezier = dynamic_cast<PmBezier*>(geometry)) {
            out = bezier->bezierData();
            return 0;
        }
        return -1;
    case 1:
    case 4:
    case 6:
        return 0;
    default:
        return -1;
    }
}

int KQMillingRegion::MapCurvesToStockTop()
{
    // The earlier chain goes with its list: a mapping that fails leaves none to hand out.
    releaseMapped();
    mappingState = -1;
    std::vector<PmBezier*> chain;
    for (int i = 0; i < curveCount; ++i) {
        SpBezier curve;
        (void)GetBezierCurve(curves ? curves[i] : nullptr, curve);
        curve.affineConvert(&projectionMatrix);
        flatten(curve);
        if (curve.numberOfPoint() == 0 || curve.length() < kShortestCurveMm)
            continue;
        const double range[2] = {0.0, 1.0};
        SpBezier cleaned;
        if (curve.killMicro(range, kMicroTolerance, cleaned) != 0)
            continue;
        if (!mapped) {
            mapped = new PmList;
            mapped->ref();
        }
        auto* entry = new PmBezier(cleaned);
        mapped->append(entry);
        chain.push_back(entry);
    }
    if (chain.empty())
        return -1;

    // Ends are compared before the stock matrix moves them. The second curve decides which
    // way the first runs.
    SpCoord3 chainStart = startOf(chain[0]->bezierData());
    SpCoord3 chainEnd = endOf(chain[0]->bezierData());
    bool reverseFirst = false;
    if (chain.size() >= 2) {
        const SpCoord3 firstStart = chainStart, firstEnd = chainEnd;
        const SpCoord3 start = startOf(chain[1]->bezierData());
        const SpCoord3 end = endOf(chain[1]->bezierData());
        SpCoord3 meeting;
        if (start.equ(firstStart, kChainToleranceMm) || end.equ(firstStart, kChainToleranceMm)) {
            reverseFirst = true;
            chainStart = firstEnd;
            meeting = firstStart;
        } else if (start.equ(firstEnd, kChainToleranceMm) || end.equ(firstEnd, kChainToleranceMm)) {
            chainStart = firstStart;
            meeting = firstEnd;
        } else {
            return -1;
        }
        chainEnd = meeting;
    }
    chain[0]->bezierData().affineConvert(&stockMatrix);
    if (reverseFirst)
        chain[0]->reverseGeom();
    for (std::size_t i = 1; i < chain.size(); ++i) {
        SpBezier& data = chain[i]->bezierData();
        const SpCoord3 start = startOf(data);
        const SpCoord3 end = endOf(data);
        if (start.equ(chainEnd, kChainToleranceMm)) {
            chainEnd = end;
        } else if (end.equ(chainEnd, kChainToleranceMm)) {
            chain[i]->reverseGeom();
            chainEnd = start;
        } else {
            return -1;
        }
        data.affineConvert(&stockMatrix);
    }
    if (chain.size() >= 2 && !chainEnd.equ(chainStart, kChainToleranceMm))
        return -1;
    mappingState = 1;
    return 0;
}

int KQMillingRegion::MapACurveToStockTop()
{
    auto* bezier = dynamic_cast<PmBezier*>(regionCurve);
    if (!bezier)
        return -1;
    SpBezier curve = bezier->bezierData();
    curve.affineConvert(&projectionMatrix);
    flatten(curve);
    CurveReformPack pack(curve, kReformToleranceMm, kReformAcrossSeam);
    pack.execute();
    if (pack.status() != 0)
        return -2;
    SpBezier reformed = pack.outputCurve();
    reformed.affineConvert(&stockMatrix);
    auto* list = new PmList;
    list->ref();
    list->append(new PmBezier(reformed));
    releaseMapped();
    mapped = list;
    mappingState = 1;
    return 0;
}

PmComposit* KQMillingRegion::GetMappedCurve() const
{
    if (mappingState != 1 || !mapped)
        return nullptr;
    auto* composite = new PmComposit;
    if (mapped->top()) {
        do {
            composite->addMember(static_cast<PmGeom*>(mapped->item()));
        } while (mapped->next());
    }
    return composite;
}

int KQMillingRegion::CreatePathSurace()
{
    mappingState = 2;
    return 0;
}

PmSurface* KQMillingRegion::GetPathSurace() const
{
    return mappingState == 2 ? pathSurface : nullptr;
}
