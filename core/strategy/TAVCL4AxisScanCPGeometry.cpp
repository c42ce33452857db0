// Rotary-axis scan geometry: 4-axis conversions, turning the model into the contact kernel,
// projecting sampling lines, trimming at height limits, crossings and look-ups in passes.
#include "core/strategy/TAVCL4AxisScanCP.h"

#include "core/engine/IofContactPoint.h"
#include "core/engine/IofPoint.h"
#include "core/engine/IofTargetShape.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/RotaryStripIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <numbers>
#include <unordered_map>

namespace {

// Height tolerance of the crossings with a height limit.
constexpr double kCrossTolMm = 0.0001;
// Turn test of the projection: the pass is nearly straight at a point when the two directions
// from it are within about 8 degrees of opposite.
constexpr double kStraightCos = -0.9903;

// An X and an angle, by their bits: the exact height there is the same for every line that
// asks.
struct TurnedKey {
    std::uint64_t x = 0;
    std::uint64_t angle = 0;
    bool operator==(const TurnedKey&) const = default;
};

struct TurnedKeyHash {
    std::size_t operator()(const TurnedKey& k) const noexcept
    {
        return std::hash<std::uint64_t>()(k.x * 0x9e3779b97f4a7c15ULL ^ k.angle);
    }
};

double heightOf(const TPMVec3D& p, bool useH)
{
    return useH ? p.y : p.z;
}

void setHeight(TPMVec3D& p, bool useH, double h)
{
    if (useH)
        p.y = h;
    else
        p.z = h;
}

// The common form of TrimUpperZ and TrimUpperZXZA.
void trimUpper(double upper, double escape, TPMPntsLine& line, bool useH)
{
    const int n = line.GetSize();
    if (n == 0)
        return;
    TPMPntsLine out;
    auto lifted = [&](TPMVec3D q) {
        if (heightOf(q, useH) > upper)
            setHeight(q, useH, escape);
        return q;
    };
    for (int i = 0; i + 1 < n; ++i) {
        const TPMVec3D& q0 = line[i];
        const TPMVec3D& q1 = line[i + 1];
        out.AddPoint(lifted(q0));
        const double h0 = heightOf(q0, useH), h1 = heightOf(q1, useH);
        if (TAVCL4AxisScanCP::CheckCrossPointByZPlane(upper, h0, h1, 1e-6) && std::fabs(h0 - h1) > kCrossTolMm) {
            TPMVec3D x;
            if (useH)
                (void)TAVCL4AxisScanCP::GetCrossPointAtoB(upper, q0, q1, x);
            else
                x = TAVCL4AxisScanCP::GetCrossPointByZPlane(upper, q0, q1);
            TPMVec3D high = x;
            setHeight(high, useH, escape);
            if (h0 > upper) {
                out.AddPoint(high);
                out.AddPoint(x);
            } else {
                out.AddPoint(x);
                out.AddPoint(high);
            }
        }
    }
    out.AddPoint(lifted(line[n - 1]));
    const double limit = upper + 1e-6;
    int first = 0, last = out.GetSize() - 1;
    while (first <= last && !(heightOf(out[first], useH) < limit))
        ++first;
    while (last >= first && !(heightOf(out[last], useH) < limit))
        --last;
    if (last - first < 1) {
        line.Clear();
        return;
    }
    TPMPntsLine kept;
    kept.Copy(out, first, last);
    line = kept;
}

} // namespace

TPMVec3D TAVCL4AxisScanCP::Conv4AxisPos(const TPMVec3D& p)
{
    return TPMVec3D(p.x, p.y * std::sin(p.z), p.y * std::cos(p.z));
}

TPMVec3D TAVCL4AxisScanCP::Set4AxisPos(const TPMVec3D& p, const double& angle)
{
    return TPMVec3D(p.x, p.z, angle);
}

void TAVCL4AxisScanCP::Conv4AxisInfo(const TPMVec3D& p, double& radius, double& x, TPMVec3D& dir)
{
    x = p.x;
    radius = 0.0;
    (void)TPMVec3D(0.0, p.y, p.z).GetUnitVec(dir, &radius);
}

void TAVCL4AxisScanCP::RotateTriangle(const TPMTrsf& trsf, TPMTriangle& triangle)
{
    for (int k = 0; k < 3; ++k) {
        TPMVec3D& v = triangle.GetVtx(k);
        const double y = v.y, z = v.z;
        v.y = trsf.GetY().y * y + trsf.GetZ().y * z;
        v.z = trsf.GetY().z * y + trsf.GetZ().z * z;
    }
}

void TAVCL4AxisScanCP::GetModelR(double& rMin, double& rMax)
{
    rMin = 9.999e9;
    rMax = 0.0;
    if (m_pTargetModel)
        GetModelR(*m_pTargetModel, rMin, rMax);
}

void TAVCL4AxisScanCP::GetModelR(const TAVTriModel& model, double& rMin, double& rMax)
{
    rMin = 9.999e9;
    rMax = 0.0;
    for (int s = 0; s < model.GetSurfaceNumber(); ++s)
        for (const TPMTriangle& t : model.GetSurface(s).GetTriangles())
            for (int k = 0; k < 3; ++k) {
                const double r = std::sqrt(t.GetVtx(k).y * t.GetVtx(k).y + t.GetVtx(k).z * t.GetVtx(k).z);
                rMin = std::min(rMin, r);
                rMax = std::max(rMax, r);
            }
}

