// Curve sets, trimming loops and faces: set queries as the sum of their curves' answers, loop
// orientation by the exact signed area of the Bezier segments, face inclusion by winding angle.
#include "kernel/model/PmPCset.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpBezier.h"
#include "platform/ByteCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Answers queries on a set of parameter curves by walking its list and combining what the members
// return: crossing chains are joined and merged, angles are summed, picks stop at the first hit.
// The stored boundary box is tested first in these queries, so it has to cover the members. Loops
// add the signed area, whose sign gives their direction, and the mapping of their curves into
// space. A face uses the same list for its loops and decides inclusion from their summed angles.
// Walks move the one cursor of the list, which is why several methods copy the members into a
// vector before calling anything on them.
constexpr double kPi = 3.141592653589793;

PmPCurve* curveOf(PmObject* item)
{
    return static_cast<PmPCurve*>(item);
}

} // namespace

// ---- PmBezSurfLoopInfo ----------------------------------------------------------------------

PmBezSurfLoopInfo::PmBezSurfLoopInfo(int n) :
    count(n), paramCurves(new PmObject*[n > 0 ? n : 1]()), spaceCurves(new PmObject*[n > 0 ? n : 1]())
{
}

// Each filled slot owns one reference. Slots nobody filled are null, because the constructor
// zeroes both arrays, so a partly filled object is released correctly.
PmBezSurfLoopInfo::~PmBezSurfLoopInfo()
{
    for (int i = 0; i < count; ++i) {
        if (paramCurves[i] != nullptr)
            paramCurves[i]->unref();
        if (spaceCurves[i] != nullptr)
            spaceCurves[i]->unref();
    }
    delete[] paramCurves;
    delete[] spaceCurves;
}

// ---- PmPCset ---------------------------------------------------------------------------------

PmPCset::PmPCset(const PmPCset* other) : PmPCurve(other), direction(other->direction), reserved(other->reserved)
{
    if (other->list != nullptr) {
        // The duplicate arrives with count 0, and the reference taken below makes this set its
        // holder. Its items are duplicates too, so changing a curve of the copy leaves the other
        // set alone.
        list = static_cast<PmList*>(other->list->duplicate());
        if (list != nullptr)
            list->ref();
    }
}

PmPCset::~PmPCset()
{
    if (list != nullptr)
        list->unref();
}

void PmPCset::registerSave()
{
    PmPCurve::registerSave();
    if (list != nullptr)
        list->registerSave();
}

