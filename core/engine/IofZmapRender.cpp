// Z-map rendering back ends: the OpenGL off-screen frame (type 0), the software rasteriser
// frame (type 1), and the dispatcher that draws every inverted shape of a block.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofFirstTouchAllocator.h"
#include "core/engine/IofGlContext.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofRasterizer.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmapBackend.h"
#include "core/engine/IofZmapSort.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr double kGlMargin = 0.003490658503988659;   // 0.2 degrees
constexpr double kGlMerge = 0.017453292519943295;    // 1 degree
constexpr double kSoftMerge = 0.0017453292519943296; // 0.1 degree
// mm: how far the OpenGL frame widens vertex strips and the top disc, and how wide it hangs the
// skirt under a steep taper face, so that pieces drawn in floats overlap and no dot between
// two is left undrawn. A quarter of the tightest bound a path keeps (0.002 mm).
constexpr double kGlWidenMm = 0.0005;
constexpr double kGlSkirtMm = 0.0005;
// mm: the software frame's own, smaller room: its angular margin is this arc at the tool's
// radius, and its strips and skirt are widened by these. They too only close the seams between
// pieces, each a tenth of the tightest bound or less.
constexpr double kSoftMarginArcMm = 0.0001;
constexpr double kSoftWidenMm = 0.0001;
constexpr double kSoftSkirtMm = 0.0002;

class GlBackend : public IofZmapBackend {
public:
    explicit GlBackend(IofZmap& zmap) : IofZmapBackend(zmap, 0) { }
    void Begin(int kind) override
    {
        switch (kind) {
        case TRIANGLE_FAN:
            glBegin(GL_TRIANGLE_FAN);
            break;
        case QUAD_STRIP:
            glBegin(GL_QUAD_STRIP);
            break;
        case TRIANGLES:
            glBegin(GL_TRIANGLES);
            break;
        default:
            glBegin(GL_POLYGON);
            break;
        }
    }
    void Vertex(const double p[3]) override { glVertex3dv(p); }
    void End() override { glEnd(); }
};

class SoftBackend : public IofZmapBackend {
public:
    SoftBackend(IofZmap& zmap, IofRasterizer& r) : IofZmapBackend(zmap, 1), m_r(r) { }
    void Begin(int kind) override { m_r.Begin(kind); }
    void Vertex(const double p[3]) override { m_r.Vertex(p); }
    void End() override { m_r.End(); }

private:
    IofRasterizer& m_r;
};

/// Every `parts`-th item of the list from item `part` on: neighbouring items cost alike to
/// draw, so each part takes its share of every region of the figure.
template <class T> void listToVector(const IofFigList<T>* list, std::vector<const T*>& out, int part, int parts)
{
    std::size_t k = 0;
    out.clear();
    IofFigListForEach(list, [&](T* item) {
        if (k % static_cast<std::size_t>(parts) == static_cast<std::size_t>(part))
            out.push_back(item);
        ++k;
    });
}

void fillFigure(IofZmapBackend& be, const IofZmap& z, int part, int parts)
{
    listToVector(z.m_pVertices, be.vertices, part, parts);
    listToVector(z.m_pEdges, be.edges, part, parts);
    listToVector(z.m_pFaces, be.faces, part, parts);
}

// The drawing's cost in dots, about: what the tool's shape over an item covers, and a few
// dots an item for setting it up. Used to share the work out, never for what is drawn.
constexpr double kItemDots = 16.0;
// Dots a thread is worth starting for: a millisecond's drawing or so.
constexpr double kDotsAThread = 2.0e5;
// Edges and vertices an item of the face list brings, roughly (each edge has two faces, each
// vertex about six).
constexpr double kEdgeVertexShare = 2.0;

double roundDots(double radius, double pitch)
{
    return 4 * radius * radius / (pitch * pitch) + kItemDots;
}

double faceDots(const IofFace& f, double radius, double pitch)
{
    return (f.box[3] - f.box[0] + 2 * radius) * (f.box[4] - f.box[1] + 2 * radius) / (pitch * pitch) + kItemDots;
}

} // namespace

IofZmapBackend::IofZmapBackend(IofZmap& zmap, int d) : z(zmap), digit(d)
{
    if (d == 0) {
        margin = kGlMargin;
        flatVertexMargin = kGlMargin;
        mergeTol = kGlMerge;
        widen = kGlWidenMm;
        skirt = kGlSkirtMm;
    } else {
        margin = zmap.m_dToolRad > 0 ? kSoftMarginArcMm / zmap.m_dToolRad : 0.0;
        flatVertexMargin = 0.0;
        mergeTol = kSoftMerge;
        widen = kSoftWidenMm;
        skirt = kSoftSkirtMm;
    }
}

int IofZmapBackend::Fail(const char* routine, int status)
{
    log +=
        "### IofZmap::" + std::string(routine) + std::to_string(digit) + " : status = " + std::to_string(status) + "\n";
    return status;
}

int IofZmapBackend::FailText(const char* routine, const char* text, int status)
{
    log += "### IofZmap::" + std::string(routine) + std::to_string(digit) + " : " + text + "\n";
    return status;
}

