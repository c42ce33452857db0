// The curve-segment intersection engine and its one-variable root finder.
#include "kernel/numeric/PmBicubic.h"

#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmPolynomial.h"
#include "kernel/numeric/PmScalar.h"

#include <algorithm>
#include <cmath>

namespace {

/// Parameters (unit ranges): the box of parameters searched for common zeros is widened by this
/// on each side, so a zero on its border is found however the rounding falls, and a zero found
/// within it of the border is put on the border. Four orders under the parameter tolerance, so
/// no zero moves by what a caller can see.
constexpr double kBoxMargin = 1e-10;
/// Relative to the larger of 1 and the entries compared: a matrix is the product of a row and a
/// column (of rank one), and a remainder is zero, when they agree to within this. Looser than
/// the relative zero (1e-12), since both sides carry the rounding of a product.
constexpr double kRelativeTol = 1e-8;
/// A coefficient below this fraction of the largest of a polynomial's is cleared: it is what a
/// cancellation left, some 45 ulps of the largest.
constexpr double kCleanUpTol = 1e-14;
/// Parameter step (unit ranges) under which the root's Newton search takes one step more and
/// ends: some 45 ulps of 1, so a shorter step is the rounding of the one before.
constexpr double kSmallestStep = 1e-14;
// Newton steps of one root search; the search ends long before on every bracket.
constexpr int kNewtonMaxSteps = 200;
// Halvings of a bracket, enough to reach adjacent doubles from any interval of the engine.
constexpr int kBisectionSteps = 1100;
// Candidates held before the reduction: one line plus, per resultant root, the roots of a
// cubic; roots counted by the root finder's zero rule can exceed the degree, so room is
// generous and overflow is flagged.
constexpr int kCandidateRoom = 512;

// ---- root finder -------------------------------------------------------------------------

struct CascadePoint {
    double x;
    double value;
    int sign;
};

// The derivative cascade of one polynomial: row k holds the k-th derivative.
struct Cascade {
    int n = 0;
    double d[kRootFinderMaxCoefficients][kRootFinderMaxCoefficients] = {};
    CascadePoint points[kRootFinderMaxCoefficients][kRootFinderMaxRoots];
    int count[kRootFinderMaxCoefficients] = {};

    // Value of row k at x, 0 when it vanishes relative to its largest term.
    double eval(int k, double x, int& sign) const
    {
        double sum = 0.0, largest = 0.0, power = 1.0;
        for (int j = 0; j < n - k; ++j) {
            const double term = d[k][j] * power;
            sum += term;
            largest = std::max(largest, std::fabs(term));
            power *= x;
        }
        if (largest != 0.0 && std::fabs(sum) / largest < kNumRelativeZero)
            sum = 0.0;
        if (largest == 0.0)
            sum = 0.0;
        sign = sum > 0.0 ? 1 : (sum < 0.0 ? -1 : 0);
        return sum;
    }

    void record(int k, double x, double v, int sign)
    {
        if (count[k] < kRootFinderMaxRoots)
            points[k][count[k]++] = {x, v, sign};
    }

    // Newton on row k between two neighbouring points of row k + 1's list, row k + 1 as
    // derivative; row k changes sign between them.
    void searchRoot(int k, const CascadePoint& left, const CascadePoint& right, double valueLeftK, double valueRightK)
    {
        if (newton(k, left, right, valueLeftK, valueRightK))
            return;
        // Newton stopped short of a value that counts as zero (a root where the polynomial's
        // terms all vanish, as at a zero constant term, never does): the sign change still
        // brackets a root, which bisection pins down.
        double a = left.x, b = right.x;
        const int leftSign = valueLeftK > 0.0 ? 1 : -1;
        for (int step = 0; step < kBisectionSteps; ++step) {
            const double m = (a + b) / 2.0;
            if (m <= a || m >= b)
                break;
            int sign = 0;
            eval(k, m, sign);
            if (sign == 0) {
                a = b = m;
                break;
            }
            if (sign == leftSign) {
                a = m;
            } else {
                b = m;
            }
        }
        record(k, (a + b) / 2.0, 0.0, 0);
    }