namespace {

// The triangles of `model` whose X extent meets `range`, surface by surface.
void rangeModel(const TAVTriModel& model, const TPMMinMax& range, TAVTriModel& out)
{
    out.Clear();
    for (int s = 0; s < model.GetSurfaceNumber(); ++s) {
        const TAVTriSurface& surface = model.GetSurface(s);
        if (range.GetMin() > surface.GetMinMax().max.x || range.GetMax() < surface.GetMinMax().min.x)
            continue;
        TAVTriSurface kept;
        for (const TPMTriangle& t : surface.GetTriangles()) {
            const double x0 = std::min({t.V0.x, t.V1.x, t.V2.x}), x1 = std::max({t.V0.x, t.V1.x, t.V2.x});
            if (range.GetMin() <= x1 && range.GetMax() >= x0)
                kept.AddTriangle(t);
        }
        if (kept.GetTriNumber() > 0)
            out.AddTriSurface(kept);
    }
    out.Setting();
}

} // namespace

bool TAVCL4AxisScanCP::GetRangeModel(const TPMMinMax& range, TAVTriModel& out)
{
    out.Clear();
    if (!m_pTargetModel)
        return false;
    rangeModel(*m_pTargetModel, range, out);
    return out.GetSurfaceNumber() > 0;
}

bool TAVCL4AxisScanCP::SettingModel(const TPMBox3D& box, const TPMTrsf& trsf, const TAVTriModel* model)
{
    PrepareStripIndex(box, model);
    if (!SettingModelOn(m_context, box, trsf, model)) {
        m_kernelFailed = true;
        return false;
    }
    return true;
}

bool TAVCL4AxisScanCP::SettingModelOn(ScanContext& ctx, const TPMBox3D& box, const TPMTrsf& trsf,
                                      const TAVTriModel* model) const
{
    const TAVTriModel* m = model ? model : m_pTargetModel.get();
    if (!m)
        return false;
    const double floor = HeightFloor();
    const RotaryStripIndex* index = nullptr;
    if (m_useStripIndex)
        for (const auto& candidate : m_stripIndexes)
            if (candidate->IsFor(m, box, floor))
                index = candidate.get();
    return SettingModelWith(ctx, box, trsf, *m, index);
}

bool TAVCL4AxisScanCP::SettingModelWith(ScanContext& ctx, const TPMBox3D& box, const TPMTrsf& trsf,
                                        const TAVTriModel& model, const RotaryStripIndex* index) const
{
    const TAVTriModel* m = &model;
    const double floor = HeightFloor();
    ctx.records.clear();
    if (!ctx.shape)
        ctx.shape = std::make_unique<IofTargetShape>();
    // Where the shape merges the same corners at every turn, it is built from the index's
    // vertex numbers instead of searching for the shared vertices.
    int kept = 0;
    if (index && index->NumbersMergeAs(ctx.shape->m_dPointTol)) {
        ctx.ids.clear();
        kept = index->CollectTurned(trsf, ctx.records, ctx.ids, ctx.candidates);
        (void)ctx.shape->SetShapeInRangeNumbered(ctx.records.data(), ctx.ids.data(), kept * 3, index->VertexCount());
    } else {
        kept = index ? index->CollectTurned(trsf, ctx.records, ctx.candidates)
                     : RotaryStripIndex::CollectTurnedPlain(*m, trsf, box, floor, ctx.records);
        (void)ctx.shape->SetShapeInRange(ctx.records.data(), kept * 3);
    }
    // The shape leaves out as faces the triangles that stand upright under the tool, but keeps
    // the sides of theirs that hold it where no face does (an open rim, the top of a sheet seen
    // edge-on), so a strip of upright faces alone may still have edges to touch. Only a strip
    // whose upright faces give none (every side plumb, or inside or under a wall) has no mesh
    // and nothing to touch, as an empty strip has not.
    ctx.hasTriangles = kept > 0 && ctx.shape->m_pMeshList != nullptr && ctx.shape->m_pMeshList->count > 0;
    if (!ctx.contact)
        ctx.contact = std::make_unique<IofContactPoint>();
    ctx.contact->m_pTarget = ctx.shape.get();
    ctx.contact->m_dFloorZ = ctx.shape->m_box[2];

    int status = 0;
    if (IsTipTaper()) {
        const PmToolTaper& t = m_BaseTool.GetToolTaper();
        double zmin = 0.0, zmax = 0.0;
        for (std::size_t k = 2; k < ctx.records.size(); k += 3) {
            zmin = k == 2 ? ctx.records[k] : std::min(zmin, ctx.records[k]);
            zmax = k == 2 ? ctx.records[k] : std::max(zmax, ctx.records[k]);
        }
        const double h = (zmax - zmin) + 0.1;
        const int kind = h < t.length ? 2 : 1;
        const double last = h < t.length ? h : 2.0 * t.upperRad;
        status = ctx.contact->SetTool(2.0 * t.lowerRad, 0.0, GetMgn(), kind,
                                      std::atan((t.upperRad - t.lowerRad) / t.length), last);
    } else {
        status = ctx.contact->SetTool(m_BaseTool.GetTipDia(), m_BaseTool.GetTipCornerRad(), GetMgn(), 0, 0.0, 0.0);
    }
    // A refused tool would make every query miss and every pass drop to the end height.
    return status >= 0;
}

