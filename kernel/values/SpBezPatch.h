// A rectangular set of Bezier patches: npu x npw patches of nu x nw control points each,
// stored patch after patch with the u patch index outer, with their knot vectors, the type
// pair and the navel flags of the patch class.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"

#include <cstdint>

class SpBezier;
class SpBox;
class SpCoord3;
class SpMat44;
class SpPolyg3v_list;

class KQ_EXPORT SpBezPatch {
public:
    SpBezPatch() = default;
    SpBezPatch(const SpBezPatch& o) { copy(o); }
    void operator=(const SpBezPatch& o)
    {
        if (this != &o)
            copy(o);
    }

    /// Copies the type pair, the navel flags, the counts, 3 nu nw npu npw point coordinates
    /// and the knots. 0, or -1 with the record unchanged for orders below 2, patch counts
    /// below 1, counts beyond 32767, decreasing knots or null arrays.
    [[nodiscard]] int initialize(const int* type, const int (*navel)[2], int nu, int nw, const double* points, int npu,
                                 int npw, const double* uknots, const double* wknots);

    SpArrayD& controlPoint() { return points; }
    SpArrayD& uknot() { return uknots; }
    SpArrayD& wknot() { return wknots; }
    const SpArrayD& controlPoint() const { return points; }
    const SpArrayD& uknot() const { return uknots; }
    const SpArrayD& wknot() const { return wknots; }
    double* getcvp() { return points.data; }
    double* getuknotp() { return uknots.data; }
    double* getwknotp() { return wknots.data; }
    const double* getcvp() const { return points.data; }
    const double* getuknotp() const { return uknots.data; }
    const double* getwknotp() const { return wknots.data; }
    int getnu() const { return nu; }
    int getnw() const { return nw; }
    int getnpu() const { return npu; }
    int getnpw() const { return npw; }
    int numberOfKnotU() const { return npu + 1; }
    int numberOfKnotW() const { return npw + 1; }
    int numberOfPoint() const { return nu * nw * npu * npw; }
    int* gettype() { return type; }
    int* getnavel() { return navel; }
    /// 1 once `initialize` or a copy filled the record.
    int isInitialized() const { return type[0] != -1 ? 1 : 0; }
    /// True when the record holds a grid to evaluate: a patch whose record was never filled (a
    /// surface of a damaged file) evaluates to zeros with a failure result instead.
    bool hasGrid() const
    {
        return nu >= 2 && nw >= 2 && npu >= 1 && npw >= 1 && points.data != nullptr && uknots.data != nullptr &&
               wknots.data != nullptr;
    }

    /// A grid of the given counts with the model's knots, type pair and navel flags and zero
    /// control points.
    SpBezPatch(int nu, int nw, int npu, int npw, const SpBezPatch& model);
    /// A grid from control points and knots (patch counts first, then orders); open, no
    /// collapsed edges.
    SpBezPatch(const SpArrayD& controlPoints, const SpArrayD& uKnots, const SpArrayD& wKnots, int npu, int npw, int nu,
               int nw);

    // Evaluation at global parameters. A parameter selects the first span whose end knot is
    // at or above it (the last span beyond); spans of 1e-6 or shorter give local parameter 0
    // and no derivatives along them; nothing is clamped.

