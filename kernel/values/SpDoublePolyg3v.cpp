// Convex display polygons from trimmed face loops.
#include "kernel/values/SpDoublePolyg3v.h"

#include "kernel/evalcore/PmVector.h"
#include "kernel/values/SpAllocCtrl.h"
#include "kernel/values/SpPolyg3v.h"
#include "kernel/values/SpSegment.h"
#include "kernel/values/ValuesState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A diagonal's crossing with an edge at one of its own ends is no crossing.
constexpr double kDiagonalEndTol = 1e-12;
// Newell vectors (twice the area, mm²) shorter than this measure nothing: below the area of any
// face a tessellation makes, so a polygon this small has no area to check a division against.
constexpr double kNoAreaMm2 = 1e-20;
// Shares of the polygon's area (no unit). A piece may turn against the polygon by rounding only:
// a billionth is far above the rounding of a sum of pieces and far below any real sliver.
constexpr double kAgainstShare = 1e-9;
// The pieces cover the polygon once when their areas add up to its area within a millionth, the
// kernel's relative equality.
constexpr double kCoverShare = 1e-6;
// Parameter values (radians on arcs) equal within the kernel's angle equality, 1e-6.
constexpr double kSameParameter = 1e-6;

const double* point(const SpDoublePolyg3v_format& v)
{
    return &v.x;
}
const double* normal(const SpDoublePolyg3v_format& v)
{
    return &v.nx;
}

// Appends list b to the list whose last element is tail (head when empty).
void append(SpDoublePolyg3v_list*& head, SpDoublePolyg3v_list*& tail, SpDoublePolyg3v_list* b)
{
    if (b == nullptr)
        return;
    if (head == nullptr) {
        head = b;
    } else {
        tail->link(b);
    }
    tail = b;
    while (tail->next() != nullptr)
        tail = tail->next();
}

// A new list element holding the vertices of the nodes from first to last in ring order.
SpDoublePolyg3v_list* pieceOf(SpPolygonRingNode* first, SpPolygonRingNode* last,
                              std::vector<SpDoublePolyg3v_format>& work)
{
    work.clear();
    for (SpPolygonRingNode* p = first;; p = p->next) {
        work.push_back(p->vertex);
        if (p == last)
            break;
    }
    auto* e = new SpDoublePolyg3v_list;
    e->polygonData().setVertex(static_cast<int>(work.size()), work.data());
    return e;
}

// Inserts a node with the vertex after a; returns it.
SpPolygonRingNode* insertAfter(SpPolygonRingNode* a, const SpDoublePolyg3v_format& v)
{
    auto* node = new SpPolygonRingNode(v);
    node->next = a->next;
    a->next = node;
    return node;
}

// The vertex at p on the edge from a to a.next, its normal blended towards the nearer end.
SpDoublePolyg3v_format vertexOnEdge(const SpPolygonRingNode* a, const double* p)
{
    const SpDoublePolyg3v_format& v1 = a->vertex;
    const SpDoublePolyg3v_format& v2 = a->next->vertex;
    SpDoublePolyg3v_format v;
    v.x = p[0], v.y = p[1], v.z = p[2];
    const double d1 = pm_vector__distance(point(v1), p);
    const double d2 = pm_vector__distance(point(v2), p);
    if (d1 + d2 > 0.0) {
        sp_vector__combine(normal(v1), d2 / (d1 + d2), normal(v2), d1 / (d1 + d2), &v.nx);
        pm_vector__normalize(&v.nx);
    } else {
        pm_vector__copy(normal(v1), &v.nx);
    }
    return v;
}

} // namespace

void SpDoublePolyg3v_format::print() const
{
    std::printf(" x,y,z %f,%f,%f ... nx,ny,nz %f,%f,%f\n", x, y, z, nx, ny, nz);
}

