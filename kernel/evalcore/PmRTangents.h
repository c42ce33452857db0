// Common tangent lines of two planar rational Bezier segments (homogeneous, at most 16 points
// each): the first segment's tangent lines are sampled, starts are taken where their number of
// crossings with the second segment changes, and Newton's method in both parameters refines
// them. Not re-entrant (the crossing count uses the rational crossing search).
#pragma once

/// Results of the search: per tangent the two touching points and unit tangents, the two
/// parameters and the tangency measure (0 for an exact common tangent); room for 30.
struct PmCommonTangents {
    int count = 0;
    double pointA[30][3], pointB[30][3], tangentA[30][3], tangentB[30][3];
    double tA[30], tB[30], measure[30];
};

/// Common tangents of A and B with the scales (sa, sb, s), tangents whose parameters agree
/// within 1e-6 counted once: 0 (count 0 for segments in
/// different planes); -1 for two lines not on one line; 5 when 29 were stored; -10 no memory.
int pm_rbezier__common_tangents(const double* a, int nA, const double* b, int nB, const double* scales,
                                PmCommonTangents& out);
/// The search for two curved segments.
int pm_rbezier__common_tangents_general(const double* a, int nA, const double* b, int nB, const double* scales,
                                        PmCommonTangents& out);
/// Parameters where the tangent of A has turned by more than `degrees` since the last one (and
/// the ends of straight stretches), m samples: 0 with malloc'ed arrays the caller frees; -10.
int pm_rbezier__tangent_turn_params(const double* a, int nA, double degrees, int m, double** params, int* count,
                                    int** switches);
/// Start pairs where the number of crossings of A's tangent line (half length L) with B
/// changes between consecutive parameters, then four fixed pairs; returns 0.
int pm_rbezier__common_tangent_starts(const double* a, int nA, const double* b, int nB, double L, int k,
                                      const double* params, double* startsA, double* startsB, int* count);
/// Newton refinement from (s, t): 0 a common tangent, 3 converged with a measure above 1e-6;
/// -1 singular, -2 oscillation, -3 too many steps.
int pm_rbezier__refine_common_tangent(const double* a, int nA, const double* b, int nB, double s, double t,
                                      const double* scales, double* pointA, double* pointB, double* tangentA,
                                      double* tangentB, double* pair, double* measure);