bool TAVCL4AxisScanCP::SetQueryBox(ScanContext& ctx, const double box[6]) const
{
    if (!ctx.hasTriangles)
        return true;
    // 1: no face in the region, every query then misses.
    return ctx.contact->SetTargetFig(box, true) >= 0;
}

bool TAVCL4AxisScanCP::ProjectPoint(ScanContext& ctx, double x, double y, double& z) const
{
    const double corner = m_BaseTool.GetTipCornerRad();
    IofPoint3d q{x, y, 0.0};
    // The plain form queries every point afresh; otherwise a query starts from the element
    // that gave the last height.
    int status = 1;
    if (ctx.hasTriangles)
        status = m_useStripIndex ? ctx.contact->GetContactZNear(q, ctx.hint) : ctx.contact->GetContactZ(q);
    if (status < 0)
        return false;
    const double height = status == 0 ? q.z : GetEndHeight() + corner;
    z = height - corner;
    return true;
}

void TAVCL4AxisScanCP::CalcProjctionDirXLine(const TPMPntsLine& line, double pitch, TPMPntsLineGroup& group,
                                             bool& reduce, bool trimUpper)
{
    group.Clear();
    TPMPntsLine out;
    if (!ProjectLineOn(m_context, line, pitch, out, reduce, trimUpper))
        m_kernelFailed = true;
    group.AddElm(out);
}

bool TAVCL4AxisScanCP::ProjectLineOn(ScanContext& ctx, const TPMPntsLine& line, double pitch, TPMPntsLine& s,
                                     bool reduce, bool trimUpper, bool rough, bool refine) const
{
    s.Clear();
    if (line.IsEmpty())
        return true;
    const double fine = rough ? pitch / 10.0 : pitch / 20.0;
    const TPMVec3D first = line.GetFirst(), last = line.GetLast();
    const double box[6] = {first.x - 0.01, first.y - 0.01, first.z - 0.01, last.x + 0.01, last.y + 0.01, last.z + 0.01};
    if (!SetQueryBox(ctx, box))
        return false;
    for (int i = 0; i < line.GetSize(); ++i) {
        const TPMVec3D& pi = line[i];
        TPMVec3D v(pi.x, pi.y, 0.0);
        if (!ProjectPoint(ctx, pi.x, pi.y, v.z))
            return false;
        const int n = s.GetSize();
        if (n == 0) {
            s.AddPoint(v);
            continue;
        }
        const TPMVec3D l = s[n - 1];
        const bool small = std::fabs(l.z - v.z) <= pitch;
        if (small && (rough || n <= 3 || CheckAngle(s[n - 2], l, v, kStraightCos))) {
            s.AddPoint(v);
            continue;
        }
        TPMPntsLine r(TPMVec3D(l.x, l.y, 0.0), TPMVec3D(pi.x, pi.y, 0.0));
        r.InsertConstPitch(fine);
        const int lastJ = r.GetSize() - 1;
        for (int j = 1; j <= lastJ; ++j) {
            TPMVec3D result = v;
            if (j != lastJ) {
                result = TPMVec3D(r[j].x, r[j].y, 0.0);
                if (!ProjectPoint(ctx, result.x, result.y, result.z))
                    return false;
            }
            s.AddPoint(result);
            if (j >= 2 && j != lastJ && std::fabs(v.z - result.z) < std::fabs(v.x - result.x) &&
                (rough || CheckAngle(s[s.GetSize() - 2], result, v, kStraightCos))) {
                s.AddPoint(v);
                break;
            }
        }
    }
    const double end = GetEndHeight();
    if (!s.IsEmpty() && s.GetMin(2) < end) {
        TrimLowerZElm(end, s);
        if (std::fabs(s.GetFirst().x - GetXMinRange()) > 1e-7)
            s.InsertFirst(TPMVec3D(GetXMinRange(), s.GetFirst().y, s.GetFirst().z));
        if (std::fabs(s.GetLast().x - GetXMaxRange()) > 1e-7)
            s.AddPoint(GetXMaxRange(), s.GetLast().y, s.GetLast().z);
        // The line was cut onto the end height where its chords cross it: beside a cliff near
        // the axis such a point lies under the surface, free for the ball but not for the tool
        // above it, and the short rise from there onto the cliff cuts its edge. The point goes up
        // onto the surface and the foot of the cliff goes in, as the roughing's level cuts have
        // it (the roughing does this for all its levels afterwards).
        if (refine && !rough && !RefineLevelCrossings(ctx, s, {end}))
            return false;
    }
    if (trimUpper && !rough)
        TrimUpperZ(GetStartHeight(), GetFromPoint().y, s);
    if (!s.IsEmpty() && reduce)
        s.RureziionByTol(m_RureziionTol);
    if (refine)
        return RefineAlongX(ctx, s, trimUpper && !rough ? GetStartHeight() : HUGE_VAL);
    return true;
}

