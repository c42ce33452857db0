// Surface entities: parameters, conversions and the generator hand-over.
#include "iges/entities/IgSurfaces.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/entities/ParameterReader.h"
#include "iges/file/Directory.h"

#include <algorithm>
#include <cmath>

// Reads five kinds of surface entity and produces their Bezier patches. The spline surfaces (114,
// 128) are converted by SgBezierSurface, the ruled surface and tabulated cylinder go through
// static generators that must be installed beforehand, and an offset surface works on the patch of
// its base. getParameters fills the fields the rest depends on. For a periodic 128 surface,
// fitPeriodicWindow then records a window that patchPieces and GetPatchDomain both read, so the
// order of the pieces and the reported domain stay in step.
int IgParametricSplineSurface::last_error = 0;
int IgRationalBSplineSurface::last_error = 0;
IgRuledSurface::Generator IgRuledSurface::ruled_generator = nullptr;
IgTabulatedCylinder::Generator IgTabulatedCylinder::tabcyl_generator = nullptr;

// Resolves a directory number to one piece of defining geometry. Only the first curve of the
// entity's list is used, so a generatrix that converts to several curves contributes just that
// one. Number 0, an unresolved entity or an empty list gives null.
SgGeometry* surfaceDefiningCurve(int sequence, bool pointAllowed)
{
    if (sequence == 0)
        return nullptr;
    SgHeld<IgEntity> entity(IgEntity::createInstanceFromDirectorySequence(sequence));
    if (!entity)
        return nullptr;
    if (pointAllowed && entity->entityType() == 116) {
        SgPoint* point = entity->getPointData();
        if (point)
            point->ref();
        return point;
    }
    SgHeld<SgList> curves(entity->getBezierCurve(nullptr, nullptr));
    if (!curves || !curves->top())
        return nullptr;
    auto* curve = static_cast<SgBezierCurve*>(curves->item());
    SgGeometry* result = curve;
    if (curve->isRational()) {
        result = curve->rationalBezierToBezier();
        if (!result)
            return nullptr;
    }
    // The reference is taken while the list is still held; otherwise the curve could go away with
    // the list on return.
    result->ref();
    return result;
}

SgBezierSurface* applyEntityMatrix(IgEntity* entity, SgBezierSurface* patch)
{
    if (!patch)
        return nullptr;
    // An entity without a matrix leaves the patch as it is.
    if (const double* m = entity->getMatrix())
        patch->affineConvert(m);
    return patch;
}

// --- 114 -------------------------------------------------------------------------------------

IgParametricSplineSurface::IgParametricSplineSurface(Directory* entry) : IgEntity(entry) { }

IgEntity* IgParametricSplineSurface::craeteInstance(Directory* entry)
{
    return new IgParametricSplineSurface(entry);
}

int IgParametricSplineSurface::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (in.fieldsLeft() <= 0)
        return 1000;
    if (!in.typeIs(114))
        return 2004;
    ctype = in.integer();
    ptype = in.integer();
    m = in.integer();
    n = in.integer();
    // M + 1 + N + 1 breakpoints and M (N + 1) groups of 48 reals.
    const long long needed = (m >= 0 && n >= 0) ? m + n + 2 + 48LL * m * (n + 1) : -1;
    // For M = 2 and N = 3 the record must hold 3 + 4 breakpoints and 2 * 4 groups of 48, 391
    // fields. Negative counts arrive here as -1. On failure the arrays are emptied together with
    // the counts, so they agree even if the entity was loaded before.
    if (needed < 0 || needed > in.fieldsLeft()) {
        m = n = 0;
        ubreaks.resize(0);
        vbreaks.resize(0);
        coefficients.resize(0);
        last_error = 2004;
        return 2004;
    }
    in.reals(ubreaks, m + 1);
    in.reals(vbreaks, n + 1);
    coefficients.resize(48 * m * n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j <= n; ++j) {
            double group[48];
            for (double& v : group)
                v = in.real();
            // The skip comes after the 48 reads on purpose: the group must be consumed, or the
            // next row would start 48 fields too early.
            if (j == n)
                continue; // the closing group of every row carries no patch
            // With N = 3, patch (1, 2) is block 5 and starts at 240. Within it, the y coefficient
            // of u^1 v^2 comes from group[16 + 1 + 8] = group[25] and goes to block[(4 + 2) * 3 +
            // 1] = block[19].
            double* block = coefficients.data + (i * n + j) * 48;
            // File order: 16 x, 16 y, 16 z, each with the power of u fastest (p + 4q).
            for (int axis = 0; axis < 3; ++axis)
                for (int q = 0; q < 4; ++q)
                    for (int p = 0; p < 4; ++p)
                        block[(4 * p + q) * 3 + axis] = group[axis * 16 + p + 4 * q];
        }
    return 0;
}

