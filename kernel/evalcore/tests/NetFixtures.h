// Small nets shared by the refiner and intersection tests.
#pragma once

// Bicubic net over the unit square (x = u, y = w) with the four inner points raised by h.
struct Bump {
    double p[48];
    explicit Bump(double h) {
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
    Straight(const double* a, const double* b) {
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 3; ++k) p[3 * i + k] = a[k] + (b[k] - a[k]) * i / 3.0;
        }
    }
};