void SpPolygonRingNode::deleteChain(SpPolygonRingNode* first)
{
    SpPolygonRingNode* p = first;
    while (p != nullptr) {
        SpPolygonRingNode* next = p->next;
        delete p;
        p = next == first ? nullptr : next;
    }
}

SpPolygonRingNode* sp_polygon__ring_of(const SpDoublePolyg3v& p)
{
    SpPolygonRingNode* first = nullptr;
    SpPolygonRingNode* last = nullptr;
    for (int i = 0; i < p.n(); ++i) {
        auto* node = new SpPolygonRingNode(p.clist()[i]);
        if (first == nullptr) {
            first = node;
        } else {
            last->next = node;
        }
        last = node;
    }
    if (last != nullptr)
        last->next = first;
    return first;
}

double sp_polygon__turn(const SpDoublePolyg3v_format& a, const SpDoublePolyg3v_format& b,
                        const SpDoublePolyg3v_format& c)
{
    double u[3], w[3], x[3];
    pm_vector__subtract(point(b), point(a), u);
    pm_vector__subtract(point(c), point(b), w);
    pm_vector__normalize(u);
    pm_vector__normalize(w);
    pm_vector__cross_product(u, w, x);
    return pm_vector__dot_product(x, normal(b));
}

void SpDoublePolyg3v::setVertex(int n, const SpDoublePolyg3v_format* v)
{
    delete[] vertices;
    vertices = nullptr;
    count = 0;
    if (n < 1 || v == nullptr)
        return;
    vertices = new SpDoublePolyg3v_format[n];
    count = n;
    std::copy(v, v + n, vertices);
}

SpDoublePolyg3v_list* SpDoublePolyg3v::convexPieces() const
{
    if (count < 1)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        const SpDoublePolyg3v_format& p = vertices[(i + count - 1) % count];
        const SpDoublePolyg3v_format& r = vertices[(i + 1) % count];
        if (sp_polygon__turn(p, vertices[i], r) < 0.0)
            return splitRing(sp_polygon__ring_of(*this));
    }
    auto* e = new SpDoublePolyg3v_list;
    e->polygonData().setVertex(count, vertices);
    return e;
}

