// Conic analysis: classification in the frame of the conic's axes, then the rational quadratic
// segments between the end points. The comparisons against 1e-10 treat values as zero relative
// to the problem's largest coefficient; points closer than 1e-6 count as the same point.
#include "iges/convert/ConicAnalysis.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kZero = 1e-10;
constexpr double kSamePoint = 1e-6;
// How far (x/a)^2 +- (y/b)^2 - 1 may be from 0 at an end point of an ellipse or hyperbola. Writers
// give the coefficients and points to some ten digits, whose rounding alone leaves some 1e-10
// (an end point 1e-6 of the radius off the curve leaves 2e-6).
constexpr double kOnConic = 1e-6;
constexpr double kTwoPi = 2.0 * M_PI;

// The conic in its own frame: a and b serve ellipses and hyperbolas, p, q and r the parabola y = p
// x^2 + q x + r. The fields of the other kind stay 0.
struct Shape {
    int type;
    double a, b;    // half axes
    double p, q, r; // parabola
};

struct Point2 {
    double x, y;
};

double cross(Point2 u, Point2 v)
{
    return u.x * v.y - u.y * v.x;
}

double length(Point2 u)
{
    return std::hypot(u.x, u.y);
}

bool isEllipse(int type)
{
    return type == ConicAnalysis::Circle || type == ConicAnalysis::Ellipse || type == ConicAnalysis::CircularArc ||
           type == ConicAnalysis::EllipticArc;
}

// Value of the conic's own equation at a point of its frame.
double equation(const Shape& s, Point2 p)
{
    // Zero on the curve. The ellipse and hyperbola values are relative to the half axes, the
    // parabola's is a distance along y, hence the separate tolerances in analyseConic.
    switch (s.type) {
    case ConicAnalysis::Hyperbola:
        return p.x * p.x / (s.a * s.a) - p.y * p.y / (s.b * s.b) - 1.0;
    case ConicAnalysis::Parabola:
        return s.p * p.x * p.x + s.q * p.x + s.r - p.y;
    default:
        return p.x * p.x / (s.a * s.a) + p.y * p.y / (s.b * s.b) - 1.0;
    }
}

// End point and tangent of the conic at parameter t.
int pointAndTangent(const Shape& s, double t, Point2& point, Point2& tangent, int failCode)
{
    switch (s.type) {
    case ConicAnalysis::Parabola:
        point = {t, s.p * t * t + s.q * t + s.r};
        tangent = {1.0, 2.0 * s.p * t + s.q};
        return 0;
    // x = a / cos t, y = b tan t covers both branches, cos t < 0 being the left one. Near cos t =
    // 0 the point runs off to infinity.
    case ConicAnalysis::Hyperbola: {
        const double c = std::cos(t);
        if (std::fabs(c) < kZero)
            return failCode;
        point = {s.a / c, s.b * std::sin(t) / c};
        tangent = {s.a * std::sin(t) / (c * c), s.b / (c * c)};
        return 0;
    }
    default:
        point = {s.a * std::cos(t), s.b * std::sin(t)};
        tangent = {-s.a * std::sin(t), s.b * std::cos(t)};
        return 0;
    }
}

