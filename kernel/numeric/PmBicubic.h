// The curve-segment intersection engine: common zeros of two plane curves F(s, t) = 0 given
// as bicubic coefficient arrays inside a box of parameters, by resultants in t, with the root
// finder of one variable it is built from.
//
// A bicubic array is 16 doubles, a 4 x 4 matrix stored column by column: entry (i, j) (from 1)
// at index 4 (j - 1) + (i - 1) is the coefficient of t^(i-1) s^(j-1). Polynomials of one
// variable are ascending coefficient arrays. Every routine returns 0.
#pragma once

/// Marker of a candidate coordinate that stands for every value (a common line).
inline constexpr double kBicubicAnyValue = 1e10;
/// Largest polynomial the root finder takes (a resultant of two equations cubic in t).
inline constexpr int kRootFinderMaxCoefficients = 19;
/// Most roots the root finder reports: every point of its cascade.
inline constexpr int kRootFinderMaxRoots = kRootFinderMaxCoefficients * (kRootFinderMaxCoefficients - 1) / 2 + 2;

/// Common zeros of F1 and F2 with s in [sLo, sHi] and t in [tLo, tHi] (the same interval for
/// both): status 1 with count pairs in sList, tList (from index 0), 0 when none, -1 when the
/// equations share a factor in both orientations. At most capacity pairs are written; surplus
/// is set to 1 (else 0) when more were found, and count is then capacity.
int pm_bicubic__common_zeros(const double* a1, const double* a2, const double& sLo, const double& sHi,
                             const double& tLo, const double& tHi, int& status, int& count, double* sList,
                             double* tList, const int& capacity, int& surplus);

/// flag 0 when the m x n column-ordered matrix is the outer product of the column factor (m)
/// and the row factor (n), 1 otherwise (relative tolerance 1e-8).
int pm_matrix__rank_one_split(const double* m, const int& rows, const int& cols, int& flag, double* rowFactor,
                              double* colFactor);
/// Real roots in [lo, hi] of the polynomial c (n coefficients, 1..19; coefficients below 1e-14
/// of the largest are cleared in place), ascending, at most `kRootFinderMaxRoots`. An
/// identically zero polynomial yields lo and hi.
int pm_polynomial__roots_in_interval(double* c, const int& n, const double& lo, const double& hi, int& rootCount,
                                     double* roots);
/// As `pm_polynomial__roots_in_interval`, and besides the roots of the first derivative in
/// [lo, hi].
int pm_polynomial__roots_and_extrema_in_interval(double* c, const int& n, const double& lo, const double& hi,
                                                 int& rootCount, double* roots, int& extremumCount, double* extrema);
/// mode 0: c = the cubic in t of F(x, t); other modes: the cubic in s of F(s, x). flag 1
/// when some coefficient is significant.
int pm_bicubic__substitute(const double* a, const double& x, const int& mode, int& flag, double* c);
/// flag 0 when F(s, t) vanishes relative to its largest term (1e-8), else 1.
int pm_bicubic__is_zero_at(const double* a, const double& s, const double& t, int& flag);
/// Resultants of F and G (F of the higher degree in t) with respect to t as polynomials of s:
/// status 0 when identically zero, 1 otherwise (then scaled to a largest magnitude of 1);
/// count the number of coefficients (7, 10, 13, 13, 19, 19).
int pm_bicubic__resultant_lin_lin(const double* f, const double* g, int& status, int& count, double* r);
int pm_bicubic__resultant_quad_lin(const double* f, const double* g, int& status, int& count, double* r);
int pm_bicubic__resultant_quad_quad(const double* f, const double* g, int& status, int& count, double* r);
int pm_bicubic__resultant_cubic_lin(const double* f, const double* g, int& status, int& count, double* r);
int pm_bicubic__resultant_cubic_quad(const double* f, const double* g, int& status, int& count, double* r);
int pm_bicubic__resultant_cubic_cubic(const double* f, const double* g, int& status, int& count, double* r);
/// The n candidates without markers and exact repetitions: status 1 when any is kept.
int pm_bicubic__reduce_solutions(const double* sList, const double* tList, const int& n, int& status, int& kept,
                                 double* keptS, double* keptT);
