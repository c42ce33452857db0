// The working set of the multi-segment solid (insertion, repair, intersection), widening,
// dilation and the conversion to a single-segment solid.
#include "core/sim/Op5Sol5N.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr float kUpperBias = 0.00001f;
constexpr float kInteriorTolerance = 0.005f;
constexpr float kSnapTolerance = 0.001f;
constexpr float kLongGap = 1.0f;
constexpr float kNeighbourTolerance = 0.1f;
constexpr float kThinPiece = 0.01f;
constexpr float kTouching = 0.001f;

// Keeps both ends of a material run together, so that Widen and Dilate can sort and join runs
// without breaking the pairing.
struct Segment {
    Op5Point upper;
    Op5Point lower;
};

} // namespace

int InsertTempPoint(int count, Op5Point* list, float z, int code, float tol)
{
    int i = 0;
    // The bias puts a positive code ahead of points at the same height and other codes after them,
    // so at equal z an upper end comes before a lower end.
    const float limit = code > 0 ? z + kUpperBias : z;
    while (i < count && !(list[i].z < limit))
        ++i;
    if (i < count && std::fabs(list[i].z - z) < tol && list[i].code == code)
        return -1;
    const int from = i == 0 ? 1 : i - 1;
    const int to = std::min(i + 1, count - 1);
    for (int j = from; j <= to; ++j) {
        if (std::fabs(list[j].z - z) >= tol)
            continue;
        if (list[j].code == code)
            return -1;
        // Only a point at or below the insertion place can cancel. With tol 0.005 and the list
        // (10, code 3), (5, code -3), inserting code 3 at 5.001 removes the point at 5, so the run
        // from 10 continues downwards. The count is passed by value, so the caller must lower its
        // own.
        if (j >= i && list[j].code == -code) {
            std::copy(list + j + 1, list + count, list + j);
            return -2;
        }
    }
    return i;
}

// Takes its size from the header and must run before AddUpper or AddLower, which index these
// arrays directly. CheckTempSolid then repairs the lists into pairs, which MergeTempSolid relies
// on.
void Op5Sol5N::AllocTempSolid()
{
    const auto n = std::size_t(cellCount());
    tempCount.assign(n, 0);
    tempCapacity.assign(n, 0);
    tempLists.assign(n, {});
}

void Op5Sol5N::ReleaseTempSolid()
{
    std::printf("Op5Sol5N::ReleaseTempSolid\n");
    tempCount = {};
    tempCapacity = {};
    tempLists = {};
}

void Op5Sol5N::AddUpper(int col, int row, float z, int c)
{
    insertWorkingPoint(col, row, z, c);
}

void Op5Sol5N::AddLower(int col, int row, float z, int c)
{
    insertWorkingPoint(col, row, z, -c);
}

void Op5Sol5N::insertWorkingPoint(int col, int row, float z, int c)
{
    const auto cell = std::size_t(index(col, row));
    // Cells in column 0 or row 0 match points much more loosely: a pitch of 0.2 gives 0.1 there
    // against 0.005 elsewhere.
    const float tol = (col > 0 && row > 0) ? kInteriorTolerance : 0.5f * header.pitchX;
    auto& list = tempLists[cell];
    int n = tempCount[cell];
    const int i = InsertTempPoint(n, list.data(), z, c, tol);
    if (i == -1)
        return;
    if (i == -2) {
        tempCount[cell] = std::int16_t(n - 1);
        return;
    }
    // A 16-bit count holds no more points; further ones in this cell are dropped.
    if (n >= kMaxTempPoints)
        return;
    if (n >= tempCapacity[cell]) {
        // Capacity goes 0, 2, 4, then 128, 256 and on in steps of 128, so cells with few points
        // stay small. The limit keeps it within the 16-bit count.
        int grown = n < 3 ? n + 2 : n - (n % 128) + 128;
        grown = std::min(grown, kMaxTempPoints);
        list.resize(std::size_t(grown));
        tempCapacity[cell] = std::uint16_t(grown);
    }
    std::copy_backward(list.begin() + i, list.begin() + n, list.begin() + n + 1);
    list[std::size_t(i)] = {c, z};
    tempCount[cell] = std::int16_t(n + 1);
}

int Op5Sol5N::CountNeighbourHits(int col, int row, double z1, double z2) const
{
    int hits = 0;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0)
                continue;
            const int c = col + dc, r = row + dr;
            if (c < 0 || r < 0 || c >= header.cols || r >= header.rows)
                continue;
            const auto cell = std::size_t(index(c, r));
            const Op5Point* p = tempLists[cell].data();
            bool near1 = false, near2 = false;
            for (int k = 0; k < tempCount[cell]; ++k) {
                near1 = near1 || std::fabs(p[k].z - z1) < kNeighbourTolerance;
                near2 = near2 || std::fabs(p[k].z - z2) < kNeighbourTolerance;
            }
            hits += (near1 ? 1 : 0) - (near2 ? 1 : 0);
        }
    }
    return hits;
}

