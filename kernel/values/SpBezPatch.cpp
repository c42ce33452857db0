// Records of Bezier patch sets.
#include "kernel/values/SpBezPatch.h"

namespace {

bool nonDecreasing(const double* k, int n)
{
    for (int i = 0; i + 1 < n; ++i) {
        // Written as a negated <= so that a NaN knot fails too; equal neighbouring knots pass.
        if (!(k[i] <= k[i + 1]))
            return false;
    }
    return true;
}

} // namespace

void SpBezPatch::copy(const SpBezPatch& o)
{
    points = o.points;
    uknots = o.uknots;
    wknots = o.wknots;
    nu = o.nu;
    nw = o.nw;
    npu = o.npu;
    npw = o.npw;
    for (int i = 0; i < 2; ++i)
        type[i] = o.type[i];
    for (int i = 0; i < 4; ++i)
        navel[i] = o.navel[i];
}

int SpBezPatch::initialize(const int* typePair, const int (*navelPairs)[2], int orderU, int orderW,
                           const double* pointValues, int patchesU, int patchesW, const double* uknotValues,
                           const double* wknotValues)
{
    constexpr int kMax = 0x7FFF;
    if (orderU < 2 || orderW < 2 || patchesU < 1 || patchesW < 1)
        return -1;
    // The four counts are stored as 16-bit integers, so larger values would not survive the casts
    // below.
    if (orderU > kMax || orderW > kMax || patchesU > kMax || patchesW > kMax)
        return -1;
    // Three coordinates per control point: orders 4 x 4 with 2 x 3 patches give 3 * 16 * 6 = 288.
    const long coords = 3L * orderU * orderW * patchesU * patchesW;
    if (coords > 0x7FFFFFFF)
        return -1;
    if (typePair == nullptr || navelPairs == nullptr || pointValues == nullptr || uknotValues == nullptr ||
        wknotValues == nullptr) {
        return -1;
    }
    // Each direction has one knot more than patches. This must follow the null test, because the
    // knots are read here.
    if (!nonDecreasing(uknotValues, patchesU + 1) || !nonDecreasing(wknotValues, patchesW + 1)) {
        return -1;
    }
    // No member is written before this point, which is what leaves the record unchanged when an
    // argument is refused.
    type[0] = typePair[0];
    type[1] = typePair[1];
    // The pairs are flattened in order: entry j of pair i goes to navel[2 * i + j].
    navel[0] = navelPairs[0][0];
    navel[1] = navelPairs[0][1];
    navel[2] = navelPairs[1][0];
    navel[3] = navelPairs[1][1];
    nu = static_cast<std::int16_t>(orderU);
    nw = static_cast<std::int16_t>(orderW);
    npu = static_cast<std::int16_t>(patchesU);
    npw = static_cast<std::int16_t>(patchesW);
    points.copy(pointValues, static_cast<int>(coords));
    uknots.copy(uknotValues, patchesU + 1);
    wknots.copy(wknotValues, patchesW + 1);
    return 0;
}
