// Drawing and picking of a parsed CL file on a canvas: colours by CL code and display
// attribute, segment by segment; picks gather the moves and markers under a screen point.
#include "kernel/milling/cl/PmClFile.h"

#include "kernel/milling/cl/PmCld.h"
#include "kernel/milling/cl/PmPath.h"
#include "kernel/milling/cl/PmSegment.h"
#include "kernel/model/PmArrowContour3d.h"
#include "kernel/model/PmList.h"
#include "kernel/model/TwCanvas.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpArcCL.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRBezier.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// In screen units. Lines, arc chords, splines and markers are all picked with this one reach.
constexpr double kPickTolerance = 5.0;
// Segment colours step up to 31 and then go back to 4, so indices 0 to 3 appear only when the
// first colour index starts there.
constexpr int kLastSegmentColour = 31;
constexpr int kWrapSegmentColour = 4;
constexpr int kMarkerColour = 6;
constexpr int kBoxColour = 7;
/// The finest angular step (rad) of the chords an arc is picked along: on a screen radius so
/// large that the chord rule asks for no step at all, the count of chords stays finite (a full
/// circle at this step would take 6284, over the 4096 the count is held to anyway).
constexpr double kFinestArcStepRad = 1e-3;
/// A segment shorter than this on the screen (screen units) is a dot, picked by its distance
/// from its start: its direction would be rounding.
constexpr double kDotLength = 1e-6;
constexpr std::int32_t kSegmentStart = 600;

// Reads the word's bits as a float. A numeric conversion would be wrong here, because records mix
// integer and float words in one integer array.
float fl(const std::int32_t* r, int i)
{
    return std::bit_cast<float>(r[i]);
}

// Parameter 600 ends a segment under every CL version. Parameter 4 with value 1 does so only below
// version 10, which includes the initial version -1.
bool endsSegment(const std::int32_t* r, int clVersion)
{
    return r[0] == ycl::kParam && (r[2] == kSegmentStart || (r[2] == 4 && r[3] == 1 && clVersion < 10));
}

int nextColour(int index)
{
    ++index;
    return index > kLastSegmentColour ? kWrapSegmentColour : index;
}

SpCoord3 toScreen(const SpMat44& view, const SpCoord3& p)
{
    // The transform works in place, so it is given a copy and the caller keeps its model point.
    SpCoord3 q = p;
    view.affineConvertPointVector2d(q);
    return q;
}

// Screen distance test of an arc: the arc walked in short chords, fine enough that the chords
// stay within a tenth of a screen unit of the circle.
bool arcHit(SpArcCL& arc, const SpMat44& view, PmClFile& file, int x, int y)
{
    const double swept = arc.angle();
    const SpCoord3 c = toScreen(view, arc.origin());
    SpCoord3 rim;
    arc.angleP(arc.angleS().radian(), rim);
    const SpCoord3 r = toScreen(view, rim);
    // The floor of 1 keeps the division below finite. With the distance as first argument,
    // std::max passes a NaN through, so the finite check below can catch it; swapped, the NaN
    // would turn into 1.
    const double screenRadius = std::max(std::hypot(r.xcd() - c.xcd(), r.ycd() - c.ycd()), 1.0);
    if (!std::isfinite(swept) || !std::isfinite(screenRadius))
        return false;
    // A chord spanning angle s departs from a circle of radius r by r(1 - cos(s/2)); this solves
    // that for a departure of 0.1. For r = 100 the step is about 0.0895 rad, so a full circle
    // takes 71 chords.
    const double step = 2.0 * std::acos(std::max(0.0, 1.0 - 0.1 / screenRadius));
    const int n = std::clamp(static_cast<int>(std::ceil(swept / std::max(step, kFinestArcStepRad))), 8, 4096);
    const double sign = arc.direction() != 0 ? 1.0 : -1.0;
    SpCoord3 prev = toScreen(view, arc.startP());
    for (int i = 1; i <= n; ++i) {
        SpCoord3 p;
        // Each angle is computed afresh from the start angle, not by adding steps, so rounding
        // does not build up and the last chord ends at the full sweep.
        arc.angleP(arc.angleS().radian() + sign * swept * i / n, p);
        const SpCoord3 q = toScreen(view, p);
        const double a[2] = {prev.xcd(), prev.ycd()};
        const double b[2] = {q.xcd(), q.ycd()};
        if (file.pickCheck(x, y, a, b) != 0)
            return true;
        prev = q;
    }
    return false;
}

} // namespace