// One rational quadratic segment from t0 to t1: P1 where the end tangents meet, and the weight
// from the shoulder point S where the line from P1 through the chord's midpoint M meets the
// conic: |S - M| / |P1 - M| = w / (1 + w).
int oneSegment(const Shape& s, double t0, double t1, ConicAnalysis& out)
{
    Point2 p0, tan0, p2, tan2;
    if (int c = pointAndTangent(s, t0, p0, tan0, -90))
        return c;
    if (int c = pointAndTangent(s, t1, p2, tan2, -100))
        return c;
    const double l0 = length(tan0), l2 = length(tan2);
    const double det = cross(tan0, tan2);
    // Parallel end tangents never meet, as at the two ends of a half ellipse. The test is relative
    // to the tangents' lengths.
    if (l0 < kSamePoint || l2 < kSamePoint || std::fabs(det) < kZero * l0 * l2)
        return -110;
    // Solves P0 + alpha tan0 = P2 + beta tan2 for alpha by crossing both sides with tan2. For the
    // unit circle from 0 to pi/2, det = 1 and alpha = 1, so P1 = (1, 1).
    const double alpha = cross({p2.x - p0.x, p2.y - p0.y}, tan2) / det;
    const Point2 p1{p0.x + alpha * tan0.x, p0.y + alpha * tan0.y};
    const Point2 m{(p0.x + p2.x) / 2, (p0.y + p2.y) / 2};
    const Point2 d{m.x - p1.x, m.y - p1.y};
    // The equation along X(s) = P1 + s d is quadratic in s: sample it at s = 0, 1, -1.
    const double e0 = equation(s, p1);
    const double e1 = equation(s, {p1.x + d.x, p1.y + d.y});
    const double em = equation(s, {p1.x - d.x, p1.y - d.y});
    // Turns the three samples into the coefficients of qa s^2 + qb s + qc. For the quarter circle
    // e0 = 1, e1 = -0.5 and em = 3.5 give 0.5, -2 and 1.
    double qa = (e1 + em) / 2 - e0, qb = (e1 - em) / 2, qc = e0;
    const double scale = std::max({std::fabs(qa), std::fabs(qb), std::fabs(qc)});
    if (!(scale > 0))
        return -120;
    qa /= scale;
    qb /= scale;
    qc /= scale;
    double root;
    constexpr double kQuadZero = 1e-8;
    // Without a square term the equation is linear, as on a line parallel to a parabola's axis.
    // For y = x^2 from x = 0 to 2 the root is 0.5, rho is 0.5 and the weight 1.
    if (std::fabs(qa) < kQuadZero) {
        if (std::fabs(qb) < kQuadZero)
            return -120;
        root = -qc / qb;
        if (root < 0)
            return -130;
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc < -kQuadZero)
            return -120;
        // A discriminant within rounding of 0, even a slightly negative one, counts as a double
        // root.
        if (disc <= kQuadZero) {
            root = -qb / (2 * qa);
            if (root < 0)
                return -130;
        } else {
            const double sq = std::sqrt(disc);
            const double r1 = (-qb - sq) / (2 * qa), r2 = (-qb + sq) / (2 * qa);
            // s = 0 is P1 and s = 1 the chord's midpoint, so the smallest positive root is the
            // first crossing on the way from P1. The quarter circle has the roots 0.586 and 3.414
            // and takes 0.586.
            const double lo = std::min(r1, r2), hi = std::max(r1, r2);
            if (lo > 0)
                root = lo;
            else if (hi > 0)
                root = hi;
            else
                return -140;
        }
    }
    const Point2 shoulder{p1.x + root * d.x, p1.y + root * d.y};
    const double rho = length({shoulder.x - m.x, shoulder.y - m.y}) / length(d);
    if (std::fabs(rho - 1.0) < kZero)
        return -150;
    if (out.segmentCount >= ConicAnalysis::kMaxSegments)
        return -150;
    double* rec = out.segments + 10 * out.segmentCount;
    rec[0] = p0.x;
    rec[1] = p0.y;
    rec[2] = 0;
    rec[3] = p1.x;
    rec[4] = p1.y;
    rec[5] = 0;
    rec[6] = p2.x;
    rec[7] = p2.y;
    rec[8] = 0;
    // The quarter circle has rho = 0.4142, so the weight is 0.4142 / 0.5858 = 0.7071, the cosine
    // of half its sweep. The test above keeps the divisor away from 0.
    rec[9] = rho / (1.0 - rho);
    ++out.segmentCount;
    return 0;
}

