// Closed-contour search among a milling document's curves. The tree is grown depth-first with
// an explicit stack, so long chains cannot exhaust the call stack, and every search stops at
// its node budget.
#include "kernel/milling/KQSearchContour.h"

#include "kernel/milling/KQWorkbay.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/SfDrawModel.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfPicture.h"
#include "kernel/numeric/KernelNotes.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpMat44.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

// One counter shared by all objects of the class. SearchContourEvolution sets it to zero before
// growing a tree, and CreateTreeEvolution keeps it equal to the size of its stack.
int KQSearchContour::evolutionDepth = 0;

namespace {

/// Geometry ids of the curve kinds the search follows.
bool isSearchedKind(int id)
{
    return id == 1 || id == 4 || id == 6 || id == 7;
}

const SpBezier* bezierOf(PmGeom* geometry)
{
    // Both the id and the cast must agree, so a null geometry or another kind yields null and
    // callers can use the result as the test for a Bezier curve.
    auto* bezier = geometry && geometry->geometryId() == 7 ? dynamic_cast<PmBezier*>(geometry) : nullptr;
    return bezier ? &bezier->bezierData() : nullptr;
}

bool sameEnds(const SpCoord3& a, const SpCoord3& b, const SpCoord3& s, const SpCoord3& e, double tol)
{
    return (a.equ(s, tol) && b.equ(e, tol)) || (a.equ(e, tol) && b.equ(s, tol));
}

/// Two curves lie on each other within tol: Bezier curves by their segments (either one against
/// the other), other curves by their end points in either direction and their middle points.
bool sameCurve(PmGeom* g, PmGeom* h, double tol)
{
    if (!g || !h)
        return false;
    if (g == h)
        return true;
    const SpBezier* bg = bezierOf(g);
    const SpBezier* bh = bezierOf(h);
    if (bg && bh)
        return bg->isSameBezier(*bh, tol) || bh->isSameBezier(*bg, tol);
    // The ends alone do not settle it: two half circles over the same chord share both ends, and
    // the middle points tell them apart. A Bezier curve paired with another kind is judged here
    // too.
    return sameEnds(g->startP(), g->endP(), h->startP(), h->endP(), tol) && g->middleP().equ(h->middleP(), tol);
}

/// The same curve data, run in either direction.
bool identicalCurve(PmGeom* g, PmGeom* h)
{
    const SpBezier* bg = bezierOf(g);
    const SpBezier* bh = bezierOf(h);
    if (bg && bh && bg->equ(*bh))
        return true;
    // Stricter than sameCurve about kinds: a line and a Bezier curve that cover the same points
    // are not identical here.
    if ((bg != nullptr) != (bh != nullptr) || (g && h && g->geometryId() != h->geometryId()))
        return false;
    return sameCurve(g, h, kPmPointTol);
}

/// The unit tangent of the curve at its start (atEnd false) or end, in the curve's own direction.
SpCoord3 tangentAt(PmGeom* curve, bool atEnd)
{
    SpCoord3 tangent;
    double t = atEnd ? curve->endParameter() : curve->startParameter();
    curve->tangentVector(t, tangent, 0);
    tangent.unit();
    return tangent;
}

} // namespace

/// The candidates' end points in cubes of the join distance: every end point that can join a
/// point lies in the 27 cubes around it.
class KQSearchContour::EndPointIndex {
public:
    explicit EndPointIndex(const std::vector<Candidate>& curves)
    {
        // Each candidate is entered once per end, under its position in the vector. The vector
        // must therefore keep its order for as long as the index is used.
        for (std::size_t i = 0; i < curves.size(); ++i) {
            enter(curves[i].a, static_cast<int>(i));
            enter(curves[i].b, static_cast<int>(i));
        }
    }

