// Block Z-map: figure of the block, the exact grid (type 2) and the dip correction of rendered
// grids.
#include "core/engine/IofZmap.h"

#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofTargetShape.h"
#include "platform/HeapUsage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

/// The block drawn ahead and the thread drawing it.
struct IofZmap::Ahead {
    /// Set up as the owner's, without its log.
    std::unique_ptr<IofZmap> zmap;
    struct Block {
        bool named = false;
        int id = 0;
        double corner1[3] = {0, 0, 0};
        double corner2[3] = {0, 0, 0};
    };
    /// The block planned to be drawn next, and the block started.
    Block next, started;
    std::thread thread;
    /// The owner's frame is lent to the drawing ahead while it runs.
    bool frameLent = false;
    std::atomic<bool> figureDone{false};
    /// The figure and the drawing succeeded without a message.
    bool drawn = false;
    /// The figure alone was fetched, without a message, and kept to be drawn in its place.
    bool figured = false;
};

IofZmap::IofZmap(int zmapType) : m_nZmapType(zmapType) { }

IofZmap::~IofZmap()
{
    DropAhead();
    if (m_pTarget)
        ClearTargetFig();
}

void IofZmap::JoinAhead()
{
    Ahead& a = *m_pAhead;
    if (a.thread.joinable())
        a.thread.join();
    if (a.frameLent) {
        m_rowsFrame.swap(a.zmap->m_rowsFrame);
        a.frameLent = false;
    }
}

void IofZmap::DropAhead()
{
    if (!m_pAhead)
        return;
    JoinAhead();
    m_pAhead->started.named = false;
    m_pAhead->drawn = false;
    m_pAhead->figured = false;
    if (m_pAhead->zmap)
        m_pAhead->zmap->ClearTargetFig();
}

void IofZmap::PlanAhead(int blockId, const double corner1[3], const double corner2[3])
{
    if (!m_pAhead)
        m_pAhead = std::make_unique<Ahead>();
    Ahead::Block& next = m_pAhead->next;
    next.named = true;
    next.id = blockId;
    std::copy(corner1, corner1 + 3, next.corner1);
    std::copy(corner2, corner2 + 3, next.corner2);
}

void IofZmap::StartAhead()
{
    if (!m_pAhead || !m_pAhead->next.named)
        return;
    DropAhead();
    Ahead& a = *m_pAhead;
    a.started = a.next;
    a.next.named = false;
    // Only the software drawing runs on any thread; one core draws each block in its place.
    if (m_nZmapType != 1 || !m_pTarget || !m_pPolygon || IofThreadCount(m_nThreads, 2) < 2) {
        a.started.named = false;
        return;
    }
    if (!a.zmap)
        a.zmap = std::make_unique<IofZmap>(m_nZmapType);
    IofZmap& z = *a.zmap;
    z.SetTargetTool(m_pTarget, m_pPolygon);
    z.m_nThreads = m_nThreads;
    z.m_dPitch = m_dPitch;
    z.m_nDotX = m_nDotX;
    z.m_nDotY = m_nDotY;
    z.m_bLogged = false;
    z.m_bFrameOnly = true;
    // One frame serves both Z-maps: the owner draws no block while the drawing ahead runs.
    z.m_rowsFrame.swap(m_rowsFrame);
    a.frameLent = true;
    a.drawn = false;
    a.figured = false;
    a.figureDone.store(false, std::memory_order_relaxed);
    const int aheadFaces = m_nAheadFaces;
    const auto draw = [&a, &z, aheadFaces]() noexcept {
        const IofSecondCaller second;
        bool drawn = false;
        try {
            drawn = z.SetTargetFig(a.started.corner1, a.started.corner2, true) == 0;
        } catch (...) {
            // Drawn again in its place, where the failure is met as ever.
        }
        int faces = 0;
        for (const IofFaceList* f = z.m_pFaces; drawn && f; f = f->next)
            faces += f->count;
        // Too small a drawing to pay: the figure is kept, and the block drawn in its place.
        a.figured = drawn && faces < aheadFaces;
        drawn = drawn && !a.figured;
        a.figureDone.store(true, std::memory_order_release);
        a.figureDone.notify_all();
        if (!drawn)
            return;
        try {
            drawn = z.CreateZmap(a.started.id, 0, 1) == 0 && !z.m_bLogged;
        } catch (...) {
            drawn = false;
        }
        a.drawn = drawn;
        // The drawing's runs were freed among the current block's allocations, which the heap
        // cannot give back around: its whole free pages go back here, beside, or they would come
        // on top of the peak of the blocks' meshes.
        platform::returnFreeHeap();
    };
    try {
        a.thread = std::thread(draw);
    } catch (const std::system_error&) {
        DropAhead();
    }
}

