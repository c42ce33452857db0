/*
 * Builds, moves, saves and draws contours: a planar one with its plane frame, a spatial one, and a
 * planar one that also carries marks and attributes. Rectangles and spirals are made in plane
 * coordinates and carried into the world by installShape, which also sets the start, end and arrow
 * direction that drawing uses later. drawingGeom builds a new display composite on each call, from
 * the members first and then the arrows. The byte offsets of savePart and loadPart, and those of
 * geomData and the constructors from a record, are fixed and must change together.
 */
#include "kernel/surfaces/PmContour.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmArrowContour3d.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmRBezier.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpRBezier.h"
#include "platform/LittleEndian.h"

#include <cmath>
#include <cstring>

namespace {

/// Pivot tolerance of inverting a contour's frame (a rigid motion, pivots of about unit size):
/// the value below which a quantity vanishes (kNumVanishing), so only a frame with no inverse
/// is refused.
constexpr double kFrameInverseTolerance = 1e-12;
// Two matrices of sixteen doubles, 128 bytes each: toPlane, then toWorld at offset 128.
constexpr int kContourChunkBytes = 256;
// Three points of 24 bytes make 72, four attribute values bring it to 104, and eight single bytes
// (three flags, three attribute bytes, two reserved) to 112.
constexpr int kQ3ChunkBytes = 112;
// An arrow's direction stands square to its normal where the two unit vectors lie sqrt(2)
// apart to within this (unitless): a cosine between them of some 1.4e-6 (sqrt(2) times this),
// the order of the parallel tolerance. The wings are drawn in the plane square to the normal.
constexpr double kSquareByDistance = 1e-6;

/// Gives rectangle or spiral members to a contour in the plane of planeToWorld: oriented from
/// the first member's start, closed or open. An empty list leaves the contour empty.
void installShape(PmCompCurve* c, PmList* list, const SpMat44& planeToWorld, bool closed)
{
    // Balances the unref at the end, so a list that is empty and never gets installed is let go
    // there.
    kq::held(list);
    if (list->countItem() > 0) {
        SpMat44 frame = planeToWorld;
        list->top();
        // The members are moved before anything is read from them, so the start, end and arrow
        // direction below are world values. The count test above makes it sound to visit an item
        // before asking for the next.
        do
            static_cast<PmGeom*>(list->item())->transform(&frame, 0);
        while (list->next());
        c->setMemberList(list);
        c->contourStartPoint(static_cast<PmGeom*>(list->topItem())->startP());
        c->atomListNormalize();
        c->loopDirection(0);
        auto* last = static_cast<PmGeom*>(list->lastItem());
        SpCoord3 direction;
        last->directionVectorOfEnd(direction, 0);
        c->arrowDirection(direction);
        c->loopFlag(closed ? 1 : 0);
        // The start is taken again from the last member's end, so that a closed contour's start
        // and end are identical and not merely equal to within the rounding of the transform.
        if (closed)
            c->contourStartPoint(last->endP());
        c->contourEndPoint(last->endP());
    }
    list->unref();
}

/// Position of the member under the list's cursor is the hit: is it one of these?
bool hitIsOneOf(PmList* members, PmGeom* const* lines, int n)
{
    // Null is tested for the hit as well as the list: a wing that was never set is null too, and
    // no hit must not match it.
    PmObject* hit = members ? members->item() : nullptr;
    for (int i = 0; i < n; ++i)
        if (hit != nullptr && hit == lines[i])
            return true;
    return false;
}

} // namespace

int arrowWingPoints(const SpCoord3& tip, const SpCoord3& direction, const SpCoord3& normal, double length, double angle,
                    SpCoord3& wing1, SpCoord3& wing2)
{
    // Null vectors are refused before unit() would have to divide by their length. On each -1 the
    // wing arguments are left as the caller had them.
    if (length < kPmPointTol || direction.length() < kPmPointTol || normal.length() < kPmPointTol)
        return -1;
    SpCoord3 u = direction, n = normal;
    u.unit();
    n.unit();
    // Unit vectors at an angle t lie sqrt(2 - 2 cos t) apart: 1.41421 at 90 degrees, but 1.40182
    // at 89, which is off by 0.012 and refused.
    if (std::fabs(n.distance(u) - std::sqrt(2.0)) >= kSquareByDistance)
        return -1;
    SpCoord3 w = SpCoord3::vectorProduct(n, u);
    if (w.length() < kPmParallelTol)
        return -1;
    w.unit();
    // The angle is in radians, between the shaft and each wing, and each wing is as long as
    // length. With length 10 and angle pi/6 the wings end 8.66 behind the tip and 5 to either
    // side.
    const SpCoord3 back = tip - u * (length * std::cos(angle));
    const SpCoord3 side = w * (length * std::sin(angle));
    wing1 = back + side;
    wing2 = back - side;
    return 0;
}

