/*
 * Parses a cutter-location file held as blocks of 32-bit words, splits it into segments and edits
 * those segments in place. parse walks the records once and fills the segment list, the bounding
 * box, the height and radius ranges and the travel and feed statistics in info_, from which
 * removeSeg later builds its new moves. Edits do not shift words: freed words become fillers and
 * longer replacements go into extra blocks reached by jumps, so stored word positions stay valid.
 * The point queries and isOpen move the shared read position, so they must not be called inside a
 * read loop over the same file.
 */
#include "kernel/milling/cl/PmClFile.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/milling/cl/PmCld.h"
#include "kernel/milling/cl/PmClSub.h"
#include "kernel/milling/cl/PmCoord3.h"
#include "kernel/milling/cl/PmPath.h"
#include "kernel/milling/cl/PmSegment.h"
#include "kernel/model/PmArrowContour3d.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpArcCL.h"
#include "kernel/values/SpRBezier.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace {

/// mm: two points whose heights differ by no more than this are on one level (the point
/// tolerance: the heights come from one computation and differ only by its rounding).
constexpr double kSameZ = 1e-6;
/// mm: an escape travel, or an approach's lengths, not above this are none, and no move is
/// written for them. The point tolerance, far under the 0.001 mm a machine resolves.
constexpr double kTravelEps = 1e-6;
constexpr int kStartPointRecords = 100;
/// A cut whose end comes back to within this of its start (mm, summed over x, y and z) is
/// closed: the point tolerance, at which its two ends are one point.
constexpr double kClosedCut = 1e-6;
constexpr std::int32_t kSegmentStart = 600;
// Subtypes 4 and 5 are given these meanings only while the file version, taken from a 301 record,
// is below 10.
constexpr std::int32_t kOldSegmentStart = 4;
constexpr std::int32_t kOldLevelFollows = 5;
constexpr std::int32_t kEndOfPathCode = 610;
constexpr int kOldVersionLimit = 10;

float fl(const std::int32_t* r, int i)
{
    return std::bit_cast<float>(r[i]);
}
// The value is narrowed to float before its bits are stored, so written coordinates keep about
// seven significant digits.
std::int32_t wf(double v)
{
    return std::bit_cast<std::int32_t>(static_cast<float>(v));
}

// Code 0, in force before a path code has been met, counts as cutting, and so do codes from 550
// up; 410 or 500 do not.
bool cutting(int code)
{
    return code == 0 || code > 549;
}

void grow(double* mn, double* mx, const double* p)
{
    for (int k = 0; k < 3; ++k) {
        mn[k] = std::min(mn[k], p[k]);
        mx[k] = std::max(mx[k], p[k]);
    }
}

void pointOf(const std::int32_t* r, int first, double* p)
{
    for (int k = 0; k < 3; ++k)
        p[k] = fl(r, first + k);
}

// A 630 record that opens a segment: subtype 600, or subtype 4 with flag 1 in older files.
bool isSegmentStart(const std::int32_t* r, int clVersion)
{
    return r[0] == ycl::kParam &&
           (r[2] == kSegmentStart || (r[2] == kOldSegmentStart && r[3] == 1 && clVersion < kOldVersionLimit));
}

// The boundary the point queries stop at: an end-of-path code or a segment start record.
bool isPathBoundary(const std::int32_t* r)
{
    return r[0] == ycl::kParam && ((r[1] == 4 && r[2] == kEndOfPathCode) || (r[1] == 12 && r[2] == kSegmentStart));
}

// Words of the record at p in a block, by its type; links and fillers by their own size; 0 when
// the record runs past the limit.
int wordsAt(const std::int32_t* w, int p, int limit)
{
    const std::int32_t type = w[p];
    int n = 1;
    if (type == PmCld2::kJump)
        n = 2;
    else if (type == PmCld2::kJumpTo)
        n = 3;
    else if (type != PmCld2::kFiller) {
        // The head has to fit before recordBytes may read the size information in it.
        if (p + ycl::headBytes(type) / 4 > limit)
            return 0;
        const std::int64_t bytes = ycl::recordBytes(w + p);
        // A negative size counts as one word so that a scan still moves on, and the cap at limit
        // keeps a huge size within int.
        n = bytes < 0 ? 1 : static_cast<int>(std::min<std::int64_t>((bytes + 3) / 4, limit));
    }
    return p + n > limit ? 0 : n;
}