// The code picks the group first. Approach and escape moves follow the rapid and link feed flags,
// while their arcs and splines (kinds 1 and 2) ignore both: code 410 with kind 1 gives
// codeColor400 even with both flags clear. Other codes depend on the cutting flag alone.
int PmClFile::convertColor(PmAttr& attr, int code, int colour, int kind)
{
    const bool rapidShown = attr.showFlags[0] != 0;
    const bool linkFeedShown = attr.showFlags[2] != 0;
    const bool cuttingShown = attr.showFlags[3] != 0;
    const bool approach = (code >= 400 && code <= 449) || (code >= 500 && code <= 549);
    const bool escape = code >= 450 && code <= 499;
    if (approach || escape) {
        if ((kind == -1 && !rapidShown) || (kind == 0 && !linkFeedShown))
            return -2;
        return approach ? attr.codeColor400 : attr.codeColor450;
    }
    if (!cuttingShown)
        return -2;
    if (code == 551)
        return attr.codeColor551 == 0 ? -1 : attr.codeColor551;
    // Rapid lines outside approach and escape have no entry of their own to look up, so they keep
    // the canvas's colour, as does a call without a segment colour.
    if (colour < 0 || kind < 0)
        return -1;
    return attr.getColor(colour, kind);
}

int PmClFile::drawData2(TwCanvas* canvas, PmAttr& attr, int full)
{
    const bool batch = attr.solidLine != 0;
    canvas->beginDraw(batch ? 1 : 3);
    const std::vector<PmSegment*> segs = pmListItems<PmSegment>(getSegList());
    if (!segs.empty()) {
        // Hidden segments do not count towards the limit. With a limit of 1000, a file of 5000
        // moves with 800 visible is still drawn in full. The sum is wider than int, so many
        // segments cannot overflow it.
        long long visibleMoves = 0;
        for (PmSegment* s : segs) {
            if (s->visible() != 0)
                visibleMoves += s->moveCount();
        }
        if (attr.drawLimit >= visibleMoves)
            full = 1;
    }
    // The box replaces the path only when the bounds are valid; without valid bounds even a path
    // over the limit is drawn move by move.
    if (getCount() > attr.drawLimit && boundaryValid() != 0 && full == 0) {
        canvas->setColorIndex(kBoxColour, 0);
        canvas->setLineStyle(1);
        SpCoord3 c[8];
        getBoundary().get8PointsOfBox(c);
        // Corners 0 to 3 form one face and 4 to 7 the opposite one, with corner i joined to i + 4.
        // The table depends on get8PointsOfBox numbering the corners this way.
        static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : kEdges) {
            SpLine3 edge(c[e[0]], c[e[1]]);
            canvas->drawLine(&edge, 1);
        }
        return 1;
    }
    int colour = attr.firstColorIndex;
    if (segs.empty()) {
        drawSegment(nullptr, canvas, attr, colour, kMarkerColour);
        return 1;
    }
    for (PmSegment* s : segs) {
        drawSegment(s, canvas, attr, colour, kMarkerColour);
        // The colour advances for hidden segments too, so hiding one does not recolour the rest.
        // pickData2 steps in the same way, so a picked move reports the colour it was drawn in.
        if (attr.colorMode != 0)
            colour = nextColour(colour);
    }
    return 1;
}

