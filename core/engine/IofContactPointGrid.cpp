// Contact heights over a small grid of points at once: the highest contact of all the elements
// of each point's cell, without the point query's height slack for low vertices. The points of
// one cell share that cell's elements, prepared once for the rectangle of points. Faces are
// marked in one branch-free pass per point: a face answers only where the contact point with
// its plane, an affine function of the point, lies inside it. Edges and vertices are sorted by
// the highest contact each can give anywhere in the rectangle; every point stops a list at the
// first one not above its best height and tests the others with a bound that is exact for the
// kind (the contact with the edge's line) before any exact contact.
#include "core/engine/IofContactPoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kNoContact = -1e9;
/// Margin on every bound for the rounding of the exact contacts (mm).
constexpr double kBoundSlackMm = 1e-7;
/// Rejection limit of the face contact's inside test on the cross products of unit vectors.
constexpr double kInsideSlack = 0.0001;

/// A face: its contact height is the plane bound h(q) = a0 + ax qx + ay qy (level faces: a0),
/// reached where the plane's contact point P(q) lies inside the triangle. P's signed distance
/// from side i is s0[i] + sx[i] qx + sy[i] qy (positive inside); below -out[i] the face's own
/// inside test rejects it for sure.
struct FaceSet {
    std::vector<double> a0, ax, ay, xmin, ymin, xmax, ymax;
    std::vector<double> s0[3], sx[3], sy[3], out[3];
    std::vector<const IofFace*> face;
    std::vector<double> pass; // not negative: the face may answer
};

/// An edge: the contact with its line over q bounds its contact.
struct EdgeSet {
    std::vector<double> cap, ax, ay, ex, ey, az, slope, invCos, margin, sinSlope, zlo, zhi, len;
    std::vector<unsigned char> level; // level for the tool kind's own edge contact
    std::vector<float> box;
    std::vector<const IofEdge*> edge;
    std::vector<int> order;
};

struct Scratch {
    FaceSet faces;
    EdgeSet edges;
    std::vector<const IofVertex*> vertices;
    std::vector<double> vertexBound;
    std::vector<int> vertexOrder;
};

/// The cell index of a coordinate, as CellAt computes it.
int cellIndex(double v, double origin, double size, int n)
{
    const double f = std::trunc((v - origin) / size);
    return static_cast<int>(std::clamp(f, 0.0, static_cast<double>(n - 1)));
}

double sq(double v)
{
    return v * v;
}

bool boxMeets(const float* b, double x0, double y0, double x1, double y1)
{
    return !(b[0] > x1 || b[2] < x0 || b[1] > y1 || b[3] < y0);
}

} // namespace

int IofContactPoint::GetContactGrid(const double* xs, int nx, const double* ys, int ny, double* z,
                                    int* status) const
{
    if (m_nTaper || m_cells.empty() || m_dToolRad2 < 0 || m_dCornerRad < 0) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                IofPoint3d p{xs[i], ys[j], 0.0};
                const int s = GetContactZ(p);
                if (s < 0)
                    return s;
                z[j * nx + i] = p.z;
                status[j * nx + i] = s;
            }
        return 0;
    }
    thread_local Scratch scratch;
    for (int j0 = 0; j0 < ny;) {
        const int cj = cellIndex(ys[j0], m_gridBox[1], m_dCellY, m_nCellsY);
        int j1 = j0 + 1;
        while (j1 < ny && cellIndex(ys[j1], m_gridBox[1], m_dCellY, m_nCellsY) == cj)
            ++j1;
        for (int i0 = 0; i0 < nx;) {
            const int ci = cellIndex(xs[i0], m_gridBox[0], m_dCellX, m_nCellsX);
            int i1 = i0 + 1;
            while (i1 < nx && cellIndex(xs[i1], m_gridBox[0], m_dCellX, m_nCellsX) == ci)
                ++i1;
            const Cell& cell = m_cells[static_cast<std::size_t>(cj) * m_nCellsX + ci];
            const int s = QueryCellRect(cell, xs + i0, i1 - i0, ys + j0, j1 - j0, nx,
                                        z + j0 * nx + i0, status + j0 * nx + i0, &scratch);
            if (s < 0)
                return s;
            i0 = i1;
        }
        j0 = j1;
    }
    return 0;
}

