// Escape through an open side.
#include "core/engine/contour/OpenSideEscape.h"

#include "core/engine/contour/ContourEntry.h"

#include <cmath>

namespace contour {

// Extends a finished path by one move off an open side of the outer loop. The direction comes from
// the last two path points, the side from the nearest contour element, and two candidate end
// points are tested against the loop before one is kept. The buffer and `current` change only
// after these checks and the ray test, so an early return leaves the path as it was.
int AddOpenSideEscape(const PocketParams& prm, Pnt& current, const ContSet& set, const short* wall, PathBuffer& buf)
{
    const double e = prm.horEscLength;
    if (e < kDegenerate || set.n <= 0)
        return 0;
    Pnt P, P0;
    if (!buf.endPnt(0, P) || !buf.endPnt(1, P0))
        return 0;
    Pnt dir;
    double len = 0.0;
    if (GetUnitVector(P0, P, dir, len) != 0 || len < kDegenerate)
        return 0;
    Pnt near;
    if (PickNearestCont(P, set, near) != 0)
        return 0;
    const int n0 = set.size(0);
    int code = 0, k = 0;
    double dist = 0.0;
    if (GetNearestContPnt(P, n0, set.kinds, set.elems, code, k, near, dist) != 1)
        return 0;
    Pnt nL, c0, c1;
    if (code == 0) {
        if (wall[k] != 0)
            return 0;
        if (GetContNormal(n0, set.kinds, set.elems, 0, k, P, nL) != 0)
            return 0;
        c0 = P + e * dir;
        c1 = P - e * nL;
    } else {
        // At a corner, a is the element before P and b the one after it. The index wraps: with n0
        // = 4, k = 0 and code 1 they are 3 and 0.
        const int a = code == 1 ? (k - 1 + n0) % n0 : k;
        const int b = code == 1 ? k : (k + 1) % n0;
        Pnt ua, ub;
        double la = 0.0, lb = 0.0;
        if (GetUnitVector(set.elems[a].p0(), set.elems[a].p1(), ua, la) != 0 || la < kDegenerate)
            return 0;
        if (GetUnitVector(set.elems[b].p0(), set.elems[b].p1(), ub, lb) != 0 || lb < kDegenerate)
            return 0;
        if (std::fabs(Cross(ua, ub)) < kDegenerate && Dot(ua, ub) < kDegenerate)
            return 0;
        if (wall[a] != 0 && wall[b] != 0)
            return 0;
        if (wall[a] == 0 && wall[b] == 0) {
            if (GetContNormal(n0, set.kinds, set.elems, code == 1 ? 1 : 2, k, P, nL) != 0)
                return 0;
            c0 = P + e * dir;
            c1 = P - e * nL;
        } else {
            // With one wall at the corner, only the open side's normal counts, and leaving along
            // it is tried before going straight on. For u = (1, 0), nL is (0, 1) and c0 is P - (0,
            // e).
            Pnt u = wall[a] == 0 ? ua : ub;
            nL = {-u.y, u.x};
            c0 = P - e * nL;
            c1 = P + e * dir;
        }
    }
    Pnt target;
    if (LocatePntInCont(c0, n0, set.kinds, set.elems) == 1)
        target = c0;
    else if (LocatePntInCont(c1, n0, set.kinds, set.elems) == 1)
        target = c1;
    else
        return 0;
    if (PntDist(P, target) < kDegenerate)
        return 0;
    Pnt hit;
    double hitDist = 0.0;
    if (CastRayToConts(P, target, set.n, set.counts, -1, set.kinds, set.elems, hit, hitDist) >= 0)
        target = 0.5 * (P + hit);
    bool allOpen = set.n == 1;
    for (int i = 0; i < n0 && allOpen; ++i)
        allOpen = wall[i] == 0;
    if (buf.lastTag() == kTagLift)
        buf.setLastTag(kTagCut);
    buf.addLine(allOpen ? kTagEscape : kTagEscapeBeforeEntry, target);
    current = target;
    return 0;
}

} // namespace contour