// Moves the object's single read position, so one segment's walk must finish before another is
// entered. On false, cur and code are left as they were and must not be used.
bool PmClFile::enterSegment(PmSegment* segment, SpCoord3& cur, int& code)
{
    if (segment == nullptr) {
        rewindCld();
        // Without a segment the path begins at the origin until a start record sets the position,
        // and code 0 makes its moves count as cutting.
        cur.set(0.0, 0.0, 0.0);
        code = 0;
        return true;
    }
    if (segment->visible() == 0 || position(segment) == 0)
        return false;
    cur.set(segment->startPosition());
    code = segment->clCode();
    return true;
}

// Records hold end points only, so cur carries the current position from one record to the next.
// It has to advance even past elements that are not drawn, or the next one would start in the
// wrong place. Returns 1 for a skipped segment as well.
int PmClFile::drawSegment(PmSegment* segment, TwCanvas* canvas, PmAttr& attr, int colour, int markerColour)
{
    SpCoord3 cur;
    int code = 0;
    if (!enterSegment(segment, cur, code))
        return 1;
    if (segment != nullptr) {
        if (attr.showFlags[1] != 0) {
            if (markerColour >= 0)
                canvas->setColorIndex(markerColour, 0);
            canvas->setLineStyle(1);
            canvas->setDrawMode(3);
            canvas->drawText(segment->markerPoint());
            canvas->setDrawMode(4);
        }
    }
    const bool batch = attr.solidLine != 0;
    // Without solidLine each element is shown as soon as it is drawn; with it, nothing is ended or
    // refreshed per element.
    auto flush = [&] {
        if (!batch) {
            canvas->endDraw();
            canvas->refresh();
        }
    };
    // -2: leave the element out; otherwise set its colour when one is given.
    auto colourFor = [&](int kind) {
        // A negative colour bypasses convertColor and its display flags, so every element is drawn
        // in the colour the canvas already has.
        if (colour < 0)
            return true;
        const int c = convertColor(attr, code, colour, kind);
        if (c == -2)
            return false;
        if (c >= 0)
            canvas->setColorIndex(c, 0);
        return true;
    };
    std::int32_t* rec = nullptr;
    while (readCld(&rec) != 0) {
        const std::int32_t type = rec[0];
        if (type == ycl::kEnd)
            break;
        if (type == ycl::kStart) {
            cur.set(fl(rec, 1), fl(rec, 2), fl(rec, 3));
        } else if (type == ycl::kMove) {
            float p[3] = {fl(rec, 2), fl(rec, 3), fl(rec, 4)};
            coordCheck(p);
            const SpCoord3 end(p[0], p[1], p[2]);
            const bool feedMove = rec[1] != 0;
            if (colourFor(feedMove ? 0 : -1)) {
                canvas->setLineStyle(feedMove ? 1 : 2);
                SpLine3 line(cur, end);
                canvas->drawLine(&line, 1);
                flush();
                if (attr.showLabels != 0)
                    canvas->drawText(end);
            }
            cur = end;
        } else if (type == ycl::kArc) {
            SpArcCL arc(cur, rec);
            if (colourFor(1)) {
                canvas->setLineStyle(1);
                canvas->drawArc(&arc, 1);
                flush();
            }
            cur.set(fl(rec, 3), fl(rec, 4), fl(rec, 5));
        } else if (type == ycl::kSpline) {
            int n = 0, k = 0;
            // A record with bad counts has no usable end point, so cur stays put and the next
            // element starts from the position before it.
            if (!splineCounts(rec, recordWords(), n, k))
                continue;
            if (colourFor(2)) {
                SpRBezier curve;
                splineCurve(rec, recordWords(), n, k, curve);
                canvas->setLineStyle(1);
                canvas->drawBezier(&curve);
                flush();
            }
            // Control points run from 0 to n, so index n is the curve's end.
            cur = splinePoint(rec, n, k, n);
        } else if (type == ycl::kParam) {
            if (endsSegment(rec, getClVer()))
                break;
            // Parameters below 400 and parameter 610 leave the code alone: after 410, a 610 keeps
            // the following moves in the approach colour.
            if (rec[2] >= 400 && rec[2] != 610)
                code = rec[2];
        }
    }
    return 1;
}

