// Bezier patch sets as plain arrays: finding the patch of a parameter and cutting a sub-patch.
// A patch of orders nu x nw holds nu rows (u) of nw points (w), three doubles a point; a patch
// set stores its npu x npw patches with the u patch index outer.
#pragma once

/// Largest order per direction the patch routines accept.
inline constexpr int kPatchMaxOrder = 16;

/// Patch of the set holding (u, w): the u span is the first knot index i with u <= uknots[i]
/// (1 when that is 0, npu when none), likewise w. rect = {u0, w0, u1, w1} of that patch, out =
/// its nu x nw points. 0, or -1 (nothing written) for counts outside 1..16 / below 1.
int pm_bezier_patch__patch_at_param(const double* points, int nu, int nw, int npu, int npw,
                                    const double* uknots, const double* wknots, double u,
                                    double w, double* rect, double* out);
/// out = the piece of the patch over rect = {u0, w0, u1, w1} of its unit square, as a patch of
/// the same orders. 0, or -1 for orders outside 1..16.
int pm_bezier_patch__sub_patch(const double* points, int nu, int nw, const double* rect,
                               double* out);
