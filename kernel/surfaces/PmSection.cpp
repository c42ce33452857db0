/*
 * Builds, stores and draws the cut frame of a planar contour. The frame, an origin and two
 * directions, travels two ways: with six axis values through savePart and loadPart, and without
 * them through the flat record that geomData writes and the record constructor reads. For display,
 * drawingGeom fills a composite with the member drawings, the contour's arrow and the axis arrows;
 * the composite keeps the axis line pointers so that a pick can be traced back to its arrow.
 * makeDrawGeomList yields the arrows alone, as separate lines. Both routes take the axis lines
 * from arrowLines and so share its line order.
 */
#include "kernel/surfaces/PmSection.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "platform/LittleEndian.h"

#include <algorithm>

namespace {

// Three coordinates of 24 bytes and six doubles: 72 + 48 = 120. It has to match what savePart
// writes, since loadPart passes it to loadCheck and reads that many bytes.
constexpr int kSectionChunkBytes = 120;

/// The lines of one arrow: tip to each wing, optionally the closing line, and origin to tip.
/// False when the wings cannot be placed.
bool arrowLines(const SpCoord3& origin, const SpCoord3& direction, double length, const SpCoord3& normal,
                double wingLength, double wingAngle, bool closed, SpCoord3 (*ends)[2], int& n)
{
    const SpCoord3 tip = origin + direction * length;
    SpCoord3 w1, w2;
    if (arrowWingPoints(tip, direction, normal, wingLength, wingAngle, w1, w2) != 0)
        return false;
    // The shaft goes in last, so an open arrow fills ends[0..2] and a closed one ends[0..3]; the
    // caller's array needs room for four lines.
    n = 0;
    ends[n][0] = tip, ends[n++][1] = w1;
    ends[n][0] = tip, ends[n++][1] = w2;
    if (closed)
        ends[n][0] = w1, ends[n++][1] = w2;
    ends[n][0] = origin, ends[n++][1] = tip;
    return true;
}

} // namespace

PmCompCurveDrawSection::~PmCompCurveDrawSection()
{
    for (PmLine*& l : frame)
        kq::release(l);
}

void PmCompCurveDrawSection::setFrameAxes(const SpCoord3& origin, const SpCoord3& xDirection, double xLength,
                                          const SpCoord3& yDirection, double yLength, const SpCoord3& normal,
                                          double wingLength, double wingAngle)
{
    SpCoord3 xs[4][2], ys[4][2];
    int nx = 0, ny = 0;
    if (!arrowLines(origin, xDirection, xLength, normal, wingLength, wingAngle, false, xs, nx))
        return;
    // The old lines go only after the x arrow has been worked out, because an early return must
    // leave the previous arrows whole.
    for (PmLine*& l : frame)
        dropLine(l);
    for (int i = 0; i < nx; ++i)
        frame[i] = addLine(xs[i][0], xs[i][1]);
    // The y lines go to slots 3 to 6, behind the three x lines. The pick below tells the axes
    // apart by this split alone.
    if (arrowLines(origin, yDirection, yLength, normal, wingLength, wingAngle, true, ys, ny))
        for (int i = 0; i < ny; ++i)
            frame[kXLines + i] = addLine(ys[i][0], ys[i][1]);
}

int PmCompCurveDrawSection::pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second,
                                                double* parameter, double* point, int* path)
{
    const int result = PmComposit::pickUpCheckComposit(pick, view, second, parameter, point, path);
    if (result != 1 || !members)
        return result;
    // Relies on the base search leaving the member list's cursor on the member it hit. The match
    // is by pointer, and a member that belongs to no arrow keeps the position the base put into
    // path[0].
    const PmObject* hit = members->item();
    if (hit == wings[0] || hit == wings[1])
        path[0] = -1;
    else if (std::find(frame, frame + kXLines, hit) != frame + kXLines)
        path[0] = -2;
    else if (std::find(frame + kXLines, frame + kFrameLines, hit) != frame + kFrameLines)
        path[0] = -3;
    return result;
}

PmCompCurveSection::PmCompCurveSection(const SpMat44& worldToPlane, const SpMat44& planeToWorld) :
    PmCompCurveContour(worldToPlane, planeToWorld)
{
    planeToWorld.getOrigin(origin);
    planeToWorld.directionX(dirX);
    planeToWorld.directionY(dirY);
}

