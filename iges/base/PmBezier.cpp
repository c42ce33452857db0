// Bezier evaluation, subdivision and the small linear algebra the conversions need.
#include "iges/base/PmBezier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace igespm {

namespace {

// A working copy of some points: on the stack for every order the library uses.
class Scratch {
public:
    // count is in doubles, not points, so callers pass n * dim. Up to kMaxOrder * 4 values stay in
    // local_, enough for kMaxOrder points of four coordinates; more go to the vector. The pointer
    // from data() leads into the object or its vector and lasts as long as the Scratch.
    Scratch(const double* values, int count)
    {
        if (count > kMaxOrder * 4) {
            heap_.assign(values, values + count);
            data_ = heap_.data();
        } else {
            std::memcpy(local_, values, sizeof(double) * count);
        }
    }
    double* data() { return data_; }

private:
    double local_[kMaxOrder * 4];
    std::vector<double> heap_;
    double* data_ = local_;
};

} // namespace

// Evaluates by repeated linear interpolation (de Casteljau) of n points with dim coordinates each,
// stored one after the other. For the values 0, 2, 4 at t = 0.5 the first level gives 1, 3 and the
// second 2, the result. An n of zero or less leaves out untouched.
void pm_bezier__point_dim(const double* points, int n, int dim, double t, double* out)
{
    if (n <= 0)
        return;
    if (t == 0.0 || n == 1) { // EXACT: the end points are copied, not interpolated
        std::memcpy(out, points, sizeof(double) * dim);
        return;
    }
    if (t == 1.0) { // EXACT
        std::memcpy(out, points + (n - 1) * dim, sizeof(double) * dim);
        return;
    }
    Scratch copy(points, n * dim);
    double* work = copy.data();
    const double s = 1 - t;
    // The coordinates can be treated as one flat array because work[i + dim] is the same
    // coordinate of the next point. Going upwards reads that neighbour before it is overwritten,
    // so one array serves all levels.
    for (int level = 1; level < n; ++level)
        for (int i = 0; i < (n - level) * dim; ++i)
            work[i] = s * work[i] + t * work[i + dim];
    std::memcpy(out, work, sizeof(double) * dim);
}

// Runs the same interpolation as pm_bezier__point_dim but keeps both edges of the triangle: the
// first point of each level fills left from the front, the last fills right from the back. The
// values 0, 2, 4 at t = 0.5 give 0, 1, 2 and 2, 3, 4. Both outputs hold n points, and either may
// be the input array, since the work is done on a copy.
void pm_bezier__split_dim(const double* points, int n, int dim, double t, double* left, double* right)
{
    Scratch copy(points, n * dim);
    double* work = copy.data();
    for (int d = 0; d < dim; ++d) {
        left[d] = work[d];
        right[(n - 1) * dim + d] = work[(n - 1) * dim + d];
    }
    for (int level = 1; level < n; ++level) {
        for (int i = 0; i < n - level; ++i)
            for (int d = 0; d < dim; ++d)
                work[i * dim + d] = (1 - t) * work[i * dim + d] + t * work[(i + 1) * dim + d];
        // At the last level both sides take the same single point, so the two parts join without a
        // gap.
        for (int d = 0; d < dim; ++d) {
            left[level * dim + d] = work[d];
            right[(n - 1 - level) * dim + d] = work[(n - 1 - level) * dim + d];
        }
    }
}

void pm_bezier__point(const double* points, int n, double t, double out[3])
{
    pm_bezier__point_dim(points, n, 3, t, out);
}

// Derivative k of a Bezier curve of degree m is m!/(m-k)! times the curve of the k-th forward
// differences of its points.
void pm_bezier__derivatives_dim(const double* points, int n, int dim, double t, double* out, int k)
{
    Scratch copy(points, n * dim);
    double* diff = copy.data();
    // Holds m!/(m-order)!: for a cubic, n = 4, it is 1, 3, 6, 6 for the orders 0 to 3.
    double factor = 1.0;
    for (int order = 0; order <= k; ++order) {
        const int count = n - order;
        // Orders above the degree are written as zero, so out receives k + 1 vectors whatever the
        // degree.
        if (count <= 0) {
            for (int d = 0; d < dim; ++d)
                out[order * dim + d] = 0.0;
            continue;
        }
        pm_bezier__point_dim(diff, count, dim, t, out + order * dim);
        for (int d = 0; d < dim; ++d)
            out[order * dim + d] *= factor;
        // Forms the differences in place, upwards so that the right neighbour still has its old
        // value. One point fewer remains for the next order.
        for (int i = 0; i + 1 < count; ++i)
            for (int d = 0; d < dim; ++d)
                diff[i * dim + d] = diff[(i + 1) * dim + d] - diff[i * dim + d];
        factor *= count - 1;
    }
}

void pm_bezier__derivatives(const double* points, int n, double t, double* out, int k)
{
    pm_bezier__derivatives_dim(points, n, 3, t, out, k);
}

void pm_bezier__split(const double* points, int n, double t, double* left, double* right)
{
    pm_bezier__split_dim(points, n, 3, t, left, right);
}

