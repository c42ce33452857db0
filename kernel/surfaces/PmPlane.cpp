// The plane entity.
#include "kernel/surfaces/PmPlane.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ConicParams.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpLine3.h"

#include <cmath>

namespace {

// Rows 0 to 2 of a frame hold its x, y and normal directions and row 3 its origin; the fourth
// column is left out.
SpCoord3 row(const double m[4][4], int r)
{
    return SpCoord3(m[r][0], m[r][1], m[r][2]);
}

} // namespace

PmPlane::PmPlane(const double* origin, const double* normal, double width, double height) :
    planeWidth(width), planeHeight(height)
{
    frameFrom(SpCoord3(origin[0], origin[1], origin[2]), SpCoord3(normal[0], normal[1], normal[2]));
}

PmPlane::PmPlane(const SpCoord3& origin, const SpCoord3& normal, double width, double height) :
    planeWidth(width), planeHeight(height)
{
    frameFrom(origin, normal);
}

PmPlane::PmPlane(const SpCoord3& o, const SpCoord3& px, const SpCoord3& py, double width, double height) :
    planeWidth(width), planeHeight(height)
{
    (void)frame.create3pMatrix(o, px, py);
    // create3pMatrix yields the map from model to plane coordinates, while the frame has to hold
    // the opposite direction, hence the inversion in place.
    frame.inverse(kSingularFrame);
}

// The matrix is stored without an inversion, so the caller must already pass the plane-to-model
// direction.
PmPlane::PmPlane(const SpMat44& m, double width, double height) : frame(m), planeWidth(width), planeHeight(height) { }

PmPlane::PmPlane(const PmPlane* other) :
    PmGeom(other), frame(other->frame), planeWidth(other->planeWidth), planeHeight(other->planeHeight)
{
}

// Only the frame and the extent are assigned; the PmGeom part of the target keeps its own state.
PmPlane& PmPlane::operator=(const PmPlane& other)
{
    frame = other.frame;
    planeWidth = other.planeWidth;
    planeHeight = other.planeHeight;
    return *this;
}

// The x and y directions within the plane come from getPlaneMatrix alone, so a caller that
// rebuilds an existing frame here loses any earlier rotation about the normal. As with three
// points, the matrix must be inverted before it can serve as the frame.
void PmPlane::frameFrom(const SpCoord3& origin, const SpCoord3& normal)
{
    SpCoord3 n = normal;
    (void)frame.getPlaneMatrix(origin, n);
    frame.inverse(kSingularFrame);
}

SpCoord3 PmPlane::origin() const
{
    return row(frame.m, 3);
}

SpCoord3 PmPlane::normal() const
{
    return row(frame.m, 2);
}

void PmPlane::createPlaneRect(const double m[4][4], double width, double height, SpCoord3* out)
{
    // Width 10 and height 4 give f = 5 and g = 2: in plane coordinates the corners are (5, 2),
    // (-5, 2), (-5, -2), (5, -2) and the marker runs from (-4.5, -1.8) to (-4, -1.8). The output
    // array needs room for six points.
    const double f = width / 2.0, g = height / 2.0;
    const SpCoord3 x = row(m, 0), y = row(m, 1), o = row(m, 3);
    out[0] = o + x * f + y * g;
    out[1] = o - x * f + y * g;
    out[2] = o - x * f - y * g;
    out[3] = o + x * f - y * g;
    out[4] = o - x * (0.9 * f) - y * (0.9 * g);
    out[5] = out[4] + x * (0.1 * f);
}

void PmPlane::planeGetPoint(SpCoord3* points) const
{
    createPlaneRect(frame.m, planeWidth, planeHeight, points);
}

void PmPlane::planeGetLine(SpLine3* lines) const
{
    SpCoord3 p[6];
    planeGetPoint(p);
    // The modulo joins corner 3 back to corner 0; with the marker, the output array needs room for
    // five lines.
    for (int i = 0; i < 4; ++i)
        lines[i] = SpLine3(p[i], p[(i + 1) % 4]);
    lines[4] = SpLine3(p[4], p[5]);
}

int PmPlane::savePart(PrFile* file)
{
    if (PmGeom::savePart(file) == 0)
        return 0;
    // The 16 matrix elements come first, then width and height. These 18 doubles are the 144 bytes
    // that loadPart checks for, so a change of layout has to be made in both methods.
    double v[18];
    frame.getMatrix(v);
    v[16] = planeWidth;
    v[17] = planeHeight;
    return kq::writeDoublesChunk(file, kPmPlaneId, v, 18);
}