    bool newton(int k, const CascadePoint& left, const CascadePoint& right, double valueLeftK, double valueRightK)
    {
        double x, f;
        if (std::fabs(left.value) < std::fabs(right.value)) {
            x = right.x;
            f = valueRightK;
        } else {
            x = left.x;
            f = valueLeftK;
        }
        double previous = 0.0;
        for (int step = 0; step < kNewtonMaxSteps; ++step) {
            int sign = 0;
            const double slope = eval(k + 1, x, sign);
            if (slope == 0.0)
                return false;
            const double s = f / slope;
            bool last = s * previous < 0.0;
            previous = s;
            x -= s;
            if (std::fabs(s) < kSmallestStep)
                last = true;
            if (x <= left.x) {
                x = left.x;
                last = true;
            }
            if (x >= right.x) {
                x = right.x;
                last = true;
            }
            f = eval(k, x, sign);
            if (f == 0.0) {
                record(k, x, 0.0, 0);
                return true;
            }
            if (last)
                return false;
        }
        return false;
    }

    void run(double* c, int size, double lo, double hi)
    {
        n = size;
        double m = 0.0;
        for (int i = 0; i < n; ++i)
            m = std::max(m, std::fabs(c[i]));
        if (m > 0.0) {
            for (int i = 0; i < n; ++i) {
                if (std::fabs(c[i]) / m < kCleanUpTol)
                    c[i] = 0.0;
            }
        }
        for (int j = 0; j < n; ++j)
            d[0][j] = c[j];
        for (int k = 1; k < n; ++k) {
            for (int j = 0; j < n - k; ++j)
                d[k][j] = (j + 1) * d[k - 1][j + 1];
        }
        std::fill(count, count + n, 0);
        int sign = 0;
        const double top = eval(n - 1, lo, sign);
        record(n - 1, lo, top, sign);
        record(n - 1, hi, top, sign);
        for (int k = n - 2; k >= 0; --k) {
            const CascadePoint* above = points[k + 1];
            int g = 0;
            double v = eval(k, above[0].x, g);
            record(k, above[0].x, v, g);
            for (int p = 1; p < count[k + 1]; ++p) {
                const CascadePoint last = points[k][count[k] - 1];
                const double leftValue = eval(k, above[p - 1].x, g);
                v = eval(k, above[p].x, g);
                if (g * last.sign == -1)
                    searchRoot(k, above[p - 1], above[p], leftValue, v);
                record(k, above[p].x, v, g);
            }
        }
    }