SgBezierSurface* IgParametricSplineSurface::getBezierPatch()
{
    SgBezierSurface* patch = SgBezierSurface::pspline2bezier(this);
    // The importer reports the entity's own code when there is no patch.
    if (!patch)
        last_error = SgBezierSurface::getLastErrorStatic();
    return patch;
}

// --- 118 -------------------------------------------------------------------------------------

IgRuledSurface::IgRuledSurface(Directory* entry) : IgEntity(entry) { }

IgEntity* IgRuledSurface::craeteInstance(Directory* entry)
{
    return new IgRuledSurface(entry);
}

int IgRuledSurface::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(118))
        return -2;
    first_curve = in.integer();
    second_curve = in.integer();
    direction = in.integer();
    devflg = in.integer();
    return 0;
}

SgGeometry* IgRuledSurface::getFirstCurve() const
{
    return surfaceDefiningCurve(first_curve, true);
}

SgGeometry* IgRuledSurface::getSecondCurve() const
{
    return surfaceDefiningCurve(second_curve, true);
}

// Without an installed generator there is no patch. A null from the generator passes through
// applyEntityMatrix unchanged.
SgBezierSurface* IgRuledSurface::getBezierPatch()
{
    if (!ruled_generator)
        return nullptr;
    return applyEntityMatrix(this, ruled_generator(this));
}

// --- 122 -------------------------------------------------------------------------------------

IgTabulatedCylinder::IgTabulatedCylinder(Directory* entry) : IgEntity(entry) { }

IgEntity* IgTabulatedCylinder::craeteInstance(Directory* entry)
{
    return new IgTabulatedCylinder(entry);
}

int IgTabulatedCylinder::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(122))
        return -2;
    directrix = in.integer();
    for (double& v : terminate)
        v = in.real();
    return 0;
}

SgGeometry* IgTabulatedCylinder::getGeneratrixCurve() const
{
    return surfaceDefiningCurve(directrix, false);
}

SgBezierSurface* IgTabulatedCylinder::getBezierPatch()
{
    if (!tabcyl_generator)
        return nullptr;
    return applyEntityMatrix(this, tabcyl_generator(this));
}

// --- 128 -------------------------------------------------------------------------------------

IgRationalBSplineSurface::IgRationalBSplineSurface(Directory* entry) : IgEntity(entry) { }

IgEntity* IgRationalBSplineSurface::craeteInstance(Directory* entry)
{
    return new IgRationalBSplineSurface(entry);
}

int IgRationalBSplineSurface::getParameters()
{
    last_error = 0;
    ParameterReader in(getParameterRecordBuffer());
    if (in.fieldsLeft() <= 0)
        return 1000;
    if (!in.typeIs(128))
        return 2004;
    k1 = in.integer();
    k2 = in.integer();
    m1 = in.integer();
    m2 = in.integer();
    prop1 = in.integer();
    prop2 = in.integer();
    prop3 = in.integer();
    prop4 = in.integer();
    prop5 = in.integer();
    const bool negative = k1 < 0 || k2 < 0 || m1 < 0 || m2 < 0;
    const long long cvp = negative ? 0 : (k1 + 1LL) * (k2 + 1LL);
    // For a bicubic surface with 4 by 4 points this is 8 + 8 knots, 4 * 16 fields for weights and
    // coordinates, and 4 range ends, 84 in total.
    const long long needed = negative ? -1 : (k1 + m1 + 2LL) + (k2 + m2 + 2LL) + 4 * cvp + 4;
    if (negative || needed > in.fieldsLeft()) {
        // Counts the data cannot hold: keep nothing, so no conversion trusts them.
        k1 = k2 = -1;
        m1 = m2 = 0;
        last_error = 2004;
        return 2004;
    }
    in.reals(uknots, numberOfUKnot());
    in.reals(vknots, numberOfVKnot());
    in.reals(weights, numberOfCvp());
    in.reals(control_points, 3 * numberOfCvp());
    u0 = in.real();
    u1 = in.real();
    v0 = in.real();
    v1 = in.real();
    return 0;
}

