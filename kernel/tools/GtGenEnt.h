// Approximation of a planar Bezier curve by lines, arcs and full circles within a tolerance.
// The curve is mapped into the XY frame of a working plane, fitted piece by piece with chains
// of at most three lines and arcs (or with chords only), and the elements come back as new
// line, arc and circle entities in a list: all lines first, then the arcs, then the circles.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtGenCurve.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/TpArray.h"

class PmGeom;
class PmList;

/// The approximation's work record: the curve in the plane frame and the elements so far. The
/// arrays may be longer than their counts; entries past a count are stale.
struct KQ_EXPORT DivideArc_data {
    SpBezier planeCurve;
    TpArray<SpLine3> lines;
    TpArray<SpArc3> arcs;
    TpArray<SpCircle3> circles;
    /// One entry per arc: +1 anticlockwise, -1 clockwise.
    SpArrayI arcSenses;
    int lineCount = 0;
    int arcCount = 0;
    int circleCount = 0;
};

class KQ_EXPORT GtGenEnt : public GtGenCurve {
public:
    // A fit is a chain of n (0..3) elements over n + 1 nodes. Node i holds its kind (0 arc, 1
    // line) at kinds[kKindStride i]; in nodes[kNodeStride i + k]: k = 2, 3 its point, 4 its
    // tangent angle in degrees, 5 the signed radius of the arc starting there (positive
    // anticlockwise), 6, 7 the unit tangent.
    static constexpr int kMaxNodes = 4;
    static constexpr int kKindStride = 4;
    static constexpr int kNodeStride = 8;

    // Kernel codes besides 0.
    static constexpr int kSamePoints = -71;
    static constexpr int kRadiusVanished = -72;
    static constexpr int kTangentAcross = -73;
    static constexpr int kArcAgainstSense = -74;

    /// Holds the Bezier curve entity (it must be one) and reads the plane origin from its first
    /// control point; state 1. The numbers come in the order tol, drmax, drmin, dround.
    GtGenEnt(PmGeom* entity, const SpCoord3& normal, double tol, double drmax, double drmin, double dround,
             int lineOnly);
    GtGenEnt(const GtGenEnt& other);
    GtGenEnt& operator=(const GtGenEnt& other);

    void setNormal(const SpCoord3& v) { normal = v; }
    void setOrigin(const SpCoord3& p) { origin = p; }
    void setTol(double v) { tol = v; }
    void setDrmax(double v) { drmax = v; }
    void setDrmin(double v) { drmin = v; }
    void setDround(double v) { dround = v; }
    /// The plane matrix keeps no offset along the plane's normal.
    void setZisZero() { ZisZero = 1; }

    /// Runs once from state 1: 0 with state 2 and the result list, -1 otherwise (state -1
    /// when the entity is no Bezier curve, has no segment or a control leg of no length, or
    /// nothing came out; corners between segments are approximated like any other joint).
    /// A tolerance that is not a positive finite number, a radius limit or rounding step that
    /// is not finite, or drmin above drmax is refused with -1 and the state left at 1.
    int doit() override;

    /// The result list, or null; no reference is taken for the caller.
    [[nodiscard]] PmList* solutionList() const { return solution; }

    /// 1 when part of the curve was left without elements: a stretch that no fit held down to
    /// a parameter step of 1e-6, or a walk that reached its step bound.
    [[nodiscard]] int walkCut() const { return walkLimited; }

protected:
    GtGenEnt();

    // The numeric kernel (static: it reads no setting but the band's tolerance).

