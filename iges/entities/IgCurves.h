// Helpers shared by the curve entity classes (private to entities/).
#pragma once

#include <algorithm>

class SgList;

/// Maps a model point into a surface's unit parameter square: x by the u range, y by the w
/// range, each clamped to [0, 1]; z becomes 0.
inline void mapToParameterSquare(const double* p, const double* u, const double* w, double* out)
{
    out[0] = std::clamp((p[0] - u[0]) / (u[1] - u[0]), 0.0, 1.0);
    out[1] = std::clamp((p[1] - w[0]) / (w[1] - w[0]), 0.0, 1.0);
    out[2] = 0.0;
}

/// Applies a matrix (when given) to every curve of a list.
void transformCurves(SgList* list, const double* matrix);