bool IofZmapBackend::SkipConcave(const IofEdge* e) const
{
    if (!e->concave)
        return false;
    if (digit == 1 || !e->face1 || !e->face2)
        return true;
    double d[3] = {e->vertex2->x - e->vertex1->x, e->vertex2->y - e->vertex1->y, e->vertex2->z - e->vertex1->z};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len <= 0)
        return true;
    const double* na = e->face1->plane;
    const double* nb = e->face2->plane;
    const double c[3] = {na[1] * nb[2] - na[2] * nb[1], na[2] * nb[0] - na[0] * nb[2], na[0] * nb[1] - na[1] * nb[0]};
    return (c[0] * d[0] + c[1] * d[1] + c[2] * d[2]) / len < -0.01;
}

int IofZmap::DrawInvOffPolygon(IofZmapBackend& be)
{
    if (!m_pPolygon)
        return be.Fail("DrawInvOffPolygon", -1);
    int s = 0;
    switch (m_nToolKind) {
    case IofBasePolygon::BALL:
        if (IofDrawRadiusVertex(be) != 0)
            return be.Fail("DrawInvOffPolygon", -2);
        if (IofDrawBallEdge(be) != 0)
            return be.Fail("DrawInvOffPolygon", -3);
        if (IofDrawBallFace(be) != 0)
            return be.Fail("DrawInvOffPolygon", -4);
        break;
    case IofBasePolygon::FLAT:
        if (IofDrawFlatVertex(be) != 0)
            return be.Fail("DrawInvOffPolygon", -5);
        if (IofDrawFlatEdge(be) != 0)
            return be.Fail("DrawInvOffPolygon", -6);
        if (IofDrawFlatFace(be) != 0)
            return be.Fail("DrawInvOffPolygon", -7);
        break;
    case IofBasePolygon::RADIUS:
        if (IofDrawRadiusVertex(be) != 0)
            return be.Fail("DrawInvOffPolygon", -8);
        if (IofDrawRadiusEdge(be) != 0)
            return be.Fail("DrawInvOffPolygon", -9);
        if (IofDrawRadiusFace(be) != 0)
            return be.Fail("DrawInvOffPolygon", -10);
        break;
    default:
        return be.FailText("DrawInvOffPolygon", "ToolType error", -20);
    }
    if (m_bTaper) {
        if (IofDrawTaperVertex(be) != 0)
            return be.Fail("DrawInvOffPolygon", -30);
        if (IofDrawTaperEdge(be) != 0)
            return be.Fail("DrawInvOffPolygon", -31);
        if (IofDrawTaperFace(be) != 0)
            return be.Fail("DrawInvOffPolygon", -32);
    }
    return s;
}

int IofZmap::CreateZmap0()
{
    auto fail = [this](int status) {
        m_log << "### IofZmap::CreateZmap0 : status = " << status << "\n";
        return status;
    };
    if (m_nDotX <= 0)
        return fail(-1);
    if (!m_pTarget)
        return fail(-2);
    if (!m_pPolygon)
        return fail(-4);
    const int W = m_nDotX + 2;
    const int H = m_nDotY + 2;
    IofGlContext gl(W, H);
    if (gl.Status() == -5)
        return fail(-5);
    if (gl.Status() == -6) {
        m_log << "### IofZmap::CreateZmap0 : CreateContext error\n";
        return -6;
    }
    if (gl.Status() == -7) {
        m_log << "### IofZmap::CreateZmap0 : MakeCurrent error\n";
        return -7;
    }
    const double p = m_dPitch;
    const double top = m_box[5] + 10;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(m_box[0] - 1.5 * p, m_box[3] + 1.5 * p, m_box[1] - 1.5 * p, m_box[4] + 1.5 * p, -top, -m_box[2]);
    glViewport(0, 0, W, H);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_POLYGON);
    glVertex3d(m_box[0] - 2 * p, m_box[1] - 2 * p, m_box[2]);
    glVertex3d(m_box[0] - 2 * p, m_box[4] + 2 * p, m_box[2]);
    glVertex3d(m_box[3] + 2 * p, m_box[4] + 2 * p, m_box[2]);
    glVertex3d(m_box[3] + 2 * p, m_box[1] - 2 * p, m_box[2]);
    glEnd();

    GlBackend be(*this);
    fillFigure(be, *this, 0, 1);
    const int s = DrawInvOffPolygon(be);
    m_log << be.log.c_str();
    if (s != 0)
        return fail(-8);
    AllocateGrids();
    std::vector<float> frame(static_cast<std::size_t>(W) * H);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, frame.data());
    const double range = top - m_box[2];
    for (float& d : frame)
        d = static_cast<float>(top - d * range);
    Distribute(frame.data());
    return 0;
}

int IofZmap::CreateZmap1(int /*blockId*/, int mode, int count)
{
    if (const int status = PrepareCreate("CreateZmap1", mode, count); status != 0)
        return status;
    return DrawSoftware(mode, count);
}