// Cuts the range s[0] to s[1] out of the curve by two splits, the first dropping what lies before
// it and the second what lies after. The result has n points and its own parameter from 0 to 1.
void pm_bezier__sub_curve(const double* points, int n, const double s[2], double* out)
{
    std::vector<double> left(n * 3), right(n * 3);
    pm_bezier__split(points, n, s[0], left.data(), right.data());
    // The second split works on the part from s[0] to 1, so s[1] must be rescaled to it: for 0.25
    // to 0.5 it is 0.25 / 0.75 = 1/3. A start of 1 would divide by zero and gives the end point
    // instead.
    const double t = s[0] == 1.0 ? 1.0 : (s[1] - s[0]) / (1.0 - s[0]); // EXACT: end of range
    std::vector<double> rest(n * 3);
    pm_bezier__split(right.data(), n, t, out, rest.data());
}

// Delivers the weighted coordinates and the weight, before the division that pm_rbezier__point
// makes.
void pm_rbezier__point_homogeneous(const double* points, int n, double t, double out[4])
{
    pm_bezier__point_dim(points, n, 4, t, out);
}

// The control points carry their weight multiplied in, as (wx, wy, wz, w), so the curve is
// evaluated in four dimensions and divided last: (2, 4, 6, 2) gives (1, 2, 3). The weight at t
// must not be zero.
void pm_rbezier__point(const double* points, int n, double t, double out[3])
{
    double h[4];
    pm_rbezier__point_homogeneous(points, n, t, h);
    for (int d = 0; d < 3; ++d)
        out[d] = h[d] / h[3];
}

// Quotient rule: with A the homogeneous numerator and w the weight, C = A / w and
// C(k) = (A(k) - sum_{i=1..k} binom(k, i) w(i) C(k - i)) / w.
void pm_rbezier__derivatives(const double* points, int n, double t, double* out, int k)
{
    std::vector<double> h((k + 1) * 4);
    pm_bezier__derivatives_dim(points, n, 4, t, h.data(), k);
    const double w = h[3];
    for (int order = 0; order <= k; ++order) {
        for (int d = 0; d < 3; ++d) {
            double value = h[order * 4 + d];
            double binom = 1.0;
            // The formula needs the finished lower derivatives from out, so the orders have to
            // rise. At order 2 binom is 2 and then 1, which gives (A'' - 2 w' C' - w'' C) / w.
            for (int i = 1; i <= order; ++i) {
                binom = binom * (order - i + 1) / i;
                value -= binom * h[i * 4 + 3] * out[(order - i) * 3 + d];
            }
            out[order * 3 + d] = value / w;
        }
    }
}

// Splits the homogeneous points; dividing by the weights first would not give the same curve.
void pm_rbezier__halve(const double* points, int n, double* first, double* second)
{
    pm_bezier__split_dim(points, n, 4, 0.5, first, second);
}

// Returns the n x n matrix, row by row, that turns curve points at the evenly spaced parameters i
// / (n - 1) into Bezier control points. It is built once per order and kept, so the pointer stays
// valid and must not be freed. Orders below 2, where the spacing would divide by zero, and above
// kMaxOrder give null.
const double* pm_bezier__sample_matrix_inverse(int order)
{
    static std::array<std::vector<double>, kMaxOrder + 1> cache;
    static std::array<bool, kMaxOrder + 1> tried{};
    if (order < 2 || order > kMaxOrder)
        return nullptr;
    // Marked before the work, so an order whose matrix could not be inverted is not tried again;
    // its empty cache entry keeps giving null.
    if (!tried[order]) {
        tried[order] = true;
        const int n = order;
        std::vector<double> sample(n * n);
        for (int row = 0; row < n; ++row) {
            const double t = static_cast<double>(row) / (n - 1);
            for (int j = 0; j < n; ++j) {
                // binom becomes C(n - 1, j), and the row holds the Bernstein values at t: for
                // order 3 at t = 0.5 they are 0.25, 0.5, 0.25. pow(0, 0) is 1, so the first and
                // last rows pick out exactly the end points.
                double binom = 1.0;
                for (int i = 1; i <= j; ++i)
                    binom = binom * (n - 1 - i + 1) / i;
                sample[row * n + j] = binom * std::pow(t, j) * std::pow(1 - t, n - 1 - j);
            }
        }
        std::vector<double> inverse(n * n);
        if (pm_matrix__invert(sample.data(), n, 1e-12, inverse.data()) == 0)
            cache[order] = std::move(inverse);
    }
    return cache[order].empty() ? nullptr : cache[order].data();
}

// Finds the control points of the curve that passes through the n given points at i / (n - 1). An
// order without an inverse returns false and leaves out untouched; otherwise out may be the input
// array, as the product is formed apart.
bool pm_bezier__interpolate_points(const double* points, int n, int dim, double* out)
{
    const double* inverse = pm_bezier__sample_matrix_inverse(n);
    if (!inverse)
        return false;
    pm_matrix__multiply_square(inverse, n, dim, points, out);
    return true;
}

void pm_matrix__multiply_square(const double* a, int n, int m, const double* b, double* out)
{
    pm_matrix__multiply(a, n, n, b, m, out);
}