namespace {

// The vertices of a ring (closed or ending in a null next), in order.
std::vector<SpDoublePolyg3v_format> ringVertices(SpPolygonRingNode* ring)
{
    std::vector<SpDoublePolyg3v_format> v;
    for (SpPolygonRingNode* p = ring; p != nullptr; p = p->next == ring ? nullptr : p->next)
        v.push_back(p->vertex);
    return v;
}

// Newell's vector of a polygon: its normal times twice its area.
void newell(const SpDoublePolyg3v_format* v, int n, double* out)
{
    out[0] = out[1] = out[2] = 0.0;
    for (int i = 0; i < n; ++i) {
        const SpDoublePolyg3v_format& p = v[i];
        const SpDoublePolyg3v_format& q = v[(i + 1) % n];
        out[0] += (p.y - q.y) * (p.z + q.z);
        out[1] += (p.z - q.z) * (p.x + q.x);
        out[2] += (p.x - q.x) * (p.y + q.y);
    }
}

// True when the pieces cover the polygon once: their areas, each taken the way the polygon
// turns, add up to its area and none of them turns against it.
bool coversOnce(const SpDoublePolyg3v_list* pieces, const std::vector<SpDoublePolyg3v_format>& polygon)
{
    double whole[3];
    newell(polygon.data(), static_cast<int>(polygon.size()), whole);
    const double length = pm_vector__length(whole);
    if (!(length > kNoAreaMm2))
        return true; // nothing to measure against
    double sum = 0.0;
    for (const SpDoublePolyg3v_list* e = pieces; e != nullptr; e = e->next()) {
        double part[3];
        newell(e->polygonData().clist(), e->polygonData().n(), part);
        const double along = pm_vector__dot_product(part, whole) / length;
        if (along < -kAgainstShare * length)
            return false;
        sum += pm_vector__length(part);
    }
    return std::fabs(sum - length) <= kCoverShare * length;
}

// The polygon cut into triangles by clipping ears in the plane of its Newell vector; each
// triangle keeps the polygon's turn and its vertex records.
SpDoublePolyg3v_list* earTriangles(const std::vector<SpDoublePolyg3v_format>& polygon)
{
    const int n = static_cast<int>(polygon.size());
    if (n < 3)
        return nullptr;
    double z[3];
    newell(polygon.data(), n, z);
    if (!(pm_vector__length(z) > 0.0))
        return nullptr;
    pm_vector__normalize(z);
    double x[3] = {1.0, 0.0, 0.0};
    if (std::fabs(z[0]) > 0.9)
        x[0] = 0.0, x[1] = 1.0;
    double y[3];
    pm_vector__cross_product(z, x, y);
    pm_vector__normalize(y);
    pm_vector__cross_product(y, z, x);
    std::vector<std::array<double, 2>> uv(n);
    for (int i = 0; i < n; ++i) {
        const double* p = point(polygon[i]);
        uv[i] = {pm_vector__dot_product(p, x), pm_vector__dot_product(p, y)};
    }
    auto turn = [&](int a, int b, int c) {
        return (uv[b][0] - uv[a][0]) * (uv[c][1] - uv[b][1]) - (uv[b][1] - uv[a][1]) * (uv[c][0] - uv[b][0]);
    };
    auto inside = [&](int p, int a, int b, int c) {
        // Strictly inside the triangle; a point on a corner (a bridge's twin) is not.
        for (int k : {a, b, c}) {
            if (uv[p][0] == uv[k][0] && uv[p][1] == uv[k][1])
                return false; // EXACT: twin vertex
        }
        return turn(a, b, p) > 0.0 && turn(b, c, p) > 0.0 && turn(c, a, p) > 0.0;
    };
    std::vector<int> left(n);
    for (int i = 0; i < n; ++i)
        left[i] = i;
    SpDoublePolyg3v_list* result = nullptr;
    SpDoublePolyg3v_list* tail = nullptr;
    std::vector<SpDoublePolyg3v_format> work;
    while (left.size() > 3) {
        const int m = static_cast<int>(left.size());
        int ear = -1;
        double best = -1e300;
        int fallback = 0;
        for (int i = 0; i < m && ear < 0; ++i) {
            const int a = left[(i + m - 1) % m], b = left[i], c = left[(i + 1) % m];
            const double t = turn(a, b, c);
            if (t > best)
                best = t, fallback = i;
            if (!(t > 0.0))
                continue;
            bool blocked = false;
            for (int k = 0; k < m && !blocked; ++k) {
                const int q = left[k];
                if (q != a && q != b && q != c)
                    blocked = inside(q, a, b, c);
            }
            if (!blocked)
                ear = i;
        }
        if (ear < 0)
            ear = fallback; // no clean ear (a degenerate ring): cut the most convex corner
        const int a = left[(ear + m - 1) % m], b = left[ear], c = left[(ear + 1) % m];
        if (turn(a, b, c) > 0.0) {
            const SpDoublePolyg3v_format tri[3] = {polygon[a], polygon[b], polygon[c]};
            auto* e = new SpDoublePolyg3v_list;
            e->polygonData().setVertex(3, tri);
            append(result, tail, e);
        }
        left.erase(left.begin() + ear);
    }
    if (turn(left[0], left[1], left[2]) > 0.0) {
        const SpDoublePolyg3v_format tri[3] = {polygon[left[0]], polygon[left[1]], polygon[left[2]]};
        auto* e = new SpDoublePolyg3v_list;
        e->polygonData().setVertex(3, tri);
        append(result, tail, e);
    }
    return result;
}

// Cuts a ring into convex pieces along diagonals (the ring's nodes are used up).
SpDoublePolyg3v_list* cutRing(SpPolygonRingNode* ring);

} // namespace

