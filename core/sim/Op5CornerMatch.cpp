// Matching the surface points of four neighbouring cells into sheets. Near points of the same
// kind (upper or lower end) form quads first; points that sit in slivers between quads are
// excluded; the rest are claimed corner by corner, and the corners are then evened out so that
// all four hand the same number of points, in pairs, to the triangle builder.
#include "core/sim/Op5CornerMatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace op5match {

namespace {

using Quad = std::array<int, 4>;

bool isUsed(int mark)
{
    return (mark & kMarkUsed) == kMarkUsed;
}
bool isExcluded(int mark)
{
    return (mark & kMarkExcluded) != 0;
}
bool isComplete(int mark)
{
    return (mark & kClaimBits) == kClaimBits;
}
int claimCount(int mark)
{
    return (mark & 1) + ((mark >> 1) & 1) + ((mark >> 2) & 1) + ((mark >> 3) & 1);
}

class Matcher {
public:
    Matcher(CornerWork& work, float tol) : w(work), tol(tol) { }

    int run()
    {
        for (int k = 0; k < 4; ++k)
            std::fill_n(w.mark[std::size_t(k)].begin(), w.count[std::size_t(k)], 0);
        w.quadCount = 0;
        firstPass(2.0f * tol);
        if (w.quadCount == 0)
            firstPass(10.0f * tol);
        std::sort(w.quads.begin(), w.quads.begin() + w.quadCount,
                  [](const Quad& a, const Quad& b) { return a[0] < b[0]; });
        if (w.quadCount > 0) {
            excludeAboveTopQuad();
            excludeBetweenAdjacentQuads();
            addSinglePointQuads();
            excludeSliversAboveQuads();
        }
        spreadExclusion();
        lastPass();
        dropFarClaimsWhenConsistent();
        const int low = evenOut();
        if (low < 2) {
            w.matched.fill(0);
            return 0;
        }
        for (int k = 0; k < 4; ++k) {
            int n = 0;
            for (int j = 0; j < count(k) && n < low; ++j)
                if (isComplete(mark(k, j)))
                    w.list[std::size_t(k)][std::size_t(n++)] = j;
            if (n < low) { // a corner that could not be evened out: nothing is drawn here
                w.matched.fill(0);
                return 0;
            }
        }
        w.matched.fill(low);
        return low;
    }

private:
    int& mark(int k, int j) { return w.mark[std::size_t(k)][std::size_t(j)]; }
    [[nodiscard]] int count(int k) const { return w.count[std::size_t(k)]; }
    [[nodiscard]] float z(int k, int j) const { return w.points[std::size_t(k)][j].z; }

    /// Nearest point of j's parity in corner o passing `allowed`, nearer than `limit`
    /// (ties to the earlier point); -1 when none.
    template <class Allowed> int nearest(int o, int j, float zj, float limit, Allowed allowed)
    {
        int best = -1;
        float bestD = limit;
        for (int q = j % 2; q < count(o); q += 2) {
            if (!allowed(q))
                continue;
            const float d = std::fabs(z(o, q) - zj);
            if (d < bestD) {
                bestD = d;
                best = q;
            }
        }
        return best;
    }

    void clearClaims()
    {
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < count(k); ++j)
                if (mark(k, j) != kMarkUsed)
                    mark(k, j) = 0;
    }

    void addQuad(const Quad& q)
    {
        if (w.quadCount >= kMaxQuads)
            return;
        for (int k = 0; k < 4; ++k)
            mark(k, q[std::size_t(k)]) |= kMarkUsed;
        w.quads[std::size_t(w.quadCount++)] = q;
    }

    // Steps: each point claims the nearest free point of its kind in every other corner within
    // the limit; four claims make a quad.
    void firstPass(float limit)
    {
        for (int c = 0; c < 4; ++c) {
            for (int j = 0; j < count(c); ++j) {
                if (isUsed(mark(c, j)))
                    continue;
                const int bit = 1 << c;
                mark(c, j) |= bit;
                Quad pick{};
                pick[std::size_t(c)] = j;
                bool all = true;
                for (int o = 0; o < 4; ++o) {
                    if (o == c)
                        continue;
                    const int q = nearest(o, j, z(c, j), limit, [&](int i) { return !isUsed(mark(o, i)); });
                    pick[std::size_t(o)] = q;
                    if (q < 0)
                        all = false;
                    else
                        mark(o, q) |= bit;
                }
                if (all)
                    addQuad(pick);
            }
        }
        clearClaims();
    }

    void excludeRange(int k, int from, int to)
    {
        for (int j = std::max(from, 0); j < std::min(to, count(k)); ++j)
            mark(k, j) |= kMarkExcluded;
    }