int IofZmap::DrawSoftware(int mode, int count)
{
    const int W = m_nDotX + 2;
    const int H = m_nDotY + 2;
    const float floor = static_cast<float>(m_box[2]);
    std::size_t elements = 0;
    double dots = 0.0;
    IofFigListForEach(m_pFaces, [&](IofFace* f) {
        ++elements;
        dots += faceDots(*f, m_dMaxRad, m_dPitch) + kEdgeVertexShare * roundDots(m_dMaxRad, m_dPitch);
    });
    // A block of few faces may still be most of the job's drawing (a large flat floor, its
    // outline swept by the tool): the threads follow the dots drawn as well as the items.
    const auto threadsFor = [&](std::size_t itemsAThread) {
        const double work = std::max(static_cast<double>(elements / itemsAThread), dots / kDotsAThread);
        return IofThreadCount(m_nThreads, static_cast<int>(std::min(work, static_cast<double>(1 << 20))));
    };
    const int threads = threadsFor(2000);
    // Frames of a few rows each cost little: they are drawn by every core from a few hundred
    // items a core on. A block of fewer is drawn in rows too, on as many threads, while the
    // others put the frame's rows together: one thread filling a frame of the whole block and
    // taking its pages was most of a small block's drawing.
    const int rowThreads = threadsFor(250);
    if (DrawSoftwareInRows(mode, count, rowThreads, m_rowsFrame))
        return 0;
    if (m_bFrameOnly)
        return -10;

    // Each thread draws its share of the figure into its own frame; the frames are combined by
    // the same maximum rule, so the result does not depend on the split.
    std::vector<std::vector<float>> frames(static_cast<std::size_t>(threads));
    std::vector<int> status(static_cast<std::size_t>(threads), 0);
    std::vector<int> rasterStatus(static_cast<std::size_t>(threads), IofRasterizer::OK);
    std::vector<std::string> logs(static_cast<std::size_t>(threads));
    auto work = [&](int t) {
        auto& own = frames[static_cast<std::size_t>(t)];
        own.assign(static_cast<std::size_t>(W) * H, floor);
        IofRasterizer raster(m_dPitch, m_box[0] - m_dPitch, m_box[1] - m_dPitch, floor, W, H, own.data(), mode, count);
        SoftBackend be(*this, raster);
        fillFigure(be, *this, t, threads);
        status[static_cast<std::size_t>(t)] = DrawInvOffPolygon(be);
        rasterStatus[static_cast<std::size_t>(t)] = raster.GetStatus();
        logs[static_cast<std::size_t>(t)] = std::move(be.log);
    };
    if (threads == 1) {
        IofRasterizer* keep = nullptr;
        std::vector<float>& own = frames[0];
        own.assign(static_cast<std::size_t>(W) * H, floor);
        auto raster = std::make_unique<IofRasterizer>(m_dPitch, m_box[0] - m_dPitch, m_box[1] - m_dPitch, floor, W, H,
                                                      own.data(), mode, count);
        keep = raster.get();
        m_pRasterizer = keep;
        SoftBackend be(*this, *raster);
        fillFigure(be, *this, 0, 1);
        status[0] = DrawInvOffPolygon(be);
        rasterStatus[0] = raster->GetStatus();
        logs[0] = std::move(be.log);
        m_pRasterizer = nullptr;
    } else {
        std::vector<std::thread> pool;
        pool.reserve(static_cast<std::size_t>(threads));
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(work, t);
        for (std::thread& th : pool)
            th.join();
    }
    for (const std::string& l : logs) {
        m_bLogged = m_bLogged || !l.empty();
        m_log << l.c_str();
    }
    for (int s : status)
        if (s != 0) {
            m_log << "### IofZmap::CreateZmap1 : status = -8\n";
            return -8;
        }
    for (int s : rasterStatus)
        if (s != IofRasterizer::OK) {
            m_log << "### IofZmap::CreateZmap1 : status = -9\n";
            return -9;
        }
    // The maximum of the frames, stretches of dots on all the threads.
    std::vector<float> frame = std::move(frames[0]);
    constexpr int kStretch = 1 << 16;
    const int stretches = static_cast<int>((frame.size() + kStretch - 1) / kStretch);
    IofParallelFor(threads, stretches, 1, [&](int s0, int s1) {
        const std::size_t k0 = static_cast<std::size_t>(s0) * kStretch;
        const std::size_t k1 = std::min(frame.size(), static_cast<std::size_t>(s1) * kStretch);
        for (int t = 1; t < threads; ++t) {
            const auto& other = frames[static_cast<std::size_t>(t)];
            for (std::size_t k = k0; k < k1; ++k)
                frame[k] = std::max(frame[k], other[k]);
        }
    });
    Distribute(frame.data());
    return 0;
}

