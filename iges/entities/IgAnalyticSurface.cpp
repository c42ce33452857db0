// Analytic surfaces of B-rep faces and the direction entity.
#include "iges/entities/IgAnalyticSurface.h"

#include "iges/base/PmBezier.h"
#include "iges/entities/IgPoint.h"
#include "iges/entities/IgSurfaces.h"
#include "iges/entities/ParameterReader.h"
#include "iges/file/Directory.h"

#include <algorithm>
#include <cmath>
#include <numbers>

IgAnalyticSurface::Generator IgAnalyticSurface::analytic_generator = nullptr;

namespace {

/// Directions shorter than this have no direction.
constexpr double kMinDirectionLength = 1e-9;
/// Windows narrower than this (in the surface's parameters) span nothing.
constexpr double kMinWindowSpan = 1e-9;

bool readVector(int sequence, int type, double* out)
{
    if (sequence == 0 || !Directory::getDirectory(sequence))
        return false;
    SgHeld<IgEntity> entity(IgEntity::createInstanceFromDirectorySequence(sequence));
    if (!entity || entity->entityType() != type)
        return false;
    const double* v =
        type == 116 ? static_cast<IgPoint*>(entity.get())->point() : static_cast<IgDirection*>(entity.get())->xyz;
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(v[i]))
            return false;
        out[i] = v[i];
    }
    return true;
}

/// Millimetres per unit of the Global section's unit flags 1 to 11 (inch, millimetre, the
/// named unit, foot, mile, metre, kilometre, mil, micron, centimetre, microinch).
constexpr double kMillimetresPerUnit[11] = {25.4, 1.0,    1.0,   304.8, 1609344.0, 1000.0,
                                            1e6,  0.0254, 0.001, 10.0,  2.54e-5};
/// How closely the ratio of the loops' parameter span to their model span must match a unit.
constexpr double kUnitRatioTolerance = 1e-3;

/// Keeps an angle window within one turn from its start.
void limitTurn(double* range)
{
    range[1] = std::min(range[1], range[0] + IgAnalyticSurface::kFullTurnDeg);
}

} // namespace

bool isAnalyticSurfaceType(int type)
{
    return type == 190 || type == 192 || type == 194 || type == 196 || type == 198;
}

// --- 123 -------------------------------------------------------------------------------------

IgDirection::IgDirection(Directory* entry) : IgEntity(entry) { }

IgEntity* IgDirection::craeteInstance(Directory* entry)
{
    return new IgDirection(entry);
}

int IgDirection::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(123))
        return -2;
    for (double& v : xyz)
        v = in.real();
    return 0;
}

// --- 190 to 198 ------------------------------------------------------------------------------

IgAnalyticSurface::IgAnalyticSurface(Directory* entry) : IgEntity(entry) { }

IgEntity* IgAnalyticSurface::craeteInstance(Directory* entry)
{
    return new IgAnalyticSurface(entry);
}

int IgAnalyticSurface::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    const int type = entityType();
    if (!isAnalyticSurfaceType(type) || !in.typeIs(type))
        return -2;
    location = in.integer();
    switch (type) {
    case 190:
        axis = in.integer();
        break;
    case 192:
        axis = in.integer();
        radius = in.real();
        break;
    case 194:
        axis = in.integer();
        radius = in.real();
        semi_angle_deg = in.real();
        break;
    case 196:
        radius = in.real();
        axis = in.integer();
        break;
    case 198:
        axis = in.integer();
        radius = in.real();
        minor_radius = in.real();
        break;
    default:
        break;
    }
    // Form 1 adds the reference direction, from which the angles are counted.
    reference = in.integer();
    return 0;
}

SgBezierSurface* IgAnalyticSurface::getBezierPatch()
{
    if (!analytic_generator)
        return nullptr;
    return applyEntityMatrix(this, analytic_generator(this));
}