int PmPCset::savePart(PrFile* file)
{
    if (PmPCurve::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    // The payload is 8 bytes: 4 for the list's identity and 2 each for the two fields. loadPart
    // reads them in this order, so both must change together.
    w.i32(kq::savedIdentity(list));
    w.u16(direction);
    w.i16(reserved);
    return kq::writeChunk(file, kPmPCsetId, w) != 0 ? 1 : 0;
}

int PmPCset::loadPart(PrFile* file)
{
    if (PmPCurve::loadPart(file) == 0)
        return 0;
    const int length = loadCheck(file, kPmPCsetId);
    if (length < 0)
        return 0;
    std::uint8_t bytes[8] = {};
    if (length < 8 || !kq::readExact(file, 8, bytes)) {
        file->skip(length);
        return 0;
    }
    // A longer payload is accepted and its tail passed over, so the next read starts at a chunk
    // head: a length of 12 skips 4 bytes here.
    file->skip(length - 8);
    platform::ByteCursor c(bytes, sizeof bytes);
    const std::int32_t identity = c.i32();
    direction = c.u16();
    reserved = c.i16();
    if (list != nullptr)
        list->unref();
    list = static_cast<PmList*>(kq::resolveReference(identity, PmList::kTypeId));
    if (list != nullptr)
        list->ref();
    return 1;
}

int PmPCset::addPCurve(PmPCurve* curve)
{
    if (list == nullptr) {
        list = new (std::nothrow) PmList();
        if (list == nullptr)
            return -1;
        list->ref();
    }
    // Taken before the append, since afterwards the count is no longer 0. The first curve's box
    // replaces the boundary; merging it would keep whatever the boundary held before.
    const bool first = list->itemCount() == 0;
    list->appendLast(curve);
    SpBox box;
    if (curve->getBoundary(box) == 0) {
        if (first) {
            boundary = box;
        } else {
            boundary.marge(box);
        }
    }
    return 0;
}

PmGeom* PmPCset::getItemByOrder(int index) const
{
    if (list == nullptr || index < 0 || index >= list->itemCount())
        return nullptr;
    // This moves the list's cursor although the method is const, so calling it inside a top/next
    // walk over the same list would make that walk go on from the cell at index.
    if (list->current(index) == 0)
        return nullptr;
    return static_cast<PmGeom*>(list->item());
}

void PmPCset::recalcBoundary()
{
    if (list == nullptr || list->top() == 0)
        return;
    bool first = true;
    do {
        SpBox box;
        // A non-zero answer means the member gave no box. The continue still evaluates next() in
        // the loop condition, so the walk advances, and first stays set until a box has really
        // arrived. If no member has one, the boundary keeps its value.
        if (static_cast<PmGeom*>(list->item())->getBoundary(box) != 0)
            continue;
        if (first) {
            boundary = box;
        } else {
            boundary.marge(box);
        }
        first = false;
    } while (list->next() != 0);
}

void PmPCset::transform(SpMat44* matrix, int kind)
{
    if (list == nullptr || list->top() == 0)
        return;
    do {
        static_cast<PmGeom*>(list->item())->transform(matrix, kind);
    } while (list->next() != 0);
}

PmList* PmPCset::d2AbstractByAnArea(double* /*rectangle*/)
{
    // No pieces at this level; joinPieces takes null as an empty answer. PmLoop and PmFace have
    // their own versions.
    return nullptr;
}

PmGeom* PmPCset::mapThenCreate(PmMapFunction map, double tolerance, double* error)
{
    if (list == nullptr)
        return nullptr;
    std::vector<PmPCurve*> curves;
    if (list->top() != 0) {
        do {
            curves.push_back(curveOf(list->item()));
        } while (list->next() != 0);
    }
    auto* composite = new PmComposit();
    // The reported error is the worst of the members, not their sum: 0.002 and 0.005 give 0.005. A
    // curve that cannot be mapped is left out of the composite, yet its error still counts. An
    // empty list gives an empty composite, a missing one null with the error untouched.
    double largest = 0.0;
    for (PmPCurve* curve : curves) {
        double e = 0.0;
        PmGeom* mapped = curve->mapThenCreate(map, tolerance, &e);
        largest = std::max(largest, e);
        if (mapped != nullptr)
            composite->addMember(mapped);
    }
    if (error != nullptr)
        *error = largest;
    return composite;
}

namespace {

template <bool Vertical> Pm_d2_result_type1* crossAll(PmList* list, const SpBox& box, double c, double tolerance)
{
    if (list == nullptr)
        return nullptr;
    const double lo = Vertical ? box.xmin() : box.ymin();
    const double hi = Vertical ? box.xmax() : box.ymax();
    if (c < lo - tolerance || c > hi + tolerance)
        return nullptr;
    Pm_d2_result_type1* head = nullptr;
    // tail points at the link to be filled next, so a member's chain is attached without a special
    // case for the first. It then runs to the end of that chain: parts of 2, 0 and 1 intervals
    // become one chain of 3. The joined chain is in member order and needs the sort and merge at
    // the end.
    Pm_d2_result_type1** tail = &head;
    if (list->top() == 0)
        return nullptr;
    do {
        PmPCurve* curve = curveOf(list->item());
        Pm_d2_result_type1* part =
            Vertical ? curve->d2CrossWithVertical(c, tolerance) : curve->d2CrossWithHorizon(c, tolerance);
        *tail = part;
        while (*tail != nullptr)
            tail = &(*tail)->next;
    } while (list->next() != 0);
    return Vertical ? d2_result__sort_merge_vertical(head) : d2_result__sort_merge_horizon(head);
}

} // namespace

Pm_d2_result_type1* PmPCset::d2CrossWithVertical(double c, double tolerance)
{
    return crossAll<true>(list, boundary, c, tolerance);
}

Pm_d2_result_type1* PmPCset::d2CrossWithHorizon(double c, double tolerance)
{
    return crossAll<false>(list, boundary, c, tolerance);
}

double PmPCset::d2AngleWithPoint(double* point, double tolerance, int* status)
{
    if (list == nullptr)
        return 0.0;
    if (point[0] < boundary.xmin() - tolerance || point[0] > boundary.xmax() + tolerance ||
        point[1] < boundary.ymin() - tolerance || point[1] > boundary.ymax() + tolerance) {
        return 0.0;
    }
    if (list->top() == 0)
        return 0.0;
    double sum = 0.0;
    do {
        sum += curveOf(list->item())->d2AngleWithPoint(point, tolerance, status);
        // A status of 0 settles the question whatever the angle is, so the remaining curves are
        // not asked and the partial sum is returned. The status is not initialised here: callers
        // set it to 1 first, and it keeps that value when the box test returns early.
        if (*status == 0)
            return sum;
    } while (list->next() != 0);
    return sum;
}

int PmPCset::d2Pick(double* rectangle, double tolerance)
{
    if (list == nullptr)
        return -1;
    // The rectangle is given as xmin, ymin, xmax, ymax. Touching counts as outside: for a box
    // ending at x = 10, a rectangle starting at x = 10 gives -1.
    if (rectangle[0] >= boundary.xmax() || rectangle[1] >= boundary.ymax() || rectangle[2] <= boundary.xmin() ||
        rectangle[3] <= boundary.ymin()) {
        return -1;
    }
    // A rectangle strictly around the whole box is a hit without asking any curve.
    if (rectangle[0] < boundary.xmin() && rectangle[1] < boundary.ymin() && rectangle[2] > boundary.xmax() &&
        rectangle[3] > boundary.ymax()) {
        return 1;
    }
    int answer = 0;
    if (list->top() == 0)
        return 0;
    do {
        answer = curveOf(list->item())->d2Pick(rectangle, tolerance);
        if (answer == 1)
            return 1;
    } while (list->next() != 0);
    return answer;
}

namespace {

// Fills the gaps between neighbouring crossing intervals that lie inside the set's region.
template <bool Vertical> Pm_d2_result_type1* productOf(PmPCset* set, double c, double tolerance)
{
    Pm_d2_result_type1* head =
        Vertical ? set->d2CrossWithVertical(c, tolerance) : set->d2CrossWithHorizon(c, tolerance);
    // With fewer than two intervals there is no gap to fill, and the loop below relies on head not
    // being null.
    if (head == nullptr || head->next == nullptr)
        return head;
    for (Pm_d2_result_type1* a = head; a->next != nullptr;) {
        Pm_d2_result_type1* b = a->next;
        const double from = Vertical ? a->ymax : a->xmax;
        const double to = Vertical ? b->ymin : b->xmin;
        if (!Vertical && from > to) {
            node_list__free(head);
            return nullptr;
        }
        // The middle of the gap stands for all of it, since no crossing lies between neighbouring
        // intervals. On the vertical line c = 3 a gap from 2 to 6 is probed at (3, 4); on the
        // horizontal one the coordinates change places, giving (4, 3).
        double mid[2] = {c, (from + to) / 2};
        if (!Vertical) {
            mid[0] = mid[1];
            mid[1] = c;
        }
        int status = 1;
        const double angle = set->d2AngleWithPoint(mid, tolerance, &status);
        if (status == 0 || angle > kPi) {
            auto* gap = static_cast<Pm_d2_result_type1*>(std::malloc(sizeof(Pm_d2_result_type1)));
            // Running out of memory only ends the filling: the chain is still whole and is merged
            // with the gaps found so far.
            if (gap == nullptr)
                break;
            if (Vertical) {
                gap->ymin = from;
                gap->ymax = to;
                gap->xmin = std::min(a->xmin, b->xmin);
                gap->xmax = std::max(a->xmax, b->xmax);
            } else {
                gap->xmin = from;
                gap->xmax = to;
                gap->ymin = std::min(a->ymin, b->ymin);
                gap->ymax = std::max(a->ymax, b->ymax);
            }
            // The gap is linked between a and b and shares an end with each. The walk then goes on
            // from b, not from the gap, so an inserted interval is never probed itself.
            gap->next = b;
            a->next = gap;
        }
        a = b;
    }
    return Vertical ? d2_result__sort_merge_vertical(head) : d2_result__sort_merge_horizon(head);
}

} // namespace

Pm_d2_result_type1* PmPCset::d2ProductOfVertical(double c, double tolerance)
{
    return productOf<true>(this, c, tolerance);
}

Pm_d2_result_type1* PmPCset::d2ProductOfHorizon(double c, double tolerance)
{
    return productOf<false>(this, c, tolerance);
}

// ---- PmLoop ----------------------------------------------------------------------------------

void PmLoop::cal_bezier_segment__d1_d1_product(const double* a, int p, const double* b, int q, double* result,
                                               int resultSize)
{
    // The product of orders p and q has p + q - 1 coefficients. A smaller buffer leaves result
    // untouched.
    if (p < 1 || q < 1 || resultSize < p + q - 1)
        return;
    // Binomial rows for the actual orders: C(p-1, i), C(q-1, j) and C(p+q-2, k).
    auto row = [](int n) {
        // Builds row n of Pascal's triangle from its left neighbour; both ends stay at the initial
        // 1. For n = 4 this gives 1, 4, 6, 4, 1. Multiplying before dividing keeps each step a
        // whole number.
        std::vector<double> r(static_cast<size_t>(n) + 1, 1.0);
        for (int k = 1; k < n; ++k)
            r[k] = r[k - 1] * (n - k + 1) / k;
        return r;
    };
    const std::vector<double> cp = row(p - 1), cq = row(q - 1), cr = row(p + q - 2);
    for (int k = 0; k < p + q - 1; ++k)
        result[k] = 0.0;
    // Each pair of coefficients is weighted by its binomials and collected under i + j; the loop
    // after this divides by the binomial of the product's degree. For {1, 2} and {3, 4} the sums
    // are 3, 4 + 6 = 10 and 8, and dividing by 1, 2, 1 gives {3, 5, 8}.
    for (int i = 0; i < p; ++i) {
        for (int j = 0; j < q; ++j)
            result[i + j] += cp[i] * a[i] * cq[j] * b[j];
    }
    for (int k = 0; k < p + q - 1; ++k)
        result[k] /= cr[k];
}

// Computes half the integral of x dy - y dx over one segment, which is the signed area swept from
// the origin, positive when counterclockwise. Points come as x, y, z triples and z is ignored. A
// single point has no derivative and gives 0.
double PmLoop::cal_bezier_segment__d2_calc_area(const double* points, int count)
{
    if (count < 2)
        return 0.0;
    const int n = count;
    std::vector<double> x(n), y(n), dx(n - 1), dy(n - 1), xy(2 * n - 2), yx(2 * n - 2);
    for (int i = 0; i < n; ++i) {
        x[i] = points[3 * i];
        y[i] = points[3 * i + 1];
    }
    for (int i = 0; i + 1 < n; ++i) {
        // The control values of the derivative are the differences of neighbours times the degree
        // n - 1, so there is one fewer than there are points.
        dx[i] = (n - 1) * (x[i + 1] - x[i]);
        dy[i] = (n - 1) * (y[i + 1] - y[i]);
    }
    cal_bezier_segment__d1_d1_product(x.data(), n, dy.data(), n - 1, xy.data(), 2 * n - 2);
    cal_bezier_segment__d1_d1_product(y.data(), n, dx.data(), n - 1, yx.data(), 2 * n - 2);
    double sum = 0.0;
    for (int k = 0; k < 2 * n - 2; ++k)
        sum += (xy[k] - yx[k]) / 2;
    // The integral of a Bezier polynomial over 0 to 1 is the mean of its coefficients, here 2n - 2
    // of them. For the line from (1, 0) to (0, 1) they are 0.5 and 0.5, giving 0.5, the area of
    // the triangle with the origin.
    return sum / (2 * n - 2);
}

namespace {

// A mapped curve smoothed and thinned: the smoothed copy reduced into the curve within the
// reduction tolerance. False when a
// segment of the smoothed copy has two control points closer than 1e-6 (a degenerate piece).
bool smoothAndReduce(PmBezier* mapped, double reduction)
{
    SpBezier smooth = mapped->bezierData();
    smooth.smoothCurve();
    // The reduced result goes straight into the mapped curve's data, so updateBezierData has to
    // follow. The check below looks at the smoothed copy, which means the mapped curve has already
    // been changed when the answer is false.
    smooth.reduceSegment(reduction, mapped->bezierData());
    mapped->updateBezierData();
    const int nc = smooth.getnc();
    const double* p = smooth.getcvp();
    for (int s = 0; s < smooth.getns(); ++s) {
        // Only neighbours within one segment are compared. The end of a segment and the start of
        // the next may coincide, as they do on a connected curve.
        for (int i = 0; i + 1 < nc; ++i) {
            const double* a = p + 3 * (s * nc + i);
            const double* b = a + 3;
            if (std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]) < kPmPointTol)
                return false;
        }
    }
    return true;
}

