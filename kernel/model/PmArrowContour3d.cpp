/*
 * Keeps, saves, moves and picks an arrow head given by a tip and a back point, and chooses colours
 * for a set of drawing attributes. Picking works out the head's outline in view coordinates, takes
 * it back through the second matrix and hands its two sides to the pick test of PmLine, while the
 * box and the fence test look at the tip alone. savePart and loadPart share one fixed layout
 * behind the base class's part, so a change to one needs the same change in the other. getColor
 * stands apart and reads only its own PmAttr.
 */
#include "kernel/model/PmArrowContour3d.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"
#include "platform/LittleEndian.h"

#include <cmath>

namespace {

// Three points of 24 bytes, two doubles and two 32-bit integers: 72 + 16 + 8 = 96.
constexpr int kArrowChunkBytes = 96;

} // namespace

// Sets the two points only; direction, length, angle and type keep their defaults until the
// setters change them.
PmArrowContour3d::PmArrowContour3d(const double* tip, const double* back)
{
    data.arrowStartPoint.set(tip);
    data.arrowEndPoint.set(back);
}

PmArrowContour3d::PmArrowContour3d(const SpCoord3& tip, const SpCoord3& back)
{
    data.arrowStartPoint = tip;
    data.arrowEndPoint = back;
}

PmArrowContour3d::PmArrowContour3d(const PmArrowContour3d* other) : PmCurve(other), data(other->data) { }

int PmArrowContour3d::savePart(PrFile* file)
{
    if (!PmCurve::savePart(file))
        return 0;
    platform::ByteWriter w;
    kq::putCoord(w, data.arrowStartPoint);
    kq::putCoord(w, data.arrowEndPoint);
    kq::putCoord(w, data.arrowDirection);
    w.f64(data.arrowLength);
    w.f64(data.arrowAngle);
    w.i32(data.type);
    w.i32(data.word);
    return kq::writeChunk(file, kPmArrowContour3dId, w);
}

int PmArrowContour3d::loadPart(PrFile* file)
{
    if (!PmCurve::loadPart(file))
        return 0;
    if (loadCheck(file, kPmArrowContour3dId, kArrowChunkBytes) != 1)
        return 0;
    std::uint8_t raw[kArrowChunkBytes];
    if (!kq::readExact(file, kArrowChunkBytes, raw))
        return 0;
    SpCoord3* points[3] = {&data.arrowStartPoint, &data.arrowEndPoint, &data.arrowDirection};
    for (int i = 0; i < 3; ++i)
        points[i]->set(platform::loadDouble(raw + 24 * i), platform::loadDouble(raw + 24 * i + 8),
                       platform::loadDouble(raw + 24 * i + 16));
    data.arrowLength = platform::loadDouble(raw + 72);
    data.arrowAngle = platform::loadDouble(raw + 80);
    data.type = platform::loadI32(raw + 88);
    data.word = platform::loadI32(raw + 92);
    return 1;
}

int PmArrowContour3d::getBoundary(SpBox& box)
{
    box = SpBox(data.arrowStartPoint, data.arrowStartPoint);
    return 0;
}

int PmArrowContour3d::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* back, double* parameter,
                                  double* hit, int& index)
{
    if (data.type == 1)
        return -1;
    SpCoord3 s = data.arrowStartPoint, e = data.arrowEndPoint;
    view->affineConvertPointVector(s);
    view->affineConvertPointVector(e);
    const double l = s.distance(e);
    const double a = data.arrowAngle;
    // Half the width of the head at its back, l tan a. With the tip at (0, 0), the back at (10, 0)
    // and a = 0.5, h is about 5.46 and the corners are (10, 5.46) and (10, -5.46). The size comes
    // from the two points, not from arrowLength.
    const double h = std::sin(a) * (l / std::cos(a));
    SpCoord3 u(e.xcd() - s.xcd(), e.ycd() - s.ycd(), 0.0);
    u.unit();
    const SpCoord3 m = s + u * l;
    SpCoord3 s0(s.xcd(), s.ycd(), 0.0);
    SpCoord3 w1(m.xcd() - u.ycd() * h, m.ycd() + u.xcd() * h, 0.0);
    SpCoord3 w2(m.xcd() + u.ycd() * h, m.ycd() - u.xcd() * h, 0.0);
    for (SpCoord3* p : {&s0, &w1, &w2})
        back->affineConvertPointVector(*p);
    for (const auto& [from, to] : {std::pair{w1, s0}, std::pair{s0, w2}}) {
        // Each side lives only for its own test, so the unref must come before the early return.
        PmLine* side = kq::held(new PmLine(from, to));
        const int answer = side->pickUpCheck(pick, view, back, parameter, hit, index);
        side->unref();
        if (answer == 1)
            return 1;
    }
    return -1;
}

int PmArrowContour3d::fenceCheck(CaFencePara& fence)
{
    return fence.checkPoint(data.arrowStartPoint);
}

void PmArrowContour3d::transform(SpMat44* matrix, int /*kind*/)
{
    data.arrowStartPoint.affineConvert(matrix);
    data.arrowEndPoint.affineConvert(matrix);
    data.arrowDirection.affineConvertVector(matrix);
    // A matrix that scales changes the vector's length, so it is made a unit vector again.
    data.arrowDirection.unit();
}

int PmAttr::getColor(int color, int index) const
{
    switch (colorMode) {
    case 0:
        return fixedColor;
    case 1:
        return color;
    case 2:
        return index >= 0 && index < kIndexColors ? indexColors[index] : indexColors[3];
    default:
        return indexColors[3];
    }
}