    /// When the top quad starts at the top of some corner, nothing above it can form a sheet.
    void excludeAboveTopQuad()
    {
        const Quad& first = w.quads[0];
        if (std::none_of(first.begin(), first.end(), [](int i) { return i == 0; }))
            return;
        for (int k = 0; k < 4; ++k)
            excludeRange(k, 0, first[std::size_t(k)]);
    }

    /// Quads that touch in one corner leave no room for a sheet between them in any corner.
    void excludeBetweenAdjacentQuads()
    {
        for (int q = 0; q + 1 < w.quadCount; ++q) {
            const Quad& a = w.quads[std::size_t(q)];
            const Quad& b = w.quads[std::size_t(q + 1)];
            bool adjacent = false;
            for (int k = 0; k < 4; ++k)
                adjacent = adjacent || std::abs(a[std::size_t(k)] - b[std::size_t(k)]) == 1;
            if (!adjacent)
                continue;
            for (int k = 0; k < 4; ++k) {
                const int lo = std::min(a[std::size_t(k)], b[std::size_t(k)]);
                const int hi = std::max(a[std::size_t(k)], b[std::size_t(k)]);
                excludeRange(k, lo + 1, hi);
            }
        }
    }

    /// One point in every corner above the top quad, between two quads or below the last one,
    /// forms one more quad however far apart the points are.
    void addSinglePointQuads()
    {
        const int original = w.quadCount;
        auto tryGap = [&](auto before, auto after) {
            Quad pick{};
            bool all = true;
            for (int k = 0; k < 4; ++k) {
                const int lo = before(k);
                if (after(k) - lo == 2) {
                    mark(k, lo + 1) |= kMarkSingle;
                    pick[std::size_t(k)] = lo + 1;
                } else {
                    all = false;
                }
            }
            if (all)
                addQuad(pick);
        };
        tryGap([](int) { return -1; }, [&](int k) { return w.quads[0][std::size_t(k)]; });
        for (int q = 0; q < original; ++q) {
            tryGap([&](int k) { return w.quads[std::size_t(q)][std::size_t(k)]; },
                   [&](int k) { return q + 1 < original ? w.quads[std::size_t(q + 1)][std::size_t(k)] : count(k); });
        }
        std::sort(w.quads.begin(), w.quads.begin() + w.quadCount,
                  [](const Quad& a, const Quad& b) { return a[0] < b[0]; });
    }

    /// Free points just above a quad and still below its highest corner are slivers of the
    /// quad's own sheet: all but one (keeping the pairs intact) are excluded.
    void excludeSliversAboveQuads()
    {
        for (int q = 0; q < w.quadCount; ++q) {
            const Quad& quad = w.quads[std::size_t(q)];
            if (std::any_of(quad.begin(), quad.end(), [](int i) { return i == 0; }))
                continue;
            float g = -std::numeric_limits<float>::max();
            for (int k = 0; k < 4; ++k)
                g = std::max(g, z(k, quad[std::size_t(k)]));
            for (int k = 0; k < 4; ++k) {
                const int idx = quad[std::size_t(k)];
                int n = 0;
                for (int j = idx - 1; j >= 0 && !isUsed(mark(k, j)) && z(k, j) < g; --j)
                    ++n;
                if (n % 2 == 0)
                    --n;
                if (n > 2)
                    excludeRange(k, idx - (n - 1), idx);
            }
        }
    }

