// The rotary stock cutter. The tool stands radially on the axis: its tip is at distance H from
// the axis in the direction of angle A, its shank runs outward. A cell is the ray at angle t
// from the axis at x; along that ray the tool covers radii from where the ray enters the tip
// outward to where it leaves the shank's side, and the cell's radius falls to the entry when the
// tool covers the ray up to the material's outer radius.
//
// The path is sampled in blocks of tool places. Each block is cut by every core at once: the grid
// is cut into bands of columns, each cut by one worker that takes the block's places in path
// order, so every cell sees the places in the same order as on one thread and the result does
// not depend on the number of workers.
//
// Most cells a place looks at it cannot lower: they are empty, below the tool's reach or beside
// it. Bounds that hold for a whole column, for a tile of rows of one column or for one cell leave
// them out before the entry is searched. Each bound only leaves out cells the search would not
// have changed, so the cut is the same to the bit as without them (cutRotarySolidUnfiltered).
#include "RotaryCutter.h"

#include "core/sim/Op5Sol4.h"
#include "math/TPMCLPath.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr std::uint8_t kCutCode = 1;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
/// How far below the tool's surface an entry may stay: well under a micron.
constexpr double kEntryToleranceMm = 1e-9;
constexpr int kEntryIterations = 40;
/// Tool places cut by the workers between two progress reports.
constexpr std::size_t kPlacesPerBlock = 16384;
constexpr int kBandsPerWorker = 4;
constexpr int kProgressScale = 1000;
/// Rows of one column whose highest cell is kept as one bound.
constexpr int kTileRows = 16;
/// How far a bound stays on the safe side: far above any rounding, far below a cell's change.
constexpr double kBoundMarginMm = 1e-6;
constexpr float kNoMaterial = -std::numeric_limits<float>::infinity();
/// Rows of the table of cosine bounds at most (a shell's tool reaches a hundred or so).
constexpr int kMaxBoundRows = 1 << 16;
/// The mark of a ray whose cosine is not computed yet (a cosine is never above 1).
constexpr double kNotComputed = 2.0;

struct Tool {
    double radius; // half the diameter
    double corner; // corner radius (ball: = radius)
};

/// One position of the tool: axial position, distance of the tip from the axis, angle.
struct Place {
    double x;
    double h;
    double a;
};

/// Lowest radius along a ray at axial offset dx (given squared) whose angle to the tool's axis
/// has cosine c > 0 and sine s >= 0, where the tool with its tip at distance h covers it; +inf
/// when it never does.
///
/// In the tool's frame the ray point at radius rho stands rho c above the axis's foot and
/// q = sqrt(dx^2 + (rho s)^2) off the axis. The tool holds the points with q <= R and
/// rho c >= h + p(q), where the profile p is 0 over the flat part (q <= R - corner) and
/// corner - sqrt(corner^2 - (q - R + corner)^2) over the corner. The tool is convex, so
/// f(rho) = rho c - h - p(q(rho)) is concave along the ray, and f(h / c) <= 0. Newton's
/// method from h / c therefore climbs to the first root from below without passing it; when
/// the slope falls to zero or the ray leaves the tool's radius first, there is no root.
double entryRadius(const Tool& tool, double h, double dx2, double c, double s)
{
    const double inner = tool.radius - tool.corner;
    const double corner2 = tool.corner * tool.corner;
    const double radius2 = tool.radius * tool.radius;
    double rho = h / c;
    for (int it = 0; it < kEntryIterations; ++it) {
        const double q2 = dx2 + rho * s * rho * s;
        if (q2 > radius2)
            return kInfinity;
        const double q = std::sqrt(q2);
        if (q <= inner)
            return rho; // on the flat part, where f(h / c) is 0
        const double t = q - inner;
        const double root = std::sqrt(std::max(corner2 - t * t, 0.0));
        const double f = rho * c - h - (tool.corner - root);
        if (f >= -kEntryToleranceMm)
            return rho;
        if (root <= 0.0)
            return kInfinity; // the corner's outer rim, where the surface stands vertical
        const double slope = c - t / root * (rho * s * s / q);
        if (slope <= 0.0)
            return kInfinity;
        rho -= f / slope;
    }
    return rho;
}

/// Height of the tool's surface above its tip at distance q (at most the radius) from its axis.
double profile(const Tool& tool, double q)
{
    const double inner = tool.radius - tool.corner;
    if (q <= inner)
        return 0.0;
    const double t = q - inner;
    return tool.corner - std::sqrt(std::max(tool.corner * tool.corner - t * t, 0.0));
}