// The items in the order of their place across the rows, cut into runs of equal count: a
// thread's run touches only the rows near it, so it draws into a frame of those rows alone and
// its dots stay in its core's cache, where frames of the whole block on every thread fight over
// memory. Each item is drawn once, and the frames are combined by the same maximum rule as the
// dots of one frame, so the result does not depend on the split. A run whose shapes reach beyond
// its rows (more than the tool's reach from its items) sends the block back to frames of the
// whole block.
class IofZmap::RowDrawing {
public:
    RowDrawing(IofZmap& zmap, int drawMode, int drawCount, int threadCount,
               std::vector<float, IofUnsetAllocator<float>>& frameRows) :
        owner(zmap),
        mode(drawMode), count(drawCount), threads(threadCount), frame(frameRows), W(zmap.m_nDotX + 2),
        H(zmap.m_nDotY + 2), floor(static_cast<float>(zmap.m_box[2])), y0(zmap.m_box[1] - zmap.m_dPitch)
    {
    }

    bool run()
    {
        gatherItems();
        sortItems();
        cutRuns();
        findRunRows();
        readySlots();
        drawAndHandOn();
        countShares();
        return logRuns();
    }

private:
    struct Item {
        double low, high;
        const void* item;
        double dots; // the dots its shape covers, about
    };
    /// The items' order across the rows.
    struct Across {
        bool operator()(const Item& a, const Item& b) const { return a.low + a.high < b.low + b.high; }
    };
    static constexpr Across across{};
    // Storage left unset until each item is written on its thread: a pass of zeros over the
    // lists on the calling thread was most of the gathering's time.
    using Items = std::vector<Item, IofUnsetAllocator<Item>>;
    struct Rows {
        // The run's rows, each holding heights only within its span of dots drawn: the floor is
        // not first written over all of them, nor are they all read again to be combined.
        std::vector<float, IofUnsetAllocator<float>> dots;
        std::vector<int> spans;
        int first = 0;
        int count = 0;
        int status = 0;
        int rasterStatus = IofRasterizer::OK;
        bool clipped = false;
        std::string log;
    };
    // Each run's items in the lists' common order across the rows, the list of each (0 vertices,
    // 1 edges, 2 faces): a share of the back of a run lies in the run's last rows, and the dots
    // it writes are not written again by the run's thread.
    struct Drawn {
        const Item* item;
        int list;
    };
    // A thread's drawing of run t's items counted done however it ends: a band waits for it.
    struct FinishRun {
        RowDrawing& rowDrawing;
        int t;
        ~FinishRun() { rowDrawing.doneWithRun(t); }
    };
    static constexpr int kRowRun = 16;
    // The items a run's thread takes at a time from its range.
    static constexpr int kTakeAtOnce = 2;

    /// The three lists are gathered block by block of the figure's lists on all the threads
    /// (each item in its place: a block's items are read from scattered memory).
    void gatherItems()
    {
        struct Chunk {
            int list;
            const void* block;
            std::size_t start;
        };
        std::vector<Chunk> chunks;
        std::size_t sizes[3] = {0, 0, 0};
        const auto addChunks = [&](int l, const auto* head) {
            for (; head; head = head->next) {
                chunks.push_back({l, head, sizes[l]});
                sizes[l] += static_cast<std::size_t>(head->count);
            }
        };
        addChunks(0, owner.m_pEdges);
        addChunks(1, owner.m_pFaces);
        addChunks(2, owner.m_pVertices);
        edges.resize(sizes[0]);
        faces.resize(sizes[1]);
        vertices.resize(sizes[2]);
        const int chunkCount = static_cast<int>(chunks.size());
        // The Z-map held by the items' lambda itself: through this object, each item took a load more.
        const IofZmap& zmap = owner;
        IofParallelFor(std::min(threads, chunkCount), chunkCount, 1, [&](int c0, int c1) {
            for (int c = c0; c < c1; ++c) {
                const Chunk& chunk = chunks[static_cast<std::size_t>(c)];
                if (chunk.list == 0) {
                    const auto* block = static_cast<const IofEdgeList*>(chunk.block);
                    for (int k = 0; k < block->count; ++k) {
                        const IofEdge* e = block->items[k];
                        const double length = std::hypot(e->vertex2->x - e->vertex1->x, e->vertex2->y - e->vertex1->y);
                        edges[chunk.start + static_cast<std::size_t>(k)] = {
                            std::min(e->vertex1->y, e->vertex2->y), std::max(e->vertex1->y, e->vertex2->y), e,
                            (length + 2 * zmap.m_dMaxRad) * 2 * zmap.m_dMaxRad / (zmap.m_dPitch * zmap.m_dPitch) +
                                kItemDots};
                    }
                } else if (chunk.list == 1) {
                    const auto* block = static_cast<const IofFaceList*>(chunk.block);
                    for (int k = 0; k < block->count; ++k) {
                        const IofFace* f = block->items[k];
                        faces[chunk.start + static_cast<std::size_t>(k)] = {
                            f->box[1], f->box[4], f, faceDots(*f, zmap.m_dMaxRad, zmap.m_dPitch)};
                    }
                } else {
                    const auto* block = static_cast<const IofVertexList*>(chunk.block);
                    for (int k = 0; k < block->count; ++k) {
                        const IofVertex* v = block->items[k];
                        vertices[chunk.start + static_cast<std::size_t>(k)] = {
                            v->y, v->y, v, roundDots(zmap.m_dMaxRad, zmap.m_dPitch)};
                    }
                }
            }
        });
    }