SpDoublePolyg3v_list* SpDoublePolyg3v::splitRing(SpPolygonRingNode* ring)
{
    if (ring == nullptr)
        return nullptr;
    // The diagonal cuts can leave overlapping pieces on long thin loops; then the ring is cut
    // into triangles instead.
    const std::vector<SpDoublePolyg3v_format> polygon = ringVertices(ring);
    SpDoublePolyg3v_list* pieces = cutRing(ring);
    if (coversOnce(pieces, polygon))
        return pieces;
    SpDoublePolyg3v_list::deleteList(pieces);
    return earTriangles(polygon);
}

namespace {

SpDoublePolyg3v_list* cutRing(SpPolygonRingNode* ring)
{
    SpPolygonRingNode* last = ring;
    int s = 1;
    while (last->next != nullptr && last->next != ring) {
        last = last->next;
        ++s;
    }
    last->next = ring;
    SpPolygonRingNode* head = ring;
    std::vector<SpDoublePolyg3v_format> work;
    work.reserve(s);
    SpDoublePolyg3v_list* result = nullptr;
    SpDoublePolyg3v_list* tail = nullptr;

    bool cut = true;
    while (cut && s > 3) {
        cut = false;
        SpPolygonRingNode* p = head;
        while (p->next != head)
            p = p->next; // predecessor of head
        SpPolygonRingNode* c = head;
        for (int step = 0; step < s && !cut; ++step, p = c, c = c->next) {
            if (!(sp_polygon__turn(p->vertex, c->vertex, c->next->vertex) < 0.0))
                continue;
            // d: the last node before the first convex turn after c.
            SpPolygonRingNode* d = nullptr;
            SpPolygonRingNode* q = c;
            SpPolygonRingNode* qp = p;
            for (int k = 0; k < s; ++k) {
                SpPolygonRingNode* qn = q->next;
                if (sp_polygon__turn(qp->vertex, q->vertex, qn->vertex) > 0.0) {
                    d = qp;
                    break;
                }
                qp = q;
                q = qn;
            }
            if (d == nullptr) {
                step = s; // no convex node: the ring cannot be split
                break;
            }
            SpPolygonRingNode* dPrev = d;
            while (dPrev->next != d)
                dPrev = dPrev->next;
            // Candidates from d + 2 up to the node two before d.
            SpPolygonRingNode* f = nullptr;
            for (SpPolygonRingNode* g = d->next->next; g != dPrev && g != d; g = g->next) {
                double u[3], w[3], x[3];
                pm_vector__subtract(point(d->next->vertex), point(d->vertex), u);
                pm_vector__subtract(point(g->vertex), point(d->vertex), w);
                pm_vector__normalize(u);
                pm_vector__normalize(w);
                pm_vector__cross_product(u, w, x);
                if (pm_vector__dot_product(x, normal(d->vertex)) <= 0.0)
                    continue;
                bool crossed = false;
                for (SpPolygonRingNode* e = g->next; e->next != d && !crossed; e = e->next) {
                    double a[3], b[3];
                    if (sp_segment__closest_points(point(d->vertex), point(g->vertex), point(e->vertex),
                                                   point(e->next->vertex), a, b) == 1 &&
                        pm_vector__distance(a, point(d->vertex)) > kDiagonalEndTol &&
                        pm_vector__distance(a, point(g->vertex)) > kDiagonalEndTol) {
                        crossed = true;
                    }
                }
                if (!crossed) {
                    f = g;
                    break;
                }
            }
            if (f == nullptr)
                continue; // try the next concave node
            SpDoublePolyg3v_list* piece = pieceOf(d, f, work);
            int removed = 0;
            for (SpPolygonRingNode* m = d->next; m != f;) {
                SpPolygonRingNode* next = m->next;
                delete m;
                m = next;
                ++removed;
            }
            d->next = f;
            head = d;
            s -= removed;
            if (piece->polygonData().n() > 3) {
                SpDoublePolyg3v_list* pieces = piece->polygonData().convexPieces();
                delete piece;
                piece = pieces;
            }
            append(result, tail, piece);
            cut = true;
        }
    }
    if (s > 2) {
        SpPolygonRingNode* end = head;
        while (end->next != head)
            end = end->next;
        append(result, tail, pieceOf(head, end, work));
    }
    SpPolygonRingNode::deleteChain(head);
    return result;
}

} // namespace