/// True when entryRadius of the ray is sure to lie beyond `top`, whose point lies inside the
/// tool's radius: there the ray is still below the tool's surface (f(top) < 0) and climbs
/// towards it (f'(top) > 0). As f is concave, it climbs all the way from h / c to top, so
/// Newton's method, whose steps stay where f <= 0 and which stops only where f >= -tolerance,
/// stops beyond top or finds no entry.
bool surelyBeyond(const Tool& tool, double h, double dx2, double c, double s, double top)
{
    const double inner = tool.radius - tool.corner;
    const double q2 = dx2 + top * s * top * s;
    if (q2 > tool.radius * tool.radius)
        return false;
    const double q = std::sqrt(q2);
    if (q <= inner)
        return false;
    const double t = q - inner;
    const double root = std::sqrt(std::max(tool.corner * tool.corner - t * t, 0.0));
    const double f = top * c - h - (tool.corner - root);
    if (!(f < -kEntryToleranceMm - kBoundMarginMm) || root <= 0.0)
        return false;
    return c - t / root * (top * s * s / q) > 0.0;
}

/// Threads that stay for the whole cut: each block of places is handed to all of them at once,
/// and the block is done when every one is through.
class WorkerPool {
public:
    explicit WorkerPool(int workers) : start_(workers), done_(workers)
    {
        for (int w = 1; w < workers; ++w)
            threads_.emplace_back([this, w] {
                for (;;) {
                    start_.arrive_and_wait();
                    if (stop_)
                        return;
                    (*job_)(w);
                    done_.arrive_and_wait();
                }
            });
    }

    ~WorkerPool()
    {
        stop_ = true;
        start_.arrive_and_wait();
        for (std::thread& thread : threads_)
            thread.join();
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    [[nodiscard]] int size() const { return int(threads_.size()) + 1; }

    /// Runs job(w) for every worker w at once, 0 on the calling thread; returns when all are done.
    void run(const std::function<void(int)>& job)
    {
        job_ = &job;
        start_.arrive_and_wait();
        job(0);
        done_.arrive_and_wait();
        job_ = nullptr;
    }

private:
    std::barrier<> start_;
    std::barrier<> done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* job_ = nullptr;
    bool stop_ = false; // written before the start barrier, which orders it for the workers
};

/// Where a place reaches: its columns, its own row and the rows on either side it can reach
/// (-1: none).
struct Span {
    int c0;
    int c1;
    int center;
    int reach;
};

class Cutter {
public:
    /// `turns`: the most whole turns the path's angles stand from 0, either way. `filtered`:
    /// whether the bounds leave out the cells the tool cannot lower.
    Cutter(Op5Sol4& solid, const Tool& tool, int workers, double turns, bool filtered) :
        solid_(solid), tool_(tool), filtered_(filtered), pool_(std::clamp(workers, 1, std::max(solid.header.cols, 1)))
    {
        // The ray k rows from the tool's own row stands (|k| - 1/2) to (|k| + 1/2) rows from the
        // tool's axis, give or take what the rows' float pitch misses of a whole turn, once for
        // every turn the place's angle stands from 0; while that stays under half a turn its
        // cosine is at most that of the nearer end, and beyond, where it may come round, at
        // most 1. cosBound(|k|) is the largest bound from |k| on, so that it falls with |k|; the
        // table reaches the farthest row a place can reach (rowReach).
        const double pitchA = solid_.header.pitchY;
        const double slack =
            (turns + 1.0) * std::fabs(solid_.header.rows * pitchA - 2.0 * std::numbers::pi) + kBoundMarginMm;
        const double reachRows = std::ceil(std::numbers::pi / 2 / pitchA) + 3.0;
        cosBound_.resize(std::size_t(std::clamp(reachRows, 1.0, double(kMaxBoundRows))));
        for (std::size_t m = 0; m < cosBound_.size(); ++m) {
            const double nearest = std::max(0.0, (double(m) - 0.5) * pitchA - slack);
            const double farthest = (double(m) + 0.5) * pitchA + slack;
            cosBound_[m] = farthest >= std::numbers::pi      ? 1.0
                           : nearest >= std::numbers::pi / 2 ? 0.0
                                                             : std::min(1.0, std::cos(nearest) + kBoundMarginMm);
        }
        for (std::size_t m = cosBound_.size() - 1; m > 0; --m)
            cosBound_[m - 1] = std::max(cosBound_[m - 1], cosBound_[m]);
        // Cells only ever fall: no tool whose tip stands at or beyond the highest one reaches any.
        for (std::size_t i = 0; i < solid_.top.size(); ++i) {
            if (solid_.code[i] != 0)
                highest_ = std::max(highest_, double(solid_.top[i]));
        }
    }

