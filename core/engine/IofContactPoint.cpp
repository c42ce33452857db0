// Tool contact model and the element grid of the exact contact heights.
#include "core/engine/IofContactPoint.h"

#include "core/engine/IofParallel.h"
#include "core/engine/IofTargetShape.h"

#include <algorithm>
#include <cmath>

IofContactPoint::IofContactPoint() = default;

IofContactPoint::~IofContactPoint()
{
    ClearCells();
}

int IofContactPoint::SetTool(double diameter, double cornerRadius, double stock, int taperKind,
                             double taperAngle, double taperValue)
{
    if (diameter > 300) {
        m_log << "### IofContactPoint::SetTool : too large ToolDiameter\n";
        return -1;
    }
    if (stock > 20) {
        m_log << "### IofContactPoint::SetTool : too large Stock\n";
        return -2;
    }
    const double deff = diameter + 2 * stock;
    if (deff < 0.05) {
        m_log << "### IofContactPoint::SetTool : too small ToolDiameter\n";
        return -3;
    }
    double r = stock + cornerRadius;
    if (r < 0.0001)
        r = 0;
    else if (r > deff / 2 - 0.0001)
        r = deff / 2;
    if (std::fabs(deff / 2 - r) < 0.0001) {
        m_nToolKind = BALL;
        r = deff / 2;
    } else if (r < 0.0001) {
        m_nToolKind = FLAT;
        r = 0;
    } else {
        m_nToolKind = RADIUS;
    }
    // The tiles are made for the tool they were first asked with.
    ClearTiles();
    m_dDiameter = deff;
    m_dCornerRad = r;
    m_dToolRad2 = deff / 2;
    m_nTaper = 0;
    m_dToolRadF = m_dToolRad2 - r;
    m_dConeHeight = 0;
    m_dReachRad = m_dTangentRad = m_dToolRad2;
    m_dTaperAngle = 0;
    m_dTaperTop = 0;
    m_dSinA = 0;
    m_dCosA = 1;
    m_dTanA = 0;
    if (taperKind > 0) {
        double a = taperAngle;
        if (a < 0.0016)
            a = 0;
        if (a > 1.23) {
            m_log << "### IofContactPoint::SetTool : too large ToolTaperAngle\n";
            return -4;
        }
        m_nTaper = 1;
        m_dTaperAngle = a;
        m_dSinA = std::sin(a);
        m_dCosA = std::cos(a);
        m_dTanA = std::tan(a);
        double len = taperValue;
        if (taperKind == 1) {
            if (taperValue < diameter + 0.0001) {
                m_log << "### IofContactPoint::SetTool : bad ToolTaperDia\n";
                return -5;
            }
            const double R = cornerRadius;
            len = (m_dCosA / m_dSinA) * (taperValue / 2 - (diameter / 2 - R) - R * m_dCosA) + R -
                  R * m_dSinA;
        }
        if (len < 0.1 || len > 500) {
            m_log << "### IofContactPoint::SetTool : bad ToolTaperLen\n";
            return -6;
        }
        m_dTaperTop = stock + len;
        m_dConeHeight = m_dTaperTop - (r - r * m_dSinA);
        m_dTangentRad = r * m_dCosA + m_dToolRadF;
        m_dReachRad = m_dTangentRad + m_dConeHeight * m_dTanA;
    }
    m_dCornerRad2 = r * r;
    m_dRSinA = r * m_dSinA;
    m_dCos2A = m_dCosA * m_dCosA;
    m_dConeSpan = m_dReachRad - m_dTangentRad;
    m_dConeDrop = m_dConeHeight - m_dRSinA;
    return 0;
}

void IofContactPoint::ClearCells()
{
    ClearTiles();
    m_tiles.reset();
    m_tileCount = 0;
    m_cells.clear();
    m_nCellsX = m_nCellsY = 0;
}

void IofContactPoint::ClearTiles()
{
    // A block leaves thousands of tiles, each with lists of its own: they are freed on all cores.
    constexpr int kGrain = 256;
    const int count = static_cast<int>(m_tileCount);
    IofParallelFor(FilingThreads(count / kGrain), count, kGrain, [&](int b, int e) {
        for (int k = b; k < e; ++k)
            delete m_tiles[static_cast<std::size_t>(k)].exchange(nullptr);
    });
}