    /// Indices of the candidates with an end point that may join p, ascending, each once.
    std::vector<int> near(const SpCoord3& p) const
    {
        std::vector<int> found;
        Cell centre;
        if (!cellOf(p, centre))
            return found;
        // The cube side equals the join distance, so two points that join differ by at most one
        // cell per axis. For example, x = 0.00095 lies in cell 0 and x = 0.00105 in cell 1, though
        // they are 0.0001 apart; looking in the centre cell alone would miss that join.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find(Cell{centre.x + dx, centre.y + dy, centre.z + dz});
                    if (it != cells_.end())
                        found.insert(found.end(), it->second.begin(), it->second.end());
                }
        // A candidate with both ends nearby turns up twice. Sorting brings the duplicates together
        // for unique and also restores the order of the candidate list.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

private:
    struct Cell {
        std::int64_t x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const
        {
            // Unsigned arithmetic makes overflow wrap in a defined way. Different cells may share
            // a hash value; operator== then separates them.
            std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<std::uint64_t>(c.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
            h ^= static_cast<std::uint64_t>(c.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
            return static_cast<std::size_t>(h);
        }
    };

    /// False for a point no cube can hold (not finite, or beyond any drawing's size).
    static bool cellOf(const SpCoord3& p, Cell& cell)
    {
        // Keeps the casts below in range: 1e12 divided by 0.001 is 1e15, well inside a 64-bit
        // integer. The negated comparison also rejects NaN, for which a plain >= test would be
        // false.
        constexpr double kLimit = 1e12;
        const double v[3] = {p.xcd(), p.ycd(), p.zcd()};
        for (double x : v)
            if (!(std::fabs(x) < kLimit))
                return false;
        // Rounding must go down, not toward zero: floor puts -0.0005 in cell -1 and 0.0005 in cell
        // 0, whereas a bare cast would put both in cell 0 and make that cell twice as wide.
        cell = Cell{static_cast<std::int64_t>(std::floor(v[0] / kJoinDistance)),
                    static_cast<std::int64_t>(std::floor(v[1] / kJoinDistance)),
                    static_cast<std::int64_t>(std::floor(v[2] / kJoinDistance))};
        return true;
    }

    void enter(const SpCoord3& p, int i)
    {
        Cell cell;
        // An end that fits no cell is left out, but the candidate can still be found through its
        // other end.
        if (cellOf(p, cell))
            cells_[cell].push_back(i);
    }

    std::unordered_map<Cell, std::vector<int>, CellHash> cells_;
};

KQSearchContour::~KQSearchContour()
{
    releaseTree();
}

void KQSearchContour::releaseTree()
{
    // Nodes wait in a vector instead of being deleted recursively, so a long chain costs heap and
    // not call stack.
    std::vector<KQSearchContourTree*> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        KQSearchContourTree* node = pending.back();
        pending.pop_back();
        // The children have to be copied out before the delete, since the node holds the only list
        // of them.
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        delete node;
    }
    root = nullptr;
    // The results point into the tree just deleted, so they go with it.
    results.clear();
    contourCount = 0;
}

int KQSearchContour::Clear()
{
    releaseTree();
    return 0;
}

void KQSearchContour::reportBudget() const
{
    kernelNotes().add(platform::formatC("contour search: node budget of %d reached, %d contours found so far",
                                        nodeBudget, contourCount));
}

PmGeom* KQSearchContour::curveOf(SfPicture* picture) const
{
    SfEntity* entity = document ? document->GetEntity(picture->entityNo()) : nullptr;
    if (entity && entity->geometry())
        return entity->geometry();
    return picture->calcGeom();
}

KQSearchContourTree* KQSearchContour::newRoot(SfPicture* start)
{
    releaseTree();
    budgetReached = false;
    // The root counts against the node budget.
    nodesMade = 1;
    root = new KQSearchContourTree;
    root->picture = start;
    if (PmGeom* curve = curveOf(start)) {
        root->start = curve->startP();
        root->end = curve->endP();
    }
    return root;
}

int KQSearchContour::BackTraceTree(KQSearchContourTree* node, SfPicture* picture)
{
    // Walks from the node up to the root, which is recognised by its null parent. CreateTree uses
    // it to keep a picture from appearing twice in one chain, which also bounds the length of a
    // chain.
    for (; node; node = node->parent)
        if (node->picture == picture)
            return node->parent ? 2 : 1;
    return 0;
}

bool KQSearchContour::LoopCheck(KQSearchContourTree* node)
{
    // Closing is decided by the equality of SpCoord3, not by kJoinDistance as joins between
    // neighbours are.
    return root && node->end == root->start;
}

void KQSearchContour::AddResult(KQSearchContourTree* node)
{
    results.push_back(node);
    ++contourCount;
}

KQSearchContourTree* KQSearchContour::addChild(KQSearchContourTree* node, const Candidate& c, bool reversed,
                                               int sourceIndex)
{
    // The budget is reported once per search, on the first refusal. Contours already recorded stay
    // valid.
    if (nodesMade >= nodeBudget) {
        if (!budgetReached)
            reportBudget();
        budgetReached = true;
        return nullptr;
    }
    ++nodesMade;
    auto* child = new KQSearchContourTree;
    child->parent = node;
    child->picture = c.picture;
    child->sourceIndex = sourceIndex;
    child->reversed = reversed ? 1 : 0;
    // The ends are stored in chain direction. If the node ends at (5,0,0) and the candidate runs
    // from a = (10,0,0) to b = (5,0,0), the child is reversed, starts at (5,0,0) and ends at
    // (10,0,0).
    child->start = reversed ? c.b : c.a;
    child->end = reversed ? c.a : c.b;
    node->children.push_back(child);
    ++node->childCount;
    // A closing child is recorded at once. Both tree builders then leave it off their stacks, so a
    // chain ends at its first return to the start.
    if (LoopCheck(child)) {
        child->closed = 1;
        AddResult(child);
    }
    return child;
}

bool KQSearchContour::repeatsCurve(KQSearchContourTree* node, const Candidate& c) const
{
    // The cheap test of the ends comes first and spares most candidates the comparison of curve
    // data. Checking the children as well keeps a curve drawn twice from opening two equal
    // branches.
    auto repeats = [&](const KQSearchContourTree* other) {
        return sameEnds(c.a, c.b, other->start, other->end, kPmPointTol) &&
               identicalCurve(c.curve, curveOf(other->picture));
    };
    if (repeats(node))
        return true;
    for (const KQSearchContourTree* child : node->children)
        if (repeats(child))
            return true;
    return false;
}

int KQSearchContour::joinOf(const KQSearchContourTree* node, const Candidate& c)
{
    // The far end is tested first, so a curve short enough for both ends to lie within the
    // distance is taken reversed. The limit is strict: ends exactly 0.001 apart do not join.
    if (node->end.distance(c.b) < kJoinDistance)
        return 2;
    if (node->end.distance(c.a) < kJoinDistance)
        return 1;
    return 0;
}

bool KQSearchContour::turnsBack(const KQSearchContourTree* node, const Candidate& c, bool reversed) const
{
    // Both tangents in chain direction: the node's arriving at the join, the candidate's
    // leaving it. A candidate that doubles back along the node leaves opposite to the arrival.
    PmGeom* nodeCurve = curveOf(node->picture);
    if (!nodeCurve)
        return false;
    // A node run forward arrives at its curve's end; a reversed one arrives at the curve's start,
    // against the curve's own tangent, hence the sign change.
    SpCoord3 arriving = tangentAt(nodeCurve, node->reversed == 0);
    if (node->reversed)
        arriving *= -1.0;
    // Mirrors the step above: a reversed candidate leaves from its own end, against its tangent.
    SpCoord3 leaving = tangentAt(c.curve, reversed);
    if (reversed)
        leaving *= -1.0;
    if (arriving.length() == 0.0 || leaving.length() == 0.0) // EXACT: a curve without tangent
        return false;
    // With arriving (1,0,0) and leaving (-1,0,0) the angle is pi, the difference 0, and the join
    // is refused. At a right-angled corner the difference is about 1.57, so it passes.
    return std::fabs(arriving.vector_angle(leaving) - SpAngle::kPi) < kTurnBackAngle;
}

// Plain search -------------------------------------------------------------------------------

int KQSearchContour::SearchContour(KQWorkbay* doc, SfPicture* start)
{
    // Must be set before newRoot, which reads the start curve through curveOf and so through the
    // document.
    document = doc;
    contourCount = 0;
    if (!start) {
        releaseTree();
        return 0;
    }
    KQSearchContourTree* top = newRoot(start);
    // A start curve that is closed in itself is the whole contour, and no other curve is looked
    // at.
    if (top->start == top->end) {
        AddResult(top);
        return contourCount;
    }
    SfDrawModel* display = doc ? doc->GetDisplayList() : nullptr;
    if (display)
        CreateTree(display->modelList(), top);
    return contourCount;
}

int KQSearchContour::CreateTree(PmList* pictures, KQSearchContourTree* from)
{
    // What does not depend on the node is judged once per picture; the pictures are then found
    // by their end points, so a node looks only at the few whose ends can join it. The children
    // still come in list order, as a walk over the whole list would make them.
    std::vector<Candidate> curves;
    for (SfPicture* picture : pmListItems<SfPicture>(pictures)) {
        if (!picture->visible() || picture->entityNo() == 0 || !isSearchedKind(picture->entityId()))
            continue;
        Candidate c;
        c.picture = picture;
        c.curve = curveOf(picture);
        if (!c.curve)
            continue;
        c.a = c.curve->startP();
        c.b = c.curve->endP();
        // A closed curve would bring the chain back to the point where it joined, so it cannot
        // carry a chain further.
        if (c.a == c.b)
            continue;
        curves.push_back(c);
    }
    const EndPointIndex index(curves);

    struct Frame {
        KQSearchContourTree* node;
        std::vector<int> near;
        std::size_t next;
    };
    std::vector<Frame> stack;
    stack.push_back({from, index.near(from->end), 0});
    while (!stack.empty()) {
        // This reference dies when the push at the end of the loop reallocates the stack. The node
        // pointer is copied out for that reason, and the candidate refers to the curves vector,
        // which no longer changes.
        Frame& frame = stack.back();
        if (frame.next == frame.near.size()) {
            stack.pop_back();
            continue;
        }
        KQSearchContourTree* node = frame.node;
        // The position advances before the tests, so each continue below moves on to the next
        // candidate.
        const Candidate& c = curves[static_cast<std::size_t>(frame.near[frame.next++])];
        if (BackTraceTree(node, c.picture) != 0)
            continue;
        if (repeatsCurve(node, c))
            continue;
        // The index only narrows the choice: points in neighbouring cells can be farther apart
        // than the join distance, so the real distance is measured here.
        const int join = joinOf(node, c);
        if (join == 0)
            continue;
        // Uses the wider kSameCurve tolerance, where repeatsCurve above compares within
        // kPmPointTol, and so catches a near copy lying on the node's curve.
        if (sameCurve(curveOf(node->picture), c.curve, kSameCurve))
            continue;
        if (turnsBack(node, c, join == 2))
            continue;
        KQSearchContourTree* child = addChild(node, c, join == 2, 0);
        // A null child means the budget is spent, which ends the whole search and not just this
        // branch.
        if (!child)
            break;
        if (!child->closed)
            stack.push_back({child, index.near(child->end), 0});
    }
    return 0;
}

// Evolution search ---------------------------------------------------------------------------

int KQSearchContour::GetBezierCurve(PmGeom* geometry, SpBezier& curve)
{
    const int id = geometry ? geometry->geometryId() : -1;
    if (id == 7) {
        if (const SpBezier* data = bezierOf(geometry)) {
            curve = *data;
            return 0;
        }
        return -1;
    }
    // For these kinds the curve argument is left as the caller passed it.
    return (id == 1 || id == 4 || id == 6) ? 0 : -1;
}

int KQSearchContour::CreatePlanemappingCurve(PmList* pictures, SpMat44& mapping)
{
    const std::vector<SfPicture*> list = pmListItems<SfPicture>(pictures);
    if (list.empty())
        return 0;
    sources.resize(0);
    // Sized for the whole list, but only the first sourceCount elements are filled; loops over the
    // sources must stop at sourceCount.
    sources.resize(static_cast<int>(list.size()));
    sourceCount = 0;
    for (SfPicture* picture : list) {
        if (!picture->visible() || picture->entityNo() == 0 || !isSearchedKind(picture->entityId()))
            continue;
        SpBezier curve;
        GetBezierCurve(curveOf(picture), curve);
        curve.affineConvert(&mapping);
        // A reference, so the loop changes the curve itself. The values lie as x, y, z triples:
        // four control points take 12 values, and indices 2, 5, 8 and 11 are set to zero. This
        // must follow the mapping, because the z dropped is the one in the mapped system.
        SpArrayD& points = curve.controlPoint();
        for (int i = 2; i < points.arraySize(); i += 3)
            points[i] = 0.0;
        // Measured after flattening, so a curve that stands upright on the plane shrinks to
        // nothing and is dropped. The negated comparison also drops a length that is NaN.
        if (!(curve.length() >= kMinSourceLength))
            continue;
        sources[sourceCount].picture = picture;
        sources[sourceCount].curve = curve;
        ++sourceCount;
    }
    return sourceCount;
}

int KQSearchContour::SearchContourEvolution(KQWorkbay* doc, SpMat44& mapping, SfPicture* start)
{
    document = doc;
    contourCount = 0;
    if (!start) {
        releaseTree();
        return 0;
    }
    KQSearchContourTree* top = newRoot(start);
    if (top->start == top->end) {
        AddResult(top);
        return contourCount;
    }
    SfDrawModel* display = doc ? doc->GetDisplayList() : nullptr;
    if (!display || CreatePlanemappingCurve(display->modelList(), mapping) == 0)
        return 0;
    for (int i = 0; i < sourceCount; ++i) {
        if (sources[i].picture == start) {
            top->sourceIndex = i;
            break;
        }
    }
    evolutionDepth = 0;
    // The return value is not needed: when the search gives up, the contours recorded up to then
    // still count.
    CreateTreeEvolution(top);
    return contourCount;
}

int KQSearchContour::CreateTreeEvolution(KQSearchContourTree* from)
{
    struct Frame {
        KQSearchContourTree* node;
        int next;
    };
    // Each frame on the stack is one level of depth; a chain deeper than the number of source
    // curves gives up the whole search.
    if (++evolutionDepth > sourceCount) {
        --evolutionDepth;
        return -1;
    }
    std::vector<Frame> stack{{from, 0}};
    // Takes off one level per frame still stacked, so the counter returns to its value before the
    // call. A failed increment must be undone by the caller first, as the depth check below does.
    auto giveUp = [&] {
        evolutionDepth -= static_cast<int>(stack.size());
        return -1;
    };
    while (!stack.empty()) {
        if (stack.back().next == sourceCount) {
            stack.pop_back();
            --evolutionDepth;
            continue;
        }
        KQSearchContourTree* node = stack.back().node;
        const int i = stack.back().next++;
        // There is no end point index here: each node is tried against all the sources in order.
        const KQSearchContourSourceCurveElement& source = sources[i];
        SpCoord3 mappedStart, mappedEnd;
        source.curve.startPoint(mappedStart);
        source.curve.endPoint(mappedEnd);
        if (mappedStart == mappedEnd)
            continue;
        if (source.picture == node->picture)
            continue;
        // Joins and repeats are judged on the curves where they lie, as the chain's own points
        // are; the mapped curve only decides which curves take part.
        Candidate c;
        c.picture = source.picture;
        c.curve = curveOf(source.picture);
        if (!c.curve)
            continue;
        c.a = c.curve->startP();
        c.b = c.curve->endP();
        if (repeatsCurve(node, c))
            continue;
        const int join = joinOf(node, c);
        if (join == 0)
            continue;
        if (sameCurve(curveOf(node->picture), c.curve, kSameCurve))
            continue;
        KQSearchContourTree* child = addChild(node, c, join == 2, i);
        if (!child)
            return giveUp();
        if (child->closed)
            continue;
        if (++evolutionDepth > sourceCount) {
            --evolutionDepth;
            return giveUp();
        }
        stack.push_back({child, 0});
    }
    return 0;
}

// Results ------------------------------------------------------------------------------------

int KQSearchContour::GetContourEntityNo(int n, int& count, TpArray<int>& entities) const
{
    // Checked before the subtraction below, which is unsigned and would wrap for an n that is too
    // large.
    if (n < 0 || n >= contourCount || n >= static_cast<int>(results.size()))
        return -1;
    // Results are stored oldest first and numbered newest first: with three results, n = 0 reads
    // index 2 and n = 2 reads index 0.
    const KQSearchContourTree* closing = results[results.size() - 1 - static_cast<std::size_t>(n)];
    if (!closing)
        return -1;
    // A first walk up the parents counts the nodes so the array can be sized once; the second
    // fills it, which puts the closing curve first and the start curve last.
    int length = 0;
    for (const KQSearchContourTree* node = closing; node; node = node->parent)
        ++length;
    entities.resize(length);
    int k = 0;
    for (const KQSearchContourTree* node = closing; node; node = node->parent)
        entities[k++] = node->picture ? node->picture->entityNo() : 0;
    count = length;
    return 0;
}
