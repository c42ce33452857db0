// The kernel's 4x4 transformation matrix: 16 doubles row by row under the row-vector rule, a
// point (x, y, z) maps to (x, y, z, 1) times M, so the translation lives in row 3 and a frame
// matrix holds its axes in rows 0 to 2 and its origin in row 3. Products compose left to
// right: p (A B) applies A first. The numeric layer holds the same matrix column by column;
// `makeFortMatrix` and `fortranToC` convert between the two.
#pragma once

#include "kernel/KqExport.h"

class SpAngle;
class SpCoord3;
class SpLine3;

/// Pivot (unitless) below which a rigid frame (orthonormal axes and an origin: a work frame, a
/// plane's frame, a stock placement, a pick ray's frame) counts as singular and has no inverse.
/// Its pivots lie near 1, so only axes that had no direction to normalise fall under this, and
/// a frame any nearer singular would map entities through rounding noise.
inline constexpr double kSingularFrame = 1e-6;

class KQ_EXPORT SpMat44 {
public:
    SpMat44();
    SpMat44(const SpMat44&) = default;
    /// m[r][c] = v[4r + c].
    explicit SpMat44(const double* v);
    /// `createRotateMatrix`(angle, axis).
    SpMat44(double angle, int axis);
    /// `createScaleMatrix`(s).
    explicit SpMat44(double s);
    /// `createMoveMatrix`(t).
    explicit SpMat44(const SpCoord3& t);
    SpMat44& operator=(const SpMat44&) = default;
    SpMat44& operator=(const double* v);
    void copyMat(const SpMat44& o);
    void copyMat(const double* v);

    /// 1 when all 16 elements are exactly equal.
    int operator==(const SpMat44& o) const;
    /// 1 when the matrix is exactly the identity.
    int isUnit() const;
    /// Sets the identity.
    void unit();
    void setData(int row, int col, double v);
    void getMatrix(double* out) const;
    void getMatrix(float* out) const;
    operator double*() { return &m[0][0]; }
    operator const double*() const { return &m[0][0]; }
    double getScaleX() const { return m[0][0]; }
    double getScaleY() const { return m[1][1]; }
    double getScaleZ() const { return m[2][2]; }
    void setOrigin(const SpCoord3& o);
    void getOrigin(SpCoord3& o) const;
    /// Adds v to row 3 (moves the frame by v).
    void transformVector(const SpCoord3& v);
    void directionX(double* out) const;
    void directionY(double* out) const;
    void normalVector(double* out) const;
    /// out[4c + r] = m[r][c]: the numeric layer's column-ordered form.
    void makeFortMatrix(double* out) const;
    /// m[r][c] = in[4c + r]; in must not be this matrix's storage.
    void fortranToC(const double* in);
    /// Writes the matrix to standard output between two rules.
    void print() const;

    void affineConvertPointVector(SpCoord3& p) const;
    void affineConvertPointVector(double* xyz) const;
    void affineConvertDirectionVector(SpCoord3& v) const;
    /// x' and y' as for a point, z' = 0.
    void affineConvertPointVector2d(SpCoord3& p) const;
    /// out[0], out[1] = x' and y' of the point in[0..2]; out[2] is not written.
    void affineConvertPoint2d(const double* in, double* out) const;
    void affineConvertPoint2d(const float* in, double* out) const;

    /// Rotation about axis 0, 1 or 2 (any other: identity); turns points by -angle under the
    /// row-vector rule.
    void createRotateMatrix(double angle, int axis);
    /// Rotation by the angle (right-hand rule) about the line through point with unit
    /// direction axis.
    void createRotateMatrix(const SpCoord3& point, const SpCoord3& axis, const SpAngle& angle);
    void createScaleMatrix(double s);
    /// Scaling by s about the point c.
    void createScaleMatrix(const SpCoord3& c, const SpCoord3& s);
    void createScaleMatrix(const SpCoord3& c, const double& s);
    void createMoveMatrix(const SpCoord3& t);
    /// Reflection in the plane through point with that normal.
    void createMirrorMatrix(const SpCoord3& point, const SpCoord3& normal);
    /// World-to-local matrix of the frame with origin o, x axis towards px and pp on the
    /// positive y side: 1, or 0 with the matrix unchanged when the points are in line.
    int create3pMatrix(const SpCoord3& o, const SpCoord3& px, const SpCoord3& pp);
    /// Local-to-world frame with origin o, z axis along z and x axis towards xdir: 1, or 0 with
    /// the matrix unchanged when z is zero within 1e-6. Normalises z in place.
    int createZAndXMatrix(const SpCoord3& o, SpCoord3& z, const SpCoord3& xdir);
    /// Local-to-world frame of the plane (o, n), x axis from n's two larger components:
    /// 0, or -1 with the matrix unchanged when n has length 0.
    int projectionMatrix(const SpCoord3& o, const SpCoord3& n);
    /// Rows x, unit(z x x), z, o; x and z used as given; returns 0.
    int getZXaxisSpecified(const SpCoord3& o, const SpCoord3& z, const SpCoord3& x);
    /// World-to-local matrix of the numeric layer's frame through o with z axis n; normalises
    /// n in place; returns 0.
    int getPlaneMatrix(const SpCoord3& o, SpCoord3& n);
    /// Local-to-world frame of the numeric layer for the axis z at origin; normalises z in
    /// place.
    void setFrame(SpCoord3& z, const SpCoord3& origin);
    /// x axis of the numeric layer's frame for z; normalises z in place.
    static void getXaxisFromZaxis(SpCoord3& z, SpCoord3& x);
    /// Moves this frame by t with re-normalised axes.
    SpMat44& transformUnit(const SpMat44* t);
    /// As `transformUnit`, then reverses the z axis (which = 1) or the y axis (otherwise).
    SpMat44& transformUnitMirror(const SpMat44* t, int which);
    /// Frame at the crossing of two lines, x towards p1's side on l1 and l2 in the xy plane:
    /// 0, or -1 with the matrix unchanged for degenerate or parallel lines.
    int createLineAndLine(const SpLine3& l1, const SpCoord3& p1, const SpLine3& l2, const SpCoord3& p2);

    /// this = this * b; b may be this.
    SpMat44& concat(const SpMat44& b);
    static SpMat44 concat(const SpMat44& a, const SpMat44& b);
    /// Inverts in place; unchanged when a pivot does not exceed tol.
    SpMat44& inverse(double tol);
    /// The inverse, or 16 zeros when a is singular under tol.
    static SpMat44 inverse(const SpMat44& a, double tol);
    /// Three rotation angles of the rotation part.
    void getRotateAngle(SpAngle& ax, SpAngle& ay, SpAngle& az) const;
    /// Rectangular to polar: 0 with r and theta in [0, 2pi), or 1 when r is within 1e-6 of 0
    /// (theta untouched).
    static int Racnvp(double a, double b, double& r, double& theta);

    double m[4][4];
};

/// c = a * b for an m x n and an n x k matrix, row by row; c must not overlap a or b.
KQ_EXPORT void sp_mat__multiply(const double* a, int m, int n, const double* b, int k, double* c);
/// Inverse of an n x n row-ordered matrix by Gauss-Jordan with row pivoting; a is destroyed:
/// 0, or -1 when a pivot is not larger than tol.
[[nodiscard]] KQ_EXPORT int sp_mat__invert(double* a, int n, double tol, double* inv);
