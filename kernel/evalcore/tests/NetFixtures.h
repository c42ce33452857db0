// Small nets shared by the refiner, intersection and patch-set tests.
#pragma once

#include "kernel/evalcore/PmBezierPatch.h"

#include <cmath>
#include <vector>

// Bicubic net over the unit square (x = u, y = w) with the four inner points raised by h.
struct Bump {
    double p[48];
    explicit Bump(double h)
    {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double* q = p + 3 * (4 * i + j);
                q[0] = i / 3.0;
                q[1] = j / 3.0;
                q[2] = (i == 1 || i == 2) && (j == 1 || j == 2) ? h : 0.0;
            }
        }
    }
};

// Cubic with equally spaced control points from a to b.
struct Straight {
    double p[12];
    Straight(const double* a, const double* b)
    {
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 3; ++k)
                p[3 * i + k] = a[k] + (b[k] - a[k]) * i / 3.0;
        }
    }
};

// A wavy bicubic net (x = 3u, y = 3w) and the 2 x 2 set cut from it at u = w = 0.5, patch
// (i, j) at i * 2 + j.
struct BicubicQuarters {
    double net[48];
    std::vector<double> set;
    BicubicQuarters()
    {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                net[3 * (4 * r + c)] = r;
                net[3 * (4 * r + c) + 1] = c;
                net[3 * (4 * r + c) + 2] = std::sin(r + 2.0 * c) * 0.7;
            }
        }
        double low[48], high[48], q[4][48];
        pm_bezier_patch__split_u(net, 4, 4, 0.5, low, high);
        pm_bezier_patch__split_w(low, 4, 4, 0.5, q[0], q[1]);
        pm_bezier_patch__split_w(high, 4, 4, 0.5, q[2], q[3]);
        for (const auto& p : q)
            set.insert(set.end(), p, p + 48);
    }
};