// Works in place, row by row, so CountNeighbourHits sees earlier cells already repaired and later
// ones still raw; changing the loop order can change the result.
void Op5Sol5N::CheckTempSolid(double widen)
{
    std::printf("Op5Sol5N::CheckTempSolid\n");
    std::vector<int> gapClass(static_cast<std::size_t>(kMaxCheckedPoints) + 1);
    std::vector<Op5Point> out(static_cast<std::size_t>(kMaxCheckedPoints));
    for (int row = 0; row < header.rows; ++row) {
        for (int col = 0; col < header.cols; ++col) {
            const auto cell = std::size_t(index(col, row));
            const int n = std::min<int>(tempCount[cell], kMaxCheckedPoints + 1);
            if (n <= 0)
                continue;
            Op5Point* p = tempLists[cell].data();
            const float minZ = header.minZ;
            if (std::fabs(p[n - 1].z - minZ) < kSnapTolerance) {
                // When the list ends at the floor, the whole closing run of lower ends is set to
                // minZ. The first point is never moved.
                for (int k = n - 1; k >= 1 && p[k].code < 0; --k)
                    p[k].z = minZ;
            }
            // Two bits describe each gap: 2 for longer than kLongGap, 1 for differing codes. Class
            // 2, a long gap between equal codes, therefore marks a place where an opposite end is
            // lacking.
            for (int k = 0; k + 1 < n; ++k)
                gapClass[std::size_t(k)] =
                    (p[k].z - p[k + 1].z > kLongGap ? 2 : 0) + (p[k].code != p[k + 1].code ? 1 : 0);
            for (int g = 0; g + 1 < n; ++g) {
                if (gapClass[std::size_t(g)] != 2)
                    continue;
                int k = g + 1;
                while (k <= n - 2 && gapClass[std::size_t(k)] == 0)
                    ++k;
                // Looks down past short equal-code gaps for a long gap with differing codes, and
                // gives p[g] the code found beyond it. Heights 20, 10, 5 with codes 3, 3, -3
                // become -3, 3, -3; the leading lower end is then dropped below, leaving 10 to 5.
                if (k <= n - 2 && gapClass[std::size_t(k)] == 3 &&
                    !(g > 0 && gapClass[std::size_t(g - 1)] == 3 && (k == g + 1 || p[g].code != p[k + 1].code))) {
                    const int a = p[k].code, b = p[k + 1].code;
                    p[g + 1].code = a;
                    p[g].code = b;
                    continue;
                }
                int l = g - 1;
                while (l >= 0 && gapClass[std::size_t(l)] == 0)
                    --l;
                // The same search upwards, this time changing p[g + 1], when the one below found
                // no usable gap.
                if (l >= 0 && gapClass[std::size_t(l)] == 3 &&
                    !(g < n - 2 && l == g - 1 && gapClass[std::size_t(g + 1)] == 3)) {
                    const int a = p[l].code, b = p[l + 1].code;
                    p[g + 1].code = a;
                    p[g].code = b;
                    continue;
                }
                // Neither side settles it, so the neighbours vote: the end that more of them share
                // is kept, and a tie drops the upper one. Code 0 marks a point for removal in the
                // next pass.
                if (CountNeighbourHits(col, row, p[g].z, p[g + 1].z) > 0)
                    p[g + 1].code = 0;
                else
                    p[g].code = 0;
            }
            int m = 0;
            bool expectUpper = true;
            for (int k = 0; k < n; ++k) {
                const int c = p[k].code;
                if (c == 0)
                    continue;
                const bool isUpper = c > 0;
                // Enforces strict alternation. Of several upper ends in a row the first stays, of
                // several lower ends the last, so heights 10, 9, 5, 4 with codes +, +, -, - become
                // 10 to 4. Lower ends before any upper end are dropped.
                if (isUpper == expectUpper) {
                    if (m >= kMaxCheckedPoints)
                        continue;
                    out[std::size_t(m++)] = p[k];
                    expectUpper = !expectUpper;
                } else if (!isUpper && expectUpper && m > 0) {
                    out[std::size_t(m - 1)] = p[k];
                }
            }
            if (m % 2 == 1) {
                // An unpaired upper end takes the place of the lower end before it, so 20, 10, 2
                // becomes 20 to 2. A single point is just dropped.
                if (m >= 2)
                    out[std::size_t(m - 2)] = out[std::size_t(m - 1)];
                --m;
            }
            if (m > 0) {
                // Only the outermost ends of the cell move; gaps between its segments keep their
                // size.
                out[0].z += float(widen);
                out[std::size_t(m - 1)].z -= float(widen);
            }
            tempLists[cell].assign(out.begin(), out.begin() + m);
            tempCount[cell] = std::int16_t(m);
            // Has to equal the new list size, because insertWorkingPoint grows the list only when
            // the count reaches this value.
            tempCapacity[cell] = std::uint16_t(m);
        }
    }
}