int IgRationalBSplineSurface::GetSurfaceDomain(double* u, double* v) const
{
    if (IgEntity::domain_base_type == 1 && uknots.arraySize() > 0 && vknots.arraySize() > 0) {
        u[0] = uknots[0];
        u[1] = uknots[uknots.arraySize() - 1];
        v[0] = vknots[0];
        v[1] = vknots[vknots.arraySize() - 1];
    } else {
        u[0] = u0;
        u[1] = u1;
        v[0] = v0;
        v[1] = v1;
    }
    return 0;
}

// Falls back to GetSurfaceDomain when the degrees, counts or knots do not describe a span of
// positive length. The knot tests are written as negated comparisons, so a NaN knot also takes the
// fallback.
int IgRationalBSplineSurface::GetPatchDomain(double* u, double* v) const
{
    // The patch set is cut at the knots from S(M1) to S(K1 + 1) and normalised over that span,
    // whatever (U0, U1) says; a written range inside it only narrows the part that is trimmed.
    if (m1 < 0 || m2 < 0 || k1 < m1 || k2 < m2 || uknots.arraySize() < numberOfUKnot() ||
        vknots.arraySize() < numberOfVKnot() || !(uknots[k1 + 1] > uknots[m1]) || !(vknots[k2 + 1] > vknots[m2]))
        return GetSurfaceDomain(u, v);
    double* d[2] = {u, v};
    const UtDoubleArray* knots[2] = {&uknots, &vknots};
    const int first[2] = {m1, m2}, last[2] = {k1 + 1, k2 + 1};
    for (int dir = 0; dir < 2; ++dir) {
        const UtDoubleArray& k = *knots[dir];
        const double period = k[last[dir]] - k[first[dir]];
        // The window start lies within the knots' span and the shift carries it to where the
        // curves are. With knots spanning 0 to 1, start 0.5 and shift 1 give the domain 1.5 to
        // 2.5.
        const double start = window_set[dir] ? window_start[dir] + window_shift[dir] : k[first[dir]];
        d[dir][0] = start;
        d[dir][1] = start + period;
    }
    return 0;
}

// Lists the knot intervals in the order the patch set runs through them. With spans cut at 0,
// 0.25, 0.5, 0.75 and 1 and a window start of 0.6, the pieces are 0.6-0.75, 0.75-1, 0-0.25,
// 0.25-0.5 and 0.5-0.6. The values stay in the knots' span; the shift by whole periods appears
// only in GetPatchDomain.
std::vector<IgPatchPiece> IgRationalBSplineSurface::patchPieces(int direction) const
{
    const UtDoubleArray& k = direction == 0 ? uknots : vknots;
    const int M = direction == 0 ? m1 : m2, K = direction == 0 ? k1 : k2;
    std::vector<IgPatchPiece> whole, pieces;
    if (M < 0 || K < M || k.arraySize() < K + M + 2)
        return pieces;
    // Repeated knots give empty spans, which are left out, but a still counts them, so span keeps
    // pointing at the right knots and control points.
    for (int a = 0; a <= K - M; ++a)
        if (k[a + M + 1] > k[a + M])
            whole.push_back({a, k[a + M], k[a + M + 1]});
    if (!window_set[direction] || whole.empty())
        return whole;
    // From the window's start once round: the rest of the span it lies in, the spans after
    // it, those before it a period on, and the part of its span before the start.
    const double start = window_start[direction];
    std::size_t r = 0;
    // A start equal to a span's end belongs to the next span. The search stops at the last span at
    // the latest, so r stays a valid index.
    while (r + 1 < whole.size() && !(start < whole[r].to))
        ++r;
    // When the start falls on a knot nothing is cut, and the number of pieces equals the number of
    // spans.
    const bool split = start > whole[r].from;
    pieces.push_back({whole[r].span, split ? start : whole[r].from, whole[r].to});
    for (std::size_t i = r + 1; i < whole.size(); ++i)
        pieces.push_back(whole[i]);
    for (std::size_t i = 0; i < r; ++i)
        pieces.push_back(whole[i]);
    if (split)
        pieces.push_back({whole[r].span, whole[r].from, start});
    return pieces;
}

