/*
 * Builds circles in two ways. GtCirCLine::calculate turns arcs into full circles, sorts the two
 * touched entities by kind, and packs the values into a CirSolvePack, whose solve picks the
 * numeric routine for that combination and reads its results back as circles for the base class.
 * setReferenceFrames has to come before it and selectCircle after it. CirTouchThreePack needs no
 * such sequence: its constructors tag the inputs by kind and call solve, which flattens them into
 * a plane, finds the circles in 2-D with touchingCircles, maps them back and keeps the one nearest
 * the reference points.
 */
#include "kernel/tools/GtCirCLine.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/numeric/PmTangentCircle.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpMat44.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Sine of the angle between two input directions (relative to their lengths) above which the
// inputs span a plane of their own, off the others'.
constexpr double kCoplanarSine = 1e-9;
// Rounding noise of the solver, relative to the inputs' extent (mm).
constexpr double kRelativeZero = 1e-12;
// Two solutions whose centres and radii differ by less than this, relative to the inputs'
// extent, are one circle.
constexpr double kSameCircle = 1e-9;
// Determinant of the three lines' system below which they fix no circle.
constexpr double kSingularLines = 1e-12;
// Sine between two rows' normals below which the rows are parallel and leave no line.
constexpr double kParallelRows = 1e-12;
// Leading coefficient, relative to the direction's square, below which the quadratic is linear.
constexpr double kLinearQuadratic = 1e-12;
// A negative discriminant this small against its terms is rounding: a double root.
constexpr double kDoubleRoot = 1e-12;
// A line's direction in the plane shorter than this (mm) leaves it without a normal.
constexpr double kNoDirection = 1e-12;

void append(std::vector<double>& out, const SpCoord3& p)
{
    out.insert(out.end(), {p.xcd(), p.ycd(), p.zcd()});
}

template <class T> void push(TpArray<T>& a, const T& v)
{
    const int n = a.arraySize();
    a.resize(n + 1);
    a[n] = v;
}

void pushD(SpArrayD& a, double v)
{
    const int n = a.arraySize();
    a.resize(n + 1);
    a[n] = v;
}

