// Height-map offsets. Every effective source cell of height h raises each output node of its
// stamp to float(h + V(a, b)), where V is the cutter's height table over the node offsets (a, b):
//   ball  V = sqrt(r^2 - (a Dx)^2 - (b Dy)^2)                  (cap of the ball)
//   flat  V = 0 on the disc (a Dx)^2 + (b Dy)^2 <= r^2
//   taper V = 0 inside r1, -(rho - r1) L / (r2 - r1) for r1 < rho <= r2
//
// Pruning. A cell c need not stamp target offset (a, b), a >= 1, when its +X neighbour n is
// effective and h_n + V(a-1, b) >= h_c + V(a, b): n's own contribution at that node is at least
// as high, and n's offset (a-1, b) is one step nearer the centre. Following such steps always
// reaches an offset that is stamped (the centre (0, 0) always is), and float rounding is
// monotone, so the output is exactly that of the full stamps. Because V falls ever faster away
// from the centre, the condition holds for all a beyond a cut-off that depends only on
// d = h_c - h_n: the cell stamps the rectangle of offsets within its four cut-offs. Flat and
// gently sloping areas cost one node per cell.
//
// The comparisons are made with bounds that cover the rounding of the differences, so a pruned
// node is always one whose value provably cannot win.
//
// Work is split by output rows: each worker owns a band of output rows and takes the stamps of
// every source cell whose stamp reaches into that band, so no two workers write the same node.
#include "math/TPMZMapOffset.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr double kZeroRadius = 1e-7;
// Relative slack that covers the rounding of one double subtraction, with room to spare.
constexpr double kRoundSlack = 0x1p-50;
constexpr int kMaxPrunedExtent = 65535;
constexpr long long kSerialCells = 65536;

std::atomic<int> gWorkerCount{0};

// Height table of a radially symmetric cutter over the first quadrant of node offsets.
struct Kernel {
    int maxA = -1;                      // largest |a| with nodes
    std::vector<int> rowLen;            // per |a|: largest |b| (-1: no node)
    std::vector<std::vector<double>> v; // per |a|: full row over b = -rowLen .. rowLen
    int maxB() const { return rowLen.empty() ? -1 : rowLen[0]; }
    double at(int a, int b) const { return v[a][b + rowLen[a]]; }
};

enum class Shape { Ball, Flat, Taper };

struct ShapeParams {
    Shape shape;
    double r1; // ball or flat radius, or lower taper radius
    double r2; // upper taper radius
    double k;  // taper slope L / (r2 - r1)
};

// Builds the table; the membership tests and values are those of the plain definition. Offsets
// beyond maxA rows or maxB columns land outside every grid the table serves and are left out, so
// that a radius far larger than the map costs no more than the map.
Kernel buildKernel(const ShapeParams& s, double dx, double dy, int maxA, int maxB)
{
    Kernel k;
    const double outer = s.shape == Shape::Taper ? s.r2 : s.r1;
    const double rr = outer * outer;
    const double r1r1 = s.r1 * s.r1;
    const int na = static_cast<int>(std::min(std::floor(outer / dx), static_cast<double>(maxA)));
    for (int a = 0; a <= na; ++a) {
        const double ax = a * dx;
        const double ax2 = ax * ax;
        int len = -1;
        // Count b while the node stays on the stamp; a guess from the square root, then exact.
        const int guess = static_cast<int>(
            std::min(std::floor(std::sqrt(std::max(0.0, rr - ax2)) / dy) + 2.0, static_cast<double>(maxB)));
        for (int b = guess; b >= 0; --b) {
            const double by = b * dy;
            const bool inside = s.shape == Shape::Ball ? (rr - ax2 - by * by >= 0.0) : (ax2 + by * by <= rr);
            if (inside) {
                len = b;
                break;
            }
        }
        if (len < 0)
            break;
        std::vector<double> row(static_cast<std::size_t>(2 * len + 1));
        for (int b = 0; b <= len; ++b) {
            const double by = b * dy;
            double value = 0.0;
            switch (s.shape) {
            case Shape::Ball:
                value = std::sqrt(rr - ax2 - by * by);
                break;
            case Shape::Flat:
                value = 0.0;
                break;
            case Shape::Taper: {
                const double rho2 = ax2 + by * by;
                value = rho2 <= r1r1 ? 0.0 : -(std::sqrt(rho2) - s.r1) * s.k;
                break;
            }
            }
            row[len + b] = value;
            row[len - b] = value;
        }
        k.rowLen.push_back(len);
        k.v.push_back(std::move(row));
        k.maxA = a;
    }
    return k;
}