// The curve mapped into space as a Bezier curve, or null (anything else released).
PmBezier* mappedBezier(PmPCurve* curve, PmMapFunction map, double tolerance, double* error)
{
    PmGeom* geometry = curve->mapThenCreate(map, tolerance, error);
    auto* bezier = dynamic_cast<PmBezier*>(geometry);
    if (bezier == nullptr && geometry != nullptr) {
        // Raising the count before dropping it deletes a geometry nobody holds, while one that
        // another holder still references survives with its count as before.
        geometry->ref();
        geometry->unref();
    }
    return bezier;
}

// Takes a snapshot of the members, so the callers' loops do not depend on the list's cursor while
// they work on each curve. A missing or empty list gives an empty vector.
std::vector<PmPCurve*> curvesOf(PmList* list)
{
    std::vector<PmPCurve*> curves;
    if (list != nullptr && list->top() != 0) {
        do {
            curves.push_back(curveOf(list->item()));
        } while (list->next() != 0);
    }
    return curves;
}

} // namespace

PmList* PmLoop::mapCurveList(PmMapFunction map, double tolerance, double* error)
{
    auto* result = new PmList();
    double largest = 0.0;
    for (PmPCurve* curve : curvesOf(list)) {
        double e = 0.0;
        PmBezier* mapped = mappedBezier(curve, map, tolerance, &e);
        largest = std::max(largest, e);
        if (mapped == nullptr)
            continue;
        // Only curves that pass enter the result, so it can be shorter than the loop and positions
        // need not match. The list takes its own reference; a rejected curve has none and is
        // deleted.
        if (smoothAndReduce(mapped, kPmCurveFitTol)) {
            result->appendLast(mapped);
        } else {
            mapped->ref();
            mapped->unref();
        }
    }
    if (error != nullptr)
        *error = largest;
    return result;
}