    /// Each list of one sorting piece ordered at once on a thread, and each longer one on all the
    /// threads: the same order either way.
    void sortItems()
    {
        IofParallelFor(std::min(threads, 3), 3, 1, [&](int l0, int l1) {
            for (int l = l0; l < l1; ++l) {
                Items& list = l == 0 ? edges : l == 1 ? faces : vertices;
                if (list.size() <= kIofSortPiece)
                    std::stable_sort(list.begin(), list.end(), across);
            }
        });
        for (Items* list : {&edges, &faces, &vertices})
            if (list->size() > kIofSortPiece)
                IofStableSortOnCores(*list, threads, across);
    }

    /// Three runs a thread, handed out as threads come free, each of about the same dots: a few
    /// large faces in some rows do not leave one thread drawing them after the others are done.
    /// A run takes the vertices, edges and faces of one stretch across the rows: cut each list on
    /// its own, a run's three shares would lie in different rows, and its frame span them all.
    void cutRuns()
    {
        parts = 3 * threads;
        cuts = IofSharedDotCuts(std::vector<const Items*>{&vertices, &edges, &faces}, parts, across, threads);
        reach = 1.25 * owner.m_dMaxRad + 4 * owner.m_dPitch;
    }

    /// The items of `list` in run t.
    std::pair<Items::const_iterator, Items::const_iterator> runItems(const Items& list, int t) const
    {
        const std::size_t l = &list == &vertices ? 0 : &list == &edges ? 1 : 2;
        return std::pair{list.begin() + cuts[l][static_cast<std::size_t>(t)],
                         list.begin() + cuts[l][static_cast<std::size_t>(t) + 1]};
    }

    /// Each run's items in their order and the rows they reach, found on the cores: a block has
    /// some tens of thousands of items.
    void findRunRows()
    {
        // Each run's rows are known before any is drawn, and the frame is handed to the grids in
        // bands of rows in the same call: a band is taken once the runs that reach it are done,
        // while the last runs are still drawn.
        //
        // The estimate of the dots is far from a run's real cost (an item of the same estimate
        // may take a thousand times another's time), so a run's items are also shared while it
        // is drawn: its items in their order across the rows are a range that its thread takes
        // from the front, and a thread with nothing else to do takes the back half of what is
        // left of the longest range into rows of its own, over the run's window of rows. Every
        // run and share combines its rows into the frame by the same maximum rule as the dots of
        // one frame, so the heights do not depend on who drew what, nor in what order. Shares
        // are slots after the runs' own.
        shareSlots = 4 * parts;
        rows.resize(static_cast<std::size_t>(parts + shareSlots));
        order.resize(static_cast<std::size_t>(parts));
        IofParallelFor(threads, parts, 1, [&](int t0, int t1) {
            for (int t = t0; t < t1; ++t) {
                double low = HUGE_VAL, high = -HUGE_VAL;
                std::pair<Items::const_iterator, Items::const_iterator> at[3];
                std::size_t items = 0;
                int l = 0;
                for (const Items* list : {&vertices, &edges, &faces}) {
                    const auto [b, e] = runItems(*list, t);
                    at[l++] = {b, e};
                    items += static_cast<std::size_t>(e - b);
                    for (auto it = b; it != e; ++it) {
                        low = std::min(low, it->low);
                        high = std::max(high, it->high);
                    }
                }
                std::vector<Drawn>& drawn = order[static_cast<std::size_t>(t)];
                drawn.reserve(items);
                for (;;) {
                    int first = -1;
                    for (int k = 0; k < 3; ++k)
                        if (at[k].first != at[k].second &&
                            (first < 0 || across(*at[k].first, *at[static_cast<std::size_t>(first)].first)))
                            first = k;
                    if (first < 0)
                        break;
                    drawn.push_back({&*at[first].first++, first});
                }
                if (!(low <= high))
                    continue; // nothing to draw
                Rows& own = rows[static_cast<std::size_t>(t)];
                const double a =
                    std::clamp(std::floor((low - reach - y0) / owner.m_dPitch) - 2, 0.0, static_cast<double>(H));
                const double b =
                    std::clamp(std::ceil((high + reach - y0) / owner.m_dPitch) + 3, 0.0, static_cast<double>(H));
                own.first = static_cast<int>(a);
                own.count = static_cast<int>(b) - own.first;
            }
        });
    }

    /// The frame, the bands, and each slot's range of items: the runs' own slots their runs,
    /// the shares' none yet.
    void readySlots()
    {
        frame.resize(static_cast<std::size_t>(W) * H);
        bands = (H + kRowRun - 1) / kRowRun;
        slots = rows.size();
        ranges.reset(new IofSharedRange[slots]);
        runOf.reset(new std::atomic<int>[slots]);
        drawing.reset(new std::atomic<int>[static_cast<std::size_t>(parts)]);
        for (std::size_t k = 0; k < slots; ++k) {
            const auto t = static_cast<std::ptrdiff_t>(k);
            const bool own = t < parts;
            ranges[k].reset(0, own ? static_cast<int>(order[k].size()) : 0);
            runOf[k].store(own ? static_cast<int>(t) : -1);
            if (own)
                drawing[k].store(1);
        }
        bandLocks.reset(new std::mutex[static_cast<std::size_t>(bands)]);
        bandReady.assign(static_cast<std::size_t>(bands), 0);
    }