void IofZmap::AwaitAheadFigure()
{
    if (!m_pAhead || !m_pAhead->thread.joinable())
        return;
    m_pAhead->figureDone.wait(false, std::memory_order_acquire);
}

IofZmap::Taken IofZmap::TakeAhead(int blockId, const double corner1[3], const double corner2[3])
{
    if (!m_pAhead || !m_pAhead->started.named)
        return Taken::None;
    Ahead& a = *m_pAhead;
    const Ahead::Block& b = a.started;
    const bool same = b.id == blockId && std::equal(corner1, corner1 + 3, b.corner1) && // EXACT: the same block
                      std::equal(corner2, corner2 + 3, b.corner2);
    if (a.thread.joinable())
        a.thread.join();
    if (!same || !(a.drawn || a.figured) || a.zmap->m_nDotX != m_nDotX || a.zmap->m_nDotY != m_nDotY) {
        DropAhead();
        return Taken::None;
    }
    IofZmap& z = *a.zmap;
    ClearTargetFig();
    std::swap(m_pFaces, z.m_pFaces);
    std::swap(m_pEdges, z.m_pEdges);
    std::swap(m_pVertices, z.m_pVertices);
    std::copy(z.m_box, z.m_box + 6, m_box);
    if (a.figured) {
        JoinAhead();
        a.started.named = false;
        a.figured = false;
        return Taken::Figure;
    }
    // The frame drawn comes back to be handed to the grids, as the drawing in place hands it.
    m_rowsFrame.swap(z.m_rowsFrame);
    a.frameLent = false;
    AllocateGrids();
    Distribute(m_rowsFrame.data());
    a.started.named = false;
    a.drawn = false;
    return Taken::Drawn;
}

void IofZmap::SetTargetTool(IofTargetShape* target, IofBasePolygon* polygon)
{
    m_pTarget = target;
    m_pPolygon = polygon;
    if (!polygon)
        return;
    m_nToolKind = polygon->m_nToolKind;
    m_dDiameter = polygon->m_dDiameter;
    m_dCornerRad = polygon->m_dCornerRad;
    m_dTaperAngle = polygon->m_dTaperAngle;
    m_dTaperEnd = polygon->m_dTaperEnd;
    m_dToolRad = m_dDiameter / 2;
    m_dFlatRad = m_dDiameter / 2 - m_dCornerRad;
    m_dMaxRad = m_dDiameter / 2;
    m_bTaper = false;
    if (m_dTaperAngle > 0) {
        m_dSinTaper = std::sin(m_dTaperAngle);
        m_dCosTaper = std::cos(m_dTaperAngle);
        m_bTaper = polygon->m_nTaperRing >= 1;
        if (m_bTaper)
            m_dMaxRad = std::hypot(polygon->m_taperRing[2].x, polygon->m_taperRing[2].y);
    }
}

int IofZmap::SetTargetFig(const double corner1[3], const double corner2[3], bool clip)
{
    if (!m_pTarget) {
        m_log << "### IofZmap::SetTargetFig : status = -1\n";
        return -1;
    }
    for (int k = 0; k < 3; ++k) {
        m_box[k] = std::min(corner1[k], corner2[k]);
        m_box[k + 3] = std::max(corner1[k], corner2[k]);
    }
    if (!m_pTarget->m_pMeshList) {
        m_log << "### IofZmap::SetTargetFig : status = -2\n";
        return -2;
    }
    if (m_pTarget->m_pMeshList->count == 0) {
        m_log << "### IofZmap::SetTargetFig : status = -3\n";
        return -3;
    }
    const double g = m_dMaxRad + 3 * m_dPitch;
    const double query[6] = {m_box[0] - g, m_box[1] - g, m_box[2], m_box[3] + g, m_box[4] + g, m_box[5]};
    m_pFaces = nullptr;
    m_pEdges = nullptr;
    m_pVertices = nullptr;
    if (m_pTarget->GetTargetFig(clip ? query : nullptr, 0, &m_pFaces, &m_pEdges, &m_pVertices) < 0) {
        m_log << "### IofZmap::SetTargetFig : status = -4\n";
        return -4;
    }
    return 0;
}