    int zerosOf(int k, double* out) const
    {
        int found = 0;
        for (int i = 0; i < count[k]; ++i) {
            if (points[k][i].sign == 0)
                out[found++] = points[k][i].x;
        }
        return found;
    }
};

// ---- polynomials of s --------------------------------------------------------------------

struct Poly {
    double c[kRootFinderMaxCoefficients] = {};
    int n = 1;
};

Poly rowOf(const double* a, int i)
{ // row i (from 0) of a bicubic array: 4 coefficients in s
    Poly p;
    p.n = 4;
    for (int j = 0; j < 4; ++j)
        p.c[j] = a[4 * j + i];
    return p;
}

Poly operator*(const Poly& a, const Poly& b)
{
    Poly r;
    r.n = a.n + b.n - 1;
    pm_polynomial__multiply(a.c, b.c, a.n, b.n, r.c);
    return r;
}

Poly combine(const Poly& a, const Poly& b, double sb)
{
    Poly r;
    r.n = std::max(a.n, b.n);
    for (int i = 0; i < r.n; ++i)
        r.c[i] = (i < a.n ? a.c[i] : 0.0) + sb * (i < b.n ? b.c[i] : 0.0);
    return r;
}
Poly operator+(const Poly& a, const Poly& b)
{
    return combine(a, b, 1.0);
}
Poly operator-(const Poly& a, const Poly& b)
{
    return combine(a, b, -1.0);
}

// Writes the resultant with its fixed coefficient count, scaled to a largest magnitude of 1.
void finishResultant(const Poly& p, int size, int& status, int& count, double* r)
{
    count = size;
    double m = 0.0;
    for (int i = 0; i < size; ++i) {
        r[i] = i < p.n ? p.c[i] : 0.0;
        m = std::max(m, std::fabs(r[i]));
    }
    status = m == 0.0 ? 0 : 1; // EXACT: an identically vanishing resultant
    if (status == 1) {
        for (int i = 0; i < size; ++i)
            r[i] /= m;
    }
}

// ---- the engine --------------------------------------------------------------------------

struct Candidates {
    double s[kCandidateRoom];
    double t[kCandidateRoom];
    int n = 0;
    bool overflow = false;
    void add(double sv, double tv)
    {
        if (n == kCandidateRoom) {
            overflow = true;
            return;
        }
        s[n] = sv;
        t[n] = tv;
        ++n;
    }
};

int rootsOf(const double* poly, int n, double lo, double hi, double* roots)
{
    double c[kRootFinderMaxCoefficients];
    std::copy(poly, poly + n, c);
    int count = 0;
    pm_polynomial__roots_in_interval(c, n, lo, hi, count, roots);
    return count;
}

bool rowIsZero(const double* a, int i)
{
    for (int j = 0; j < 4; ++j) {
        if (a[4 * j + i] != 0.0)
            return false;
    }
    return true;
}

// Degree class 10 d + c of a non-separable array (see the header of the engine).
int degreeClass(const double* a)
{
    int d = 0;
    for (int i = 3; i >= 1; --i) {
        if (!rowIsZero(a, i)) {
            d = i;
            break;
        }
    }
    return 10 * d + (rowIsZero(a, 0) ? 0 : 1);
}

// w / t^k: rows moved up by k.
void divideByT(const double* w, int k, double* out)
{
    std::fill(out, out + 16, 0.0);
    for (int i = k; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            out[4 * j + i - k] = w[4 * j + i];
    }
}

void transpose(const double* a, double* out)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            out[4 * j + i] = a[4 * i + j];
    }
}

struct Separable {
    bool yes = false;
    double f[4] = {}, g[4] = {};
    double fRoots[kRootFinderMaxRoots];
    double gRoots[kRootFinderMaxRoots];
    int nf = 0, ng = 0;
};

void classify(const double* w, double sLo, double sHi, double tLo, double tHi, Separable& sep)
{
    int flag = 1;
    pm_matrix__rank_one_split(w, 4, 4, flag, sep.f, sep.g);
    sep.yes = flag == 0;
    if (sep.yes) {
        sep.nf = rootsOf(sep.f, 4, sLo, sHi, sep.fRoots);
        sep.ng = rootsOf(sep.g, 4, tLo, tHi, sep.gRoots);
    }
}

// Candidates of a separable F = f g against another array H.
void separableAgainst(const Separable& f, const double* h, double sLo, double sHi, double tLo, double tHi,
                      Candidates& out)
{
    double roots[kRootFinderMaxRoots];
    for (int k = 0; k < f.nf; ++k) {
        int flag = 0;
        double c[4];
        pm_bicubic__substitute(h, f.fRoots[k], 0, flag, c);
        if (flag == 1) {
            const int n = rootsOf(c, 4, tLo, tHi, roots);
            for (int m = 0; m < n; ++m)
                out.add(f.fRoots[k], roots[m]);
        } else {
            out.add(f.fRoots[k], kBicubicAnyValue);
        }
    }
    for (int k = 0; k < f.ng; ++k) {
        int flag = 0;
        double c[4];
        pm_bicubic__substitute(h, f.gRoots[k], 1, flag, c);
        if (flag == 1) {
            const int n = rootsOf(c, 4, sLo, sHi, roots);
            for (int m = 0; m < n; ++m)
                out.add(roots[m], f.gRoots[k]);
        } else {
            out.add(kBicubicAnyValue, f.gRoots[k]);
        }
    }
}

