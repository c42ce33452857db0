#include "kernel/tools/GtOffset.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/tools/GtTrim.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezier.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPointTol = 1e-6;
/// Angles closer than this count as equal (radians).
constexpr double kAngleTol = 1e-6;

bool samePoint(const SpCoord3& a, const SpCoord3& b)
{
    return a.distance(b) <= kPointTol;
}

void release(PmList*& list)
{
    if (list != nullptr)
        list->unref();
    list = nullptr;
}

GtChainElement* elementOf(PmGeom* curve, int direction)
{
    auto* e = new GtChainElement(curve);
    e->setDirection(direction);
    return e;
}

bool isBezier(PmGeom* g)
{
    return g->geometryType() == kGeomTypeBezier;
}

/// The stand-in of a piece for the corner test: a line leaving the piece's end that meets the
/// corner (`atEnd` 1: its chain end, 0: its chain start), pointing away from the piece, so that
/// a crossing ahead of it has a parameter above 0. Bezier curves leave along their tangent;
/// other curves stand for themselves (null). Count 0.
PmGeom* cornerStandIn(GtChainElement* piece, int atEnd)
{
    PmGeom* g = piece->geometry();
    const SpCoord3& corner = atEnd != 0 ? piece->chainEndPoint() : piece->chainStartPoint();
    const SpCoord3& other = atEnd != 0 ? piece->chainStartPoint() : piece->chainEndPoint();
    if (isBezier(g)) {
        return static_cast<PmBezier*>(g)->getBezierTantLine(samePoint(corner, g->endP()) ? 1.0 : 0.0);
    }
    if (g->geometryType() == kGeomTypeLine)
        return new PmLine(corner, corner + (corner - other));
    return nullptr;
}

/// The index of the crossing nearest to both points, or -1.
int nearestCrossing(GtIntersect* x, const SpCoord3& pa, const SpCoord3& pb)
{
    int best = -1;
    double bestSum = 0.0;
    for (int i = 0; i < x->numOfCorssPoint(); ++i) {
        const SpCoord3& p = x->crossPoint(i);
        const double sum = p.distance(pa) + p.distance(pb);
        if (best < 0 || sum < bestSum) {
            best = i;
            bestSum = sum;
        }
    }
    return best;
}

/// The angle of p about the arc's centre, in the arc's own frame (its x axis, normal x x axis).
double angleOnArc(const SpArc3& arc, const SpCoord3& p)
{
    const SpCoord3 v = p - arc.corigin();
    const SpCoord3 y = SpCoord3::vectorProduct(arc.cnormal(), arc.cxaxis());
    return std::atan2(v.scalarProduct(y), v.scalarProduct(arc.cxaxis()));
}

/// Whether c lies on the extension of the piece beyond its chain end (`pastEnd`) or before its
/// chain start. A line's extension is its own line; an arc's is the rest of its circle, of
/// which the half next to that end counts. Other curves are not judged (true).
bool liesAhead(GtChainElement* piece, const SpCoord3& c, bool pastEnd)
{
    PmGeom* g = piece->geometry();
    const SpCoord3& s = piece->chainStartPoint();
    const SpCoord3& e = piece->chainEndPoint();
    if (g->geometryType() == kGeomTypeLine) {
        const SpCoord3 along = e - s;
        const double length = along.length();
        if (length <= kPointTol)
            return true;
        const double beyond = pastEnd ? (c - e).scalarProduct(along) : (s - c).scalarProduct(along);
        return beyond / length >= -kPointTol;
    }
    if (g->geometryType() == kGeomTypeArc) {
        const SpArc3& arc = static_cast<PmArc*>(g)->arcData();
        // The traversal runs with the arc's angles when the chain starts at the arc's start.
        const double sense = samePoint(s, g->startP()) ? 1.0 : -1.0;
        const double gap = SpAngle::kTwoPi - arc.angle();
        const double at = angleOnArc(arc, c);
        const double off = pastEnd ? SpAngle::fcoang(sense * (at - angleOnArc(arc, e)))
                                   : SpAngle::fcoang(sense * (angleOnArc(arc, s) - at));
        return off <= gap / 2 || off >= SpAngle::kTwoPi - kAngleTol;
    }
    return true;
}

/// The Bezier curve's parameter nearest to p, or -1.
double nearestParam(PmBezier* b, const SpCoord3& p)
{
    double t = -1.0;
    SpCoord3 foot;
    if (b->bezierData().getNearestPointOfCurve(p, &t, foot) != 1)
        return -1.0;
    return t;
}

