// Geometry base, points and lines.
#include "iges/base/SgGeometry.h"

#include "iges/base/PmBezier.h"
#include "iges/entities/IgLine.h"
#include "iges/entities/IgPoint.h"

#include <cmath>

// Turns point and line entities into geometry objects that hold their own copies of the
// coordinates, transforms them in place and checks them against the range and length limits. The
// construct functions neither apply a matrix nor run a check, so a legality check covers the final
// coordinates only if it runs after affineConvert.
double SgGeometry::tolerance = 0.001;

void SgGeometry::affineConvert(const double*) { }

namespace {

bool outOfRange(const double* p)
{
    // The range test is negated so that a NaN coordinate, which fails both comparisons, counts as
    // out of range; exactly 1e6 still passes.
    for (int i = 0; i < 3; ++i)
        if (!(p[i] >= -kIgesCoordinateLimit && p[i] <= kIgesCoordinateLimit))
            return true;
    return false;
}

} // namespace

SgPoint::SgPoint(const double* p)
{
    for (int i = 0; i < 3; ++i)
        point[i] = p[i];
}

SgPoint* SgPoint::construct(const IgPoint* entity)
{
    auto* p = new SgPoint(entity->point());
    p->directorySeq(entity->directorySequenceNumber());
    return p;
}

void SgPoint::affineConvert(const double* matrix)
{
    // Each new coordinate can depend on all three old ones, so the result is built in a separate
    // buffer before point is overwritten.
    double out[3];
    igespm::pm_matrix__transform_point(point, matrix, out);
    for (int i = 0; i < 3; ++i)
        point[i] = out[i];
}

int SgPoint::legalCheck() const
{
    return outOfRange(point) ? 2002 : 0;
}

SgLine::SgLine(const double* p, const double* q)
{
    for (int i = 0; i < 3; ++i) {
        start_point[i] = p[i];
        end_point[i] = q[i];
    }
}

SgLine* SgLine::construct(const IgLine* entity)
{
    // The object is heap-allocated and returned as a raw pointer.
    auto* line = new SgLine(entity->startPoint(), entity->endPoint());
    line->directorySeq(entity->directorySequenceNumber());
    return line;
}

void SgLine::affineConvert(const double* matrix)
{
    double out[3];
    igespm::pm_matrix__transform_point(start_point, matrix, out);
    for (int i = 0; i < 3; ++i)
        start_point[i] = out[i];
    igespm::pm_matrix__transform_point(end_point, matrix, out);
    for (int i = 0; i < 3; ++i)
        end_point[i] = out[i];
}

double SgLine::length() const
{
    return igespm::pm_vector__distance(start_point, end_point);
}

int SgLine::legalCheck() const
{
    return legalCheck(start_point, end_point);
}

int SgLine::legalCheck(const double* p, const double* q)
{
    // A NaN distance is degenerate too: the comparison is written so that it fails.
    if (!(igespm::pm_vector__distance(p, q) >= kIgesDegenerateLength))
        return 2003;
    // Length is tested first, so a line from (2e6, 0, 0) to itself gives 2003, while one from
    // there to the origin gives 2002.
    if (outOfRange(p) || outOfRange(q))
        return 2002;
    return 0;
}
