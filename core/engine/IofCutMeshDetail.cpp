// Contour corners moved onto the exact tool-centre surface: walks along segments that find
// where the exact surface comes down to or rises above a contour's height, convex corners
// pulled out along their bisector, concave corners sampled and smoothed, and a final pass that
// brings sharp convex corners back onto the surface.
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofTolerances.h"
#include "core/engine/IofVector.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace {

constexpr double kSin1 = 0.01745240643728351;
constexpr double kSin3 = 0.052335956242943835;
constexpr double kSin10 = 0.17364817766693036;
constexpr double kSin20 = 0.3420201433256687;
constexpr double kSin45 = 0.7071067811865476;
constexpr double kCos3 = 0.9986295347545738;
constexpr double kCos5 = 0.9961946980917455;
constexpr double kCos20 = 0.9396926207859084;
constexpr double kTan3 = 0.0524077792830412;
constexpr double kTan2 = 0.03492076949174773;
constexpr double kTan20 = 0.36397023426620234;
/// mm: how far over the contour's height an exact height may lie and its point still count as
/// off the material: a concave corner's legs cross the material where a point lies higher, and
/// a convex corner takes a point nearer its chord only where it lies no higher. Half the
/// tightest bound a path keeps (0.002 mm), and far over the exact heights' rounding.
constexpr double kOffMaterialMm = 0.001;
/// mm: the least tenth of a walk's step: what a walk leaves off a segment's ends, and the step
/// it refines a hit by. Half the tightest bound, so nothing it skips can be seen; smaller, a
/// fine step would ask for many more exact heights for nothing.
constexpr double kLeastStepTenthMm = 0.001;
/// mm: a walk refines its hit between two steps only when they are longer than this, the
/// tightest bound; on a shorter step its own point already lies within it.
constexpr double kRefinedStepMm = 0.002;
/// mm: a coarse cell smaller than this has no size: the mesh has no coarse grid to test on.
constexpr double kLeastCoarseCellMm = 0.0001;
/// mm: how near a cell's side a segment may end and still cross it.
constexpr double kCellSideCrossMm = 0.0001;
/// mm: where the segment from a point to a candidate leaves the point's cell, the candidate
/// is brought back kIntoCellMm inside from the crossing, but only on a side crossed farther
/// than kLeastCrossingMm (the tightest bound) from the point: the moved candidate then stays
/// on the point's side of it, half the bound inside the cell and away from the side's rounding.
constexpr double kLeastCrossingMm = 0.002;
constexpr double kIntoCellMm = 0.001;
/// mm: a corner's point on a coarse grid line is moved this far off it, square to the line,
/// so that it falls in one cell and not on the border of two.
constexpr double kOffGridLineMm = 0.0001;
/// mm: a concave corner whose moved point lies within this of its legs' crossing gives no
/// point of its own: half the tightest bound, a move no path could show.
constexpr double kLeastPullMm = 0.001;
/// mm: a concave corner's leg points closer than this in X and in Y to the last one kept are
/// one: the tightest bound, as the legs' thinning that follows (kLegThinMm).
constexpr double kSameLegPointMm = 0.002;
/// mm: how far a concave corner's points may lie from the chords that thin them: first the
/// tightest bound, then half of it for the smoothed points.
constexpr double kLegThinMm = 0.002;
constexpr double kSmoothThinMm = 0.001;
/// mm and radians: the thinning of a detailed contour before its corners are checked drops
/// only points within 0.0001 mm of the chord (the polylines' merge distance) whose turn is
/// under about 1 degree, so it removes the refinement's doubled points and never a corner.
constexpr double kCheckThinMm = 0.0001;
constexpr double kCheckThinRad = 0.017;
/// mm: a sharp corner whose neighbours lie closer than this to each other is replaced by
/// their middle: a tenth of the tightest bound, a spike of no width.
constexpr double kSpikeBaseMm = 0.0002;
/// None: a direction whose x (or y) is under this runs along the other axis.
constexpr double kAxisDir = 1e-10;
/// mm: boxes this close still overlap, so a segment that ends on a block's side is tested
/// against it.
constexpr double kBoxTouchMm = 1e-9;
/// mm: a point that a walk or a push leaves within this of where it stood has not moved.
/// Only the rounding of the walk's own steps stays under it.
constexpr double kNotMovedMm = 1e-9;
/// mm: the halving for the place where the exact surface comes down to the level stops when its
/// interval is this narrow: far under every tolerance, within the 30 halvings it may take.
constexpr double kBisectMm = 1e-7;
/// mm: a segment shorter than this in the plane has no slope (it is taken as level).
constexpr double kLeastRunMm = 1e-9;
/// Exact points one segment of a polyline may take before it is left as it is.
constexpr int kMaxPointsPerSegment = 4096;

IofPoint2d sub(const IofPoint2d& a, const IofPoint2d& b)
{
    return {a.x - b.x, a.y - b.y};
}
IofPoint2d add(const IofPoint2d& a, const IofPoint2d& b)
{
    return {a.x + b.x, a.y + b.y};
}
IofPoint2d mul(const IofPoint2d& a, double s)
{
    return {a.x * s, a.y * s};
}
double dot(const IofPoint2d& a, const IofPoint2d& b)
{
    return a.x * b.x + a.y * b.y;
}
double cross(const IofPoint2d& a, const IofPoint2d& b)
{
    return a.x * b.y - a.y * b.x;
}
double len(const IofPoint2d& a)
{
    return std::hypot(a.x, a.y);
}

IofPoint2d unit(const IofPoint2d& a)
{
    const double l = len(a);
    return l > ioftol::kUnitLengthMm ? IofPoint2d{a.x / l, a.y / l} : a;
}

/// `w` turned clockwise (negative tangent: counter-clockwise) by the angle of tangent `t`.
IofPoint2d turned(const IofPoint2d& w, double t)
{
    return unit({w.x + t * w.y, w.y - t * w.x});
}

bool intersect(const IofPoint2d& p, const IofPoint2d& d, const IofPoint2d& q, const IofPoint2d& e, IofPoint2d& out)
{
    const double pp[2] = {p.x, p.y}, dd[2] = {d.x, d.y}, qq[2] = {q.x, q.y}, ee[2] = {e.x, e.y};
    double r[2];
    if (IofIntersectLines2d(pp, dd, qq, ee, r) != 1)
        return false;
    out = {r[0], r[1]};
    return true;
}