int PmClFile::pickCheck(int x, int y, const double* a, const double* b)
{
    const double px = x;
    const double py = y;
    // A cheap test against the bounds of a-b, widened by the tolerance, rejects most points before
    // any square root is taken.
    if (px < std::min(a[0], b[0]) - kPickTolerance || px > std::max(a[0], b[0]) + kPickTolerance ||
        py < std::min(a[1], b[1]) - kPickTolerance || py > std::max(a[1], b[1]) + kPickTolerance)
        return 0;
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    const double length = std::hypot(dx, dy);
    if (length < kDotLength)
        return std::hypot(px - a[0], py - a[1]) < kPickTolerance ? 1 : 0;
    const double ux = dx / length;
    const double uy = dy / length;
    const double ddx = px - a[0];
    const double ddy = py - a[1];
    // The cross product with the unit direction is the sideways distance, and the dot product
    // below is the distance along the segment. For a = (0, 0), b = (100, 0) and the point (103, 4)
    // these are 4 and 103, within 5 and 105, so it is a hit.
    if (std::fabs(ux * ddy - uy * ddx) > kPickTolerance)
        return 0;
    const double along = ux * ddx + uy * ddy;
    return along > -kPickTolerance && along < length + kPickTolerance ? 1 : 0;
}

// Returns 0 when the result list has filled up and 1 otherwise, whether or not anything was hit. A
// file without segments is searched from its start regardless of the pick mask.
int PmClFile::pickData2(TwCanvas* canvas, int x, int y, PmAttr& attr, PmList* results)
{
    int colour = attr.firstColorIndex;
    double feed = 0.0;
    const std::vector<PmSegment*> segs = pmListItems<PmSegment>(getSegList());
    if (segs.empty()) {
        pickSegment(nullptr, canvas, x, y, attr, colour, &feed, results);
        return 1;
    }
    // Markers are tried first, so they come first in the results and use up the limit before moves
    // do. They can be picked only while they are displayed.
    if (attr.showFlags[1] != 0 && (attr.pickMask & 2) != 0) {
        if (pickMarker(canvas, x, y, results) == 0)
            return 0;
    }
    if ((attr.pickMask & 1) == 0)
        return 1;
    for (PmSegment* s : segs) {
        if (pickSegment(s, canvas, x, y, attr, colour, &feed, results) == 0)
            return 0;
        if (attr.colorMode != 0)
            colour = nextColour(colour);
    }
    return 1;
}