// ---- display composites ----

PmCompCurveDrawContour::~PmCompCurveDrawContour()
{
    // These are the composite's own references, taken in addLine on top of membership.
    kq::release(wings[0]);
    kq::release(wings[1]);
}

void PmCompCurveDrawContour::dropLine(PmLine*& line)
{
    // Removal comes first, while the reference held here still keeps the line alive.
    if (line && members)
        members->remove(line);
    kq::release(line);
}

PmLine* PmCompCurveDrawContour::addLine(const SpCoord3& a, const SpCoord3& b)
{
    // The extra reference keeps the pointer stored in wings valid independently of the member
    // list; dropLine or the destructor gives it back.
    auto* line = kq::held(new PmLine(a, b));
    addMember(line);
    return line;
}

void PmCompCurveDrawContour::setArrow(const SpCoord3& tip, const SpCoord3& direction, const SpCoord3& normal,
                                      double length, double angle)
{
    SpCoord3 w1, w2;
    // The wings are computed before the old ones are dropped, so a refused arrow leaves the
    // present head in place.
    if (arrowWingPoints(tip, direction, normal, length, angle, w1, w2) != 0)
        return;
    dropLine(wings[0]);
    dropLine(wings[1]);
    wings[0] = addLine(tip, w1);
    wings[1] = addLine(tip, w2);
}

int PmCompCurveDrawContour::pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second,
                                                double* parameter, double* point, int* path)
{
    const int result = PmComposit::pickUpCheckComposit(pick, view, second, parameter, point, path);
    // The base call leaves the members' cursor on the member that was hit, so nothing may move
    // that cursor before hitIsOneOf reads it.
    PmGeom* const lines[2] = {wings[0], wings[1]};
    if (result == 1 && hitIsOneOf(members, lines, 2))
        path[0] = -1;
    return result;
}

void PmCompCurveDrawContourQ3::setHoleMark(const SpCoord3& holePoint, double radius, const SpCoord3& normal,
                                           const SpCoord3& target)
{
    // Marks are added without removing earlier ones; drawingGeom calls this once on a new
    // composite.
    for (double r : {radius, radius / 2.0})
        addMember(new PmRBezier(SpRBezier(SpCircle3(holePoint, r, normal))));
    addMember(new PmLine(holePoint, target));
}

int PmCompCurveDrawContour3d::pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second,
                                                  double* parameter, double* point, int* path)
{
    const int result = PmComposit::pickUpCheckComposit(pick, view, second, parameter, point, path);
    // Arrows are told by their type, not by kept pointers, so this composite holds no references
    // to them beyond membership.
    if (result == 1 && members && members->item() && members->item()->isA() == kPmArrowContour3dId)
        path[0] = -1;
    return result;
}

static int isContourArrow(PmObject* object, void* /*unused*/)
{
    return object->isA() == kPmArrowContour3dId ? 1 : 0;
}

void PmCompCurveDrawContour3d::setArrows(const SpCoord3& start, const SpCoord3& end, const SpCoord3& direction,
                                         double length, double angle)
{
    // Arrows of an earlier call stand at the tail of the list, where setArrows puts them, so the
    // removal works from the end and stops at the first curve.
    if (members) {
        members->removeOnConditionWhileAtEnd(isContourArrow, nullptr);
        members->current(members->countItem() - 1); // the new arrows go after the curves
    }
    // Both arrows lie along the same direction: the end arrow reaches back from the end, the start
    // arrow forward from the start, each by length.
    auto* endArrow = new PmArrowContour3d(end, end - direction * length);
    auto* startArrow = new PmArrowContour3d(start, start + direction * length);
    for (PmArrowContour3d* a : {startArrow, endArrow}) {
        a->arrowDirection(direction);
        a->arrowLength(length);
        a->arrowAngle(angle);
    }
    // The type is what sets the start arrow apart from the end arrow; all else is given to both
    // alike.
    startArrow->type(1);
    addMember(startArrow);
    addMember(endArrow);
}

// ---- planar contour ----