// Appends to `out` without clearing it. With count 2, xyz[0..2] and xyz[3..5] become two points.
void readPoints(const double* xyz, int count, TpArray<SpCoord3>& out)
{
    for (int i = 0; i < count; ++i)
        push(out, SpCoord3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CirSolvePack

bool CirSolvePack::solve(int locus, int second, int third)
{
    // The routines take flat arrays: six doubles per line (start, end) and three per point, centre
    // or normal. The locus has to be packed first: for a locus line and two touched lines, l holds
    // 18 values, with the locus at l and the others at l + 6 and l + 12.
    std::vector<double> l, p, c, r, nrm;
    for (int i = 0; i < lines.arraySize(); ++i) {
        append(l, lines[i].s);
        append(l, lines[i].e);
    }
    for (int i = 0; i < points.arraySize(); ++i)
        append(p, points[i]);
    for (int i = 0; i < circleCentres.arraySize(); ++i) {
        append(c, circleCentres[i]);
        r.push_back(circleRadii[i]);
        append(nrm, circleNormals[i]);
    }
    // Room for the largest case: 8 solutions, 16 contact points on circles.
    double cen[8 * 3] = {}, rad[8] = {}, onA[16 * 3] = {}, onB[16 * 3] = {};
    const double* v = referenceMatrices;
    const double* k = referencePoints;
    int chosen = 0;
    int lineTouches = 0, circleTouches = 0;
    // The decimal digits are the three kinds: a locus line (1), a point (0) and a circle (3) give
    // 103. The touched kinds must arrive in ascending order, as 130 has no case.
    const int key = locus * 100 + second * 10 + third;
    switch (key) {
    case 100:
        pm_cline__line_point_point(l.data(), p.data(), count, cen, rad, frame);
        break;
    case 101:
        pm_cline__line_point_line(l.data(), l.data() + 6, p.data(), v, k, count, chosen, cen, rad, onA, frame);
        lineTouches = 2;
        break;
    case 103:
        pm_cline__line_point_circle(l.data(), p.data(), c.data(), r.data(), nrm.data(), v, k, count, chosen, cen, rad,
                                    onB, frame);
        circleTouches = 4;
        break;
    case 111:
        // Both touched lines share onA, with two contact slots for each. The second line's slots
        // start at offset 6 (2 points of 3 doubles), so 4 points are read back.
        pm_cline__line_line_line(l.data(), l.data() + 6, l.data() + 12, v, k, count, chosen, cen, rad, onA, onA + 3 * 2,
                                 frame);
        lineTouches = 4;
        break;
    case 113:
        pm_cline__line_line_circle(l.data(), l.data() + 6, c.data(), r.data(), nrm.data(), v, k, count, chosen, cen,
                                   rad, onA, onB, frame);
        lineTouches = 8;
        circleTouches = 8;
        break;
    case 133:
        pm_cline__line_circle_circle(l.data(), c.data(), r.data(), nrm.data(), v, k, count, chosen, cen, rad, onB,
                                     frame);
        circleTouches = 16;
        break;
    case 300:
        pm_cline__circle_point_point(c.data(), r.data(), nrm.data(), p.data(), p.data() + 3, v, k, count, chosen, cen,
                                     rad, frame);
        break;
    case 301:
        pm_cline__circle_point_line(c.data(), r.data(), nrm.data(), p.data(), l.data(), v, k, count, chosen, cen, rad,
                                    onA, frame);
        lineTouches = 4;
        break;
    case 303:
        pm_cline__circle_point_circle(c.data(), r.data(), nrm.data(), p.data(), v, k, count, chosen, cen, rad, onB,
                                      frame);
        circleTouches = 4;
        break;
    case 311:
        // Here each line has four contact slots, so the second line's start at offset 12 in onA
        // and 8 points are read back.
        pm_cline__circle_line_line(c.data(), r.data(), nrm.data(), l.data(), l.data() + 6, v, k, count, chosen, cen,
                                   rad, onA, onA + 3 * 4, frame);
        lineTouches = 8;
        break;
    case 313:
        pm_cline__circle_line_circle(c.data(), r.data(), nrm.data(), l.data(), v, k, count, chosen, cen, rad, onB, onA,
                                     frame);
        lineTouches = 8;
        circleTouches = 8;
        break;
    case 333:
        pm_cline__circle_circle_circle(c.data(), r.data(), nrm.data(), v, k, count, chosen, cen, rad, onB, frame);
        circleTouches = 16;
        break;
    default:
        return false;
    }
    recommended = chosen;
    if (count <= 0)
        status = -1;
    // Without a proposal the first solution is taken; key 100 ends here, since its routine is not
    // given `chosen`. The index still counts from 1 at this point, and makeCircles lowers it: 0
    // becomes 1 here and index 0 there.
    if (recommended <= 0)
        recommended = 1;
    // A known combination without solutions returns true with status -1, which lets the caller
    // tell it from an unsupported one, where the result is false.
    if (status == -1)
        return true;
    readPoints(cen, count, centres);
    for (int i = 0; i < count; ++i)
        pushD(radii, rad[i]);
    // The number of contact slots depends on the case and not on `count`, so slots that the
    // routine leaves alone come back as zero points from the initialised buffers.
    readPoints(onA, lineTouches, lineTouchPoints);
    readPoints(onB, circleTouches, circleTouchPoints);
    makeCircles();
    return true;
}

// Has to run once per solve, after centres and radii are filled: a second run would lower
// `recommended` again. The frame is converted to row order before its normal is read, and all
// resulting circles share that normal.
void CirSolvePack::makeCircles()
{
    recommended -= 1;
    status = 0;
    resultCircles.resize(count);
    frameRows.fortranToC(frame);
    double n[3];
    frameRows.normalVector(n);
    planeNormal = SpCoord3(n[0], n[1], n[2]);
    planeNormal.unit();
    for (int i = 0; i < count; ++i)
        resultCircles[i] = SpCircle3(centres[i], radii[i], planeNormal);
}

// ---------------------------------------------------------------------------------------------
// GtCirCLine

GtCirCLine::GtCirCLine(PmObject* e1, PmObject* e2, PmObject* e3) : GtCirGeom(e1, e2, e3)
{
    // Identity frames stand in until setReferenceFrames is called, so calculate has defined
    // matrices to copy in either case.
    for (SpMat44& m : referenceFrames)
        m.unit();
}

// Frames and pairs are given in the order of the constructor's entities. Call this before
// calculate, which reorders them together with the entities and copies them into the solver block.
void GtCirCLine::setReferenceFrames(const SpMat44 (&frames)[3], const double (&pairs)[3][2])
{
    for (int i = 0; i < 3; ++i) {
        referenceFrames[i] = frames[i];
        referencePairs[i][0] = pairs[i][0];
        referencePairs[i][1] = pairs[i][1];
    }
}

void GtCirCLine::setPickPoints(SpCoord3& p1, SpCoord3& p2, SpCoord3& p3)
{
    pickPoint1 = p1;
    pickPoint2 = p2;
    pickPoint3 = p3;
}

// State 2 marks a combination that cannot be solved. A null entity, a kind outside 0 to 9 or a run
// without solutions returns with the state unchanged. Circles and circleCount are written only
// after a successful solve.
void GtCirCLine::calculate()
{
    if (state == 2)
        return;
    PmObject** slots[3] = {&entity1, &entity2, &entity3};
    int kinds[3];
    for (int i = 0; i < 3; ++i) {
        PmObject* e = *slots[i];
        kinds[i] = e == nullptr ? -1 : static_cast<PmGeom*>(e)->geometryType();
        if (kinds[i] < 0 || kinds[i] > 9)
            return;
    }
    for (int i = 0; i < 3; ++i) {
        if (kinds[i] != kGeomTypeArc)
            continue;
        // The arc's data goes into `full` before replaceEntity gives up the slot's reference to
        // the arc. The kind has to change with the entity, because the sorting and the choice of
        // routine below read it.
        SpCircle3 full;
        full.convertFromArc(static_cast<PmArc*>(*slots[i])->arcData());
        replaceEntity(*slots[i], new PmCircle(full));
        kinds[i] = kGeomTypeCircle;
    }
    // Puts the touched entities in the order solve expects: a circle and a point behind a locus
    // line would give key 130, and after the exchange they give 103. Frames and pairs move with
    // their entities, or the solver would judge an entity by the other one's view. The locus stays
    // first.
    if (kinds[2] < kinds[1]) {
        std::swap(entity2, entity3);
        std::swap(kinds[1], kinds[2]);
        std::swap(referenceFrames[1], referenceFrames[2]);
        std::swap(referencePairs[1][0], referencePairs[2][0]);
        std::swap(referencePairs[1][1], referencePairs[2][1]);
    }
    // Runs after the exchange so that the block follows the sorted order. The 4x4 matrix is read
    // by rows and its fourth row and column are dropped: for i = 1, element (2, 1) goes from m[9]
    // to frames[16].
    for (int i = 0; i < 3; ++i) {
        double m[16];
        referenceFrames[i].getMatrix(m);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                solver.frames[9 * i + 3 * row + col] = m[4 * row + col];
        solver.pairs[2 * i] = referencePairs[i][0];
        solver.pairs[2 * i + 1] = referencePairs[i][1];
    }
    const bool locusOk = kinds[0] == kGeomTypeLine || kinds[0] == kGeomTypeCircle;
    auto touchable = [](int k) { return k == kGeomTypePoint || k == kGeomTypeLine || k == kGeomTypeCircle; };
    if (!locusOk || !touchable(kinds[1]) || !touchable(kinds[2])) {
        state = 2;
        return;
    }

    CirSolvePack pack;
    for (PmObject* e : {entity1, entity2, entity3}) {
        switch (static_cast<PmGeom*>(e)->geometryType()) {
        case kGeomTypePoint:
            push(pack.points, static_cast<PmPoint*>(e)->pointData());
            break;
        case kGeomTypeLine:
            push(pack.lines, static_cast<PmLine*>(e)->lineData());
            break;
        // Only circles get here: arcs were replaced and other kinds rejected above. The three
        // pushes keep centre, radius and normal at the same index, which solve relies on.
        default: {
            const SpCircle3& c = static_cast<PmCircle*>(e)->circleData();
            push(pack.circleCentres, c.corigin());
            pushD(pack.circleRadii, c.cradius());
            push(pack.circleNormals, c.cnormal());
        }
        }
    }
    // The pack keeps pointers, not copies. They point into a member of this object, which outlives
    // the local pack.
    pack.referenceMatrices = solver.frames;
    pack.referencePoints = solver.pairs;
    if (!pack.solve(kinds[0], kinds[1], kinds[2])) {
        state = 2;
        return;
    }
    if (pack.status != 0)
        return;
    circleCount = pack.count;
    circles = pack.resultCircles;
    selectedIndex = pack.recommended;
    createCircleEntities();
}

// selectedIndex counts in `circles`, which also keeps solutions that createCircleEntities left out
// of the entity list, so the two must not be mixed. When the index is out of range an earlier
// choice stays in place.
void GtCirCLine::selectCircle()
{
    if (circles.arraySize() == 0 || selectedIndex < 0 || selectedIndex >= circles.arraySize())
        return;
    choose(new PmCircle(circles[selectedIndex]));
}

// ---- circles through or touching three inputs ----

namespace {

using Input = CirTouchThreePack::Input;

Input pointInput(const SpCoord3& p)
{
    return {0, p, p, 0.0};
}
Input lineInput(const SpLine3& l)
{
    return {1, l.cstart(), l.cend(), 0.0};
}
Input circleInput(const SpCircle3& c)
{
    return {3, c.corigin(), c.cnormal(), c.cradius()};
}

/// Normal of the plane holding the inputs: a circle's own, else the first non-degenerate
/// cross product of line directions and spans between the inputs; z when all are collinear.
SpCoord3 planeNormal(const Input (&in)[3])
{
    for (const Input& i : in)
        if (i.kind == 3)
            return i.b;
    // Line directions are tried before the spans from the first input. Points (0,0,0), (4,0,0) and
    // (0,3,0) give the spans (4,0,0) and (0,3,0) and the normal (0,0,12); it is not of unit
    // length, and solve normalises it.
    std::vector<SpCoord3> dirs;
    for (const Input& i : in)
        if (i.kind == 1)
            dirs.push_back(i.b - i.a);
    for (int k = 1; k < 3; ++k)
        dirs.push_back(in[k].a - in[0].a);
    for (std::size_t i = 0; i < dirs.size(); ++i)
        for (std::size_t j = i + 1; j < dirs.size(); ++j) {
            SpCoord3 n = SpCoord3::vectorProduct(dirs[i], dirs[j]);
            // The product's length is `scale` times the sine of the angle, so the test does not
            // depend on the size of the inputs. Coinciding points give a zero span and a zero
            // scale, and that pair is passed over.
            const double scale = dirs[i].length() * dirs[j].length();
            if (scale > 0.0 && n.length() > kCoplanarSine * scale)
                return n;
        }
    return SpCoord3(0, 0, 1);
}

struct Circle2 {
    double x, y, r;
};

/// Every circle of the plane through or touching three 2-D inputs (a point is a circle of
/// radius 0; a line is given by a point and a unit normal in a, b). Each circle-like input
/// is touched from outside or inside and each line from either side: every sign choice
/// gives linear conditions in (x, y, r), closed by the first circle-like input's quadratic.
std::vector<Circle2> touchingCircles(const Input (&in)[3])
{
    std::vector<Circle2> out;
    // Lists the inputs that can be touched in two ways. A point has one way, and giving it a sign
    // would solve the same system twice. A point with two circles needs 4 passes of the mask loop,
    // three circles need 8.
    int signed_[3];
    int nSigned = 0;
    for (int k = 0; k < 3; ++k)
        if (in[k].kind == 1 || (in[k].kind == 3 && in[k].r > 0.0))
            signed_[nSigned++] = k;
    // The first input that is not a line supplies the quadratic condition. For three lines this
    // stays -1, and the linear rows alone fix the circle.
    int ref = -1;
    for (int k = 0; k < 3 && ref < 0; ++k)
        if (in[k].kind != 1)
            ref = k;
    // The extent starts at 1, so the tolerances grow with large coordinates but never shrink to
    // zero for inputs close to the origin.
    double span = 1.0;
    for (const Input& i : in)
        span = std::max(span, std::fabs(i.a.xcd()) + std::fabs(i.a.ycd()) + i.r);
    const double eps = kRelativeZero * span;
    for (int mask = 0; mask < (1 << nSigned); ++mask) {
        // For a circle, 1 means touching from outside (centre distance r + r0) and -1 touching
        // with one circle inside the other (|r - r0|). For a line the sign tells on which side of
        // its normal the centre lies.
        double s[3] = {1.0, 1.0, 1.0};
        for (int j = 0; j < nSigned; ++j)
            if ((mask >> j) & 1)
                s[signed_[j]] = -1.0;
        // Rows (cx, cy, cr | rhs).
        std::vector<std::array<double, 4>> rows;
        for (int k = 0; k < 3; ++k) {
            const Input& i = in[k];
            if (i.kind == 1) {
                // n . X - n . p = s r
                const double nx = i.b.xcd(), ny = i.b.ycd();
                rows.push_back({nx, ny, -s[k], nx * i.a.xcd() + ny * i.a.ycd()});
            } else if (k != ref) {
                // Subtracting the two quadratic conditions cancels x^2 + y^2 - r^2 and leaves a
                // linear row. The points (0, 0) as reference and (4, 0) give (-8, 0, 0 | -16),
                // hence x = 2, their perpendicular bisector.
                const Input& o = in[ref];
                const double x0 = o.a.xcd(), y0 = o.a.ycd(), r0 = o.r * s[ref];
                const double xj = i.a.xcd(), yj = i.a.ycd(), rj = i.r * s[k];
                rows.push_back({2 * (x0 - xj), 2 * (y0 - yj), 2 * (r0 - rj),
                                (x0 * x0 + y0 * y0 - r0 * r0) - (xj * xj + yj * yj - rj * rj)});
            }
        }
        // Negative radii are dropped because they repeat the opposite sign choice: flipping all
        // signs of three lines gives the same centre with -r. Double roots and different sign
        // choices can lead to the same circle, which is kept once.
        auto accept = [&](double x, double y, double r) {
            if (!(r > eps) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r))
                return;
            for (const Circle2& c : out)
                if (std::fabs(c.x - x) + std::fabs(c.y - y) + std::fabs(c.r - r) < kSameCircle * span)
                    return;
            out.push_back({x, y, r});
        };
        auto det3 = [](const double(&m)[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                   m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        if (ref < 0) {
            // Three lines: the linear system decides.
            double m[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    m[i][j] = rows[i][j];
            const double d = det3(m);
            // The rows hold unit normals and +1 or -1, so this limit needs no scaling by the
            // extent. Two parallel lines with equal normals and equal signs give zero; only that
            // sign choice is skipped, and opposite signs can still give the circles between them.
            if (std::fabs(d) < kSingularLines)
                continue;
            double v[3];
            // Cramer's rule: the right-hand sides replace column c, which yields x, y and r in
            // turn.
            for (int c = 0; c < 3; ++c) {
                double mc[3][3];
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        mc[i][j] = j == c ? rows[i][3] : m[i][j];
                v[c] = det3(mc) / d;
            }
            accept(v[0], v[1], v[2]);
            continue;
        }
        // Two rows: the solutions form the line v0 + t w in (x, y, r).
        const std::array<double, 4>& a = rows[0];
        const std::array<double, 4>& b = rows[1];
        const double w[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        const double nw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        // Parallel rows either contradict or repeat each other. The points (0, 0), (4, 0) and (8,
        // 0) give (-8, 0, 0) and (-16, 0, 0), so no circle comes out. The comparison includes
        // equality to catch the zero row of two coinciding points.
        if (nw <= kParallelRows * na * nb)
            continue;
        // Least-norm particular solution: v0 = alpha a + beta b.
        const double aa = na * na, bb = nb * nb, ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        const double g = aa * bb - ab * ab;
        const double alpha = (a[3] * bb - b[3] * ab) / g;
        const double beta = (b[3] * aa - a[3] * ab) / g;
        const double v0[3] = {alpha * a[0] + beta * b[0], alpha * a[1] + beta * b[1], alpha * a[2] + beta * b[2]};
        const Input& o = in[ref];
        // (x - x0)^2 + (y - y0)^2 = (r + s0 r0)^2 along the line.
        const double d[3] = {v0[0] - o.a.xcd(), v0[1] - o.a.ycd(), v0[2] + s[ref] * o.r};
        // Putting v0 + t w into the reference's condition gives qa t^2 + qb t + qc = 0. The radius
        // enters with a minus sign, so qa can vanish although w does not.
        const double qa = w[0] * w[0] + w[1] * w[1] - w[2] * w[2];
        const double qb = 2 * (d[0] * w[0] + d[1] * w[1] - d[2] * w[2]);
        const double qc = d[0] * d[0] + d[1] * d[1] - d[2] * d[2];
        std::vector<double> ts;
        // The points (0, 0) and (4, 0) with the line y = -3 and s = 1 give w = (0, -8, -8), so qa
        // = 0, qb = 48 and qc = 4. The one root t = -1/12 leads to the centre (2, -0.833) and the
        // radius 2.167.
        if (std::fabs(qa) <= kLinearQuadratic * nw * nw) {
            if (std::fabs(qb) > 0.0)
                ts.push_back(-qc / qb);
        } else {
            double disc = qb * qb - 4 * qa * qc;
            const double scale = qb * qb + std::fabs(4 * qa * qc);
            if (disc < 0.0 && disc > -kDoubleRoot * scale)
                disc = 0.0;
            if (disc >= 0.0) {
                // Adding the square root with the sign of qb avoids subtracting nearly equal
                // numbers; the other root follows from the product of the roots, qc / qa. q is
                // zero only when qb and disc both are, and then q / qa supplies the double root 0.
                const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
                if (q != 0.0)
                    ts.push_back(qc / q);
                ts.push_back(q / qa);
            }
        }
        for (double t : ts)
            accept(v0[0] + t * w[0], v0[1] + t * w[1], v0[2] + t * w[2]);
    }
    return out;
}

} // namespace

// On a line without direction in the plane, or when no circle is found, count 0, chosen -1 and
// status -1 remain from their initialisers. The 2-D step reads only x and y, so inputs off the
// plane take part through their projection onto it.
void CirTouchThreePack::solve(const Input (&in)[3], const SpCoord3 (&refs)[3])
{
    SpCoord3 n = planeNormal(in);
    n.unit();
    SpMat44 frame;
    frame.getPlaneMatrix(in[0].a, n);
    const SpMat44 inverse = SpMat44::inverse(frame, kSingularFrame);
    Input flat[3];
    for (int k = 0; k < 3; ++k) {
        flat[k] = in[k];
        frame.affineConvertPointVector(flat[k].a);
        if (in[k].kind == 1) {
            // A line as a point and its unit normal in the plane.
            SpCoord3 e = in[k].b;
            frame.affineConvertPointVector(e);
            const SpCoord3 d = e - flat[k].a;
            const double len = std::hypot(d.xcd(), d.ycd());
            if (len < kNoDirection)
                return;
            flat[k].b = SpCoord3(-d.ycd() / len, d.xcd() / len, 0.0);
        }
    }
    const std::vector<Circle2> found = touchingCircles(flat);
    solutions.resize(static_cast<int>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SpCoord3 c(found[i].x, found[i].y, 0.0);
        inverse.affineConvertPointVector(c);
        solutions[static_cast<int>(i)] = SpCircle3(c, found[i].r, n);
    }
    count = static_cast<int>(found.size());
    if (count == 0)
        return;
    double best = 0.0;
    for (int i = 0; i < count; ++i) {
        double sum = 0.0;
        for (const SpCoord3& p : refs) {
            NearPointPack near(p, solutions[i], 0);
            // Without a nearest point the radius is counted, which is the distance of the circle's
            // centre from its whole circumference.
            sum += near.count > 0 ? near.distances[0] : solutions[i].cradius();
        }
        // The negative index lets the first solution in whatever its sum. The strict comparison
        // then keeps the earlier one of two equal sums.
        if (chosen < 0 || sum < best) {
            best = sum;
            chosen = i;
        }
    }
    circle = solutions[chosen];
    status = 0;
}

// NOLINTBEGIN(bugprone-macro-parentheses): T1, T2 and T3 are types, which take no parentheses
#define CIR_TOUCH_THREE(T1, a, T2, b, T3, c, m1, m2, m3)                                                               \
    CirTouchThreePack::CirTouchThreePack(const T1& a, const T2& b, const T3& c, const SpCoord3(&refs)[3])              \
    {                                                                                                                  \
        const Input in[3] = {m1(a), m2(b), m3(c)};                                                                     \
        solve(in, refs);                                                                                               \
    }
// The constructors differ only in how they tag their arguments. The argument order carries through
// to solve: the first argument's point, line start or centre becomes the origin of the plane
// frame. Failure shows in `status`, which callers have to read before using `circle`.
CIR_TOUCH_THREE(SpCoord3, p1, SpCoord3, p2, SpCoord3, p3, pointInput, pointInput, pointInput)
CIR_TOUCH_THREE(SpCoord3, p1, SpCoord3, p2, SpLine3, l, pointInput, pointInput, lineInput)
CIR_TOUCH_THREE(SpCoord3, p1, SpCoord3, p2, SpCircle3, c, pointInput, pointInput, circleInput)
CIR_TOUCH_THREE(SpCoord3, p, SpLine3, l1, SpLine3, l2, pointInput, lineInput, lineInput)
CIR_TOUCH_THREE(SpCoord3, p, SpLine3, l, SpCircle3, c, pointInput, lineInput, circleInput)
CIR_TOUCH_THREE(SpCoord3, p, SpCircle3, c1, SpCircle3, c2, pointInput, circleInput, circleInput)
CIR_TOUCH_THREE(SpLine3, l1, SpLine3, l2, SpLine3, l3, lineInput, lineInput, lineInput)
CIR_TOUCH_THREE(SpLine3, l1, SpLine3, l2, SpCircle3, c, lineInput, lineInput, circleInput)
CIR_TOUCH_THREE(SpLine3, l, SpCircle3, c1, SpCircle3, c2, lineInput, circleInput, circleInput)
CIR_TOUCH_THREE(SpCircle3, c1, SpCircle3, c2, SpCircle3, c3, circleInput, circleInput, circleInput)
#undef CIR_TOUCH_THREE
// NOLINTEND(bugprone-macro-parentheses)
