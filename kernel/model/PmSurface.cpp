// The surface base: its chunk, the trimming face it holds and the inclusion tests against it.
#include "kernel/model/PmSurface.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"
#include "platform/ByteCursor.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// Bytes of a full chunk: 4 flag bytes, a 4-byte face reference and four 8-byte doubles, 4 + 4 + 32
// = 40. It has to follow any change to the layout that savePart writes.
constexpr int kPayload = 40;
// The face's loops mapped onto the surface for a point outside the face, within the kernel's
// point equality (mm).
constexpr double kShapeCurveToleranceMm = 1e-6;
// A parameter this far outside [0, 1] still lies on the patch: the rounding that a parameter
// found on the patch's border (by a projection, a division, a crossing) carries, some 4500
// ulps of 1, while a point off the patch by any real amount stays off it.
constexpr double kBorderRounding = 1e-12;

} // namespace

double PmSurface::polygon_resol = 0.1;
// mapCurve is passed as a plain function without a context argument, so it finds its patch here.
// get3DCvFromUW sets it before each mapping, and it is shared by all surfaces: one mapping must
// end before another begins.
const SpBezPatch* PmSurface::ent = nullptr;

PmSurface::PmSurface(const PmSurface* other) :
    PmGeomB(other), umesh_(other->umesh_), wmesh_(other->wmesh_), extended_(other->extended_),
    reserved_(other->reserved_), uLow(other->uLow), uHigh(other->uHigh), wLow(other->wLow), wHigh(other->wHigh)
{
    // Each surface owns its face. A shared one would let addLoop on the copy change the trimming
    // of the source.
    if (other->face != nullptr) {
        face = static_cast<PmFace*>(other->face->duplicate());
        if (face != nullptr)
            face->ref();
    }
}

PmSurface::PmSurface(const PmSurface& other) : PmSurface(&other) { }

PmSurface& PmSurface::operator=(const PmSurface& other)
{
    // Without this test a self-assignment would release the face below and then try to duplicate
    // it.
    if (this == &other)
        return *this;
    PmGeomB::operator=(other);
    umesh_ = other.umesh_;
    wmesh_ = other.wmesh_;
    extended_ = other.extended_;
    reserved_ = other.reserved_;
    uLow = other.uLow;
    uHigh = other.uHigh;
    wLow = other.wLow;
    wHigh = other.wHigh;
    if (face != nullptr)
        face->unref();
    face = other.face != nullptr ? static_cast<PmFace*>(other.face->duplicate()) : nullptr;
    if (face != nullptr)
        face->ref();
    return *this;
}

PmSurface::~PmSurface()
{
    if (face != nullptr)
        face->unref();
}

void PmSurface::registerSave()
{
    PmGeomB::registerSave();
    // savePart writes just a reference to the face, so the face has to be registered as an object
    // of its own.
    if (face != nullptr)
        face->registerSave();
}

