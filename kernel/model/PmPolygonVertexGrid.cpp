#include "kernel/model/PmPolygonVertexGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The hash cubes have sides of 1/4096 unit. Any side above twice the probe margin is correct;
// this one keeps the chance that a corner needs a neighbouring cube about 1.6 % per axis, while
// the cubes stay small against the spacing of real meshes.
constexpr double kInverseCube = 4096.0;
// Candidates lie within the merge tolerance; the probe looks a little further so that rounding
// in the cube index can never hide one.
constexpr double kProbeMargin = 2e-6;
// Beyond this magnitude a double's spacing exceeds the tolerance many times over: coinciding
// coordinates there are equal, and their bit pattern is their key.
constexpr double kQuantisedLimit = 1e15;
constexpr std::size_t kRecentSlots = 16384;
constexpr std::size_t kPresizedSlots = std::size_t{1} << 20;

std::int64_t cubeOf(double c)
{
    if (std::fabs(c) < kQuantisedLimit) {
        // floor without a library call: truncate, then step down for negative fractions
        const double scaled = c * kInverseCube;
        const auto q = static_cast<std::int64_t>(scaled);
        return static_cast<double>(q) > scaled ? q - 1 : q;
    }
    std::int64_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    return bits;
}

bool coincide(const SpCoord3& v, const double* p)
{
    return std::fabs(v.px - p[0]) < PmPolygonVertexGrid::kMergeTolerance &&
           std::fabs(v.py - p[1]) < PmPolygonVertexGrid::kMergeTolerance &&
           std::fabs(v.pz - p[2]) < PmPolygonVertexGrid::kMergeTolerance;
}