// Gauss-Jordan elimination: the steps that turn a copy of m into the identity turn the identity in
// out into the inverse. Returns 0, or -1 when no usable pivot is left, and then out holds a
// half-finished result. out may be m, because m is copied first.
int pm_matrix__invert(const double* m, int n, double tol, double* out)
{
    std::vector<double> a(m, m + n * n);
    for (int i = 0; i < n * n; ++i)
        out[i] = 0.0;
    for (int i = 0; i < n; ++i)
        out[i * n + i] = 1.0;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        // Takes the largest entry of the column as pivot, which limits the growth of rounding
        // errors and avoids dividing by a zero on the diagonal.
        for (int row = col + 1; row < n; ++row)
            if (std::fabs(a[row * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = row;
        // tol is an absolute bound, so it depends on the scale of the matrix. Written as a negated
        // comparison, the test also rejects a NaN pivot.
        if (!(std::fabs(a[pivot * n + col]) > tol))
            return -1;
        if (pivot != col)
            for (int j = 0; j < n; ++j) {
                std::swap(a[pivot * n + j], a[col * n + j]);
                std::swap(out[pivot * n + j], out[col * n + j]);
            }
        const double p = a[col * n + col];
        for (int j = 0; j < n; ++j) {
            a[col * n + j] /= p;
            out[col * n + j] /= p;
        }
        // Clears the column above the pivot as well as below, so no back substitution is needed
        // afterwards.
        for (int row = 0; row < n; ++row) {
            if (row == col)
                continue;
            const double f = a[row * n + col];
            if (f == 0.0) // EXACT: nothing to eliminate
                continue;
            for (int j = 0; j < n; ++j) {
                a[row * n + j] -= f * a[col * n + j];
                out[row * n + j] -= f * out[col * n + j];
            }
        }
    }
    return 0;
}

// a has r rows of n and b has n rows of c, both stored row by row. The product is collected in a
// separate vector, so out may be a or b.
void pm_matrix__multiply(const double* a, int r, int n, const double* b, int c, double* out)
{
    std::vector<double> result(r * c, 0.0);
    for (int i = 0; i < r; ++i)
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < c; ++j)
                result[i * c + j] += a[i * n + k] * b[k * c + j];
    std::memcpy(out, result.data(), sizeof(double) * r * c);
}

// Multiplies the point as a row vector from the left: the rows of m are the images of the axes and
// m[12] to m[14] the translation. The fourth column is not read, so the matrix must be affine. The
// coordinates are saved first, which lets out be p.
void pm_matrix__transform_point(const double p[3], const double* m, double out[3])
{
    const double x = p[0], y = p[1], z = p[2];
    for (int j = 0; j < 3; ++j)
        out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
}

// As for a point but without the translation, since a direction does not change when the frame is
// shifted.
void pm_matrix__transform_vector(const double v[3], const double* m, double out[3])
{
    const double x = v[0], y = v[1], z = v[2];
    for (int j = 0; j < 3; ++j)
        out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j];
}

