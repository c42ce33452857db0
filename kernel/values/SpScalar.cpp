// Small numeric and text helpers shared by the kernel's value types.
#include "kernel/values/SpScalar.h"

#include <cmath>
#include <cstring>

int sp_near_equal(double a, double b, double tol)
{
    return std::fabs(a - b) < tol ? 1 : 0;
}

double sp_fabs(double x)
{
    return x >= 0.0 ? x : -x;
}

double sp_fmax(double a, double b)
{
    return b < a ? a : b;
}

const char* sp_strstr(const char* text, const char* pattern)
{
    return std::strstr(text, pattern);
}
