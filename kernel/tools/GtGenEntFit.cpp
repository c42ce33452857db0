// The walks of the curve approximation: stretches of the plane curve fitted by kernel chains
// (or by chords), and the chains turned into the work record's lines, arcs and circles.
#include "kernel/tools/GtGenEnt.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/ArcAnglePack.h"
#include "kernel/values/SpAngle.h"

#include <cmath>

namespace {

/// Most trials a walk spends on one segment of the curve before it gives the segment up.
constexpr int kWalkSteps = 100000;

/// A fitted arc whose signed radius agrees with the last arc's within this (mm), and that
/// starts where it ends, continues it: the point tolerance, at which their rims coincide.
constexpr double kSameRadius = 1e-6;

// Besides matching stretch ends with knots, this is what stops the halving in `doGenEnt`: a
// stretch shorter than the tolerance is not divided further.
bool sameParam(double a, double b)
{
    return std::fabs(a - b) < kPmParamTol;
}

/// One kernel chain.
struct Fit {
    // With n at 0 `setData` adds nothing, so a freshly reset Fit stands for "no elements".
    int n = 0;
    int kinds[GtGenEnt::kKindStride * GtGenEnt::kMaxNodes] = {};
    double nodes[GtGenEnt::kNodeStride * GtGenEnt::kMaxNodes] = {};
};

void evaluate(const SpBezier& curve, double t, SpCoord3& p, SpCoord3& d)
{
    SpCoord3 v[2];
    curve.getDifferentialVectorsFromPara(t, v, 1);
    p = v[0];
    d = v[1];
}

/// As evaluate, but at an inner knot from the segment that starts there: a stretch leaves a
/// joint along the segment it runs on, which at a corner differs from the one arriving.
void evaluateLeaving(const SpBezier& curve, double t, SpCoord3& p, SpCoord3& d)
{
    // Each segment has nc control points of three doubles, so segment j starts at 3 * nc * j. The
    // derivative at its start is its first control leg times degree over knot span: with nc = 4
    // and a span of 0.5 the factor is 3 / 0.5 = 6. The first knot and parameters between knots go
    // to `evaluate`.
    const SpArrayD& knots = curve.knot();
    const int nc = curve.getnc();
    for (int j = 1; j < curve.numberOfSegment() && nc >= 2; ++j) {
        const double delta = knots[j + 1] - knots[j];
        if (t != knots[j] || !(delta > 0.0))
            continue; // EXACT: stretches start on the knots
        const double* a = curve.getcvp() + 3 * nc * j;
        const double s = (nc - 1) / delta;
        p.set(a[0], a[1], a[2]);
        d.set((a[3] - a[0]) * s, (a[4] - a[1]) * s, (a[5] - a[2]) * s);
        return;
    }
    evaluate(curve, t, p, d);
}

SpCoord3 pointAt(const SpBezier& curve, double t)
{
    SpCoord3 p;
    curve.getPointByParam(t, p);
    return p;
}

/// The arc's point at the given share of its sweep.
SpCoord3 arcPoint(const SpArc3& arc, double share)
{
    SpCoord3 p;
    arc.getPointByParam(SpAngle::fcoang(arc.cangleS().radian() + arc.angle() * share), p);
    return p;
}

} // namespace