void pm_matrix__identity(double* m)
{
    // The diagonal of a 4 x 4 array has the indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

double pm_vector__distance(const double* a, const double* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void pm_vector__subtract(const double* a, const double* b, double* c)
{
    for (int i = 0; i < 3; ++i)
        c[i] = a[i] - b[i];
}

double pm_vector__length(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Scales v to length 1 in place and returns its former length. A zero vector stays as it is and
// returns 0, which callers can test.
double pm_vector__normalize(double* v)
{
    const double length = pm_vector__length(v);
    if (length > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
    return length;
}

double pm_vector__dot_product(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The three values are formed before the first is stored, so c may be a or b.
void pm_vector__cross_product(const double* a, const double* b, double* c)
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    c[0] = x;
    c[1] = y;
    c[2] = z;
}

void pm_vector__copy(const double* a, double* b)
{
    for (int i = 0; i < 3; ++i)
        b[i] = a[i];
}

// Angle between 0 and pi without a sign. The bound applies to the product of the squared lengths:
// two vectors of length 0.0001 give 1e-16 and count as having no angle, so the result is 0.
double pm_vector__included_angle(const double* a, const double* b)
{
    const double squares = pm_vector__dot_product(a, a) * pm_vector__dot_product(b, b);
    if (!(squares > 1e-12))
        return 0.0;
    const double c = pm_vector__dot_product(a, b) / std::sqrt(squares);
    // Rounding can push the cosine of parallel vectors slightly past 1 or -1, where acos would
    // return NaN.
    if (c >= 1.0)
        return 0.0;
    if (c <= -1.0)
        return M_PI;
    return std::acos(c);
}

// Angle that turns a into b, positive counterclockwise: from (1, 0) to (0, 1) it is pi/2, the
// other way round -pi/2. Exactly opposite directions give +pi.
double pm_vector2__signed_angle(const double* a, const double* b)
{
    const double la = std::hypot(a[0], a[1]);
    const double lb = std::hypot(b[0], b[1]);
    if (la == 0.0 || lb == 0.0) // EXACT: a null direction has no angle
        return 0.0;
    const double dot = (a[0] * b[0] + a[1] * b[1]) / (la * lb);
    const double cross = (a[0] * b[1] - a[1] * b[0]) / (la * lb);
    // acos is ill-conditioned near 0 and pi, asin near pi/2: use whichever of |dot| and
    // |cross| is the smaller.
    double angle;
    if (std::fabs(dot) < std::fabs(cross))
        angle = std::acos(std::fmax(-1.0, std::fmin(1.0, dot)));
    else {
        // asin of the absolute value lies between 0 and pi/2; a negative dot product means the
        // angle is past pi/2, so it is mirrored to pi - s. The sign comes from cross at the end.
        const double s = std::asin(std::fmin(1.0, std::fabs(cross)));
        angle = dot >= 0 ? s : M_PI - s;
    }
    return cross < 0 ? -angle : angle;
}

// Derives ns + 1 knots from 0 to 1 for ns segments of nc points each, with the joint points stored
// in both neighbours. The interval lengths are chosen so that the speed is the same on both sides
// of a joint. With ns of zero or less nothing is written.
int pm_knots__from_control_points(const double* points, int nc, int ns, double* knots)
{
    if (ns <= 0)
        return 0;
    std::vector<double> interval(ns, 1.0);
    bool zeroLeg = false;
    // before is the next to last point of the previous segment and after the first point of this
    // one, so before + 3 and after + 3 complete the two legs at the joint.
    for (int s = 1; s < ns && nc >= 2; ++s) {
        const double* before = points + ((s - 1) * nc + nc - 2) * 3;
        const double* after = points + (s * nc) * 3;
        const double lastLeg = pm_vector__distance(before, before + 3);
        const double firstLeg = pm_vector__distance(after, after + 3);
        if (lastLeg == 0.0 || firstLeg == 0.0) { // EXACT: a null leg gives no ratio
            zeroLeg = true;
            break;
        }
        // Speed at a joint is proportional to leg over interval, so equal speeds need intervals in
        // the ratio of the legs. A last leg of 2 followed by a first leg of 4 doubles the
        // interval: 1 and 2, which gives the knots 0, 1/3, 1.
        interval[s] = interval[s - 1] * firstLeg / lastLeg;
    }
    if (zeroLeg || nc < 2) {
        // Follow the lengths of the control polygons instead.
        for (int s = 0; s < ns; ++s) {
            double length = 0.0;
            for (int i = 0; i + 1 < nc; ++i)
                length += pm_vector__distance(points + (s * nc + i) * 3, points + (s * nc + i + 1) * 3);
            interval[s] = length;
        }
    }
    double total = 0.0;
    for (double v : interval)
        total += v;
    knots[0] = 0.0;
    double sum = 0.0;
    for (int s = 0; s < ns; ++s) {
        sum += interval[s];
        // If all lengths are zero the knots are spaced evenly, which keeps them rising and avoids
        // 0 / 0.
        knots[s + 1] = total > 0 ? sum / total : static_cast<double>(s + 1) / ns;
    }
    // Sets the end exactly, as the summed quotient may miss 1 by rounding.
    knots[ns] = 1.0;
    return 0;
}

} // namespace igespm

namespace igespm {

// Evaluates the nu rows at t and then the curve through the results at s. Points are stored with
// the w index running fastest. The stack buffer limits this to kMaxOrder rows and four
// coordinates.
void pm_bezier_patch__point(const double* points, int nu, int nw, int dim, double s, double t, double* out)
{
    double rows[kMaxOrder * 4];
    for (int a = 0; a < nu; ++a)
        pm_bezier__point_dim(points + a * nw * dim, nw, dim, t, rows + a * dim);
    pm_bezier__point_dim(rows, nu, dim, s, out);
}

// Writes the derivative of order a in u and b in w to entry a * (dw + 1) + b of out, dim values
// each. With dw = 2 the first u derivative is entry 3 and the second entry 6. Pure and mixed
// orders up to du and dw are all filled.
void pm_bezier_patch__derivatives(const double* points, int nu, int nw, int dim, double s, double t, double* out,
                                  int du, int dw)
{
    // Each u row gives its w derivatives; every w order then forms a curve in u.
    if (nu > kMaxOrder || nw > kMaxOrder || dim > 4 || du >= kMaxOrder || dw >= kMaxOrder) {
        std::vector<double> rowDerivs(static_cast<std::size_t>(nu) * (dw + 1) * dim);
        for (int a = 0; a < nu; ++a)
            pm_bezier__derivatives_dim(points + a * nw * dim, nw, dim, t, rowDerivs.data() + a * (dw + 1) * dim, dw);
        std::vector<double> column(static_cast<std::size_t>(nu) * dim);
        std::vector<double> result(static_cast<std::size_t>(du + 1) * dim);
        for (int b = 0; b <= dw; ++b) {
            for (int a = 0; a < nu; ++a)
                for (int d = 0; d < dim; ++d)
                    column[a * dim + d] = rowDerivs[(a * (dw + 1) + b) * dim + d];
            pm_bezier__derivatives_dim(column.data(), nu, dim, s, result.data(), du);
            for (int a = 0; a <= du; ++a)
                for (int d = 0; d < dim; ++d)
                    out[(a * (dw + 1) + b) * dim + d] = result[a * dim + d];
        }
        return;
    }
    // The check above guarantees that nu * (dw + 1) * dim values fit here. Fixed arrays spare an
    // allocation per call, and the nearest point search calls this in each Newton step.
    double rowDerivs[kMaxOrder * kMaxOrder * 4];
    for (int a = 0; a < nu; ++a)
        pm_bezier__derivatives_dim(points + a * nw * dim, nw, dim, t, rowDerivs + a * (dw + 1) * dim, dw);
    double column[kMaxOrder * 4], result[kMaxOrder * 4];
    for (int b = 0; b <= dw; ++b) {
        for (int a = 0; a < nu; ++a)
            for (int d = 0; d < dim; ++d)
                column[a * dim + d] = rowDerivs[(a * (dw + 1) + b) * dim + d];
        pm_bezier__derivatives_dim(column, nu, dim, s, result, du);
        for (int a = 0; a <= du; ++a)
            for (int d = 0; d < dim; ++d)
                out[(a * (dw + 1) + b) * dim + d] = result[a * dim + d];
    }
}

namespace {

// Restricts every row (direction 1) or column (direction 0) to [p0, p1].
void subRange(double* net, int nu, int nw, int dim, int direction, double p0, double p1)
{
    // A line along u has its points nw entries apart in the net, a line along w has them side by
    // side; index below covers both cases. The buffers hold at most kMaxOrder points of four
    // coordinates.
    const int lines = direction == 0 ? nw : nu;
    const int n = direction == 0 ? nu : nw;
    double curve[kMaxOrder * 4], left[kMaxOrder * 4], right[kMaxOrder * 4];
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i) {
            const int index = direction == 0 ? i * nw + l : l * nw + i;
            for (int d = 0; d < dim; ++d)
                curve[i * dim + d] = net[index * dim + d];
        }
        pm_bezier__split_dim(curve, n, dim, p0, left, right);
        // p1 has to be expressed in the remaining part from p0 to 1: for 0.25 to 0.75 it becomes
        // 0.5 / 0.75 = 2/3. With p0 at 1 the division is avoided and the line shrinks to its end
        // point.
        const double second = p0 >= 1.0 ? 1.0 : (p1 - p0) / (1.0 - p0);
        // The wanted piece is the left part of this second split; curve merely receives the rest,
        // its old content being no longer needed.
        pm_bezier__split_dim(right, n, dim, second, left, curve);
        for (int i = 0; i < n; ++i) {
            const int index = direction == 0 ? i * nw + l : l * nw + i;
            for (int d = 0; d < dim; ++d)
                net[index * dim + d] = left[i * dim + d];
        }
    }
}

} // namespace

// rect is u start, w start, u end, w end. The net is copied to out and narrowed there, first in u
// and then in w on the already narrowed net.
void pm_bezier_patch__sub_patch(const double* points, int nu, int nw, int dim, const double rect[4], double* out)
{
    std::copy(points, points + nu * nw * dim, out);
    subRange(out, nu, nw, dim, 0, rect[0], rect[2]);
    subRange(out, nu, nw, dim, 1, rect[1], rect[3]);
}

// Direction 0 halves in u, any other value in w. Both results keep the full nu x nw net and run
// from 0 to 1 themselves, and they share the line of points at the cut.
void pm_bezier_patch__halve(const double* points, int nu, int nw, int dim, int direction, double* first, double* second)
{
    // Each line along the halved direction splits once into both halves.
    const int lines = direction == 0 ? nw : nu;
    const int n = direction == 0 ? nu : nw;
    double curve[kMaxOrder * 4], left[kMaxOrder * 4], right[kMaxOrder * 4];
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i) {
            const int index = direction == 0 ? i * nw + l : l * nw + i;
            std::copy(points + index * dim, points + index * dim + dim, curve + i * dim);
        }
        pm_bezier__split_dim(curve, n, dim, 0.5, left, right);
        for (int i = 0; i < n; ++i) {
            const int index = direction == 0 ? i * nw + l : l * nw + i;
            std::copy(left + i * dim, left + i * dim + dim, first + index * dim);
            std::copy(right + i * dim, right + i * dim + dim, second + index * dim);
        }
    }
}