/// One end of a Bezier curve cut at (code 0) or extended tangentially to (code 1) the corner
/// point, at parameter `end` (0 or 1); `keep` is a point the kept part must hold. A new curve
/// (count 0), or null when the end stays.
PmBezier* bezierEndWork(PmBezier* b, double end, int code, const SpCoord3& corner, const SpCoord3& keep)
{
    if (code == 1) {
        SpBezier out;
        b->bezierData().expandBezierTant(end, corner, out);
        return new PmBezier(out);
    }
    if (code != 0)
        return nullptr;
    const double t = nearestParam(b, corner);
    if (t < 0.0 || t <= 1e-6 || t >= 1.0 - 1e-6)
        return nullptr;
    SpArrayD at(1);
    at[0] = t;
    PmList* parts = b->getDivideList(at);
    if (parts == nullptr)
        return nullptr;
    parts->ref();
    PmBezier* kept = nullptr;
    SpCoord3 c = corner;
    SpCoord3 k = keep;
    for (PmBezier* part : pmListItems<PmBezier>(parts)) {
        if (part->isOnEntity(c) != 0 && part->isOnEntity(k) != 0) {
            kept = new PmBezier(part->bezierData());
            break;
        }
    }
    parts->unref();
    return kept;
}

} // namespace

GtOffset::GtOffset() = default;

GtOffset::GtOffset(PmGeom* curve, SpCoord3& params, double dist, int sideValue, int mode) :
    distance(dist), side(sideValue), cornerMode(2), offsetMode(mode)
{
    chain = new PmList();
    chain->ref();
    // The side is taken along the traversal: side -1 runs the curve backwards and offsets it
    // to side 1. Both sides (2) keep the curve's own sense.
    chain->appendLast(elementOf(curve, sideValue == -1 ? -1 : 1));
    offsetParams[0] = params.xcd();
    offsetParams[1] = params.ycd();
    offsetParams[2] = params.zcd();
}

GtOffset::GtOffset(PmList* list, double dist, int sideValue, int mode) :
    chain(list), distance(dist), side(sideValue), offsetMode(mode)
{
    if (chain != nullptr)
        chain->ref();
    const int n = chain != nullptr ? chain->countItem() : 0;
    single = n > 1 ? 1 : 0;
    cornerMode = n > 1 ? 0 : 2;
    if (n > 1) {
        // A chain that returns to its start is a loop: its last and first pieces meet at a
        // corner like any other two neighbours.
        const std::vector<GtChainElement*> elements = pmListItems<GtChainElement>(chain);
        closed = samePoint(elements.front()->chainStartPoint(), elements.back()->chainEndPoint()) ? 1 : 0;
    }
}

GtOffset::~GtOffset()
{
    release(chain);
    release(jointPoints);
    release(resultList);
}

void GtOffset::setCornerMode(int mode)
{
    cornerMode = chain != nullptr && chain->countItem() == 1 ? 2 : mode;
}

int GtOffset::doit()
{
    release(resultList);
    resultList = new PmList();
    resultList->ref();
    produced = 0;
    if (chain == nullptr)
        return 0;
    const int first = side == 2 ? 1 : side;
    for (int s : {first, -1}) {
        PmList* pieces = offsetSide(s);
        if (pieces->countItem() == 1 || cornerMode == 2) {
            resultList->appendFromList(pieces, 1);
        } else {
            joinCorners(pieces);
        }
        pieces->unref();
        if (side != 2)
            break;
    }
    return produced;
}

PmList* GtOffset::offsetSide(int s)
{
    release(jointPoints);
    jointPoints = new PmList();
    jointPoints->ref();
    auto* pieces = new PmList();
    pieces->ref();
    for (GtChainElement* element : pmListItems<GtChainElement>(chain)) {
        PmGeom* curve = element->geometry();
        if (curve == nullptr)
            continue;
        const int e = element->direction() == -1 ? -s : s;
        bool reversed = false;
        if (curve->geometryType() == kGeomTypeBezier) {
            offsetParams[0] = bezierTolerance;
            reversed = curve->isEnd(element->chainEndPoint()) == 0;
        }
        PmList* offsets = curve->offsetEntity(planeMatrix, offsetParams, distance, e, offsetMode);
        if (offsets == nullptr)
            continue;
        offsets->ref();
        std::vector<PmGeom*> items = pmListItems<PmGeom>(offsets);
        if (reversed)
            std::reverse(items.begin(), items.end());
        for (PmGeom* piece : items) {
            jointPoints->appendLast(new PmPoint(element->chainEndPoint()));
            pieces->appendLast(elementOf(piece, element->direction()));
        }
        offsets->unref();
    }
    produced = pieces->countItem() > 0 ? 1 : 0;
    return pieces;
}