// Plain definition: every node of every cell's full stamp.
void stampAll(const TPMZMap& src, const Kernel& k, TPMZMap& out)
{
    const int ni = src.GetNi();
    const int nj = src.GetNj();
    for (int i = 0; i < ni; ++i) {
        for (int j = 0; j < nj; ++j) {
            const float h = src.GetZ(i, j);
            if (!src.IsEffectiveZ(h))
                continue;
            for (int a = -k.maxA; a <= k.maxA; ++a) {
                const int ti = i + a;
                if (ti < 0 || ti >= ni)
                    continue;
                const int aa = a < 0 ? -a : a;
                const int len = k.rowLen[aa];
                for (int b = -len; b <= len; ++b) {
                    const int tj = j + b;
                    if (tj < 0 || tj >= nj)
                        continue;
                    const float value = static_cast<float>(h + k.at(aa, b));
                    float& o = out.GetZ(ti, tj);
                    if (value > o)
                        o = value;
                }
            }
        }
    }
}

// Lower bound of (x - y) for doubles x, y.
double dropLowerBound(double x, double y)
{
    const double d = x - y;
    return d - (std::fabs(x) + std::fabs(y)) * kRoundSlack;
}

// Suffix minima of the guaranteed drops: s[e] = min over offsets beyond e of how much V falls
// from one node to the next one outward. A neighbour lower by at most s[e] covers every offset
// beyond e.
struct Drops {
    std::vector<double> x; // index 0 .. maxA
    std::vector<double> y; // index 0 .. maxB
};

Drops buildDrops(const Kernel& k)
{
    const double inf = std::numeric_limits<double>::infinity();
    Drops d;
    const int maxA = k.maxA;
    const int maxB = k.maxB();
    std::vector<double> dropA(static_cast<std::size_t>(maxA + 1), inf);
    for (int a = 1; a <= maxA; ++a) {
        double m = inf;
        if (k.rowLen[a - 1] < k.rowLen[a]) {
            m = -inf; // never happens for a radial table; then nothing is pruned
        } else {
            for (int b = 0; b <= k.rowLen[a]; ++b)
                m = std::min(m, dropLowerBound(k.at(a - 1, b), k.at(a, b)));
        }
        dropA[a] = m;
    }
    std::vector<double> dropB(static_cast<std::size_t>(maxB + 1), inf);
    for (int b = 1; b <= maxB; ++b) {
        double m = inf;
        for (int a = 0; a <= maxA; ++a)
            if (k.rowLen[a] >= b)
                m = std::min(m, dropLowerBound(k.at(a, b - 1), k.at(a, b)));
        dropB[b] = m;
    }
    d.x.assign(static_cast<std::size_t>(maxA + 1), inf);
    for (int e = maxA - 1; e >= 0; --e)
        d.x[e] = std::min(d.x[e + 1], dropA[e + 1]);
    d.y.assign(static_cast<std::size_t>(maxB + 1), inf);
    for (int e = maxB - 1; e >= 0; --e)
        d.y[e] = std::min(d.y[e + 1], dropB[e + 1]);
    return d;
}

// Smallest cut-off e with suffix[e] >= the upper bound of h - hn (full extent without a usable
// neighbour).
int cutOff(const std::vector<double>& suffix, bool hasNeighbour, float h, float hn)
{
    const int full = static_cast<int>(suffix.size()) - 1;
    if (!hasNeighbour)
        return full;
    const double d = static_cast<double>(h) - static_cast<double>(hn);
    const double dUpper = d + std::fabs(d) * kRoundSlack;
    // suffix is non-decreasing in e.
    int lo = 0;
    int hi = full;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (suffix[mid] >= dUpper)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

struct Extent {
    std::uint16_t xm, xp, ym, yp;
};

int workerCountFor(long long cells)
{
    if (cells < kSerialCells)
        return 1;
    int n = gWorkerCount.load();
    if (n <= 0)
        n = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, n);
}