bool near(const IofPoint2d& a, const IofPoint2d& b, double tol)
{
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

} // namespace

int IofCutMeshModel::ExactZ(const IofPoint2d& p, double& z) const
{
    IofPoint3d q{p.x, p.y, 0};
    const int status = m_pMesh->m_pContact ? m_pMesh->m_pContact->GetContactZ(q) : -1;
    z = q.z;
    return status;
}

double IofCutMeshModel::CoarseCell() const
{
    return m_pMesh->m_nLevelCount > 0 ? m_pMesh->m_levelSize[m_pMesh->m_nLevelCount - 1] : 0.0;
}

int IofCutMeshModel::DivideSegment(int mode, IofPoint2d& a, IofPoint2d& b, IofPoint2d& d, double& step, int& count)
{
    double l = len(sub(b, a));
    d = l > ioftol::kUnitLengthMm ? unit(sub(b, a)) : sub(b, a);
    const double m = std::max(step / 10, kLeastStepTenthMm);
    if (l < m)
        return 1;
    if (mode == 1 || mode == 3) {
        l -= m;
        if (l < 0)
            return 1;
        a = add(a, mul(d, m));
    }
    if (mode == 2 || mode == 3) {
        l -= m;
        if (l < 0)
            return 1;
        b = sub(b, mul(d, m));
    }
    count = static_cast<int>(l / step) + 1;
    step = l / count;
    return 0;
}

int IofCutMeshModel::GetContactPntDown(Walk& w)
{
    IofPoint2d a = w.start, b = w.end, d;
    int count = 0;
    if (DivideSegment(w.shrink, a, b, d, w.step, count) != 0)
        return 1;
    const auto below = [&](const IofPoint2d& p, int& status) {
        double z = 0;
        status = ExactZ(p, z);
        return status == 1 || (status == 0 && z < w.z + ioftol::kSameHeightMm);
    };
    for (int i = 0; i <= count; ++i) {
        const IofPoint2d p = add(a, mul(d, i * w.step));
        int status = 0;
        const bool hit = below(p, status);
        if (status < 0) {
            m_log << "### IofCutMeshModel::GetContactPntDown : status = -1\n";
            return -1;
        }
        if (!hit)
            continue;
        w.out = p;
        if (w.refine && i > 0 && w.step > kRefinedStepMm) {
            const IofPoint2d prev = add(a, mul(d, (i - 1) * w.step));
            const int k = static_cast<int>(w.step / std::max(w.step / 10, kLeastStepTenthMm)) + 1;
            for (int j = 1; j < k; ++j) {
                const IofPoint2d q = add(prev, mul(d, j * w.step / k));
                const bool subHit = below(q, status);
                if (status < 0) {
                    m_log << "### IofCutMeshModel::GetContactPntDown : status = -2\n";
                    return -2;
                }
                if (subHit) {
                    w.out = q;
                    break;
                }
            }
        }
        return 0;
    }
    return 1;
}

int IofCutMeshModel::GetContactPntUp(Walk& w)
{
    IofPoint2d a = w.start, b = w.end, d;
    int count = 0;
    if (DivideSegment(w.shrink, a, b, d, w.step, count) != 0)
        return 1;
    int last = -1;
    for (int i = 0; i <= count; ++i) {
        const IofPoint2d p = add(a, mul(d, i * w.step));
        double z = 0;
        const int status = ExactZ(p, z);
        if (status < 0) {
            m_log << "### IofCutMeshModel::GetContactPntUp : status = -1\n";
            return -1;
        }
        if (status == 0 && z >= w.z + ioftol::kSameHeightMm)
            break;
        last = i;
    }
    if (last < 0)
        return 1;
    w.out = add(a, mul(d, last * w.step));
    if (last < count && w.refine && w.step > kRefinedStepMm) {
        const int k = static_cast<int>(w.step / std::max(w.step / 10, kLeastStepTenthMm)) + 1;
        for (int j = 1; j < k; ++j) {
            const IofPoint2d q = add(w.out, mul(d, w.step / k));
            double z = 0;
            const int status = ExactZ(q, z);
            if (status < 0) {
                m_log << "### IofCutMeshModel::GetContactPntUp : status = -2\n";
                return -2;
            }
            if (status == 0 && z >= w.z + ioftol::kSameHeightMm)
                break;
            w.out = q;
        }
    }
    return 0;
}

int IofCutMeshModel::IntersectSegments2d(const IofHoLine& a, const IofHoLine& b, IofPoint2d& out, bool touching,
                                         double tol)
{
    const IofPoint2d da = sub(a.m_end, a.m_start);
    const IofPoint2d db = sub(b.m_end, b.m_start);
    const double la = len(da);
    const double lb = len(db);
    if (la < ioftol::kPolylinePointMm || lb < ioftol::kPolylinePointMm)
        return 0;
    IofPoint2d x;
    if (!intersect(a.m_start, unit(da), b.m_start, unit(db), x))
        return 0;
    const auto on = [&](const IofPoint2d& s, const IofPoint2d& d, double l) {
        const IofPoint2d v = sub(x, s);
        const double dist = len(v);
        const bool forward = dot(v, d) > 0;
        if (tol < dist && dist < l - tol && forward)
            return true;
        return touching && (dist <= tol || (std::fabs(l - dist) <= tol && forward));
    };
    if (!on(a.m_start, da, la) || !on(b.m_start, db, lb))
        return 0;
    out = x;
    return 1;
}

bool IofCutMeshModel::IsOnCoarseGridLine(const IofPoint2d& p, const IofPoint2d& d) const
{
    const double g = CoarseCell();
    if (g <= 0)
        return false;
    double r;
    if (std::fabs(d.x) < kAxisDir)
        r = std::fmod(p.x - m_pMesh->m_box[0], g);
    else if (std::fabs(d.y) < kAxisDir)
        r = std::fmod(p.y - m_pMesh->m_box[1], g);
    else
        return false;
    return r < ioftol::kSamePointMm || std::fabs(r - g) < ioftol::kSamePointMm;
}