// Splits the curve so that the end tangents of each piece can meet: an open conic stays in one
// piece, an ellipse gets one, two or four and runs counterclockwise.
int generateSegments(const Shape& s, double start, double end, ConicAnalysis& out)
{
    if (s.type == ConicAnalysis::Parabola) {
        if (std::fabs(s.p) < kZero)
            return -20;
    } else if (s.a < kZero || s.b < kZero) {
        return -10;
    }
    if (!isEllipse(s.type))
        return oneSegment(s, start, end, out);
    double sweep = end - start;
    // An end angle below the start means that the arc passes through 0: from 5.5 to 3.5 the sweep
    // is -2 + 2 pi = 4.283.
    if (sweep < 0)
        sweep += kTwoPi;
    // A gap to the full turn shorter than 1e-6 along radius a counts as closed. The quarters then
    // begin on the first axis, whatever the start angle was.
    if (std::fabs(s.a * sweep - s.a * kTwoPi) < kSamePoint) {
        const int codes[4] = {-30, -40, -50, -60};
        for (int i = 0; i < 4; ++i)
            if (oneSegment(s, i * M_PI / 2, (i + 1) * M_PI / 2, out) != 0)
                return codes[i];
        return 0;
    }
    if (sweep > M_PI - kSamePoint) {
        double middle = (start + end) / 2;
        // For an arc through 0 the plain mean lies on the opposite side: from 5.5 to 3.5 it is
        // 4.5, while the arc's middle is 4.5 + pi = 7.642. Only sines and cosines use it, so
        // values above 2 pi do no harm.
        if (end < start)
            middle += M_PI;
        if (oneSegment(s, start, middle, out) != 0)
            return -70;
        if (oneSegment(s, middle, end, out) != 0)
            return -80;
        return 0;
    }
    return oneSegment(s, start, end, out);
}

double positiveAngle(double sine, double cosine)
{
    double t = std::atan2(sine, cosine);
    return t < 0 ? t + kTwoPi : t;
}

} // namespace