using Resultant = int (*)(const double*, const double*, int&, int&, double*);

// The resultant of W1 and W2 chosen by their degree classes; p, q receive the arrays the
// completion step works on. reduced is set when both were divided by a power of t.
int generalResultant(const double* w1, const double* w2, double* p, double* q, bool& reduced, int& count, double* r)
{
    const int c1 = degreeClass(w1), c2 = degreeClass(w2);
    auto index = [](int c) {
        switch (c) {
        case 31:
            return 0;
        case 30:
            return 1;
        case 21:
            return 2;
        case 20:
            return 3;
        default:
            return 4;
        }
    };
    const int i = index(c1), j = index(c2);
    Resultant fn = nullptr;
    bool swapArgs = false;
    reduced = false;
    std::copy(w1, w1 + 16, p);
    std::copy(w2, w2 + 16, q);
    if ((i == 1 && j == 1) || (i == 1 && j == 3) || (i == 3 && j == 1) || (i == 3 && j == 3)) {
        reduced = true;
        divideByT(w1, 1, p);
        divideByT(w2, 1, q);
        if (i == 1 && j == 1) {
            if (rowIsZero(w1, 1) && rowIsZero(w2, 1)) {
                divideByT(w1, 2, p);
                divideByT(w2, 2, q);
                fn = pm_bicubic__resultant_lin_lin;
            } else {
                fn = pm_bicubic__resultant_quad_quad;
            }
        } else if (i == 1) {
            fn = pm_bicubic__resultant_quad_lin;
        } else if (j == 1) {
            fn = pm_bicubic__resultant_quad_lin;
            swapArgs = true;
        } else {
            fn = pm_bicubic__resultant_lin_lin;
        }
    } else {
        const int di = i <= 1 ? 3 : (i <= 3 ? 2 : 1);
        const int dj = j <= 1 ? 3 : (j <= 3 ? 2 : 1);
        const int hi = std::max(di, dj), lo = std::min(di, dj);
        swapArgs = dj > di;
        if (hi == 3) {
            fn = lo == 3 ? pm_bicubic__resultant_cubic_cubic
                         : (lo == 2 ? pm_bicubic__resultant_cubic_quad : pm_bicubic__resultant_cubic_lin);
        } else if (hi == 2) {
            fn = lo == 2 ? pm_bicubic__resultant_quad_quad : pm_bicubic__resultant_quad_lin;
        } else {
            fn = pm_bicubic__resultant_lin_lin;
        }
    }
    int status = 0;
    if (swapArgs) {
        fn(q, p, status, count, r);
    } else {
        fn(p, q, status, count, r);
    }
    return status;
}

} // namespace

int pm_matrix__rank_one_split(const double* m, const int& rows, const int& cols, int& flag, double* rowFactor,
                              double* colFactor)
{
    int ip = 0, jp = 0;
    double best = std::fabs(m[0]);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (std::fabs(m[j * rows + i]) >= best) {
                best = std::fabs(m[j * rows + i]);
                ip = i;
                jp = j;
            }
        }
    }
    if (best == 0.0) { // no entry at all: the zero product
        std::fill(rowFactor, rowFactor + cols, 0.0);
        std::fill(colFactor, colFactor + rows, 0.0);
        flag = 0;
        return 0;
    }
    const double pivot = m[jp * rows + ip];
    for (int j = 0; j < cols; ++j)
        rowFactor[j] = m[j * rows + ip] / pivot;
    for (int i = 0; i < rows; ++i)
        colFactor[i] = m[jp * rows + i];
    flag = 0;
    for (int i = 0; i < rows && flag == 0; ++i) {
        for (int j = 0; j < cols; ++j) {
            const double product = colFactor[i] * rowFactor[j];
            const double entry = m[j * rows + i];
            if (product == 0.0 && entry == 0.0)
                continue;
            const double scale = std::max({1.0, std::fabs(product), std::fabs(entry)});
            if (std::fabs(product - entry) / scale > kRelativeTol) {
                flag = 1;
                break;
            }
        }
    }
    return 0;
}