int IofCutMeshModel::CheckContCalcPnt(const IofPoint2d& p, IofPoint2d& q)
{
    const double g = CoarseCell();
    if (g < kLeastCoarseCellMm) {
        m_log << "### IofCutMeshModel::CheckContCalcPnt : status = -1\n";
        return -1;
    }
    const double ox = m_pMesh->m_box[0];
    const double oy = m_pMesh->m_box[1];
    const double x0 = ox + std::trunc((p.x - ox) / g) * g;
    const double y0 = oy + std::trunc((p.y - oy) / g) * g;
    const double x1 = x0 + g;
    const double y1 = y0 + g;
    if (q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1)
        return 0;
    const IofHoLine pq(p, q, 0);
    const IofHoLine sides[4] = {IofHoLine(x0, y0, x1, y0), IofHoLine(x1, y0, x1, y1), IofHoLine(x1, y1, x0, y1),
                                IofHoLine(x0, y1, x0, y0)};
    for (const IofHoLine& s : sides) {
        if (std::max(s.m_box[0], pq.m_box[0]) > std::min(s.m_box[3], pq.m_box[3]) + kBoxTouchMm ||
            std::max(s.m_box[1], pq.m_box[1]) > std::min(s.m_box[4], pq.m_box[4]) + kBoxTouchMm)
            continue;
        IofPoint2d x;
        if (IntersectSegments2d(pq, s, x, true, kCellSideCrossMm) == 1 && len(sub(p, x)) > kLeastCrossingMm) {
            q = add(x, mul(unit(sub(p, x)), kIntoCellMm));
            return 0;
        }
    }
    return 1;
}

int IofCutMeshModel::GetContDetailPntTotu(const IofPoint2d& p0, const IofPoint2d& p1, double z, const IofPoint2d& da,
                                          const IofPoint2d& db, const IofPoint2d& dc, std::vector<IofPoint2d>& out)
{
    IofPoint2d x;
    if (!intersect(p0, unit(add(da, db)), p1, unit(add(dc, db)), x)) {
        m_log << "### IofCutMeshModel::GetContDetailPntTotu : status = -1\n";
        return -1;
    }
    const IofPoint2d m = mul(add(p0, p1), 0.5);
    const IofPoint2d v = sub(x, m);
    IofPoint2d chosen = add(m, mul(v, 0.7));
    for (double f : {0.2, 0.5}) {
        const IofPoint2d c = add(m, mul(v, f));
        double h = 0;
        const int status = ExactZ(c, h);
        if (status < 0) {
            m_log << "### IofCutMeshModel::GetContDetailPntTotu : status = -2\n";
            return -2;
        }
        if (status == 1 || h < z + kOffMaterialMm) {
            chosen = c;
            break;
        }
    }
    if (out.empty() || !near(out.back(), chosen, ioftol::kPolylinePointMm))
        out.push_back(chosen);
    return 0;
}

int IofCutMeshModel::GetContDetailPntHeko1(const IofPoint2d& p0, const IofPoint2d& p1, double z, const IofPoint2d& da,
                                           const IofPoint2d& db, const IofPoint2d& dc, double step, IofPoint2d& out)
{
    const auto fail = [this](int status) {
        m_log << "### IofCutMeshModel::GetContDetailPntHeko1 : status = " << status << "\n";
        return status;
    };
    IofPoint2d x1;
    if (!intersect(p0, da, p1, dc, x1))
        return fail(-1);
    const IofPoint2d q = unit(sub(dc, da));
    IofPoint2d s;
    if (!intersect(p0, db, x1, q, s))
        return fail(-2);
    if (IsOnCoarseGridLine(p0, db))
        s = add(s, mul(IofPoint2d{db.y, -db.x}, kOffGridLineMm));
    if (len(sub(s, x1)) < kLeastPullMm)
        return 1;
    IofPoint2d inside = x1;
    const int check = CheckContCalcPnt(s, inside);
    if (check < 0)
        return fail(-3);
    if (check == 1)
        return 1;
    Walk down{x1, s, z, step, 2, true, {}};
    const int found = GetContactPntDown(down);
    if (found < 0)
        return fail(-4);
    if (found == 1)
        return 1;
    out = down.out;
    if (near(out, x1, ioftol::kPolylinePointMm)) {
        IofPoint2d y = sub(x1, mul(q, CoarseCell()));
        const int c2 = CheckContCalcPnt(s, y);
        if (c2 < 0)
            return fail(-6);
        if (c2 == 0) {
            Walk up{x1, y, z, step, 1, true, {}};
            const int status = GetContactPntUp(up);
            if (status < 0)
                return fail(-5);
            if (status == 0)
                out = up.out;
        }
    }
    return 0;
}

int IofCutMeshModel::GetContDetailPntHeko2(const IofPoint2d& p0, const IofPoint2d& x, const IofPoint2d& p1, double z,
                                           double step, std::vector<IofPoint2d>& out)
{
    const double g = CoarseCell();
    const double s = std::max(g / 5, 0.1);
    out.clear();
    const IofPoint2d legs[2][2] = {{p0, x}, {x, p1}};
    for (int leg = 0; leg < 2; ++leg) {
        const IofPoint2d a = legs[leg][0];
        const IofPoint2d d = unit(sub(legs[leg][1], a));
        const double f = len(sub(legs[leg][1], a));
        int n = std::min(static_cast<int>(f / s) + 1, 10);
        if (static_cast<int>(f / s) == 0)
            n = f > 0.05 ? 2 : 1;
        for (int i = 0; i <= n; ++i) {
            IofPoint2d pt;
            if (leg == 0 && i == 0) {
                pt = p0;
            } else if (leg == 1 && i == n) {
                pt = p1;
            } else {
                pt = add(a, mul(d, i * (f / n)));
                IofPoint2d b = add(pt, mul(IofPoint2d{d.y, -d.x}, g));
                const int check = CheckContCalcPnt(pt, b);
                if (check < 0) {
                    m_log << "### IofCutMeshModel::GetContDetailPntHeko2 : status = -3\n";
                    return -3;
                }
                if (check == 0) {
                    Walk up{pt, b, z, step, 1, true, {}};
                    const int status = GetContactPntUp(up);
                    if (status < 0) {
                        m_log << "### IofCutMeshModel::GetContDetailPntHeko2 : status = -2\n";
                        return -2;
                    }
                    if (status == 0)
                        pt = up.out;
                }
                // A leg that runs through the material joins the contour to a corner of some
                // other free region (the legs of a narrow valley's end meet far beyond it): the
                // corner is not this contour's.
                double h = 0;
                const int status = ExactZ(pt, h);
                if (status < 0) {
                    m_log << "### IofCutMeshModel::GetContDetailPntHeko2 : status = -2\n";
                    return -2;
                }
                if (status == 0 && h > z + kOffMaterialMm)
                    return 1;
            }
            if (!out.empty() && std::fabs(out.back().x - pt.x) < kSameLegPointMm &&
                std::fabs(out.back().y - pt.y) < kSameLegPointMm)
                continue;
            if (out.size() == 100) {
                m_log << "### IofCutMeshModel::GetContDetailPntHeko2 : status = -1\n";
                return -1;
            }
            out.push_back(pt);
        }
    }
    return 0;
}