// Walks the records as drawSegment does, but tests each element on the screen and stores it in
// model coordinates. It returns 0 once the list is full, which tells the caller to stop the whole
// pick.
int PmClFile::pickSegment(PmSegment* segment, TwCanvas* canvas, int x, int y, PmAttr& attr, int colour, double* feed,
                          PmList* results)
{
    double localFeed = 0.0;
    double& f = feed != nullptr ? *feed : localFeed;
    const SpMat44 view = canvas->viewMatrix();
    SpCoord3 cur;
    int code = 0;
    if (!enterSegment(segment, cur, code))
        return 1;
    // The feed in force at the segment's start; feed records met on the way replace it, so each
    // result carries the feed of its own move.
    if (segment != nullptr)
        f = segment->feed();
    const SpCoord3 at(x, y, 0.0);
    auto full = [&] { return results->itemCount() >= kPickLimit; };
    std::int32_t* rec = nullptr;
    while (readCld(&rec) != 0) {
        const std::int32_t type = rec[0];
        const int words = recordWords();
        if (type == ycl::kEnd)
            break;
        if (type == ycl::kStart) {
            cur.set(fl(rec, 1), fl(rec, 2), fl(rec, 3));
        } else if (type == ycl::kMove) {
            float p[3] = {fl(rec, 2), fl(rec, 3), fl(rec, 4)};
            coordCheck(p);
            const SpCoord3 end(p[0], p[1], p[2]);
            // The comparison is in model space, so a plunge seen end-on still counts as a move. A
            // skipped move leaves cur where it was, so a run of tiny steps adds up until it
            // exceeds the tolerance.
            if (std::fabs(end.xcd() - cur.xcd()) <= kPmPointTol && std::fabs(end.ycd() - cur.ycd()) <= kPmPointTol &&
                std::fabs(end.zcd() - cur.zcd()) <= kPmPointTol)
                continue;
            if (rec[1] != 0 || attr.showFlags[0] != 0) {
                const SpCoord3 a = toScreen(view, cur);
                const SpCoord3 b = toScreen(view, end);
                if (pickCheck(x, y, a, b) != 0) {
                    const int c = convertColor(attr, code, colour, rec[1] != 0 ? 0 : -1);
                    if (c != -2) {
                        // The reader already stands past the record, so its length is taken off to
                        // get the index of its first word: position 125 after a 5-word record
                        // gives 120. Block and index together locate the move in the data.
                        results->appendLast(new PmPathLine(rec[1], cur, end, f, currentBlock(), position() - words,
                                                           c == -1 ? colour : c, code));
                        if (full())
                            return 0;
                    }
                }
            }
            cur = end;
        } else if (type == ycl::kArc) {
            SpArcCL arc(cur, rec);
            const int c = convertColor(attr, code, colour, 1);
            if (c != -2 && arcHit(arc, view, *this, x, y)) {
                results->appendLast(new PmPathArc(arc, f, currentBlock(), position() - words, c, code));
                // An arc hit ends the walk of this segment, and 1 lets the caller go on to the
                // next one. The spline branch does the same, while line hits let the walk
                // continue.
                return full() ? 0 : 1;
            }
            cur.set(fl(rec, 3), fl(rec, 4), fl(rec, 5));
        } else if (type == ycl::kSpline) {
            int n = 0, k = 0;
            if (!splineCounts(rec, words, n, k))
                continue;
            const int c = convertColor(attr, code, colour, 2);
            if (c != -2) {
                SpRBezier curve;
                splineCurve(rec, words, n, k, curve);
                // The projection is applied to a copy, so the result keeps the curve in model
                // coordinates.
                SpRBezier screen(curve);
                screen.convert2d(view);
                if (screen.pickCheck(at, kPickTolerance) != 0) {
                    results->appendLast(new PmPathNurbs(curve, f, currentBlock(), position() - words, c, code));
                    return full() ? 0 : 1;
                }
            }
            cur = splinePoint(rec, n, k, n);
        } else if (type == ycl::kFeed) {
            // This record holds its feed as a float in word 2; the integer form below holds it as
            // a plain number in word 1.
            f = fl(rec, 2);
        } else if (type == ycl::kFeedInt) {
            f = rec[1];
        } else if (type == ycl::kParam) {
            if (endsSegment(rec, getClVer()))
                break;
            if (rec[2] >= 400)
                code = rec[2];
        }
    }
    return 1;
}

int PmClFile::pickMarker(TwCanvas* canvas, int x, int y, PmList* results)
{
    const SpMat44 view = canvas->viewMatrix();
    for (PmSegment* s : pmListItems<PmSegment>(getSegList())) {
        if (s->visible() == 0)
            continue;
        const SpCoord3 p = toScreen(view, s->markerPoint());
        // Passing the same point twice gives a segment of zero length, so pickCheck measures the
        // plain distance, which must be below 5: an offset of (3, 4) just misses.
        if (pickCheck(x, y, p, p) == 0)
            continue;
        results->appendLast(new PmPathMarker(s));
        if (results->itemCount() >= kPickLimit)
            return 0;
    }
    return 1;
}