int pm_polynomial__roots_in_interval(double* c, const int& n, const double& lo, const double& hi, int& rootCount,
                                     double* roots)
{
    int extrema = 0;
    double ignored[kRootFinderMaxRoots];
    return pm_polynomial__roots_and_extrema_in_interval(c, n, lo, hi, rootCount, roots, extrema, ignored);
}

int pm_polynomial__roots_and_extrema_in_interval(double* c, const int& n, const double& lo, const double& hi,
                                                 int& rootCount, double* roots, int& extremumCount, double* extrema)
{
    rootCount = 0;
    extremumCount = 0;
    if (n < 1 || n > kRootFinderMaxCoefficients)
        return 0;
    Cascade cascade; // about 80 KB of tables for the largest polynomial
    cascade.run(c, n, lo, hi);
    rootCount = cascade.zerosOf(0, roots);
    if (n > 1)
        extremumCount = cascade.zerosOf(1, extrema);
    return 0;
}

int pm_bicubic__substitute(const double* a, const double& x, const int& mode, int& flag, double* c)
{
    flag = 0;
    for (int o = 0; o < 4; ++o) {
        double sum = 0.0, largest = 0.0;
        bool allZero = true;
        for (int k = 0; k < 4; ++k) {
            const double coefficient = mode == 0 ? a[4 * k + o] : a[4 * o + k];
            const double term = coefficient * pm_math__pow_di(x, k);
            if (term != 0.0)
                allZero = false;
            sum += term;
            largest = std::max(largest, std::fabs(term));
        }
        c[o] = allZero ? 0.0 : sum;
        if (!allZero && std::fabs(sum) / std::max(1.0, largest) > kRelativeTol)
            flag = 1;
    }
    return 0;
}

int pm_bicubic__is_zero_at(const double* a, const double& s, const double& t, int& flag)
{
    double sum = 0.0, largest = 0.0;
    bool allZero = true;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const double term = a[4 * j + i] * pm_math__pow_di(s, j) * pm_math__pow_di(t, i);
            if (term != 0.0)
                allZero = false;
            sum += term;
            largest = std::max(largest, std::fabs(term));
        }
    }
    flag = allZero || std::fabs(sum) / std::max(1.0, largest) <= kRelativeTol ? 0 : 1;
    return 0;
}

int pm_bicubic__resultant_lin_lin(const double* f, const double* g, int& status, int& count, double* r)
{
    const Poly a0 = rowOf(f, 0), a1 = rowOf(f, 1), b0 = rowOf(g, 0), b1 = rowOf(g, 1);
    finishResultant(a1 * b0 - a0 * b1, 7, status, count, r);
    return 0;
}

int pm_bicubic__resultant_quad_lin(const double* f, const double* g, int& status, int& count, double* r)
{
    const Poly a0 = rowOf(f, 0), a1 = rowOf(f, 1), a2 = rowOf(f, 2);
    const Poly b0 = rowOf(g, 0), b1 = rowOf(g, 1);
    finishResultant(a0 * b1 * b1 - a1 * b0 * b1 + a2 * b0 * b0, 10, status, count, r);
    return 0;
}

int pm_bicubic__resultant_quad_quad(const double* f, const double* g, int& status, int& count, double* r)
{
    const Poly a0 = rowOf(f, 0), a1 = rowOf(f, 1), a2 = rowOf(f, 2);
    const Poly b0 = rowOf(g, 0), b1 = rowOf(g, 1), b2 = rowOf(g, 2);
    const Poly m20 = a2 * b0 - a0 * b2;
    finishResultant(m20 * m20 - (a1 * b0 - a0 * b1) * (a2 * b1 - a1 * b2), 13, status, count, r);
    return 0;
}