void IofZmap::ClearTargetFig()
{
    if (!m_pTarget)
        return;
    IofTargetShape::FreeFigLists(&m_pFaces, &m_pEdges, &m_pVertices);
}

void IofZmap::AllocateGrids()
{
    if (m_bFrameOnly)
        return;
    const std::size_t n = static_cast<std::size_t>(std::max(m_nDotX, 0)) * std::max(m_nDotY, 0);
    if (m_heights.size() != n) {
        // A new grid of some megabytes takes its pages on the workers, not page by page on the
        // thread that fills it, before the block's drawing can start.
        std::vector<float>().swap(m_heights);
        m_heights.reserve(n);
        IofTouchPages(m_heights.data(), n * sizeof(float));
        m_heights.assign(n, 0.0f);
    }
    if (m_rowBorders.size() != 2u * std::max(m_nDotY, 0))
        m_rowBorders.assign(2u * std::max(m_nDotY, 0), 0.0f);
    if (m_colBorders.size() != 2u * std::max(m_nDotX, 0))
        m_colBorders.assign(2u * std::max(m_nDotX, 0), 0.0f);
}

int IofZmap::CreateZmap(int blockId, int mode, int count)
{
    switch (m_nZmapType) {
    case 0:
        return CreateZmap0();
    case 1:
        return CreateZmap1(blockId, mode, count);
    case 2:
        return CreateZmap2(mode, count);
    default:
        return -100;
    }
}

int IofZmap::ConfigureContact(IofContactPoint& cp)
{
    cp.CopyReferences(*this);
    if (cp.SetTool(m_dDiameter, m_dCornerRad, 0.0, m_dTaperAngle > 0 ? 2 : 0, m_dTaperAngle, m_dTaperEnd) != 0)
        return -1;
    cp.m_pTarget = m_pTarget;
    cp.m_dFloorZ = m_box[2];
    cp.m_nThreads = m_nThreads;
    // Cells a tool wide: the exact heights work a cell's dots together, preparing its
    // elements once, and each element is filed into fewer cells.
    cp.m_nCellRadii = 2;
    // The dots read the filing itself; the few point queries make the lists of their cells.
    cp.m_bListsOnUse = true;
    return cp.SetTargetFig(m_box, m_pFaces, m_pEdges, m_pVertices);
}

int IofZmap::PrepareCreate(const char* caller, int& mode, int& count)
{
    auto fail = [this, caller](int status) {
        m_log << "### IofZmap::" << caller << " : status = " << status << "\n";
        return status;
    };
    if (mode < 0 || mode > 3)
        return fail(-1);
    if (m_nDotX <= 0)
        return fail(-2);
    if (count <= 0 || count > m_nDotX - 2 || count > m_nDotY - 2)
        return fail(-3);
    if (mode == 3 && count < 4) {
        mode = 0;
        count = 1;
    }
    if (!m_pTarget)
        return fail(-4);
    if (!m_pPolygon)
        return fail(-6);
    AllocateGrids();
    return 0;
}