PmBezSurfLoopInfo* PmLoop::GetTrimCurves(PmMapFunction map, double tolerance, double* error)
{
    const std::vector<PmPCurve*> curves = curvesOf(list);
    auto* info = new PmBezSurfLoopInfo(static_cast<int>(curves.size()));
    double largest = 0.0;
    int filled = 0;
    for (PmPCurve* curve : curves) {
        double e = 0.0;
        PmBezier* mapped = mappedBezier(curve, map, tolerance, &e);
        largest = std::max(largest, e);
        if (mapped == nullptr)
            continue;
        // Slots fill without holes, while count stays at the number of curves in the loop. If the
        // second of 4 curves cannot be mapped, slots 0 to 2 are filled and slot 3 stays null, so
        // readers must test for null.
        info->paramCurves[filled] = curve->ref();
        // This reference passes to info when the curve is kept; otherwise the unref below releases
        // it. The parameter curve then stays in its slot beside a null space curve.
        mapped->ref();
        if (smoothAndReduce(mapped, 0.01)) {
            info->spaceCurves[filled] = mapped;
        } else {
            mapped->unref();
        }
        ++filled;
    }
    if (error != nullptr)
        *error = largest;
    return info;
}

int PmLoop::getTant(const double* point, SpCoord3& tangent, SpCoord3& direction)
{
    const SpCoord3 p(point[0], point[1], 0.0);
    double best = 1e20;
    bool found = false;
    for (PmPCurve* item : curvesOf(list)) {
        auto* curve = dynamic_cast<PmBezier*>(item);
        if (curve == nullptr)
            continue;
        BezierIsectPack pack;
        pack.calcPoint(curve->bezierData(), p, 2);
        if (pack.approachCount < 1)
            continue;
        const SpCoord3 nearest = pack.coordOfNearBZ1(0);
        const double d = p.distance(nearest);
        // On equal distances the earlier curve wins.
        if (d >= best)
            continue;
        SpCoord3 derivatives[2];
        if (curve->bezierData().getDifferentialVectorsFromPara(pack.param(0), derivatives, 1) == 0)
            continue;
        // The best distance is lowered only once the derivative is known, so a curve without one
        // does not shut out a usable curve farther away.
        best = d;
        found = true;
        direction = p - nearest;
        tangent = derivatives[1];
    }
    if (!found)
        return -1;
    auto unit = [](SpCoord3& v) {
        const double n = std::sqrt(v.scalarProduct(v));
        // A point lying on the curve gives a zero direction, which stays zero instead of being
        // divided by its length.
        if (n > 0.0)
            v = v * (1.0 / n);
    };
    unit(tangent);
    unit(direction);
    return 0;
}