void SpDoublePolyg3v_list::deleteList(SpDoublePolyg3v_list* head)
{
    while (head != nullptr) {
        SpDoublePolyg3v_list* next = head->following;
        delete head;
        head = next;
    }
}

SpDoublePolyg3v_list* SpDoublePolyg3v_list::convexPieces() const
{
    SpDoublePolyg3v_list* result = nullptr;
    SpDoublePolyg3v_list* tail = nullptr;
    const SpDoublePolyg3v_list* e = this;
    while (e != nullptr) {
        append(result, tail, e->groupPieces());
        // Skip to the element after the group's last loop.
        while (e != nullptr && e->moreLoops == 1)
            e = e->following;
        if (e != nullptr)
            e = e->following;
    }
    return result;
}

SpDoublePolyg3v_list* SpDoublePolyg3v_list::groupPieces() const
{
    if (moreLoops == 0)
        return polygon.convexPieces();
    SpPolygonRing outer;
    SpPolygonRing* tailRing = &outer;
    for (const SpDoublePolyg3v_list* e = this; e != nullptr; e = e->following) {
        SpPolygonRingNode* nodes = sp_polygon__ring_of(e->polygon);
        if (nodes != nullptr) {
            if (outer.first == nullptr) {
                outer.first = nodes;
                outer.count = e->polygon.n();
            } else {
                auto* hole = new SpPolygonRing;
                hole->first = nodes;
                hole->count = e->polygon.n();
                tailRing->next = hole;
                tailRing = hole;
            }
        }
        if (e->moreLoops == 0)
            break;
    }
    if (outer.first == nullptr)
        return nullptr;
    outer.mergeHoles();
    // Holes that could not be merged give no polygons.
    for (SpPolygonRing* h = outer.next; h != nullptr;) {
        SpPolygonRing* next = h->next;
        SpPolygonRingNode::deleteChain(h->first);
        delete h;
        h = next;
    }
    outer.next = nullptr;
    return SpDoublePolyg3v::splitRing(outer.first);
}

SpPolyg3v_list* SpDoublePolyg3v_list::displayList() const
{
    SpPolyg3v_list* head = nullptr;
    SpPolyg3v_list* tail = nullptr;
    SpAllocCtrl& pool = sp_values__polygon_pool();
    for (const SpDoublePolyg3v_list* e = this; e != nullptr; e = e->following) {
        const int n = e->polygon.n();
        auto* block = static_cast<float(*)[6]>(pool.sp_alloc(static_cast<int>(sizeof(float[6])) * std::max(n, 1)));
        const SpDoublePolyg3v_format* v = e->polygon.clist();
        for (int i = 0; i < n; ++i) {
            const double src[6] = {v[i].x, v[i].y, v[i].z, v[i].nx, v[i].ny, v[i].nz};
            for (int k = 0; k < 6; ++k)
                block[i][k] = static_cast<float>(src[k]);
        }
        auto* element = new SpPolyg3v_list;
        element->polygonData().setVertex(n, block);
        pool.sp_free(block);
        if (head == nullptr) {
            head = element;
        } else {
            tail->link(element);
        }
        tail = element;
    }
    return head;
}