int IofZmap::CreateZmap2(int mode, int count)
{
    auto fail = [this](int status) {
        m_log << "### IofZmap::CreateZmap2 : status = " << status << "\n";
        return status;
    };
    if (const int status = PrepareCreate("CreateZmap2", mode, count); status != 0)
        return status;
    const float floor = static_cast<float>(m_box[2]);
    // Dots without a contact stay on the floor. Where every dot is worked, the rectangles of
    // dots put the floor into theirs; the others are filled here.
    const bool everyDot = mode == 0;
    if (!everyDot)
        std::fill(m_heights.begin(), m_heights.end(), floor);
    std::fill(m_rowBorders.begin(), m_rowBorders.end(), floor);
    std::fill(m_colBorders.begin(), m_colBorders.end(), floor);
    const int colStep = mode == 2 ? count : 1;
    const int rowStep = mode == 1 ? count : 1;
    if ((m_nDotX - 1) % colStep != 0)
        return fail(-7);
    if ((m_nDotY - 1) % rowStep != 0)
        return fail(-8);

    if (!m_pExactContact)
        m_pExactContact = std::make_unique<IofContactPoint>();
    IofContactPoint* const cp = m_pExactContact.get();
    if (ConfigureContact(*cp) < 0) {
        if (everyDot)
            std::fill(m_heights.begin(), m_heights.end(), floor);
        return fail(-9);
    }

    // Dots are independent. Full rows and columns are worked in rectangles of dots, one contact
    // cell each (split where a cell holds more than kRun dots a side), whose heights the
    // calculator finds together from the cell's elements, prepared once for them. The
    // rectangles sit at fixed places, so the result does not depend on how they are shared out
    // to threads.
    std::atomic<int> failure{0};
    if (mode != 3) {
        constexpr int kRun = 64;
        // The starts of the runs of visited dots along one axis that share a cell, and the end.
        auto runs = [&](int visited, int step, double origin, double gridOrigin, double cellSize, int cells) {
            std::vector<int> starts;
            int cell = -1, length = 0;
            for (int k = 0; k < visited; ++k) {
                const double f = std::trunc((origin + k * step * m_dPitch - gridOrigin) / cellSize);
                const int c = static_cast<int>(std::clamp(f, 0.0, static_cast<double>(cells - 1)));
                if (c != cell || length == kRun) {
                    starts.push_back(k);
                    cell = c;
                    length = 0;
                }
                ++length;
            }
            starts.push_back(visited);
            return starts;
        };
        const std::vector<int> colRuns =
            runs((m_nDotX - 1) / colStep + 1, colStep, m_box[0], cp->m_gridBox[0], cp->m_dCellX, cp->m_nCellsX);
        const std::vector<int> rowRuns =
            runs((m_nDotY - 1) / rowStep + 1, rowStep, m_box[1], cp->m_gridBox[1], cp->m_dCellY, cp->m_nCellsY);
        const int nCols = static_cast<int>(colRuns.size()) - 1;
        const int rects = nCols * (static_cast<int>(rowRuns.size()) - 1);
        // The rectangles whose dots were written: after a failure the others are put on the floor.
        std::vector<unsigned char> written(everyDot ? static_cast<std::size_t>(rects) : 0, 0);
        IofParallelFor(IofThreadCount(m_nThreads, rects), rects, 1, [&](int t0, int t1) {
            double xs[kRun];
            double ys[kRun];
            thread_local std::vector<double> zs;
            thread_local std::vector<int> st;
            zs.resize(kRun * kRun);
            st.resize(kRun * kRun);
            for (int t = t0; t < t1 && !failure; ++t) {
                const int r0 = rowRuns[static_cast<std::size_t>(t / nCols)];
                const int nr = rowRuns[static_cast<std::size_t>(t / nCols) + 1] - r0;
                const int c0 = colRuns[static_cast<std::size_t>(t % nCols)];
                const int nc = colRuns[static_cast<std::size_t>(t % nCols) + 1] - c0;
                for (int k = 0; k < nr; ++k)
                    ys[k] = m_box[1] + (r0 + k) * rowStep * m_dPitch;
                for (int k = 0; k < nc; ++k)
                    xs[k] = m_box[0] + (c0 + k) * colStep * m_dPitch;
                if (cp->GetContactGrid(xs, nc, ys, nr, zs.data(), st.data()) < 0) {
                    failure = -10;
                    return;
                }
                // Every dot is worked only with both steps 1.
                for (int b = 0; b < nr; ++b) {
                    const double* const zRow = &zs[static_cast<std::size_t>(b) * nc];
                    const int* const stRow = &st[static_cast<std::size_t>(b) * nc];
                    float* const row = &Height(c0 * colStep, (r0 + b) * rowStep);
                    for (int a = 0; a < nc; ++a)
                        if (stRow[a] == 0)
                            row[a * colStep] = static_cast<float>(zRow[a]);
                        else if (everyDot)
                            row[a] = floor;
                }
                if (everyDot)
                    written[static_cast<std::size_t>(t)] = 1;
            }
        });
        if (failure && everyDot)
            for (int t = 0; t < rects; ++t)
                if (!written[static_cast<std::size_t>(t)])
                    for (int b = rowRuns[static_cast<std::size_t>(t / nCols)];
                         b < rowRuns[static_cast<std::size_t>(t / nCols) + 1]; ++b)
                        for (int a = colRuns[static_cast<std::size_t>(t % nCols)];
                             a < colRuns[static_cast<std::size_t>(t % nCols) + 1]; ++a)
                            Height(a, b) = floor;
    } else {
        const int rows = m_nDotY;
        IofParallelFor(IofThreadCount(m_nThreads, rows / 8), rows, 8, [&](int j0, int j1) {
            for (int j = j0; j < j1 && !failure; ++j) {
                const bool lattice = j % count != 0;
                const double y = m_box[1] + j * m_dPitch;
                for (int i = 0; i < m_nDotX; ++i) {
                    if (lattice && i % count != 0)
                        continue;
                    IofPoint3d p{m_box[0] + i * m_dPitch, y, 0.0};
                    const int s = cp->GetContactZ(p);
                    if (s == 0)
                        Height(i, j) = static_cast<float>(p.z);
                    else if (s != 1) {
                        failure = -10;
                        return;
                    }
                }
            }
        });
    }
    if (failure)
        return fail(failure);

    // Borders: the rows' left and right values, then the columns' bottom and top ones, all
    // queried at once; the first failure in that order decides the status.
    struct BorderDot {
        double x, y;
        float* value;
        int failure;
    };
    std::vector<BorderDot> border;
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j < m_nDotY; j += rowStep)
            border.push_back({side == 0 ? m_box[0] - m_dPitch : m_box[3] + m_dPitch, m_box[1] + j * m_dPitch,
                              &m_rowBorders[2 * static_cast<std::size_t>(j) + side], -11});
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < m_nDotX; i += colStep)
            border.push_back({m_box[0] + i * m_dPitch, side == 0 ? m_box[1] - m_dPitch : m_box[4] + m_dPitch,
                              &m_colBorders[2 * static_cast<std::size_t>(i) + side], -12});
    std::vector<int> status(border.size(), 0);
    const int borderDots = static_cast<int>(border.size());
    IofParallelFor(IofThreadCount(m_nThreads, borderDots / 64), borderDots, 64, [&](int b0, int b1) {
        for (int k = b0; k < b1; ++k) {
            IofPoint3d p{border[k].x, border[k].y, 0.0};
            status[k] = cp->GetContactZ(p);
            if (status[k] == 0)
                *border[k].value = static_cast<float>(p.z);
        }
    });
    for (int k = 0; k < borderDots; ++k)
        if (status[k] < 0)
            return fail(border[k].failure);
    return 0;
}