int pm_bicubic__resultant_cubic_lin(const double* f, const double* g, int& status, int& count, double* r)
{
    const Poly a0 = rowOf(f, 0), a1 = rowOf(f, 1), a2 = rowOf(f, 2), a3 = rowOf(f, 3);
    const Poly b0 = rowOf(g, 0), b1 = rowOf(g, 1);
    finishResultant(a1 * b0 * b1 * b1 - a2 * b0 * b0 * b1 + a3 * b0 * b0 * b0 - a0 * b1 * b1 * b1, 13, status, count,
                    r);
    return 0;
}

int pm_bicubic__resultant_cubic_quad(const double* f, const double* g, int& status, int& count, double* r)
{
    const Poly a0 = rowOf(f, 0), a1 = rowOf(f, 1), a2 = rowOf(f, 2), a3 = rowOf(f, 3);
    const Poly b0 = rowOf(g, 0), b1 = rowOf(g, 1), b2 = rowOf(g, 2);
    const Poly u = a2 * b2 - a3 * b1;
    const Poly gg = u * b0 - a0 * b2 * b2;
    const Poly k = u * b1 + (a3 * b0 - a1 * b2) * b2;
    const Poly l = (a1 * b2 - a3 * b0) * b0 - a0 * b1 * b2;
    finishResultant(gg * gg - k * l, 19, status, count, r);
    return 0;
}

int pm_bicubic__resultant_cubic_cubic(const double* f, const double* g, int& status, int& count, double* r)
{
    const Poly a0 = rowOf(f, 0), a1 = rowOf(f, 1), a2 = rowOf(f, 2), a3 = rowOf(f, 3);
    const Poly b0 = rowOf(g, 0), b1 = rowOf(g, 1), b2 = rowOf(g, 2), b3 = rowOf(g, 3);
    const Poly m03 = a3 * b0 - a0 * b3, m02 = a2 * b0 - a0 * b2, m01 = a1 * b0 - a0 * b1;
    const Poly m13 = a3 * b1 - a1 * b3, m12 = a2 * b1 - a1 * b2, m23 = a3 * b2 - a2 * b3;
    const Poly u = m23 * m02 - m13 * m03;
    const Poly v = m03 * m03 - m23 * m01;
    const Poly w = m03 + m12;
    const Poly x = m13 * m01 - m03 * m02;
    finishResultant(m02 * u + v * w + m13 * x, 19, status, count, r);
    return 0;
}

int pm_bicubic__reduce_solutions(const double* sList, const double* tList, const int& n, int& status, int& kept,
                                 double* keptS, double* keptT)
{
    kept = 0;
    for (int i = 0; i < n; ++i) {
        if (sList[i] == kBicubicAnyValue || tList[i] == kBicubicAnyValue)
            continue; // EXACT
        bool repeated = false;
        for (int k = 0; k < kept && !repeated; ++k) {
            repeated = keptS[k] == sList[i] && keptT[k] == tList[i]; // EXACT repetition
        }
        if (repeated)
            continue;
        keptS[kept] = sList[i];
        keptT[kept] = tList[i];
        ++kept;
    }
    status = kept > 0 ? 1 : 0;
    return 0;
}