PmCompCurveContour::PmCompCurveContour(const SpMat44& worldToPlane, const SpMat44& planeToWorld) :
    toPlane(worldToPlane), toWorld(planeToWorld)
{
}

// A record holds only toPlane, at byte 224, so toWorld is derived from it by inversion. toPlane
// must be declared before toWorld in the class, as members are initialised in order of
// declaration.
PmCompCurveContour::PmCompCurveContour(const std::uint8_t* record) :
    PmCompCurve(record), toPlane(matrixAt(record, 224)), toWorld(SpMat44::inverse(toPlane, kFrameInverseTolerance))
{
}

PmCompCurveContour::PmCompCurveContour(const PmCompCurveContour* other) :
    PmCompCurve(other), toPlane(other->toPlane), toWorld(other->toWorld)
{
}

int PmCompCurveContour::savePart(PrFile* file)
{
    // The base part goes first in the file, and loadPart reads in the same order.
    if (!PmCompCurve::savePart(file))
        return 0;
    platform::ByteWriter w;
    kq::putMatrix(w, toPlane);
    kq::putMatrix(w, toWorld);
    return kq::writeChunk(file, kPmCompCurveContourId, w);
}

int PmCompCurveContour::loadPart(PrFile* file)
{
    if (!PmCompCurve::loadPart(file))
        return 0;
    if (loadCheck(file, kPmCompCurveContourId, kContourChunkBytes) != 1)
        return 0;
    std::uint8_t raw[kContourChunkBytes];
    // The whole chunk is read into a buffer before a matrix is set, so a short read leaves both
    // frames as they were, though the base part is loaded by then.
    if (!kq::readExact(file, kContourChunkBytes, raw))
        return 0;
    toPlane = matrixAt(raw, 0);
    toWorld = matrixAt(raw, 128);
    return 1;
}

SpCoord3 PmCompCurveContour::planeNormal() const
{
    SpCoord3 n;
    toWorld.normalVector(n);
    // Made unit here because the frame's vector is used as it comes; getPlane hands it out without
    // this step.
    n.unit();
    return n;
}

PmGeom* PmCompCurveContour::drawingGeom()
{
    auto* display = new PmCompCurveDrawContour();
    addMemberDrawings(display);
    display->setArrow(end, arrow, planeNormal(), arrowLen, arrowAng);
    return display;
}

void PmCompCurveContour::transformFrame(SpMat44* matrix, int kind, int mirrorFlag)
{
    // Only toWorld is moved, and toPlane is then derived from it, so the two stay inverse to each
    // other whichever branch ran.
    if (kind == 3)
        toWorld.transformUnitMirror(matrix, mirrorFlag);
    else
        toWorld.transformUnit(matrix);
    toPlane = SpMat44::inverse(toWorld, kFrameInverseTolerance);
}

void PmCompCurveContour::transform(SpMat44* matrix, int kind)
{
    // Moves the curve first and then its frame by the same matrix, which keeps the contour in its
    // plane.
    PmCompCurve::transform(matrix, kind);
    transformFrame(matrix, kind, 0);
}

int PmCompCurveContour::getPlane(SpCoord3& /*point*/, SpCoord3& origin, SpCoord3& normal)
{
    // The origin given is a point of the contour, its start, not the origin of the plane frame.
    origin = start;
    toWorld.normalVector(normal);
    return 1;
}

int PmCompCurveContour::geomData(void* destination)
{
    auto* record = static_cast<std::uint8_t*>(destination);
    // The destination needs room for geomDataSize() bytes; nothing here checks it.
    fillRecord(record);
    putMatrixAt(record, 224, toPlane);
    return 1;
}

// ---- spatial contour ----

PmCompCurveContour3d::PmCompCurveContour3d(const SpCoord3& corner1, const SpCoord3& corner2, double radius,
                                           const SpMat44& /*unused*/, const SpMat44& planeToWorld)
{
    installShape(this, createRectList(corner1, corner2, radius), planeToWorld, true);
}

PmCompCurveContour3d::PmCompCurveContour3d(const SpCoord3& corner1, const SpCoord3& corner2, double pitch,
                                           int /*unusedInt*/, const SpMat44& /*unused*/, const SpMat44& planeToWorld)
{
    // The otherwise unused int is what tells this spiral constructor from the rectangle one.
    installShape(this, createRectWpList(corner1, corner2, pitch), planeToWorld, false);
}

void PmCompCurveContour3d::itemList(PmList* list)
{
    setMemberList(list);
}