    /// value truncated toward zero to a multiple of step; the input for steps below 1e-8 and
    /// magnitudes beyond 2.1e9.
    static double rround(double value, double step);
    /// Signed angle in (-pi, pi] from unit vector a to unit vector b in the XY plane.
    static double rgtang(const SpCoord3& a, const SpCoord3& b);
    /// The chain from P0 leaving along T0 to P1 arriving along T1 (derivatives of any length;
    /// shorter than 1e-6 means the chord direction): 0 (n may be 0) or a kernel code.
    static int r0devy(double drmax, double dround, const SpCoord3& P0, const SpCoord3& T0, const SpCoord3& P1,
                      const SpCoord3& T1, int* n, int* kinds, double* nodes);
    /// 0 when the chain keeps the deviation of the curve between ta and tb within the band
    /// (band[0] upper, band[1] lower) and its nodes within tol of the curve's control box.
    int r0devq(const double* band, const SpBezier& curve, double ta, double tb, const int* n, const int* kinds,
               const double* nodes) const;
    /// Deviation of a point from the chain.
    static double r0devp(const SpCoord3& Q, const int* n, const int* kinds, const double* nodes);

    ~GtGenEnt() override;

    void getPlaneMatrix(SpMat44& toPlane, SpMat44& fromPlane);
    int get2dCurve(const SpMat44& toPlane);
    int createList(const SpMat44& fromPlane);

    // Piece fitting and element assembly.
    void doGenEnt();
    void doGenEntLine(const SpBezier& curve);
    void setData(const int* n, const int* kinds, const double* nodes);
    int createByOSE2D(const SpCoord3& centre, const SpCoord3& start, const SpCoord3& end, double radius, int clockwise,
                      SpArc3& arc);
    void makeLineFromArc(const SpCoord3& centre, const SpCoord3& start, const SpCoord3& end, double radius,
                         double signedRadius);
    static void getArc(const SpCoord3& centre, const SpCoord3& start, const SpCoord3& end, double radius,
                       double signedRadius, SpArc3& arc);
    int checkArc(const SpArc3& arc) const;
    int checkDistance(double t0, double t1, const SpLine3& chord) const;
    static double getDistance(const SpCoord3& point, const SpLine3& line);
    void resizeLine() { work.lines.resize(work.lineCount); }
    void resizeLine(int n) { work.lines.resize(n); }
    void resizeArc()
    {
        work.arcs.resize(work.arcCount);
        work.arcSenses.resize(work.arcCount);
    }
    void resizeCir() { work.circles.resize(work.circleCount); }

    // The constructions of the kernel; A and B are the rounded ends, t0, t1 the unit tangents,
    // th0, th1 their angles in degrees, a0, a1 their turns against the chord in radians.
    static int r0devx(const SpCoord3& A, double th0, const SpCoord3& B, double th1, int* n, int* kinds, double* nodes);
    static int r0devv(double drmax, double dround, const SpCoord3& A, const SpCoord3& t0, double th0, double a0,
                      const SpCoord3& B, const SpCoord3& t1, double th1, double D, int* n, int* kinds, double* nodes);
    static int r0devw(double drmax, double dround, const SpCoord3& A, const SpCoord3& t0, double th0, double a0,
                      const SpCoord3& B, const SpCoord3& t1, double th1, double a1, const SpCoord3& h, double thc,
                      double D, int* n, int* kinds, double* nodes);
    static int r0devu(double drmax, double dround, const SpCoord3& A, const SpCoord3& t0, double th0, double a0,
                      const SpCoord3& B, const SpCoord3& t1, double th1, double a1, double L0, double L1, double O,
                      double P, double Q, double Rc, double S, double U, double V, int B0, int B1, int* n, int* kinds,
                      double* nodes);
    static int r0devr(double drmax, double dround, const SpCoord3& A, const SpCoord3& t0, double th0, double a0,
                      const SpCoord3& B, const SpCoord3& t1, double th1, double a1, double L0, double L1, int* n,
                      int* kinds, double* nodes);
    static int r0devs(const SpCoord3& A, const SpCoord3& t0, double th0, const SpCoord3& B, const SpCoord3& t1,
                      double th1, double R0, double R1, int* n, int* kinds, double* nodes);

    DivideArc_data work;
    PmGeom* entity = nullptr;
    SpCoord3 normal;
    SpCoord3 origin;
    double tol = 0.0;
    double dround = 0.0;
    double drmax = 0.0;
    double drmin = 0.0;
    PmList* solution = nullptr;
    int lineOnly = 0;
    int ZisZero = 0;
    int walkLimited = 0;
};