    /// Puts band `b` at the floor unless done before; the band's lock held.
    void readyBand(int b)
    {
        if (bandReady[static_cast<std::size_t>(b)])
            return;
        const int r0 = b * kRowRun, r1 = std::min(H, r0 + kRowRun);
        std::fill(frame.begin() + static_cast<std::ptrdiff_t>(r0) * W,
                  frame.begin() + static_cast<std::ptrdiff_t>(r1) * W, floor);
        bandReady[static_cast<std::size_t>(b)] = 1;
    }

    /// Combines the rows of `r` in band `b` into the frame by the maximum rule; the band's lock
    /// held.
    void combineInto(const Rows& r, int b)
    {
        const int r0 = b * kRowRun, r1 = std::min(H, r0 + kRowRun);
        readyBand(b);
        const int from = std::max(r0, r.first), to = std::min(r1, r.first + r.count);
        for (int j = from; j < to; ++j) {
            const int* span = &r.spans[2 * static_cast<std::size_t>(j - r.first)];
            float* dot = &frame[static_cast<std::size_t>(j) * W];
            const float* own = &r.dots[static_cast<std::size_t>(j - r.first) * W];
            for (int i = span[0]; i <= span[1]; ++i)
                dot[i] = std::max(dot[i], own[i]);
        }
    }

    void doneWithRun(int t)
    {
        if (drawing[static_cast<std::size_t>(t)].fetch_sub(1) == 1)
            drawing[static_cast<std::size_t>(t)].notify_all();
    }

    /// Draws the items of slot `k` (a run or a share of one) into its rows, over the run's
    /// window, and combines them into the bands they reach.
    void drawSlot(std::size_t k)
    {
        const int t = runOf[k].load();
        const auto r = static_cast<std::size_t>(t);
        Rows& own = rows[k];
        if (k != r) { // a share: the run's window, which its thread and the bands read meanwhile
            own.first = rows[r].first;
            own.count = rows[r].count;
        }
        // Whatever is left once the slot stops (nothing to draw, or a shape failed) is taken with
        // it, so that no share of the run starts after its thread is done.
        struct Drain {
            IofSharedRange& range;
            ~Drain() { (void)range.takeFront(std::numeric_limits<int>::max()); }
        } drain{ranges[k]};
        if (own.count == 0)
            return;
        {
            const std::lock_guard<std::mutex> hold(spareLock);
            if (!spare.empty()) {
                own.dots = std::move(spare.back());
                spare.pop_back();
                own.dots.clear();
            }
        }
        own.dots.resize(static_cast<std::size_t>(own.count) * W);
        own.spans.resize(2 * static_cast<std::size_t>(own.count));
        for (std::size_t j = 0; j < own.spans.size(); j += 2) {
            own.spans[j] = W;
            own.spans[j + 1] = -1;
        }
        IofRasterizer raster(owner.m_dPitch, owner.m_box[0] - owner.m_dPitch, y0, floor, W, H, own.dots.data(), mode,
                             count);
        raster.SetRowWindow(own.first, own.count, own.spans.data());
        SoftBackend be(owner, raster);
        const std::vector<Drawn>& drawn = order[r];
        for (std::pair<int, int> some; (some = ranges[k].takeFront(kTakeAtOnce)).first < some.second;) {
            be.vertices.clear();
            be.edges.clear();
            be.faces.clear();
            for (int i = some.first; i < some.second; ++i) {
                const Drawn& d = drawn[static_cast<std::size_t>(i)];
                if (d.list == 0)
                    be.vertices.push_back(static_cast<const IofVertex*>(d.item->item));
                else if (d.list == 1)
                    be.edges.push_back(static_cast<const IofEdge*>(d.item->item));
                else
                    be.faces.push_back(static_cast<const IofFace*>(d.item->item));
            }
            own.status = owner.DrawInvOffPolygon(be);
            if (own.status != 0)
                break;
        }
        own.rasterStatus = raster.GetStatus();
        own.clipped = raster.Clipped();
        own.log = std::move(be.log);
        if (own.status == 0 && own.rasterStatus == IofRasterizer::OK && !own.clipped)
            for (int b = own.first / kRowRun; b * kRowRun < own.first + own.count; ++b) {
                const int from = std::max(b * kRowRun, own.first);
                const int to = std::min({H, (b + 1) * kRowRun, own.first + own.count});
                bool drawnHere = false;
                for (int j = from; j < to && !drawnHere; ++j)
                    drawnHere = own.spans[2 * static_cast<std::size_t>(j - own.first)] <=
                                own.spans[2 * static_cast<std::size_t>(j - own.first) + 1];
                if (!drawnHere)
                    continue;
                const std::lock_guard<std::mutex> hold(bandLocks[static_cast<std::size_t>(b)]);
                combineInto(own, b);
            }
        // A failed slot fails the block whatever its dots: they are not combined.
        own.dots.clear();
        const std::lock_guard<std::mutex> hold(spareLock);
        spare.push_back(std::move(own.dots));
    }