int IofContactPoint::InitFigMap(const double box[6])
{
    for (int k = 0; k < 6; ++k)
        m_gridBox[k] = box[k];
    const double width = box[3] - box[0];
    const double depth = box[4] - box[1];
    if (width < 0.0001 || depth < 0.0001) {
        ClearCells();
        m_log << "### IofContactPoint::InitFigMap : status = -1\n";
        return -1;
    }
    const double least = std::max(1, m_nCellRadii) * m_dToolRad2;
    m_dCellX = std::max(width / kMaxCells, least);
    m_dCellY = std::max(depth / kMaxCells, least);
    m_nCellsX = std::min(static_cast<int>(std::trunc(width / m_dCellX)) + 1, kMaxCells);
    m_nCellsY = std::min(static_cast<int>(std::trunc(depth / m_dCellY)) + 1, kMaxCells);
    // The cells keep their lists' storage from the last registration.
    ClearTiles();
    m_cells.resize(static_cast<std::size_t>(m_nCellsX) * m_nCellsY);
    m_tileCount = m_cells.size() * kTileSlots;
    m_tiles = std::make_unique<std::atomic<Tile*>[]>(m_tileCount);
    for (std::size_t k = 0; k < m_tileCount; ++k)
        m_tiles[k].store(nullptr, std::memory_order_relaxed);
    for (Cell& cell : m_cells) {
        cell.faces.clear();
        cell.edges.clear();
        cell.vertices.clear();
        cell.faceBlocks.clear();
        cell.edgeBlocks.clear();
        cell.vertexBlocks.clear();
    }
    return 0;
}

void IofContactPoint::SummarizeCells()
{
    auto summarize = [](const std::vector<CellEntry>& list, std::vector<CellBlock>& blocks) {
        blocks.clear();
        for (std::size_t k = 0; k < list.size(); k += kBlockSize) {
            const std::size_t end = std::min(list.size(), k + kBlockSize);
            CellBlock b{list[k].zmax, list[k].xmin, list[k].ymin, list[k].xmax, list[k].ymax};
            for (std::size_t i = k + 1; i < end; ++i) {
                b.zmax = std::max(b.zmax, list[i].zmax);
                b.xmin = std::min(b.xmin, list[i].xmin);
                b.ymin = std::min(b.ymin, list[i].ymin);
                b.xmax = std::max(b.xmax, list[i].xmax);
                b.ymax = std::max(b.ymax, list[i].ymax);
            }
            blocks.push_back(b);
        }
    };
    IofParallelFor(FilingThreads(m_nCellsY), m_nCellsY, 1, [&](int r0, int r1) {
        for (std::size_t k = static_cast<std::size_t>(r0) * m_nCellsX; k < static_cast<std::size_t>(r1) * m_nCellsX; ++k) {
            Cell& cell = m_cells[k];
            summarize(cell.faces, cell.faceBlocks);
            summarize(cell.edges, cell.edgeBlocks);
            summarize(cell.vertices, cell.vertexBlocks);
        }
    });
}

int IofContactPoint::FilingThreads(int work) const
{
    return IofThreadCount(m_nThreads, work);
}

const IofContactPoint::Cell* IofContactPoint::CellAt(double x, double y) const
{
    if (m_cells.empty())
        return nullptr;
    const double fi = std::trunc((x - m_gridBox[0]) / m_dCellX);
    const double fj = std::trunc((y - m_gridBox[1]) / m_dCellY);
    const int i = static_cast<int>(std::clamp(fi, 0.0, static_cast<double>(m_nCellsX - 1)));
    const int j = static_cast<int>(std::clamp(fj, 0.0, static_cast<double>(m_nCellsY - 1)));
    return &m_cells[static_cast<std::size_t>(j) * m_nCellsX + i];
}

inline void IofContactPoint::CellRange(double xmin, double ymin, double xmax, double ymax, int& i0, int& j0,
                                int& i1, int& j1) const
{
    auto idx = [](double v, double origin, double size, int n) {
        return static_cast<int>(std::clamp(std::floor((v - origin) / size), 0.0, static_cast<double>(n - 1)));
    };
    i0 = idx(xmin, m_gridBox[0], m_dCellX, m_nCellsX);
    i1 = idx(xmax, m_gridBox[0], m_dCellX, m_nCellsX);
    j0 = idx(ymin, m_gridBox[1], m_dCellY, m_nCellsY);
    j1 = idx(ymax, m_gridBox[1], m_dCellY, m_nCellsY);
}

