// A rectangular set of Bezier patches: npu x npw patches of nu x nw control points each,
// stored patch after patch with the u patch index outer, with their knot vectors, the type
// pair and the navel flags of the patch class.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpArrayD.h"

#include <cstdint>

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

private:
    void copy(const SpBezPatch& o);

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
