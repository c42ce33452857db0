// Linking of CL paths (rapid, approach and retract moves between the computed elements), and
// trimming and splitting of paths by a region outline, at a height and into Z passes.
#include "math/TPMCLPath.h"

#include "math/TPMLineGroup.h"
#include "math/TPMPntsLineGroup.h"
#include "math/TPMZMap.h"

#include <utility>
#include <vector>

namespace {

// Link codes.
constexpr int kCodeStartRapid = 400;
constexpr int kCodeApproachOverStock = 401;
constexpr int kCodeApproach = 410;
constexpr int kCodeApproachIntoStock = 411;
constexpr int kCodeEndRapid = 450;
constexpr int kCodeRetract = 451;
constexpr int kCodeRetractInStock = 460;
constexpr int kCodeLinkRapid = 500;

// Two points are apart when their squared distance exceeds this.
constexpr double kApart2 = 1e-5;

bool apart(const TPMVec3D& a, const TPMVec3D& b)
{
    return a.Dist2To(b) > kApart2;
}

// A polyline link element with the parameters of `from` and the given code.
TPMCLPathElm linkElm(const TPMCLPathElm& from, int code, const TPMVec3D& start)
{
    TPMCLPathElm e;
    e.CopyParam(from);
    e.SetPolyLineType();
    e.SetElmMode(code);
    e.AddPoint(start);
    return e;
}

// The linked path as it is assembled: the path's own elements by index, taken over only once
// the links around them are made, and the new link elements in between.
class LinkedSequence {
public:
    explicit LinkedSequence(std::size_t elements) { order_.reserve(2 * elements); }
    void keep(int index) { order_.push_back(index); }
    void add(TPMCLPathElm&& link)
    {
        links_.push_back(std::move(link));
        order_.push_back(-static_cast<int>(links_.size()));
    }
    /// The elements in order; those of `path` are moved out of it.
    TPMCLPathElmSet take(TPMCLPath& path)
    {
        TPMCLPathElmSet elms;
        elms.reserve(order_.size());
        for (const int k : order_)
            elms.push_back(k >= 0 ? std::move(path.GetElm(k)) : std::move(links_[static_cast<std::size_t>(-k - 1)]));
        return elms;
    }

private:
    std::vector<int> order_; // >= 0: the path's element; < 0: link -1 - k
    std::vector<TPMCLPathElm> links_;
};

struct Linker {
    LinkedSequence& out;
    const TPMZMap* map; // null when the map is not in use
    int approachCode;

    // Greatest surface height at (x, y), when the map answers there.
    bool top(const TPMVec3D& p, double& w) const { return map != nullptr && map->GetMaxZ(p.x, p.y, w); }

    // Approach from (P.x, P.y, t) down to P with the parameters of `elm`; split where the stock
    // begins when the map knows its top between the two.
    void approach(const TPMCLPathElm& elm, const TPMVec3D& p, double t)
    {
        TPMCLPathElm e = linkElm(elm, approachCode, TPMVec3D(p.x, p.y, t));
        double w = 0.0;
        if (top(p, w) && p.z < w && w < t) {
            const TPMVec3D knee(p.x, p.y, w);
            e.AddPoint(knee);
            out.add(std::move(e));
            e = linkElm(elm, kCodeApproachIntoStock, knee);
        }
        e.AddPoint(p);
        out.add(std::move(e));
    }
};

} // namespace