void push(std::vector<std::int32_t>& out, std::initializer_list<std::int32_t> words)
{
    out.insert(out.end(), words);
}
void pushCode(std::vector<std::int32_t>& out, std::int32_t code)
{
    // Word 1 gives the bytes that follow: 4 for a single code word, 12 for the three words of a
    // segment start.
    push(out, {ycl::kParam, 4, code});
}
void pushMove(std::vector<std::int32_t>& out, int feed, double x, double y, double z)
{
    push(out, {ycl::kMove, feed, wf(x), wf(y), wf(z)});
}
void pushFeed(std::vector<std::int32_t>& out, double feed)
{
    push(out, {ycl::kFeed, 0, wf(feed)});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Statistics

void PmClInfo::initPosition(const double* p)
{
    startPosition.set(p);
    // The box restarts as the single point p, so points checked earlier no longer count.
    pathBox.initialize(p, p);
}

void PmClInfo::checkPoint(const double* p)
{
    pathBox.checkPoint(p);
}

void PmClInfo::checkPath(int code, double feed, double zFrom, double zTo)
{
    const double travel = std::fabs(zFrom - zTo);
    // Keeps the longest height travel and the slowest feed, which may come from different moves: 5
    // to 2 at feed 200 and 5 to 1 at feed 300 give travel 4 and feed 200, unless a longer or
    // slower one came before.
    auto keep = [&](double& t, double& f) {
        t = std::max(t, travel);
        f = std::min(f, feed);
    };
    switch (code) {
    case 410:
        keep(approach1Travel, approach1Feed);
        break;
    case 411:
        keep(approach2Travel, approach2Feed);
        break;
    case 460:
        keep(escapeTravel, escapeFeed);
        break;
    case 500:
        // The last move under code 500 decides the clearance height.
        clearanceZ = zTo;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Construction

struct PmClFile::ParseState {
    // Where the tool stands after the last motion read, which is also the start of the next one.
    double cur[3] = {0.0, 0.0, 0.0};
    double boxMin[3] = {0.0, 0.0, 0.0};
    double boxMax[3] = {0.0, 0.0, 0.0};
    double feed = 0.0;
    // The path code in force; it stays until another code record replaces it.
    int code = 0;
    // Set while the end of the latest rapid move waits in held to see whether a feed move starts
    // there.
    bool rapidHeld = false;
    double held[3] = {0.0, 0.0, 0.0};
};

PmClFile::PmClFile(const char* path) : PmCld2(path), segments_(new PmList), subBlocks_(new PmList)
{
    segments_->ref();
    subBlocks_->ref();
}

PmClFile::~PmClFile()
{
    segments_->unref();
    subBlocks_->unref();
}

PmObject* PmClFile::duplicate() const
{
    auto* copy = new PmClFile(fileName());
    copy->copyParsedFrom(*this);
    return copy;
}

void PmClFile::copyParsedFrom(const PmClFile& other)
{
    copyDataFrom(other);
    diameter_ = other.diameter_;
    radius_ = other.radius_;
    boundary_ = other.boundary_;
    cutZmin_ = other.cutZmin_;
    cutZmax_ = other.cutZmax_;
    rMin_ = other.rMin_;
    rMax_ = other.rMax_;
    moveCount_ = other.moveCount_;
    boundaryValid_ = other.boundaryValid_;
    clamped_ = other.clamped_;
    clVersion_ = other.clVersion_;
    zMode_ = other.zMode_;
    value410_ = other.value410_;
    info_ = other.info_;
    // The segment list is not copied. This parse builds the copy's own list from the copied words,
    // and it replaces the box and ranges copied above with values for the whole file, rapid moves
    // included.
    calcBoundary();
}

int PmClFile::subListCount() const
{
    return subBlocks_->itemCount();
}

int PmClFile::getDataSize() const
{
    int words = wordCount();
    for (PmClSub* sub : pmListItems<PmClSub>(subBlocks_))
        words += sub->wordCount() - 3;
    return words;
}

void PmClFile::resetRanges()
{
    // The limits start reversed so that the first value checked replaces both. rMax_ stays at -1
    // when no arc is read.
    cutZmin_ = 1000000.0;
    cutZmax_ = -1000000.0;
    rMin_ = 100000.0;
    rMax_ = -1.0;
}

void PmClFile::zcheck(double z)
{
    cutZmin_ = std::min(cutZmin_, z);
    cutZmax_ = std::max(cutZmax_, z);
}

void PmClFile::coordCheck(float* xyz)
{
    // Changes the caller's array, not the record it was read from; clamped_ tells afterwards that
    // a coordinate was cut back.
    for (int k = 0; k < 3; ++k) {
        if (xyz[k] > kCoordLimit) {
            xyz[k] = static_cast<float>(kCoordLimit);
            clamped_ = 1;
        } else if (xyz[k] < -kCoordLimit) {
            xyz[k] = static_cast<float>(-kCoordLimit);
            clamped_ = 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Splines

bool PmClFile::splineCounts(const std::int32_t* record, int words, int& n, int& k)
{
    // The first eight words must exist before n and k are read from them.
    if (words < 8)
        return false;
    n = record[2];
    k = record[3];
    if (k < 1 || k >= kBezierMaxOrder || n < k || n > 65535 * k)
        return false;
    // Control points run from double 7 + k + 2n to the end point n.
    const std::int64_t doubles = 10 + static_cast<std::int64_t>(k) + 5 * static_cast<std::int64_t>(n);
    // With n = 3 and k = 3 the points begin at double 16, and four points of three doubles end at
    // 28, which is 10 + 3 + 15, so the record needs 56 words.
    return doubles * 2 <= words;
}

SpCoord3 PmClFile::splinePoint(const std::int32_t* record, int n, int k, int i)
{
    double p[3];
    // Copied rather than cast, because the record is aligned for 32-bit words and not for doubles.
    std::memcpy(p, record + 2 * (7 + k + 2 * n + 3 * i), sizeof p);
    return {p[0], p[1], p[2]};
}

void PmClFile::splineCurve(const std::int32_t* record, int words, int n, int k, SpRBezier& curve)
{
    // Needs a record that passed splineCounts: with too few words the subtraction goes negative
    // and the cast turns it into a huge size.
    std::vector<double> data(static_cast<std::size_t>((words - 8) / 2));
    std::memcpy(data.data(), record + 8, data.size() * sizeof(double));
    SpBezier polynomial;
    polynomial.initNurbs(n, k, data.data(), record[6]);
    curve = SpRBezier(polynomial);
}

// ---------------------------------------------------------------------------------------------
// Parsing

void PmClFile::readCutter(const std::int32_t* record, int words)
{
    // The stored length is limited to the bytes the record really has after its two head words,
    // and strnlen stops at a terminator inside them.
    const int room = std::max(0, (words - 2) * 4);
    const int length = std::clamp(record[1], 0, room);
    const char* text = reinterpret_cast<const char*>(record + 2);
    const std::string all(text, strnlen(text, static_cast<std::size_t>(length)));
    if (all.rfind("F DIAM=", 0) != 0)
        return;
    // For "F DIAM=10.5,RADI=2" the first scan stops at the comma, giving diameter 10.5 and radius
    // 2. A value that cannot be scanned leaves the earlier one in place.
    const std::string rest = all.substr(7, 255);
    double value = 0.0;
    if (platform::scanC(rest.c_str(), "%lf", &value) == 1)
        diameter_ = value;
    const auto radi = rest.find(",RADI=");
    if (radi != std::string::npos && platform::scanC(rest.c_str() + radi + 6, "%lf", &value) == 1)
        radius_ = value;
}

bool PmClFile::boundRecord(const std::int32_t* rec, int words, bool rapidInBox, ParseState& s)
{
    switch (rec[0]) {
    case ycl::kStart: {
        pointOf(rec, 1, s.cur);
        if (rapidInBox) {
            std::copy(s.cur, s.cur + 3, s.boxMin);
            std::copy(s.cur, s.cur + 3, s.boxMax);
        }
        info_.initPosition(s.cur);
        break;
    }
    case ycl::kMove: {
        float p[3] = {fl(rec, 2), fl(rec, 3), fl(rec, 4)};
        coordCheck(p);
        const double end[3] = {p[0], p[1], p[2]};
        if (cutting(s.code)) {
            zcheck(end[2]);
            zcheck(s.cur[2]);
        }
        // Runs before s.cur moves on, because the travel is measured from the old height to the
        // new one.
        info_.checkPath(s.code, s.feed, s.cur[2], end[2]);
        const bool feedMove = rec[1] != 0;
        if (rapidInBox || feedMove) {
            // With rapid moves left out, rapids to (0,0,50) and (10,0,50) followed by a feed move
            // to (10,0,0) add just (10,0,50) and (10,0,0) to the box.
            if (feedMove && s.rapidHeld)
                grow(s.boxMin, s.boxMax, s.held);
            s.rapidHeld = false;
            grow(s.boxMin, s.boxMax, end);
        } else {
            // A rapid end point counts only as the start of the feed move that follows it.
            std::copy(end, end + 3, s.held);
            s.rapidHeld = true;
        }
        std::copy(end, end + 3, s.cur);
        break;
    }
    case ycl::kArc: {
        int sense = rec[1];
        int plane = rec[2];
        float data[9];
        for (int k = 0; k < 9; ++k)
            data[k] = fl(rec, 3 + k);
        // Takes sense and plane by pointer and can change them, so the plane test comes after it.
        // With a plane outside 0 to 2 just the end point enters the box.
        ca_arc__principal_plane(&sense, &plane, data + 6);
        if (plane >= 0 && plane <= 2)
            CaArc::getBox(s.cur, sense, plane, data, data + 3, s.boxMin, s.boxMax);
        const double end[3] = {data[0], data[1], data[2]};
        grow(s.boxMin, s.boxMax, end);
        zcheck(end[2]);
        zcheck(s.cur[2]);
        // data holds the end point, the centre and the normal in that order, so this is the radius
        // measured at the end point.
        const double r = ca_arc__distance(data, data + 3);
        rMin_ = std::min(rMin_, r);
        rMax_ = std::max(rMax_, r);
        std::copy(end, end + 3, s.cur);
        break;
    }
    case ycl::kSpline: {
        int n = 0, k = 0;
        if (!splineCounts(rec, words, n, k))
            break;
        // With positive weights a spline stays inside the hull of its control points, so their box
        // covers the curve, though it can be larger. s.cur ends on the last control point.
        for (int i = 0; i <= n; ++i) {
            const SpCoord3 p = splinePoint(rec, n, k, i);
            s.cur[0] = p.xcd();
            s.cur[1] = p.ycd();
            s.cur[2] = p.zcd();
            grow(s.boxMin, s.boxMax, s.cur);
            zcheck(s.cur[2]);
        }
        break;
    }
    case ycl::kFeed:
        s.feed = fl(rec, 2);
        break;
    case ycl::kApproachFeed:
        if (rec[1] == 1)
            value410_ = static_cast<std::int8_t>(rec[2] & 0xff);
        break;
    case ycl::kComment:
        readCutter(rec, words);
        break;
    default:
        break;
    }
    return true;
}

int PmClFile::calcBoundary()
{
    return parse(true);
}

int PmClFile::calcBoundary(PmAttr& attr)
{
    // The first show flag decides whether rapid moves enlarge the box.
    return parse(attr.showFlags[0] != 0);
}

int PmClFile::parse(bool rapidInBox)
{
    // When the rewind fails, the earlier segments and box stay as they were.
    if (rewindCld() == 0)
        return 0;
    clamped_ = 0;
    // Segments obtained before a parse are not in the new list, so removeSeg refuses them.
    segments_->unref();
    segments_ = new PmList;
    segments_->ref();
    moveCount_ = 0;
    resetRanges();
    ParseState s;
    PmSegment* open = nullptr;
    int running = 0;
    bool markerPlaced = false;
    bool levelPending = false;
    auto openSegment = [&](int wordPosition, int kind) {
        // A segment's move count is known only when the next segment opens or the walk ends.
        if (open != nullptr)
            open->setMoveCount(running);
        running = 0;
        open = new PmSegment;
        // Position and path code are stored so that a later walk can start here without reading
        // what comes before.
        open->setStartPosition(s.cur);
        open->markerPoint().set(s.cur);
        open->setFeed(static_cast<float>(s.feed));
        open->setClCode(s.code);
        open->setBlock(currentBlock());
        open->setWordPosition(wordPosition);
        open->setKind(kind);
        segments_->appendLast(open);
        markerPlaced = false;
    };
    std::int32_t* rec = nullptr;
    while (readCld(&rec) != 0) {
        const int words = recordWords();
        const std::int32_t type = rec[0];
        if (type == ycl::kEnd)
            break;
        const bool motion = type == ycl::kMove || type == ycl::kArc || type == ycl::kSpline;
        if (motion) {
            // Motion ahead of the first start record gets a segment of its own. position() is
            // already past this record, so its length is taken off and a later walk begins with
            // the motion itself.
            if (open == nullptr)
                openSegment(position() - words, PmSegment::kImplicit);
            ++moveCount_;
            ++running;
            // s.cur has not moved yet, so the marker lands where the first cutting motion starts,
            // not where it ends.
            if (!markerPlaced && cutting(s.code)) {
                open->markerPoint().set(s.cur);
                markerPlaced = true;
            }
        }
        if (type == ycl::kParam) {
            const std::int32_t sub = rec[2];
            if (sub == kSegmentStart) {
                // The segment begins just after its five-word start record; removeSeg looks for
                // that record in the five words before the stored position.
                openSegment(position(), rec[3] == 1 ? PmSegment::kLevel : PmSegment::kNoLevel);
                if (rec[3] == 1)
                    open->setLevel(fl(rec, 4));
            } else if (sub == kOldSegmentStart && rec[3] == 1 && clVersion_ < kOldVersionLimit) {
                openSegment(position(), PmSegment::kNoLevel);
            } else if (sub == kOldLevelFollows && clVersion_ < kOldVersionLimit) {
                // The level is not taken from this record: the end height of the next line or arc
                // supplies it further down.
                levelPending = true;
            } else if (sub == 301) {
                clVersion_ = static_cast<std::int8_t>(rec[3] & 0xff);
            } else if (sub == 302) {
                zMode_ = static_cast<std::int8_t>(rec[3] & 0xff);
            } else if (sub >= 400) {
                // Comes after the segment start test, because 600 is above 400 too and must not
                // become the path code.
                s.code = sub;
            }
            continue;
        }
        boundRecord(rec, words, rapidInBox, s);
        if (levelPending && open != nullptr && (type == ycl::kMove || type == ycl::kArc)) {
            open->setLevel(static_cast<float>(s.cur[2]));
            open->setKind(PmSegment::kLevel);
            levelPending = false;
        }
    }
    if (open != nullptr)
        open->setMoveCount(running);
    boundary_.initialize(s.boxMin, s.boxMax);
    boundaryValid_ = 1;
    return 1;
}

int PmClFile::recalcBoundary(PmAttr& attr)
{
    if (rewindCld() == 0)
        return 0;
    clamped_ = 0;
    // From here the height and radius ranges describe the visible segments alone.
    resetRanges();
    double cur[3] = {0.0, 0.0, 0.0};
    double mn[3] = {0.0, 0.0, 0.0};
    double mx[3] = {0.0, 0.0, 0.0};
    for (PmSegment* seg : pmListItems<PmSegment>(segments_)) {
        if (seg->visible() != 0)
            recalcBoundary(seg, attr, cur, mn, mx);
    }
    boundary_.initialize(mn, mx);
    boundaryValid_ = 1;
    return 1;
}

int PmClFile::recalcBoundary(PmSegment* segment, PmAttr& attr, double* current, double* min, double* max)
{
    if (segment == nullptr || segment->visible() == 0)
        return 1;
    if (position(segment) == 0)
        return 1;
    ParseState s;
    // The walk starts in mid-file, so position and path code come from what parse stored in the
    // segment.
    std::copy(segment->startPosition(), segment->startPosition() + 3, s.cur);
    std::copy(min, min + 3, s.boxMin);
    std::copy(max, max + 3, s.boxMax);
    s.code = segment->clCode();
    const bool rapidInBox = attr.showFlags[0] != 0;
    std::int32_t* rec = nullptr;
    while (readCld(&rec) != 0) {
        // Stopping at the next start record keeps a hidden segment that follows out of the box.
        if (rec[0] == ycl::kEnd || isSegmentStart(rec, clVersion_))
            break;
        if (rec[0] == ycl::kParam) {
            if (rec[2] >= 400 && rec[2] != kEndOfPathCode)
                s.code = rec[2];
            continue;
        }
        boundRecord(rec, recordWords(), rapidInBox, s);
    }
    std::copy(s.cur, s.cur + 3, current);
    std::copy(s.boxMin, s.boxMin + 3, min);
    std::copy(s.boxMax, s.boxMax + 3, max);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Segment ends

namespace {

// The end point of a motion record (a spline's last control point); false for other records.
bool moveEnd(const std::int32_t* rec, double* p)
{
    // Splines are left to the callers, which have the record length that splineCounts needs.
    if (rec[0] == ycl::kMove) {
        pointOf(rec, 2, p);
        return true;
    }
    if (rec[0] == ycl::kArc) {
        pointOf(rec, 3, p);
        return true;
    }
    return false;
}

} // namespace

// Gives the end of the segment's first motion, not its stored start position. The search gives up
// at the end record or after 100 records; the result is then 0 and the point zero.
int PmClFile::startPoint(PmSegment* segment, double* point)
{
    point[0] = point[1] = point[2] = 0.0;
    if (segment == nullptr || position(segment) == 0)
        return 0;
    std::int32_t* rec = nullptr;
    for (int i = 0; i < kStartPointRecords && readCld(&rec) != 0; ++i) {
        if (rec[0] == ycl::kEnd)
            return 0;
        if (moveEnd(rec, point))
            return 1;
        int n = 0, k = 0;
        if (rec[0] == ycl::kSpline && splineCounts(rec, recordWords(), n, k)) {
            const SpCoord3 p = splinePoint(rec, n, k, n);
            point[0] = p.xcd();
            point[1] = p.ycd();
            point[2] = p.zcd();
            return 1;
        }
    }
    return 0;
}

int PmClFile::endPoint(PmSegment* segment, double* point)
{
    point[0] = point[1] = point[2] = 0.0;
    if (segment == nullptr || position(segment) == 0)
        return 0;
    int found = 0;
    std::int32_t* rec = nullptr;
    // Later motions overwrite point, so the last one before the boundary wins; without a motion
    // the result is 0 and the point stays zero.
    while (readCld(&rec) != 0) {
        if (rec[0] == ycl::kEnd || isPathBoundary(rec))
            break;
        double p[3];
        int n = 0, k = 0;
        if (moveEnd(rec, p)) {
            std::copy(p, p + 3, point);
            found = 1;
        } else if (rec[0] == ycl::kSpline && splineCounts(rec, recordWords(), n, k)) {
            const SpCoord3 q = splinePoint(rec, n, k, n);
            point[0] = q.xcd();
            point[1] = q.ycd();
            point[2] = q.zcd();
            found = 1;
        }
    }
    return found;
}

// Compares where the cut under code 550 begins with where it ends. A cut from (10,0,0) to (0,0,0)
// has distance 10 and gives 1; one that comes back to (10,0,0) gives 0. A null segment, or one
// that cannot be positioned, gives 0 as well.
int PmClFile::isOpen(PmSegment* segment)
{
    if (segment == nullptr || position(segment) == 0)
        return 0;
    double cutStart[3], cutEnd[3];
    std::copy(segment->startPosition(), segment->startPosition() + 3, cutStart);
    std::copy(cutStart, cutStart + 3, cutEnd);
    int code = segment->clCode();
    bool begun = false;
    std::int32_t* rec = nullptr;
    while (readCld(&rec) != 0) {
        if (rec[0] == ycl::kEnd || isPathBoundary(rec))
            break;
        if (rec[0] == ycl::kParam && rec[2] >= 400 && rec[2] <= 599) {
            code = rec[2];
            if (code == 550)
                begun = true;
            continue;
        }
        double p[3];
        int n = 0, k = 0;
        bool moved = moveEnd(rec, p);
        if (!moved && rec[0] == ycl::kSpline && splineCounts(rec, recordWords(), n, k)) {
            const SpCoord3 q = splinePoint(rec, n, k, n);
            p[0] = q.xcd();
            p[1] = q.ycd();
            p[2] = q.zcd();
            moved = true;
        }
        if (!moved)
            continue;
        // Until a 550 record appears cutStart follows the moves, so it comes to rest on the point
        // where the cut starts.
        if (!begun)
            std::copy(p, p + 3, cutStart);
        if (code == 550)
            std::copy(p, p + 3, cutEnd);
    }
    const double d =
        std::fabs(cutEnd[0] - cutStart[0]) + std::fabs(cutEnd[1] - cutStart[1]) + std::fabs(cutEnd[2] - cutStart[2]);
    return d > kClosedCut ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Editing moves

int PmClFile::removeData(PmPath* path)
{
    if (path == nullptr)
        return 1;
    const int index = blockIndex(path->block());
    const int at = path->wordPosition();
    if (index < 0 || at < 0 || at + 5 > blockWords(index))
        return 1;
    std::int32_t* w = blockAt(index);
    // Five fillers keep the block's length, so positions stored for other moves still fit. Records
    // of another type are left alone, and the result is 1 either way.
    if (w[at] == ycl::kMove)
        std::fill(w + at, w + at + 5, kFiller);
    return 1;
}

int PmClFile::moveData(PmPath* path, int n, PmCoord3** points)
{
    if (n < 1)
        return removeData(path);
    if (path == nullptr || points == nullptr)
        return 1;
    const int index = blockIndex(path->block());
    const int at = path->wordPosition();
    if (index < 0 || at < 0 || at + 5 > blockWords(index))
        return 1;
    std::int32_t* w = blockAt(index);
    if (w[at] != ycl::kMove)
        return 1;
    // The points are checked before the first word changes, so a null one leaves the move as it
    // was.
    for (int i = 0; i < n; ++i) {
        if (points[i] == nullptr)
            return 1;
    }
    if (n == 1) {
        // A single point fits into the existing record, which keeps its feed or rapid mode.
        SpCoord3& p = points[0]->value();
        w[at + 2] = wf(p.x());
        w[at + 3] = wf(p.y());
        w[at + 4] = wf(p.z());
        return 1;
    }
    // Several points need more than the five words of one move, so they go into a new block that
    // returns to at + 5. The jump takes two of the old words and fillers pad the other three.
    auto* sub = new PmClSub(n, points, index, at + 5);
    subBlocks_->appendLast(sub);
    const int subIndex = addBlock(sub->words(), sub->wordCount(), sub);
    const std::int32_t jump[5] = {kJump, subIndex, kFiller, kFiller, kFiller};
    std::copy(jump, jump + 5, w + at);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Deleting segments

int PmClFile::setEscape(std::int32_t* words, int index, const double* point, double z)
{
    // Writes at most 19 words, 3 + 3 + 5 for the feed part and 3 + 5 for the rapid, so the caller
    // must provide that much room from index on. The result is the index after the last word
    // written.
    std::vector<std::int32_t> out;
    const double e = info_.escapeTravel;
    // From height -5 with an escape travel of 2 and z = 50, the feed move ends at -3 and the rapid
    // goes on to 50; with z = -4 the feed move already ends at -4.
    if (e > kTravelEps && z - kTravelEps > point[2]) {
        pushCode(out, 460);
        pushFeed(out, info_.escapeFeed);
        pushMove(out, 1, point[0], point[1], std::min(z, point[2] + e));
    }
    pushCode(out, 451);
    pushMove(out, 0, point[0], point[1], z);
    std::copy(out.begin(), out.end(), words + index);
    return index + static_cast<int>(out.size());
}

int PmClFile::blankRange(std::int32_t* block, int from, int to)
{
    // Becomes the first path code from 400 to 599 in the range, or stays 0; removeSeg chooses the
    // link to the next segment by it.
    int removed = 0;
    for (int p = from; p < to;) {
        const int n = wordsAt(block, p, to);
        // A record that does not fit ends the search for a code, but the whole range is still
        // blanked below.
        if (n == 0)
            break;
        if (removed == 0 && block[p] == ycl::kParam && n >= 3 && block[p + 2] >= 400 && block[p + 2] <= 599)
            removed = block[p + 2];
        p += n;
    }
    std::fill(block + from, block + to, kFiller);
    return removed;
}

void PmClFile::writeInto(int blockIdx, int from, int to, const std::vector<std::int32_t>& words)
{
    std::int32_t* w = blockAt(blockIdx);
    if (words.empty())
        return;
    // The range must hold fillers already: a shorter list leaves the remaining words alone, and
    // old ones would be read as records.
    if (static_cast<int>(words.size()) <= to - from) {
        std::copy(words.begin(), words.end(), w + from);
        return;
    }
    // Too many records for the freed words: they go into a block of their own, reached by a
    // jump here, which comes back to the word after the freed range.
    if (to - from < 2)
        return;
    auto* sub = new PmClSub(words.data(), static_cast<int>(words.size()), blockIdx, to);
    subBlocks_->appendLast(sub);
    const int subIndex = addBlock(sub->words(), sub->wordCount(), sub);
    w[from] = kJump;
    w[from + 1] = subIndex;
}

// Takes a segment out and bridges the gap. A following segment inherits its word position and
// start position, and new approach or link moves fill the freed words; when the last segment goes,
// the path gets a new escape instead. If one of the opening checks fails, the result is 0 and the
// data is unchanged. The box and the move count stay as they were until the next parse.
int PmClFile::removeSeg(PmSegment* segment)
{
    if (segment == nullptr)
        return 0;
    const std::vector<PmSegment*> list = pmListItems<PmSegment>(segments_);
    const auto it = std::find(list.begin(), list.end(), segment);
    if (it == list.end())
        return 0;
    const std::size_t k = static_cast<std::size_t>(it - list.begin());
    PmSegment* next = k + 1 < list.size() ? list[k + 1] : nullptr;
    PmSegment* prev = k > 0 ? list[k - 1] : nullptr;
    const int bi = blockIndex(segment->block());
    if (bi < 0)
        return 0;
    std::int32_t* w = blockAt(bi);
    const int limit = blockWords(bi);
    const int i = segment->wordPosition();
    if (i < 0 || i > limit)
        return 0;
    // The freed words must be one stretch of one block, so the next segment has to lie in the same
    // block, at or after i.
    if (next != nullptr &&
        (next->block() != segment->block() || next->wordPosition() < i || next->wordPosition() > limit))
        return 0;
    auto startRecordBefore = [&](int at) {
        return at >= 5 && w[at - 5] == ycl::kParam && w[at - 4] == 12 && w[at - 3] == kSegmentStart;
    };
    // This reference keeps the segment alive until the unref at the end, even if the list gives up
    // its own on removal.
    segment->ref();
    const double t1 = info_.approach1Travel;
    const double t2 = info_.approach2Travel;
    const double f1 = info_.approach1Feed;
    const double f2 = info_.approach2Feed;
    const double* A = segment->startPosition();
    // The two approach feed moves down to p: the first to the second's height, the second to p.
    auto pushApproachFeeds = [&](std::vector<std::int32_t>& out, const double* p, bool first, bool second) {
        // For p at height -5 with t1 = 3 and t2 = 2, the first feed move goes down to -3 and the
        // second to -5.
        if (first) {
            pushCode(out, 410);
            pushFeed(out, f1);
            pushMove(out, 1, p[0], p[1], p[2] + t2);
        }
        if (second) {
            pushCode(out, 411);
            pushFeed(out, f2);
            pushMove(out, 1, p[0], p[1], p[2]);
        }
    };
    if (next != nullptr) {
        const double* B = next->startPosition();
        const bool levelsDiffer = std::fabs(B[2] - A[2]) > kSameZ;
        // Has to run before blankRange wipes the moves it reads.
        const bool segOpen = isOpen(segment) != 0;
        const int nextPos = next->wordPosition();
        const int removedCode = blankRange(w, i, nextPos);
        double P[3];
        // The approach to a new first segment aims at the end of that segment's first motion, or
        // at its stored start when no motion is found.
        if (startPoint(next, P) == 0)
            std::copy(B, B + 3, P);
        std::vector<std::int32_t> out;
        if (k == 0) {
            int j = i;
            // The old start record lies just before the blanked range; stepping back five words
            // lets the new record overwrite it.
            if (startRecordBefore(i)) {
                j = i - 5;
                segment->setKind(PmSegment::kImplicit);
            }
            int from = j;
            // The next segment's own start record was blanked with the range, so a new one with
            // its kind and level is written here, and the word position moves behind it.
            if (segment->kind() == PmSegment::kImplicit && nextPos - j >= 5) {
                segment->setKind(next->kind());
                if (next->kind() == PmSegment::kLevel)
                    push(out, {ycl::kParam, 12, kSegmentStart, 1, wf(next->level())});
                else
                    push(out, {ycl::kParam, 12, kSegmentStart, 0, 0});
                std::copy(out.begin(), out.end(), w + j);
                out.clear();
                from = j + 5;
                segment->setWordPosition(from);
            }
            const double H = info_.startPosition.zcd();
            pushCode(out, 400);
            pushMove(out, 0, P[0], P[1], H);
            // When the start height is not above the target, the single rapid at H is all that is
            // written.
            if (H > P[2]) {
                pushCode(out, 401);
                pushMove(out, 0, P[0], P[1], P[2] + t1 + t2);
                if (value410_ >= 0)
                    push(out, {ycl::kApproachFeed, 1, value410_});
                pushApproachFeeds(out, P, t1 > kTravelEps, t2 > kTravelEps);
            }
            // Just the three words of the code are blanked; the record after it stays.
            if (nextPos + 3 <= limit && w[nextPos] == ycl::kParam && w[nextPos + 1] == 4 && w[nextPos + 2] == 500)
                std::fill(w + nextPos, w + nextPos + 3, kFiller);
            writeInto(bi, from, nextPos, out);
        } else if ((removedCode < 451 || removedCode > 460) && !segOpen) {
            // The removed cut was closed and its code lay outside 451 to 460, so the tool goes on
            // without retracting. From height -1 to a next start at -2 it crosses at -1 and then
            // goes down; on one level no link move is written.
            if (levelsDiffer) {
                pushCode(out, 520);
                pushMove(out, 1, B[0], B[1], A[2]);
                pushCode(out, 510);
                pushMove(out, 1, B[0], B[1], B[2]);
                writeInto(bi, i, nextPos, out);
            }
        } else {
            // The removed segment's start record stays in place for the next segment, so its last
            // word takes over that segment's level.
            if (startRecordBefore(i))
                w[i - 1] = wf(next->level());
            const double C = info_.clearanceZ;
            // Room for the most setEscape can write; the second resize cuts the list to what it
            // did write.
            out.resize(19);
            out.resize(static_cast<std::size_t>(setEscape(out.data(), 0, A, C)));
            pushCode(out, 500);
            pushMove(out, 0, B[0], B[1], C);
            if (B[2] + t1 + t2 < C) {
                pushCode(out, 401);
                pushMove(out, 0, B[0], B[1], B[2] + t1 + t2);
            }
            // The first feed move ends at B[2] + t2, so it is left out unless that is below the
            // clearance height.
            pushApproachFeeds(out, B, t1 > kTravelEps && B[2] + t2<C, t2> kTravelEps);
            writeInto(bi, i, nextPos, out);
        }
        // The next segment now begins where the removed one did, which puts the new link moves
        // inside it.
        next->setWordPosition(segment->wordPosition());
        next->setStartPosition(A);
    } else {
        double E[3];
        std::copy(A, A + 3, E);
        const bool hadStart = startRecordBefore(i);
        // endPoint stops at this segment's start record, so it must run before that record is
        // blanked. Without one it would read on into this segment, so A is used instead.
        if (prev != nullptr && hadStart) {
            double q[3];
            if (endPoint(prev, q) != 0)
                std::copy(q, q + 3, E);
        }
        const int from = hadStart ? i - 5 : i;
        // Everything to the end of the data goes, up to an escape start, an end of path or the
        // end record.
        int stop = from;
        while (stop < limit) {
            const int n = wordsAt(w, stop, limit);
            // If a record cannot be measured, everything up to the end of the block goes.
            if (n == 0) {
                stop = limit;
                break;
            }
            const bool keep = (w[stop] == ycl::kParam && n >= 3 && w[stop + 1] == 4 &&
                               (w[stop + 2] == 450 || w[stop + 2] == kEndOfPathCode)) ||
                              w[stop] == ycl::kEnd;
            if (keep)
                break;
            stop += n;
        }
        blankRange(w, from, stop);
        // The list still contains the segment being removed, so two entries mean that one remains
        // and needs an escape up to the file's start height.
        if (list.size() >= 2) {
            std::vector<std::int32_t> out(19);
            out.resize(static_cast<std::size_t>(setEscape(out.data(), 0, E, info_.startPosition.zcd())));
            writeInto(bi, from, stop, out);
        }
    }
    const int removed = segments_->remove(segment);
    segment->unref();
    return removed;
}
