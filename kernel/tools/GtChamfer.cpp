// The chamfer of two lines: the candidates at a distance from their corner, the one the picks
// choose, and each line trimmed back to it.
#include "kernel/tools/GtChamfer.h"

#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/tools/GtTrim.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpRelation.h"

#include <initializer_list>
#include <vector>

namespace {

constexpr int kLineId = 1;

/// The crossings of two entities, in order; none when they do not cross.
std::vector<SpCoord3> crossingsOf(PmGeom* a, PmGeom* b)
{
    std::vector<SpCoord3> out;
    GtIntersect* isect = a->intersect(b);
    if (isect == nullptr)
        return out;
    isect->ref();
    if (isect->result() != 0)
        for (int i = 0; i < isect->numOfCorssPoint(); ++i)
            out.push_back(isect->crossPoint(i));
    isect->unref();
    return out;
}

// The crossings of a line's carrier with the chamfer circle that leave some of the line to keep:
// the line goes on past the point, away from the corner. A point on the far side of the corner,
// or past the line's far end (a line shorter than the chamfer distance), would have the line
// "kept" from the corner to the chamfer, the very part a chamfer cuts away.
std::vector<SpCoord3> beyondTheChamfer(const std::vector<SpCoord3>& points, PmGeom* line, const SpCoord3& corner)
{
    std::vector<SpCoord3> kept;
    for (const SpCoord3& p : points) {
        const SpCoord3 out = p - corner;
        for (const SpCoord3& end : {line->startP(), line->endP()}) {
            const SpCoord3 reach = end - corner;
            if (reach.scalarProduct(out) > 0.0 && reach.length() > out.length() + kPmPointTol) {
                kept.push_back(p);
                break;
            }
        }
    }
    return kept;
}

} // namespace

GtChamfer::GtChamfer(PmGeom* l1, PmGeom* l2, const double* dist, const SpCoord3& p1, const SpCoord3& p2) :
    line1(l1), line2(l2), pick1(p1), pick2(p2), distance(dist != nullptr ? *dist : 0.0), candidates(new PmList())
{
    candidates->ref();
    if (line1 != nullptr)
        line1->ref();
    if (line2 != nullptr)
        line2->ref();
}

GtChamfer::GtChamfer(PmGeom* l1, PmGeom* l2, const SpCoord3& /*point*/, const SpCoord3& p1, const SpCoord3& p2,
                     double dist) :
    GtChamfer(l1, l2, &dist, p1, p2)
{
}

GtChamfer::~GtChamfer()
{
    candidates->unref();
    for (PmGeom* g : {line1, line2, chamferLine})
        if (g != nullptr)
            g->unref();
}

void GtChamfer::calculate()
{
    chamferResult = 0;
    if (line1 == nullptr || line2 == nullptr || line1->geometryId() != kLineId || line2->geometryId() != kLineId) {
        chamferResult = -3;
        return;
    }
    const std::vector<SpCoord3> corners = crossingsOf(line1, line2);
    if (corners.empty()) {
        chamferResult = -2;
        return;
    }
    corner = corners.front();
    SpLineLineRelation plane(static_cast<PmLine*>(line1)->lineData(), static_cast<PmLine*>(line2)->lineData());
    if (plane.status != 0) {
        chamferResult = -3;
        return;
    }
    auto* circle = new PmCircle(corner, distance, plane.normal);
    circle->ref();
    const std::vector<SpCoord3> on1 = beyondTheChamfer(crossingsOf(line1, circle), line1, corner);
    const std::vector<SpCoord3> on2 = beyondTheChamfer(crossingsOf(line2, circle), line2, corner);
    circle->unref();
    for (const SpCoord3& p : on1) {
        for (const SpCoord3& q : on2) {
            SpLine3 segment;
            segment.start() = p;
            segment.end() = q;
            if (segment.checkLine() == 0)
                candidates->appendLast(new PmLine(p, q));
        }
    }
    if (candidates->topItem() == nullptr)
        chamferResult = -3;
}

PmGeom* GtChamfer::chooseChamfer()
{
    const auto lines = pmListItems<PmGeom>(candidates);
    if (lines.empty()) {
        chamferResult = -3;
        return nullptr;
    }
    PmGeom* chosen = lines.front();
    double a = chosen->startP().distance(pick1);
    double b = chosen->endP().distance(pick2);
    for (PmGeom* line : lines) {
        const double e = line->startP().distance(pick1);
        const double f = line->endP().distance(pick2);
        if (e <= a && f <= b) {
            a = e;
            b = f;
            chosen = line;
        } else if (f <= a && e <= b) {
            a = f;
            b = e;
            chosen = line;
        }
    }
    if (chamferLine != nullptr)
        chamferLine->unref();
    chamferLine = chosen;
    chamferLine->ref();
    return chamferLine;
}

PmGeom* GtChamfer::trimLine(int which)
{
    if (chamferLine == nullptr)
        return nullptr;
    PmGeom* line = which == 1 ? line1 : line2;
    SpCoord3 d = which == 1 ? chamferLine->startP() : chamferLine->endP();
    SpCoord3 pick = line->startP();
    SpCoord3 away = d - corner;
    away.unit();

    auto* trim = new GtTrim(line, chamferLine, nullptr);
    trim->ref();
    trim->setPickPoints(pick, d);
    const int outcome = trim->trimCurve();
    PmGeom* kept = nullptr;
    const auto pieces = pmListItems<PmGeom>(trim->pieces());
    if (outcome == 2 && !pieces.empty()) {
        kept = pieces.front();
    } else if (outcome == 1) {
        for (PmGeom* piece : pieces) {
            SpCoord3 u;
            piece->directionVectorOfStart(u, 1);
            const SpCoord3 end = u.equ(away, kPmPointTol) != 0 ? piece->startP() : piece->endP();
            if (end.equ(d, kPmPointTol) != 0) {
                kept = piece;
                break;
            }
        }
    }
    PmGeom* copy = kept != nullptr ? static_cast<PmGeom*>(kept->duplicate()) : nullptr;
    trim->unref();
    return copy;
}