rotaryrefine::Limits TAVCL4AxisScanCP::RefineLimits() const
{
    rotaryrefine::Limits limits;
    limits.tolMm = kRefineTolMm;
    const double corner = m_BaseTool.GetTipCornerRad();
    const bool ball = !IsTipTaper() && corner >= m_BaseTool.GetTipDia() * 0.5 - 1e-4;
    const double grown = corner + std::max(GetMgn(), 0.0);
    limits.ballMm = ball ? grown : 0.0;
    // Between samples a piece may bend as much as a ball of the corner's radius, or of half a
    // millimetre for a sharper corner.
    limits.pieceMm = std::sqrt(8.0 * std::max(grown, 0.5) * limits.tolMm);
    return limits;
}

bool TAVCL4AxisScanCP::RefineAlongX(ScanContext& ctx, TPMPntsLine& line, double upper) const
{
    const int n = line.GetSize();
    if (n < 2)
        return true;
    const rotaryrefine::Limits limits = RefineLimits();
    const double end = GetEndHeight();
    const double lifted = upper + 1e-6;
    const auto lerp = [](const TPMVec3D& a, const TPMVec3D& b, double t) { return a + (b - a) * t; };
    const auto exact = [&](const TPMVec3D& a, const TPMVec3D& b, double t, TPMVec3D& e) {
        e = lerp(a, b, t);
        if (!ProjectPoint(ctx, e.x, e.y, e.z))
            return false;
        e.z = std::min(std::max(e.z, end), upper);
        return true;
    };
    const auto length = [](const TPMVec3D& a, const TPMVec3D& b) { return a.Dist(b); };
    const auto extent = [](const TPMVec3D& a, const TPMVec3D& b) { return std::fabs(b.x - a.x); };
    TPMPntsLine out;
    out.Reserve(n);
    out.AddPoint(line[0]);
    for (int i = 0; i + 1 < n; ++i) {
        const TPMVec3D& a = line[i];
        const TPMVec3D& b = line[i + 1];
        if (a.z <= lifted && b.z <= lifted &&
            !rotaryrefine::refineMove(a, b, limits, 2, lerp, exact, length, extent, out))
            return false;
        out.AddPoint(b);
    }
    if (out.GetSize() != n)
        line = out;
    return true;
}

bool TAVCL4AxisScanCP::RefineLevelCrossings(ScanContext& ctx, TPMPntsLine& line,
                                            const std::vector<double>& levels) const
{
    const int n = line.GetSize();
    if (n < 2 || levels.empty())
        return true;
    const double end = GetEndHeight();
    const auto exactAt = [&](double x, double y, double& z) {
        if (!ProjectPoint(ctx, x, y, z))
            return false;
        z = std::max(z, end);
        return true;
    };
    constexpr int kMaxDepth = 24;
    constexpr int kHalvings = 48;
    // Halved to 0.001 across: a move between two free points narrower than that goes in by
    // less (its points are within that of its lower end raised), and a point much nearer a
    // cliff's foot stands where the surface is all but upright.
    constexpr double kNarrowMm = 0.001;
    constexpr double kSameMm = 1e-9;
    // Halves out the place between `over` (the surface more than the tolerance over `level`)
    // and `down` (not) where the surface comes down to the level: both sides of it come back.
    const auto comeDown = [&](TPMVec3D& over, TPMVec3D& down, double level) {
        for (int k = 0; k < kHalvings && std::fabs(over.x - down.x) > kNarrowMm; ++k) {
            TPMVec3D m = (over + down) * 0.5;
            if (!exactAt(m.x, m.y, m.z))
                return false;
            (m.z - level > kRefineTolMm ? over : down) = m;
        }
        return true;
    };
    const auto put = [&](TPMPntsLine& out, const TPMVec3D& q, const TPMVec3D& next) {
        if (!q.IsEqual(out.GetLast(), kSameMm) && !q.IsEqual(next, kSameMm))
            out.AddPoint(q);
    };
    // Where the surface stands above a level at the chord's crossing of it, the exact point
    // there goes in with the two sides of the place between it and the chord's lower end where
    // the surface comes down to the level, so that the chord on to the lower end crosses the
    // level where the surface does. The chords left are looked at again.
    const std::function<bool(const TPMVec3D&, const TPMVec3D&, int, TPMPntsLine&)> refine =
        [&](const TPMVec3D& a, const TPMVec3D& b, int depth, TPMPntsLine& out) {
            if (depth >= kMaxDepth || std::fabs(b.x - a.x) <= kNarrowMm)
                return true;
            const double lo = std::min(a.z, b.z), hi = std::max(a.z, b.z);
            for (const double level : levels) {
                if (!(level > lo + kCrossTolMm && level < hi - kCrossTolMm))
                    continue;
                TPMVec3D e = GetCrossPointByZPlane(level, a, b);
                if (!exactAt(e.x, e.y, e.z))
                    return false;
                if (e.z - level <= kRefineTolMm)
                    continue;
                const bool fallsToB = b.z < a.z;
                TPMVec3D over = e, down = fallsToB ? b : a;
                if (!comeDown(over, down, level))
                    return false;
                // In the line's order: the crossing, the side over the level, the side at it
                // when the line falls; the other way round when it rises.
                const TPMVec3D& first = fallsToB ? e : down;
                const TPMVec3D& last = fallsToB ? down : e;
                if (!refine(a, first, depth + 1, out))
                    return false;
                put(out, first, b);
                put(out, over, b);
                put(out, last, b);
                return refine(last, b, depth + 1, out);
            }
            return true;
        };
    // A point the line was cut onto a level at (its own ends at the end height) that lies under
    // the surface goes up onto it, and along the level from there the place where the surface
    // comes down to the level is halved out.
    TPMPntsLine work = line;
    std::vector<double> raisedFrom(static_cast<std::size_t>(n), HUGE_VAL);
    for (int k = 0; k < n; ++k)
        for (const double level : levels) {
            if (std::fabs(work[k].z - level) >= kCrossTolMm)
                continue;
            double z = 0.0;
            if (!exactAt(work[k].x, work[k].y, z))
                return false;
            if (z - level > kRefineTolMm) {
                work[k].z = z;
                raisedFrom[static_cast<std::size_t>(k)] = level;
            }
            break;
        }
    TPMPntsLine out;
    out.Reserve(n);
    out.AddPoint(work[0]);
    for (int i = 0; i + 1 < n; ++i) {
        const TPMVec3D& a = work[i];
        const TPMVec3D& b = work[i + 1];
        const double fromA = raisedFrom[static_cast<std::size_t>(i)];
        const double fromB = raisedFrom[static_cast<std::size_t>(i) + 1];
        const bool aOnly =
            fromA != HUGE_VAL && fromB == HUGE_VAL && std::fabs(b.z - fromA) < kCrossTolMm; // EXACT: unset
        const bool bOnly =
            fromB != HUGE_VAL && fromA == HUGE_VAL && std::fabs(a.z - fromB) < kCrossTolMm; // EXACT: unset
        if (aOnly || bOnly) {
            TPMVec3D over = aOnly ? a : b, down = aOnly ? b : a;
            if (!comeDown(over, down, aOnly ? fromA : fromB))
                return false;
            put(out, aOnly ? over : down, b);
            put(out, aOnly ? down : over, b);
        } else if (!refine(a, b, 0, out)) {
            return false;
        }
        out.AddPoint(b);
    }
    line = out;
    return true;
}

