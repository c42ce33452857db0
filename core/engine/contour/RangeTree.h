// Private helper of the contour library: a bounding-box tree over the elements of one contour,
// built over index ranges (neighbours along a contour are neighbours in the plane, so no
// sorting is needed). It answers "does any element within a distance of this box pass a
// test?" while visiting only the elements near the box. A built tree answers queries from any
// number of threads at once.
#pragma once

#include "core/engine/contour/ContourTypes.h"

#include <algorithm>
#include <vector>

namespace contour {

class RangeTree {
public:
    void build(const std::vector<Box>& boxes);

    /// Calls test(i) for elements whose box lies within `reach` of `q` (box distance) until one
    /// returns true; returns whether one did.
    template <class Test> bool any(const Box& q, double reach, Test&& test) const
    {
        if (nodes_.empty())
            return false;
        Stack stack;
        const double reach2 = reach * reach;
        while (!stack.empty()) {
            const Node& node = nodes_[stack.pop()];
            if (BoxDist2(node.box, q) > reach2)
                continue;
            if (node.left < 0) {
                for (int i = node.lo; i < node.hi; ++i)
                    if (BoxDist2(boxes_[i], q) <= reach2 && test(i))
                        return true;
                continue;
            }
            stack.push(node.left);
            stack.push(node.left + 1);
        }
        return false;
    }

    /// The element with the smallest dist2(i) (the lowest index among equals), visiting only
    /// elements whose boxes could hold a nearer point; -1 when empty.
    template <class Dist2> int nearest(Pnt p, Dist2&& dist2) const
    {
        if (nodes_.empty())
            return -1;
        const Box at{p.x, p.x, p.y, p.y};
        double best = kHuge * kHuge;
        int bestIndex = -1;
        Stack stack;
        while (!stack.empty()) {
            const Node& node = nodes_[stack.pop()];
            if (BoxDist2(node.box, at) > best)
                continue;
            if (node.left < 0) {
                for (int i = node.lo; i < node.hi; ++i) {
                    if (BoxDist2(boxes_[i], at) > best)
                        continue;
                    double d = dist2(i);
                    if (d < best || (d == best && i < bestIndex)) { // EXACT: ties keep the earlier
                        best = d;
                        bestIndex = i;
                    }
                }
                continue;
            }
            // The nearer child is searched first, so that the bound tightens early.
            int a = node.left, b = node.left + 1;
            if (BoxDist2(nodes_[a].box, at) < BoxDist2(nodes_[b].box, at))
                std::swap(a, b);
            stack.push(a);
            stack.push(b);
        }
        return bestIndex;
    }

    /// Appends the elements whose boxes overlap (or touch) q, in no particular order.
    void overlapping(const Box& q, std::vector<int>& out) const
    {
        any(q, 0.0, [&](int i) {
            out.push_back(i);
            return false;
        });
    }

    /// The box of element i, as built.
    const Box& box(int i) const { return boxes_[static_cast<std::size_t>(i)]; }

    /// Appends the elements whose boxes the segment a-b may pass through.
    void alongSegment(Pnt a, Pnt b, std::vector<int>& out) const;

    static double BoxDist2(const Box& a, const Box& b)
    {
        double dx = b.xmin - a.xmax > a.xmin - b.xmax ? b.xmin - a.xmax : a.xmin - b.xmax;
        double dy = b.ymin - a.ymax > a.ymin - b.ymax ? b.ymin - a.ymax : a.ymin - b.ymax;
        dx = dx > 0.0 ? dx : 0.0;
        dy = dy > 0.0 ? dy : 0.0;
        return dx * dx + dy * dy;
    }

private:
    struct Node {
        Box box;
        int lo = 0, hi = 0;
        int left = -1; // children at left and left + 1; -1 for a leaf
    };
    /// The nodes still to visit, the root first. The tree halves its ranges, so a walk that
    /// takes one node and gives back its two children holds at most its depth plus one: 64
    /// serve any count of elements an int can hold.
    struct Stack {
        int nodes[64];
        int count = 1;
        Stack() { nodes[0] = 0; }
        bool empty() const { return count == 0; }
        int pop() { return nodes[--count]; }
        void push(int node) { nodes[count++] = node; }
    };
    std::vector<Box> boxes_;
    std::vector<Node> nodes_;
};

} // namespace contour