inline void IofContactPoint::Insert(std::vector<CellEntry>& list, const CellEntry& entry)
{
    // The first (up to) 20 entries stay sorted highest first; what falls off the sorted part,
    // or a new entry not higher than its lowest, is appended.
    const std::size_t m = std::min<std::size_t>(list.size(), kSortedPrefix);
    // Most entries of a long list are not higher than the sorted part's lowest.
    if (m > 0 && list[m - 1].zmax >= entry.zmax) {
        list.push_back(entry);
        return;
    }
    std::size_t pos = 0;
    while (pos < m && list[pos].zmax >= entry.zmax)
        ++pos;
    if (pos >= m) {
        list.push_back(entry);
        return;
    }
    if (m < static_cast<std::size_t>(kSortedPrefix)) {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), entry);
        return;
    }
    const CellEntry fallen = list[m - 1];
    for (std::size_t k = m - 1; k > pos; --k)
        list[k] = list[k - 1];
    list[pos] = entry;
    list.push_back(fallen);
}

template <class T, class G, class Fill, class Make>
int IofContactPoint::PrepareItems(const IofFigList<T>* list, std::vector<G>& geometry, Fill&& fill, Make&& make)
{
    std::vector<const void*>& records = m_records;
    records.clear();
    IofFigListForEach(list, [&](T* item) { records.push_back(item); });
    const int count = static_cast<int>(records.size());
    // The items keep their storage between registrations; each is made afresh below.
    if (m_items.size() < records.size())
        m_items.resize(records.size());
    m_itemCount = count;
    geometry.resize(static_cast<std::size_t>(count));
    m_rowSpans.resize(static_cast<std::size_t>(count));
    constexpr int kGrain = 1024;
    std::vector<int> status(static_cast<std::size_t>((count + kGrain - 1) / kGrain), 0);
    std::vector<int> failedAt(status.size(), count);
    IofParallelFor(FilingThreads(count / kGrain), count, kGrain, [&](int b, int e) {
        for (int k = b; k < e; ++k) {
            Registration& item = m_items[static_cast<std::size_t>(k)];
            item = Registration{};
            const T* record = static_cast<const T*>(records[static_cast<std::size_t>(k)]);
            fill(record, geometry[static_cast<std::size_t>(k)]);
            m_rowSpans[static_cast<std::size_t>(k)] = {0, -1};
            const int s = make(record, item);
            if (s < 0) {
                status[static_cast<std::size_t>(b / kGrain)] = s;
                failedAt[static_cast<std::size_t>(b / kGrain)] = k;
                return;
            }
            if (s == 1)
                continue;
            item.entry.id = static_cast<std::uint32_t>(k);
            CellRange(item.x0 - m_dReachRad, item.y0 - m_dReachRad, item.x1 + m_dReachRad, item.y1 + m_dReachRad,
                      item.i0, item.j0, item.i1, item.j1);
            m_rowSpans[static_cast<std::size_t>(k)] = {item.j0, item.j1};
        }
    });
    // As one thread would: the records before the first failure are filed.
    for (std::size_t c = 0; c < status.size(); ++c)
        if (status[c] < 0) {
            m_itemCount = failedAt[c];
            return status[c];
        }
    return 0;
}

template <class Test>
void IofContactPoint::InsertByRows(const std::vector<Registration>& items, Test&& test,
                                   std::vector<CellEntry> Cell::*list)
{
    // The items of each row of cells in item order, sorted out in fixed runs of items: each
    // run counts and then places its items of every row, at places the counts of the runs
    // before it give.
    const int rows = m_nCellsY;
    const int count = m_itemCount;
    constexpr int kRun = 2048;
    const int runs = (count + kRun - 1) / kRun;
    m_rowCounts.assign(static_cast<std::size_t>(runs) * rows, 0);
    IofParallelFor(FilingThreads(runs), runs, 1, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            int* counts = &m_rowCounts[static_cast<std::size_t>(r) * rows];
            for (int k = r * kRun; k < std::min(count, (r + 1) * kRun); ++k)
                for (int j = m_rowSpans[static_cast<std::size_t>(k)].first; j <= m_rowSpans[static_cast<std::size_t>(k)].second; ++j)
                    ++counts[j];
        }
    });
    m_rowStart.assign(static_cast<std::size_t>(rows) + 1, 0);
    int total = 0;
    for (int j = 0; j < rows; ++j) {
        m_rowStart[static_cast<std::size_t>(j)] = total;
        for (int r = 0; r < runs; ++r) {
            int& c = m_rowCounts[static_cast<std::size_t>(r) * rows + j];
            const int n = c;
            c = total;
            total += n;
        }
    }
    m_rowStart[static_cast<std::size_t>(rows)] = total;
    m_rowItems.resize(static_cast<std::size_t>(total));
    IofParallelFor(FilingThreads(runs), runs, 1, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            int* next = &m_rowCounts[static_cast<std::size_t>(r) * rows];
            for (int k = r * kRun; k < std::min(count, (r + 1) * kRun); ++k)
                for (int j = m_rowSpans[static_cast<std::size_t>(k)].first; j <= m_rowSpans[static_cast<std::size_t>(k)].second; ++j)
                    m_rowItems[static_cast<std::size_t>(next[j]++)] = k;
        }
    });

    // Rows of cells are independent: each row takes its elements in their order, so every
    // cell's list is the one a single thread would build.
    IofParallelFor(FilingThreads(rows), rows, 1, [&](int r0, int r1) {
        for (int j = r0; j < r1; ++j) {
            const double cy = m_gridBox[1] + j * m_dCellY + m_dCellY / 2;
            for (int at = m_rowStart[static_cast<std::size_t>(j)]; at < m_rowStart[static_cast<std::size_t>(j) + 1]; ++at) {
                const Registration& item = items[static_cast<std::size_t>(m_rowItems[static_cast<std::size_t>(at)])];
                for (int i = item.i0; i <= item.i1; ++i) {
                    const double cx = m_gridBox[0] + i * m_dCellX + m_dCellX / 2;
                    if (test(item, cx, cy))
                        Insert(m_cells[static_cast<std::size_t>(j) * m_nCellsX + i].*list, item.entry);
                }
            }
        }
    });
}