static void linkPath(TPMCLPath& path, const TPMZMap* map, double margin, bool useClearance, bool clearanceHeight,
                     bool keepAboveStart)
{
    if (path.IsEmpty())
        return;
    const TPMVec3D from = path.GetFromPoint();
    const double fixedHeight = clearanceHeight ? path.GetClearanceZ() : from.z;
    const TPMZMap* usedMap = (map != nullptr && !useClearance) ? map : nullptr;

    LinkedSequence result(static_cast<std::size_t>(path.GetSize()));
    Linker link{result, usedMap, usedMap != nullptr ? kCodeApproachOverStock : kCodeApproach};

    // Elements without points are carried over unlinked; the links join the ones with points.
    int prev = -1;
    for (int k = 0; k < path.GetSize(); ++k) {
        const TPMCLPathElm& elm = path.GetElm(k);
        if (elm.IsEmpty()) {
            result.keep(k);
            continue;
        }
        const TPMVec3D p = elm.GetFirst();
        if (prev < 0) {
            if (apart(from, p)) {
                const TPMVec3D over(p.x, p.y, from.z);
                TPMCLPathElm rapid = linkElm(elm, kCodeStartRapid, from);
                rapid.AddPoint(over);
                result.add(std::move(rapid));
                link.approach(elm, p, from.z);
            }
        } else {
            const TPMCLPathElm& before = path.GetElm(prev);
            const TPMVec3D l = before.GetLast();
            if (apart(l, p)) {
                double t = fixedHeight;
                if (usedMap != nullptr)
                    t = usedMap->GetSafetyHeightByG00(TPMVec3D(1.0, 1.0, 0.0), l, p) + margin;
                TPMCLPathElm retract = linkElm(before, kCodeRetract, l);
                double w = 0.0;
                if (link.top(l, w) && l.z < w && w < t) {
                    const TPMVec3D knee(l.x, l.y, w);
                    retract.AddPoint(knee);
                    retract.SetElmMode(kCodeRetractInStock);
                    result.add(std::move(retract));
                    retract = linkElm(elm, kCodeRetract, knee);
                }
                if (clearanceHeight && keepAboveStart && from.z > t)
                    t = from.z;
                const TPMVec3D high(l.x, l.y, t);
                retract.AddPoint(high);
                result.add(std::move(retract));
                TPMCLPathElm traverse = linkElm(before, kCodeLinkRapid, high);
                traverse.AddPoint(TPMVec3D(p.x, p.y, t));
                result.add(std::move(traverse));
                link.approach(elm, p, t);
            }
        }
        result.keep(k);
        prev = k;
    }
    if (prev >= 0) {
        const TPMCLPathElm& last = path.GetElm(prev);
        const TPMVec3D l = last.GetLast();
        if (apart(l, from)) {
            const TPMVec3D high(l.x, l.y, from.z);
            TPMCLPathElm up = linkElm(last, kCodeRetract, l);
            up.AddPoint(high);
            result.add(std::move(up));
            TPMCLPathElm back = linkElm(last, kCodeEndRapid, high);
            back.AddPoint(from);
            result.add(std::move(back));
        }
    }
    // The elements move into their linked order; the settings stay as they are.
    path.UpdatePathElem(result.take(path));
}

void TPMCLPath::OptiConect(const TPMZMap* map, double margin, bool useClearance)
{
    linkPath(*this, map, margin, useClearance, /*clearanceHeight=*/false, false);
}

void TPMCLPath::ClearanceConect(const TPMZMap* map, double margin, bool useClearance, bool keepAboveStart)
{
    linkPath(*this, map, margin, useClearance, /*clearanceHeight=*/true, keepAboveStart);
}

void TPMCLPath::SafetyConect()
{
    OptiConect(nullptr, 0.0, false);
}

namespace {

// Appends every piece as an element with the parameters of `elm`. A circle element that was cut
// into pieces no longer runs along its whole arc, so its pieces become polylines.
void addPieces(TPMCLPath& out, const TPMCLPathElm& elm, const TPMPntsLineGroup& pieces, bool whole, const TPMTrsf* back)
{
    for (int k = 0; k < pieces.GetSize(); ++k) {
        TPMCLPathElm e;
        e.CopyParam(elm);
        if (!whole && e.GetElmType() == TPMCLPathElm::kTypeCircle)
            e.SetPolyLineType();
        e.SetPolyLine(pieces[k]);
        if (back != nullptr)
            e.Transform(*back);
        out.AddElm(std::move(e));
    }
}

// The point of the arc's circle nearest to `p`: `p` taken into the arc's plane and out to the
// radius. A point at the centre stays as it is.
TPMVec3D ontoCircle(const TPMCircleInfo& arc, const TPMVec3D& p)
{
    const TPMVec3D center(arc.centerPos);
    const TPMVec3D normal(arc.normal);
    TPMVec3D radial = p - center;
    if (normal.Length2() > 0.0)
        radial -= normal * (radial.Dot(normal) / normal.Length2());
    const double length = radial.Length();
    if (!(length > 0.0))
        return p;
    return center + radial * (arc.radius / length);
}

void storeFloats(float out[3], const TPMVec3D& p)
{
    out[0] = static_cast<float>(p.x);
    out[1] = static_cast<float>(p.y);
    out[2] = static_cast<float>(p.z);
}

// Appends the pieces of a circle element cut at a height: each piece runs along its own part of
// the arc, so it gets the arc's circle with its own start and end. The cut points lie on a chord
// of the arc's polyline; their angles about the centre are kept, so neighbouring pieces meet and
// their lengths add up to the whole arc's.
void addArcPieces(TPMCLPath& out, const TPMCLPathElm& elm, const TPMPntsLineGroup& pieces)
{
    for (int k = 0; k < pieces.GetSize(); ++k) {
        TPMCLPathElm e;
        e.CopyParam(elm);
        e.SetPolyLine(pieces[k]);
        TPMCircleInfo arc = elm.GetCircleInfo();
        if (pieces[k].GetSize() > 0) {
            storeFloats(arc.startPos, ontoCircle(arc, pieces[k][0]));
            storeFloats(arc.endPos, ontoCircle(arc, pieces[k].GetLast()));
        }
        e.SetCircleRecord(arc);
        out.AddElm(std::move(e));
    }
}

void startOutput(TPMCLPath& out, const TPMCLPath& settings)
{
    out.Clear();
    out.CopyParam(settings);
}

} // namespace

