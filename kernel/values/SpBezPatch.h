// A rectangular set of Bezier patches: npu x npw patches of nu x nw control points each,
// stored patch after patch with the u patch index outer, with their knot vectors, the type
// pair and the navel flags of the patch class.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"

#include <cstdint>

class SpPolyg3v_list;

class KQ_EXPORT SpBezPatch {
public:
    SpBezPatch() = default;
    SpBezPatch(const SpBezPatch& o) { copy(o); }
    void operator=(const SpBezPatch& o) {
        if (this != &o) copy(o);
    }

    /// Copies the type pair, the navel flags, the counts, 3 nu nw npu npw point coordinates
    /// and the knots. 0, or -1 with the record unchanged for orders below 2, patch counts
    /// below 1, counts beyond 32767, decreasing knots or null arrays.
    [[nodiscard]] int initialize(const int* type, const int (*navel)[2], int nu, int nw,
                                 const double* points, int npu, int npw, const double* uknots,
                                 const double* wknots);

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
    static int polygonPatchD3CalcDividingNo(const double* points, int nu, int nw, double tol,
                                            int* countU, int* countW);
    /// Division counts from control-polygon lengths.
    static int polygonPatchD3CalcDividingNoAtParamc(const double* points, int nu, int nw,
                                                    double tol, int* countU, int* countW);
    /// Appends one loop of n vertices (points, normals, flags: 1 when the normal is valid);
    /// moreLoops non-null keeps the region open for its holes, null closes it into convex
    /// display polygons. Vertices equal to their predecessor are dropped and missing normals
    /// filled from the loop's own plane; a loop left with fewer than 3 vertices is dropped.
    /// Returns 0, or -1 for n outside 1..32767.
    static int polygonSet(int n, const double (*points)[3], const double (*normals)[3],
                          const int* flags, const float (*unused)[6], const char* moreLoops);

private:
    void copy(const SpBezPatch& o);
    /// Division counts from second differences only.
    static int calcDividingNo(const double* points, int nu, int nw, double tol, int* countU,
                              int* countW);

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
