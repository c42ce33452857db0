// Curves and helpers shared by the Bezier entity's tests.
#pragma once

#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/values/SpBezPatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace bezier_fixtures {

// Holds one reference for the test's lifetime, so an unreferenced result is freed at the end.
template <class T> struct Owned {
    explicit Owned(T* p) : ptr(p)
    {
        if (ptr != nullptr)
            ptr->ref();
    }
    ~Owned()
    {
        if (ptr != nullptr)
            ptr->unref();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return ptr; }
    T* get() const { return ptr; }
    T* ptr;
};

// Cubic segments at evenly spaced knots.
inline PmBezier* cubic(const std::vector<double>& pts, int type = 0)
{
    const int segments = static_cast<int>(pts.size() / 12);
    std::vector<double> knots(segments + 1);
    for (int i = 0; i <= segments; ++i)
        knots[i] = static_cast<double>(i) / segments;
    return new PmBezier(4, segments, knots.data(), pts.data(), type);
}

// A cubic along the x axis from 0 to 10 whose speed is uneven: parameters are not lengths.
inline PmBezier* unevenLine()
{
    return cubic({0, 0, 0, 1, 0, 0, 2, 0, 0, 10, 0, 0});
}

// Two cubic segments: an S from (0, 0, 0) to (12, 0, 2), y = 12 s (1 - s) over x = 6 s on its
// first half and the mirror image on its second.
inline PmBezier* sCurve()
{
    return cubic({0, 0, 0, 2, 4, 0, 4, 4, 1, 6, 0, 1, 6, 0, 1, 8, -4, 1, 10, -4, 2, 12, 0, 2});
}

// Four cubic quarter arcs of the circle of radius r about (cx, cy), counter-clockwise from
// (cx + r, cy).
inline PmBezier* circle(double r, double cx = 0.0, double cy = 0.0, int type = 1)
{
    const double k = 0.5522847498 * r;
    return cubic({cx + r, cy,     0, cx + r, cy + k, 0, cx + k, cy + r, 0, cx,     cy + r, 0, //
                  cx,     cy + r, 0, cx - k, cy + r, 0, cx - r, cy + k, 0, cx - r, cy,     0, //
                  cx - r, cy,     0, cx - r, cy - k, 0, cx - k, cy - r, 0, cx,     cy - r, 0, //
                  cx,     cy - r, 0, cx + k, cy - r, 0, cx + r, cy - k, 0, cx + r, cy,     0},
                 type);
}

template <class T> std::vector<T*> itemsOf(PmList* list)
{
    return pmListItems<T>(list);
}

inline std::vector<SpCoord3> pointsOf(PmList* list)
{
    std::vector<SpCoord3> out;
    for (PmPoint* p : itemsOf<PmPoint>(list))
        out.push_back(p->pointData());
    return out;
}

// The flat patch z = 0 over [0, 10] x [0, 10] with u along x and w along y.
inline SpBezPatch flatSquare()
{
    const double pts[12] = {0, 0, 0, 0, 10, 0, 10, 0, 0, 10, 10, 0};
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    const double knots[2] = {0.0, 1.0};
    SpBezPatch patch;
    EXPECT_EQ(patch.initialize(type, navel, 2, 2, pts, 1, 1, knots, knots), 0);
    return patch;
}

} // namespace bezier_fixtures