// The three coordinates lie back to back at 24 bytes each, in the places geomData fills. The axis
// values are not part of the record and keep their defaults.
PmCompCurveSection::PmCompCurveSection(const std::uint8_t* record) :
    PmCompCurveContour(record), origin(coordAt(record, 152)), dirX(coordAt(record, 176)), dirY(coordAt(record, 200))
{
}

PmCompCurveSection::PmCompCurveSection(const PmCompCurveSection* other) :
    PmCompCurveContour(other), origin(other->origin), dirX(other->dirX), dirY(other->dirY)
{
    std::copy(other->values, other->values + 6, values);
}

int PmCompCurveSection::savePart(PrFile* file)
{
    if (!PmCompCurveContour::savePart(file))
        return 0;
    platform::ByteWriter w;
    kq::putCoord(w, origin);
    kq::putCoord(w, dirX);
    kq::putCoord(w, dirY);
    for (double v : values)
        w.f64(v);
    return kq::writeChunk(file, kPmCompCurveSectionId, w);
}

int PmCompCurveSection::loadPart(PrFile* file)
{
    if (!PmCompCurveContour::loadPart(file))
        return 0;
    if (loadCheck(file, kPmCompCurveSectionId, kSectionChunkBytes) != 1)
        return 0;
    // The chunk is read whole before a field is set, so a short read leaves frame and axis values
    // as they were, although the contour part has been loaded by then.
    std::uint8_t raw[kSectionChunkBytes];
    if (!kq::readExact(file, kSectionChunkBytes, raw))
        return 0;
    origin = coordAt(raw, 0);
    dirX = coordAt(raw, 24);
    dirY = coordAt(raw, 48);
    for (int i = 0; i < 6; ++i)
        values[i] = platform::loadDouble(raw + 72 + 8 * i);
    return 1;
}

PmGeom* PmCompCurveSection::drawingGeom()
{
    auto* display = new PmCompCurveDrawSection();
    addMemberDrawings(display);
    SpCoord3 normal;
    toWorld.normalVector(normal);
    display->setArrow(end, arrow, normal, arrowLen, arrowAng);
    // The displayed axes are sized from the arrow head, not from the axis-length fields: an
    // arrowLen of 5 gives axes 10 long.
    display->setFrameAxes(origin, dirX, 2.0 * arrowLen, dirY, 2.0 * arrowLen, normal, arrowLen, arrowAng);
    return display;
}

PmList* PmCompCurveSection::makeDrawGeomList()
{
    auto* list = new PmList();
    SpCoord3 normal;
    toWorld.normalVector(normal);
    SpCoord3 w1, w2;
    // Each arrow is tried separately, so one that cannot be placed is simply left out. With all
    // three the list holds 2 + 3 + 4 = 9 lines.
    if (arrowWingPoints(end, arrow, normal, arrowLen, arrowAng, w1, w2) == 0) {
        list->appendLast(new PmLine(end, w1));
        list->appendLast(new PmLine(end, w2));
    }
    SpCoord3 ends[4][2];
    int n = 0;
    if (arrowLines(origin, dirX, values[0], normal, arrowLen, arrowAng, false, ends, n))
        for (int i = 0; i < n; ++i)
            list->appendLast(new PmLine(ends[i][0], ends[i][1]));
    if (arrowLines(origin, dirY, values[1], normal, arrowLen, arrowAng, true, ends, n))
        for (int i = 0; i < n; ++i)
            list->appendLast(new PmLine(ends[i][0], ends[i][1]));
    return list;
}

void PmCompCurveSection::transform(SpMat44* matrix, int kind)
{
    PmCompCurve::transform(matrix, kind);
    transformFrame(matrix, kind, 1);
    // The origin moves as a point, the directions as vectors. They are brought back to unit length
    // because arrowLines multiplies them by the axis length: after a scaling by 2, an axis of 20
    // would otherwise be drawn 40 long.
    origin.affineConvert(matrix);
    dirX.affineConvertVector(matrix);
    dirX.unit();
    dirY.affineConvertVector(matrix);
    dirY.unit();
}

int PmCompCurveSection::geomData(void* destination)
{
    PmCompCurveContour::geomData(destination);
    auto* record = static_cast<std::uint8_t*>(destination);
    putCoordAt(record, 152, origin);
    putCoordAt(record, 176, dirX);
    putCoordAt(record, 200, dirY);
    return 1;
}