int IofCutMeshModel::GetContDetailPntHeko3(const std::vector<IofPoint2d>& in, const IofPoint2d& first,
                                           const IofPoint2d& last, double z, double step, std::vector<IofPoint2d>& out)
{
    const auto fail = [this](int status) {
        m_log << "### IofCutMeshModel::GetContDetailPntHeko3 : status = " << status << "\n";
        return status;
    };
    const std::size_t n = in.size();
    out.clear();
    if (n == 0)
        return 0;
    const auto dir = [&](std::size_t k) {
        if (k == 0)
            return first;
        if (k == n)
            return last;
        return unit(sub(in[k], in[k - 1]));
    };
    const auto store = [&](const IofPoint2d& p) {
        if (out.size() >= 99)
            return false;
        out.push_back(p);
        return true;
    };
    out.push_back(in[0]);
    for (std::size_t k = 1; k <= n; ++k) {
        if (k >= 2) {
            const IofPoint2d a = dir(k - 2), b = dir(k - 1), c = dir(k);
            const double limit = dot(a, c) > 0 ? kSin20 : kSin1;
            if (cross(a, b) > kSin1 && cross(b, c) > kSin1 && cross(a, c) > limit) {
                const IofPoint2d& p0 = in[k - 2];
                const IofPoint2d& p1 = in[k - 1];
                IofPoint2d v;
                const int status = GetContDetailPntHeko1(p0, p1, z, a, b, c, step, v);
                if (status < 0)
                    return fail(-6);
                if (status == 0) {
                    const IofPoint2d e = unit(sub(v, p0));
                    const IofPoint2d f = unit(sub(p1, v));
                    IofPoint2d w;
                    if (cross(a, e) > kSin10) {
                        const int s1 = GetContDetailPntHeko1(p0, v, z, a, e, f, step, w);
                        if (s1 < 0)
                            return fail(-2);
                        if (s1 == 0 && !store(w))
                            return fail(-1);
                    }
                    if (!store(v))
                        return fail(-3);
                    if (cross(f, c) > kSin10) {
                        const int s2 = GetContDetailPntHeko1(v, p1, z, e, f, c, step, w);
                        if (s2 < 0)
                            return fail(-5);
                        if (s2 == 0 && !store(w))
                            return fail(-4);
                    }
                }
            }
        }
        if (k - 1 >= 1 && !store(in[k - 1]))
            return fail(-7);
    }
    return 0;
}

int IofCutMeshModel::GetContDetailPntHeko(const IofPoint2d& p0, const IofPoint2d& p1, double z, const IofPoint2d& da,
                                          const IofPoint2d& db, const IofPoint2d& dc, std::vector<IofPoint2d>& out)
{
    const auto fail = [this](int status) {
        m_log << "### IofCutMeshModel::GetContDetailPntHeko : status = " << status << "\n";
        return status;
    };
    const double b = std::min(m_pMesh->m_dPitch[0] / 5, 0.05);
    const double step = b / 5;
    IofPoint2d x;
    const int corner = GetContDetailPntHeko1(p0, p1, z, da, db, dc, b, x);
    if (corner == 1)
        return 1;
    if (corner < 0)
        return fail(-1);
    std::vector<IofPoint2d> buf[2];
    const int legs = GetContDetailPntHeko2(p0, x, p1, z, step, buf[0]);
    if (legs == 1)
        return 1;
    if (legs != 0)
        return fail(-2);
    const auto thin = [this](std::vector<IofPoint2d>& v, double tol, double angle) {
        int count = static_cast<int>(v.size());
        if (ReducePoints2d(v.data(), count, tol, angle, false) != 0)
            return false;
        v.resize(static_cast<std::size_t>(count));
        return true;
    };
    if (!thin(buf[0], kLegThinMm, 1.0))
        return fail(-4);
    for (int pass = 0; pass < 2; ++pass) {
        if (GetContDetailPntHeko3(buf[pass], da, dc, z, step, buf[1 - pass]) != 0 ||
            !thin(buf[1 - pass], kSmoothThinMm, 0.785))
            return fail(pass == 0 ? -5 : -6);
    }
    const std::vector<IofPoint2d>& final = buf[0];
    for (std::size_t i = 1; i + 1 < final.size(); ++i)
        out.push_back(final[i]);
    return 0;
}