int IofContactPoint::QueryCellRect(const Cell& cell, const double* xs, int nx, const double* ys,
                                   int ny, int stride, double* z, int* status, void* work) const
{
    Scratch& sc = *static_cast<Scratch*>(work);
    const double R = m_dReachRad;
    const double r = m_dCornerRad;
    const double Rb = m_dToolRadF;
    const double Rt = m_dToolRad2;
    const double x0 = xs[0], x1 = xs[nx - 1], y0 = ys[0], y1 = ys[ny - 1];
    // Height of the reference point above a point the tool touches at the horizontal distance
    // dMm, and the distance of a box (min x, min y, max x, max y) from the rectangle of points.
    auto reachAbove = [&](double dMm) {
        if (dMm <= Rb)
            return r;
        const double t = dMm - Rb;
        return t >= r ? 0.0 : std::sqrt(m_dCornerRad2 - t * t);
    };
    auto rectDistance = [&](double bx0, double by0, double bx1, double by1) {
        const double dx = std::max({0.0, bx0 - x1, x0 - bx1});
        const double dy = std::max({0.0, by0 - y1, y0 - by1});
        return std::sqrt(dx * dx + dy * dy);
    };

    // Vertices, and the tile's floor: every point stands at least as high as the contact of a
    // vertex at its farthest distance from the rectangle.
    sc.vertices.clear();
    sc.vertexBound.clear();
    double floorZ = kNoContact;
    for (const CellEntry& ce : cell.vertices) {
        const auto* v = static_cast<const IofVertex*>(ce.item);
        if (v->x >= x0 - R - 0.0001 && v->x <= x1 + R + 0.0001 && v->y >= y0 - R - 0.0001 &&
            v->y <= y1 + R + 0.0001) {
            sc.vertices.push_back(v);
            const double nearMm = rectDistance(v->x, v->y, v->x, v->y);
            sc.vertexBound.push_back(v->z + kBoundSlackMm + reachAbove(nearMm));
            const double farMm = std::sqrt(std::max(sq(x0 - v->x), sq(x1 - v->x)) +
                                           std::max(sq(y0 - v->y), sq(y1 - v->y)));
            if (farMm < R - 1e-6)
                floorZ = std::max(floorZ, v->z + reachAbove(farMm) - 1e-9);
        }
    }

    // Faces some point's query square meets. Over the plane n . X + d = 0 the corner circle's
    // centre C = (q - Rb u, h), u the downhill direction, stands r off the plane:
    // h = (r - d + Rb |n_xy| - n_xy . q) / n_z, touching at P = q - (Rb / |n_xy| + r) n_xy.
    FaceSet& fs = sc.faces;
    fs.a0.clear(), fs.ax.clear(), fs.ay.clear(), fs.face.clear();
    fs.xmin.clear(), fs.ymin.clear(), fs.xmax.clear(), fs.ymax.clear();
    for (int i = 0; i < 3; ++i)
        fs.s0[i].clear(), fs.sx[i].clear(), fs.sy[i].clear(), fs.out[i].clear();
    for (const CellEntry& ce : cell.faces) {
        if (ce.xmin > x1 + R || ce.xmax < x0 - R || ce.ymin > y1 + R || ce.ymax < y0 - R)
            continue;
        const auto* f = static_cast<const IofFace*>(ce.item);
        const double* n = f->plane;
        const double cap = static_cast<double>(f->box[5]) + 0.0001 + r + kBoundSlackMm;
        double a0 = 0, ax = 0, ay = 0;
        double s0[3] = {1, 1, 1}, sx[3] = {0, 0, 0}, sy[3] = {0, 0, 0}, out[3] = {0, 0, 0};
        bool sideTest = false;
        if (std::fabs(n[2] - 1.0) < 1e-10) {
            // A level face answers its plane's height at the origin plus r.
            a0 = -n[3] / n[2] + r + kBoundSlackMm;
        } else {
            const double nxy = std::sqrt(n[0] * n[0] + n[1] * n[1]);
            ax = -n[0] / n[2];
            ay = -n[1] / n[2];
            a0 = (r - n[3] + Rb * nxy) / n[2] + kBoundSlackMm;
            // The inside test takes the cross products of unit vectors towards the corners on
            // the axis k of n's largest component; for P in the plane side i's product times
            // n_k is l_i dist_i n_k^2 / (n_z |V_i - P| |V_i+1 - P|), with l_i and dist_i
            // measured in XY, and a distance in 3D is at most n_z^-1 times the one in XY.
            const double nk = std::max({std::fabs(n[0]), std::fabs(n[1]), n[2]});
            sideTest = nxy > 1e-10;
            if (sideTest) {
                const double k = Rb / nxy + r;
                const double scale = n[2] * nk * nk;
                double far[3] = {0, 0, 0}; // farthest XY distance of P from each corner
                for (int i = 0; i < 3; ++i) {
                    const double vx = f->vertex[i]->x + k * n[0], vy = f->vertex[i]->y + k * n[1];
                    far[i] = std::sqrt(std::max(sq(x0 - vx), sq(x1 - vx)) +
                                       std::max(sq(y0 - vy), sq(y1 - vy)));
                }
                for (int i = 0; i < 3; ++i) {
                    const IofVertex* a = f->vertex[i];
                    const IofVertex* b = f->vertex[(i + 1) % 3];
                    const double ex = b->x - a->x, ey = b->y - a->y;
                    const double l = std::sqrt(ex * ex + ey * ey);
                    if (l < 1e-9) {
                        sideTest = false;
                        break;
                    }
                    // dist = (e x (P - A)) / l with P = q - k n_xy.
                    sx[i] = -ey / l;
                    sy[i] = ex / l;
                    s0[i] = (ex * (-k * n[1] - a->y) - ey * (-k * n[0] - a->x)) / l;
                    out[i] = kInsideSlack * far[i] * far[(i + 1) % 3] / (l * scale) * (1 + 1e-6) + 1e-9;
                }
            }
        }
        if (!sideTest)
            for (int i = 0; i < 3; ++i)
                s0[i] = 1, sx[i] = sy[i] = out[i] = 0;
        // The contact point moves with q by a translation: a face that no point of the
        // rectangle sees inside answers none of them.
        bool seen = true;
        for (int i = 0; i < 3 && seen; ++i)
            seen = s0[i] + std::max(sx[i] * x0, sx[i] * x1) + std::max(sy[i] * y0, sy[i] * y1) >= -out[i];
        if (!seen)
            continue;
        // Faces that cannot rise above the tile's floor height can be left out.
        const double hi = a0 + std::max(ax * x0, ax * x1) + std::max(ay * y0, ay * y1);
        if (std::min({hi, cap, static_cast<double>(f->box[5]) + 0.0001 + kBoundSlackMm +
                                   reachAbove(rectDistance(ce.xmin, ce.ymin, ce.xmax, ce.ymax) - 0.00015)}) <= floorZ)
            continue;
        fs.a0.push_back(a0);
        fs.ax.push_back(ax);
        fs.ay.push_back(ay);
        fs.xmin.push_back(ce.xmin);
        fs.ymin.push_back(ce.ymin);
        fs.xmax.push_back(ce.xmax);
        fs.ymax.push_back(ce.ymax);
        for (int i = 0; i < 3; ++i) {
            fs.s0[i].push_back(s0[i]);
            fs.sx[i].push_back(sx[i]);
            fs.sy[i].push_back(sy[i]);
            fs.out[i].push_back(-out[i]);
        }
        fs.face.push_back(f);
    }

    // Edges: the contact with the line bounds the contact with the segment. Nearly level edges
    // answer their mid-height, up to half their rise above the line.
    EdgeSet& es = sc.edges;
    es.cap.clear(), es.ax.clear(), es.ay.clear(), es.ex.clear(), es.ey.clear(), es.az.clear();
    es.slope.clear(), es.invCos.clear(), es.margin.clear(), es.box.clear(), es.edge.clear();
    es.sinSlope.clear(), es.zlo.clear(), es.zhi.clear(), es.len.clear(), es.level.clear();
    for (const CellEntry& ce : cell.edges) {
        if (ce.xmin > x1 + R || ce.xmax < x0 - R || ce.ymin > y1 + R || ce.ymax < y0 - R)
            continue;
        const auto* e = static_cast<const IofEdge*>(ce.item);
        const IofVertex* a = e->vertex1;
        const IofVertex* b = e->vertex2;
        const double dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
        const double l = std::sqrt(dx * dx + dy * dy);
        if (l < 1e-6)
            continue; // no contact at all
        const double L3 = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double slope = dz / l;
        // Off its box only a ball's contact on a side rising less than 1 in 1000 may lie: up
        // to 0.001 mm along the side, as its height may pass an end's by 1e-6 mm; others stay
        // within the box (0.003 mm covers either in both axes).
        const bool near = m_nToolKind != BALL || std::fabs(dz) >= 1e-3 * L3 || l / L3 > 0.9999999999;
        const double topMm = static_cast<double>(e->box[5]) + kBoundSlackMm + 1e-6 * std::fabs(slope);
        const double distMm = rectDistance(ce.xmin, ce.ymin, ce.xmax, ce.ymax) - 0.003;
        es.cap.push_back(near ? topMm + reachAbove(distMm) : topMm + r);
        es.ax.push_back(a->x);
        es.ay.push_back(a->y);
        es.ex.push_back(dx / l);
        es.ey.push_back(dy / l);
        es.az.push_back(a->z);
        es.slope.push_back(slope);
        es.invCos.push_back(L3 / l);
        es.margin.push_back(kBoundSlackMm + 2e-6 * std::fabs(slope) +
                            (std::fabs(dz) < 1e-4 * L3 ? std::fabs(dz) / 2 : 0.0));
        es.sinSlope.push_back(dz / L3);
        es.zlo.push_back(std::min(a->z, b->z));
        es.zhi.push_back(std::max(a->z, b->z));
        es.len.push_back(l);
        es.level.push_back(m_nToolKind == BALL ? l / L3 > 0.9999999999 : std::fabs(dz) / L3 < 1e-6);
        es.box.insert(es.box.end(), {ce.xmin, ce.ymin, ce.xmax, ce.ymax});
        es.edge.push_back(e);
    }

    // Highest first, ties in a fixed order.
    auto sortBy = [](std::vector<int>& order, const std::vector<double>& key, std::size_t n) {
        order.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            order[k] = static_cast<int>(k);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return key[a] > key[b] || (key[a] == key[b] && a < b); });
    };
    sortBy(es.order, es.cap, es.edge.size());
    sortBy(sc.vertexOrder, sc.vertexBound, sc.vertices.size());

    const double reach = m_nToolKind == BALL ? r : Rt;
    const std::size_t nf = fs.face.size();
    fs.pass.resize(nf);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double q[2] = {xs[i], ys[j]};
            const double qx = q[0], qy = q[1];
            double best = kNoContact;
            bool found = false;

            // A face answers only where the plane's contact point lies inside it (or just
            // outside, within the inside test's slack): mark those in one branch-free pass.
            {
                const double *a0 = fs.a0.data(), *ax = fs.ax.data(), *ay = fs.ay.data();
                const double *bx0 = fs.xmin.data(), *by0 = fs.ymin.data();
                const double *bx1 = fs.xmax.data(), *by1 = fs.ymax.data();
                const double *s00 = fs.s0[0].data(), *sx0 = fs.sx[0].data(), *sy0 = fs.sy[0].data();
                const double *s01 = fs.s0[1].data(), *sx1 = fs.sx[1].data(), *sy1 = fs.sy[1].data();
                const double *s02 = fs.s0[2].data(), *sx2 = fs.sx[2].data(), *sy2 = fs.sy[2].data();
                const double *o0 = fs.out[0].data(), *o1 = fs.out[1].data(), *o2 = fs.out[2].data();
                double* pass = fs.pass.data();
                const double qx0 = qx - R, qx1 = qx + R, qy0 = qy - R, qy1 = qy + R;
                for (std::size_t k = 0; k < nf; ++k) {
                    const double square = std::min(std::min(qx1 - bx0[k], bx1[k] - qx0),
                                                   std::min(qy1 - by0[k], by1[k] - qy0));
                    const double side0 = s00[k] + sx0[k] * qx + sy0[k] * qy - o0[k];
                    const double side1 = s01[k] + sx1[k] * qx + sy1[k] * qy - o1[k];
                    const double side2 = s02[k] + sx2[k] * qx + sy2[k] * qy - o2[k];
                    const double inside = std::min(std::min(side0, side1), side2);
                    const double above = a0[k] + ax[k] * qx + ay[k] * qy - floorZ;
                    pass[k] = std::min(std::min(square, inside), above);
                }
            }
            for (std::size_t k = 0; k < nf; ++k) {
                if (fs.pass[k] < 0 || fs.a0[k] + fs.ax[k] * qx + fs.ay[k] * qy <= best)
                    continue;
                double h;
                const int s = GetFaceContactZ(fs.face[k], q, best, h);
                if (s < 0) {
                    m_log << "### IofContactPoint::GetContactZ : status = -4\n";
                    return -4;
                }
                if (s == 0) {
                    best = h;
                    found = true;
                }
            }

            // Below the floor nothing can matter: the vertex that sets it is found below.
            best = std::max(best, floorZ);
            for (int k : es.order) {
                if (es.cap[k] <= best)
                    break;
                if (!boxMeets(&es.box[4 * k], q[0] - R, q[1] - R, q[0] + R, q[1] + R))
                    continue;
                const double px = q[0] - es.ax[k], py = q[1] - es.ay[k];
                const double w = std::fabs(px * es.ey[k] - py * es.ex[k]);
                if (w > reach - 1e-6)
                    continue;
                const double zf = es.az[k] + es.slope[k] * (px * es.ex[k] + py * es.ey[k]);
                const double tf = px * es.ex[k] + py * es.ey[k];
                double bound;
                switch (m_nToolKind) {
                case BALL: {
                    const double S = std::sqrt(m_dCornerRad2 - w * w);
                    bound = zf + S * es.invCos[k];
                    // The ball touches the line at t = tf + S sin(slope), there at the height
                    // zc; the edge contact needs zc within the ends' heights (1e-6 slack), or
                    // for a level edge the foot within the ends.
                    if (es.level[k]) {
                        if (tf < -1e-5 || tf > es.len[k] + 1e-5)
                            continue;
                    } else {
                        const double zc = es.az[k] + es.slope[k] * (tf + S * es.sinSlope[k]);
                        if (zc < es.zlo[k] - 1e-6 - 1e-9 || zc > es.zhi[k] + 1e-6 + 1e-9)
                            continue;
                    }
                    break;
                }
                case FLAT: {
                    const double s = std::sqrt(Rt * Rt - w * w);
                    bound = zf + std::fabs(es.slope[k]) * s;
                    // The rim rests on the line at the crossing on the higher side, which
                    // must not lie before the higher end (1e-6 slack).
                    if (!es.level[k] && (es.slope[k] <= 0 ? tf - s < -1e-6 - 1e-9
                                                           : tf + s > es.len[k] + 1e-6 + 1e-9))
                        continue;
                    break;
                }
                default: {
                    const double t = std::max(0.0, w - Rb);
                    const double Ro = Rt + 1e-6;
                    bound = zf + std::fabs(es.slope[k]) * std::sqrt(Ro * Ro - w * w) +
                            std::sqrt(std::max(0.0, m_dCornerRad2 - t * t));
                    break;
                }
                }
                if (bound + es.margin[k] <= best)
                    continue;
                const IofEdge* e = es.edge[k];
                double h;
                int s;
                switch (m_nToolKind) {
                case BALL:
                    s = GetBallEdgeContactZ(e, q, best, h);
                    break;
                case FLAT:
                    s = GetFlatEdgeContactZ(e, q, best, h);
                    break;
                default:
                    s = GetRadiusEdgeContactZ(e, q, best, h);
                    break;
                }
                if (s < 0) {
                    m_log << "### IofContactPoint::GetContactZ : status = -5\n";
                    return -5;
                }
                if (s == 0 && h > best) {
                    best = h;
                    found = true;
                }
            }

            for (int k : sc.vertexOrder) {
                if (sc.vertexBound[k] <= best)
                    break;
                const IofVertex* v = sc.vertices[k];
                const double dx = q[0] - v->x, dy = q[1] - v->y;
                if (std::fabs(dx) > R + 0.0001 || std::fabs(dy) > R + 0.0001 ||
                    dx * dx + dy * dy > R * R)
                    continue;
                double h;
                if (GetVertexContactZ(v, q, best, h) == 0) {
                    best = h;
                    found = true;
                }
            }
            z[j * stride + i] = best;
            status[j * stride + i] = found ? 0 : 1;
        }
    return 0;
}