    /// Every control point mapped by m as a point.
    void affineConvert(const SpMat44* m);
    /// Box of the control points; returns 0.
    int boundingBox(SpBox& box) const;
    /// The curve at u = t along w (direction 0) or at w = t along u (direction 1); other
    /// directions leave out alone. Returns 0.
    int getIsoCurve(SpBezier& out, int direction, double t) const;
    /// Point at (u, w); returns 1.
    int getPointVector(double u, double w, double* out) const;
    /// Point of patch (pu, pw) at the global (u, w) mapped with that patch's spans; returns 1.
    int getPointVectorPatch(int pu, int pw, double u, double w, double* out) const;
    /// Point and derivatives up to (du, dw) (du < nu, dw < nw): vector (i, j) at index
    /// (i (dw + 1) + j) 3. Returns 1.
    int getDifferentialVectors(double u, double w, double* out, int du, int dw) const;
    int getDifferentialVectorsPatch(int pu, int pw, double u, double w, double* out, int du, int dw) const;
    /// Unit normal: 1, or -1 with out cleared.
    int getNormalVector(double u, double w, SpCoord3& out) const;
    int getNormalVectorPatch(int pu, int pw, double u, double w, SpCoord3& out) const;
    /// Point, unit tangents and unit normal, built around collapsed edges: 0, or -1 where no
    /// normal can be formed.
    int getFrameData(double u, double w, SpCoord3& point, SpCoord3& uTangent, SpCoord3& wTangent,
                     SpCoord3& normal) const;
    /// Both principal curvatures at (u, w) clamped into [0, 1]: radius, centre and unit
    /// direction towards the centre each (radius 0, the point and a zero direction where the
    /// curvature vanishes). 0, or -1 when the patch cannot be put in power form.
    int getCurvatureVector(double u, double w, double* radius, SpCoord3* centre, SpCoord3* direction) const;
    /// Normal curvature along w (selector 1) or u, as above for one curvature.
    int getMaxCurvatureVector(int selector, double u, double w, double* radius, SpCoord3& centre,
                              SpCoord3& direction) const;
    /// `getFrameData`, then `getCurvatureVector` when the frame exists.
    int frenetFrame(double u, double w, SpCoord3& point, SpCoord3& uTangent, SpCoord3& wTangent, SpCoord3& normal,
                    double* radius, SpCoord3* centre, SpCoord3* direction) const;
    /// Nearest point of the grid and, with withEdges, of its open edges: 1 with (u, w) and the
    /// point, -1 none (or an edge nearer by no more than tol).
    int getNearestPointOfPatch(const SpCoord3& p, double* u, double* w, SpCoord3& nearest, double tol,
                               int withEdges) const;
    /// Every nearest point within tol of the best (room for ten): 1, -1 none, 3 more than ten.
    int getNearestPointOfPatchMany(const SpCoord3& p, int* count, SpArrayD& uValues, SpArrayD& wValues,
                                   SpCoord3* points, double tol) const;
    /// Nearest point over the patches and every knot line, within bound when hasBound: 1 with
    /// (u, w) and the point, or -1.
    int getNearestPoint(double tol, const double* p, int hasBound, double bound, double* uw, double* nearest) const;

    // Topology: closure, collapsed edges and orientation.

    /// Type pair from the points: closed in w (u) when the first and last columns (rows) meet
    /// within 1e-6; the closing points are made exact copies.
    void setType();
    /// Navel flags of the four edges collapsed within 1e-6; their points are made one.
    void setNavel();
    /// 1 when any edge is collapsed.
    int isNavel() const;
    /// 1..7: reverse u, reverse w and/or exchange u and w (see the table in the source); other
    /// values change nothing. Returns 0.
    int directChange(int kind);
    /// Bytes of the stored record.
    int dataSize() const { return 8 * (npu + 1) + 8 * (npw + 1) + 24 * numberOfPoint() + 32; }
    /// -1 when the control-point box is thinner than tol, else 0.
    int checkPatchSurf(double tol) const;
    /// Knot vectors from the control legs; returns 0.
    static int getKnotArrayFromCvpArray(const double* points, int nu, int nw, int npu, int npw, SpArrayD& uKnots,
                                        SpArrayD& wKnots);
    /// Which collapsed edge (0..3) lies at p (parameters when isPoint is 0), or -1.
    int navelPositionForCoord(const SpCoord3& p, int isPoint) const;
    /// The nearest of the four edges (1 w = 0, 2 w = 1, 3 u = 0, 4 u = 1) with its curve and
    /// parameter, or 0.
    int getNearestEdgeCurve(const SpCoord3& p, SpBezier& edge, double& s) const;
    /// The nearest open edge with (u, w) in uw.x, uw.y, the point and distance, or -1.
    int getNearestEdgeCurve(const SpCoord3& p, SpCoord3& uw, SpCoord3& point, double* distance, int mode) const;
    /// 1 when x lies in front of the tangent plane at the grid's middle (on the normal's side),
    /// -1 behind it or when there is no frame, 0 on it.
    int decideAskOfOpened(const SpCoord3& x) const;
    /// The same with the tangent plane at the grid point nearest q.
    int decideAskOfOpened(const SpCoord3& x, const SpCoord3& q) const;
    /// Continuity across the joints (gaps and kinks): 0, -1 a gap, -2 a kink.
    int checkConnection() const;
    /// As above with the message mode a and, when b is set, without the handle-ratio test (-3
    /// a ratio jump); point receives the place of the first failure.
    int checkConnection(SpCoord3* point, int a, int b) const;
    /// Twist matching of a bicubic grid: 0; -5 a degenerate corner or edge; -1 for patches
    /// that are not 4 x 4. tol is not used.
    int matchTwist(double tol);
    /// 0, or -1 when a knot interval is shorter than 1e-6.
    int checkMicroKnot() const;
    // Reduction to few low-order patches.

