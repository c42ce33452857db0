// The surface of revolution: a guide curve swept about an axis through an angle range into one
// Bezier patch set, cubic spans around the axis (u) and the guide's own segments along it (w).
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpCoord3.h"

class PmGeom;
class PmSurface;
class SpAngle;
class SpBezier;
class SpBezPatch;

class KQ_EXPORT GtSrevS : public GtGenSurf {
public:
    /// Most spans around the axis; a finer step is refused.
    static constexpr int kMaxSpans = 10000;
    // Result codes besides -1 (guide missing, not a curve, or an inner point on the axis).
    /// The step (the settings' tolerance) is not a positive finite number.
    static constexpr int kBadStep = -2;
    /// The sweep needs more than kMaxSpans spans.
    static constexpr int kTooManySpans = -3;
    /// The axis direction has no length.
    static constexpr int kNoAxis = -4;

    /// The settings are copied; of them the tolerance is the largest angle of one span.
    explicit GtSrevS(const CaGenSurf& settings);
    GtSrevS(const GtSrevS& other);
    GtSrevS& operator=(const GtSrevS& other);

    /// Holds the guide (one reference) and makes the tool ready (state 1). Returns 0.
    int setGuideEntity(PmGeom* guide);
    void setOrigin(const SpCoord3& p) { origin = p; }
    void setOrigin(const double* xyz) { origin.set(xyz[0], xyz[1], xyz[2]); }
    /// Stores the axis direction at unit length.
    void setVector(const SpCoord3& v);
    void setVector(const double* xyz) { setVector(SpCoord3(xyz[0], xyz[1], xyz[2])); }
    /// The sweep from start to end in the positive sense about the axis; equal angles (within
    /// 1e-6) ask for a full turn from the start.
    void setAngle(const SpAngle& start, const SpAngle& end);

    /// Sweeps the guide: 0 with the new patch entity on top of `surafceList`, else -1 (see the
    /// result codes). Once per guide: a further run needs a new `setGuideEntity`.
    int doit() override;

    [[nodiscard]] int isFullTurn() const { return fullTurn; }
    [[nodiscard]] double getStartAngle() const { return startAngle; }
    [[nodiscard]] double getEndAngle() const { return endAngle; }

protected:
    /// The patch set of the guide turned from start to end in spans of at most step radians,
    /// into out: 0, or a negative code (-1 an inner control point on the axis, or a code above).
    static int revolutionPatch(const SpBezier& guide, int fullTurn, const SpCoord3& origin, const SpCoord3& axis,
                               double start, double end, double step, SpBezPatch& out);
    GtSrevS() = default;
    ~GtSrevS() override;

    /// A new patch entity (count 0) from `revolutionPatch`, or null.
    static PmSurface* createRevolutionSurface(const SpBezier& guide, int fullTurn, const SpCoord3& origin,
                                              const SpCoord3& axis, double start, double end, double step);
    /// The foot of point on the axis through origin (axis of unit length).
    static void ortho(const double* origin, const double* axis, const double* point, double* foot);
    /// point turned by -angle about the unit axis through foot.
    static void rotate(const double* axis, const double* point, const double* foot, double angle, double* out);
    /// The handle of the cubic arc from p0 to p1 about foot: at p0 along the sweep (sign 1) or
    /// at p1 pointing back (sign -1), of length (4/3) tan(phi/4) times the radius.
    static void delta(const double* foot, const double* p0, const double* p1, int sign, double* out);

private:
    void releaseResults();

    PmGeom* guide = nullptr;
    int fullTurn = 0;
    SpCoord3 origin;
    SpCoord3 axis;
    double startAngle = 0.0;
    double endAngle = 0.0;
};