    /// Takes the back half of the range with most items left as a share and draws it: false when
    /// no range has two left or every slot is taken. Not on the workers' second call, whose
    /// pieces are to end soon when the first caller wants its workers.
    bool share()
    {
        if (!mayShare || sharesTaken.load() >= shareSlots)
            return false;
        std::size_t most = slots;
        int left = 1;
        for (std::size_t k = 0; k < slots; ++k)
            if (const int l = ranges[k].left(); l > left) {
                left = l;
                most = k;
            }
        if (most == slots)
            return false;
        const int t = runOf[most].load();
        if (t < 0)
            return false;
        const int slot = sharesTaken.fetch_add(1);
        if (slot >= shareSlots)
            return false;
        const auto k = static_cast<std::size_t>(parts + slot);
        drawing[static_cast<std::size_t>(t)].fetch_add(1);
        const auto [from, to] = ranges[most].takeBackHalf(2);
        if (from < to) {
            runOf[k].store(t);
            ranges[k].reset(from, to);
            const FinishRun finish{*this, t};
            drawSlot(k);
            return true;
        }
        doneWithRun(t); // another thread took what was left: the slot stays unused
        return true;
    }

    /// The band's rows start at the floor on the first thread that combines rows into them: a
    /// frame of the whole block is not first filled, and its pages taken, on one thread. The
    /// runs and their shares combine their rows into it as each is done; the band is handed to
    /// the grids once every run that reaches it is.
    void handOnBand(int band)
    {
        const int r0 = band * kRowRun, r1 = std::min(H, r0 + kRowRun);
        for (int k = 0; k < parts; ++k) {
            const Rows& r = rows[static_cast<std::size_t>(k)];
            if (std::max(r0, r.first) >= std::min(r1, r.first + r.count))
                continue;
            std::atomic<int>& busy = drawing[static_cast<std::size_t>(k)];
            for (int n; (n = busy.load()) != 0;)
                if (!share())
                    busy.wait(n);
        }
        {
            const std::lock_guard<std::mutex> hold(bandLocks[static_cast<std::size_t>(band)]);
            readyBand(band);
        }
        if (!owner.m_bFrameOnly)
            owner.DistributeRows(frame.data(), r0, r1);
    }

    /// The runs, the bands and the shares on every core: the bands that no run reaches wait for
    /// none. A thread with no band or run left (the last `threads` pieces) takes shares of the
    /// runs still drawn.
    void drawAndHandOn()
    {
        mayShare = !iof_detail::onSecondCall();
        const int pieces = parts + bands + threads;
        IofParallelFor(IofThreadCount(owner.m_nThreads, pieces), pieces, 1, [&](int p0, int p1) {
            for (int t = p0; t < p1; ++t) {
                if (t < parts) {
                    const FinishRun finish{*this, t};
                    drawSlot(static_cast<std::size_t>(t));
                    continue;
                }
                if (t >= parts + bands) {
                    while (share()) { }
                    continue;
                }
                handOnBand(t - parts);
            }
        });
    }

    void countShares()
    {
        owner.m_nDrawShares = 0;
        for (std::size_t k = static_cast<std::size_t>(parts); k < slots; ++k)
            owner.m_nDrawShares += runOf[k].load() >= 0;
    }

    /// The runs' messages into the log, in the runs' order; false, with none, where a run failed
    /// or was clipped: that leaves the grids to the whole frames, which write every dot again and
    /// tell a failure as always.
    bool logRuns()
    {
        for (const Rows& r : rows)
            if (r.clipped || r.status != 0 || r.rasterStatus != IofRasterizer::OK)
                return false;
        for (const Rows& r : rows) {
            owner.m_bLogged = owner.m_bLogged || !r.log.empty();
            owner.m_log << r.log.c_str();
        }
        return true;
    }

    IofZmap& owner;
    const int mode;
    const int count;
    const int threads;
    std::vector<float, IofUnsetAllocator<float>>& frame;
    const int W;
    const int H;
    const float floor;
    const double y0;
    Items vertices, edges, faces;
    int parts = 0;
    std::vector<std::vector<std::ptrdiff_t>> cuts;
    double reach = 0;
    int shareSlots = 0;
    std::vector<Rows> rows;
    std::vector<std::vector<Drawn>> order;
    int bands = 0;
    std::size_t slots = 0;
    std::unique_ptr<IofSharedRange[]> ranges;
    // The run each slot draws a share of (-1 while it draws none), and for each run the threads
    // still drawing some of its items: a band reaching the run waits till none is.
    std::unique_ptr<std::atomic<int>[]> runOf;
    std::unique_ptr<std::atomic<int>[]> drawing;
    std::atomic<int> sharesTaken{0};
    // The frame's bands, each put at the floor by the first thread that writes into it. A run or
    // share combines its rows into the bands itself once drawn, each band under its lock, and
    // hands its storage on to the next: fresh storage for each took its pages anew.
    std::unique_ptr<std::mutex[]> bandLocks;
    std::vector<char> bandReady; // each under its band's lock
    std::mutex spareLock;
    std::vector<std::vector<float, IofUnsetAllocator<float>>> spare;
    bool mayShare = false;
};