// Runs body(first, last) over the row ranges [0, rows) in chunks, on `workers` threads that take
// the chunks one by one.
template <typename Body> void parallelRows(int rows, int workers, int chunk, Body body)
{
    if (workers <= 1 || rows <= chunk) {
        for (int first = 0; first < rows; first += chunk)
            body(first, std::min(rows, first + chunk));
        return;
    }
    std::atomic<int> next{0};
    auto run = [&] {
        for (;;) {
            const int first = next.fetch_add(chunk);
            if (first >= rows)
                return;
            body(first, std::min(rows, first + chunk));
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers - 1));
    for (int t = 1; t < workers; ++t)
        pool.emplace_back(run);
    run();
    for (auto& t : pool)
        t.join();
}

void stampPruned(const TPMZMap& src, const Kernel& k, TPMZMap& out)
{
    const int ni = src.GetNi();
    const int nj = src.GetNj();
    const Drops drops = buildDrops(k);
    const long long cells = static_cast<long long>(ni) * nj;
    const int workers = workerCountFor(cells);
    float** z = src.GetZMap();

    // Cut-offs of every cell toward its four neighbours (xm: toward i-1, ...).
    std::vector<Extent> ext(static_cast<std::size_t>(cells));
    std::vector<unsigned char> effective(static_cast<std::size_t>(cells));
    parallelRows(ni, workers, 16, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            for (int j = 0; j < nj; ++j) {
                const std::size_t c = static_cast<std::size_t>(i) * nj + j;
                const float h = z[i][j];
                effective[c] = src.IsEffectiveZ(h);
                if (!effective[c])
                    continue;
                auto use = [&](int ii, int jj, const std::vector<double>& suffix) {
                    const bool inside = ii >= 0 && ii < ni && jj >= 0 && jj < nj;
                    const bool has = inside && src.IsEffectiveZ(z[ii][jj]);
                    return static_cast<std::uint16_t>(cutOff(suffix, has, h, has ? z[ii][jj] : 0.0f));
                };
                ext[c] = Extent{use(i - 1, j, drops.x), use(i + 1, j, drops.x), use(i, j - 1, drops.y),
                                use(i, j + 1, drops.y)};
            }
        }
    });

    // Stamps, gathered by bands of output rows: a band small enough to stay in the cache while
    // the source rows that reach into it are walked.
    const int band = std::max(8, std::min(32, ni / (workers * 4) + 1));
    parallelRows(ni, workers, band, [&](int first, int last) {
        const int sFirst = std::max(0, first - k.maxA);
        const int sLast = std::min(ni, last + k.maxA);
        for (int s = sFirst; s < sLast; ++s) {
            const float* row = z[s];
            for (int j = 0; j < nj; ++j) {
                const std::size_t c = static_cast<std::size_t>(s) * nj + j;
                if (!effective[c])
                    continue;
                const Extent e = ext[c];
                const int aLo = std::max(-static_cast<int>(e.xm), first - s);
                const int aHi = std::min(static_cast<int>(e.xp), last - 1 - s);
                if (aLo > aHi)
                    continue;
                const double h = row[j];
                for (int a = aLo; a <= aHi; ++a) {
                    const int aa = a < 0 ? -a : a;
                    const int len = k.rowLen[aa];
                    const int bLo = std::max({-static_cast<int>(e.ym), -len, -j});
                    const int bHi = std::min({static_cast<int>(e.yp), len, nj - 1 - j});
                    if (bLo > bHi)
                        continue;
                    float* o = out.GetZMapArray(s + a) + j;
                    const double* v = k.v[aa].data() + len;
                    for (int b = bLo; b <= bHi; ++b) {
                        const float value = static_cast<float>(h + v[b]);
                        o[b] = value > o[b] ? value : o[b];
                    }
                }
            }
        }
    });
}

bool outputUsable(const TPMZMap& src, const TPMZMap& out)
{
    return src.IsEffectiveZMap() && out.IsEffectiveZMap() && src.IsSameDomain(out);
}