// Corner codes: 0 the pieces cross (cut back to c), 1 they meet on their extensions (extended
// to c), 2 a gap closed by an arc about the input corner.
void GtOffset::classify(GtChainElement* a, GtChainElement* b, int& code, SpCoord3& c)
{
    code = 2;
    const SpCoord3& pa = a->chainEndPoint();
    const SpCoord3& pb = b->chainStartPoint();
    GtIntersect* x = a->geometry()->intersect(b->geometry());
    bool trueCross = false;
    if (x != nullptr) {
        x->ref();
        if (const int i = nearestCrossing(x, pa, pb); i >= 0) {
            c = x->crossPoint(i);
            trueCross = x->isTruecross(i) != 0;
            if (trueCross) {
                code = 0;
            } else if (!isBezier(a->geometry()) && !isBezier(b->geometry())) {
                // Extending both pieces to a crossing behind either would run them back
                // along themselves.
                code = cornerMode == 0 && liesAhead(a, c, true) && liesAhead(b, c, false) ? 1 : 2;
            }
        }
        x->unref();
    }
    if (trueCross || (!isBezier(a->geometry()) && !isBezier(b->geometry())))
        return;

    // A Bezier curve that does not cross its neighbour: test the crossing of the stand-ins
    // leaving the two ends at the corner.
    PmGeom* sa = cornerStandIn(a, 1);
    PmGeom* sb = cornerStandIn(b, 0);
    PmGeom* ga = sa != nullptr ? sa : a->geometry();
    PmGeom* gb = sb != nullptr ? sb : b->geometry();
    ga->ref();
    gb->ref();
    if (GtIntersect* y = ga->intersect(gb); y != nullptr) {
        y->ref();
        if (const int i = nearestCrossing(y, pa, pb); i >= 0 && cornerMode == 0) {
            bool ahead = false;
            if (sa != nullptr) {
                ahead = y->param_of_cross_EntF(i) > 0.0 && (sb == nullptr || y->param_of_cross_EntS(i) > 0.0);
            } else if (sb != nullptr) {
                ahead = y->param_of_cross_EntS(i) > 0.0;
            }
            if (ahead) {
                code = 1;
                c = y->crossPoint(i);
            }
        }
        y->unref();
    }
    ga->unref();
    gb->unref();
}

// The piece cut or extended to run from `from` to `to` (one reference held for the caller), or
// null when it stays as it is.
PmGeom* GtOffset::cutPiece(GtChainElement* piece, const SpCoord3& from, const SpCoord3& to)
{
    PmGeom* curve = piece->geometry();
    if (samePoint(from, piece->chainStartPoint()) && samePoint(to, piece->chainEndPoint()))
        return nullptr;
    if (samePoint(from, to))
        return nullptr;
    if (curve->geometryType() == kGeomTypeLine) {
        auto* line = new PmLine(from, to);
        line->ref();
        return line;
    }
    if (isBezier(curve))
        return nullptr; // cut by bezierCut

    auto* b1 = new PmPoint(from);
    auto* b2 = new PmPoint(to);
    auto* trim = new GtTrim(curve, b1, b2);
    trim->ref();
    trim->setPickPoints(piece->chainEndPoint(), from, to);
    trim->setTrimBoth(1);
    PmGeom* chosen = nullptr;
    if (trim->trimCurve() != 0 && trim->pieces() != nullptr) {
        const std::vector<PmGeom*> parts = pmListItems<PmGeom>(trim->pieces());
        if (parts.size() == 1) {
            chosen = parts[0];
        } else {
            SpCoord3 mid = curve->startP();
            if (PmList* halves = curve->getPointsByDivideCount(2); halves != nullptr) {
                halves->ref();
                const auto pts = pmListItems<PmPoint>(halves);
                if (pts.size() >= 2)
                    mid = pts[1]->pointData();
                halves->unref();
            }
            const bool holdsBoth = curve->isOnEntity(const_cast<SpCoord3&>(from)) != 0 &&
                                   curve->isOnEntity(const_cast<SpCoord3&>(to)) != 0;
            for (PmGeom* p : parts) {
                const SpCoord3 s = p->startP();
                const SpCoord3 e = p->endP();
                const bool between =
                    (samePoint(s, from) && samePoint(e, to)) || (samePoint(s, to) && samePoint(e, from));
                if (!between)
                    continue;
                if (holdsBoth && chosen == nullptr)
                    chosen = p;
                if (p->isOnEntity(mid) != 0)
                    chosen = p;
            }
        }
    }
    if (chosen != nullptr)
        chosen->ref(); // the caller's reference, past the tool
    trim->unref();
    return chosen;
}