bool IgAnalyticSurface::frame(double* point, double* direction, double* ref) const
{
    if (!readVector(location, 116, point))
        return false;
    if (entityType() == 196 && axis == 0) {
        direction[0] = direction[1] = 0.0;
        direction[2] = 1.0;
    } else if (!readVector(axis, 123, direction) || igespm::pm_vector__normalize(direction) < kMinDirectionLength) {
        return false;
    }
    // The reference direction's part at right angles to the axis; without a usable one, the
    // axis of the world frame least aligned with the axis.
    double candidate[3] = {0, 0, 0};
    bool usable = readVector(reference, 123, candidate);
    if (usable) {
        const double along = igespm::pm_vector__dot_product(candidate, direction);
        for (int i = 0; i < 3; ++i)
            candidate[i] -= along * direction[i];
        usable = igespm::pm_vector__normalize(candidate) >= kMinDirectionLength;
    }
    if (!usable) {
        int least = 0;
        for (int i = 1; i < 3; ++i)
            if (std::abs(direction[i]) < std::abs(direction[least]))
                least = i;
        double world[3] = {0, 0, 0};
        world[least] = 1.0;
        igespm::pm_vector__cross_product(direction, world, candidate);
        igespm::pm_vector__normalize(candidate);
    }
    igespm::pm_vector__copy(candidate, ref);
    return true;
}

bool IgAnalyticSurface::setWindow(const double* box)
{
    window_set = 0;
    const int type = entityType();
    if (type == 190)
        return false;
    double u[2] = {box[0], box[2]};
    double v[2] = {box[1], box[3]};
    if (!std::isfinite(u[0]) || !std::isfinite(u[1]) || !std::isfinite(v[0]) || !std::isfinite(v[1]) ||
        !(u[1] - u[0] > kMinWindowSpan) || !(v[1] - v[0] > kMinWindowSpan))
        return false;
    limitTurn(u);
    if (type == 196) {
        v[0] = std::max(v[0], -90.0);
        v[1] = std::min(v[1], 90.0);
        if (!(v[1] - v[0] > kMinWindowSpan))
            return false;
    }
    if (type == 198)
        limitTurn(v);
    std::copy(u, u + 2, window_u);
    std::copy(v, v + 2, window_v);
    window_set = 1;
    return true;
}

int IgAnalyticSurface::GetSurfaceDomain(double* u, double* v) const
{
    if (!window_set)
        return -1;
    std::copy(window_u, window_u + 2, u);
    std::copy(window_v, window_v + 2, v);
    return 0;
}

bool IgAnalyticSurface::axisInModel(double* point, double* direction, double* slantPerAxial)
{
    const int type = entityType();
    double reference[3];
    if ((type != 192 && type != 194) || !frame(point, direction, reference))
        return false;
    if (const double* m = getMatrix()) {
        double moved[3];
        igespm::pm_matrix__transform_point(point, m, moved);
        igespm::pm_vector__copy(moved, point);
        igespm::pm_matrix__transform_vector(direction, m, moved);
        igespm::pm_vector__copy(moved, direction);
        if (igespm::pm_vector__normalize(direction) < kMinDirectionLength)
            return false;
    }
    const double cosine = type == 194 ? std::cos(semi_angle_deg * std::numbers::pi / 180.0) : 1.0;
    if (!std::isfinite(cosine) || !(cosine > 0.0))
        return false;
    *slantPerAxial = 1.0 / cosine;
    return true;
}

void IgAnalyticSurface::matchLengthUnit(double parameterSpan, double modelSpan)
{
    v_length = 1.0;
    const int unit = SgIges::unit_flag;
    if (unit < 1 || unit > 11 || !(modelSpan > 0.0) || !std::isfinite(parameterSpan / modelSpan))
        return;
    const double millimetres = kMillimetresPerUnit[unit - 1];
    if (millimetres != 1.0 && std::abs(parameterSpan / modelSpan / millimetres - 1.0) < kUnitRatioTolerance)
        v_length = 1.0 / millimetres;
}
