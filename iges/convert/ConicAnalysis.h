// The analysis of a general conic A x^2 + B x y + C y^2 + D x + E y + F = 0 between a start and
// an end point: its kind, centre, axes, rotation, end angles and its rational quadratic
// segments (P0, P1, P2 and the weight of P1, ten doubles each).
#pragma once

struct ConicAnalysis {
    /// 0 full circle, 1 circular arc, 2 full ellipse, 3 elliptic arc, 4 hyperbola, 5 parabola.
    enum Type { Circle = 0, CircularArc = 1, Ellipse = 2, EllipticArc = 3, Hyperbola = 4, Parabola = 5 };
    static constexpr int kMaxSegments = 4;

    int status = 0;
    int type = 0;
    double centre[3] = {0, 0, 0};
    /// a and b: the half axes (for a hyperbola, the real axis first).
    double radius[2] = {0, 0};
    /// Rotation of the first axis, then the start and end angle (polar angles of an ellipse,
    /// parameters of a hyperbola, x values of a parabola).
    double angle[3] = {0, 0, 0};
    /// Rows: first axis, second axis, plane normal, centre.
    double frame[16] = {};
    double segments[10 * kMaxSegments] = {};
    int segmentCount = 0;
    /// The parabola y = p x^2 + q x + r in the conic's frame.
    double parabola[3] = {0, 0, 0};
};

/// Runs the analysis; returns (and stores in `out.status`) 0 or a negative code.
int analyseConic(const double coefficients[6], const double start[3], const double end[3], ConicAnalysis& out);