int PmPlane::loadPart(PrFile* file)
{
    if (PmGeom::loadPart(file) == 0)
        return 0;
    if (loadCheck(file, kPmPlaneId, 144) != 1)
        return 0;
    double v[18];
    if (kq::readDoubles(file, v, 18)) {
        frame = v;
        planeWidth = v[16];
        planeHeight = v[17];
    }
    return 1;
}

PmObject* PmPlane::duplicate() const
{
    return new PmPlane(this);
}

int PmPlane::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    if (kind < 0 || kind > 2)
        return 0;
    // Origin and normal are copied out first, because frameFrom overwrites the frame they are read
    // from. The extent is not swapped.
    SpCoord3 o = origin(), n = normal();
    kq::swapArrangement(o, kind);
    kq::swapArrangement(n, kind);
    frameFrom(o, n);
    return 0;
}

PmGeom* PmPlane::drawingGeom()
{
    // The points are set up in plane coordinates and mapped into the model afterwards. The marker
    // lies at the opposite corner from the one in createPlaneRect: a 10 by 10 plane gets it from
    // (4.5, 4.5) to (4, 4.5).
    const double f = planeWidth / 2.0, g = planeHeight / 2.0;
    SpCoord3 p[6] = {SpCoord3(f, g, 0),
                     SpCoord3(-f, g, 0),
                     SpCoord3(-f, -g, 0),
                     SpCoord3(f, -g, 0),
                     SpCoord3(0.9 * f, 0.9 * g, 0),
                     SpCoord3(0.8 * f, 0.9 * g, 0)};
    for (SpCoord3& q : p)
        frame.affineConvertPointVector(q);
    auto* drawing = new PmComposit();
    for (int i = 0; i < 4; ++i)
        drawing->addMember(new PmLine(p[i], p[(i + 1) % 4]));
    drawing->addMember(new PmLine(p[4], p[5]));
    return drawing;
}

int PmPlane::pickUpCheck(Pm_project_a_point* /*pick*/, SpMat44* /*view*/, SpMat44* /*second*/, double* /*parameter*/,
                         double* /*point*/, int& /*index*/)
{
    return 1;
}

GtIntersect* PmPlane::intersect(SpCoord3& p)
{
    return newGtIntersect(this, p);
}
GtIntersect* PmPlane::intersect(PmGeom* other)
{
    return newGtIntersect(this, other, 0);
}

PmList* PmPlane::endPoint()
{
    const double f = width() / 2.0, g = height() / 2.0;
    const SpCoord3 x = row(frame.m, 0), y = row(frame.m, 1), o = origin();
    // The sign pairs go round the rectangle in the same order as out[0] to out[3] of
    // createPlaneRect; keep the two in step.
    const double sx[4] = {1, -1, -1, 1}, sy[4] = {1, 1, -1, -1};
    return kq::pointList(4, [&](int k, SpCoord3& p) { p = o + x * (sx[k] * f) + y * (sy[k] * g); });
}

PmPoint* PmPlane::centerPoint()
{
    return new PmPoint(origin());
}
PmPoint* PmPlane::originPoint()
{
    return new PmPoint(origin());
}

int PmPlane::isOnEntity(SpCoord3& p)
{
    // The inverse is taken on a copy, since the frame itself must stay plane-to-model. In plane
    // coordinates only z matters: for the plane z = 5, the point (100, 3, 5.0000005) has local z
    // 0.0000005 and counts as on it.
    SpMat44 toPlane = frame;
    toPlane.inverse(kSingularFrame);
    SpCoord3 local = p;
    toPlane.affineConvertPointVector(local);
    return std::fabs(local.zcd()) < kPmPointTol ? 1 : 0;
}

void PmPlane::transform(SpMat44* matrix, int /*kind*/)
{
    frame.concat(*matrix);
}

int PmPlane::getPlane(SpCoord3& /*point*/, SpCoord3& origin, SpCoord3& normal)
{
    origin = this->origin();
    // The image of the plane's z axis.
    normal = SpCoord3(0, 0, 1);
    frame.affineConvertDirectionVector(normal);
    // A matrix applied by transform may scale the frame, so the direction is brought to unit
    // length here; normal() returns the row as stored.
    normal.unit();
    return 1;
}

double PmPlane::width(double w)
{
    return planeWidth = w;
}
double PmPlane::width()
{
    return planeWidth;
}
double PmPlane::height(double h)
{
    return planeHeight = h;
}
double PmPlane::height()
{
    return planeHeight;
}
