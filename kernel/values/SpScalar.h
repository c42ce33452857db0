// Small numeric and text helpers shared by the kernel's value types.
#pragma once

#include "kernel/KqExport.h"

/// 1 when |a - b| < tol (strictly), else 0.
KQ_EXPORT int sp_near_equal(double a, double b, double tol);
/// x when x >= 0, else -x.
KQ_EXPORT double sp_fabs(double x);
/// a when b < a, else b.
KQ_EXPORT double sp_fmax(double a, double b);
/// Position of the first occurrence of pattern in text, or null.
KQ_EXPORT const char* sp_strstr(const char* text, const char* pattern);
