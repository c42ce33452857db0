// The trimmed-surface tool: judging a surface that is already trimmed. A fatal stage looks for
// broken curves and a face without exactly one outer loop; an accumulation stage lists
// duplicate curves, open one-curve loops and curves that fold back onto their successor.
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/PmSurface.h"
#include "kernel/tools/GtTrimSurf.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"

#include <cmath>

namespace {

// The Bezier curves of a list; other curve kinds are passed over.
std::vector<PmBezier*> beziersOf(PmList* list)
{
    std::vector<PmBezier*> out;
    for (PmObject* item : pmListItems<PmObject>(list)) {
        // The cast drops other kinds, so an index into the result need not be the item's position
        // in the list.
        if (auto* curve = dynamic_cast<PmBezier*>(item))
            out.push_back(curve);
    }
    return out;
}

// Puts the fault at the front of both arrays, so that a code and its point keep the same index.
// With codes {-4}, inserting -5 gives {-5, -4}.
void insertFault(SpArrayI& codes, TpArray<SpCoord3>& points, int code, const SpCoord3& at)
{
    const int n = codes.arraySize();
    codes.resize(n + 1);
    // Runs from the top down so that each code is moved before its slot is overwritten.
    for (int i = n; i > 0; --i)
        codes[i] = codes[i - 1];
    codes[0] = code;
    points.insertData(at, 0);
}

// A curve folds back onto its successor only where their tangents at the joint are opposite:
// the cosine of the two lies within this of -1 (a ratio; some 2.6 degrees off opposite).
constexpr double kFoldBackCosine = 0.001;

} // namespace

bool GtTrimSurf::doitCheck()
{
    SpArrayI codes;
    TpArray<SpCoord3> points;
    return doitCheck(codes, points);
}

// The arrays are added to, not cleared, so faults already in them stay behind the new ones.
// Without a surface the previous verdict is left as it was.
bool GtTrimSurf::doitCheck(SpArrayI& codes, TpArray<SpCoord3>& points)
{
    if (baseSurface == nullptr)
        return false;
    checkTrimSurf(codes, points);
    return true;
}

void GtTrimSurf::getTrimCheck(TrimCheck* check, SpCoord3& point) const
{
    if (check != nullptr)
        *check = static_cast<TrimCheck>(trimCheck);
    point = checkPoint;
}

// Both stages return 1 for a pass and 0 for a finding. The accumulation stage runs only after the
// fatal stage has passed, and an untrimmed surface is accepted at once.
void GtTrimSurf::checkTrimSurf(SpArrayI& codes, TpArray<SpCoord3>& points)
{
    trimCheck = kCheckOk;
    if (baseSurface->isTrimed() == 0)
        return;
    PmList* curves = baseSurface->getUWShapeCurve(kPmParamTol);
    // Holds the list while both stages read it; the unref at the end gives this reference back.
    if (curves != nullptr)
        curves->ref();
    if (trimCheckFatal(curves, codes, points) == 0) {
        trimCheck = kCheckFatal;
    } else if (trimCheckAccumlate(curves, codes, points) == 0) {
        trimCheck = kCheckFaults;
    }
    if (curves != nullptr)
        curves->unref();
}

int GtTrimSurf::trimCheckFatal(PmList* curves, SpArrayI& codes, TpArray<SpCoord3>& points)
{
    bool pass = true;
    for (PmBezier* curve : beziersOf(curves)) {
        if (checkErrorShape(curve->bezierData(), 1) != 0) {
            pass = false;
            break;
        }
    }
    // Faces are judged only when both type entries are 0; for other patches the curve test alone
    // decides.
    const int* type = baseSurface->getPatchData().gettype();
    if (pass && type[0] == 0 && type[1] == 0) {
        PmFace* face = baseSurface->getFace();
        int outer = 0;
        if (face == nullptr) {
            pass = false;
        } else {
            const int count = face->curveList() != nullptr ? face->curveList()->countItem() : 0;
            for (int i = 0; i < count && pass; ++i) {
                auto* loop = dynamic_cast<PmLoop*>(face->getItemByOrder(i));
                if (loop == nullptr) {
                    pass = false;
                } else if (loop->checkDirection() == 0) {
                    // Direction 0 marks an outer loop. One outer loop with two holes counts 1 and
                    // passes; holes alone count 0 and fail.
                    ++outer;
                }
            }
            if (outer != 1)
                pass = false;
        }
    }
    if (pass)
        return 1;
    // A fatal verdict is not tied to one curve, so the patch point at the middle of the square is
    // reported, once.
    checkPoint = patchPoint(SpCoord3(0.5, 0.5, 0));
    insertFault(codes, points, -1, checkPoint);
    return 0;
}

int GtTrimSurf::trimCheckAccumlate(PmList* curves, SpArrayI& codes, TpArray<SpCoord3>& points)
{
    // Only faults added by this call decide the result, whatever the caller's array held before.
    const int before = codes.arraySize();
    const std::vector<PmBezier*> all = beziersOf(curves);
    for (size_t i = 0; i < all.size(); ++i) {
        // Each pair is compared once, so three identical curves give three faults.
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (all[i]->bezierData().isSameBezier(all[j]->bezierData(), kPmParamTol) == 0)
                continue;
            SpCoord3 mid;
            all[i]->bezierData().getPointByParam(0.5, mid);
            insertFault(codes, points, -5, patchPoint(mid));
        }
    }
    PmFace* face = baseSurface->getFace();
    const int loopCount = face != nullptr && face->curveList() != nullptr ? face->curveList()->countItem() : 0;
    for (int l = 0; l < loopCount; ++l) {
        auto* loop = dynamic_cast<PmLoop*>(face->getItemByOrder(l));
        if (loop == nullptr)
            continue;
        const std::vector<PmBezier*> members = beziersOf(loop->curveList());
        // A lone curve would be its own successor, so it is tested for closure instead: its ends
        // must meet within the tolerance.
        if (members.size() == 1) {
            SpCoord3 a, e;
            members[0]->bezierData().startPoint(a);
            members[0]->bezierData().endPoint(e);
            if (a.distance(e) > kPmParamTol)
                insertFault(codes, points, -4, patchPoint(a));
            continue;
        }
        for (size_t k = 0; k < members.size(); ++k) {
            const SpBezier& r = members[k]->bezierData();
            // The modulo pairs the last curve with the first: of four members, index 3 is followed
            // by 0.
            const SpBezier& n = members[(k + 1) % members.size()]->bezierData();
            SpCoord3 tr, tn;
            r.directionVectorOfEnd(tr, 0);
            n.directionVectorOfStart(tn, 1);
            // A cosine of -0.9995 differs from -1 by 0.0005 and is examined further; -0.99 differs
            // by 0.01 and is passed over.
            if (std::fabs(tr.scalarProduct(tn) + 1.0) >= kFoldBackCosine)
                continue;
            SpCoord3 start, mid, foot;
            double t = 0.0;
            r.startPoint(start);
            r.getPointByParam(0.5, mid);
            // Opposite tangents also occur at a sharp cusp whose sides then part, so the start and
            // the middle of the curve must both lie on the successor. A failed search counts as
            // not lying on it.
            if (n.getNearestPointOfCurve(start, &t, foot) == -1 || foot.distance(start) > kOnCurveParam)
                continue;
            if (n.getNearestPointOfCurve(mid, &t, foot) == -1 || foot.distance(mid) > kOnCurveParam)
                continue;
            insertFault(codes, points, -5, patchPoint(start));
        }
    }
    return codes.arraySize() == before ? 1 : 0;
}