bool TPMCLPath::TrimInOut(const TPMPntsLine& outline, TPMCLPath& inside, TPMCLPath& outside, const double* matrix) const
{
    TPMTrsf frame;
    bool framed = false;
    if (matrix != nullptr) {
        frame.SetMatrix(matrix);
        framed = !frame.IsEqualUnit();
    }
    // Back to the path's own frame: the inverse of the linear part and of the move.
    TPMTrsf back = frame;
    if (framed) {
        back.Inverse33();
        back.origin = back.GetTransformPoint(frame.origin * -1.0);
    }

    TPMPntsLine region(outline);
    if (framed)
        region.Transform(frame);
    TPMLineGroup group;
    group.Setting(region);

    startOutput(inside, *this);
    startOutput(outside, *this);
    for (const TPMCLPathElm& elm : elms_) {
        TPMPntsLine points(elm);
        if (framed)
            points.Transform(frame);
        TPMPntsLineGroup in, out;
        group.Cutting(points, in, out);
        const bool whole = in.GetSize() + out.GetSize() == 1;
        addPieces(inside, elm, in, whole, framed ? &back : nullptr);
        addPieces(outside, elm, out, whole, framed ? &back : nullptr);
    }
    if (!inside.IsEmpty())
        inside.SettingMinMax();
    if (!outside.IsEmpty())
        outside.SettingMinMax();
    return true;
}

bool TPMCLPath::Trim(const TPMPntsLine& outline, TPMCLPath& result, int keepMode, const double* matrix) const
{
    TPMCLPath scratch;
    if (keepMode == 0)
        return TrimInOut(outline, result, scratch, matrix);
    return TrimInOut(outline, scratch, result, matrix);
}

bool TPMCLPath::Trimed(const TPMPntsLine& outline, int keepMode, const double* matrix)
{
    TPMCLPath kept;
    Trim(outline, kept, keepMode, matrix);
    Copy(kept);
    return true;
}

bool TPMCLPath::DivideZ(double z, TPMCLPath& lower, TPMCLPath& upper) const
{
    startOutput(lower, *this);
    startOutput(upper, *this);
    for (const TPMCLPathElm& elm : elms_) {
        TPMPntsLineGroup below, above;
        elm.TPMPntsLine::DivideZ(z, below, above);
        if (elm.GetElmType() == TPMCLPathElm::kTypeCircle && below.GetSize() + above.GetSize() > 1) {
            addArcPieces(lower, elm, below);
            addArcPieces(upper, elm, above);
            continue;
        }
        addPieces(lower, elm, below, /*whole=*/true, nullptr);
        addPieces(upper, elm, above, /*whole=*/true, nullptr);
    }
    if (!lower.IsEmpty())
        lower.SettingMinMax();
    if (!upper.IsEmpty())
        upper.SettingMinMax();
    return true;
}

bool TPMCLPath::ZMove(int count, double step, TPMCLPath& out) const
{
    startOutput(out, *this);
    if (count < 0)
        return true;
    for (const TPMCLPathElm& elm : elms_) {
        for (int pass = count; pass >= 0; --pass) {
            TPMCLPathElm e(elm);
            const double dz = pass * step;
            for (int k = 0; k < e.GetPointNumber(); ++k)
                e[k].z += dz;
            if (e.GetElmType() == TPMCLPathElm::kTypeCircle) {
                // The arc moves with its points, centre included.
                TPMCircleInfo arc = e.GetCircleInfo();
                for (float* at : {&arc.startPos[2], &arc.endPos[2], &arc.centerPos[2]})
                    *at = static_cast<float>(*at + dz);
                e.SetCircleRecord(arc);
            }
            out.AddElm(e);
        }
    }
    if (!out.IsEmpty())
        out.SettingMinMax();
    return true;
}