double PmLoop::d2CalcArea(const SpBezier& curve, const double* origin)
{
    const int nc = curve.getnc();
    std::vector<double> local(3 * static_cast<size_t>(nc));
    double area = 0.0;
    for (int s = 0; s < curve.getns(); ++s) {
        // Every segment stores its own nc points of 3 values, so segment s starts at 3 * nc * s.
        // All segments must be measured from the same origin, or their areas would not add up to
        // the area of the curve.
        const double* p = curve.getcvp() + 3 * nc * s;
        for (int i = 0; i < nc; ++i) {
            local[3 * i] = p[3 * i] - origin[0];
            local[3 * i + 1] = p[3 * i + 1] - origin[1];
            local[3 * i + 2] = 0.0;
        }
        area += cal_bezier_segment__d2_calc_area(local.data(), nc);
    }
    return area;
}

namespace {

// The area sum of the segments a loop's curves hand out, relative to the first point met.
struct AreaSum {
    bool haveOrigin = false;
    double origin[2] = {0, 0};
    double area = 0.0;
    std::vector<double> local;
};
// The segment callback is a plain function without a data argument, so signedArea passes its sum
// through this pointer. It is valid only during that walk, and two walks must not overlap.
AreaSum* areaSum = nullptr;

void areaSegment(const double* points, int count)
{
    if (count < 1)
        return;
    AreaSum& s = *areaSum;
    // The first point met becomes the origin for all curves of the loop. For a closed loop the
    // choice does not change the total, but working near the loop avoids subtracting large, nearly
    // equal products.
    if (!s.haveOrigin) {
        s.origin[0] = points[0];
        s.origin[1] = points[1];
        s.haveOrigin = true;
    }
    s.local.assign(3 * static_cast<size_t>(count), 0.0);
    for (int i = 0; i < count; ++i) {
        s.local[3 * i] = points[3 * i] - s.origin[0];
        s.local[3 * i + 1] = points[3 * i + 1] - s.origin[1];
    }
    s.area += PmLoop::cal_bezier_segment__d2_calc_area(s.local.data(), count);
}

// drawAtParamc calls its brackets without testing them, so callers with no use for them need a
// function that does nothing.
void noBracket(int) { }

} // namespace