int IofZmap::CheckZmap(IofContactPoint* contact, int mode, int step)
{
    if (mode == 0)
        step = 1;
    if (step < 1)
        step = 1;
    std::unique_ptr<IofContactPoint> own;
    if (!contact) {
        own = std::make_unique<IofContactPoint>();
        if (ConfigureContact(*own) < 0) {
            m_log << "### IofZmap::CheckZmap : status = -1\n";
            return -1;
        }
        contact = own.get();
    }
    const double d = m_dPitch / 5;

    // One pass along a line of n dots followed by the border sample; `at(k)` gives the dot's
    // height reference, `pos(k)` its position. Each dot corrected goes into `undo` with the
    // height it had.
    using Undo = std::vector<std::pair<int, float>>;
    auto pass = [&](int n, auto&& height, auto&& border, auto&& pos, Undo& undo) -> bool {
        int state[3] = {-1, -1, -1}; // states at k, k-1, k-2
        float z[3] = {0, 0, 0};      // z(k-2), z(k-1), z(k)
        for (int k = 0; k <= n; ++k) {
            const float zk = k < n ? height(k) : border();
            z[0] = z[1];
            z[1] = z[2];
            z[2] = zk;
            state[2] = state[1];
            state[1] = state[0];
            state[0] = -1;
            if (k >= 2) {
                const double a = static_cast<double>(z[1]) - z[0];
                const double b = static_cast<double>(z[2]) - z[1];
                state[0] = b > a + d ? 0 : (b < a - d ? 1 : -1);
            }
            int fix = -1;
            if (state[0] == 1 && state[1] == 0 && state[2] == 1)
                fix = k - 2;
            else if (k == n && state[0] == 0 && state[1] == 1)
                fix = n - 1;
            if (fix < 0)
                continue;
            IofPoint3d p = pos(fix);
            const int s = contact->GetContactZ(p);
            if (s == 0) {
                undo.emplace_back(fix, height(fix));
                height(fix) = static_cast<float>(p.z);
                if (fix == k - 2)
                    z[0] = static_cast<float>(p.z);
                if (fix == k - 1)
                    z[1] = static_cast<float>(p.z);
            } else if (s != 1)
                return false;
        }
        return true;
    };

    // Lines of one pass are independent (a line reads and corrects only its own dots), so they
    // are worked on all cores. One by one, a failing line ends the pass: the lines from the
    // first failing one on are put back as they were, and that line is worked again alone so
    // that it leaves the grid and the log as it always has. Each line keeps the heights it
    // corrected: few dots are, and a copy of the whole grid cost more than the pass.
    auto passAll = [&](int lineCount, auto&& line, auto&& dot) -> bool {
        const int lines = (lineCount + step - 1) / step;
        std::vector<unsigned char> failed(static_cast<std::size_t>(lines), 0);
        std::vector<Undo> undo(static_cast<std::size_t>(lines));
        IofLogFile* const contactLog = contact->m_log.Get();
        contact->m_log.Attach(nullptr);
        IofParallelFor(IofThreadCount(m_nThreads, lines / 16), lines, 16, [&](int a, int b) {
            for (int k = a; k < b; ++k)
                failed[static_cast<std::size_t>(k)] = !line(k * step, undo[static_cast<std::size_t>(k)]);
        });
        contact->m_log.Attach(contactLog);
        const auto first = std::find(failed.begin(), failed.end(), 1);
        if (first == failed.end())
            return true;
        for (int k = static_cast<int>(first - failed.begin()); k < lines; ++k) {
            const Undo& own = undo[static_cast<std::size_t>(k)];
            for (auto it = own.rbegin(); it != own.rend(); ++it)
                dot(k * step, it->first) = it->second;
        }
        Undo again;
        (void)line(static_cast<int>(first - failed.begin()) * step, again);
        return false;
    };

    if (mode == 0 || mode == 1 || mode == 3) {
        const auto row = [&](int j, Undo& undo) {
            const double y = m_box[1] + j * m_dPitch;
            return pass(
                m_nDotX, [&](int k) -> float& { return Height(k, j); }, [&] { return m_rowBorders[2 * j + 1]; },
                [&](int k) {
                    return IofPoint3d{m_box[0] + k * m_dPitch, y, 0.0};
                },
                undo);
        };
        if (!passAll(m_nDotY, row, [&](int j, int k) -> float& { return Height(k, j); })) {
            m_log << "### IofZmap::CheckZmap : status = -2\n";
            return -2;
        }
    }
    if (mode == 0 || mode == 2 || mode == 3) {
        const auto column = [&](int i, Undo& undo) {
            const double x = m_box[0] + i * m_dPitch;
            return pass(
                m_nDotY, [&](int k) -> float& { return Height(i, k); }, [&] { return m_colBorders[2 * i + 1]; },
                [&](int k) {
                    return IofPoint3d{x, m_box[1] + k * m_dPitch, 0.0};
                },
                undo);
        };
        if (!passAll(m_nDotX, column, [&](int i, int k) -> float& { return Height(i, k); })) {
            m_log << "### IofZmap::CheckZmap : status = -3\n";
            return -3;
        }
    }
    return 0;
}

void IofZmap::Distribute(const float* frame)
{
    constexpr int kRowRun = 64;
    const int H = m_nDotY + 2;
    IofParallelFor(IofThreadCount(m_nThreads, H / kRowRun), H, kRowRun,
                   [&](int k0, int k1) { DistributeRows(frame, k0, k1); });
}

void IofZmap::DistributeRows(const float* frame, int k0, int k1)
{
    const int W = m_nDotX + 2;
    const int H = m_nDotY + 2;
    for (int k = k0; k < k1; ++k) {
        const float* const row = &frame[static_cast<std::size_t>(k) * W];
        if (k == 0 || k == H - 1) {
            const int side = k == 0 ? 0 : 1;
            for (int i = 0; i < m_nDotX; ++i)
                m_colBorders[2 * static_cast<std::size_t>(i) + side] = row[i + 1];
            continue;
        }
        const auto j = static_cast<std::size_t>(k - 1);
        m_rowBorders[2 * j] = row[0];
        m_rowBorders[2 * j + 1] = row[W - 1];
        std::copy_n(row + 1, m_nDotX, &m_heights[j * m_nDotX]);
    }
}