// Walks the segments and fits each with as long a chain as the band allows. A failed trial halves
// the stretch; an accepted part is stored and the walk goes on from its end to the segment's end.
// A chain that covers its whole segment is not stored yet but carried, and the next segment first
// tries one chain from the carried start to its own end. If that fails, the carried chain is
// stored and the segment is fitted alone.
void GtGenEnt::doGenEnt()
{
    const SpBezier& curve = work.planeCurve;
    const SpArrayD& knots = curve.knot();
    const int segments = curve.numberOfSegment();
    // A tol of 0.02 gives a band of -0.009 to 0.009, a little narrower than half the tolerance to
    // either side.
    const double band[2] = {0.45 * tol, -0.45 * tol};
    bool carry = false;
    double carriedStart = 0.0;
    Fit kept;
    double keptTb = 0.0;
    for (int k = 0; k < segments; ++k) {
        double ta = carry ? carriedStart : knots[k];
        double tb = knots[k + 1];
        double segStart = ta;
        double target = tb;
        SpCoord3 P0, T0, P1, T1;
        evaluateLeaving(curve, ta, P0, T0);
        evaluate(curve, tb, P1, T1);
        Fit fit;
        int steps = 0;
        for (;;) {
            if (++steps > kWalkSteps) {
                walkLimited = 1;
                break;
            }
            fit = Fit();
            const int code = r0devy(drmax, dround, P0, T0, P1, T1, &fit.n, fit.kinds, fit.nodes);
            const bool accepted =
                code == 0 && fit.n > 0 && r0devq(band, curve, ta, tb, &fit.n, fit.kinds, fit.nodes) == 0;
            // This test has to come before the one for partial success, or a chain covering the
            // segment would be stored at once and could not grow. Example: if 0 to 1 fails and 0
            // to 0.5 is stored, an accepted 0.5 to 1 ends the loop without being carried, as its
            // start is no longer segStart, and is stored after the loop.
            if (accepted && sameParam(tb, target)) {
                if (sameParam(ta, segStart)) {
                    // The fit covers all this segment's work: try to stretch it over the next.
                    carry = true;
                    kept = fit;
                    carriedStart = ta;
                    keptTb = tb;
                }
                break;
            }
            if (accepted) {
                setData(&fit.n, fit.kinds, fit.nodes);
                ta = tb;
                tb = knots[k + 1];
                // The split lies inside a segment, where the curve has one tangent, so the
                // arriving values also serve for leaving and `evaluateLeaving` is not needed.
                P0 = P1;
                T0 = T1;
                evaluate(curve, tb, P1, T1);
                continue;
            }
            // While a chain is carried, tb is still the segment's end. Storing the carried chain
            // before any halving keeps the elements in order and moves the start to the joint,
            // where the tangent has to be taken afresh from the segment that leaves it.
            if (carry) {
                setData(&kept.n, kept.kinds, kept.nodes);
                ta = keptTb;
                segStart = ta;
                target = tb;
                evaluateLeaving(curve, ta, P0, T0);
                evaluate(curve, tb, P1, T1);
                carry = false;
                continue;
            }
            if (sameParam(tb, ta)) {
                // Give up the rest of this segment. The last trial failed the tolerance, so it
                // is not kept: a gap is reported rather than an element off the curve.
                fit = Fit();
                walkLimited = 1;
                break;
            }
            // The start stays put, so P0 and T0 remain valid and only the far end is evaluated
            // again.
            tb = ta + (tb - ta) / 2.0;
            evaluate(curve, tb, P1, T1);
        }
        // A carried chain waits for the next segment, and after the last segment there is none, so
        // it is stored now. Otherwise the segment's tail is stored, or nothing if the fit was
        // reset on giving up.
        if (carry) {
            if (k == segments - 1)
                setData(&kept.n, kept.kinds, kept.nodes);
        } else {
            setData(&fit.n, fit.kinds, fit.nodes);
        }
    }
}

// The same carry-and-halve walk as `doGenEnt`, with one chord in place of a chain and
// `checkDistance` as its test. Here b and c bound the current chord, while ta and tb bound the
// stretch that one chord would have to cover to be carried.
void GtGenEnt::doGenEntLine(const SpBezier& curve)
{
    const SpArrayD& knots = curve.knot();
    const int segments = curve.numberOfSegment();
    bool carry = false;
    double carriedStart = 0.0;
    SpLine3 kept;
    auto append = [this](const SpLine3& line) {
        // Grows the array ten lines at a time; the final `resizeLine` cuts it back to the count.
        if (work.lines.arraySize() <= work.lineCount)
            resizeLine(work.lineCount + 10);
        work.lines[work.lineCount++] = line;
    };
    for (int k = 0; k < segments; ++k) {
        double ta = carry ? carriedStart : knots[k];
        const double tb = knots[k + 1];
        double b = ta;
        double c = tb;
        SpLine3 chord(pointAt(curve, b), pointAt(curve, c));
        int steps = 0;
        for (;;) {
            if (++steps > kWalkSteps) {
                walkLimited = 1;
                break;
            }
            if (checkDistance(b, c, chord) != 0) {
                // The stretched chord failed, so the carried one is final. Moving ta to this
                // segment's own knot lets the full-cover test below succeed for the segment alone,
                // which can then be carried in turn.
                if (carry) {
                    append(kept);
                    ta = knots[k];
                    b = ta;
                    chord = SpLine3(pointAt(curve, b), chord.cend());
                    carry = false;
                } else {
                    c = b + (c - b) / 2.0;
                    chord = SpLine3(chord.cstart(), pointAt(curve, c));
                }
                continue;
            }
            if (sameParam(c, tb) && sameParam(b, ta)) {
                carry = true;
                carriedStart = ta;
                kept = chord;
                break;
            }
            if (chord.checkLine() != 0) {
                // A chord shrunk to a point stretches the line before it.
                if (work.lineCount > 0)
                    work.lines[work.lineCount - 1].end() = chord.cend();
            } else {
                append(chord);
            }
            // An exact comparison works because c gets tb by assignment whenever the walk aims at
            // the segment's end.
            if (c == tb)
                break;
            b = c;
            c = tb;
            chord = SpLine3(pointAt(curve, b), pointAt(curve, c));
        }
        if (carry && k == segments - 1)
            append(kept);
    }
    resizeLine();
}