double PmLoop::signedArea()
{
    if (list == nullptr || list->top() == 0)
        return 0.0;
    AreaSum sum;
    areaSum = &sum;
    do {
        curveOf(list->item())->drawAtParamc(areaSegment, noBracket, noBracket, 0);
    } while (list->next() != 0);
    areaSum = nullptr;
    return sum.area;
}

int PmLoop::checkDirection()
{
    // 1 means clockwise. Counterclockwise loops, and also empty ones or those of zero area, answer
    // 0.
    return signedArea() < 0.0 ? 1 : 0;
}

void PmLoop::reverse()
{
    if (list == nullptr)
        return;
    auto* reversed = new PmList();
    int flag = direction;
    if (list->top() != 0) {
        do {
            auto* curve = static_cast<PmGeom*>(list->item());
            curve->reverseGeom();
            // Adding at the top turns the order round while each curve is itself reversed, so A,
            // B, C becomes C, B, A and the ends still meet.
            reversed->insertTop(curve);
            flag = flag == 0 ? 1 : 0;
        } while (list->next() != 0);
    }
    reversed->ref();
    // The new list already references every curve, so letting go of the old one does not delete
    // them.
    list->unref();
    list = reversed;
    if (reversed->itemCount() > 0)
        direction = static_cast<std::uint16_t>(flag);
}

namespace {

// Joins the piece lists of every member (curves of a loop, loops of a face) into the first.
PmList* joinPieces(PmList* list, double* rectangle)
{
    if (list == nullptr || list->top() == 0)
        return nullptr;
    PmList* joined = nullptr;
    do {
        PmList* part = curveOf(list->item())->d2AbstractByAnArea(rectangle);
        if (part == nullptr)
            continue;
        if (joined == nullptr) {
            joined = part;
        } else {
            // The first part found serves as the result and later ones are copied onto its end.
            // The joined list references those items itself, so the emptied-out part can be
            // deleted while they live on.
            joined->appendFromList(part, 1);
            part->ref();
            part->unref();
        }
    } while (list->next() != 0);
    return joined;
}

} // namespace