void IgRationalBSplineSurface::fitPeriodicWindow(const double* box)
{
    const bool periodic[2] = {prop4 == 1, prop5 == 1};
    const UtDoubleArray* knots[2] = {&uknots, &vknots};
    const int M[2] = {m1, m2}, K[2] = {k1, k2};
    for (int dir = 0; dir < 2; ++dir) {
        // Cleared before the tests, so a direction that is skipped below runs over its plain span
        // and keeps nothing from an earlier call.
        window_set[dir] = false;
        window_start[dir] = 0.0;
        window_shift[dir] = 0.0;
        const UtDoubleArray& k = *knots[dir];
        if (!periodic[dir] || M[dir] < 0 || K[dir] < M[dir] || k.arraySize() < K[dir] + M[dir] + 2)
            continue;
        const double d0 = k[M[dir]], d1 = k[K[dir] + 1], period = d1 - d0;
        const double lo = box[dir], hi = box[dir + 2];
        if (!(period > 0.0) || !std::isfinite(lo) || !std::isfinite(hi))
            continue;
        // Writers' curves overshoot the seam a little; far less than the 1 % the mapping onto
        // the unit square lets pass.
        const double eps = 1e-3 * period;
        // No window is needed when the curves already lie in the span, and none can help when they
        // are longer than one period.
        if ((lo >= d0 - eps && hi <= d1 + eps) || hi - lo > period + eps)
            continue;
        // With a span of 0 to 1 and curves from 1.7 to 2.2, turns is 1 and the curves move to 0.7
        // to 1.2. Adding eps puts a start of 1.9995 in turn 2 rather than at the far end of turn
        // 1; the max below then lifts the resulting -0.0005 to 0.
        const double turns = std::floor((lo - d0 + eps) / period);
        if (!(std::abs(turns) < 1e6))
            continue;
        const double from = std::max(d0, lo - turns * period), to = hi - turns * period;
        // The window starts at the last knot at or before the curves when it still reaches
        // their end, else at their start, cutting that span in two.
        double start = from;
        // The knots ascend, so the last match wins. For curves at 0.7 to 1.2 and knots 0.25 apart,
        // 0.5 is chosen because 0.5 + 1 reaches past 1.2. For curves at 0.7 to 1.65 that knot
        // falls short, and the start stays at 0.7.
        for (int a = 0; a <= K[dir] - M[dir]; ++a) {
            const double knot = k[a + M[dir]];
            if (k[a + M[dir] + 1] > knot && knot <= from + eps && knot + period >= to - eps)
                start = knot;
        }
        // A start this close to the end of the span would leave only a sliver before the wrap, so
        // the direction keeps its plain span.
        if (start >= d1 - eps)
            continue;
        window_set[dir] = true;
        window_start[dir] = start;
        window_shift[dir] = turns * period;
    }
}

SgBezierSurface* IgRationalBSplineSurface::getBezierPatch()
{
    // A written range narrower than 1e-6 in either direction gives null without setting
    // last_error.
    if (std::abs(u1 - u0) < 1e-6 || std::abs(v1 - v0) < 1e-6)
        return nullptr;
    SgBezierSurface* patch = SgBezierSurface::nurbs2bezier(this);
    if (!patch)
        last_error = SgBezierSurface::getLastErrorStatic();
    return patch;
}

// --- 140 -------------------------------------------------------------------------------------

IgOffsetSurface::IgOffsetSurface(Directory* entry) : IgEntity(entry) { }

IgEntity* IgOffsetSurface::craeteInstance(Directory* entry)
{
    return new IgOffsetSurface(entry);
}

int IgOffsetSurface::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(140))
        return -2;
    for (double& v : indicator)
        v = in.real();
    distance = in.real();
    base_surface = in.integer();
    return 0;
}

IgEntity* IgOffsetSurface::GetBaseSurface() const
{
    return base_surface == 0 ? nullptr : createInstanceFromDirectorySequence(base_surface);
}

SgBezierSurface* IgOffsetSurface::getBezierPatch()
{
    // An offset surface may name another offset surface as its base, and such a chain can lead
    // back to itself. The guard on this directory number ends that recursion with null, so it must
    // stay in scope until the base's patch is made.
    IgReferenceGuard guard(directorySequenceNumber());
    if (!guard.entered())
        return nullptr;
    SgHeld<IgEntity> base(GetBaseSurface());
    return base ? base->getBezierPatch() : nullptr;
}

SgBezierSurface* IgOffsetSurface::getOffsetBezierPatch()
{
    SgBezierSurface* patch = getBezierPatch();
    if (!patch)
        return nullptr;
    SgBezierSurface* moved = patch->offset(distance, 0.01);
    // If the offset fails, the caller gets the base patch at its original place instead of null.
    if (!moved)
        return patch;
    // The base patch is no longer needed once moved exists; taking and dropping a reference
    // releases it unless something else holds one.
    patch->ref();
    patch->unref();
    return moved;
}