int IofCutMeshModel::SetContDetailPoint(IofHoPolyline* contour, bool setTarget)
{
    if (!contour) {
        m_log << "### IofCutMeshModel::SetContDetailPoint : status = -1\n";
        return -1;
    }
    const double z = contour->GetZ();
    if (contour->m_nCount >= 3) {
        std::vector<IofPoint2d> kept;
        for (int i = 0; i < contour->m_nCount; ++i) {
            const IofPoint2d& p = contour->m_pPoints[i];
            if (!kept.empty() && near(kept.back(), p, ioftol::kPolylinePointMm)) {
                if (i == contour->m_nCount - 1)
                    kept.back() = p;
                continue;
            }
            kept.push_back(p);
        }
        contour->SetPoints(kept.data(), static_cast<int>(kept.size()), contour->m_nCapacity);
    }
    const int count = contour->m_nCount;
    if (count < 3)
        return 0;
    const bool closed = contour->IsClosed(ioftol::kPolylinePointMm);
    const IofPoint2d* pts = contour->m_pPoints;
    const double g = CoarseCell();
    const double p = m_pMesh->m_dPitch[0];
    std::vector<std::vector<IofPoint2d>> inserted(static_cast<std::size_t>(count));
    bool any = false;
    const auto segment = [&](int n) {
        // The segment ending at point n; for a closed contour the one before the first point
        // is the last, and n = count wraps to the first.
        if (n == 0)
            return sub(pts[count - 1], pts[count - 2]);
        if (n == count)
            return sub(pts[1], pts[0]);
        return sub(pts[n], pts[n - 1]);
    };
    const int first = closed ? 2 : 3;
    const int last = closed ? count : count - 1;
    for (int n = first; n <= last; ++n) {
        const IofPoint2d a = pts[n - 2];
        const IofPoint2d b = pts[n - 1];
        IofPoint2d q = unit(segment(n - 2));
        const IofPoint2d w = unit(segment(n - 1));
        IofPoint2d d = unit(segment(n));
        const double length = len(sub(b, a));
        if (IsOnCoarseGridLine(a, q)) {
            q = unit(add(q, w));
            if (cross(w, q) > 0)
                q = turned(w, kTan3);
        }
        if (IsOnCoarseGridLine(b, d)) {
            d = unit(add(d, w));
            if (cross(w, d) < 0)
                d = turned(w, -kTan3);
        }
        double v = cross(q, w), u = cross(w, d), t = cross(q, d), l = dot(q, d);
        if ((t > kSin20 && l > -kCos5) || (t > kSin10 && (v > 0.5 || u > 0.5))) {
            if (v < kSin1) {
                const IofPoint2d w1 = turned(w, kTan3);
                if (cross(q, w1) < 0)
                    q = w1;
            } else if (u < kSin1) {
                const IofPoint2d w2 = turned(w, -kTan3);
                if (cross(d, w2) > 0)
                    d = w2;
            }
            v = cross(q, w);
            u = cross(w, d);
            t = cross(q, d);
            l = dot(q, d);
        }
        const bool concave = v > 0 && u > 0;
        const bool convex = v < 0 && u < 0;
        if (!concave && !convex)
            continue;
        if (l > 0) {
            if (std::fabs(t) < kSin20)
                continue;
        } else if (convex) {
            if (g < length && std::fabs(t) < kSin45)
                continue;
        } else if (t < kSin3) {
            if (t > 0) {
                if (dot(q, w) < kCos3)
                    q = turned(q, -kTan2);
                if (dot(w, d) < kCos3)
                    d = turned(d, kTan2);
            } else {
                const IofPoint2d back{-d.x, -d.y};
                q = dot(w, d) <= -kCos3 ? back : turned(back, -kTan2);
                const IofPoint2d backQ{-q.x, -q.y};
                d = dot(q, w) <= -kCos3 ? backQ : turned(backQ, kTan2);
            }
            v = cross(q, w);
            t = cross(q, d);
            if (std::fabs(t) < kSin1)
                continue;
        }
        if (v * t < 0)
            continue;
        if (concave && (t < 0 || length > 1.5 * g))
            continue;
        if (convex && length < p)
            continue;
        if (setTarget) {
            contour->SetBox();
            const double box[6] = {contour->m_box[0] - g, contour->m_box[1] - g, -1e9,
                                   contour->m_box[3] + g, contour->m_box[4] + g, 1e9};
            if (m_pMesh->m_pContact)
                (void)m_pMesh->m_pContact->SetTargetFig(box, true);
            setTarget = false;
        }
        std::vector<IofPoint2d>& after = inserted[static_cast<std::size_t>(n - 2)];
        if (concave) {
            if (GetContDetailPntHeko(a, b, z, q, w, d, after) < 0) {
                m_log << "### IofCutMeshModel::SetContDetailPoint : status = -2\n";
                return -2;
            }
        } else if (GetContDetailPntTotu(a, b, z, q, w, d, after) != 0) {
            m_log << "### IofCutMeshModel::SetContDetailPoint : status = -3\n";
            return -3;
        }
        any = any || !after.empty();
    }
    if (any) {
        std::vector<IofPoint2d> rebuilt;
        for (int i = 0; i < count; ++i) {
            rebuilt.push_back(pts[i]);
            const auto& extra = inserted[static_cast<std::size_t>(i)];
            rebuilt.insert(rebuilt.end(), extra.begin(), extra.end());
        }
        contour->SetPoints(rebuilt.data(), static_cast<int>(rebuilt.size()), static_cast<int>(rebuilt.size()));
        contour->SetBox();
    }
    if (CheckDetailContour(contour, z) != 0) {
        m_log << "### IofCutMeshModel::SetContDetailPoint : status = -4\n";
        return -4;
    }
    return 0;
}

int IofCutMeshModel::CheckDetailContour(IofHoPolyline* contour, double z)
{
    const auto fail = [this](int status) {
        m_log << "### IofCutMeshModel::CheckDetailContour : status = " << status << "\n";
        return status;
    };
    if (!contour)
        return fail(-1);
    const double p = m_pMesh->m_dPitch[0];
    for (int pass = 0; pass < 10; ++pass) {
        const bool closed = contour->IsClosed(ioftol::kPolylinePointMm);
        int count = contour->m_nCount;
        if (ReducePoints2d(contour->m_pPoints, count, kCheckThinMm, kCheckThinRad, closed) != 0)
            return fail(-2);
        contour->m_nCount = count;
        if (count < 3)
            return 0;
        IofPoint2d* pts = contour->m_pPoints;
        const auto at = [&](int i) -> IofPoint2d& {
            // Index around a closed contour, whose last point repeats the first.
            if (closed) {
                const int m = count - 1;
                return pts[((i % m) + m) % m];
            }
            return pts[i];
        };
        bool moved = false;
        if (closed && len(sub(pts[count - 1], pts[count - 2])) < ioftol::kShortMm)
            return fail(-3);
        for (int i = closed ? 1 : 2; i < count; ++i) {
            const IofPoint2d prev = sub(at(i - 1), at(i - 2));
            const IofPoint2d cur = sub(at(i), at(i - 1));
            if (len(cur) < ioftol::kShortMm)
                return fail(-4);
            const IofPoint2d pu = unit(prev);
            const IofPoint2d cu = unit(cur);
            if (!(cross(pu, cu) < 0 && dot(pu, cu) < kCos20))
                continue;
            IofPoint2d& corner = at(i - 1);
            const IofPoint2d t = at(i - 2);
            const IofPoint2d c = at(i);
            const IofPoint2d m = mul(add(t, c), 0.5);
            IofPoint2d target = m;
            const bool hasBefore = closed || i - 3 >= 0;
            const bool hasAfter = closed || i + 1 < count;
            if (len(sub(c, t)) < kSpikeBaseMm) {
                corner = m;
                moved = true;
                if (closed && i - 1 == 0)
                    pts[count - 1] = corner;
                continue;
            }
            if (count > 5 && hasBefore && hasAfter) {
                const IofPoint2d before = unit(sub(t, at(i - 3)));
                const IofPoint2d chord = unit(sub(c, t));
                const IofPoint2d after = unit(sub(at(i + 1), c));
                if (cross(before, chord) > kSin1 && cross(chord, after) > kSin1) {
                    if (!intersect(t, before, c, after, target))
                        return fail(-8);
                    const int check = CheckContCalcPnt(m, target);
                    if (check < 0)
                        return fail(-9);
                    if (check == 1)
                        target = m;
                }
            }
            IofPoint2d toCorner = sub(target, corner);
            const double dist = len(toCorner);
            if (dist > p)
                target = add(corner, mul(unit(toCorner), p));
            const double span = std::min(dist, p);
            Walk down{target, corner, z, span / 5, 2, true, {}};
            const int status = span > 0 ? GetContactPntDown(down) : 1;
            if (status < 0)
                return fail(-10);
            if (status == 0 && !near(down.out, corner, kNotMovedMm)) {
                corner = down.out;
                moved = true;
                if (closed && i - 1 == 0)
                    pts[count - 1] = corner;
            }
        }
        contour->SetBox();
        if (!moved)
            break;
    }
    return 0;
}