void Op5Sol5N::MergeTempSolid()
{
    std::printf("Op5Sol5N::MergeTempSolid\n");
    const float pitch = header.pitchX;
    std::vector<Op5Point> result(static_cast<std::size_t>(kMaxMergedPoints));
    std::vector<Op5Point> kept(static_cast<std::size_t>(kMaxMergedPoints));
    const std::size_t n = std::size_t(cellCount());
    for (std::size_t cell = 0; cell < n; ++cell) {
        const int sc = count[cell] & ~1;
        // Without working points the intersection is empty, so the cell loses all its material.
        // Clearing the lowest bit ignores an unpaired last point.
        const int tc = tempCount.empty() ? 0 : tempCount[cell] & ~1;
        const Op5Point* s = lists[cell].data();
        const Op5Point* t = tc > 0 ? tempLists[cell].data() : nullptr;
        int m = 0;
        int k = 0, j = 0;
        while (k < sc && j < tc && m + 2 <= kMaxMergedPoints) {
            Op5Point up = s[k].z <= t[j].z ? s[k] : t[j];
            const int tCode = std::abs(t[j].code);
            const float du = std::fabs(s[k].z - t[j].z);
            // Near the cut body's upper end the result takes the body's code. With pitch 0.2, a
            // code of 1 or one with any of bits 4 to 7 set reaches 1.0, and low bits of 5 to 7
            // reach 0.2.
            if ((((tCode & 7) == 1) || (tCode & 0xF0)) ? du < 5.0f * pitch : ((tCode & 7) > 4 && du < pitch))
                up.code = t[j].code;
            const Op5Point lo = s[k + 1].z >= t[j + 1].z ? s[k + 1] : t[j + 1];
            if (lo.z < up.z) {
                result[std::size_t(m++)] = up;
                result[std::size_t(m++)] = lo;
            }
            // Moves on from whichever segment ends first on the way down, as the other may still
            // meet the next one. A solid of 10 to 0 against 8 to 6 and 4 to 2 stays in place while
            // j advances, giving both pieces.
            if (s[k + 1].z <= t[j + 1].z)
                j += 2;
            else
                k += 2;
        }
        int q = 0;
        for (int i = 0; i < m;) {
            // Because i advances by one point, this tests gaps as well as segments: 10, 5, 4.995,
            // 1 becomes 10 to 1, and a piece from 10 to 9.995 vanishes. Points leave in twos, so
            // the pairing holds.
            if (i + 1 < m && result[std::size_t(i)].z - result[std::size_t(i + 1)].z < kThinPiece) {
                i += 2;
                continue;
            }
            kept[std::size_t(q++)] = result[std::size_t(i++)];
        }
        // May replace the list that s points into, so the result is gathered in separate buffers
        // first. Codes are stored without the sign that marked lower ends in the working set.
        SetPointCount(int(cell), q);
        for (int i = 0; i < q; ++i)
            lists[cell][std::size_t(i)] = {std::abs(kept[std::size_t(i)].code), kept[std::size_t(i)].z};
    }
}

void Op5Sol5N::Widen(double factor)
{
    const float d = float(header.pitchX * factor);
    std::vector<Segment> segs;
    std::vector<char> absorbed;
    for (std::size_t cell = 0; cell < count.size(); ++cell) {
        const int n = std::min<int>(count[cell], kMaxWidenPoints) & ~1;
        if (n <= 0)
            continue;
        Op5Point* p = lists[cell].data();
        segs.clear();
        for (int k = 0; k < n; k += 2)
            segs.push_back({{p[k].code, p[k].z + d}, {p[k + 1].code, p[k + 1].z - d}});
        absorbed.assign(segs.size(), 0);
        for (std::size_t a = 0; a < segs.size(); ++a) {
            if (absorbed[a])
                continue;
            for (std::size_t b = a + 1; b < segs.size(); ++b) {
                if (absorbed[b])
                    continue;
                // Segments run downwards, so the first one clearly apart ends the search. With d =
                // 0.5, 10 to 8 and 7.2 to 5 grow to 10.5 to 7.5 and 7.7 to 4.5, overlap, and join
                // as 10.5 to 4.5.
                if (segs[a].lower.z - segs[b].upper.z >= kTouching)
                    break;
                segs[a].lower = segs[b].lower;
                absorbed[b] = 1;
            }
        }
        int m = 0;
        for (std::size_t a = 0; a < segs.size(); ++a) {
            if (absorbed[a])
                continue;
            p[m++] = segs[a].upper;
            p[m++] = segs[a].lower;
        }
        lists[cell].resize(std::size_t(m));
        count[cell] = std::int16_t(m);
    }
}