bool finite(const double* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

PmPolygonVertexGrid::PmPolygonVertexGrid()
{
    clear();
}

PmPolygonVertexGrid::PmPolygonVertexGrid(int capacity, const SpBox& box) : cells(cellCountFor(capacity)), sliced(true)
{
    const double xExtent = box.xmax() - box.xmin();
    const double yExtent = box.ymax() - box.ymin();
    if (xExtent < yExtent) {
        slabAxis = 1;
        axisMax = box.ymax();
        size = yExtent / cells;
    } else {
        slabAxis = 0;
        axisMax = box.xmax();
        size = xExtent / cells;
    }
    centreX = (box.xmin() + box.xmax()) / 2.0;
    clear();
    // Room for the vertices of the declared triangles (about half as many) at half load from
    // the start, up to a bound, so that a mesh filled to its capacity is seldom rehashed.
    std::size_t slots = 1024;
    while (slots < static_cast<std::size_t>(capacity) && slots < kPresizedSlots)
        slots *= 2;
    table.assign(slots, Entry{0, -1});
}

int PmPolygonVertexGrid::cellCountFor(int capacity)
{
    return std::clamp(capacity / 1000, 10, 10000);
}

int PmPolygonVertexGrid::cellOf(const double* p) const
{
    if (!(size > 0.0))
        return 0;
    const double index = (axisMax - p[slabAxis]) / size;
    if (!(index >= 0.0))
        return 0; // negative, or not a number
    if (index >= cells)
        return cells - 1;
    return static_cast<int>(index);
}

int PmPolygonVertexGrid::regionOf(const double* p) const
{
    if (!sliced)
        return 0;
    const int side = centreX > p[0] ? 0 : 1;
    return cellOf(p) * 2 + side;
}

std::uint32_t PmPolygonVertexGrid::hashOf(int region, std::int64_t qx, std::int64_t qy, std::int64_t qz) const
{
    std::uint64_t h = static_cast<std::uint64_t>(qx) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(qy) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint64_t>(qz) * 0x165667B19E3779F9ull;
    h ^= static_cast<std::uint64_t>(region) * 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

std::uint32_t PmPolygonVertexGrid::recentSlotOf(const double* p)
{
    std::uint64_t bits[3];
    std::memcpy(bits, p, sizeof bits);
    std::uint64_t e =
        bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^ bits[2] * 0x165667B19E3779F9ull;
    e ^= e >> 29;
    return static_cast<std::uint32_t>(e % kRecentSlots);
}

int PmPolygonVertexGrid::search(const double* p, const SpCoord3* vertices, int region, std::uint32_t& ownHash) const
{
    std::int64_t lo[3], hi[3], own[3];
    for (int k = 0; k < 3; ++k) {
        own[k] = cubeOf(p[k]);
        lo[k] = cubeOf(p[k] - kProbeMargin);
        hi[k] = cubeOf(p[k] + kProbeMargin);
    }
    ownHash = hashOf(region, own[0], own[1], own[2]);
    if (filed == 0)
        return -1;
    const std::size_t mask = table.size() - 1;
    int best = -1;
    for (std::int64_t qx = lo[0];; qx = hi[0]) {
        for (std::int64_t qy = lo[1];; qy = hi[1]) {
            for (std::int64_t qz = lo[2];; qz = hi[2]) {
                const bool isOwn = qx == own[0] && qy == own[1] && qz == own[2];
                const std::uint32_t h = isOwn ? ownHash : hashOf(region, qx, qy, qz);
                for (std::size_t i = h & mask; table[i].vertex >= 0; i = (i + 1) & mask) {
                    const int v = table[i].vertex;
                    if (table[i].hash == h && regions[v] == region && coincide(vertices[v], p) &&
                        (best < 0 || v < best))
                        best = v;
                }
                if (qz == hi[2])
                    break;
            }
            if (qy == hi[1])
                break;
        }
        if (qx == hi[0])
            break;
    }
    return best;
}

int PmPolygonVertexGrid::find(const double* p, const SpCoord3* vertices) const
{
    if (!finite(p))
        return -1;
    const Recent& last = recent[recentSlotOf(p)];
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the same bits, or a miss that searches
    if (last.vertex >= 0 && std::memcmp(last.at, p, sizeof last.at) == 0)
        return last.vertex;
    std::uint32_t ownHash;
    return search(p, vertices, regionOf(p), ownHash);
}

int PmPolygonVertexGrid::findOrInsert(const double* p, int newNumber, const SpCoord3* vertices)
{
    if (!finite(p))
        return newNumber;
    Recent& last = recent[recentSlotOf(p)];
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the same bits, or a miss that searches
    if (last.vertex >= 0 && std::memcmp(last.at, p, sizeof last.at) == 0)
        return last.vertex;
    const int region = regionOf(p);
    std::uint32_t ownHash;
    int number = search(p, vertices, region, ownHash);
    if (number < 0) {
        number = newNumber;
        file(number, region, ownHash);
    }
    std::memcpy(last.at, p, sizeof last.at);
    last.vertex = number;
    return number;
}

void PmPolygonVertexGrid::insert(int number, const double* p)
{
    if (number < 0 || !finite(p))
        return;
    const int region = regionOf(p);
    file(number, region, hashOf(region, cubeOf(p[0]), cubeOf(p[1]), cubeOf(p[2])));
}

void PmPolygonVertexGrid::file(int number, int region, std::uint32_t ownHash)
{
    if ((filed + 1) * 2 > table.size())
        grow();
    if (regions.size() <= static_cast<std::size_t>(number))
        regions.resize(std::max<std::size_t>(number + 1, regions.size() * 2), -1);
    regions[number] = region;
    const std::size_t mask = table.size() - 1;
    std::size_t i = ownHash & mask;
    while (table[i].vertex >= 0)
        i = (i + 1) & mask;
    table[i] = Entry{ownHash, number};
    ++filed;
}

void PmPolygonVertexGrid::clear()
{
    table.assign(1024, Entry{0, -1});
    recent.assign(kRecentSlots, Recent{{0, 0, 0}, -1});
    regions.clear();
    filed = 0;
}

void PmPolygonVertexGrid::grow()
{
    std::vector<Entry> old(table.size() * 2, Entry{0, -1});
    old.swap(table);
    const std::size_t mask = table.size() - 1;
    for (const Entry& e : old) {
        if (e.vertex < 0)
            continue;
        std::size_t i = e.hash & mask;
        while (table[i].vertex >= 0)
            i = (i + 1) & mask;
        table[i] = e;
    }
}