    /// Free points of the same kind within tol of an excluded point are excluded too.
    void spreadExclusion()
    {
        for (int c = 0; c < 4; ++c) {
            for (int j = 0; j < count(c); ++j) {
                if (!isExcluded(mark(c, j)))
                    continue;
                for (int o = 0; o < 4; ++o) {
                    if (o == c)
                        continue;
                    for (int q = j % 2; q < count(o); q += 2)
                        if (mark(o, q) == 0 && std::fabs(z(o, q) - z(c, j)) <= tol)
                            mark(o, q) = kMarkFar;
                }
            }
        }
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < count(k); ++j)
                if (mark(k, j) & kMarkFar)
                    mark(k, j) = (mark(k, j) & ~kMarkFar) | kMarkExcluded;
    }

    // Every free point claims the nearest free point of its kind in every other corner, at any
    // distance; points that already carry the claimant's bit are taken only from 10 tol on.
    void lastPass()
    {
        for (int c = 0; c < 4; ++c) {
            const int bit = 1 << c;
            for (int j = 0; j < count(c); ++j) {
                if (isUsed(mark(c, j)) || isExcluded(mark(c, j)))
                    continue;
                mark(c, j) |= bit;
                for (int o = 0; o < 4; ++o) {
                    if (o == c)
                        continue;
                    const float zj = z(c, j);
                    const int q = nearest(o, j, zj, std::numeric_limits<float>::max(), [&](int i) {
                        const int m = mark(o, i);
                        if (isComplete(m) || isExcluded(m))
                            return false;
                        return (m & bit) == 0 || std::fabs(z(o, i) - zj) >= 10.0f * tol;
                    });
                    if (q < 0)
                        continue;
                    mark(o, q) |= bit;
                    if (std::fabs(z(o, q) - zj) > 50.0f * tol)
                        mark(o, q) |= kMarkFar;
                }
            }
        }
    }

    /// When the points completed from near by already alternate upper and lower in every
    /// corner, the far claims are not needed.
    void dropFarClaimsWhenConsistent()
    {
        for (int k = 0; k < 4; ++k) {
            int rank = 0;
            for (int j = 0; j < count(k); ++j) {
                const int m = mark(k, j);
                if (!isComplete(m) || (m & kMarkFar))
                    continue;
                if (j % 2 != rank % 2)
                    return;
                ++rank;
            }
        }
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < count(k); ++j)
                if (mark(k, j) & kMarkFar)
                    mark(k, j) = 0;
    }

    [[nodiscard]] int completeCount(int k)
    {
        int n = 0;
        for (int j = 0; j < count(k); ++j)
            n += isComplete(mark(k, j)) ? 1 : 0;
        return n;
    }

    /// Gives every corner the same even number of complete points; returns it.
    int evenOut()
    {
        std::array<int, 4> n{};
        for (int k = 0; k < 4; ++k)
            n[std::size_t(k)] = completeCount(k);
        int low = *std::min_element(n.begin(), n.end()) & ~1;
        const int high = *std::max_element(n.begin(), n.end()) & ~1;
        int whollyComplete = 0;
        for (int k = 0; k < 4; ++k)
            whollyComplete += n[std::size_t(k)] == count(k) ? 1 : 0;
        if (whollyComplete == 2 || whollyComplete == 3 || low < w.quadCount) {
            for (int k = 0; k < 4; ++k) {
                for (int claims = 3; claims >= 1 && n[std::size_t(k)] < high; --claims) {
                    for (int j = 0; j < count(k) && n[std::size_t(k)] < high; ++j) {
                        int& m = mark(k, j);
                        if (isComplete(m) || claimCount(m) != claims)
                            continue;
                        m |= kClaimBits;
                        ++n[std::size_t(k)];
                    }
                }
            }
            low = *std::min_element(n.begin(), n.end()) & ~1;
        }
        for (int k = 0; k < 4; ++k) {
            while (n[std::size_t(k)] > low) {
                if (!dropOne(k))
                    break;
                --n[std::size_t(k)];
            }
        }
        return low;
    }

    /// Takes completeness from the point lying farthest below the complete point before it;
    /// points of matched quads keep theirs. False when no point can give it up.
    bool dropOne(int k)
    {
        int first = -1, previous = -1, victim = -1;
        float deepest = -std::numeric_limits<float>::max();
        for (int j = 0; j < count(k); ++j) {
            const int m = mark(k, j);
            if (!isComplete(m))
                continue;
            if (first < 0)
                first = j;
            if (previous >= 0 && !isUsed(m)) {
                const float drop = z(k, previous) - z(k, j);
                if (drop > deepest) {
                    deepest = drop;
                    victim = j;
                }
            }
            previous = j;
        }
        if (victim < 0)
            victim = first;
        if (victim < 0 || isUsed(mark(k, victim)))
            return false;
        mark(k, victim) &= ~kClaimBits;
        return true;
    }

    CornerWork& w;
    float tol;
};

} // namespace

int GatherCorners(CornerWork& w, const Op5Sol5N& s, int col, int row)
{
    const int cells[4] = {s.index(col, row), s.index(col, row + 1), s.index(col + 1, row), s.index(col + 1, row + 1)};
    int largest = 0;
    for (int k = 0; k < 4; ++k) {
        w.count[std::size_t(k)] = std::min(s.pointCount(cells[k]), kMaxCornerPoints);
        w.points[std::size_t(k)] = s.pointsOf(cells[k]);
        w.matched[std::size_t(k)] = w.count[std::size_t(k)];
        for (int i = 0; i < w.count[std::size_t(k)]; ++i)
            w.list[std::size_t(k)][std::size_t(i)] = i;
        largest = std::max(largest, w.count[std::size_t(k)]);
    }
    return largest;
}

int MatchCorners(CornerWork& work, float tol)
{
    return Matcher(work, tol).run();
}

} // namespace op5match