int SpPolygonRing::closestApproach(const SpPolygonRing* hole, Approach& out) const
{
    bool found = false;
    auto keep = [&](double d) {
        if (found && !(d < out.distance))
            return false;
        found = true;
        out.distance = d;
        return true;
    };
    // Vertex against vertex.
    SpPolygonRingNode* v = first;
    for (int i = 0; i < count; ++i, v = v->next) {
        SpPolygonRingNode* h = hole->first;
        for (int j = 0; j < hole->count; ++j, h = h->next) {
            if (keep(pm_vector__distance(point(v->vertex), point(h->vertex)))) {
                out.outerNode = v, out.outerIsEdge = false;
                out.holeNode = h, out.holeIsEdge = false;
                pm_vector__copy(point(v->vertex), out.outerPoint);
                pm_vector__copy(point(h->vertex), out.holePoint);
            }
        }
    }
    // Hole edges against outer vertices, then outer edges against hole vertices.
    for (int pass = 0; pass < 2; ++pass) {
        const SpPolygonRing* edges = pass == 0 ? hole : this;
        const SpPolygonRing* verts = pass == 0 ? this : hole;
        SpPolygonRingNode* e = edges->first;
        for (int i = 0; i < edges->count; ++i, e = e->next) {
            SpPolygonRingNode* q = verts->first;
            for (int j = 0; j < verts->count; ++j, q = q->next) {
                double foot[3];
                if (sp_segment__nearest_point(point(e->vertex), point(e->next->vertex), point(q->vertex), found ? 1 : 0,
                                              out.distance, foot) != 1) {
                    continue;
                }
                if (!keep(pm_vector__distance(foot, point(q->vertex))))
                    continue;
                SpPolygonRingNode*& edgeNode = pass == 0 ? out.holeNode : out.outerNode;
                SpPolygonRingNode*& vertNode = pass == 0 ? out.outerNode : out.holeNode;
                edgeNode = e;
                vertNode = q;
                out.holeIsEdge = pass == 0;
                out.outerIsEdge = pass == 1;
                pm_vector__copy(foot, pass == 0 ? out.holePoint : out.outerPoint);
                pm_vector__copy(point(q->vertex), pass == 0 ? out.outerPoint : out.holePoint);
            }
        }
    }
    return found ? 1 : -1;
}

void SpPolygonRing::mergeHoles()
{
    for (;;) {
        SpPolygonRing* best = nullptr;
        SpPolygonRing* bestPrev = nullptr;
        Approach bestPair;
        SpPolygonRing* prev = this;
        for (SpPolygonRing* h = next; h != nullptr; prev = h, h = h->next) {
            Approach a;
            if (closestApproach(h, a) != 1)
                continue;
            if (best == nullptr || a.distance < bestPair.distance) {
                best = h;
                bestPrev = prev;
                bestPair = a;
            }
        }
        if (best == nullptr)
            return;
        SpPolygonRingNode* a = bestPair.outerNode;
        if (bestPair.outerIsEdge) {
            a = insertAfter(a, vertexOnEdge(a, bestPair.outerPoint));
            ++count;
        }
        SpPolygonRingNode* aDup = insertAfter(a, a->vertex);
        ++count;
        SpPolygonRingNode* b = bestPair.holeNode;
        if (bestPair.holeIsEdge) {
            b = insertAfter(b, vertexOnEdge(b, bestPair.holePoint));
            ++best->count;
        }
        SpPolygonRingNode* bDup = insertAfter(b, b->vertex);
        ++best->count;
        a->next = bDup;
        b->next = aDup;
        count += best->count;
        bestPrev->next = best->next;
        delete best;
    }
}

void sp_param__rotate_from(SpArrayD& values, double a, double b)
{
    if (b > a)
        return;
    const int n = values.arraySize();
    for (int i = 0; i < n; ++i) {
        if (values[i] > b && !(std::fabs(values[i] - b) < kSameParameter)) {
            std::rotate(values.data, values.data + i, values.data + n);
            return;
        }
    }
}