PmList* PmLoop::d2AbstractByAnArea(double* rectangle)
{
    return joinPieces(list, rectangle);
}

void PmLoop::drawAtParamc(PmSegmentOutput output, PmDrawBracket begin, PmDrawBracket end, int /*mode*/)
{
    if (list == nullptr)
        return;
    // The pair of brackets is issued for an empty list too, but not for a missing one.
    begin(1);
    if (list->top() != 0) {
        do {
            curveOf(list->item())->drawAtParamc(output, begin, end, 0);
        } while (list->next() != 0);
    }
    end(1);
}

// ---- PmFace ----------------------------------------------------------------------------------

int PmFace::d2InclusionCheckOfAPoint(double* point, double /*tolerance*/)
{
    int status = 1;
    const double angle = d2AngleWithPoint(point, kLoopTolerance, &status);
    // A counterclockwise loop around the point adds a full turn and a clockwise one takes it away.
    // Inside the outer loop the sum is near 6.28, within a hole 6.28 - 6.28 = 0, outside 0, so
    // half a turn separates the cases. Status 0 counts as inside.
    return status == 0 || angle > kPi ? 1 : -1;
}

int PmFace::inclusionCheck(double* rectangle)
{
    // A hit means the outline meets the rectangle, answered with 0. Without one the rectangle lies
    // wholly on one side, so its centre decides for all of it.
    if (d2Pick(rectangle, kLoopTolerance) == 1)
        return 0;
    double centre[2] = {(rectangle[0] + rectangle[2]) / 2, (rectangle[1] + rectangle[3]) / 2};
    return d2InclusionCheckOfAPoint(centre, kLoopTolerance);
}

PmList* PmFace::d2AbstractByAnArea(double* rectangle)
{
    return joinPieces(list, rectangle);
}

int PmFace::outerLoopCount()
{
    if (list == nullptr || list->top() == 0)
        return 0;
    std::vector<PmLoop*> loops;
    do {
        loops.push_back(static_cast<PmLoop*>(list->item()));
    } while (list->next() != 0);
    int count = 0;
    for (PmLoop* loop : loops)
        count += loop->checkDirection() == 0 ? 1 : 0;
    return count;
}

PmList* PmFace::getOuterLoopSet(int n)
{
    auto* set = new PmList();
    if (list == nullptr || list->top() == 0)
        return set;
    std::vector<PmLoop*> loops;
    do {
        loops.push_back(static_cast<PmLoop*>(list->item()));
    } while (list->next() != 0);
    int outer = 0;
    for (PmLoop* loop : loops) {
        // Every loop of the one direction, and the n-th of the other.
        if (loop->checkDirection() == 1 || ++outer == n)
            set->appendLast(loop);
    }
    return set;
}

int PmFace::getOuterLoopNo()
{
    if (list == nullptr || list->top() == 0)
        return 0;
    std::vector<PmGeom*> loops;
    do {
        loops.push_back(static_cast<PmGeom*>(list->item()));
    } while (list->next() != 0);
    SpBox current;
    loops[0]->getBoundary(current);
    int position = 0;
    for (size_t i = 0; i < loops.size(); ++i) {
        SpBox box;
        // The test runs against the box kept so far, not against that of loop 0, so the answer is
        // the index of the last loop to pass it. Loops without a box are passed over.
        if (loops[i]->getBoundary(box) == 0 && box.isBoundIn(current) != 0) {
            current = box;
            position = static_cast<int>(i);
        }
    }
    return position;
}

void PmFace::drawAtParamc(PmSegmentOutput output, PmDrawBracket begin, PmDrawBracket end, int n)
{
    if (list == nullptr)
        return;
    begin(0);
    PmList* loops = n > 0 ? getOuterLoopSet(n) : list;
    // A set made for this call has count 0, so this reference lets the unref below delete it. For
    // the face's own list the pair leaves the count as it was.
    loops->ref();
    if (loops->top() != 0) {
        std::vector<PmPCurve*> items;
        do {
            items.push_back(curveOf(loops->item()));
        } while (loops->next() != 0);
        for (PmPCurve* loop : items)
            loop->drawAtParamc(output, begin, end, 0);
    }
    loops->unref();
    end(0);
}
