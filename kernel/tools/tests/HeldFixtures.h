// Held entities for the curve tools' tests: a reference taken for the test's scope, flat lines
// and point checks in the z = 0 plane.
#pragma once

#include "kernel/model/PmLine.h"
#include "kernel/tools/tests/ToolFixtures.h"
#include "kernel/values/SpCoord3.h"

#include <gtest/gtest.h>

/// The object with one reference, released at the end of the scope.
template <class T> struct Held {
    explicit Held(T* t) : p(held(t)) { }
    ~Held() { p->unref(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
    T* p;
};

/// The line from (x0, y0) to (x1, y1) at z = 0.
inline Held<PmLine> line(double x0, double y0, double x1, double y1)
{
    return Held<PmLine>(new PmLine(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0)));
}

inline void expectPoint(const SpCoord3& got, double x, double y)
{
    EXPECT_NEAR(got.xcd(), x, 1e-9);
    EXPECT_NEAR(got.ycd(), y, 1e-9);
    EXPECT_NEAR(got.zcd(), 0.0, 1e-9);
}