// Tests the chord at five evenly spaced parameters, ends included: from 0.2 to 0.6 these are 0.2,
// 0.3, 0.4, 0.5 and 0.6. A tol of 0.02 admits 0.01 to either side. An empty stretch passes, so
// halving cannot fail on it.
int GtGenEnt::checkDistance(double t0, double t1, const SpLine3& chord) const
{
    if (!(t0 < t1))
        return 0;
    for (int i = 0; i <= 4; ++i) {
        const double d = getDistance(pointAt(work.planeCurve, t0 + i * (t1 - t0) / 4.0), chord);
        if (d > tol / 2.0 || d < -tol / 2.0)
            return 1;
    }
    return 0;
}

// The signed distance is the z component of a cross product, positive to the right of the line's
// direction: for a line from (0, 0) to (10, 0) the point (4, -3) gives 3. It is measured to the
// endless line, not to the segment.
double GtGenEnt::getDistance(const SpCoord3& point, const SpLine3& line)
{
    SpCoord3 u = line.cend() - line.cstart();
    u.unit();
    const SpCoord3 d = point - line.cstart();
    return d.xcd() * u.ycd() - d.ycd() * u.xcd();
}

// Turns each pair of neighbouring nodes into a line or an arc and joins it to the last stored
// element of its kind where it continues that one. Joining rewrites the last record in place, so
// the calls must come in the order of the curve.
void GtGenEnt::setData(const int* n, const int* kinds, const double* nodes)
{
    const SpCoord3 up(0, 0, 1);
    for (int i = 0; i < *n; ++i) {
        const double* a = nodes + kNodeStride * i;
        const double* b = nodes + kNodeStride * (i + 1);
        SpCoord3 m(a[2], a[3], 0.0);
        const SpCoord3 l(b[2], b[3], 0.0);
        if (m == l)
            continue;
        if (kinds[kKindStride * i] == 0) {
            const double R = a[5];
            SpCoord3 normalVec(0, 0, 1), xaxis(1, 0, 0), c;
            double r = 0.0;
            bool continues = false;
            if (work.arcCount > 0) {
                const SpArc3& last = work.arcs[work.arcCount - 1];
                SpCoord3 end;
                last.endPoint(end);
                // The sense is part of the comparison: an arc of radius 50 followed by one of -50
                // differs by 100, so an S-bend stays two arcs.
                continues = end == m && std::fabs(work.arcSenses[work.arcCount - 1] * last.cradius() - R) < kSameRadius;
            }
            if (continues) {
                const SpArc3& last = work.arcs[work.arcCount - 1];
                // The joined arc runs from the earlier arc's start to the new end about the old
                // centre, with the mean of both radii. The values are copied because the record
                // behind `last` is removed or overwritten below.
                last.startPoint(m);
                c = last.corigin();
                r = (std::fabs(R) + last.cradius()) / 2.0;
                normalVec = last.cnormal();
                xaxis = last.cxaxis();
            } else {
                // The slot is opened before the radius is checked, so the exits below that store
                // no arc give it back. `resizeArc` goes by the count and has to follow each change
                // of it.
                ++work.arcCount;
                resizeArc();
                work.arcSenses[work.arcCount - 1] = R < 0.0 ? -1 : 1;
                const SpCoord3 T(a[6], a[7], 0.0);
                // The centre lies to the left of the tangent for a positive radius and to the
                // right for a negative one: from (0, 0) along (1, 0), R = 50 puts it at (0, 50)
                // and R = -50 at (0, -50).
                const SpCoord3 inward = R < 0.0 ? SpCoord3::vectorProduct(T, up) : SpCoord3::vectorProduct(up, T);
                r = std::fabs(R);
                c = m + inward * r;
            }
            // After joining, m is the start of the whole arc, so an end that meets it closes the
            // rim. The arc record is exchanged for a circle that keeps its normal and x axis.
            if (continues && m == l) {
                if (r > drmax)
                    continue;
                --work.arcCount;
                resizeArc();
                ++work.circleCount;
                resizeCir();
                SpCircle3 circle(c, r, normalVec);
                circle.xaxis() = xaxis;
                work.circles[work.circleCount - 1] = circle;
                continue;
            }
            if (r > drmax) {
                --work.arcCount;
                resizeArc();
                continue;
            }
            if (r < drmin) {
                --work.arcCount;
                resizeArc();
                makeLineFromArc(c, m, l, r, R);
                continue;
            }
            if (createByOSE2D(c, m, l, r, R < 0.0 ? 1 : 0, work.arcs[work.arcCount - 1]) != 0) {
                --work.arcCount;
                resizeArc();
            }
            continue;
        }
        bool continues = false;
        if (work.lineCount > 0) {
            const SpLine3& last = work.lines[work.lineCount - 1];
            SpCoord3 u = last.cend() - last.cstart();
            SpCoord3 v = l - m;
            u.unit();
            v.unit();
            // Lines in one direction become one: (0, 0) to (10, 0) followed by (10, 0) to (25, 0)
            // is stored as (0, 0) to (25, 0).
            continues = last.cend() == m && std::fabs(std::fabs(u.scalarProduct(v)) - 1.0) <= kNumCosineSnap;
        }
        if (continues) {
            m = work.lines[work.lineCount - 1].cstart();
        } else {
            ++work.lineCount;
            resizeLine();
        }
        work.lines[work.lineCount - 1] = SpLine3(m, l);
        if (work.lines[work.lineCount - 1].checkLine() != 0) {
            --work.lineCount;
            resizeLine();
        }
    }
}

