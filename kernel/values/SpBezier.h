// A piecewise Bezier curve: ns segments of nc control points each, stored segment after
// segment (the joint point twice), with one knot per segment boundary.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"

#include <cstdint>

class SpArc3;
class SpCircle3;
class SpCoord3;
class SpLine3;

class KQ_EXPORT SpBezier {
public:
    /// Termination type of a curve that was never filled.
    static constexpr int kNotSet = 255;

    /// Empty curve: no points, one knot slot, termination type 255.
    SpBezier() = default;
    SpBezier(const SpBezier& o) { copy(o); }
    void operator=(const SpBezier& o) {
        if (this != &o) copy(o);
    }
    /// The line as one cubic segment.
    explicit SpBezier(const SpLine3& line);
    /// The conic within tol; a failed conversion leaves the empty curve (check
    /// `numberOfPoint` > 0).
    SpBezier(const SpCircle3& circle, double tol);
    SpBezier(const SpArc3& arc, double tol);
    /// The other curve with 4 points per segment (a copy, or a conversion within tol); empty
    /// when that fails.
    SpBezier(const SpBezier& other, double tol);

    /// Fills the curve from ns + 1 knots and 3 nc ns coordinates. 0, or -1 with the curve
    /// unchanged for nc below 2, ns below 1, counts beyond 65535, decreasing knots or null
    /// arrays.
    [[nodiscard]] int initialize(int nc, int ns, const double* knots, const double* points,
                                 int type);

    SpArrayD& knot() { return knots; }
    SpArrayD& controlPoint() { return points; }
    const SpArrayD& knot() const { return knots; }
    const SpArrayD& controlPoint() const { return points; }
    double* getknotp() { return knots.data; }
    double* getcvp() { return points.data; }
    const double* getknotp() const { return knots.data; }
    const double* getcvp() const { return points.data; }
    int numberOfControlPoint() const { return nc; }
    int getnc() const { return nc; }
    int numberOfSegment() const { return ns; }
    int getns() const { return ns; }
    int numberOfKnot() const { return ns + 1; }
    int numberOfPoint() const { return nc * ns; }
    int terminationType() const { return termination; }
    void setTerminationType(int type) { termination = static_cast<std::uint8_t>(type); }
    int isInitialized() const { return 1; }
    /// The first control point (p unchanged on an empty curve).
    void startPoint(SpCoord3& p) const;
    /// The last control point (p unchanged on an empty curve).
    void endPoint(SpCoord3& p) const;

    /// One cubic segment with knots {0, 1}, inner points at thirds, termination type 0.
    int convertLineToBezier(const SpLine3& line);
    /// Cubic segments of the full circle within tol, termination type 1: 0, or the negative
    /// status of the conversion with the curve unchanged.
    [[nodiscard]] int convertCircleToBezier(const SpCircle3& circle, double tol);
    /// Cubic segments of the arc within tol, termination type 0: 0 or a negative status.
    [[nodiscard]] int convertArcToBezier(const SpArc3& arc, double tol);
    /// Copies other when it has 4 points per segment; lower orders are raised exactly, higher
    /// ones are approximated by cubic pieces within tol. 0, or -1 with the curve unchanged.
    [[nodiscard]] int convertBezierToBezier(const SpBezier& other, double tol);

protected:
    void copy(const SpBezier& o);

private:
    SpArrayD knots;
    SpArrayD points;
    std::uint16_t nc = 0;
    std::uint16_t ns = 0;
    std::uint8_t termination = kNotSet;
    std::uint8_t reserved[3] = {0, 0, 0};
};
