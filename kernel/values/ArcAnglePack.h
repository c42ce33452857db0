// The start and end angles of two points about a centre, in the numeric frame of a normal.
#pragma once

#include "kernel/values/SpCoord3.h"

/// Computes the polar angles of s and e at construction (`FtRlvarc`). status 0 computed; -1
/// normal shorter than the global epsilon; 1 a point at the centre (its angle not written,
/// left at 0).
class ArcAnglePack {
public:
    ArcAnglePack(const double* normal, const double* origin, const SpCoord3& s, const SpCoord3& e);

    double startAngle = 0.0;
    double endAngle = 0.0;
    int status = -1;
};
