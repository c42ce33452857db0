// Start chord, ramp entry and plunge point of a closed zone; pieces of a zone's contour.
#include "core/engine/contour/RampEntry.h"

#include "core/engine/contour/ContourEntry.h"

#include <cmath>

namespace contour {

namespace {

/// mm: a point this close to an element lies on it (the ramp's points come back from the
/// offset's elements, ten times kTol off at most).
constexpr double kOnElemTol = 1e-5;

// Position code of p on element i, or -1 when p is off it.
int PosOnElem(const ContSet& set, int i, Pnt p)
{
    int code = 0, index = 0;
    Pnt near;
    double dist = 0.0;
    // The element is passed as a contour of its own, so `index` carries nothing and only the
    // position code and the distance matter.
    if (GetNearestContPnt(p, 1, set.kinds + i, set.elems + i, code, index, near, dist) < 0)
        return -1;
    return dist <= kOnElemTol ? code : -1;
}

} // namespace

// Both points are first located on their elements, because the copy needs a position code as well
// as an index. `out` is cleared before any check, so a failure at those checks leaves it empty.
int ExtractSubCont(int flag, const ContSet& set, int c, int a, Pnt p, int b, Pnt q, Contour& out)
{
    out.clear();
    if (set.n <= 0 || set.total() <= 0)
        return -10;
    if (a < 0 || b < 0 || a >= set.total() || b >= set.total())
        return -20;
    // `a` and `b` count over the whole set, while the copy works on this contour alone; hence a -
    // s and b - s below.
    const int s = set.start(c), m = set.size(c);
    if (a < s || a >= s + m || b < s || b >= s + m)
        return -30;
    const int ca = PosOnElem(set, a, p);
    if (ca < 0)
        return -40;
    const int cb = PosOnElem(set, b, q);
    if (cb < 0)
        return -50;
    if (m == 1 && set.kinds[s] != kKindCircle)
        return -60;
    // With `flag` 1, coincident points are a success with an empty piece. Otherwise they go on to
    // the copy, which yields the full loop; CreateRampEntry relies on that.
    if (flag == 1 && PntDist(p, q) < kTol)
        return 0;
    return CopySubCont({a - s, ca}, p, {b - s, cb}, q, m, set.kinds + s, set.elems + s, out.kinds, out.elems) == 0
               ? 0
               : -30;
}

// Chords run along x, so their length is the x difference of the two ends. Each chord is visited
// twice, once per record, with the same length.
int ChooseStartChord(double pitch, ChordSet& chords, PathStart& start)
{
    const int m = chords.count();
    if (m < 2)
        return -10;
    auto length = [&](int r) { return std::fabs(chords.pnt(r).x - chords.pnt(chords.ends[r].partner).x); };
    int win = -1;
    if (m == 2) {
        win = 0;
        start = {2, {0, 0, 2 * m}};
    } else {
        double ymin = kHuge, ymax = -kHuge;
        for (int r = 0; r < m; ++r) {
            ymin = std::min(ymin, chords.pnt(r).y);
            ymax = std::max(ymax, chords.pnt(r).y);
        }
        // Number of pitches between the lowest and highest line. For y from -10 to 10 at pitch 2
        // it is 10, so h = 6 and chords with y from -4 to 4 are preferred. From 4 to 7 pitches
        // only the two outermost lines are excluded, and below 4 none.
        const int lines = static_cast<int>(std::fabs(ymax - ymin) / pitch);
        const double h = lines > 7 ? 3.0 * pitch : kDegenerate;
        int fallback = -1;
        double fallLen = -1.0, winLen = -1.0;
        for (int r = 0; r < m; ++r) {
            double len = length(r), y = chords.pnt(r).y;
            // The longest chord of all lines is kept beside the preferred one, for a zone with no
            // chord in the middle band. Among equal lengths the later record wins.
            if (len >= fallLen) {
                fallLen = len;
                fallback = r;
            }
            bool preferred = lines < 4 || (y - ymin >= h && ymax - y >= h);
            if (preferred && len >= winLen) {
                winLen = len;
                win = r;
            }
        }
        if (win < 0)
            win = fallback;
        if (win < 0)
            return -30;
        int other = chords.ends[win].partner;
        int right = chords.pnt(win).x >= chords.pnt(other).x ? win : other;
        start = {2, {0, right, 2 * m}};
    }
    Pnt mid = 0.5 * (chords.pnt(win) + chords.pnt(chords.ends[win].partner));
    // Each record owns one x, y pair, so the chord ends fill the first 2 * m numbers. Cutting back
    // to that drops a midpoint left by an earlier call and keeps index 2 * m in `start` right.
    chords.coords.resize(2 * m);
    chords.coords.insert(chords.coords.end(), {mid.x, mid.y});
    return 0;
}

// Tries stations along the loop, beginning at the ramp's top, and takes the first whose offset
// point keeps its distance from the contours of the set. Nothing is appended until a point has
// passed.
int FindPlungePnt(const PocketParams& prm, Pnt top, double height, const Contour& loop, const ContSet& set,
                  PathBuffer& buf)
{
    const int n = loop.size();
    if (n <= 0 || set.n <= 0 || set.total() <= 0)
        return -10;
    const int* lk = loop.kinds.data();
    const ContElem* le = loop.elems.data();
    const double length = GetContLength(n, lk, le);
    if (std::fabs(GetContAreaIntegral(n, lk, le)) < kDegenerate || length < kDegenerate)
        return 0;
    // The step along the loop and the sideways offset are the same length: the approach clearance,
    // else the pitch, else half the tool diameter.
    double f = std::fabs(prm.approachClearance);
    if (f < kDegenerate)
        f = prm.pitch;
    if (f < kDegenerate)
        f = prm.toolDiameter / 2.0;
    if (f < kDegenerate)
        return -20;
    const double g = std::fabs(prm.minimumApproachClearance);
    if (length <= f || length <= g)
        return 0;
    ContPos at;
    Pnt u;
    double dist = 0.0;
    if (GetNearestContPnt(top, n, lk, le, at.code, at.index, u, dist) < 0 || dist > kDegenerate)
        return -30;
    Contour l;
    // Equal start and end copy the whole loop, now beginning at u, so that length 0 in the search
    // below is the ramp's top.
    if (CopySubCont(at, u, at, u, n, lk, le, l.kinds, l.elems) != 0 || l.size() == 0)
        return -40;
    // Whole steps only: a length of 10 with f = 3 tries the stations at 0, 3 and 6.
    const int steps = static_cast<int>(length / f);
    for (int i = 0; i * f < length && i < steps; ++i) {
        ContPos sp;
        Pnt S;
        if (LocateContLength(i * f, length, l.size(), l.kinds.data(), l.elems.data(), sp.code, sp.index, S) != 0)
            return -70;
        Pnt nrm;
        if (GetContNormal(l.size(), l.kinds.data(), l.elems.data(), 0, sp.index, S, nrm) != 0)
            return -50;
        Pnt cand = S - f * nrm;
        double clearance = f;
        Pnt hit;
        double hitDist = 0.0;
        // A contour in the way halves the free distance: with f = 5 and a hit 4 away, the point
        // moves to 2 from S and the clearance becomes 2.
        if (CastRayToConts(S, cand, set.n, set.counts, -1, set.kinds, set.elems, hit, hitDist) >= 0) {
            cand = 0.5 * (S + hit);
            clearance = PntDist(S, cand);
        }
        if (clearance < g)
            continue;
        bool ok = true;
        for (int k = 0; k < set.n && ok; ++k) {
            const int s = set.start(k), m = set.size(k);
            int code = 0, index = 0;
            Pnt near;
            double d = 0.0;
            if (GetNearestContPnt(cand, m, set.kinds + s, set.elems + s, code, index, near, d) < 0)
                return -60;
            if (d < g) {
                // With a single contour the point may go halfway back to S, provided half the
                // clearance still reaches g: clearance 2 and g = 1 put it 1 from S.
                if (set.n == 1 && g <= clearance / 2.0) {
                    cand = 0.5 * (cand + S);
                    break;
                }
                ok = false;
                break;
            }
            // The nearest point is the station itself, so this contour is the one being offset
            // from and needs no location test.
            if (PntDist(near, S) < kDegenerate)
                continue;
            int loc = LocatePntInCont(cand, m, set.kinds + s, set.elems + s);
            if (loc < 0)
                return -70;
            // Contour 0 has to report location 0, every other contour tested here location 1.
            ok = k == 0 ? loc == 0 : loc == 1;
        }
        if (!ok)
            continue;
        buf.addRamp(cand, height);
        // A later station needs the way back to the ramp: across to S, then against the copy's
        // direction to u. At i = 0, S already is the ramp's top.
        if (i >= 1) {
            Contour back;
            if (CopySubCont({0, 1}, u, sp, S, l.size(), l.kinds.data(), l.elems.data(), back.kinds, back.elems) != 0)
                return -80;
            ReverseCont(back.size(), back.kinds.data(), back.elems.data());
            buf.addRamp(S, height);
            for (const ContElem& e : back.elems)
                buf.addRamp(e.p1(), height);
        }
        return 0;
    }
    return 0;
}

// Needs a start of kind 2 from ChooseStartChord, whose v[2] indexes the midpoint appended to the
// coordinates. The ramp is built upwards from its low end and then reversed, so that the moves
// descend.
int CreateRampEntry(const PocketParams& prm, const ContSet& set, const PathStart& start, const ChordSet& chords,
                    PathBuffer& buf)
{
    if (set.n <= 0 || chords.count() <= 0)
        return -10;
    const Pnt M{chords.coords[start.v[2]], chords.coords[start.v[2] + 1]};
    const int t = chords.ends[start.v[1]].partner;
    const Pnt T = chords.pnt(t);
    const double D = std::fabs(T.x - M.x);
    const double E = prm.minimumLength + kDegenerate;
    PocketParams p = prm;
    Contour path;
    double chordPart = 0.0;
    const bool alongChord = D > E;
    if (alongChord) {
        Pnt u;
        double l = 0.0;
        if (GetUnitVector(M, T, u, l) != 0)
            return -50;
        // The line ends kDegenerate before T, so the ramp's path stops just short of the boundary.
        path.push(kKindLine, ContElem::Line(M, M + (D - kDegenerate) * u));
    } else {
        const int te = chords.ends[t].elem;
        const int tc = set.contourOf(te);
        if (tc < 0 || ExtractSubCont(0, set, tc, te, T, te, T, path) != 0 || path.size() == 0)
            return -40;
        ReverseCont(path.size(), path.kinds.data(), path.elems.data());
        // The drop left for the straight piece from T to M. With D = 2 and a tangent of 0.05 it is
        // 0.1, so at a Z pitch of 1 the loop takes the other 0.9.
        chordPart = D * std::tan(prm.slantAngleRad);
        p.zPitch = prm.zPitch - chordPart;
    }
    Contour ramp;
    if (BuildRampOnCont(p, path.size(), path.kinds.data(), path.elems.data(), ramp) != 0)
        return -50;
    if (!alongChord && ramp.size() > 0) {
        // Has to run before the reversal, while the last element still ends at the top, and before
        // the ramp is appended, since its moves come first. The height is the full Z pitch, not
        // the reduced one in p.
        if (FindPlungePnt(prm, ramp.elems.back().p1(), prm.zPitch, path, set, buf) < 0)
            return -60;
    }
    ReverseCont(ramp.size(), ramp.kinds.data(), ramp.elems.data());
    AppendRampMoves(ramp, chordPart, buf);
    // The loop ramp ends at T, still chordPart above the zone; this move takes it down along the
    // chord to the midpoint.
    if (!alongChord)
        buf.addRamp(M, 0.0);
    return 0;
}

} // namespace contour