bool IofZmap::DrawSoftwareInRows(int mode, int count, int threads, std::vector<float, IofUnsetAllocator<float>>& frame)
{
    return RowDrawing(*this, mode, count, threads, frame).run();
}

namespace {

/// Runs one shape routine over the whole current figure with the back end of `digit`.
int runShape(IofZmap& z, int digit, int (*routine)(IofZmapBackend&))
{
    std::unique_ptr<IofZmapBackend> be;
    if (digit == 0)
        be = std::make_unique<GlBackend>(z);
    else if (z.m_pRasterizer)
        be = std::make_unique<SoftBackend>(z, *z.m_pRasterizer);
    else
        return -1;
    fillFigure(*be, z, 0, 1);
    const int s = routine(*be);
    z.m_log << be->log.c_str();
    return s;
}

} // namespace

int IofZmap::DrawInvOffPolygon0()
{
    GlBackend be(*this);
    fillFigure(be, *this, 0, 1);
    const int s = DrawInvOffPolygon(be);
    m_log << be.log.c_str();
    return s;
}

int IofZmap::DrawInvOffPolygon1()
{
    if (!m_pRasterizer)
        return -1;
    SoftBackend be(*this, *m_pRasterizer);
    fillFigure(be, *this, 0, 1);
    const int s = DrawInvOffPolygon(be);
    m_log << be.log.c_str();
    return s;
}

int IofZmap::DrawFlatVertex0()
{
    return runShape(*this, 0, IofDrawFlatVertex);
}
int IofZmap::DrawFlatVertex1()
{
    return runShape(*this, 1, IofDrawFlatVertex);
}
int IofZmap::DrawRadiusVertex0()
{
    return runShape(*this, 0, IofDrawRadiusVertex);
}
int IofZmap::DrawRadiusVertex1()
{
    return runShape(*this, 1, IofDrawRadiusVertex);
}
int IofZmap::DrawBallEdge0()
{
    return runShape(*this, 0, IofDrawBallEdge);
}
int IofZmap::DrawBallEdge1()
{
    return runShape(*this, 1, IofDrawBallEdge);
}
int IofZmap::DrawFlatEdge0()
{
    return runShape(*this, 0, IofDrawFlatEdge);
}
int IofZmap::DrawFlatEdge1()
{
    return runShape(*this, 1, IofDrawFlatEdge);
}
int IofZmap::DrawRadiusEdge0()
{
    return runShape(*this, 0, IofDrawRadiusEdge);
}
int IofZmap::DrawRadiusEdge1()
{
    return runShape(*this, 1, IofDrawRadiusEdge);
}
int IofZmap::DrawBallFace0()
{
    return runShape(*this, 0, IofDrawBallFace);
}
int IofZmap::DrawBallFace1()
{
    return runShape(*this, 1, IofDrawBallFace);
}
int IofZmap::DrawFlatFace0()
{
    return runShape(*this, 0, IofDrawFlatFace);
}
int IofZmap::DrawFlatFace1()
{
    return runShape(*this, 1, IofDrawFlatFace);
}
int IofZmap::DrawRadiusFace0()
{
    return runShape(*this, 0, IofDrawRadiusFace);
}
int IofZmap::DrawRadiusFace1()
{
    return runShape(*this, 1, IofDrawRadiusFace);
}
int IofZmap::DrawTaperVertex0()
{
    return runShape(*this, 0, IofDrawTaperVertex);
}
int IofZmap::DrawTaperVertex1()
{
    return runShape(*this, 1, IofDrawTaperVertex);
}
int IofZmap::DrawTaperEdge0()
{
    return runShape(*this, 0, IofDrawTaperEdge);
}
int IofZmap::DrawTaperEdge1()
{
    return runShape(*this, 1, IofDrawTaperEdge);
}
int IofZmap::DrawTaperFace0()
{
    return runShape(*this, 0, IofDrawTaperFace);
}
int IofZmap::DrawTaperFace1()
{
    return runShape(*this, 1, IofDrawTaperFace);
}

int IofZmap::GetTorusDrawRange0(const IofVertex* v, double start[2], double end[2])
{
    GlBackend be(*this);
    const int s = IofGetTorusDrawRange(be, v, start, end);
    m_log << be.log.c_str();
    return s;
}

int IofZmap::GetTorusDrawRange1(const IofVertex* v, double start[2], double end[2])
{
    IofRasterizer* r = m_pRasterizer;
    float dummy = 0;
    IofRasterizer idle(1.0, 0, 0, 0, 1, 1, &dummy, 0, 1);
    SoftBackend be(*this, r ? *r : idle);
    const int s = IofGetTorusDrawRange(be, v, start, end);
    m_log << be.log.c_str();
    return s;
}