int IofCutMeshModel::KeepContourOffSurface(IofHoPolyline& contour, double tolerance, double spacing, bool touch)
{
    const int n = contour.m_nCount;
    const bool closed = contour.IsClosed(ioftol::kPolylinePointMm);
    if (n < (closed ? 4 : 2) || !(spacing > 0))
        return 0;
    const double z = contour.GetZ();
    bool failed = false;
    // Height of the exact surface over p, below everything where nothing is under the tool.
    const auto height = [&](const IofPoint2d& p) {
        double h = 0;
        const int status = ExactZ(p, h);
        if (status < 0)
            failed = true;
        return status == 0 ? h : -1e9;
    };
    // The point of the exact contour beside q on the side `side` points to: stepped out until
    // the surface lies at or below the height, then bisected. q itself when none is near.
    const auto pushOut = [&](const IofPoint2d& q, const IofPoint2d& side) {
        // Touching, free space within half the tolerance across leaves the point where it
        // stands: the tool goes no further in than that, and over a steep wall a move in
        // that a chord's bend makes would otherwise be chased down to the bisection's step.
        if (touch && height(add(q, mul(side, tolerance / 2))) <= z)
            return q;
        double lo = 0, hi = 0;
        for (double step = 0.01; step <= 2.0; step *= 2)
            if (height(add(q, mul(side, step))) <= z) {
                hi = step;
                break;
            } else {
                lo = step;
            }
        if (hi == 0)
            return q;
        for (int i = 0; i < 30 && hi - lo > kBisectMm; ++i) {
            const double mid = (lo + hi) / 2;
            (height(add(q, mul(side, mid))) <= z ? hi : lo) = mid;
        }
        return add(q, mul(side, hi));
    };
    // The mirror image, for a point that stands off: stepped toward the material until the
    // surface reaches the height, then bisected, the point kept on the free side of it.
    const auto pullIn = [&](const IofPoint2d& q, const IofPoint2d& side) {
        // Where the material is within half the tolerance across, the surface is steeper
        // there than the tolerance can tell (the foot of a wall, the edge of a cliff beside
        // nothing): the point is on its contour as it stands.
        if (height(sub(q, mul(side, tolerance / 2))) > z)
            return q;
        double lo = 0, hi = 0;
        for (double step = 0.01; step <= 2.0; step *= 2)
            if (height(sub(q, mul(side, step))) > z) {
                hi = step;
                break;
            } else {
                lo = step;
            }
        if (hi == 0)
            return q;
        // Found to an eighth of the tolerance across: on a slope below 60 degrees that is
        // within a quarter of it upright, and steeper the point only has to touch.
        for (int i = 0; i < 30 && hi - lo > tolerance / 8; ++i) {
            const double mid = (lo + hi) / 2;
            (height(sub(q, mul(side, mid))) > z ? hi : lo) = mid;
        }
        return sub(q, mul(side, lo));
    };
    // Where the point lies against the exact surface: +1 in the material beyond the tolerance,
    // -1 off it beyond the tolerance (only when touching, and only over the surface: beside a
    // cliff over nothing the contour has nothing to touch), 0 on.
    const auto where = [&](const IofPoint2d& q) {
        const double h = height(q);
        if (h > z + tolerance)
            return 1;
        return touch && h > -1e9 && h < z - tolerance ? -1 : 0;
    };
    // Free space lies left of the direction of travel round every contour: inside a
    // counter-clockwise one, outside a clockwise one.
    const auto left = [](const IofPoint2d& a, const IofPoint2d& b) {
        const IofPoint2d d = unit(sub(b, a));
        return IofPoint2d{-d.y, d.x};
    };
    // A piece of a contour that a block border cuts keeps its ends, where it joins the next.
    std::vector<IofPoint2d> pts(contour.m_pPoints, contour.m_pPoints + (closed ? n - 1 : n));
    const std::size_t m = pts.size();
    // An end of an open piece lies on the block border, where the next block's piece goes on
    // from the same point: touching, it moves along the border only, toward the free side,
    // which both pieces see alike.
    const IofMeshBlock* block = m_pMesh->ActiveBlock();
    const auto alongBorder = [&](std::size_t i) {
        const IofPoint2d& p = pts[i];
        IofPoint2d along{0, 0};
        if (!touch || !block)
            return along;
        const bool onX = std::fabs(p.x - block->box[0]) < ioftol::kSamePointMm ||
                         std::fabs(p.x - block->box[3]) < ioftol::kSamePointMm;
        const bool onY = std::fabs(p.y - block->box[1]) < ioftol::kSamePointMm ||
                         std::fabs(p.y - block->box[4]) < ioftol::kSamePointMm;
        if (onX == onY)
            return along; // inside, or at a corner of the block
        along = onX ? IofPoint2d{0, 1} : IofPoint2d{1, 0};
        const IofPoint2d free = i == 0 ? left(pts[0], pts[1]) : left(pts[m - 2], pts[m - 1]);
        const double toward = dot(free, along);
        if (std::fabs(toward) < 0.1)
            return IofPoint2d{0, 0}; // the contour runs along the border
        return toward > 0 ? along : mul(along, -1);
    };
    for (std::size_t i = 0; i < m; ++i) {
        if (!closed && (i == 0 || i + 1 == m)) {
            const IofPoint2d side = alongBorder(i);
            if (len(side) > 0.5) {
                const int off = where(pts[i]);
                if (off != 0)
                    pts[i] = off > 0 ? pushOut(pts[i], side) : pullIn(pts[i], side);
            }
            continue;
        }
        const int off = where(pts[i]);
        if (off == 0)
            continue;
        const IofPoint2d& prev = pts[(i + m - 1) % m];
        const IofPoint2d& next = pts[(i + 1) % m];
        const IofPoint2d side = unit(add(left(prev, pts[i]), left(pts[i], next)));
        if (len(side) > 0.5)
            pts[i] = off > 0 ? pushOut(pts[i], side) : pullIn(pts[i], side);
    }
    std::vector<IofPoint2d> out;
    out.reserve(m + 1);
    // Appends the exact points that segment a-b needs between its ends: the segment is sampled
    // at most `spacing` apart, and at the first sample inside the material it is broken at the
    // exact contour point beside it; the part before is looked at again, the rest walked on.
    // Touching, the part walked on is looked at square to itself: round the tip of a crease's
    // corner it turns from the chord it came from.
    const int maxDepth = touch ? 16 : 8;
    const auto refine = [&](auto&& self, IofPoint2d a, const IofPoint2d& b, int depth) -> void {
        IofPoint2d side = left(a, b);
        for (int added = 0; added < kMaxPointsPerSegment;) {
            if (touch && added > 0)
                side = left(a, b);
            const double l = len(sub(b, a));
            // Touching, a chord that cuts a corner is found at its middle, where it strays
            // furthest; one within the tolerance of its ends cannot stray beyond it.
            const int steps = std::max(static_cast<int>(std::ceil(l / spacing)), touch && l > 2 * tolerance ? 2 : 1);
            int k = 1;
            IofPoint2d p;
            for (; k < steps; ++k) {
                const IofPoint2d q = add(a, mul(sub(b, a), static_cast<double>(k) / steps));
                const int off = where(q);
                if (off == 0)
                    continue;
                p = off > 0 ? pushOut(q, side) : pullIn(q, side);
                // A sample that the pull leaves where it stands (the material is within
                // half the tolerance across, or far away) is on the contour.
                if (!near(p, q, off > 0 ? kNotMovedMm : ioftol::kSamePointMm))
                    break;
            }
            if (k >= steps)
                return;
            if (depth < maxDepth)
                self(self, a, p, depth + 1);
            out.push_back(p);
            ++added;
            a = p;
        }
    };
    const std::size_t segments = closed ? m : m - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        out.push_back(pts[i]);
        refine(refine, pts[i], pts[(i + 1) % m], 0);
    }
    if (failed)
        return -1;
    out.push_back(closed ? out.front() : pts.back());
    const int count = static_cast<int>(out.size());
    contour.SetPoints(out.data(), count, count);
    contour.SetBox();
    return 0;
}