// Finds the control net of the patch through an m x n grid of points at evenly spaced parameters.
// The tensor product lets the one-dimensional inverse be applied to the rows and then to the
// columns of that result. If either order has no inverse it returns false before writing to out.
bool pm_bezier_patch__interpolate_grid(const double* grid, int m, int n, int dim, double* out)
{
    const double* mu = pm_bezier__sample_matrix_inverse(m);
    const double* nw = pm_bezier__sample_matrix_inverse(n);
    if (!mu || !nw)
        return false;
    // Rows first (w direction), then columns (u direction).
    std::vector<double> rows(static_cast<std::size_t>(m) * n * dim);
    for (int a = 0; a < m; ++a)
        pm_matrix__multiply_square(nw, n, dim, grid + a * n * dim, rows.data() + a * n * dim);
    std::vector<double> column(static_cast<std::size_t>(m) * dim), result(column.size());
    for (int b = 0; b < n; ++b) {
        for (int a = 0; a < m; ++a)
            for (int d = 0; d < dim; ++d)
                column[a * dim + d] = rows[(a * n + b) * dim + d];
        pm_matrix__multiply_square(mu, m, dim, column.data(), result.data());
        for (int a = 0; a < m; ++a)
            for (int d = 0; d < dim; ++d)
                out[(a * n + b) * dim + d] = result[a * dim + d];
    }
    return true;
}