    /// Replaces the grid by bicubic (bilinear in a direction of order below 3) patches within
    /// tol, splitting the worst row or column at its middle until every error is below tol or
    /// the interval to split is shorter than twice minSpan: 0 with the largest remaining error,
    /// or -1 with the grid unchanged (tol not a positive number, more patches needed in a
    /// direction than the grid has, or no memory). The two ints are not read.
    int reducePatch(double tol, int, int, double minSpan, double* error);
    /// The patch of orders cu x cw (2 or 4) from the corner data of rect ((u0, w0), (u1, w1))
    /// and its errors along u (eu) and w (ew), 0 where within tol.
    void convert_to_a_patch_and_calc_error(int cu, int cw, const double (*rect)[2], double tol, double* out, double* eu,
                                           double* ew) const;
    /// The bicubic case with every sample measured by projection.
    void convert_to_a_bi_cubic_patch_and_calc_error(const double (*rect)[2], double tol, double* out, double* eu,
                                                    double* ew) const;
    void convert_to_a_bi_cubic_patch(const double (*rect)[2], double (*out)[4][3]) const;
    void convert_to_a_4x2_patch(const double (*rect)[2], double (*out)[2][3]) const;
    void convert_to_a_2x4_patch(const double (*rect)[2], double (*out)[4][3]) const;
    void convert_to_a_2x2_patch(const double (*rect)[2], double (*out)[2][3]) const;

    /// The first patch with a small piece within tol of p: 1 with its box and rectangle, or -1.
    int getCrossAreaWithPoint(const SpCoord3& p, double tol, SpBox& box, double (*rect)[2]) const;

    // Polygonisation into the class-wide display list (kernel/freeform). Counts and
    // painters take the points of one patch, nu rows of nw points; they refuse a resolution
    // that is not a positive number (-1), control points that are not finite (-2) and orders
    // beyond 16 per direction or 256 per patch (-3).

    /// Result codes of the polygonisation.
    static constexpr int kBadResolution = -1;
    static constexpr int kBadPoints = -2;
    static constexpr int kBadOrder = -3;
    /// Division counts are capped here (a power of two).
    static constexpr int kMaxDivisions = 4096;

    /// Forgets the finished list (its nodes stay the caller's) and releases the loops of an
    /// unfinished region.
    static void clearPolygonList();
    /// The finished list; its nodes belong to the caller.
    static SpPolyg3v_list* getPolygonList();
    /// Stores the resolution (chord tolerance): 0, or -1 (nothing stored) when it is not a
    /// positive number.
    static int setPolygonResol(double resolution);
    /// Clears the list, stores the resolution and polygonises every patch: the list, or null
    /// when the resolution or a patch was refused (status receives the code, 0 on success).
    SpPolyg3v_list* surfaceToPolygon(double resolution, int* status = nullptr) const;
    /// Polygonises one patch at the stored resolution: 0 or a negative code.
    static int patchToPolygon(const double* points, int nu, int nw);
    /// Subdivision callback: polygonises the piece, never divides it (returns 0).
    static int polygonPatchCheck(const double* points, int nu, int nw);
    /// Counts at the stored resolution, then quads into the list: 0 or a negative code.
    static int polygonPatchByForwardDifference(const double* points, int nu, int nw);
    /// The same at the given resolution with second-difference counts only.
    static int renderByForwardDifferential(const double* points, int nu, int nw, double resolution);
    /// Division counts (powers of two) from second differences and the diagonal test.
    static int polygonPatchD3CalcDividingNo(const double* points, int nu, int nw, double tol, int* countU, int* countW);
    /// Division counts from control-polygon lengths.
    static int polygonPatchD3CalcDividingNoAtParamc(const double* points, int nu, int nw, double tol, int* countU,
                                                    int* countW);
    /// Appends one loop of n vertices (points, normals, flags: 1 when the normal is valid);
    /// moreLoops non-null keeps the region open for its holes, null closes it into convex
    /// display polygons. Vertices equal to their predecessor are dropped and missing normals
    /// filled from the loop's own plane; a loop left with fewer than 3 vertices is dropped.
    /// Returns 0, or -1 for n outside 1..32767.
    static int polygonSet(int n, const double (*points)[3], const double (*normals)[3], const int* flags,
                          const float (*unused)[6], const char* moreLoops);

private:
    void copy(const SpBezPatch& o);
    /// Reverse u (0), reverse w (1) or exchange the directions (2); returns 0.
    int directChangeProc(int op);
    /// Locates (u, w): patch indices, local parameters and derivative scales.
    void locate(double u, double w, int* pu, int* pw, double* lu, double* lw, double* su, double* sw) const;
    void localOf(int pu, int pw, double u, double w, double* lu, double* lw, double* su, double* sw) const;
    const double* patchPoints(int pu, int pw) const { return points.data + 3 * nu * nw * (npw * pu + pw); }
    /// Division counts from second differences only.
    static int calcDividingNo(const double* points, int nu, int nw, double tol, int* countU, int* countW);

    SpArrayD points;
    SpArrayD uknots;
    SpArrayD wknots;
    std::int16_t nu = 0;
    std::int16_t nw = 0;
    std::int16_t npu = 0;
    std::int16_t npw = 0;
    int type[2] = {-1, 0};
    int navel[4] = {0, 0, 0, 0};
};