    /// Cuts the places in order; returns the number of cells changed.
    long long cut(const std::vector<Place>& places)
    {
        const int cols = solid_.header.cols;
        // Each place's columns, and their share of the work, to cut the grid into bands that
        // take about the same time.
        std::vector<double> weight(std::size_t(cols) + 1, 0.0);
        spans_.resize(places.size());
        for (std::size_t p = 0; p < places.size(); ++p) {
            const auto [c0, c1] = columns(places[p]);
            const int reach = rowReach(places[p].h);
            spans_[p] = {c0, c1, int(std::lround(places[p].a / solid_.header.pitchY)), reach};
            if (c0 > c1 || reach < 0)
                continue;
            const double rows = 2.0 * reach + 1.0;
            weight[std::size_t(c0)] += rows;
            weight[std::size_t(c1) + 1] -= rows;
        }
        double total = 0.0, running = 0.0;
        for (int col = 0; col < cols; ++col) {
            running += weight[std::size_t(col)];
            weight[std::size_t(col)] = running;
            total += running;
        }
        // More bands than workers, taken in turn by whichever worker is free, so that a worker the
        // machine holds back for a moment does not hold up the block.
        const int bands = std::min(kBandsPerWorker * pool_.size(), cols);
        std::vector<int> bounds{0};
        double sum = 0.0;
        for (int col = 0; col < cols && int(bounds.size()) < bands; ++col) {
            sum += weight[std::size_t(col)];
            if (sum >= total * double(bounds.size()) / bands)
                bounds.push_back(col + 1);
        }
        while (int(bounds.size()) <= bands)
            bounds.push_back(cols);
        std::vector<long long> changed(std::size_t(bands), 0);
        std::atomic<int> next{0};
        pool_.run([&](int) {
            for (int b = next++; b < bands; b = next++) {
                const std::size_t band = std::size_t(b);
                changed[band] = cutBand(places, bounds[band], bounds[band + 1] - 1);
            }
        });
        long long sumChanged = 0;
        for (const long long n : changed)
            sumChanged += n;
        return sumChanged;
    }

private:
    std::pair<int, int> columns(const Place& place) const
    {
        const double originX = solid_.header.originX, pitchX = solid_.header.pitchX;
        const int c0 = std::max(int(std::floor((place.x - tool_.radius - originX) / pitchX)), 0);
        const int c1 = std::min(int(std::ceil((place.x + tool_.radius - originX) / pitchX)), solid_.header.cols - 1);
        return {c0, c1};
    }

    /// Rows on either side of the tool's own row that it can reach at tip distance h; -1 for
    /// none. Beyond the tool's width, a ray at angle d to the tool's axis is entered no nearer
    /// than h / cos d, which must stay below the highest cell: cos d > h / highest.
    int rowReach(double h) const
    {
        if (h >= highest_)
            return -1;
        double span = h > tool_.radius ? std::asin(tool_.radius / h) : std::numbers::pi / 2;
        if (h > 0.0)
            span = std::min(span, std::acos(h / highest_));
        return int(std::ceil(span / solid_.header.pitchY)) + 1;
    }

    /// The bound on the cosine of the ray m rows from the tool's own; the table falls with m, so
    /// its last value bounds every ray beyond it.
    double cosBound(int m) const { return cosBound_[std::min(std::size_t(m), cosBound_.size() - 1)]; }

    /// The highest material of each tile of the columns first to last, tile t of column col at
    /// (col - first) * tiles + t; kNoMaterial where all is empty.
    std::vector<float> tileTops(int first, int last, int tiles) const
    {
        const int rows = solid_.header.rows, cols = solid_.header.cols;
        std::vector<float> tops(std::size_t(last - first + 1) * std::size_t(tiles), kNoMaterial);
        for (int row = 0; row < rows; ++row) {
            const std::size_t at = std::size_t(row) * std::size_t(cols);
            for (int col = first; col <= last; ++col) {
                if (solid_.code[at + std::size_t(col)] == 0)
                    continue;
                float& tile = tops[std::size_t(col - first) * std::size_t(tiles) + std::size_t(row / kTileRows)];
                tile = std::max(tile, solid_.top[at + std::size_t(col)]);
            }
        }
        return tops;
    }

    /// A run of steps k0 to k1 from the tool's own row whose rows row0, row0 + 1, ... lie in one
    /// tile, and the largest cosine a ray of the run can have.
    struct Run {
        int k0;
        int k1;
        int tile;
        int row0;
        double cosine;
    };