bool TAVCL4AxisScanCP::RefineAroundAxis(const std::vector<TPMPntsLine*>& lines, const std::vector<double>& floors,
                                        double margin, bool raisePoints, const std::vector<KnownHeight>& known)
{
    if (!m_pTargetModel)
        return false;
    // One strip of the model about each X, with its own candidate index, serves every line
    // there. An exact height is the turned strip's at one X and angle, whichever line asks: the
    // passes of a roughing's levels share their X and their angles, and most of their samples
    // too, so each height is found once, by turning the strip, and kept for the others.
    struct Slab {
        double x = 0.0;
        TPMBox3D box;
        TAVTriModel model;
        std::unique_ptr<RotaryStripIndex> index;
        std::mutex mutex;
        std::unordered_map<TurnedKey, double, TurnedKeyHash> heights;
    };
    std::vector<double> xs;
    for (const TPMPntsLine* line : lines)
        if (line->GetSize() >= 2)
            xs.push_back(line->GetFirst().x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Slab> slabs(xs.size());
    const double floor = HeightFloor();
    const TAVTriModel& whole = *m_pTargetModel;
    if (!RunOnContexts(static_cast<int>(xs.size()), [&](ScanContext&, int k) {
            Slab& slab = slabs[static_cast<std::size_t>(k)];
            slab.x = xs[static_cast<std::size_t>(k)];
            const TPMVec3D at(slab.x, 0.0, 0.0);
            slab.box = TPMBox3D(at, at);
            slab.box.Offset2D(margin);
            rangeModel(whole, TPMMinMax(slab.box.min.x - 0.5, slab.box.max.x + 0.5), slab.model);
            if (m_useStripIndex && slab.model.GetSurfaceNumber() > 0)
                slab.index = std::make_unique<RotaryStripIndex>(slab.model, slab.box, floor);
            return true;
        }))
        return false;
    if (m_reuseTurnedHeights)
        for (const KnownHeight& h : known) {
            const auto found = std::lower_bound(xs.begin(), xs.end(), h.x);
            if (found != xs.end() && *found == h.x) // EXACT: the X of a line
                slabs[static_cast<std::size_t>(found - xs.begin())].heights.emplace(
                    TurnedKey{std::bit_cast<std::uint64_t>(h.x), std::bit_cast<std::uint64_t>(h.angleRad)}, h.z);
        }

    const rotaryrefine::Limits limits = RefineLimits();
    const double corner = m_BaseTool.GetTipCornerRad();
    const auto lerp = [](const TPMVec3D& a, const TPMVec3D& b, double t) { return a + (b - a) * t; };
    // The centre's path: its chord, lengthened so that the chord's depth covers the bulge of
    // the spiral beside it.
    const auto length = [&](const TPMVec3D& a, const TPMVec3D& b) {
        const double r0 = a.y + corner, r1 = b.y + corner;
        const TPMVec3D p0(0.0, r0 * std::sin(a.z), r0 * std::cos(a.z));
        const TPMVec3D p1(0.0, r1 * std::sin(b.z), r1 * std::cos(b.z));
        const double rm = (r0 + r1) * 0.5, am = (a.z + b.z) * 0.5;
        const double bulge = TPMVec3D(0.0, rm * std::sin(am), rm * std::cos(am)).Dist((p0 + p1) * 0.5);
        const double chord = std::hypot(b.x - a.x, p0.Dist(p1));
        const double r = limits.ballMm > 0.0 ? limits.ballMm : 0.5;
        return std::sqrt(chord * chord + 8.0 * r * bulge);
    };
    const auto extent = [&](const TPMVec3D& a, const TPMVec3D& b) {
        return std::max(a.y, b.y) + corner > 0.0 ? (std::max(a.y, b.y) + corner) * std::fabs(b.z - a.z) : 0.0;
    };
    return RunOnContexts(static_cast<int>(lines.size()), [&](ScanContext& ctx, int i) {
        TPMPntsLine& line = *lines[static_cast<std::size_t>(i)];
        const int n = line.GetSize();
        if (n < 2)
            return true;
        const auto found = std::lower_bound(xs.begin(), xs.end(), line.GetFirst().x);
        Slab& slab = slabs[static_cast<std::size_t>(found - xs.begin())];
        const double lineFloor = floors[static_cast<std::size_t>(i)];
        // The tool-tip height at X and angle A of the strip turned by A.
        const auto turnedHeight = [&](double x, double angle, double& z) {
            const TurnedKey key{std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(angle)};
            if (m_reuseTurnedHeights) {
                const std::lock_guard lock(slab.mutex);
                if (const auto kept = slab.heights.find(key); kept != slab.heights.end()) {
                    z = kept->second;
                    return true;
                }
            }
            TPMTrsf trsf;
            (void)trsf.MakeRotate(TPMVec3D(1.0, 0.0, 0.0), angle);
            const double box[6] = {x - 0.01, -0.01, -0.01, x + 0.01, 0.01, 0.01};
            if (!SettingModelWith(ctx, slab.box, trsf, slab.model, slab.index.get()) || !SetQueryBox(ctx, box) ||
                !ProjectPoint(ctx, x, 0.0, z))
                return false;
            if (m_reuseTurnedHeights) {
                const std::lock_guard lock(slab.mutex);
                slab.heights.emplace(key, z);
            }
            return true;
        };
        const auto exact = [&](const TPMVec3D& a, const TPMVec3D& b, double t, TPMVec3D& e) {
            e = lerp(a, b, t);
            if (slab.model.GetSurfaceNumber() == 0) {
                e.y = std::max(GetEndHeight(), lineFloor);
                return true;
            }
            double z = 0.0;
            if (!turnedHeight(e.x, e.z, z))
                return false;
            e.y = std::max({z, GetEndHeight(), lineFloor});
            return true;
        };
        if (raisePoints)
            for (int k = 0; k < n; ++k) {
                TPMVec3D e;
                if (!exact(line[k], line[k], 0.0, e))
                    return false;
                if (e.y - line[k].y > limits.tolMm)
                    line[k].y = e.y;
            }
        TPMPntsLine out;
        out.Reserve(n);
        out.AddPoint(line[0]);
        for (int k = 0; k + 1 < n; ++k) {
            if (!rotaryrefine::refineMove(line[k], line[k + 1], limits, 1, lerp, exact, length, extent, out))
                return false;
            out.AddPoint(line[k + 1]);
        }
        if (out.GetSize() != n)
            line = out;
        return true;
    });
}

bool TAVCL4AxisScanCP::CalcProjctionPos(const TPMVec3D& position, TPMVec3D& out)
{
    if (!ProjectPosOn(m_context, position, out)) {
        m_kernelFailed = true;
        return false;
    }
    return true;
}

bool TAVCL4AxisScanCP::ProjectPosOn(ScanContext& ctx, const TPMVec3D& p, TPMVec3D& out) const
{
    const double box[6] = {p.x - 0.01, p.y - 0.01, p.z - 0.01, p.x + 0.01, p.y + 0.01, p.z + 0.01};
    if (!SetQueryBox(ctx, box))
        return false;
    out = TPMVec3D(p.x, p.y, 0.0);
    if (!ProjectPoint(ctx, p.x, p.y, out.z))
        return false;
    out.z = std::max(out.z, GetEndHeight());
    return true;
}

void TAVCL4AxisScanCP::GetAxisZProjectPoint(const TPMVec3D& p, TPMVec3D& out)
{
    IofPoint3d q{p.x, p.y, p.z};
    const int status = m_context.hasTriangles ? m_context.contact->GetContactZ(q) : 1;
    if (status < 0)
        m_kernelFailed = true;
    out = status == 0 ? TPMVec3D(q.x, q.y, q.z) : TPMVec3D(p.x, p.y, GetEndHeight() + m_BaseTool.GetTipCornerRad());
}

void TAVCL4AxisScanCP::SplitAtHeight(double h, const TPMPntsLine& in, TPMPntsLineGroup& pieces)
{
    pieces.Clear();
    const int n = in.GetSize();
    if (n == 0)
        return;
    auto near = [&](double z) { return std::fabs(z - h) < kCrossTolMm; };
    TPMPntsLine piece;
    piece.AddPoint(in[0]);
    for (int i = 0; i + 1 < n; ++i) {
        const TPMVec3D& a = in[i];
        const TPMVec3D& b = in[i + 1];
        const bool crosses = !(near(a.z) && near(b.z)) && (near(a.z) || near(b.z) || (a.z - h) * (b.z - h) < 0.0);
        if (crosses && std::fabs(a.z - b.z) > kCrossTolMm) {
            const TPMVec3D x = GetCrossPointByZPlane(h, a, b);
            piece.AddPoint(x);
            pieces.AddElm(piece);
            piece.Clear();
            piece.AddPoint(x);
        }
        piece.AddPoint(b);
    }
    pieces.AddElm(piece);
}

bool TAVCL4AxisScanCP::PieceSide(const TPMPntsLine& piece, double h, bool above)
{
    for (int i = 0; i < piece.GetSize(); ++i)
        if (std::fabs(piece[i].z - h) >= kCrossTolMm)
            return above ? piece[i].z > h : piece[i].z < h;
    return false;
}

void TAVCL4AxisScanCP::TrimLowerZElm(const double& low, const TPMPntsLine& in, TPMPntsLine& out)
{
    const int n = in.GetSize();
    TPMPntsLine result;
    TPMPntsLineGroup pieces;
    SplitAtHeight(low, in, pieces);
    for (int k = 0; k < pieces.GetSize(); ++k)
        if (PieceSide(pieces[k], low, /*above=*/true))
            result.AddPntsLine(pieces[k]);
    if (result.IsEmpty() && n > 0) {
        result.AddPoint(in[0].x, in[0].y, low);
        result.AddPoint(in[n - 1].x, in[n - 1].y, low);
    }
    out = result;
}

void TAVCL4AxisScanCP::TrimLowerZElm(const double& low, TPMPntsLine& line)
{
    TPMPntsLine out;
    TrimLowerZElm(low, line, out);
    line = out;
}

void TAVCL4AxisScanCP::TrimUpperZ(double upper, double escape, TPMPntsLine& line)
{
    trimUpper(upper, escape, line, /*useH=*/false);
}

void TAVCL4AxisScanCP::TrimUpperZXZA(double upper, double escape, TPMPntsLine& line)
{
    trimUpper(upper, escape, line, /*useH=*/true);
}

void TAVCL4AxisScanCP::DeleteUpperZBothEnd(double height, TPMPntsLine& line, bool useH)
{
    int first = 0, last = line.GetSize() - 1;
    while (first <= last && !(heightOf(line[first], useH) < height))
        ++first;
    while (last >= first && !(heightOf(line[last], useH) < height))
        --last;
    if (last - first < 1) {
        line.Clear();
        return;
    }
    if (first == 0 && last == line.GetSize() - 1)
        return;
    TPMPntsLine kept;
    kept.Copy(line, first, last);
    line = kept;
}

void TAVCL4AxisScanCP::OptimizeRapidTraverse(double height, TPMPntsLine& line)
{
    const int n = line.GetSize();
    TPMPntsLine out;
    bool changed = false;
    int i = 0;
    while (i < n) {
        if (line[i].y < height || i == 0) {
            out.AddPoint(line[i]);
            ++i;
            continue;
        }
        int j = i;
        while (j < n && !(line[j].y < height))
            ++j;
        if (j == n || !(line[i - 1].y < height)) {
            for (; i < j; ++i)
                out.AddPoint(line[i]);
            continue;
        }
        const TPMVec3D& before = line[i - 1];
        const TPMVec3D& after = line[j];
        out.AddPoint(before.x, height, before.z);
        out.AddPoint(after.x, height, after.z);
        changed = true;
        i = j;
    }
    if (changed)
        line = out;
}

bool TAVCL4AxisScanCP::CheckCrossPointByZPlane(double height, double h0, double h1, double tol)
{
    const bool near0 = std::fabs(height - h0) < tol, near1 = std::fabs(height - h1) < tol;
    if (near0 && near1)
        return false;
    if (near0)
        return true;
    return near1 || (height - h0) * (height - h1) < 0.0;
}

bool TAVCL4AxisScanCP::CheckCrossPointByZPlane(const double& height, const TPMVec3D& p0, const TPMVec3D& p1, double tol)
{
    return CheckCrossPointByZPlane(height, p0.z, p1.z, tol);
}

TPMVec3D TAVCL4AxisScanCP::GetCrossPointByZPlane(const double& height, const TPMVec3D& p0, const TPMVec3D& p1)
{
    const double t = (height - p0.z) / (p1.z - p0.z);
    return p0 + (p1 - p0) * t;
}

bool TAVCL4AxisScanCP::GetCrossPointAtoB(double radius, const TPMVec3D& p0, const TPMVec3D& p1, TPMVec3D& out)
{
    if (std::fabs(p0.y - radius) < 1e-10) {
        out = p0;
        return true;
    }
    if (std::fabs(p1.y - radius) < 1e-10) {
        out = p1;
        return true;
    }
    const double y0 = p0.y * std::sin(p0.z), z0 = p0.y * std::cos(p0.z);
    const double y1 = p1.y * std::sin(p1.z), z1 = p1.y * std::cos(p1.z);
    const double dy = y1 - y0, dz = z1 - z0;
    const double r2 = radius * radius;
    double yPlus = 0.0, zPlus = 0.0, yMinus = 0.0, zMinus = 0.0;
    // Along the chord's longer extent, the other coordinate is a linear function of it: u = c + k w.
    auto solve = [&](double w0, double u0, double dw, double du, double& wP, double& uP, double& wM, double& uM) {
        const double k = du / dw;
        const double c = u0 - k * w0;
        const double a = 1.0 + k * k, b = 2.0 * k * c, e = c * c - r2;
        const double disc = b * b - 4.0 * a * e;
        if (disc < 0.0)
            return false;
        const double root = std::sqrt(disc);
        wP = (-b + root) / (2.0 * a);
        wM = (-b - root) / (2.0 * a);
        uP = c + k * wP;
        uM = c + k * wM;
        return true;
    };
    if (!(std::fabs(dz) <= std::fabs(dy)) || dy == 0.0) {
        if (dz == 0.0 || !solve(z0, y0, dz, dy, zPlus, yPlus, zMinus, yMinus)) {
            out = p0;
            return true;
        }
    } else if (!solve(y0, z0, dy, dz, yPlus, zPlus, yMinus, zMinus)) {
        out = p0;
        return true;
    }
    const double lo = std::min(y0, y1) - 0.00001, hi = std::max(y0, y1) + 0.00001;
    double y = yMinus, z = zMinus;
    if (yPlus >= lo && yPlus <= hi) {
        y = yPlus;
        z = zPlus;
    }
    double angle = std::fabs(y) < 1e-10 ? 0.0 : std::acos(std::clamp(z / radius, -1.0, 1.0));
    if (y < 0.0)
        angle = 2.0 * std::numbers::pi - angle;
    const double a0 = p0.z, a1 = p1.z;
    if (!(a0 > 0.0 && a1 > 0.0)) {
        if (a0 < 0.0 && a1 < 0.0) {
            angle -= 2.0 * std::numbers::pi;
        } else if (angle > 0.0) {
            const double positiveEnd = std::max(a0, a1);
            if ((a0 == 0.0 && a1 < 0.0) || (a1 == 0.0 && a0 < 0.0) || (positiveEnd > 0.0 && angle > positiveEnd))
                angle -= 2.0 * std::numbers::pi;
        }
    }
    angle = std::clamp(angle, std::min(a0, a1), std::max(a0, a1));
    out = TPMVec3D(p0.x, radius, angle);
    return true;
}

bool TAVCL4AxisScanCP::CheckAngle(const TPMVec3D& p0, const TPMVec3D& p1, const TPMVec3D& p2, const double& limit)
{
    const TPMVec3D u = (p0 - p1).UnitVec();
    const TPMVec3D w = (p2 - p1).UnitVec();
    return u.Dot(w) < limit;
}

bool TAVCL4AxisScanCP::CheckPrjAngle(const TPMVec3D& p0, const TPMVec3D& p1, const TPMVec3D& p2, const double& limit)
{
    const TPMVec3D v = p1 - p0;
    const TPMVec3D foot = p0 + v * (p2 - p0).Dot(v);
    return p2.Dist2To(foot) < limit;
}

namespace {

// The segment of the first line of `group` spanning x: line index and point index, or false.
bool findSpan(double x, const TPMPntsLineGroup& group, int& lineIndex, int& pointIndex)
{
    for (int l = 0; l < group.GetSize(); ++l) {
        const TPMPntsLine& line = group[l];
        if (line.GetSize() < 1)
            continue;
        const double a = line.GetFirst().x, b = line.GetLast().x;
        if (!(std::min(a, b) <= x && x <= std::max(a, b)))
            continue;
        for (int i = 0; i + 1 < line.GetSize(); ++i)
            if (line[i].x <= x && x <= line[i + 1].x) {
                lineIndex = l;
                pointIndex = i;
                return true;
            }
        if (line.GetSize() == 1) {
            lineIndex = l;
            pointIndex = 0;
            return true;
        }
    }
    return false;
}

} // namespace

bool TAVCL4AxisScanCP::GetConstXCalcPoint(const double& x, const TPMPntsLineGroup& group, TPMVec3D& out,
                                          double /*unused*/)
{
    int l = -1, i = -1;
    if (!findSpan(x, group, l, i))
        return false;
    const TPMPntsLine& line = group[l];
    if (i + 1 >= line.GetSize()) {
        out = TPMVec3D(x, 0.0, line[i].z);
        return true;
    }
    const TPMVec3D& q0 = line[i];
    const TPMVec3D& q1 = line[i + 1];
    const double dx = q1.x - q0.x;
    out = TPMVec3D(x, 0.0, std::fabs(dx) < 1e-12 ? q0.z : q0.z + (q1.z - q0.z) * (x - q0.x) / dx);
    return true;
}

bool TAVCL4AxisScanCP::GetXPosition(double x, const TPMPntsLineGroup& group, int& lineIndex, double& fraction)
{
    lineIndex = -1;
    fraction = -1.0;
    int l = -1, i = -1;
    if (!findSpan(x, group, l, i) || i + 1 >= group[l].GetSize())
        return false;
    const TPMVec3D& q0 = group[l][i];
    const TPMVec3D& q1 = group[l][i + 1];
    if (std::fabs(q1.x - q0.x) < 1e-12)
        return false;
    lineIndex = l;
    fraction = i + (x - q0.x) / (q1.x - q0.x);
    return true;
}

bool TAVCL4AxisScanCP::GetYPosition(double angle, const TPMPntsLine& line, double& index)
{
    for (int i = 0; i < line.GetSize(); ++i)
        if (std::fabs(line[i].z - angle) < 1e-7) {
            index = i;
            return true;
        }
    return false;
}