PmGeom* PmCompCurveContour3d::drawingGeom()
{
    auto* display = new PmCompCurveDrawContour3d();
    addMemberDrawings(display);
    display->setArrows(start, end, arrow, arrowLen, arrowAng);
    return display;
}

// ---- machining contour ----

PmCompCurveContourQ3::PmCompCurveContourQ3(const SpCoord3& corner1, const SpCoord3& corner2, double radius,
                                           const SpMat44& worldToPlane, const SpMat44& planeToWorld)
{
    PmList* list = createRectList(corner1, corner2, radius);
    // Counted before installShape, which gives up its hold on the list and may leave it gone. An
    // empty shape keeps the default frames.
    if (list->countItem() > 0) {
        toPlane = worldToPlane;
        toWorld = planeToWorld;
    }
    installShape(this, list, planeToWorld, true);
    // The marks start out at the contour's ends with their flags still 0, so infoStart and infoEnd
    // use the fallback until setStart or setEnd is called.
    startMark = start;
    endMark = end;
}

PmCompCurveContourQ3::PmCompCurveContourQ3(const SpCoord3& corner1, const SpCoord3& corner2, double pitch,
                                           int /*unusedInt*/, const SpMat44& worldToPlane, const SpMat44& planeToWorld)
{
    PmList* list = createRectWpList(corner1, corner2, pitch);
    if (list->countItem() > 0) {
        toPlane = worldToPlane;
        toWorld = planeToWorld;
    }
    installShape(this, list, planeToWorld, false);
    startMark = start;
    endMark = end;
}

PmCompCurveContourQ3::PmCompCurveContourQ3(const std::uint8_t* record) : PmCompCurveContour(record)
{
    // These offsets mirror geomData. The attribute values begin at 352, right after the 128 bytes
    // of the matrix at 224.
    holeFlag = record[10];
    hole = coordAt(record, 80);
    startMark = coordAt(record, 104);
    endMark = coordAt(record, 128);
    // Start and end marks of a record are not taken as set.
    attrBytes[0] = record[13];
    attrBytes[1] = record[14];
    for (int i = 0; i < 4; ++i)
        attrValues[i] = platform::loadDouble(record + 352 + 8 * i);
}

PmCompCurveContourQ3::PmCompCurveContourQ3(const PmCompCurveContourQ3* other) :
    PmCompCurveContour(other), hole(other->hole), startMark(other->startMark), endMark(other->endMark),
    holeFlag(other->holeFlag), startFlag(other->startFlag),
    endFlag(other->endFlag), attrBytes{other->attrBytes[0], other->attrBytes[1], other->attrBytes[2]},
    reservedQ3{other->reservedQ3[0], other->reservedQ3[1]}
{
    std::memcpy(attrValues, other->attrValues, sizeof attrValues);
}

int PmCompCurveContourQ3::savePart(PrFile* file)
{
    if (!PmCompCurveContour::savePart(file))
        return 0;
    // The order here is the layout loadPart takes apart: points at 0, 24 and 48, values from 72,
    // single bytes from 104.
    platform::ByteWriter w;
    kq::putCoord(w, hole);
    kq::putCoord(w, startMark);
    kq::putCoord(w, endMark);
    for (double v : attrValues)
        w.f64(v);
    w.u8(holeFlag);
    w.u8(startFlag);
    w.u8(endFlag);
    w.u8(attrBytes[0]);
    w.u8(attrBytes[1]);
    w.u8(attrBytes[2]);
    // The reserved bytes are written back as they were read, so what a file holds there survives
    // loading and saving.
    w.bytes(reservedQ3, sizeof reservedQ3);
    return kq::writeChunk(file, kPmCompCurveContourQ3Id, w);
}

int PmCompCurveContourQ3::loadPart(PrFile* file)
{
    if (!PmCompCurveContour::loadPart(file))
        return 0;
    if (loadCheck(file, kPmCompCurveContourQ3Id, kQ3ChunkBytes) != 1)
        return 0;
    std::uint8_t raw[kQ3ChunkBytes];
    if (!kq::readExact(file, kQ3ChunkBytes, raw))
        return 0;
    hole = coordAt(raw, 0);
    startMark = coordAt(raw, 24);
    endMark = coordAt(raw, 48);
    for (int i = 0; i < 4; ++i)
        attrValues[i] = platform::loadDouble(raw + 72 + 8 * i);
    holeFlag = raw[104];
    startFlag = raw[105];
    endFlag = raw[106];
    attrBytes[0] = raw[107];
    attrBytes[1] = raw[108];
    attrBytes[2] = raw[109];
    reservedQ3[0] = raw[110];
    reservedQ3[1] = raw[111];
    return 1;
}