void GtOffset::addCornerArc(GtChainElement* piece, const SpCoord3& centre, const SpCoord3& from, const SpCoord3& to)
{
    if (samePoint(from, to))
        return;
    SpCoord3 u = to - centre;
    SpCoord3 v = from - centre;
    u = SpCoord3(u.xcd(), u.ycd(), 0);
    v = SpCoord3(v.xcd(), v.ycd(), 0);
    SpCoord3 n = SpCoord3::vectorProduct(u, v);
    n.unit();
    const bool upward = samePoint(n, SpCoord3(0, 0, 1));
    SpArc3 arc;
    const int rc = upward ? arc.createByOSE(centre, to, from, distance) : arc.createByOSE(centre, from, to, distance);
    if (rc < 0)
        return;
    auto* entity = new PmArc(arc);
    // The chain runs from the piece's end to the next start.
    const int direction = samePoint(entity->startP(), from) ? 1 : -1;
    resultList->appendLast(elementOf(entity, direction));
    (void)piece;
}

// A Bezier piece cut or extended at its start, then at its end (codes as in `classify`; 3 for
// an open end): a new curve with one reference held for the caller, or null when it stays.
static PmGeom* bezierCut(GtChainElement* piece, int startCode, const SpCoord3& from, int endCode, const SpCoord3& to)
{
    auto* b = static_cast<PmBezier*>(piece->geometry());
    b->ref();
    const double startEnd = samePoint(b->startP(), piece->chainStartPoint()) ? 0.0 : 1.0;
    if (PmBezier* done = bezierEndWork(b, startEnd, startCode, from, piece->chainEndPoint()); done != nullptr) {
        done->ref();
        b->unref();
        b = done;
    }
    const double endEnd = 1.0 - startEnd; // cutting and extending keep the curve's sense
    if (PmBezier* done = bezierEndWork(b, endEnd, endCode, to, from); done != nullptr) {
        done->ref();
        b->unref();
        b = done;
    }
    if (b == piece->geometry()) {
        b->unref();
        return nullptr;
    }
    return b;
}

void GtOffset::joinCorners(PmList* pieceList)
{
    const std::vector<GtChainElement*> pieces = pmListItems<GtChainElement>(pieceList);
    const std::vector<PmPoint*> joints = pmListItems<PmPoint>(jointPoints);
    const size_t n = pieces.size();
    // Corner i lies after piece i. An open chain has none after its last piece; a loop's last
    // corner joins its last piece to its first, about the chain's start point.
    const bool loop = closed != 0 && n > 1;
    const size_t cornerCount = loop ? n : n - 1;
    std::vector<int> codes(cornerCount, 2);
    std::vector<SpCoord3> corners(cornerCount);
    for (size_t i = 0; i < cornerCount; ++i)
        classify(pieces[i], pieces[(i + 1) % n], codes[i], corners[i]);

    for (size_t i = 0; i < n; ++i) {
        GtChainElement* p = pieces[i];
        const bool hasBefore = i > 0 || loop;
        const size_t before = i > 0 ? i - 1 : cornerCount - 1;
        const bool hasAfter = i < cornerCount;
        SpCoord3 from = p->chainStartPoint();
        SpCoord3 to = p->chainEndPoint();
        if (hasBefore && codes[before] != 2)
            from = corners[before];
        if (hasAfter && codes[i] != 2)
            to = corners[i];
        PmGeom* cut = nullptr;
        if (isBezier(p->geometry())) {
            cut = bezierCut(p, hasBefore ? codes[before] : 3, from, hasAfter ? codes[i] : 3, to);
        } else {
            cut = cutPiece(p, from, to);
        }
        if (cut != nullptr) {
            // Run the cut curve the way the chain does (a line is made that way already).
            resultList->appendLast(elementOf(cut, samePoint(cut->startP(), from) ? 1 : -1));
            cut->unref();
        } else {
            resultList->appendLast(p);
        }
        if (hasAfter && codes[i] == 2 && i < joints.size()) {
            GtChainElement* next = pieces[(i + 1) % n];
            addCornerArc(p, joints[i]->pointData(), to, next->chainStartPoint());
        }
    }
}
