// Placement of the stock of a project: the up direction and base corner turn the work piece's
// box into the stock frame (origin on the top face, +z up, the stock at z <= 0); the work frame
// is the stock frame moved to the offset origin.
#include "kernel/milling/KQDisplayLines.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpCoord3.h"

#include <algorithm>

namespace {

constexpr double kQuarter = 1.5707963267948966;
constexpr double kHalf = 3.141592653589793;
constexpr double kThreeQuarters = 4.71238898038469;
// Millimetres: a length of the drawn axes below this is refused and the axes keep theirs; the
// 0.001 mm a machine resolves, below which the axes would not show.
constexpr double kLeastAxisLengthMm = 0.001;

int reverseAxisType = 0;

// One rotation: axis code (0 x, 1 y, 2 z; -1 none) and angle.
struct Turn {
    int axis;
    double angle;
};

// R = first · second, and the corner of the box that becomes the origin: per axis 0 the
// minimum, 1 the maximum.
struct Placement {
    Turn first;
    Turn second;
    int corner[3];
};

constexpr Turn kNone{-1, 0.0};
constexpr Turn rx(double a)
{
    return {0, a};
}
constexpr Turn ry(double a)
{
    return {1, a};
}
constexpr Turn rz(double a)
{
    return {2, a};
}

// By up direction and corner; up 1 twice, for the reverse axis types 0 and other.
constexpr Placement kPlacements[7][4] = {
    // up 0 (+Z)
    {{kNone, kNone, {0, 0, 1}},
     {rz(kQuarter), kNone, {0, 1, 1}},
     {rz(kHalf), kNone, {1, 1, 1}},
     {rz(kThreeQuarters), kNone, {1, 0, 1}}},
    // up 1 (-Z), turned over about y
    {{ry(kHalf), kNone, {1, 0, 0}},
     {ry(kHalf), rz(kThreeQuarters), {1, 1, 0}},
     {ry(kHalf), rz(kHalf), {0, 1, 0}},
     {ry(kHalf), rz(kQuarter), {0, 0, 0}}},
    // up 2 (+X)
    {{ry(kThreeQuarters), kNone, {1, 0, 1}},
     {ry(kThreeQuarters), rx(kQuarter), {1, 1, 1}},
     {ry(kThreeQuarters), rx(kHalf), {1, 1, 0}},
     {ry(kThreeQuarters), rx(kThreeQuarters), {1, 0, 0}}},
    // up 3 (-X)
    {{ry(kQuarter), kNone, {0, 0, 0}},
     {ry(kQuarter), rx(kThreeQuarters), {0, 1, 0}},
     {ry(kQuarter), rx(kHalf), {0, 1, 1}},
     {ry(kQuarter), rx(kQuarter), {0, 0, 1}}},
    // up 4 (+Y)
    {{rx(kQuarter), kNone, {0, 1, 1}},
     {rx(kQuarter), ry(kQuarter), {0, 1, 0}},
     {rx(kQuarter), ry(kHalf), {1, 1, 0}},
     {rx(kQuarter), ry(kThreeQuarters), {1, 1, 1}}},
    // up 5 (-Y)
    {{rx(kThreeQuarters), kNone, {0, 0, 0}},
     {rx(kThreeQuarters), ry(kThreeQuarters), {0, 0, 1}},
     {rx(kThreeQuarters), ry(kHalf), {1, 0, 1}},
     {rx(kThreeQuarters), ry(kQuarter), {1, 0, 0}}},
    // up 1 (-Z), turned over about x
    {{rx(kHalf), kNone, {0, 1, 0}},
     {rx(kHalf), rz(kThreeQuarters), {0, 0, 0}},
     {rx(kHalf), rz(kHalf), {1, 0, 0}},
     {rx(kHalf), rz(kQuarter), {1, 1, 0}}},
};

SpMat44 rotation(const Turn& t)
{
    return t.axis < 0 ? SpMat44() : SpMat44(t.angle, t.axis);
}

SpMat44 translation(double x, double y, double z)
{
    SpMat44 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The stock placement of the box (size, minimum corner) for the up direction and corner.
SpMat44 placementMatrix(int up, int corner, const double* size, const double* position)
{
    double low[3], high[3];
    for (int i = 0; i < 3; ++i) {
        low[i] = position[i];
        high[i] = position[i] + size[i];
    }
    if (up < 0 || up > 5)
        return translation(low[0], low[1], high[2]);
    if (corner < 0 || corner > 3)
        return SpMat44();
    const int row = up == 1 && reverseAxisType != 0 ? 6 : up;
    const Placement& p = kPlacements[row][corner];
    SpMat44 m = rotation(p.first);
    m.concat(rotation(p.second));
    m.concat(
        translation(p.corner[0] ? high[0] : low[0], p.corner[1] ? high[1] : low[1], p.corner[2] ? high[2] : low[2]));
    return m;
}

template <class T> void rotateSides(T (&values)[4], int d)
{
    T old[4];
    std::copy(values, values + 4, old);
    for (int i = 0; i < 4; ++i)
        values[i] = old[((i - d) % 4 + 4) % 4];
}

} // namespace

int KQProject::SetReverseAxisType(int type)
{
    return reverseAxisType = type;
}
int KQProject::GetReverseAxisType()
{
    return reverseAxisType;
}

int KQProject::SetMillingDirection(int up, int corner, const double* size, const double* position)
{
    if (up == upDirection && corner != baseOrigin) {
        const int d = ((baseOrigin - corner) % 4 + 4) % 4;
        rotateSides(constraintType, d);
        rotateSides(constraintRange, d);
        rotateSides(constraintTaper, d);
    }
    const int previousUp = upDirection;
    upDirection = up;
    baseOrigin = corner;
    if (reverseAxisType == 1 && ((previousUp == 1 && up == 0) || (previousUp == 0 && up == 1))) {
        std::swap(constraintType[1], constraintType[3]);
        std::swap(constraintRange[1], constraintRange[3]);
        std::swap(constraintTaper[1], constraintTaper[3]);
    }
    const SpMat44 m = placementMatrix(up, corner, size, position);
    SetStockMatrix(m);
    return 0;
}

int KQProject::ChangeWorkSizeAndPosition(const double* size, const double* position)
{
    return SetMillingDirection(upDirection, baseOrigin, size, position);
}

const double* KQProject::SetStockMatrix(const double* m)
{
    modelToStock = SpMat44(m);
    stockToModel = modelToStock;
    stockToModel.inverse(kSingularFrame);
    rebuildWork();
    rebuildAxes();
    requireAllCL();
    return m;
}

void KQProject::rebuildWork()
{
    modelToWork = translation(offsetOrigin[0], offsetOrigin[1], offsetOrigin[2]);
    modelToWork.concat(modelToStock);
    workToModel = modelToWork;
    workToModel.inverse(kSingularFrame);
}

void KQProject::rebuildAxes()
{
    KQAxisLines* axes = kq::held(CreateDrawingAxis());
    kq::release(axisDrawing);
    axisDrawing = axes;
}

void KQProject::SetOffsetOrign(const double* origin)
{
    std::copy(origin, origin + 3, offsetOrigin);
    rebuildWork();
    rebuildAxes();
}

void KQProject::GetOffsetOrign(double* origin) const
{
    std::copy(offsetOrigin, offsetOrigin + 3, origin);
}

int KQProject::GetOrigin(double* origin) const
{
    origin[0] = modelToStock.m[3][0];
    origin[1] = modelToStock.m[3][1];
    origin[2] = modelToStock.m[3][2];
    return 0;
}

void KQProject::SetAxisLength(double length)
{
    if (length < kLeastAxisLengthMm)
        return;
    axisLength = length;
    rebuildAxes();
}

KQAxisLines* KQProject::GetAxis()
{
    if (axisDrawing == nullptr)
        axisDrawing = kq::held(CreateDrawingAxis());
    return axisDrawing;
}

KQAxisLines* KQProject::CreateDrawingAxis() const
{
    const double lengths[3] = {axisLength, axisLength, axisLength};
    return new KQAxisLines(lengths, modelToWork, KQAxisLines::kRectangle);
}