// box receives the three minima and then the three maxima. It starts from the first point, so at
// least one is required. A single curve is passed as a 1 x n grid; since a Bezier curve or patch
// stays within the hull of its control points, the box encloses it.
void pm_points__bounding_box_grid(const double* points, int m, int n, double box[6])
{
    for (int d = 0; d < 3; ++d) {
        box[d] = points[d];
        box[3 + d] = points[d];
    }
    for (int i = 1; i < m * n; ++i)
        for (int d = 0; d < 3; ++d) {
            box[d] = std::min(box[d], points[i * 3 + d]);
            box[3 + d] = std::max(box[3 + d], points[i * 3 + d]);
        }
}

} // namespace igespm

namespace igespm {

// Signed area swept from the origin along a plane curve, half the integral of x dy - y dx,
// computed exactly from the control points. Over a closed chain of curves the sum is the enclosed
// area, positive counterclockwise. The line from (1, 0) to (0, 1) gives xdy = 0.5 and ydx = -0.5,
// hence 0.5.
double pm_bezier__d2_calc_area(const double (*p)[2], int n)
{
    if (n < 2)
        return 0.0;
    const int deg = n - 1;
    auto binom = [](int a, int b) {
        double r = 1.0;
        for (int i = 1; i <= b; ++i)
            r = r * (a - b + i) / i;
        return r;
    };
    // integral of B_i^deg * B_j^(deg-1) = C(deg, i) C(deg-1, j) / (C(2 deg - 1, i + j) 2 deg).
    double xdy = 0.0, ydx = 0.0;
    for (int i = 0; i <= deg; ++i)
        for (int j = 0; j < deg; ++j) {
            const double w = binom(deg, i) * binom(deg - 1, j) / (binom(2 * deg - 1, i + j) * 2 * deg);
            xdy += p[i][0] * (p[j + 1][1] - p[j][1]) * w;
            ydx += p[i][1] * (p[j + 1][0] - p[j][0]) * w;
        }
    // deg is the factor of the derivative, whose control points are deg times the differences used
    // above.
    return 0.5 * deg * (xdy - ydx);
}

// Newton search from t0 for a parameter where the line to target is perpendicular to the curve.
// Returns 0 with t, point and distance filled, or -1 with all three untouched. The foot found may
// be a farthest point as well as a nearest one, so the caller has to compare distances.
int pm_bezier__project_point(const double* points, int n, double t0, const double target[3], double tol, double* t,
                             double point[3], double* distance)
{
    double x = t0;
    for (int iter = 0; iter < 30; ++iter) {
        double d[9];
        pm_bezier__derivatives(points, n, x, d, 2);
        double r[3];
        pm_vector__subtract(d, target, r);
        // d holds position, first and second derivative, three values each. f is half the
        // derivative of the squared distance, and df is the derivative of f.
        const double f = pm_vector__dot_product(r, d + 3);
        const double df = pm_vector__dot_product(d + 3, d + 3) + pm_vector__dot_product(r, d + 6);
        if (!(std::abs(df) > 1e-300))
            return -1;
        double step = f / df;
        const double speed = pm_vector__length(d + 3);
        x -= step;
        // A step that leaves the range by more than rounding means failure; a smaller excess is
        // clamped to the end.
        if (x < -1e-9 || x > 1 + 1e-9)
            return -1;
        x = std::clamp(x, 0.0, 1.0);
        // Step times speed estimates the distance moved in space, so tol is a length and not a
        // parameter difference.
        if (std::abs(step) * speed <= tol) {
            *t = x;
            pm_bezier__point(points, n, x, point);
            *distance = pm_vector__distance(point, target);
            return 0;
        }
    }
    return -1;
}

namespace {

// The parameter of the nearest point of one segment: sampled, then refined by Newton.
double nearestOnSegment(const double* pts, int n, const double p[3], double tol)
{
    // Four samples per control point, but at least 8: a cubic gets 16 intervals. The samples
    // include both ends, which the perpendicular condition alone could miss.
    const int samples = std::max(8, 4 * n);
    double best = 0.0, bestD = 1e300;
    for (int k = 0; k <= samples; ++k) {
        double q[3];
        const double t = static_cast<double>(k) / samples;
        pm_bezier__point(pts, n, t, q);
        const double d = pm_vector__distance(q, p);
        if (d < bestD) {
            bestD = d;
            best = t;
        }
    }
    double t, q[3], d;
    // The refined foot counts only if it is no farther than the best sample, as Newton may have
    // run to another stationary point. Otherwise the sample itself is the answer.
    if (pm_bezier__project_point(pts, n, best, p, tol * 1e-3, &t, q, &d) == 0 && d <= bestD)
        return t;
    return best;
}

} // namespace

// Searches ns segments for the nearest point, or for one nearer than limit if has_limit is set.
// Returns 1 with parameter and out filled, or -1 with both untouched. Of equally near points the
// first is kept.
int pm_bezier__nearest_point_segments(const double* points, int nc, int ns, const double* knots, double tol,
                                      const double point[3], int has_limit, double limit, double* parameter,
                                      double out[3])
{
    int found = -1;
    for (int s = 0; s < ns; ++s) {
        const double* pts = points + s * nc * 3;
        // Skip segments whose control box is farther than what is already known.
        double box[6];
        pm_points__bounding_box_grid(pts, 1, nc, box);
        double gap = 0.0;
        for (int d = 0; d < 3; ++d) {
            // Per axis this is the distance outside the box, or 0 within it: for a box from 2 to
            // 5, a coordinate of 1 gives 1 and a coordinate of 3 gives 0.
            const double g = std::max({box[d] - point[d], point[d] - box[3 + d], 0.0});
            gap += g * g;
        }
        if (has_limit && std::sqrt(gap) > limit)
            continue;
        const double t = nearestOnSegment(pts, nc, point, tol);
        double q[3];
        pm_bezier__point(pts, nc, t, q);
        const double d = pm_vector__distance(q, point);
        if (has_limit && !(d < limit))
            continue;
        // From here on the best distance so far is the limit, even if the caller gave none, so
        // later segments can be skipped by their boxes.
        has_limit = 1;
        limit = d;
        *parameter = knots[s] + t * (knots[s + 1] - knots[s]);
        pm_vector__copy(q, out);
        found = 1;
    }
    return found;
}

// Looks for a perpendicular foot inside one of the npu x npw patches and keeps the nearest. A
// point whose nearest place is on an edge may have no such foot, and then -1 comes back with uw
// and out untouched. The nets follow each other with the w patch index running fastest.
int pm_bezier_patch__nearest_point(const double* points, int nu, int nw, int npu, int npw, const double* uknots,
                                   const double* wknots, double tol, const double point[3], int has_limit, double limit,
                                   double uw[2], double out[3])
{
    const int size = nu * nw * 3;
    // Patches in the order of their control boxes' distance.
    std::vector<std::pair<double, int>> order;
    order.reserve(static_cast<std::size_t>(npu) * npw);
    for (int p = 0; p < npu * npw; ++p) {
        double box[6];
        pm_points__bounding_box_grid(points + p * size, nu, nw, box);
        double gap = 0.0;
        for (int d = 0; d < 3; ++d) {
            const double g = std::max({box[d] - point[d], point[d] - box[3 + d], 0.0});
            gap += g * g;
        }
        order.emplace_back(std::sqrt(gap), p);
    }
    std::sort(order.begin(), order.end());
    int found = -1;
    // A 4 x 4 net gets 5 steps each way, thus 36 trial points, to find a start near the right
    // foot.
    const int grid = std::max(4, std::max(nu, nw) + 1);
    for (const auto& [gap, p] : order) {
        // The list is sorted, so all further patches are at least as far away and the search can
        // end.
        if (has_limit && gap > limit)
            break;
        const double* net = points + p * size;
        double bs = 0.5, bt = 0.5, bestD = 1e300;
        for (int a = 0; a <= grid; ++a)
            for (int b = 0; b <= grid; ++b) {
                double q[3];
                const double s = static_cast<double>(a) / grid, t = static_cast<double>(b) / grid;
                pm_bezier_patch__point(net, nu, nw, 3, s, t, q);
                const double d = pm_vector__distance(q, point);
                if (d < bestD) {
                    bestD = d;
                    bs = s;
                    bt = t;
                }
            }
        // Newton on the two foot conditions (S - P).Su = 0 and (S - P).Sw = 0.
        double s = bs, t = bt;
        bool converged = false;
        for (int iter = 0; iter < 30; ++iter) {
            // With two orders in each direction an entry is 3 * a + b for order a in s and b in t.
            // Sss, with a = 2 and b = 0, is entry 6 and starts at 18.
            double d[3 * 9];
            pm_bezier_patch__derivatives(net, nu, nw, 3, s, t, d, 2, 2);
            const double* S = d;
            const double* St = d + 3;
            const double* Stt = d + 6;
            const double* Ss = d + 9;
            const double* Sst = d + 12;
            const double* Sss = d + 18;
            double r[3];
            pm_vector__subtract(S, point, r);
            const double f = pm_vector__dot_product(r, Ss), g = pm_vector__dot_product(r, St);
            const double a11 = pm_vector__dot_product(Ss, Ss) + pm_vector__dot_product(r, Sss);
            const double a12 = pm_vector__dot_product(Ss, St) + pm_vector__dot_product(r, Sst);
            const double a22 = pm_vector__dot_product(St, St) + pm_vector__dot_product(r, Stt);
            const double det = a11 * a22 - a12 * a12;
            if (!(std::abs(det) > 1e-300))
                break;
            // Solves the symmetric 2 x 2 system for both steps by Cramer's rule; det was tested
            // above.
            const double ds = (f * a22 - g * a12) / det;
            const double dt = (a11 * g - a12 * f) / det;
            s -= ds;
            t -= dt;
            // Steps may pass the border by half a patch, since the iteration can still come back;
            // beyond that it is given up. The final range check is strict.
            if (s < -0.5 || s > 1.5 || t < -0.5 || t > 1.5)
                break;
            const double move = std::abs(ds) * pm_vector__length(Ss) + std::abs(dt) * pm_vector__length(St);
            if (move <= tol * 1e-2) {
                converged = true;
                break;
            }
        }
        if (!converged || s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0)
            continue; // the foot lies outside this patch: the boundary search finds it
        double q[3];
        pm_bezier_patch__point(net, nu, nw, 3, s, t, q);
        const double d = pm_vector__distance(q, point);
        if (has_limit && !(d < limit))
            continue;
        has_limit = 1;
        limit = d;
        // Splits the patch number into its u and w index, then maps the local parameters to the
        // knot interval: s = 0.5 between the knots 0.2 and 0.4 gives 0.3.
        const int i = p / npw, j = p % npw;
        uw[0] = uknots[i] + s * (uknots[i + 1] - uknots[i]);
        uw[1] = wknots[j] + t * (wknots[j + 1] - wknots[j]);
        pm_vector__copy(q, out);
        found = 1;
    }
    return found;
}

// Makes the tangent directions agree where segments meet by moving the control points next to each
// joint; the joints stay put. It returns 1 for fewer than four points, where both ends of a
// segment would move the same inner point, and -3 for a leg that is too short. The changes are
// made on a copy, so points is untouched unless the result is 0.
int pm_bezier__smooth_joints(double* points, int nc, int ns, int termination)
{
    if (nc < 4)
        return 1;
    std::vector<double> copy(points, points + nc * ns * 3);
    // With termination set, the end of the last segment is also joined to the start of the first,
    // which the modulo below provides.
    const int joints = termination ? ns : ns - 1;
    for (int k = 0; k < joints; ++k) {
        double* a = copy.data() + k * nc * 3;
        double* b = copy.data() + ((k + 1) % ns) * nc * 3;
        double* aEnd = a + (nc - 1) * 3;
        double* aPrev = a + (nc - 2) * 3;
        double* bStart = b;
        double* bNext = b + 3;
        double t1[3], t2[3];
        pm_vector__subtract(aEnd, aPrev, t1);
        pm_vector__subtract(bNext, bStart, t2);
        const double l1 = pm_vector__normalize(t1);
        const double l2 = pm_vector__normalize(t2);
        if (l1 < 1e-6 || l2 < 1e-6)
            return -3;
        for (int d = 0; d < 3; ++d) {
            const double mean = 0.5 * (t1[d] + t2[d]);
            // Both neighbours are placed along the same mean direction, one behind and one ahead
            // of the joint, each scaled by its own old leg length.
            aPrev[d] = aEnd[d] - l1 * mean;
            bNext[d] = bStart[d] + l2 * mean;
        }
    }
    std::copy(copy.begin(), copy.end(), points);
    return 0;
}

// Joins neighbouring cubics into one where the result stays within tol. The sweep is repeated
// until no pair merges; each merge shortens the list and each refusal closes its joint, so the
// loop ends.
void pm_bezier__reduce_segments(std::vector<PmSegmentRecord>& records, double tol)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t k = 0; k + 1 < records.size(); ++k) {
            PmSegmentRecord& a = records[k];
            PmSegmentRecord& b = records[k + 1];
            if (!a.endFree || !b.startFree)
                continue;
            const double h1 = a.end - a.start, h2 = b.end - b.start;
            // An interval without positive length has no ratio to scale by, so its joint is closed
            // for good.
            if (!(h1 > 0.0) || !(h2 > 0.0)) {
                a.endFree = b.startFree = 0;
                continue;
            }
            PmSegmentRecord c;
            // Splitting a cubic shortens its end legs in proportion to the parameter length, so
            // merging stretches them back. With h1 = 1 and h2 = 3 the first leg grows by 4 and the
            // last by 4/3, while the end points stay.
            const double f1 = (h1 + h2) / h1, f2 = (h1 + h2) / h2;
            for (int d = 0; d < 3; ++d) {
                c.points[d] = a.points[d];
                c.points[3 + d] = a.points[d] + (a.points[3 + d] - a.points[d]) * f1;
                c.points[6 + d] = b.points[9 + d] + (b.points[6 + d] - b.points[9 + d]) * f2;
                c.points[9 + d] = b.points[9 + d];
            }
            // Deviation: 11 points of each input against the merged cubic at the same place.
            double dev = 0.0;
            // The same place is found by its share of the whole interval: for h1 = 1 and h2 = 3, t
            // = 0.5 on a is 0.125 on the merged cubic, and t = 0.5 on b is 0.625.
            for (int i = 0; i <= 10; ++i) {
                const double t = i / 10.0;
                double p[3], q[3];
                pm_bezier__point(a.points, 4, t, p);
                pm_bezier__point(c.points, 4, t * h1 / (h1 + h2), q);
                dev = std::max(dev, pm_vector__distance(p, q));
                pm_bezier__point(b.points, 4, t, p);
                pm_bezier__point(c.points, 4, (h1 + t * h2) / (h1 + h2), q);
                dev = std::max(dev, pm_vector__distance(p, q));
            }
            // The inputs may already deviate from the curve they replaced. Adding the larger of
            // their errors keeps repeated merges from drifting past tol unnoticed.
            dev += std::max(a.error, b.error);
            if (dev <= tol) {
                // The merged record covers both intervals and takes over the outer flags, so it
                // can be merged again with its neighbours in a later step.
                c.start = a.start;
                c.end = b.end;
                c.error = dev;
                c.startFree = a.startFree;
                c.endFree = b.endFree;
                records[k] = c;
                records.erase(records.begin() + static_cast<long>(k) + 1);
                merged = true;
            } else {
                // Closing the joint on both sides spares a further attempt at this pair in later
                // sweeps.
                a.endFree = 0;
                b.startFree = 0;
            }
        }
    }
}

} // namespace igespm
