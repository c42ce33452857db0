// Division of a piecewise Bezier curve at global parameters into cubic pieces: the work behind
// the curve entity's division, trimming and re-starting. Each split re-interpolates one cubic
// segment, so pieces join exactly where the curve was cut; a parameter on a joint cuts there
// without re-interpolation.
#pragma once

#include <vector>

class SpBezier;

/// Parameters, knots and ends closer than this count as the same.
inline constexpr double kBezierParamSame = 1e-6;

/// The division parameters that cut the curve: sorted ascending, those within
/// `kBezierParamSame` of 0 or 1 dropped, and of a run closer than that only the first kept.
std::vector<double> bezierCutParams(const double* params, int count);

/// pieces = the curve cut at the kept parameters (ascending, inside (0, 1)): n parameters give
/// n + 1 pieces in curve order, each cubic with knots from its control legs and termination
/// type 0; with no parameter the one piece is the curve itself, in its own order. With
/// snapJoints every inner knot within `kBezierParamSame` of a parameter is first set to it
/// exactly and both joint points to the curve's point there, so trimming curves meet at the
/// cut point. false (pieces empty) when the curve is empty or its cubic form cannot be made.
[[nodiscard]] bool bezierDivide(const SpBezier& curve, const std::vector<double>& kept, bool snapJoints,
                                std::vector<SpBezier>& pieces);

/// The curve's pieces at params (any order; see `bezierCutParams`). With mergeClosed, a closed
/// curve (termination type 1) cut into more pieces than params has entries gets its last piece
/// and its first joined into one open piece, put first. false as for `bezierDivide`.
[[nodiscard]] bool bezierDividePieces(const SpBezier& curve, const double* params, int count, bool snapJoints,
                                      bool mergeClosed, std::vector<SpBezier>& pieces);