int IofContactPoint::SetTargetFace(const IofFaceList* faces, double d)
{
    // A face lands in a cell whose centre lies within d of each of its sides' lines, on the
    // inner side: the sides' outward normals and starts, four values each.
    const int status = PrepareItems(faces, m_faceGeometry, [](const IofFace* f, FaceGeometry& g) {
        for (int k = 0; k < 4; ++k)
            g.plane[k] = f->plane[k];
        for (int k = 0; k < 3; ++k) {
            g.x[k] = f->vertex[k]->x;
            g.y[k] = f->vertex[k]->y;
        }
        g.top = f->box[5];
        for (int i = 0; i < 3; ++i) {
            const double ex = g.x[(i + 1) % 3] - g.x[i], ey = g.y[(i + 1) % 3] - g.y[i];
            g.sideLen[i] = std::sqrt(ex * ex + ey * ey);
            g.sideX[i] = -ey / g.sideLen[i];
            g.sideY[i] = ex / g.sideLen[i];
        }
    }, [](const IofFace* f, Registration& item) {
        item.entry = {f->box[5], f->box[0], f->box[1], f->box[3], f->box[4], 0, f};
        item.x0 = f->box[0], item.y0 = f->box[1], item.x1 = f->box[3], item.y1 = f->box[4];
        for (int s = 0; s < 3; ++s) {
            const IofVertex* a = f->vertex[s];
            const IofVertex* b = f->vertex[(s + 1) % 3];
            const double nx = b->y - a->y;
            const double ny = -(b->x - a->x);
            const double len = std::sqrt(nx * nx + ny * ny);
            if (len < 1e-10)
                return -1;
            item.geometry[4 * s] = nx / len;
            item.geometry[4 * s + 1] = ny / len;
            item.geometry[4 * s + 2] = a->x;
            item.geometry[4 * s + 3] = a->y;
        }
        return 0;
    });
    InsertByRows(m_items, [d](const Registration& item, double cx, double cy) {
        for (int s = 0; s < 3; ++s) {
            const double* g = item.geometry + 4 * s;
            if ((cx - g[2]) * g[0] + (cy - g[3]) * g[1] > d)
                return false;
        }
        return true;
    }, &Cell::faces);
    if (status)
        m_log << "### IofContactPoint::SetTargetFace : status = -1\n";
    return status;
}

