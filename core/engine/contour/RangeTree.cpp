// Bounding-box tree over index ranges (see the header).
#include "core/engine/contour/RangeTree.h"

namespace contour {

namespace {
constexpr int kLeafSize = 8;
} // namespace

void RangeTree::build(const std::vector<Box>& boxes)
{
    boxes_ = boxes;
    nodes_.clear();
    if (boxes_.empty())
        return;
    nodes_.reserve(2 * boxes_.size() / kLeafSize + 2);
    nodes_.emplace_back();
    nodes_[0].lo = 0;
    nodes_[0].hi = static_cast<int>(boxes_.size());
    // Breadth-first, so that the two children of a node sit side by side after it.
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
        const int lo = nodes_[k].lo, hi = nodes_[k].hi;
        if (hi - lo <= kLeafSize)
            continue;
        const int mid = (lo + hi) / 2;
        nodes_[k].left = static_cast<int>(nodes_.size());
        Node l, r;
        l.lo = lo;
        l.hi = mid;
        r.lo = mid;
        r.hi = hi;
        nodes_.push_back(l);
        nodes_.push_back(r);
    }
    // Boxes bottom-up: leaves from their elements, inner nodes from their two children.
    for (std::size_t k = nodes_.size(); k-- > 0;) {
        Node& node = nodes_[k];
        Box b;
        auto take = [&b](const Box& x) {
            b.xmin = std::min(b.xmin, x.xmin);
            b.xmax = std::max(b.xmax, x.xmax);
            b.ymin = std::min(b.ymin, x.ymin);
            b.ymax = std::max(b.ymax, x.ymax);
        };
        if (node.left < 0) {
            for (int i = node.lo; i < node.hi; ++i)
                take(boxes_[i]);
        } else {
            take(nodes_[node.left].box);
            take(nodes_[node.left + 1].box);
        }
        node.box = b;
    }
}

namespace {

/// mm: the boxes a segment is tested against are grown by this, so that a segment that ends on
/// a box's side, or runs along it, meets it whatever way the slab division rounds.
constexpr double kBoxMarginMm = 1e-9;

// Whether segment a-b passes through box b (slab test, with a small margin).
bool SegmentMeetsBox(Pnt a, Pnt d, const Box& box)
{
    const double margin = kBoxMarginMm;
    double t0 = 0.0, t1 = 1.0;
    const double lo[2] = {box.xmin - margin, box.ymin - margin}, hi[2] = {box.xmax + margin, box.ymax + margin};
    const double o[2] = {a.x, a.y}, v[2] = {d.x, d.y};
    for (int k = 0; k < 2; ++k) {
        if (v[k] == 0.0) { // EXACT: parallel to this slab
            if (o[k] < lo[k] || o[k] > hi[k])
                return false;
            continue;
        }
        double ta = (lo[k] - o[k]) / v[k], tb = (hi[k] - o[k]) / v[k];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    return true;
}

} // namespace

void RangeTree::alongSegment(Pnt a, Pnt b, std::vector<int>& out) const
{
    if (nodes_.empty())
        return;
    const Pnt d = b - a;
    Stack stack;
    while (!stack.empty()) {
        const Node& node = nodes_[stack.pop()];
        if (!SegmentMeetsBox(a, d, node.box))
            continue;
        if (node.left < 0) {
            for (int i = node.lo; i < node.hi; ++i)
                if (SegmentMeetsBox(a, d, boxes_[i]))
                    out.push_back(i);
            continue;
        }
        stack.push(node.left);
        stack.push(node.left + 1);
    }
}

} // namespace contour