int IofCutMeshModel::HoldActiveBlockContact()
{
    IofMeshBlock* block = m_pMesh ? m_pMesh->ActiveBlock() : nullptr;
    IofContactPoint* contact = m_pMesh ? m_pMesh->m_pContact : nullptr;
    if (!block || !contact)
        return -1;
    // A block taken from the cache left the contact model holding the last block built.
    if (std::equal(block->box, block->box + 6, contact->m_gridBox)) // EXACT: the same box
        return 0;
    const int status = contact->SetTargetFig(block->box, true);
    return status < 0 ? status : 0;
}

void IofCutMeshModel::PrepareKeepOffSurface(const std::vector<std::vector<IofPoint3d>>& polylines) const
{
    if (const IofContactPoint* contact = m_pMesh ? m_pMesh->m_pContact : nullptr)
        contact->MakeTilesAt(polylines);
}

int IofCutMeshModel::KeepContoursOffSurface(const std::vector<IofHoPolyline*>& contours, double tolerance,
                                            double spacing, bool touch,
                                            const std::function<void(int done, int count)>& progress)
{
    const int count = static_cast<int>(contours.size());
    // The longest first, so that no long one is left to the end for one core alone.
    std::vector<std::size_t> order(contours.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return contours[a]->m_nCount > contours[b]->m_nCount; });
    std::atomic<bool> failed{false};
    std::atomic<int> done{0};
    const std::thread::id caller = std::this_thread::get_id();
    IofParallelFor(IofThreadCount(0, count), count, 1, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            if (KeepContourOffSurface(*contours[order[static_cast<std::size_t>(k)]], tolerance, spacing, touch) != 0)
                failed = true;
            const int finished = ++done;
            if (progress && std::this_thread::get_id() == caller)
                progress(finished, count);
        }
    });
    return failed ? -1 : 0;
}