// Both ends are first moved along their rays onto the circle, since a mean radius can leave them
// slightly off it: with radius 10 a start 10.001 from the centre moves to 10. A clockwise arc gets
// the normal (0, 0, -1), so it still runs from start to end. A nonzero return makes the caller
// drop the slot.
int GtGenEnt::createByOSE2D(const SpCoord3& centre, const SpCoord3& start, const SpCoord3& end, double radius,
                            int clockwise, SpArc3& arc)
{
    SpCoord3 u0 = start - centre;
    SpCoord3 u1 = end - centre;
    u0.unit();
    u1.unit();
    SpCoord3 n(0, 0, clockwise != 0 ? -1 : 1);
    const SpCoord3 s = centre + u0 * radius;
    const SpCoord3 e = centre + u1 * radius;
    const ArcAnglePack pack(n, centre, s, e);
    if (pack.status != 0)
        return -1;
    SpCoord3 xaxis;
    SpAngle::getXaxisFromNormalVector(n, xaxis);
    arc = SpArc3(centre, radius, n, xaxis, pack.startAngle, pack.endAngle);
    return arc.checkArc();
}

void GtGenEnt::getArc(const SpCoord3& centre, const SpCoord3& start, const SpCoord3& end, double radius,
                      double signedRadius, SpArc3& arc)
{
    if (signedRadius >= 0.0) {
        arc.createByOSE(centre, start, end, radius);
    } else {
        arc.createByOSE(centre, end, start, radius);
    }
}

// Compares the sagitta, the gap between the arc's midpoint and its chord's midpoint, with half the
// tolerance. An arc of radius 10 over 60 degrees has 10 * (1 - cos 30) = 1.34.
int GtGenEnt::checkArc(const SpArc3& arc) const
{
    SpCoord3 s, e;
    arc.startPoint(s);
    arc.endPoint(e);
    const double sag = arcPoint(arc, 0.5).distance(SpCoord3::middlePoint(s, e));
    return sag <= tol / 2.0 ? 0 : -1;
}

// Replaces an arc by one chord if its sagitta is small enough, and otherwise by chords of equal
// sweep.
void GtGenEnt::makeLineFromArc(const SpCoord3& centre, const SpCoord3& start, const SpCoord3& end, double radius,
                               double signedRadius)
{
    SpArc3 a;
    getArc(centre, start, end, radius, signedRadius, a);
    auto append = [this](const SpLine3& line) {
        ++work.lineCount;
        resizeLine();
        work.lines[work.lineCount - 1] = line;
    };
    if (checkArc(a) == 0) {
        append(SpLine3(start, end));
        return;
    }
    const SpCoord3 c0 = signedRadius < 0.0 ? end : start;
    const SpCoord3 last = signedRadius < 0.0 ? start : end;
    // The sagitta shrinks with the square of the count, so the search ends well before this
    // bound for any positive tolerance.
    constexpr int kMostChords = 100000;
    // One chord has already failed, so the count starts at 2, and testing one piece is enough as
    // all have the same sweep. An anticlockwise quarter turn of radius 1 with tol 0.02 takes 6:
    // five pieces leave a sagitta of 0.0123, six leave 0.0086, under the limit of 0.01.
    int count = 2;
    for (; count < kMostChords; ++count) {
        SpArc3 piece;
        getArc(centre, c0, arcPoint(a, 1.0 / count), radius, signedRadius, piece);
        if (checkArc(piece) == 0)
            break;
    }
    SpCoord3 from = c0;
    for (int j = 0; j < count; ++j) {
        // The last chord ends on the given point instead of a computed one, so rounding leaves no
        // gap to the neighbouring element.
        const SpCoord3 to = j == count - 1 ? last : arcPoint(a, static_cast<double>(j + 1) / count);
        append(SpLine3(from, to));
        from = to;
    }
}