int PmSurface::savePart(PrFile* file)
{
    // The base class's chunk comes first, and loadPart reads the two in the same order.
    if (PmGeomB::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    w.u8(umesh_);
    w.u8(wmesh_);
    w.u8(extended_);
    w.u8(reserved_);
    w.i32(kq::savedIdentity(face));
    w.f64(uLow);
    w.f64(uHigh);
    w.f64(wLow);
    w.f64(wHigh);
    return kq::writeChunk(file, kPmSurfaceId, w) != 0 ? 1 : 0;
}

int PmSurface::loadPart(PrFile* file)
{
    if (PmGeomB::loadPart(file) == 0)
        return 0;
    const int length = loadCheck(file, kPmSurfaceId);
    if (length < 0)
        return 0;
    std::uint8_t flags[4] = {};
    if (!kq::readExact(file, 4, flags))
        return 0;
    umesh_ = flags[0];
    wmesh_ = flags[1];
    extended_ = flags[2];
    reserved_ = flags[3];
    // Counts the bytes consumed so far, so that the remainder of the chunk can be skipped at the
    // end.
    int read = 4;
    // Loading may run on a surface that already has a face; its count is given back before the
    // pointer is replaced.
    if (face != nullptr)
        face->unref();
    face = nullptr;
    // Shorter chunks are accepted, and each part is read only if the length covers it. A length of
    // 20 yields flags and face reference (8 bytes), the default rectangle, and a skip of 12.
    if (length >= 8) {
        std::int32_t identity = 0;
        if (!file->readInt(identity))
            return 0;
        read += 4;
        // Identity 0 means no face. A reference that resolves to null also leaves the surface
        // without one, and loading goes on.
        if (identity != 0) {
            face = static_cast<PmFace*>(kq::resolveReference(identity, kPmFaceId));
            if (face != nullptr)
                face->ref();
        }
    }
    if (length >= kPayload) {
        double r[4] = {0, 1, 0, 1};
        if (!kq::readDoubles(file, r, 4))
            return 0;
        read += 32;
        uLow = r[0];
        uHigh = r[1];
        wLow = r[2];
        wHigh = r[3];
    } else {
        uLow = 0.0;
        uHigh = 1.0;
        wLow = 0.0;
        wHigh = 1.0;
    }
    // Moves past data this code does not know, so that the next read starts behind the chunk.
    if (length > read)
        file->skip(length - read);
    return 1;
}

GtIntersect* PmSurface::intersect(SpCoord3& point)
{
    return newGtIntersect(this, point);
}

GtIntersect* PmSurface::intersect(PmGeom* other)
{
    return newGtIntersect(this, other, 0);
}

int PmSurface::isOnEntity(SpCoord3& point)
{
    GtIntersectService* tools = gtIntersectService();
    GtIntersect* tool = intersect(point);
    if (tools == nullptr || tool == nullptr)
        return 0;
    double uw[2] = {0.0, 0.0};
    // The order matters: the parameters are asked for only once a crossing exists, and uw is
    // tested only once it has been filled. The comparison with 1 is needed because inclusionCheck
    // answers -1 outside, which would count as true.
    const bool on =
        tools->numOfCorssPoint(tool) >= 1 && tools->surfaceParams(tool, uw) == 0 && inclusionCheck(uw[0], uw[1]) == 1;
    tools->release(tool);
    return on ? 1 : 0;
}

void PmSurface::stripContour()
{
    if (face != nullptr)
        face->unref();
    face = nullptr;
}

int PmSurface::addLoop(PmLoop* loop)
{
    // The face is created with the first loop and held by one count. It stays in place even if
    // adding the loop then fails.
    if (face == nullptr) {
        face = new (std::nothrow) PmFace();
        if (face == nullptr)
            return -1;
        face->ref();
    }
    return face->addPCurve(loop) == 0 ? 0 : -1;
}

void PmSurface::extendedReset()
{
    extended_ = 0;
    reserved_ = 0;
    uLow = 0.0;
    uHigh = 1.0;
    wLow = 0.0;
    wHigh = 1.0;
}

SpCoord3 PmSurface::pointAt(double u, double w)
{
    SpCoord3 p, tu, tw, n;
    SpBezPatch* patch = patchData();
    if (patch != nullptr)
        patch->getFrameData(u, w, p, tu, tw, n);
    return p;
}

int PmSurface::inclusionCheck(double u, double w)
{
    constexpr double lo = -kBorderRounding, hi = 1.0 + kBorderRounding;
    // The range test comes before the face, so a point off the unit square is outside whatever the
    // loops say. With the widened limits, u = 1 + 1e-13 still passes and u = 1 + 1e-9 does not.
    if (u < lo || u > hi || w < lo || w > hi)
        return -1;
    if (face == nullptr)
        return 1;
    double point[2] = {u, w};
    int status = 1;
    // status 0 reports a point on a trimming curve, where the angle decides nothing; such a point
    // counts as inside.
    const double angle = face->d2AngleWithPoint(point, PmPCset::kLoopTolerance, &status);
    if (status == 0)
        return 1;
    // A closed loop that runs once round a point turns through 2 pi as seen from it, and one that
    // leaves the point outside through 0. Pi lies midway, so rounding in the sum cannot flip the
    // answer.
    return angle > kPi ? 1 : -1;
}

int PmSurface::inclusionCheck(double segment[2][2])
{
    // Without loops the answer is 1 wherever the segment lies; its ends are not compared with the
    // unit square.
    if (face == nullptr || face->curveList() == nullptr)
        return 1;
    // The segment's box: a segment running towards smaller u or w is the same segment.
    double rect[4] = {std::min(segment[0][0], segment[1][0]), std::min(segment[0][1], segment[1][1]),
                      std::max(segment[0][0], segment[1][0]), std::max(segment[0][1], segment[1][1])};
    // The test takes the segment's whole box, not just the line. From (0.2, 0.8) to (0.6, 0.4) the
    // box is (0.2, 0.4, 0.6, 0.8), so a curve that only passes near the corner (0.6, 0.8) can give
    // 0 as well.
    if (face->d2Pick(rect, PmPCset::kLoopTolerance) == 1)
        return 0;
    // Valid only after the test above: with no trimming curve in the box, the whole segment lies
    // on one side, and its midpoint speaks for all of it.
    return inclusionCheck((segment[0][0] + segment[1][0]) / 2, (segment[0][1] + segment[1][1]) / 2);
}

int PmSurface::getSurfaceOnPoint(double u, double w, SpCoord3& out)
{
    SpBezPatch* patch = patchData();
    if (patch == nullptr)
        return -1;
    // An untrimmed surface skips the inclusion test, so its patch is evaluated even for parameters
    // outside the unit square.
    if (isTrimed() == 0 || inclusionCheck(u, w) == 1) {
        double p[3];
        patch->getPointVector(u, w, p);
        out = SpCoord3(p[0], p[1], p[2]);
        return 0;
    }
    // The base class's getShapeCurve returns null, so this fallback gives a point only for a
    // surface class that overrides it.
    PmList* curves = getShapeCurve(kShapeCurveToleranceMm, -1);
    if (curves == nullptr)
        return -1;
    // The count keeps the list alive while its first curve is read; the start point is copied into
    // out before unref.
    curves->ref();
    int result = -1;
    if (curves->top() != 0) {
        out = static_cast<PmGeom*>(curves->item())->startP();
        result = 0;
    }
    curves->unref();
    return result;
}

PmList* PmSurface::endPoint()
{
    auto* points = new PmList();
    for (const auto& uw : {std::array<double, 2>{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
        points->appendLast(new PmPoint(pointAt(uw[0], uw[1])));
    }
    return points;
}

PmPoint* PmSurface::centerPoint()
{
    return new PmPoint(pointAt(0.5, 0.5));
}

PmPoint* PmSurface::originPoint()
{
    return new PmPoint(pointAt(0.0, 0.0));
}

PmList* PmSurface::getExtendedEdgeList()
{
    SpBezPatch* patch = patchData();
    if (extended_ == 0 || patch == nullptr)
        return nullptr;
    PmList* result = nullptr;
    // Direction 1 holds w fixed and runs along u, direction 0 holds u fixed and runs along w. With
    // uLow = -0.5, uHigh = 1 and wLow = 0, the first edge is the curve at w = 0 for u from -0.5 to
    // 1.
    const struct {
        int direction;
        double at, from, to;
    } edges[4] = {{1, wLow, uLow, uHigh}, {1, wHigh, uLow, uHigh}, {0, uLow, wLow, wHigh}, {0, uHigh, wLow, wHigh}};
    for (const auto& e : edges) {
        SpBezier iso, piece;
        const double range[2] = {e.from, e.to};
        // An edge that cannot be made is left out without a gap, so a position in the result does
        // not tell which edge it is.
        if (patch->getIsoCurve(iso, e.direction, e.at) != 0 || iso.abstractByDefArea(piece, range) != 0)
            continue;
        if (result == nullptr)
            result = new PmList();
        result->appendLast(new PmBezier(piece));
    }
    return result;
}

int PmSurface::mapCurve(const double* in, double* out, int mode)
{
    // Mode 0 asks for the point alone; any other mode also wants the derivative along the curve,
    // in out[3] to out[5].
    if (mode == 0)
        return ent->getPointVector(in[0], in[1], out);
    double d[12];
    const int result = ent->getDifferentialVectors(in[0], in[1], d, 1, 1);
    if (result == -1)
        return -1;
    // Point, w derivative, u derivative, mixed.
    for (int k = 0; k < 3; ++k) {
        out[k] = d[k];
        // Chain rule: u derivative times du plus w derivative times dw, with du in in[3] and dw in
        // in[4]. If a coordinate has u derivative 3 and w derivative 4, then du = 2 and dw = 0.5
        // give 3 * 2 + 4 * 0.5 = 8.
        out[3 + k] = d[6 + k] * in[3] + d[3 + k] * in[4];
    }
    return result;
}

PmGeom* PmSurface::get3DCvFromUW(PmGeom* uwCurve, double tolerance, double* error)
{
    SpBezPatch* patch = patchData();
    auto* curve = dynamic_cast<PmPCurve*>(uwCurve);
    if (patch == nullptr || curve == nullptr)
        return nullptr;
    // Must be set before mapThenCreate, which calls mapCurve.
    ent = patch;
    double errors[2] = {0.0, 0.0};
    PmGeom* mapped = curve->mapThenCreate(mapCurve, tolerance, errors);
    // A null result or another kind of curve fails the cast and is returned as it came, without
    // smoothing.
    if (auto* bezier = dynamic_cast<PmBezier*>(mapped)) {
        SpBezier smooth = bezier->bezierData();
        smooth.smoothCurve();
        // Smoothing works on a copy, and the reduced curve is written straight into the entity's
        // own data; the entity must then be updated to match.
        smooth.reduceSegment(kPmCurveFitTol, bezier->bezierData());
        bezier->updateBezierData();
    }
    if (error != nullptr)
        *error = std::max(errors[0], errors[1]);
    return mapped;
}

PmList* PmSurface::uwShape(int direction)
{
    const bool fromFace = isTrimed() != 0 && face != nullptr && face->curveList() != nullptr;
    if (!fromFace) {
        // A trimmed surface without loops has no trimming curves to show, so the request for every
        // loop gets null. Directions 0 and 1 still get the unit square.
        if (direction == -1 && isTrimed() != 0)
            return nullptr;
        auto* square = new PmList();
        // The first corner is repeated as the fifth, so that side i can run from corner i to
        // corner i + 1 and the fourth side closes the square. Side 1 goes from (1, 0) to (1, 1).
        const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        const double knots[2] = {0.0, 1.0};
        for (int i = 0; i < 4; ++i) {
            const double points[6] = {corners[i][0], corners[i][1], 0.0, corners[i + 1][0], corners[i + 1][1], 0.0};
            square->appendLast(new PmBezier(2, 1, knots, points, 0));
        }
        return square;
    }
    auto* curves = new PmList();
    const int loops = face->curveList()->countItem();
    for (int i = 0; i < loops; ++i) {
        auto* loop = static_cast<PmLoop*>(face->getItemByOrder(i));
        if (direction != -1 && loop->checkDirection() != direction)
            continue;
        PmList* members = loop->curveList();
        // top() also places the list on its first item, where the do loop starts; an empty loop
        // must be skipped because that loop reads an item before it tests for the next.
        if (members == nullptr || members->top() == 0)
            continue;
        std::vector<PmObject*> items;
        do {
            items.push_back(members->item());
        } while (members->next() != 0);
        // The loop's own curve objects are appended, not copies, so a change made through the
        // result changes the trimming itself. If no loop has the wanted direction, the list comes
        // back empty rather than null.
        for (PmObject* item : items)
            curves->appendLast(item);
    }
    return curves;
}

PmList* PmSurface::getUWShapeCurve(double /*unused*/)
{
    return uwShape(-1);
}

PmList* PmSurface::getUWOutsideShapeCurve(double /*unused*/)
{
    return uwShape(0);
}

PmList* PmSurface::getUWInsideShapeCurve(double /*unused*/)
{
    return uwShape(1);
}