int IofContactPoint::SetTargetEdge(const IofEdgeList* edges, double d)
{
    // An edge lands in a cell whose centre lies within d of its line: a point and the unit
    // direction.
    const int status = PrepareItems(edges, m_edgeGeometry, [](const IofEdge* e, EdgeGeometry& g) {
        g.a[0] = e->vertex1->x, g.a[1] = e->vertex1->y, g.a[2] = e->vertex1->z;
        g.b[0] = e->vertex2->x, g.b[1] = e->vertex2->y, g.b[2] = e->vertex2->z;
        g.top = e->box[5];
    }, [](const IofEdge* e, Registration& item) {
        if (e->concave)
            return 1;
        const double ax = e->vertex1->x;
        const double ay = e->vertex1->y;
        const double dx = e->vertex2->x - ax;
        const double dy = e->vertex2->y - ay;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len < 1e-10)
            return -1;
        item.entry = {e->box[5], e->box[0], e->box[1], e->box[3], e->box[4], 0, e};
        item.x0 = e->box[0], item.y0 = e->box[1], item.x1 = e->box[3], item.y1 = e->box[4];
        item.geometry[0] = ax;
        item.geometry[1] = ay;
        item.geometry[2] = dx / len;
        item.geometry[3] = dy / len;
        return 0;
    });
    InsertByRows(m_items, [d](const Registration& item, double cx, double cy) {
        const double* g = item.geometry;
        return std::fabs((cx - g[0]) * g[3] - (cy - g[1]) * g[2]) <= d;
    }, &Cell::edges);
    if (status)
        m_log << "### IofContactPoint::SetTargetEdge : status = -1\n";
    return status;
}

int IofContactPoint::SetTargetVertex(const IofVertexList* vertices, double d)
{
    // A vertex lands in a cell whose centre lies within d of it.
    (void)PrepareItems(vertices, m_vertexGeometry, [](const IofVertex* v, VertexGeometry& g) {
        g.x = v->x, g.y = v->y, g.z = v->z;
    }, [](const IofVertex* v, Registration& item) {
        if (v->allConcave)
            return 1;
        const float fx = static_cast<float>(v->x);
        const float fy = static_cast<float>(v->y);
        item.entry = {static_cast<float>(v->z), fx, fy, fx, fy, 0, v};
        item.x0 = item.x1 = v->x;
        item.y0 = item.y1 = v->y;
        return 0;
    });
    InsertByRows(m_items, [d](const Registration& item, double cx, double cy) {
        return (cx - item.x0) * (cx - item.x0) + (cy - item.y0) * (cy - item.y0) <= d * d;
    }, &Cell::vertices);
    return 0;
}

int IofContactPoint::SetTargetFig(const double box[6], bool useBox)
{
    if (InitFigMap(box) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -1\n";
        return -1;
    }
    if (!m_pTarget) {
        m_log << "### IofContactPoint::SetTargetFig : status = -2\n";
        return -2;
    }
    if (!m_pTarget->m_pMeshList) {
        m_log << "### IofContactPoint::SetTargetFig : status = -3\n";
        return -3;
    }
    if (m_pTarget->m_pMeshList->count == 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -4\n";
        return -4;
    }
    IofFaceList* faces = nullptr;
    IofEdgeList* edges = nullptr;
    IofVertexList* vertices = nullptr;
    double query[6] = {box[0] - m_dReachRad, box[1] - m_dReachRad, box[2],
                       box[3] + m_dReachRad, box[4] + m_dReachRad, box[5]};
    // The query only marks and unmarks records while it runs.
    auto* target = const_cast<IofTargetShape*>(m_pTarget);
    const int found = target->GetTargetFig(useBox ? query : nullptr, 0, &faces, &edges, &vertices);
    if (found < 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -5\n";
        return -5;
    }
    if (found == 1) {
        IofTargetShape::FreeFigLists(&faces, &edges, &vertices);
        return 1;
    }
    const double d = std::sqrt(m_dCellX * m_dCellX + m_dCellY * m_dCellY) / 2 + m_dReachRad + 1e-6;
    int status = 0;
    if (SetTargetFace(faces, d) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -6\n";
        status = -6;
    } else if (SetTargetEdge(edges, d) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -7\n";
        status = -7;
    } else if (SetTargetVertex(vertices, d) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -8\n";
        status = -8;
    }
    IofTargetShape::FreeFigLists(&faces, &edges, &vertices);
    SummarizeCells();
    return status;
}

int IofContactPoint::SetTargetFig(const double box[6], const IofFaceList* faces,
                                  const IofEdgeList* edges, const IofVertexList* vertices)
{
    if (InitFigMap(box) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -1\n";
        return -1;
    }
    const double d = std::sqrt(m_dCellX * m_dCellX + m_dCellY * m_dCellY) / 2 + m_dReachRad + 1e-6;
    if (SetTargetFace(faces, d) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -2\n";
        return -2;
    }
    if (SetTargetEdge(edges, d) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -3\n";
        return -3;
    }
    if (SetTargetVertex(vertices, d) != 0) {
        m_log << "### IofContactPoint::SetTargetFig : status = -4\n";
        return -4;
    }
    SummarizeCells();
    return 0;
}
