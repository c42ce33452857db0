// Feet of a point on a circle or an ellipse.
#include "kernel/values/NearPointPack.h"

#include "kernel/numeric/PmConicRelation.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpEllipse3.h"

#include <cmath>

// Runs the numeric layer's point-to-conic routines and copies their flat arrays into the record,
// three coordinates to each foot or vector. The constructors only forward to calcCircle or
// calcEllipse, which can be run again on the same record. uniqueParams thins a filled record
// afterwards and is left to the caller, so an ellipse keeps all its feet until then.
NearPointPack::NearPointPack(const SpCircle3& circle, const SpCoord3& p, int mode)
{
    calcCircle(p, circle, mode);
}

void NearPointPack::calcCircle(const SpCoord3& p, const SpCircle3& circle, int mode)
{
    int n = 0;
    double dist[2] = {0, 0}, feetXyz[6] = {}, vec[6] = {}, on[3] = {}, ang[2] = {0, 0};
    pm_rel__point_circle(circle.corigin(), circle.cradius(), circle.cnormal(), p, classCode, n, dist, feetXyz, vec, on,
                         ang);
    onPoint.set(on);
    n = n < 0 ? 0 : (n > 2 ? 2 : n);
    double best = 0.0;
    for (int i = 0; i < n; ++i) {
        if (i == 0 || dist[i] < best)
            best = dist[i];
    }
    // Refilling resets only the count; entries past it may still hold values of an earlier fill.
    count = 0;
    for (int i = 0; i < n; ++i) {
        // With distances 7 and 3, mode 0 skips the first foot and the second lands in slot 0, so
        // the kept entries stay packed.
        if (mode == 0 && !(std::fabs(dist[i] - best) < kTieTolerance))
            continue;
        distances[count] = dist[i];
        feet[count].set(feetXyz + 3 * i);
        vectors[count].set(vec + 3 * i);
        angles[count] = ang[i];
        ++count;
    }
}

NearPointPack::NearPointPack(const SpEllipse3& e, const SpCoord3& p)
{
    calcEllipse(p, e);
}

void NearPointPack::calcEllipse(const SpCoord3& p, const SpEllipse3& e)
{
    int n = 0;
    double dist[4] = {}, feetXyz[12] = {}, vec[12] = {}, on[3] = {}, ang[4] = {};
    pm_rel__point_ellipse(e.corigin(), e.cradiusLong(), e.cradiusShort(), e.cnormal(), e.cself().radian(), p, classCode,
                          n, dist, feetXyz, vec, on, ang);
    onPoint.set(on);
    count = n < 0 ? 0 : (n > 4 ? 4 : n);
    for (int i = 0; i < count; ++i) {
        distances[i] = dist[i];
        feet[i].set(feetXyz + 3 * i);
        vectors[i].set(vec + 3 * i);
        angles[i] = ang[i];
    }
}

void NearPointPack::uniqueParams()
{
    if (count <= 0)
        return;
    double x = distances[0];
    int kept = 1;
    const auto copy = [this](int from, int to) {
        distances[to] = distances[from];
        feet[to] = feet[from];
        vectors[to] = vectors[from];
        angles[to] = angles[from];
    };
    // Distances 5, 3, 3.0000005, 4 leave the second and third: 3 restarts the list at slot 0, the
    // tie joins it and 4 is passed over. The slot written never lies beyond j, so no unread entry
    // is lost.
    for (int j = 1; j < count; ++j) {
        if (std::fabs(distances[j] - x) < kTieTolerance) {
            x = distances[j];
            copy(j, kept++);
        } else if (distances[j] < x) {
            x = distances[j];
            copy(j, 0);
            kept = 1;
        }
    }
    count = kept;
}