int Op5Sol5N::Dilate(Op5Sol5N& target) const
{
    // The target must be another object, since its cells are reallocated before the source is
    // read. Moving the origin back by one pitch keeps the material in place on the larger grid.
    target.header = header;
    target.header.cols = header.cols + 2;
    target.header.rows = header.rows + 2;
    target.header.originX = header.originX - header.pitchX;
    target.header.originY = header.originY - header.pitchY;
    if (!target.AllocCells(false))
        return 0;
    std::vector<Segment> segs;
    std::vector<char> absorbed;
    const int maxSegments = kMaxDilatePoints / 2;
    for (int r = 0; r < target.header.rows; ++r) {
        for (int c = 0; c < target.header.cols; ++c) {
            segs.clear();
            // Target cell (c, r) lies over source cell (c - 1, r - 1), so its neighbourhood starts
            // two lower. Target (0, 0) sees only source (0, 0).
            for (int sr = r - 2; sr <= r; ++sr) {
                for (int sc = c - 2; sc <= c; ++sc) {
                    if (sr < 0 || sc < 0 || sr >= header.rows || sc >= header.cols)
                        continue;
                    const auto cell = std::size_t(index(sc, sr));
                    const Op5Point* p = lists[cell].data();
                    for (int k = 0; k + 1 < count[cell] && int(segs.size()) < maxSegments; k += 2)
                        segs.push_back({p[k], p[k + 1]});
                }
            }
            if (segs.empty())
                continue;
            // Segments from up to nine cells arrive interleaved, and one downward pass can join
            // them only in order of upper end. Equal upper ends keep scan order, which decides
            // whose code survives.
            std::stable_sort(segs.begin(), segs.end(),
                             [](const Segment& a, const Segment& b) { return a.upper.z > b.upper.z; });
            absorbed.assign(segs.size(), 0);
            for (std::size_t a = 0; a < segs.size(); ++a) {
                if (absorbed[a])
                    continue;
                for (std::size_t b = a + 1; b < segs.size(); ++b) {
                    if (absorbed[b] || segs[a].lower.z - segs[b].upper.z >= kTouching)
                        continue;
                    absorbed[b] = 1;
                    // Unlike in Widen, a segment may lie wholly inside another, so the lower end
                    // only ever moves down: 10 to 2, 8 to 5 and 3 to 1 join as 10 to 1.
                    if (segs[b].lower.z < segs[a].lower.z)
                        segs[a].lower = segs[b].lower;
                }
            }
            int kept = 0;
            for (char x : absorbed)
                kept += x ? 0 : 1;
            const int cell = target.index(c, r);
            target.SetPointCount(cell, 2 * kept);
            Op5Point* out = target.pointsOf(cell);
            int m = 0;
            for (std::size_t a = 0; a < segs.size(); ++a) {
                if (absorbed[a])
                    continue;
                out[m++] = segs[a].upper;
                out[m++] = segs[a].lower;
            }
        }
    }
    return 1;
}

// Only the translation in m[12] to m[14] is applied. The target must be a solid whose AllocCells
// provides top, bottom and code arrays, which Op5Sol4 and Op5Sol5N do not.
int Op5Sol5N::ToOp5Sol3(Op5Sol3& target, const double m[16]) const
{
    target.header = header;
    target.header.originX = float(header.originX + m[12]);
    target.header.originY = float(header.originY + m[13]);
    target.header.minZ = float(header.minZ + m[14]);
    target.header.maxZ = float(header.maxZ + m[14]);
    target.header.mergeCount = header.mergeCount;
    if (!target.AllocCells(true))
        return 0;
    const float dz = float(m[14]);
    for (std::size_t cell = 0; cell < count.size(); ++cell) {
        if (count[cell] > 0) {
            // Gaps inside the cell are lost: segments 10 to 8 and 3 to 1 moved by 5 become one
            // from 15 to 6. The code is cut to its low 8 bits.
            target.top[cell] = lists[cell].front().z + dz;
            target.bottom[cell] = lists[cell][std::size_t(count[cell] - 1)].z + dz;
            target.code[cell] = std::uint8_t(lists[cell].front().code);
        } else {
            target.top[cell] = target.bottom[cell] = target.header.minZ;
            target.code[cell] = 0;
        }
    }
    return 1;
}