void PmCompCurveContourQ3::setHole(const SpCoord3& p)
{
    hole = p;
    holeFlag = 1;
}

void PmCompCurveContourQ3::setStart(const SpCoord3& p)
{
    startMark = p;
    startFlag = 1;
}

void PmCompCurveContourQ3::setEnd(const SpCoord3& p)
{
    endMark = p;
    endFlag = 1;
}

int PmCompCurveContourQ3::infoHole(SpCoord3& p)
{
    // The point is filled in even without a hole; the returned flag tells whether it counts.
    p = hole;
    return holeFlag;
}

SpCoord3 PmCompCurveContourQ3::markFallback(const SpCoord3& contourPoint)
{
    // A closed contour of several members falls back to the middle of its first member for start
    // and end alike, so both come out as one point. A closed contour of a single member, and an
    // open one, keep the contour's own point.
    if (loop == 1 && memberCount() != 1 && members && members->topItem())
        return static_cast<PmGeom*>(members->topItem())->middleP();
    return contourPoint;
}

int PmCompCurveContourQ3::infoStart(SpCoord3& p)
{
    p = startFlag ? startMark : markFallback(start);
    return startFlag;
}

int PmCompCurveContourQ3::infoEnd(SpCoord3& p)
{
    p = endFlag ? endMark : markFallback(end);
    return endFlag;
}

PmGeom* PmCompCurveContourQ3::drawingGeom()
{
    auto* display = new PmCompCurveDrawContourQ3();
    if (!members)
        return display;
    addMemberDrawings(display);
    const SpCoord3 normal = planeNormal();
    display->setArrow(end, arrow, normal, arrowLen, arrowAng);
    if (holeFlag == 1) {
        SpCoord3 target;
        // The flag returned is not needed: without a start mark the fallback point serves as the
        // target.
        infoStart(target);
        // The outer circle's radius is 0.4 of the arrow length, so an arrow of 10 gives circles of
        // 4 and 2.
        display->setHoleMark(hole, 0.8 * arrowLen / 2.0, normal, target);
    }
    return display;
}

PmList* PmCompCurveContourQ3::makeDrawGeomList()
{
    SpCoord3 w1, w2;
    // Uses the same wing computation as the display's arrow head. The list is created only after
    // it succeeds, so the null return has nothing to free.
    if (!members || arrowWingPoints(end, arrow, planeNormal(), arrowLen, arrowAng, w1, w2) != 0)
        return nullptr;
    auto* list = new PmList();
    list->appendLast(new PmLine(end, w1));
    list->appendLast(new PmLine(end, w2));
    return list;
}

void PmCompCurveContourQ3::transformMarks(SpMat44* matrix)
{
    // All three points move whether or not their flags are set.
    hole.affineConvert(matrix);
    startMark.affineConvert(matrix);
    endMark.affineConvert(matrix);
}

void PmCompCurveContourQ3::transform(SpMat44* matrix, int kind)
{
    PmCompCurveContour::transform(matrix, kind);
    transformMarks(matrix);
}

void PmCompCurveContourQ3::transformCurve(SpMat44* matrix)
{
    // Goes past the planar contour's transform to the base curve's, which is what leaves toPlane
    // and toWorld alone.
    PmCompCurve::transform(matrix, 0);
    transformMarks(matrix);
}

void PmCompCurveContourQ3::transformCurveMirror(SpMat44* matrix)
{
    // Kind 3 is the mirroring kind, the same that transformFrame tells apart.
    PmCompCurve::transform(matrix, 3);
    transformMarks(matrix);
}

int PmCompCurveContourQ3::geomData(void* destination)
{
    // The base writes its part, the matrix at 224 included, before the marks and attributes are
    // put into the same record.
    PmCompCurveContour::geomData(destination);
    auto* record = static_cast<std::uint8_t*>(destination);
    record[10] = holeFlag;
    record[11] = startFlag;
    record[12] = endFlag;
    putCoordAt(record, 80, hole);
    putCoordAt(record, 104, startMark);
    putCoordAt(record, 128, endMark);
    // The attribute bytes and values travel with the record, so a contour read back keeps them.
    record[13] = attrBytes[0];
    record[14] = attrBytes[1];
    for (int i = 0; i < 4; ++i)
        platform::storeDouble(record + 352 + 8 * i, attrValues[i]);
    return 1;
}