int pm_bicubic__common_zeros(const double* a1, const double* a2, const double& sLoIn, const double& sHiIn,
                             const double& tLoIn, const double& tHiIn, int& status, int& count, double* sList,
                             double* tList, const int& capacity, int& surplus)
{
    count = 0;
    status = 0;
    surplus = 0;
    const double sLo = sLoIn - kBoxMargin, sHi = sHiIn + kBoxMargin;
    const double tLo = tLoIn - kBoxMargin, tHi = tHiIn + kBoxMargin;
    Candidates cand;
    Separable sep1, sep2;
    cand.n = 0;
    cand.overflow = false;
    double w1[16], w2[16];
    std::copy(a1, a1 + 16, w1);
    std::copy(a2, a2 + 16, w2);
    for (int pass = 0; pass < 2; ++pass) {
        classify(w1, sLo, sHi, tLo, tHi, sep1);
        classify(w2, sLo, sHi, tLo, tHi, sep2);
        if (sep1.yes && sep2.yes) {
            for (int i = 0; i < sep1.nf; ++i) {
                for (int j = 0; j < sep2.ng; ++j)
                    cand.add(sep1.fRoots[i], sep2.gRoots[j]);
            }
            for (int i = 0; i < sep2.nf; ++i) {
                for (int j = 0; j < sep1.ng; ++j)
                    cand.add(sep2.fRoots[i], sep1.gRoots[j]);
            }
            break;
        }
        if (sep1.yes || sep2.yes) {
            separableAgainst(sep1.yes ? sep1 : sep2, sep1.yes ? w2 : w1, sLo, sHi, tLo, tHi, cand);
            break;
        }
        double p[16], q[16], r[kRootFinderMaxCoefficients];
        bool reduced = false;
        int n = 0;
        if (generalResultant(w1, w2, p, q, reduced, n, r) == 0) {
            if (pass == 1) {
                status = -1;
                return 0;
            }
            transpose(a1, w1);
            transpose(a2, w2);
            continue;
        }
        if (reduced)
            cand.add(kBicubicAnyValue, 0.0); // the line t = 0 both share
        double roots[kRootFinderMaxRoots];
        const int nr = rootsOf(r, n, sLo, sHi, roots);
        double tRoots[kRootFinderMaxRoots];
        for (int k = 0; k < nr; ++k) {
            int flag = 0;
            double c[4];
            pm_bicubic__substitute(p, roots[k], 0, flag, c);
            if (flag == 1) {
                const int nt = rootsOf(c, 4, tLo, tHi, tRoots);
                for (int m = 0; m < nt; ++m) {
                    int residual = 1;
                    pm_bicubic__is_zero_at(q, roots[k], tRoots[m], residual);
                    if (residual == 0)
                        cand.add(roots[k], tRoots[m]);
                }
                continue;
            }
            pm_bicubic__substitute(q, roots[k], 0, flag, c);
            if (flag == 1) {
                const int nt = rootsOf(c, 4, tLo, tHi, tRoots);
                for (int m = 0; m < nt; ++m)
                    cand.add(roots[k], tRoots[m]);
            } else {
                cand.add(roots[k], kBicubicAnyValue);
            }
        }
        if (pass == 1) {
            for (int i = 0; i < cand.n; ++i)
                std::swap(cand.s[i], cand.t[i]);
        }
        break;
    }
    if (cand.n == 0)
        return 0;
    for (int i = 0; i < cand.n; ++i) {
        double& s = cand.s[i];
        double& t = cand.t[i];
        if (std::fabs(s - sLoIn) <= kBoxMargin) {
            s = sLoIn;
        } else if (std::fabs(s - sHiIn) <= kBoxMargin) {
            s = sHiIn;
        }
        if (std::fabs(t - tLoIn) <= kBoxMargin) {
            t = tLoIn;
        } else if (std::fabs(t - tHiIn) <= kBoxMargin) {
            t = tHiIn;
        }
    }
    double keptS[kCandidateRoom], keptT[kCandidateRoom];
    int kept = 0, reduceStatus = 0;
    pm_bicubic__reduce_solutions(cand.s, cand.t, cand.n, reduceStatus, kept, keptS, keptT);
    if (kept == 0)
        return 0;
    status = 1;
    count = std::min(kept, std::max(capacity, 0));
    if (kept > count || cand.overflow)
        surplus = 1;
    if (count == 0)
        status = 0;
    std::copy(keptS, keptS + count, sList);
    std::copy(keptT, keptT + count, tList);
    return 0;
}
