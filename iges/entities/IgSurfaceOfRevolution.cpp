// The surface of revolution entity.
#include "iges/entities/IgSurfaceOfRevolution.h"

#include "iges/base/PmBezier.h"
#include "iges/entities/IgCircularArc.h"
#include "iges/entities/IgLine.h"
#include "iges/entities/IgSplineCurves.h"
#include "iges/entities/IgSurfaces.h"
#include "iges/entities/ParameterReader.h"
#include "iges/file/Directory.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

// Supplies what an installed generator needs to build a surface of revolution: axis, generatrix,
// angles and parameter ranges. getBezierPatch passes the entity to that static generator, which
// can call back into these getters, and applies the entity's matrix to the result. The UseShrink
// methods replace the written ranges with narrower ones, so they must be called before the ranges
// are read.
int IgSurfaceOfRevolution::shrink_surface = 1;
IgSurfaceOfRevolution::Generator IgSurfaceOfRevolution::srev_generator = nullptr;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Brings an angle into 0 to 2 pi; a non-finite one becomes 0. For example, -pi/2 gets floor(0.25)
// + 1 = 1 turn and becomes 3 pi/2, and 5 pi becomes pi.
double normaliseAngle(double a)
{
    if (!std::isfinite(a))
        return 0.0;
    if (a < 0.0)
        a += kTwoPi * (std::floor(-a / kTwoPi) + 1.0); // whole turns until it is above 0
    // Exactly 2 pi is left alone, so a full turn from 0 to 2 pi does not collapse to an empty
    // range.
    if (a > kTwoPi)
        a = std::fmod(a, kTwoPi);
    return a;
}

} // namespace

IgSurfaceOfRevolution::IgSurfaceOfRevolution(Directory* entry) : IgEntity(entry) { }

IgEntity* IgSurfaceOfRevolution::craeteInstance(Directory* entry)
{
    return new IgSurfaceOfRevolution(entry);
}

int IgSurfaceOfRevolution::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(120))
        return -2;
    axis = in.integer();
    generatrix = in.integer();
    sa = in.real();
    ta = in.real();
    shrink_start_angle = sa;
    shrink_end_angle = ta;
    return 0;
}

SgBezierSurface* IgSurfaceOfRevolution::getBezierPatch()
{
    if (!srev_generator)
        return nullptr;
    return applyEntityMatrix(this, srev_generator(this));
}

int IgSurfaceOfRevolution::getAxisVector(double* point, double* direction) const
{
    if (axis == 0)
        return -1;
    SgHeld<IgEntity> entity(createInstanceFromDirectorySequence(axis));
    // The type test must precede the cast to IgLine, as the axis number in the record may point to
    // another kind of entity.
    if (!entity || entity->entityType() != 110)
        return -1;
    const auto* line = static_cast<const IgLine*>(entity.get());
    igespm::pm_vector__copy(line->startPoint(), point);
    igespm::pm_vector__subtract(line->endPoint(), line->startPoint(), direction);
    igespm::pm_vector__normalize(direction);
    return 0;
}

SgGeometry* IgSurfaceOfRevolution::getGeneratrixCurve() const
{
    return surfaceDefiningCurve(generatrix, false);
}

double IgSurfaceOfRevolution::startAngle() const
{
    return normaliseAngle(use_shrink_angle ? shrink_start_angle : sa);
}

double IgSurfaceOfRevolution::endAngle() const
{
    return normaliseAngle(use_shrink_angle ? shrink_end_angle : ta);
}

// Unlike startAngle and endAngle, this returns the angles as stored, without bringing them into
// one turn, and only sorts them.
int IgSurfaceOfRevolution::GetSurfaceDomain(double* d) const
{
    d[0] = use_shrink_angle ? shrink_start_angle : sa;
    d[1] = use_shrink_angle ? shrink_end_angle : ta;
    if (d[1] < d[0])
        std::swap(d[0], d[1]);
    return 0;
}

int IgSurfaceOfRevolution::GetBaseCurveDomain(double* d, int mode) const
{
    // Only mode 0 sees the shrunk range; another mode gets the generatrix's own range even after
    // UseShrinkGeneratix.
    if (mode == 0 && use_shrink_generatrix) {
        d[0] = shrink_generatrix_start;
        d[1] = shrink_generatrix_end;
        return 0;
    }
    if (generatrix == 0)
        return -1;
    const Directory* entry = Directory::getDirectory(generatrix);
    if (!entry)
        return -1;
    SgHeld<IgEntity> entity(createInstanceFromDirectorySequence(generatrix));
    switch (entry->entityType()) {
    case 100: {
        if (!entity)
            return -1;
        const auto* arc = static_cast<const IgCircularArc*>(entity.get());
        // The arc runs counter-clockwise from its start to its end, a whole turn when they
        // meet: the range starts at the start angle and is as long as the arc, also when the
        // arc passes angle 0.
        double a = std::atan2(arc->y2 - arc->y1, arc->x2 - arc->x1);
        const double b = std::atan2(arc->y3 - arc->y1, arc->x3 - arc->x1);
        double sweep = b - a;
        // An arc from 270 to 90 degrees has a = -pi/2 and b = pi/2, so its sweep is pi and the
        // range becomes 3 pi/2 to 5 pi/2. Equal ends give sweep 0 and so a whole turn; the
        // tolerance keeps rounding from turning that into a tiny arc.
        if (sweep <= 1e-12)
            sweep += kTwoPi;
        if (a < 0.0)
            a += kTwoPi;
        d[0] = a;
        d[1] = a + sweep;
        return 0;
    }
    case 110:
        d[0] = 0.0;
        d[1] = 1.0;
        // The line runs from 0 to 1 by default; when this setting is 1 it runs from 0 to its
        // length, and only then is the entity itself needed.
        if (srev_base_line_is_unit == 1) {
            if (!entity)
                return -1;
            const auto* line = static_cast<const IgLine*>(entity.get());
            d[1] = igespm::pm_vector__distance(line->startPoint(), line->endPoint());
        }
        return 0;
    case 126:
        if (!entity)
            return -1;
        return static_cast<const IgRationalBSplineCurve*>(entity.get())->GetCurveDomain(d);
    default:
        return -1;
    }
}

void IgSurfaceOfRevolution::UseShrinkAngle(double start, double end)
{
    shrink_start_angle = start;
    shrink_end_angle = end;
    use_shrink_angle = 1;
}

void IgSurfaceOfRevolution::UseShrinkGeneratix(double start, double end)
{
    shrink_generatrix_start = start;
    shrink_generatrix_end = end;
    use_shrink_generatrix = 1;
}