    long long cutBand(const std::vector<Place>& places, int first, int last) const
    {
        const int rows = solid_.header.rows, cols = solid_.header.cols;
        const double pitchX = solid_.header.pitchX, pitchA = solid_.header.pitchY;
        const double core = solid_.header.minZ;
        const double radius2 = tool_.radius * tool_.radius;
        const int tiles = (rows + kTileRows - 1) / kTileRows;
        // Cells only fall, so what is highest at the start of the band stays a bound while the
        // band is cut.
        std::vector<float> tileTop;
        std::vector<float> columnTop;
        if (filtered_) {
            tileTop = tileTops(first, last, tiles);
            columnTop.assign(std::size_t(last - first + 1), kNoMaterial);
            for (std::size_t col = 0; col < columnTop.size(); ++col) {
                const auto from = tileTop.begin() + std::ptrdiff_t(col * std::size_t(tiles));
                columnTop[col] = *std::max_element(from, from + tiles);
            }
        }
        std::vector<Run> runs;
        std::vector<double> cosines, sines;
        long long changed = 0;
        for (std::size_t p = 0; p < places.size(); ++p) {
            const Place& place = places[p];
            const Span& span = spans_[p];
            const int c0 = std::max(span.c0, first), c1 = std::min(span.c1, last);
            const int reach = span.reach;
            if (c0 > c1 || reach < 0)
                continue;
            runs.clear();
            for (int k = -reach; k <= reach;) {
                const int row0 = ((span.center + k) % rows + rows) % rows;
                const int tile = row0 / kTileRows;
                const int k1 = std::min(reach, k + std::min((tile + 1) * kTileRows, rows) - 1 - row0);
                // The ray of the run nearest the tool's axis has the largest cosine.
                const int nearest = k > 0 ? k : (k1 < 0 ? -k1 : 0);
                runs.push_back({k, k1, tile, row0, cosBound(nearest)});
                k = k1 + 1;
            }
            cosines.assign(std::size_t(2 * reach + 1), kNotComputed);
            sines.resize(cosines.size());
            for (int col = c0; col <= c1; ++col) {
                const double dx = solid_.header.originX + col * pitchX - place.x;
                const double halfWidth2 = radius2 - dx * dx;
                if (halfWidth2 < 0.0)
                    continue;
                // The surface of the tool stands at least this far above the tip along the
                // column, so every ray of the column enters it at this over its cosine or beyond.
                const double lowest = filtered_ ? place.h + profile(tool_, std::fabs(dx)) - kBoundMarginMm
                                                : -std::numeric_limits<double>::infinity();
                if (filtered_ && !(lowest < columnTop[std::size_t(col - first)]))
                    continue;
                const double halfWidth = std::sqrt(halfWidth2);
                for (const Run& run : runs) {
                    int k0 = run.k0, k1 = run.k1;
                    if (filtered_) {
                        const double high =
                            tileTop[std::size_t(col - first) * std::size_t(tiles) + std::size_t(run.tile)];
                        if (!(lowest < high * run.cosine))
                            continue;
                        // Only rays this near the tool's axis can reach the tile's highest cell.
                        int m = std::max(-k0, k1);
                        while (m > 0 && !(lowest < high * cosBound(m)))
                            --m;
                        k0 = std::max(k0, -m);
                        k1 = std::min(k1, m);
                    }
                    std::size_t i = std::size_t(run.row0 + (k0 - run.k0)) * std::size_t(cols) + std::size_t(col);
                    for (int k = k0; k <= k1; ++k, i += std::size_t(cols)) {
                        if (solid_.code[i] == 0)
                            continue;
                        const double top = solid_.top[i];
                        const std::size_t ray = std::size_t(k + reach);
                        if (cosines[ray] == kNotComputed) { // EXACT: the mark itself
                            const int row = run.row0 + (k - run.k0);
                            const double d = std::remainder(row * pitchA - place.a, 2.0 * std::numbers::pi);
                            cosines[ray] = std::cos(d);
                            sines[ray] = std::fabs(std::sin(d));
                        }
                        const double c = cosines[ray], s = sines[ray];
                        if (c <= 0.0)
                            continue; // the ray points away from the tool
                        // The entry lies at h / c or beyond, and the shank must reach the top.
                        if (place.h >= top * c || (s > 1e-12 && halfWidth < top * s))
                            continue;
                        if (filtered_ && (lowest >= top * c || surelyBeyond(tool_, place.h, dx * dx, c, s, top)))
                            continue;
                        const double rho = entryRadius(tool_, place.h, dx * dx, c, s);
                        if (!(rho < top))
                            continue;
                        if (rho <= core) {
                            solid_.top[i] = float(core);
                            solid_.code[i] = 0;
                        } else {
                            solid_.top[i] = float(rho);
                            solid_.code[i] = kCutCode;
                        }
                        ++changed;
                    }
                }
            }
        }
        return changed;
    }