int analyseConic(const double coefficients[6], const double start[3], const double end[3], ConicAnalysis& out)
{
    out = ConicAnalysis{};
    auto fail = [&](int code) {
        out.status = code;
        return code;
    };
    if (std::fabs(start[2] - end[2]) > kSamePoint)
        return fail(-5);
    const double z = (start[2] + end[2]) / 2;
    double k[6];
    double largest = 0;
    for (int i = 0; i < 6; ++i) {
        k[i] = coefficients[i];
        // Tested one by one because std::max here would pass over a NaN.
        if (!std::isfinite(k[i]))
            return fail(-10);
        largest = std::max(largest, std::fabs(k[i]));
    }
    if (largest < kZero)
        return fail(-10);
    // Turns rounding noise into true zeros, on which the exact comparisons below rely.
    for (double& c : k)
        if (std::fabs(c) < kZero * largest)
            c = 0;
    const double A = k[0], B = k[1], C = k[2], D = k[3], E = k[4], F = k[5];
    if (A * A + B * B + C * C < kZero)
        return fail(-20);
    double theta;
    if (B == 0) // EXACT: no mixed term after the cleaning above
        theta = 0;
    else if (std::fabs(A - C) < kZero)
        theta = M_PI / 4;
    else {
        theta = std::atan(B / (A - C)) / 2;
        if (theta < 0)
            theta += kTwoPi;
    }
    const double delta = 4 * A * C - B * B;
    const bool parabolic = std::fabs(delta) < kZero;
    double cx = 0, cy = 0;
    if (!parabolic) {
        // The centre is where both partial derivatives vanish: 2 A x + B y + D = 0 and B x + 2 C y
        // + E = 0. A parabola has none and keeps (0, 0), so its frame is only rotated.
        cx = (-2 * C * D + E * B) / delta;
        cy = (-2 * A * E + B * D) / delta;
    }
    const double c2 = std::cos(2 * theta), s2 = std::sin(2 * theta);
    double a1 = ((A - C) * c2 + B * s2 + A + C) / 2;
    double c1 = ((C - A) * c2 - B * s2 + A + C) / 2;
    double f1 = A * cx * cx + B * cx * cy + C * cy * cy + D * cx + E * cy + F;
    double d1 = D * std::cos(theta) + E * std::sin(theta);
    double e1 = -D * std::sin(theta) + E * std::cos(theta);
    const double big = std::max({std::fabs(a1), std::fabs(c1), std::fabs(f1), std::fabs(d1), std::fabs(e1)});
    if (big < kZero)
        return fail(-30);
    for (double* v : {&a1, &c1, &f1, &d1, &e1})
        if (std::fabs(*v) < kZero * big)
            *v = 0;
    if (a1 == 0 && c1 == 0) // EXACT: zeroed above
        return fail(-40);

    Shape shape{};
    if (!parabolic) {
        // A zero constant leaves just a point or crossing lines.
        if (f1 == 0) // EXACT: zeroed above
            return fail(-80);
        if (a1 == 0 || c1 == 0) // EXACT
            return fail(-40);
        // From here a1 and c1 are the signed squares of the half axes in x^2 / a1 + y^2 / c1 = 1.
        // If both are negative, no real point exists.
        a1 = -f1 / a1;
        c1 = -f1 / c1;
        if (a1 < 0 && c1 < 0)
            return fail(-90);
        double a = std::sqrt(std::fabs(a1)), b = std::sqrt(std::fabs(c1));
        if (a1 * c1 <= 0) {
            shape.type = ConicAnalysis::Hyperbola;
            // y^2 - x^2 = 1 gives a1 = -1 and c1 = 1, so a quarter turn puts the real axis first.
            if (a1 < 0) {
                theta += M_PI / 2;
                std::swap(a, b);
            }
        } else {
            shape.type = ConicAnalysis::Ellipse;
            if (std::fabs(a - b) < kSamePoint) {
                a = b = (a + b) / 2;
            } else if (b > a) {
                // The long axis goes first: 4 x^2 + y^2 = 4 gives a = 1, b = 2 and becomes a = 2,
                // b = 1, turned by pi/2.
                std::swap(a, b);
                theta += M_PI / 2;
            }
        }
        shape.a = a;
        shape.b = b;
    } else {
        if (a1 * c1 != 0) // EXACT
            return fail(-50);
        // The square term lies on y. A further quarter turn makes the old y the new x and the old
        // x the new -y, so x = y^2 becomes y = -x^2.
        if (a1 == 0) { // EXACT
            theta += M_PI / 2;
            if (d1 == 0) // EXACT
                return fail(-60);
            const double oldD = d1;
            a1 = c1;
            d1 = e1;
            e1 = -oldD;
        } else if (e1 == 0) { // EXACT
            return fail(-70);
        }
        shape.type = ConicAnalysis::Parabola;
        shape.p = -a1 / e1;
        shape.q = -d1 / e1;
        shape.r = -f1 / e1;
    }
    if (theta > kTwoPi)
        theta -= kTwoPi;

    // World to conic frame: rotate by -theta about the centre; tiny entries become 0 so that
    // quarter turns are exact.
    double m[16] = {};
    double cs = std::cos(theta), sn = std::sin(theta);
    m[0] = cs;
    m[1] = -sn;
    m[4] = sn;
    m[5] = cs;
    m[10] = 1;
    m[12] = -(cx * cs + cy * sn);
    m[13] = -(-cx * sn + cy * cs);
    m[14] = -z;
    m[15] = 1;
    double mx = 0;
    for (double v : m)
        mx = std::max(mx, std::fabs(v));
    if (mx < kZero)
        return fail(-16);
    for (double& v : m)
        if (std::fabs(v) < kZero * mx)
            v = 0;
    // The cleaned values are read back so that the frame and the segments use the same rotation as
    // the end points.
    cs = m[0];
    sn = m[4];
    auto toConic = [&](const double* p) {
        return Point2{p[0] * m[0] + p[1] * m[4] + m[12], p[0] * m[1] + p[1] * m[5] + m[13]};
    };
    const Point2 ps = toConic(start), pe = toConic(end);

    double t0 = 0, t1 = 0;
    if (shape.type == ConicAnalysis::Hyperbola) {
        if (std::fabs(ps.x) < kZero || std::fabs(pe.x) < kZero)
            return fail(-140);
        if (std::fabs(equation(shape, ps)) > kOnConic)
            return fail(-150);
        if (std::fabs(equation(shape, pe)) > kOnConic)
            return fail(-160);
        // Inverts the hyperbola's parameter form: cos t = a / x and sin t = (y / b) cos t.
        t0 = positiveAngle(shape.a * ps.y / (shape.b * ps.x), shape.a / ps.x);
        t1 = positiveAngle(shape.a * pe.y / (shape.b * pe.x), shape.a / pe.x);
    } else if (shape.type == ConicAnalysis::Ellipse) {
        if (std::fabs(shape.a - shape.b) < kSamePoint)
            shape.type = ConicAnalysis::Circle;
        if (std::fabs(equation(shape, ps)) > kOnConic)
            return fail(-120);
        if (std::fabs(equation(shape, pe)) > kOnConic)
            return fail(-130);
        t0 = positiveAngle(ps.y / shape.b, ps.x / shape.a);
        t1 = positiveAngle(pe.y / shape.b, pe.x / shape.a);
    } else {
        if (std::fabs(equation(shape, ps)) > kSamePoint)
            return fail(-100);
        if (std::fabs(equation(shape, pe)) > kSamePoint)
            return fail(-110);
        t0 = ps.x;
        t1 = pe.x;
    }
    // Coinciding end points mean the whole ellipse. The full range must be set here, since equal
    // angles would give a sweep of 0.
    if (std::hypot(ps.x - pe.x, ps.y - pe.y) < kSamePoint) {
        if (!isEllipse(shape.type))
            return fail(-170);
        t0 = 0;
        t1 = kTwoPi;
    }
    out.angle[0] = theta;
    // The offset keeps segment codes apart from the analysis codes: -110 from oneSegment is
    // returned as -1110.
    if (int c = generateSegments(shape, t0, t1, out); c != 0)
        return fail(c - 1000);
    if (isEllipse(shape.type)) {
        // Four segments come only from a closed curve, including one that generateSegments closed
        // within its tolerance, so the count tells a full curve from an arc.
        if (out.segmentCount < 4)
            shape.type = shape.type == ConicAnalysis::Circle ? ConicAnalysis::CircularArc : ConicAnalysis::EllipticArc;
        if (shape.type == ConicAnalysis::Circle || shape.type == ConicAnalysis::Ellipse) {
            t0 = 0;
            t1 = kTwoPi;
        } else {
            // Converts the parameter to the polar angle: a = 2, b = 1, t = pi/4 gives
            // atan2(0.7071, 1.4142) = 0.4636. This must follow the segments, which are built from
            // the parameter.
            t0 = positiveAngle(shape.b * std::sin(t0), shape.a * std::cos(t0));
            t1 = positiveAngle(shape.b * std::sin(t1), shape.a * std::cos(t1));
        }
    }
    out.type = shape.type;
    out.radius[0] = shape.a;
    out.radius[1] = shape.b;
    out.angle[1] = t0;
    out.angle[2] = t1;
    out.parabola[0] = shape.p;
    out.parabola[1] = shape.q;
    out.parabola[2] = shape.r;
    out.centre[0] = cx;
    out.centre[1] = cy;
    out.centre[2] = z;
    // The conic's frame in the world (the conic lies in the plane z = const).
    const double frame[16] = {cs, sn, 0, 0, -sn, cs, 0, 0, 0, 0, 1, 0, cx, cy, z, 1};
    std::copy(frame, frame + 16, out.frame);
    // Takes the three points of each segment back to the world. The weight in rec[9] does not
    // change under a rotation and shift.
    for (int i = 0; i < out.segmentCount; ++i) {
        double* rec = out.segments + 10 * i;
        for (int j = 0; j < 3; ++j) {
            const double x = rec[3 * j], y = rec[3 * j + 1];
            rec[3 * j] = cx + x * cs - y * sn;
            rec[3 * j + 1] = cy + x * sn + y * cs;
            rec[3 * j + 2] = z;
        }
    }
    out.status = 0;
    return 0;
}
