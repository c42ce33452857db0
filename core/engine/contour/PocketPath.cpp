// Entry of the pocket path of a zone and its pipeline.
#include "core/engine/contour/PocketPath.h"

#include "core/engine/contour/ContourChain.h"
#include "core/engine/contour/ContourPasses.h"
#include "core/engine/contour/OpenSideEscape.h"
#include "core/engine/contour/PocketStart.h"
#include "core/engine/contour/RampEntry.h"
#include "core/engine/contour/ScanChords.h"
#include "core/engine/contour/ZigzagPasses.h"

#include <cmath>
#include <new>
#include <vector>

namespace contour {

// Tags without a case, kTagCut and kTagReposition among them, give code 0.
int PathPointCode(int tag)
{
    switch (tag) {
    case kTagLink:
        return 1;
    case kTagRamp:
        return 20;
    case kTagLift:
        return 2;
    case kTagLiftAfterEscape:
        return 3;
    case kTagFarLink:
        return 4;
    case kTagConnect:
        return 30;
    case kTagOpenApproach:
        return 10;
    case kTagEscape:
        return 50;
    case kTagBeforeConnect:
        return 40;
    case kTagBeforeConnectEscaped:
        return 41;
    case kTagContourCut:
        return 100;
    case kTagContourEntry:
        return 110;
    case kTagContourPrePoint:
        return 120;
    case kTagOpenRunArrive:
        return 130;
    case kTagOpenRunLeave:
        return 131;
    case kTagBeforeEntry:
        return 140;
    case 4141:
        return 141;
    case kTagContourLift:
        return 102;
    case kTagEscapeBeforeEntry:
        return 103;
    default:
        return 0;
    }
}

int AddPathPnt(PathPntList& list, int code, double x, double y, double z)
{
    if (list.count >= list.capacity) {
        int cap = 2 * list.capacity;
        if (cap < 9)
            cap = 50;
        try {
            list.points.resize(3 * static_cast<std::size_t>(cap));
            list.codes.resize(cap);
        } catch (const std::bad_alloc&) {
            return -1000;
        }
        // The capacity is raised only after both arrays have grown, so a failed resize leaves the
        // list usable as it was. A capacity of 4 doubles to 8 and becomes 50, while 50 becomes
        // 100.
        list.capacity = cap;
    }
    list.points[3 * list.count] = x;
    list.points[3 * list.count + 1] = y;
    list.points[3 * list.count + 2] = z;
    list.codes[list.count] = code;
    ++list.count;
    return 0;
}

int AddPathPntToPair(PathPntListPair& pair, int code, double x, double y, double z)
{
    return AddPathPnt(*pair.first, code, x, y, z);
}

int CloseShortOpenRuns(const PocketParams& prm, int n, int* kinds, ContElem* elems, int* tags)
{
    if (n < 1)
        return -10;
    // Signs are dropped and a length under kDegenerate counts as zero. With both at zero the limit
    // is 0, and only runs without length are closed.
    double a = std::fabs(prm.horAppLength), e = std::fabs(prm.horEscLength);
    if (a < kDegenerate)
        a = 0.0;
    if (e < kDegenerate)
        e = 0.0;
    struct Run {
        int first, last;
        double length;
    };
    std::vector<Run> runs;
    for (int i = 0; i < n;) {
        if (tags[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && tags[j + 1] == 0)
            ++j;
        runs.push_back({i, j, GetContLength(j - i + 1, kinds + i, elems + i)});
        i = j + 1;
    }
    // A lone run is kept whatever its length, and of several the longest survives (the first on a
    // tie), so an open loop can't become fully closed here.
    if (runs.size() > 1) {
        std::size_t longest = 0;
        for (std::size_t r = 1; r < runs.size(); ++r)
            if (runs[r].length > runs[longest].length)
                longest = r;
        // With approach 3 and escape 5 the limit is 10: of runs with lengths 8, 12 and 10 the 12
        // stays open and the other two become wall, since a run exactly at the limit is closed
        // too.
        for (std::size_t r = 0; r < runs.size(); ++r)
            if (r != longest && !(runs[r].length > 2.0 * std::max(a, e)))
                for (int i = runs[r].first; i <= runs[r].last; ++i)
                    tags[i] = 1;
    }
    return RotateContToOpenStart(n, kinds, elems, tags);
}

// The unit vector (b, s) holds the cosine and sine of the new x axis. For o = (0, 0), a = (0, 1)
// and pivot (2, 3) it is (0, 1), which gives x' = y - 3 and y' = 2 - x, so the point (2, 8) lands
// on (5, 0).
int MakeScanFrame(Pnt o, Pnt a, Pnt pivot, double forward[16], double inverse[16])
{
    Pnt bs;
    double len = 0.0;
    if (GetUnitVector(o, a, bs, len) != 0)
        return -10;
    const double b = bs.x, s = bs.y;
    for (int i = 0; i < 16; ++i)
        forward[i] = inverse[i] = 0.0;
    // x' = b (x - px) + s (y - py), y' = -s (x - px) + b (y - py)
    forward[0] = b;
    forward[4] = s;
    forward[1] = -s;
    forward[5] = b;
    forward[10] = 1.0;
    forward[15] = 1.0;
    forward[12] = -(b * pivot.x + s * pivot.y);
    forward[13] = s * pivot.x - b * pivot.y;
    // x = b x' - s y' + px, y = s x' + b y' + py
    inverse[0] = b;
    inverse[4] = -s;
    inverse[1] = s;
    inverse[5] = b;
    inverse[10] = 1.0;
    inverse[15] = 1.0;
    // The inverse of a rotation is its transpose, and the pivot is the whole translation because
    // the forward matrix sends it to the origin.
    inverse[12] = pivot.x;
    inverse[13] = pivot.y;
    return 0;
}

void TransformPnt(Pnt p, const double m[16], Pnt& out)
{
    // The z terms m[8] and m[9] are left out, as MakeScanFrame keeps them zero. Since p is a copy,
    // out may be the variable that was passed in.
    out = {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

int TransformConts(const ContSet& set, const double m[16])
{
    if (set.n < 1)
        return -10;
    const int total = set.total();
    if (total <= 0)
        return -20;
    for (int i = 0; i < total; ++i) {
        ContElem& e = set.elems[i];
        if (IsLine(set.kinds[i])) {
            Pnt a, b;
            TransformPnt(e.p0(), m, a);
            TransformPnt(e.p1(), m, b);
            e.v[0] = a.x;
            e.v[1] = a.y;
            e.v[3] = b.x;
            e.v[4] = b.y;
            continue;
        }
        const Pnt c = e.centre();
        const double r = std::fabs(e.r());
        Pnt tc;
        TransformPnt(c, m, tc);
        // The transform keeps distances, so the radius needs no change. Arc angles do turn, and
        // they are taken again from the moved end points. A full circle has no end points, so only
        // its centre moves.
        if (set.kinds[i] != kKindCircle) {
            Pnt p0, p1, t0, t1;
            GetCirclePnt(e.a0(), c, r, p0);
            GetCirclePnt(e.a1(), c, r, p1);
            TransformPnt(p0, m, t0);
            TransformPnt(p1, m, t1);
            e.v[4] = GetPntAngle(tc, t0);
            e.v[5] = GetPntAngle(tc, t1);
        }
        e.v[0] = tc.x;
        e.v[1] = tc.y;
        e.v[2] = 0.0;
    }
    return 0;
}

void TransformMovesBack(PathBuffer& buf, const double inverse[16])
{
    // Coordinates lie in one flat array and the width of a move depends on its code. The offset
    // must advance by MoveWidth for each move, or the later ones would be read at the wrong place.
    std::size_t at = 0;
    auto back = [&](std::size_t i) {
        Pnt p;
        TransformPnt({buf.coords[i], buf.coords[i + 1]}, inverse, p);
        buf.coords[i] = p.x;
        buf.coords[i + 1] = p.y;
    };
    for (const MoveRecord& m : buf.moves) {
        back(at);
        // Codes 2 to 9 hold a second point right after the first. Codes from 11 up hold it one
        // slot further on, and the value in between is not turned.
        if (m.code >= 2 && m.code <= 9)
            back(at + 2);
        if (m.code >= 11)
            back(at + 3);
        at += MoveWidth(m.code);
    }
}

namespace {

// Renaming changes the point codes written later: cut 0 and link 1 both become 100, lift 2 becomes
// 102 and before-connect 40 becomes 140. Other tags stay as they are.
void RetagContourMoves(PathBuffer& buf, int from)
{
    for (int i = std::max(from, 0); i < buf.count(); ++i) {
        int& tag = buf.moves[i].tag;
        if (tag == kTagCut || tag == kTagLink)
            tag = kTagContourCut;
        else if (tag == kTagLift)
            tag = kTagContourLift;
        else if (tag == kTagBeforeConnect)
            tag = kTagBeforeEntry;
    }
}

} // namespace

int CalcPocketPath(int direction, const PocketParams& prm, ContSet& set, int* tags, Pnt& q, Pnt& r, PathBuffer& out,
                   bool* basePointUsed)
{
    out = {};
    if (basePointUsed)
        *basePointUsed = true;
    if (direction != 1)
        direction = 0;
    if (set.n <= 0 || prm.pitch < kDegenerate)
        return -10;
    if (prm.zPitch < kDegenerate || prm.slantAngleRad < kLeastSlantRad || prm.minimumLength < kDegenerate)
        return -20;
    const int n0 = set.size(0);
    bool open = false;
    for (int i = 0; i < n0 && !open; ++i)
        open = tags[i] == 0;
    if (open) {
        // CloseShortOpenRuns does not join a run across the end of the loop, so the loop is
        // rotated to an open stretch before the runs are measured.
        RotateContToOpenStart(n0, set.kinds, set.elems, tags);
        CloseShortOpenRuns(prm, n0, set.kinds, set.elems, tags);
    }
    if (ChooseStartPnt(direction, open ? 1 : 0, prm, set, tags, q, r) < 0)
        return -30;
    double fwd[16], inv[16];
    // The entry point r becomes the origin, and the passes lie along the frame's x axis for both
    // directions, so the later stages take no direction. The set is changed in place and is still
    // in this frame on return; q and r stay in zone coordinates.
    MakeScanFrame({0, 0}, direction == 1 ? Pnt{0, 1} : Pnt{1, 0}, r, fwd, inv);
    if (TransformConts(set, fwd) != 0)
        return -10;
    if (GetContLength(set.total(), set.kinds, set.elems) < kDegenerate)
        return -20;
    // The default of 1 covers the islands, and only open outer elements are cleared. This has to
    // follow CloseShortOpenRuns, which changes and rotates the tags.
    std::vector<short> wall(set.total(), 1);
    for (int i = 0; i < n0; ++i)
        wall[i] = tags[i] == 0 ? 0 : 1;
    ChordSet chords;
    PathStart start;
    // Failing to get chords is not an error: the zone is then cut by contour passes alone, in the
    // last branch below.
    if (CalcScanChords(open ? 1 : 0, prm, set, chords, start) != 0)
        chords.ends.clear();
    // The base point chooses the approach of an open zone and starts the contour passes of a
    // zone without chords; nothing else reads it.
    if (basePointUsed)
        *basePointUsed = open || chords.count() == 0;
    ContourPassInput in{open ? 1 : 0, &prm, set, wall.data(), &chords};
    PathBuffer& buf = out;
    Pnt current;
    if (chords.count() > 0) {
        int m0 = 0;
        if (!open) {
            if (ChooseStartChord(prm.pitch, chords, start) != 0)
                return -350;
            // A closed zone has no open side to come in from, so a ramp precedes the zigzag. Both
            // read the start that ChooseStartChord has settled, so that call must come first.
            if (CreateRampEntry(prm, set, start, chords, buf) != 0) {
                out = {};
                return -399;
            }
            m0 = buf.count();
        }
        if (CreateZigzagPasses(prm, set, wall.data(), chords, start, buf) != 0) {
            out = {};
            return -400;
        }
        // Here m0 is the first move after the ramp. As a link it is written with code 1 instead of
        // 0.
        if (!open && m0 < buf.count() && buf.moves[m0].tag == kTagReposition)
            buf.moves[m0].tag = kTagLink;
        buf.endPnt(0, current);
        if (open)
            AddOpenSideEscape(prm, current, set, wall.data(), buf);
        // The escape may have added moves, so the end point is read again before the contour
        // passes start from it.
        buf.endPnt(0, current);
        const int j = buf.count() - 1;
        if (AddContourPasses(in, current, buf) != 0) {
            out = {};
            return -500;
        }
        // Move j is the last one before the contour passes and leads into them, so a lift or
        // before-connect is renamed. A cut must keep its zigzag tag, which is why j is not simply
        // given to RetagContourMoves.
        if (j >= 0) {
            int& tag = buf.moves[j].tag;
            if (tag == kTagLift)
                tag = kTagContourLift;
            else if (tag == kTagBeforeConnect)
                tag = kTagBeforeEntry;
        }
        RetagContourMoves(buf, j + 1);
    } else {
        // Equal q and r tell CreateZonePocketPath to write no separate approach point. The contour
        // passes start from the base point instead, which therefore has to be turned into the scan
        // frame.
        q = r;
        TransformPnt(prm.basePoint, fwd, current);
        chords = {};
        if (AddContourPasses(in, current, buf) < 0) {
            out = {};
            return -300;
        }
        RetagContourMoves(buf, 0);
    }
    TransformMovesBack(buf, inv);
    return 0;
}

PocketParams PocketParamsOf(const ZonePathParams& zp)
{
    PocketParams prm;
    prm.toolDiameter = zp.toolDiameter;
    prm.toolRadius = zp.toolRadius;
    prm.stock = zp.stock;
    prm.pitch = zp.pitch;
    prm.levelZ = zp.levelZ;
    prm.zPitch = zp.zPitch;
    prm.slantAngleRad = zp.slantAngleRad;
    prm.minimumLength = zp.minimumLength;
    prm.horAppLength = zp.horAppLength;
    prm.basePoint = zp.basePoint;
    prm.openContourLength = zp.openContourLength;
    prm.pitchRemainderPct = zp.pitchRemainderPct;
    prm.horEscLength = zp.horEscLength;
    prm.contourAppLength = zp.contourAppLength;
    prm.contourEscLength = zp.contourEscLength;
    prm.transferJudgementLength = zp.transferJudgementLength;
    prm.approachClearance = zp.approachClearance;
    prm.minimumApproachClearance = zp.minimumApproachClearance;
    prm.shortcutLength = zp.shortcutFlag == 0 ? 0.0 : zp.shortcutLength;
    prm.shortcutCapacity = zp.shortcutCapacity;
    const double rampRun = prm.zPitch / std::tan(prm.slantAngleRad);
    // With a Z pitch of 2 and a tangent of 0.1 the run is 20, so a limit of 30 is cut to 20 and
    // one of 15 stays.
    if (prm.minimumLength > rampRun)
        prm.minimumLength = rampRun;
    return prm;
}

int CreateZonePocketPath(const ZonePathParams& zp, const ZoneRegion& zone, PathPntListPair& result, bool* basePointUsed)
{
    if (basePointUsed)
        *basePointUsed = true;
    PocketParams prm = PocketParamsOf(zp);
    if (prm.toolDiameter < kDegenerate || prm.pitch < kDegenerate)
        return kZonePathBadTool;
    const ZonePolygon* outer = zone.outerPolygon.get();
    // Only zone class 2 gets this status. For other classes CalcPocketPath rejects the same Z
    // pitch, and the caller sees kZonePathFailed.
    if (outer && outer->zoneClass == 2 && (prm.zPitch < kDegenerate || prm.slantAngleRad < kDegenerate))
        return kZonePathNoRamp;
    if (!outer || !result.first)
        return kZonePathFailed;
    PathPntList& list = *result.first;
    // Points already in the list belong to earlier calls. If memory runs out halfway, the count
    // goes back to this value; the grown storage stays.
    const int before = list.count;
    try {
        // Element arrays: the outer polygon, then every island, all lines.
        std::vector<int> counts, kinds, tags;
        std::vector<ContElem> elems;
        auto addPolygon = [&](const ZonePolygon& p, bool island) {
            // Neighbouring points make one line, so 5 points give 4 elements, and a closed polygon
            // has to repeat its first point at the end.
            int k = std::max(p.pointCount - 1, 0);
            counts.push_back(k);
            for (int i = 1; i <= k; ++i) {
                kinds.push_back(kKindLine);
                elems.push_back(ContElem::Line(p.points[i - 1], p.points[i]));
                tags.push_back(island ? 1 : (i - 1 < static_cast<int>(p.tags.size()) ? p.tags[i - 1] : 1));
            }
        };
        addPolygon(*outer, false);
        for (int i = 0; i < zone.islandCount; ++i)
            if (zone.islands[i])
                addPolygon(*zone.islands[i], true);
        // The set points into the vectors' storage, so they must not grow from here on.
        ContSet set{static_cast<int>(counts.size()), counts.data(), kinds.data(), elems.data()};
        if (counts[0] > 0)
            CloseShortOpenRuns(prm, counts[0], kinds.data(), elems.data(), tags.data());
        Pnt q, r;
        PathBuffer moves;
        int status = CalcPocketPath(zp.direction, prm, set, tags.data(), q, r, moves, basePointUsed);
        if (status < 0)
            return kZonePathFailed;
        if (status > 0)
            return kZonePathOk;
        const double z = prm.levelZ;
        // If q and r differ, q is written first with code 10 and the moves keep their own codes.
        // If not, the first move stands in for the approach and takes 10, or 20 when it is a ramp
        // point.
        bool approach = PntDist(q, r) > kDegenerate;
        if (approach && AddPathPnt(list, 10, q.x, q.y, z) != 0)
            throw std::bad_alloc();
        std::size_t at = 0;
        for (int i = 0; i < moves.count(); ++i) {
            const MoveRecord& m = moves.moves[i];
            // Ramp points carry a height above the level: level -5 and height 1.5 give z = -3.5.
            double h = m.code == kMoveRamp ? moves.coords[at + 2] : 0.0;
            int code = PathPointCode(m.tag);
            if (i == 0 && !approach)
                code = m.tag == kTagRamp ? 20 : 10;
            if (AddPathPnt(list, code, moves.coords[at], moves.coords[at + 1], z + h) != 0)
                throw std::bad_alloc();
            at += MoveWidth(m.code);
        }
    } catch (const std::bad_alloc&) {
        list.count = before;
        return kZonePathNoMemory;
    }
    return kZonePathOk;
}

} // namespace contour