    Op5Sol4& solid_;
    Tool tool_;
    bool filtered_;
    std::vector<double> cosBound_;
    std::vector<Span> spans_;
    WorkerPool pool_;
    double highest_ = 0.0;
};

/// Walks the path's tool places: the first point of each element, then along each move at
/// steps of at most half a column axially and radially, half a row around the axis, and half a
/// column along the arc of the tip.
/// `visit` hears each place; returns how many there were.
template <typename Visit> long long walkPlaces(const TPMCLPath& path, double stepX, double stepA, Visit&& visit)
{
    long long count = 0;
    for (int e = 0; e < path.GetSize(); ++e) {
        const TPMCLPathElm& elm = path.GetElm(e);
        for (int k = 0; k < elm.GetPointNumber(); ++k) {
            const TPMVec3D& p = elm.GetPoint(k);
            if (k == 0) {
                visit(Place{p.x, p.y, p.z});
                ++count;
                continue;
            }
            const TPMVec3D& q = elm.GetPoint(k - 1);
            // A purely radial move: the tool sweeps the same ray outward from its lowest point,
            // and everything the higher positions reach, the lowest one reaches too.
            if (p.x == q.x && p.z == q.z) { // EXACT: same axial position and angle
                visit(Place{p.x, std::min(p.y, q.y), p.z});
                ++count;
                continue;
            }
            const double turn = std::fabs(p.z - q.z);
            const double steps = std::max({std::fabs(p.x - q.x) / stepX, std::fabs(p.y - q.y) / stepX, turn / stepA,
                                           std::max(p.y, q.y) * turn / stepX});
            const long long n = std::max(1LL, (long long)std::ceil(steps));
            for (long long s = 1; s <= n; ++s) {
                const double t = double(s) / double(n);
                visit(Place{q.x + t * (p.x - q.x), q.y + t * (p.y - q.y), q.z + t * (p.z - q.z)});
            }
            count += n;
        }
    }
    return count;
}

long long cutRotary(Op5Sol4& solid, const TPMCLPath& path, const std::function<void(int, int)>& progress, int workers,
                    bool filtered)
{
    const int cols = solid.header.cols, rows = solid.header.rows;
    if (cols <= 0 || rows <= 0 || !solid.hasCells() || !(solid.header.pitchX > 0.0f) || !(solid.header.pitchY > 0.0f))
        return 0;
    const Tool tool{0.5 * path.GetToolDia(), std::clamp(path.GetToolConerR(), 0.0, 0.5 * path.GetToolDia())};
    if (!(tool.radius > 0.0))
        return 0;
    const double stepX = 0.5 * solid.header.pitchX, stepA = 0.5 * solid.header.pitchY;
    const long long total = walkPlaces(path, stepX, stepA, [](const Place&) {});
    // Places lie between the path's points, so no place's angle stands further from 0.
    double turns = 0.0;
    for (int e = 0; e < path.GetSize(); ++e) {
        const TPMCLPathElm& elm = path.GetElm(e);
        for (int k = 0; k < elm.GetPointNumber(); ++k)
            turns = std::max(turns, std::ceil(std::fabs(elm.GetPoint(k).z) / (2.0 * std::numbers::pi)));
    }
    const int cores = std::max(int(std::thread::hardware_concurrency()), 1);
    Cutter cutter(solid, tool, workers > 0 ? workers : cores, turns, filtered);
    long long changed = 0, done = 0;
    std::vector<Place> block;
    block.reserve(kPlacesPerBlock);
    auto cutBlock = [&] {
        changed += cutter.cut(block);
        done += (long long)block.size();
        block.clear();
        if (progress)
            progress(int(double(done) / double(std::max(total, 1LL)) * kProgressScale), kProgressScale);
    };
    if (progress)
        progress(0, kProgressScale);
    (void)walkPlaces(path, stepX, stepA, [&](const Place& place) {
        block.push_back(place);
        if (block.size() == kPlacesPerBlock)
            cutBlock();
    });
    if (!block.empty())
        cutBlock();
    return changed;
}

} // namespace

long long cutRotarySolid(Op5Sol4& solid, const TPMCLPath& path, const std::function<void(int, int)>& progress,
                         int workers)
{
    return cutRotary(solid, path, progress, workers, /*filtered=*/true);
}

long long cutRotarySolidUnfiltered(Op5Sol4& solid, const TPMCLPath& path, int workers)
{
    return cutRotary(solid, path, {}, workers, /*filtered=*/false);
}
