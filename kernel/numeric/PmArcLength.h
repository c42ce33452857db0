// Length of elliptic arcs between polar angles by adaptive Gauss-Kronrod integration of the
// speed of the ellipse's parametrisation, and its inverse: the polar angle reached after a length. Radii
// are (a, b) along the ellipse's own x and y axes; a polar angle theta belongs to the
// parameter phi = atan2((a / b) sin theta, cos theta).
#pragma once

/// sqrt(r2[0] sin^2 phi + r2[1] cos^2 phi) for squared radii (a^2, b^2).
double pm_ellipse__speed(const double* r2, const double& phi);
/// Integral of the speed from phi0 to phi1 (negative when phi1 < phi0): adaptive 7/15-point
/// Gauss-Kronrod on each quadrant piece, to about 1e-13 relative.
double pm_ellipse__speed_integral(const double* r2, const double& phi0, const double& phi1);
/// out[0] = in[0]; out[1], out[2] = the parameters in [0, 2pi) of the polar angles in[1], in[2].
int pm_ellipse__polar_to_param(const double* radii, const double* in, double* out);
/// Length of the arc from angles[0] to angles[1] counter-clockwise (0 when they differ by less
/// than 6.98e-9, the perimeter for a full turn).
double pm_curve__arc_length(const double* radii, const double* angles);
/// The polar angle reached after length from start counter-clockwise, or -1 for a radius
/// below 1e-6 or a length beyond the perimeter.
double pm_curve__param_at_length(const double* radii, const double& start, const double& length);
/// c[0] + c[1] x + ... + c[n-1] x^(n-1) by Horner's rule.
double pm_polynomial__eval(const double* c, const int& n, const double& x);