// Runs an offset with the source copied first when it is also the output.
bool runOffset(const TPMZMap& src, const ShapeParams& shape, TPMZMap& out, bool pruned)
{
    if (!outputUsable(src, out))
        return false;
    try {
        const Kernel k = buildKernel(shape, src.GetDx(), src.GetDy(), src.GetNi() - 1, src.GetNj() - 1);
        if (k.maxA < 0)
            return true;
        const TPMZMap* from = &src;
        TPMZMap copy;
        if (&src == &out) {
            if (!copy.Copy(src, /*withFlags=*/false))
                return false;
            from = &copy;
        }
        if (pruned && k.maxA <= kMaxPrunedExtent && k.maxB() <= kMaxPrunedExtent)
            stampPruned(*from, k, out);
        else
            stampAll(*from, k, out);
    } catch (const std::bad_alloc&) {
        return false; // the tables of a map too large for the memory left; out keeps what it had
    }
    return true;
}

bool taperShape(double r1, double r2, double l, ShapeParams& shape, bool& isFlat)
{
    isFlat = std::fabs(r1 - r2) < kZeroRadius;
    if (isFlat) {
        shape = ShapeParams{Shape::Flat, std::fabs(r1), 0.0, 0.0};
        return true;
    }
    if (r2 - r1 <= kZeroRadius || l <= kZeroRadius || r1 <= kZeroRadius)
        return false;
    shape = ShapeParams{Shape::Taper, r1, r2, l / (r2 - r1)};
    return true;
}

bool ball(const TPMZMap& src, double r, TPMZMap& out, bool pruned)
{
    r = std::fabs(r);
    if (r <= kZeroRadius)
        return true;
    return runOffset(src, ShapeParams{Shape::Ball, r, 0.0, 0.0}, out, pruned);
}

bool flat(const TPMZMap& src, double r, TPMZMap& out, bool pruned)
{
    r = std::fabs(r);
    if (r <= kZeroRadius)
        return true;
    return runOffset(src, ShapeParams{Shape::Flat, r, 0.0, 0.0}, out, pruned);
}

bool taper(const TPMZMap& src, double r1, double r2, double l, TPMZMap& out, bool pruned)
{
    ShapeParams shape{};
    bool isFlat = false;
    if (!taperShape(r1, r2, l, shape, isFlat))
        return false;
    if (isFlat)
        return flat(src, r1, out, pruned);
    return runOffset(src, shape, out, pruned);
}

} // namespace

TPMZMapOffset::TPMZMapOffset(const TPMZMap& source)
{
    ShareRows(source);
}

TPMZMapOffset::~TPMZMapOffset()
{
    ReleaseRows();
}

bool TPMZMapOffset::StampBall(double r, TPMZMap& out) const
{
    return ball(*this, r, out, true);
}
bool TPMZMapOffset::StampFlat(double r, TPMZMap& out) const
{
    return flat(*this, r, out, true);
}
bool TPMZMapOffset::StampTaper(double r1, double r2, double l, TPMZMap& out) const
{
    return taper(*this, r1, r2, l, out, true);
}

bool TPMZMapOffset::ReferenceBall(const TPMZMap& source, double r, TPMZMap& out)
{
    return ball(source, r, out, false);
}
bool TPMZMapOffset::ReferenceFlat(const TPMZMap& source, double r, TPMZMap& out)
{
    return flat(source, r, out, false);
}
bool TPMZMapOffset::ReferenceTaper(const TPMZMap& source, double r1, double r2, double l, TPMZMap& out)
{
    return taper(source, r1, r2, l, out, false);
}

void TPMZMapOffset::SetWorkerCount(int count)
{
    gWorkerCount.store(std::max(0, count));
}
int TPMZMapOffset::GetWorkerCount()
{
    return gWorkerCount.load();
}

bool TPMZMap::OffsetBall(double r, TPMZMap& out) const
{
    if (&out == this)
        return ball(*this, r, out, true);
    const TPMZMapOffset op(*this);
    return op.StampBall(r, out);
}

bool TPMZMap::OffsetFlat(double r, TPMZMap& out) const
{
    if (&out == this)
        return flat(*this, r, out, true);
    const TPMZMapOffset op(*this);
    return op.StampFlat(r, out);
}

bool TPMZMap::OffsetTaper(double r1, double r2, double l, TPMZMap& out) const
{
    if (&out == this)
        return taper(*this, r1, r2, l, out, true);
    const TPMZMapOffset op(*this);
    return op.StampTaper(r1, r2, l, out);
}

bool TPMZMap::Offset(double r)
{
    TPMZMap copy;
    if (!copy.Copy(*this, /*withFlags=*/false))
        return false;
    return copy.OffsetBall(r, *this);
}