int IofCutMeshModel::KeepPolylineOffSurface(std::vector<IofPoint3d>& points, double tolerance, double spacing) const
{
    if (points.size() < 2 || !(spacing > 0))
        return 0;
    const IofContactPoint* contact = m_pMesh ? m_pMesh->m_pContact : nullptr;
    if (!contact)
        return -1;
    bool failed = false;
    // The queries run along the polyline, each near the last: the hint lets one pass over
    // what cannot win.
    IofContactPoint::QueryHint hint;
    constexpr double kNothingUnder = -1e9;
    const auto height = [&](double x, double y) {
        IofPoint3d q{x, y, 0};
        const int status = contact->GetContactZNear(q, hint);
        if (status < 0)
            failed = true;
        return status == 0 ? q.z : kNothingUnder;
    };
    const auto along = [](const IofPoint3d& a, const IofPoint3d& b, double t) {
        return IofPoint3d{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    };
    // Where the surface is steeper than 20 degrees a chord strays fast and is sampled at the
    // spacing; elsewhere it bends away from the surface slowly, and a sample every two and a
    // half spacings finds where it does. The mesh's own points may lie under the surface on
    // either. Over an edge or a corner of the model the surface is as round as the tool's
    // corner: a chord d long over a radius r bends away by d^2 / 8r, so with a small corner
    // radius the samples are closer, no more than the tolerance's own bend apart. (A tool of no
    // corner radius stands on an edge with its flat, and falls off it as a cliff.)
    const double r = contact->m_dCornerRad;
    const double shallowSpacing = r > tolerance ? std::min(2.5 * spacing, std::sqrt(8 * r * tolerance)) : 2.5 * spacing;
    const auto steep = [](const IofPoint3d& a, const IofPoint3d& b) {
        return std::fabs(b.z - a.z) > kTan20 * std::hypot(b.x - a.x, b.y - a.y);
    };
    // A point more than the tolerance off the surface is brought onto it either way: the
    // mesh's points at a crease (a valley bottom, where the tool touches both sides) lie on a
    // chord across it. Nothing under the tool holds a point up.
    for (IofPoint3d& p : points) {
        const double h = height(p.x, p.y);
        if (h > p.z + tolerance || (h > kNothingUnder && h < p.z - tolerance))
            p.z = h;
    }
    // A chord between two points that straddle a crease stands over its bottom. Where the
    // slopes of the segments either side meet deep under the chord, the exact point is asked
    // there, and put in when the chord stands over it; each half is looked at again, with the
    // point's new neighbour's slope.
    const auto slope = [](const IofPoint3d& a, const IofPoint3d& b) {
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        return l > kLeastRunMm ? (b.z - a.z) / l : 0.0;
    };
    std::vector<IofPoint3d> creased;
    const auto crease = [&](auto&& self, const IofPoint3d& a, const IofPoint3d& b, double before, double after,
                            int depth) -> void {
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        if (depth > 6 || l < 2 * tolerance || !(after > before))
            return;
        // The slope `before` from a and `after` back from b meet at t along the chord.
        const double t = (b.z - a.z - after * l) / (before - after);
        IofPoint3d q;
        if (t > 0 && t < l) {
            // The bottom is asked for at half the tolerance: the sample falls beside it, and
            // the chord stands over the bottom itself by up to twice as much.
            const double dip = (b.z - a.z) * t / l - before * t;
            if (dip <= tolerance / 2)
                return;
            q = along(a, b, std::clamp(t / l, 0.1, 0.9));
            const double h = height(q.x, q.y);
            if (!(h > kNothingUnder && h < q.z - tolerance / 2))
                return;
            q.z = h;
        } else {
            // The slopes meet beyond an end where a side bends on its way to the bottom (the
            // rounded rim of a corner-radius tool's surface running into a crease): the
            // chord is steeper or shallower than both neighbours, and their slopes say
            // nothing of where the bottom lies. The chord is asked at its quarters instead,
            // and the sample deepest under it put in.
            double deepest = tolerance / 2;
            for (const double f : {0.25, 0.5, 0.75}) {
                const IofPoint3d s = along(a, b, f);
                const double h = height(s.x, s.y);
                if (h > kNothingUnder && s.z - h > deepest)
                    deepest = s.z - h, q = IofPoint3d{s.x, s.y, h};
            }
            if (deepest <= tolerance / 2)
                return;
        }
        self(self, a, q, before, slope(q, b), depth + 1);
        creased.push_back(q);
        self(self, q, b, slope(a, q), after, depth + 1);
    };
    // Each segment is looked at with its neighbours' slopes; with `fresh`, only those that an
    // exact point put in since ends or neighbours (the others were looked at with the same
    // slopes before).
    const auto creaseAll = [&](const std::vector<char>* fresh) {
        creased.clear();
        creased.reserve(points.size());
        creased.push_back(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (i >= 2 && i + 1 < points.size() &&
                (!fresh || (*fresh)[i - 2] || (*fresh)[i - 1] || (*fresh)[i] || (*fresh)[i + 1]))
                crease(crease, points[i - 1], points[i], slope(points[i - 2], points[i - 1]),
                       slope(points[i], points[i + 1]), 0);
            creased.push_back(points[i]);
        }
        points.swap(creased);
    };
    creaseAll(nullptr);
    std::vector<IofPoint3d> out;
    out.reserve(points.size());
    std::vector<char> put; // 1 for each point of `out` that the walk below put in
    put.reserve(points.size());
    // Over a steep wall the exact points close in on the wall's foot and top, so that the
    // chords between them end up all but vertical. The part before an exact point put in is
    // looked at again (it is short); the rest is walked on.
    const auto refine = [&](auto&& self, IofPoint3d a, const IofPoint3d& b, int depth) -> void {
        for (int added = 0; added < kMaxPointsPerSegment;) {
            const double l =
                std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
            // Over a wall the surface is a step in the plane: samples closer in the plane than
            // the tolerance would only repeat one height.
            const double lxy = std::hypot(b.x - a.x, b.y - a.y);
            const int steps =
                static_cast<int>(std::ceil(steep(a, b) ? std::min(l / spacing, lxy / tolerance) : l / shallowSpacing));
            int k = 1;
            IofPoint3d q;
            for (; k < steps; ++k) {
                q = along(a, b, static_cast<double>(k) / steps);
                const double h = height(q.x, q.y);
                if (h > q.z + tolerance || (h > kNothingUnder && h < q.z - tolerance)) {
                    q.z = h;
                    break;
                }
            }
            if (k >= steps)
                return;
            if (depth < 8)
                self(self, a, q, depth + 1);
            out.push_back(q);
            put.push_back(1);
            ++added;
            a = q;
        }
    };
    out.push_back(points.front());
    put.push_back(0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        refine(refine, points[i - 1], points[i], 0);
        out.push_back(points[i]);
        put.push_back(0);
    }
    points = std::move(out);
    // The exact points put in over a steep wall leave short chords between them that no sample
    // looks at; where one of them straddles the crease at the wall's foot (a V-shaped valley of
    // the tool-centre surface) its new neighbours lie on the valley's sides, and their slopes
    // show it.
    creaseAll(&put);
    if (failed)
        return -1;
    return 0;
}
