/*
 * Reads a CL file held in memory record by record, turns its points into working coordinates,
 * splits long lines, arcs and splines into pieces, and writes records back in the file's own
 * coordinates. OpsCLR::ReadNextMove builds on readRecord and hands out one piece per call; the
 * pieces of one line or arc share a number in word 1. OpsCLW::WriteRecord joins them again by that
 * number, drops repeated settings and adds up lengths and time. Output gathers in memory until
 * save, so the header, the records, WriteFinal and WriteSummary have to come in that order.
 */
#include "diravu/lib/ClFile.h"

#include "diravu/lib/ParameterStore.h"
#include "diravu/lib/TextFormat.h"
#include "diravu/lib/ToolComments.h"
#include "math/TPMYCLFile.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"
#include "platform/LittleEndian.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <span>

namespace tavdiravu {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::int32_t kRecStart = 100;
constexpr std::int32_t kRecMove = 200;
constexpr std::int32_t kRecArc = 210;
// An arc whose counterclockwise sense lies in its type. The reader gives it to split arcs because
// word 1 then holds the piece number; the writer turns it back into 210 with direction 1.
constexpr std::int32_t kRecArcCcw = 211;
constexpr std::int32_t kRecSpline = 240;
constexpr std::int32_t kRecDrill = 250;
constexpr std::int32_t kRecComment = 610;
constexpr std::int32_t kRecParam = 630;
constexpr std::int32_t kRecEnd = 900;

// Word offsets of the points in the move records.
constexpr std::size_t kStartPoint = 1; // 100: x, y, z
constexpr std::size_t kMovePoint = 2;  // 200: motion code, x, y, z
constexpr std::size_t kArcEnd = 3;     // 210: direction, open flag, end, centre, normal
constexpr std::size_t kArcCentre = 6;
constexpr std::size_t kArcNormal = 9;

// A point that lies past the record's end reads as zeros, because ClRecord::real returns 0 there.
void getPoint(const ClRecord& r, std::size_t at, float p[3])
{
    for (int i = 0; i < 3; ++i)
        p[i] = r.real(at + static_cast<std::size_t>(i));
}

void setPoint(ClRecord& r, std::size_t at, const float p[3])
{
    for (int i = 0; i < 3; ++i)
        r.setReal(at + static_cast<std::size_t>(i), p[i]);
}

// Five words: type, motion code, x, y, z. The 20 bytes must be there before the setters run, since
// they ignore words outside the record.
ClRecord straightMove(std::int32_t motion, const float p[3])
{
    ClRecord r;
    r.bytes.assign(20, 0);
    r.setType(kRecMove);
    r.setWord(1, motion);
    setPoint(r, kMovePoint, p);
    return r;
}

// No machine travels this far from the origin of its CL file. A point beyond is a damaged
// record, and a move to it would keep the cut busy for good.
constexpr double kMachineReachMm = 100000;

bool withinReach(double coordinate)
{
    return std::fabs(coordinate) <= kMachineReachMm;
} // false for NaN

// A piece count from its real value: at least 1, and 1 for values from broken coordinates.
int pieceCount(double n)
{
    if (!std::isfinite(n) || n < 1)
        return 1;
    // The cap keeps the conversion to int in range; a larger double would make the cast undefined.
    return static_cast<int>(std::min(n, 1.0e9));
}

// Fills the text up to whole 4-byte words: 5 characters get 3 zeros, 8 get none. The length words
// in WriteComment are computed by the same formula, so both must change together.
void padText(platform::ByteWriter& out, std::string_view text)
{
    out.bytes(text.data(), text.size());
    out.zeros((text.size() + 3) / 4 * 4 - text.size());
}

} // namespace

std::int32_t ClRecord::type() const
{
    return word(0);
}
void ClRecord::setType(std::int32_t type)
{
    setWord(0, type);
}

// Words count from 0, the record type. A word not wholly inside the record reads as 0, so short
// records need no test of their own, but a missing word can't be told from a stored 0.
std::int32_t ClRecord::word(std::size_t index) const
{
    if (bytes.size() < (index + 1) * 4)
        return 0;
    return platform::loadI32(bytes.data() + index * 4);
}

// A word outside the record is left unwritten; the record never grows here.
void ClRecord::setWord(std::size_t index, std::int32_t value)
{
    if (bytes.size() >= (index + 1) * 4)
        platform::storeI32(bytes.data() + index * 4, value);
}

float ClRecord::real(std::size_t index) const
{
    if (bytes.size() < (index + 1) * 4)
        return 0;
    return platform::loadFloat(bytes.data() + index * 4);
}

void ClRecord::setReal(std::size_t index, float value)
{
    if (bytes.size() >= (index + 1) * 4)
        platform::storeFloat(bytes.data() + index * 4, value);
}

// The number of straight moves per spline span: 100 when the parameter was not given, otherwise
// the value but at least 2, so 0, 1 and negative values give 2.
int nurbsDivisionFor(bool given, int value)
{
    if (!given)
        return 100;
    return value > 1 ? value : 2;
}

// Turns a point from the file's plane into working axes, then adds the origin. Directions such as
// an arc's normal are turned but not shifted. With plane 1 and origin (10, 0, 0) the point (1, 2,
// 3) becomes (3, 2, -1) and then (13, 2, -1). Any plane other than 1 to 4 leaves the axes alone.
void planeFromFile(int plane, const double origin[3], float p[3], bool direction)
{
    const float x = p[0], y = p[1], z = p[2];
    switch (plane) {
    case 1:
        p[0] = z;
        p[1] = y;
        p[2] = -x;
        break;
    case 2:
        p[0] = -z;
        p[1] = y;
        p[2] = x;
        break;
    case 3:
        p[0] = x;
        p[1] = z;
        p[2] = -y;
        break;
    case 4:
        p[0] = x;
        p[1] = -z;
        p[2] = y;
        break;
    default:
        break;
    }
    if (!direction)
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<float>(p[i] + origin[i]);
}

// The exact reverse of planeFromFile, so the origin comes off before the turn: with plane 1 and
// origin (10, 0, 0), (13, 2, -1) becomes (3, 2, -1) and then (1, 2, 3). A change to one function's
// cases needs the matching change in the other.
void planeToFile(int plane, const double origin[3], float p[3], bool direction)
{
    if (!direction)
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<float>(p[i] - origin[i]);
    const float x = p[0], y = p[1], z = p[2];
    switch (plane) {
    case 1:
        p[0] = -z;
        p[1] = y;
        p[2] = x;
        break;
    case 2:
        p[0] = z;
        p[1] = y;
        p[2] = -x;
        break;
    case 3:
        p[0] = x;
        p[1] = -z;
        p[2] = y;
        break;
    case 4:
        p[0] = x;
        p[1] = z;
        p[2] = -y;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

OpsCLR::OpsCLR(const ClReaderSettings& settings) : settings_(settings) { }

// Loads the whole file at once. True means that the bytes were read, not that they are valid
// records; damage shows up when readRecord gets there.
bool OpsCLR::open(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    openBytes(std::move(bytes));
    return true;
}

// Takes over the bytes and puts the reader back at the first record, with the error, the known
// position and any half-delivered split cleared.
void OpsCLR::openBytes(std::vector<std::uint8_t> bytes)
{
    data_ = std::move(bytes);
    offset_ = 0;
    recordCount_ = 0;
    error_ = 0;
    errorDetail_.clear();
    ended_ = false;
    havePosition_ = false;
    split_ = Split::None;
    drillFeedPending_ = false;
}

// Puts the reader into its error state. The -1 lets callers return the result directly, and from
// then on readRecord answers -1 without touching the data.
int OpsCLR::fail(std::string detail)
{
    error_ = kClRecordError;
    errorDetail_ = std::move(detail);
    ended_ = true;
    return -1;
}

// Returns 1 with a record, 0 at the end and -1 on an error. The record comes out as it stands in
// the file, type word included, with no plane turn and no splitting.
int OpsCLR::readRecord(ClRecord& record)
{
    if (error_ != 0)
        return -1;
    if (ended_)
        return 0;
    platform::ByteCursor cursor(data_.data() + offset_, data_.size() - offset_);
    if (cursor.left() == 0) {
        // Records without the end record after them are a file cut short, never a shorter path.
        if (recordCount_ > 0)
            return fail("the file ends after record " + std::to_string(recordCount_) +
                        " without the end record 900: it is cut short");
        // A file with no bytes at all ends here as an empty path, without an error.
        ended_ = true;
        return 0;
    }
    const std::int32_t type = cursor.i32();
    if (!cursor.ok())
        return fail("truncated record type");
    // Kept in 64 bits so that the head plus the data length can't overflow before it is compared
    // with the bytes left.
    std::int64_t length = TPMYCLFile::RecordLength(type);
    if (length == TPMYCLFile::kUnknownRecord) {
        char text[96];
        std::snprintf(text, sizeof text, "CL data error [ADDRESS 0x%zX = %zu  0x%8.8X = %d]", offset_, offset_,
                      static_cast<unsigned>(type), type);
        return fail(text);
    }
    if (length == TPMYCLFile::kVariableRecord) {
        // The data length is the second word (the fourth for 999), checked against the bytes
        // left before anything of the data is read.
        std::int64_t head = 8;
        if (type == 999) {
            cursor.skip(8);
            head = 16;
        }
        const std::int32_t data = cursor.i32();
        if (!cursor.ok())
            return fail("truncated record length");
        if (data < 0 || data > TPMYCLFile::kMaxRecordData)
            return fail("record length " + std::to_string(data) + " out of range");
        length = head + data;
    }
    // Has to come before the copy below, which would otherwise read past the end of the data.
    if (static_cast<std::uint64_t>(length) > data_.size() - offset_)
        return fail("record of type " + std::to_string(type) + " runs past the end of the file");
    record.bytes.assign(data_.begin() + static_cast<std::ptrdiff_t>(offset_),
                        data_.begin() + static_cast<std::ptrdiff_t>(offset_ + length));
    offset_ += static_cast<std::size_t>(length);
    ++recordCount_;
    // The subcode is word 2, so a parameter record needs three whole words. Without this test a
    // shorter one would pass as subcode 0.
    if (type == kRecParam && length < 12)
        return fail("parameter record without a subcode");
    // The end record itself is still delivered with 1; the next call returns 0, and bytes after it
    // are not read.
    if (type == kRecEnd)
        ended_ = true;
    return 1;
}

// Looks through at most the first 100 records with a second reader on a copy of the data, so this
// reader's place and error state stay as they are. If a subcode occurs more than once, the last
// one counts.
ClHeaderValues OpsCLR::headerValues() const
{
    OpsCLR scan(settings_);
    scan.data_ = data_;
    ClHeaderValues values;
    int sub9 = 0;
    bool haveSub9 = false;
    ClRecord r;
    for (int i = 0; i < 100 && scan.readRecord(r) == 1; ++i) {
        if (r.type() != kRecParam || r.bytes.size() < 16)
            continue;
        switch (r.word(2)) {
        case 301:
            values.unit = r.word(3);
            break;
        case 302:
            values.version = r.word(3);
            break;
        case 9:
            sub9 = r.word(3);
            haveSub9 = true;
            break;
        default:
            break;
        }
    }
    // Without a subcode 9 record the flags are -1. With one, the fixed bits are added: a value of
    // 1 gives 0x810001.
    values.flags = haveSub9 ? (sub9 | 0x810000) : -1;
    return values;
}

void OpsCLR::setPosition(const float p[3])
{
    std::copy(p, p + 3, position_);
    havePosition_ = true;
}

// Remembers the machining mode that startLine needs to tell plunges from retracts. Subcodes 400 to
// 599 are the mode code themselves; subcodes 1 and 2 carry it in word 3 and count only below
// version 10, so a version record has to be seen before them to have its effect.
void OpsCLR::noteMode(const ClRecord& record)
{
    const std::int32_t sub = record.word(2);
    if (sub >= 400 && sub <= 599) {
        clMode_ = 1;
        clCode_ = sub;
    } else if (sub == 302 && record.bytes.size() >= 16) {
        clVersion_ = record.word(3);
    } else if ((sub == 1 || sub == 2) && clVersion_ < 10 && record.bytes.size() >= 16) {
        clMode_ = 2;
        clCode_ = record.word(3);
    }
}

// Delivers the next record in working coordinates, or the next piece of a move already begun.
// Returns 1, 0 or -1 like readRecord, but a maxLength under 0.0001 also gives -1, without setting
// an error. maxLength applies to lines; arcs are divided by tolerance and splines by a fixed
// count.
int OpsCLR::ReadNextMove(ClRecord& record, double maxLength)
{
    if (maxLength < 0.0001)
        return -1;
    // Pieces still owed go out before another record is read, or the rest of the move would be
    // lost.
    if (split_ != Split::None || drillFeedPending_)
        return nextPiece(record);

    ClRecord raw;
    const int got = readRecord(raw);
    if (got != 1)
        return got;
    // Tested on the file's own numbers, before plane and origin change them.
    if (const int fault = checkReach(raw); fault != 0)
        return fault;
    switch (raw.type()) {
    case kRecStart: {
        float p[3];
        getPoint(raw, kStartPoint, p);
        planeFromFile(settings_.plane, settings_.origin, p);
        setPoint(raw, kStartPoint, p);
        setPosition(p);
        record = std::move(raw);
        return 1;
    }
    case kRecMove: {
        float p[3];
        getPoint(raw, kMovePoint, p);
        planeFromFile(settings_.plane, settings_.origin, p);
        setPoint(raw, kMovePoint, p);
        // When the line isn't split, the turned record itself goes out, with the motion code
        // startLine may have changed.
        return startLine(raw, maxLength) == 1 ? nextPiece(record) : (record = std::move(raw), 1);
    }
    case kRecArc:
    case kRecArcCcw: {
        float p[3];
        for (std::size_t at : {kArcEnd, kArcCentre}) {
            getPoint(raw, at, p);
            planeFromFile(settings_.plane, settings_.origin, p);
            setPoint(raw, at, p);
        }
        getPoint(raw, kArcNormal, p);
        // The normal is a direction, so it must not receive the origin.
        planeFromFile(settings_.plane, settings_.origin, p, true);
        setPoint(raw, kArcNormal, p);
        return startArc(raw) == 1 ? nextPiece(record) : (record = std::move(raw), 1);
    }
    case kRecSpline:
        return startSpline(raw, record);
    // One drilling record becomes two moves: a rapid to the start height now and, if the feed flag
    // is set, a feed move to the bottom on the next call. Without the flag only the rapid goes
    // out.
    case kRecDrill: {
        // Hole position, start height, bottom, feed flag.
        float top[3] = {raw.real(1), raw.real(2), raw.real(4)};
        float bottom[3] = {raw.real(1), raw.real(2), raw.real(5)};
        planeFromFile(settings_.plane, settings_.origin, top);
        planeFromFile(settings_.plane, settings_.origin, bottom);
        record = straightMove(0, top);
        setPosition(top);
        if (raw.word(6) != 0) {
            std::copy(bottom, bottom + 3, drillBottom_);
            drillFeedPending_ = true;
        }
        return 1;
    }
    case kRecParam:
        noteMode(raw);
        record = std::move(raw);
        return 1;
    default:
        record = std::move(raw);
        return 1;
    }
}

// Returns 0 when the coordinates are in range or the type has none listed here. Splines pass
// through, since their control points are tested in startSpline.
int OpsCLR::checkReach(const ClRecord& record)
{
    // Word offsets of the coordinates: 100 its point, 200 its end, arcs their end and centre,
    // drilling the hole's x and y, its start height and its bottom.
    static constexpr std::size_t kStart[] = {1, 2, 3}, kMove[] = {2, 3, 4}, kArc[] = {3, 4, 5, 6, 7, 8},
                                 kDrill[] = {1, 2, 4, 5};
    std::span<const std::size_t> words;
    switch (record.type()) {
    case kRecStart:
        words = kStart;
        break;
    case kRecMove:
        words = kMove;
        break;
    case kRecArc:
    case kRecArcCcw:
        words = kArc;
        break;
    case kRecDrill:
        words = kDrill;
        break;
    default:
        return 0;
    }
    for (const std::size_t at : words) {
        if (!withinReach(record.real(at)))
            return failBeyondReach(record, record.real(at));
    }
    return 0;
}

int OpsCLR::failBeyondReach(const ClRecord& record, double coordinate)
{
    // readRecord has already moved offset_ past the record, so its size is taken off again to name
    // the byte where it starts.
    return fail(format("record %d (type %d) at byte %zu: coordinate %g lies beyond any machine's reach of %g mm",
                       recordCount_, record.type(), offset_ - record.bytes.size(), coordinate, kMachineReachMm));
}

// A feed move: vertical ones get their plunge or retract code, long ones are split. 1 when
// pieces follow, 0 when the record goes out as it is.
int OpsCLR::startLine(ClRecord& record, double maxLength)
{
    float end[3];
    getPoint(record, kMovePoint, end);
    const std::int32_t motion = record.word(1);
    // Rapids are never split, and a first move without a known start can't be. Both still set the
    // position for the move after them.
    if (motion == 0 || !havePosition_) {
        setPosition(end);
        return 0;
    }
    const double dx = end[0] - position_[0], dy = end[1] - position_[1], dz = end[2] - position_[2];
    // A move with no sideways travel counts as vertical and goes out whole, however long it is. It
    // gets code 3 for a retract and 2 for a plunge if the mode noted by noteMode says so,
    // otherwise 1.
    if (std::fabs(dx) + std::fabs(dy) < 0.0001) {
        std::int32_t code = 1;
        if (dz > 0 && ((clMode_ == 2 && clCode_ == 1) || (clMode_ == 1 && clCode_ == 460)))
            code = 3;
        else if (dz < 0 && ((clMode_ == 2 && clCode_ == 2) || (clMode_ == 1 && (clCode_ == 410 || clCode_ == 411))))
            code = 2;
        record.setWord(1, code);
        setPosition(end);
        return 0;
    }
    // The sum of the three axis distances, never shorter than the true distance, so the pieces
    // stay within maxLength. From (0, 0, 0) to (3, 4, 0) the sum is 7; with maxLength 2 that gives
    // floor(3.5 + 1) = 4 pieces of 1.25 each.
    const double sum = std::fabs(dx) + std::fabs(dy) + std::fabs(dz);
    if (sum <= maxLength) {
        setPosition(end);
        return 0;
    }
    split_ = Split::Line;
    base_ = record;
    pieces_ = pieceCount(std::floor(sum / maxLength + 1.0));
    piece_ = 0;
    std::copy(position_, position_ + 3, from_);
    std::copy(end, end + 3, to_);
    // One number for the whole move, not one per piece; the writer joins neighbouring pieces that
    // carry the same number.
    base_.setWord(1, ++pieceNumber_);
    return 1;
}

// Prepares an arc for nextPiece. Returns 0, and the arc goes out undivided, when no start position
// is known, because a CL arc holds just its end and centre.
int OpsCLR::startArc(ClRecord& record)
{
    if (!havePosition_)
        return 0;
    float end[3], centre[3], normal[3];
    getPoint(record, kArcEnd, end);
    getPoint(record, kArcCentre, centre);
    getPoint(record, kArcNormal, normal);
    const double nx = std::fabs(normal[0]), ny = std::fabs(normal[1]), nz = std::fabs(normal[2]);
    // The arc is worked out in the two axes across the largest part of its normal; on a tie z wins
    // over y, and y over x. The third axis carries the height of a helix.
    if (nz >= nx && nz >= ny) {
        axisA_ = 0;
        axisB_ = 1;
        axisN_ = 2;
    } else if (ny >= nx) {
        axisA_ = 0;
        axisB_ = 2;
        axisN_ = 1;
    } else {
        axisA_ = 1;
        axisB_ = 2;
        axisN_ = 0;
    }
    const double sa = position_[axisA_] - centre[axisA_], sb = position_[axisB_] - centre[axisB_];
    const double ea = end[axisA_] - centre[axisA_], eb = end[axisB_] - centre[axisB_];
    radius_ = std::hypot(sa, sb);
    const double endRadius = std::hypot(ea, eb);
    const double tol = settings_.arcTolerance;
    // Start and end should lie equally far from the centre. A larger difference is counted and the
    // latest case kept for a report, but the arc still runs, on its start radius.
    if (std::fabs(radius_ - endRadius) > tol) {
        ++arcWarnings_;
        ArcWarning w{};
        std::copy(position_, position_ + 3, w.start);
        std::copy(centre, centre + 3, w.centre);
        std::copy(end, end + 3, w.end);
        w.startRadius = radius_;
        w.endRadius = endRadius;
        arcWarning_ = w;
    }
    startAngle_ = std::atan2(sb, sa);
    const double endAngle = std::atan2(eb, ea);
    const bool ccw = record.type() == kRecArcCcw || record.word(1) == 1;
    double sweep = ccw ? endAngle - startAngle_ : startAngle_ - endAngle;
    // Brings the sweep above 0 and up to one full turn. Counterclockwise from 170 to -170 degrees
    // gives -340 at first, then 20.
    while (sweep <= 0)
        sweep += kTwoPi;
    while (sweep > kTwoPi)
        sweep -= kTwoPi;
    // An arc that ends where it starts is a full circle. Rounding can leave a sweep just above 0
    // in that case, which would otherwise shrink the circle to nothing.
    if (std::fabs(sa - ea) < 1e-6 && std::fabs(sb - eb) < 1e-6 && (sweep < 0.0001 || sweep > kTwoPi - 0.0001))
        sweep = kTwoPi;
    double n = 2;
    // The widest angle a chord may span while it stays within the tolerance of the arc is 2 *
    // acos((r - tol) / r). For radius 10 and tolerance 0.01 that is about 0.0894 rad, so a quarter
    // turn gives floor(17.56 + 1) = 18 pieces. A radius no larger than the tolerance keeps the 2
    // set above.
    if (radius_ > tol && tol > 0)
        n = std::floor(sweep / (2.0 * std::acos((radius_ - tol) / radius_)) + 1.0);
    else if (radius_ > tol)
        n = 1; // no tolerance given: the arc as it is
    pieces_ = pieceCount(n);
    sweep_ = ccw ? sweep : -sweep;
    split_ = Split::Arc;
    base_ = record;
    // The direction moves into the type before the next line overwrites word 1 with the piece
    // number.
    base_.setType(ccw ? kRecArcCcw : kRecArc);
    base_.setWord(1, ++pieceNumber_);
    piece_ = 0;
    std::copy(position_, position_ + 3, from_);
    std::copy(end, end + 3, to_);
    return 1;
}

// Takes a spline made of Bezier spans: n + 1 control points of degree u, where n must be a
// multiple of u. With n = 6 and u = 3 there are two spans that share control point 3. Delivers the
// first piece itself.
int OpsCLR::startSpline(const ClRecord& record, ClRecord& out)
{
    const std::int64_t n = record.word(2);
    const std::int64_t u = record.word(3);
    const bool rational = record.word(6) != 0;
    if (n < 1 || u < 1 || n % u != 0)
        return fail("spline with " + std::to_string(n) + " points of degree " + std::to_string(u));
    // Counts the doubles the record must hold: n + u + 2 that are skipped, n + 1 weights and three
    // coordinates per control point. For n = 6 and u = 3 that is 11 + 7 + 21 = 39, so 344 bytes
    // with the 32-byte head. Tested before the vectors are sized, so that a damaged count can't
    // ask for huge memory.
    const std::int64_t doubles = (n + u + 2) + (n + 1) + 3 * (n + 1);
    if (32 + doubles * 8 > static_cast<std::int64_t>(record.bytes.size()))
        return fail("spline data runs past its record");
    platform::ByteCursor cursor(record.bytes.data(), record.bytes.size());
    cursor.seek(32 + static_cast<std::uint64_t>(n + u + 2) * 8);
    weights_.assign(static_cast<std::size_t>(n + 1), 1.0);
    for (double& w : weights_) {
        // The weight is read even when the curve isn't rational, to bring the cursor to the
        // control points; its value is then ignored and 1 stays.
        const double v = cursor.f64();
        if (rational)
            w = v;
    }
    controls_.resize(static_cast<std::size_t>(3 * (n + 1)));
    for (double& c : controls_)
        c = cursor.f64();
    if (!cursor.ok())
        return fail("spline data runs past its record");
    for (const double c : controls_) {
        if (!withinReach(c))
            return failBeyondReach(record, c);
    }
    degree_ = static_cast<int>(u);
    spans_ = static_cast<int>(n / u);
    span_ = 0;
    piece_ = 0;
    pieces_ = settings_.nurbsDivision;
    split_ = Split::Spline;
    return nextPiece(out);
}

// The point at parameter t of a span: a rational Bezier curve of the span's control points,
// evaluated by de Casteljau's scheme in homogeneous coordinates.
void OpsCLR::splinePoint(int span, double t, float out[3]) const
{
    double h[64][4];
    // Neighbouring spans share their end point, so a span starts degree_ points after the one
    // before: at degree 3, span 1 uses points 3 to 6.
    const int first = span * degree_;
    const int count = std::min(degree_ + 1, 64);
    for (int j = 0; j < count; ++j) {
        const double w = weights_[static_cast<std::size_t>(first + j)];
        for (int k = 0; k < 3; ++k)
            h[j][k] = controls_[static_cast<std::size_t>(3 * (first + j) + k)] * w;
        h[j][3] = w;
    }
    // Works in place: j rises, so h[j + 1] still holds the previous level when h[j] is replaced.
    // The curve point ends up in h[0].
    for (int level = 1; level < count; ++level)
        for (int j = 0; j < count - level; ++j)
            for (int k = 0; k < 4; ++k)
                h[j][k] = (1 - t) * h[j][k] + t * h[j + 1][k];
    // Dividing by the blended weight leads back to ordinary coordinates; a weight of practically 0
    // is replaced by 1 to avoid dividing by zero.
    const double w = std::fabs(h[0][3]) > 1e-300 ? h[0][3] : 1.0;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(h[0][k] / w);
}

// Hands out the next piece of the move that startLine, startArc, startSpline or a drilling record
// set up. It updates the position each time, so the move after the last piece starts from the
// right place.
int OpsCLR::nextPiece(ClRecord& record)
{
    if (drillFeedPending_) {
        drillFeedPending_ = false;
        record = straightMove(1, drillBottom_);
        setPosition(drillBottom_);
        return 1;
    }
    // Pieces count from 1, so the start point of a move is never output; the tool is already
    // there.
    ++piece_;
    const bool last = piece_ >= pieces_;
    float p[3];
    switch (split_) {
    case Split::Line:
        record = base_;
        if (!last) {
            const double f = static_cast<double>(piece_) / pieces_;
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<float>(from_[i] + (to_[i] - from_[i]) * f);
            setPoint(record, kMovePoint, p);
        } else {
            // The last piece keeps the end stored in the record instead of a computed one, so no
            // rounding error is passed on to the next move.
            std::copy(to_, to_ + 3, p);
        }
        break;
    case Split::Arc:
        record = base_;
        if (!last) {
            const double f = static_cast<double>(piece_) / pieces_;
            const double a = startAngle_ + sweep_ * f;
            float centre[3];
            getPoint(base_, kArcCentre, centre);
            p[axisA_] = static_cast<float>(centre[axisA_] + radius_ * std::cos(a));
            p[axisB_] = static_cast<float>(centre[axisB_] + radius_ * std::sin(a));
            // The height changes evenly with the angle, which makes a helix when start and end
            // differ along the normal.
            p[axisN_] = static_cast<float>(from_[axisN_] + (to_[axisN_] - from_[axisN_]) * f);
            setPoint(record, kArcEnd, p);
        } else {
            std::copy(to_, to_ + 3, p);
        }
        break;
    case Split::Spline: {
        splinePoint(span_, static_cast<double>(piece_) / pieces_, p);
        // Spline points are computed in the file's coordinates and turned one by one, unlike lines
        // and arcs, which were turned before the split.
        planeFromFile(settings_.plane, settings_.origin, p);
        record = straightMove(1, p);
        // The end of a span is also the start of the next, whose first piece lies beyond it, so
        // the joint goes out once. Two spans at 100 pieces each give 200 moves.
        if (last && ++span_ < spans_) {
            piece_ = 0;
            setPosition(p);
            return 1;
        }
        break;
    }
    case Split::None:
        return -1;
    }
    if (last)
        split_ = Split::None;
    setPosition(p);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// The arc's plane axes (first, second) from its normal.
void arcAxes(const float normal[3], int& a, int& b)
{
    // The same choice as in startArc, ties included; with other axes the angles and lengths of the
    // reader's arcs would come out wrong.
    const double nx = std::fabs(normal[0]), ny = std::fabs(normal[1]), nz = std::fabs(normal[2]);
    if (nz >= nx && nz >= ny) {
        a = 0;
        b = 1;
    } else if (ny >= nx) {
        a = 0;
        b = 2;
    } else {
        a = 1;
        b = 2;
    }
}

std::string recordText(const ClRecord& r)
{
    // The length in word 1 is limited to the bytes that really follow the 8-byte head, and a
    // negative one counts as 0. The text then ends at the first zero, which removes the padding.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(r.word(1), 0)),
                                         r.bytes.size() - std::min<std::size_t>(r.bytes.size(), 8));
    std::string text(reinterpret_cast<const char*>(r.bytes.data()) + 8, n);
    return text.substr(0, text.find('\0'));
}

} // namespace

OpsCLW::OpsCLW(int plane, const double origin[3]) : plane_(plane)
{
    std::copy(origin, origin + 3, origin_);
}

// Adds a text record directly to the output: a plain 610 comment, or a 630 parameter record with
// subcode 200. It does not release a held move, so a caller that needs the text after that move
// has to release it first.
void OpsCLW::WriteComment(std::string_view text, bool plain)
{
    platform::ByteWriter out;
    // The stored length includes the padding. "F OPTCUT" has 8 characters and makes a 16-byte
    // record; the parameter form adds 8 more for the subcode and the four blanks.
    const auto padded = static_cast<std::int32_t>((text.size() + 3) / 4 * 4);
    if (plain) {
        out.i32(kRecComment);
        out.i32(padded);
    } else {
        out.i32(kRecParam);
        out.i32(padded + 8);
        out.i32(200);
        out.bytes("    ", 4);
    }
    padText(out, text);
    bytes_.insert(bytes_.end(), out.data().begin(), out.data().end());
}

void OpsCLW::WriteHeader(int unit, int version, int flags, const std::filesystem::path& outputPath, const std::tm& now)
{
    platform::ByteWriter out;
    // A negative version leaves out the unit and version records; the flags record is written in
    // either case.
    if (version >= 0) {
        for (const auto& [sub, value] : {std::pair{301, unit}, std::pair{302, version}}) {
            out.i32(kRecParam);
            out.i32(8);
            out.i32(sub);
            out.i32(value);
        }
    }
    out.i32(kRecParam);
    out.i32(8);
    out.i32(9);
    out.i32(flags);
    bytes_.insert(bytes_.end(), out.data().begin(), out.data().end());
    WriteComment("F CLFILE=" + outputPath.filename().string(), true);
    // The C library's ctime form, in English whatever the locale, upper case, no line end.
    static const char* const kDays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The remainders keep an out-of-range weekday or month inside the name tables.
    const std::string date = format("%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[((now.tm_wday % 7) + 7) % 7],
                                    kMonths[((now.tm_mon % 12) + 12) % 12], now.tm_mday, now.tm_hour, now.tm_min,
                                    now.tm_sec, 1900 + now.tm_year);
    WriteComment("F DATE=" + date, true);
}

// Writes a move in the file's coordinates and with codes the file knows. The caller's record stays
// unchanged, as the work is done on a copy.
void OpsCLW::WriteMove(const ClRecord& record)
{
    ClRecord r = record;
    float p[3];
    switch (r.type()) {
    case kRecStart:
        getPoint(r, kStartPoint, p);
        planeToFile(plane_, origin_, p);
        setPoint(r, kStartPoint, p);
        break;
    case kRecMove:
        getPoint(r, kMovePoint, p);
        planeToFile(plane_, origin_, p);
        setPoint(r, kMovePoint, p);
        // Codes above 1 are the reader's plunge and retract codes or piece numbers; in the file
        // they are all plain feed moves.
        if (r.word(1) > 1)
            r.setWord(1, 1);
        break;
    case kRecArc:
    case kRecArcCcw:
        for (std::size_t at : {kArcEnd, kArcCentre}) {
            getPoint(r, at, p);
            planeToFile(plane_, origin_, p);
            setPoint(r, at, p);
        }
        getPoint(r, kArcNormal, p);
        planeToFile(plane_, origin_, p, true);
        setPoint(r, kArcNormal, p);
        if (r.type() == kRecArcCcw) {
            r.setType(kRecArc);
            r.setWord(1, 1);
        } else if (r.word(1) > 1) {
            r.setWord(1, 0);
        }
        break;
    default:
        break;
    }
    writeRaw(r);
}

void OpsCLW::writeRaw(const ClRecord& record)
{
    bytes_.insert(bytes_.end(), record.bytes.begin(), record.bytes.end());
}

// Writes the held piece, if there is one. WriteRecord calls it before other output, so that the
// move keeps its place in the order.
void OpsCLW::release()
{
    if (!holding_)
        return;
    holding_ = false;
    WriteMove(held_);
}

// Filters one record and appends what is left of it. The early returns drop repeats without
// releasing a held piece, so a repeated setting doesn't break up the joining of a move.
void OpsCLW::WriteRecord(const ClRecord& input)
{
    ClRecord r = input;
    const std::int32_t type = r.type();
    switch (type) {
    case 310: {
        const double feed = r.real(2);
        if (feed == lastFeed_)
            return;
        // In feed mode 3 small changes are dropped while subcode 550 is the current mode. The
        // comparison is with the last feed kept: at a ratio of 5, going from 1000 to 1040 is 4 %
        // and dropped, and a following 1060 is 6 % and written.
        if (feedRatioMode_ == 3 && lastFeed_ > 0.1 && lastModeSub_ == 550 &&
            std::fabs(lastFeed_ - feed) / lastFeed_ * 100 < feedRatio_)
            return;
        lastFeed_ = feed;
        // A feed that isn't positive becomes record 311 with the whole part of its size, so -3.7
        // gives 3. If that is 0, nothing is written.
        if (feed <= 0) {
            const auto value = static_cast<std::int32_t>(std::min(-feed, 2147483647.0));
            if (value == 0)
                return;
            r.bytes.assign(8, 0);
            r.setType(311);
            r.setWord(1, value);
        }
        break;
    }
    case 500: {
        std::vector<std::uint8_t> colour(r.bytes.begin() + 4, r.bytes.end());
        if (colour == lastColour_)
            return;
        lastColour_ = std::move(colour);
        break;
    }
    case kRecParam: {
        const std::int32_t sub = r.word(2);
        const std::int32_t value = r.word(3);
        if (sub >= 0 && sub <= 2) {
            if (clVersion_ >= 10 || (sub == lastModeSub_ && value == lastModeValue_))
                return;
            lastModeSub_ = sub;
            lastModeValue_ = value;
            if (sub == 1) {
                // Subcode 1 is written as the step from the previous value, brought into 0 to 6:
                // after 5, a value of 2 gives -3 and so 4. The added 7 is needed because % keeps
                // the minus sign.
                r.setWord(3, ((value - lastTurn_) % 7 + 7) % 7);
                lastTurn_ = value;
            }
        } else if (sub == 4) {
            if (haveFeedCode_ && value == lastFeedCode_)
                return;
            // The first code is just remembered; a later, different one is written with value 0.
            const bool first = !haveFeedCode_;
            haveFeedCode_ = true;
            lastFeedCode_ = value;
            if (first)
                return;
            r.setWord(3, 0);
        } else if (sub == 600) {
            // The version 10 counterpart of subcode 4, sharing its memory of the last code. Word 3
            // is replaced by 1 when the real in word 4 is at most 1000000, otherwise by 0.
            if (clVersion_ < 10 || (haveFeedCode_ && value == lastFeedCode_))
                return;
            haveFeedCode_ = true;
            lastFeedCode_ = value;
            r.setWord(3, r.real(4) <= 1000000.0f ? 1 : 0);
        } else if (sub >= 400 && sub <= 599) {
            // Below version 10 a repeated mode is dropped; from 10 on it is written again.
            if (sub == lastModeSub_ && clVersion_ < 10)
                return;
            lastModeSub_ = sub;
        }
        break;
    }
    case kRecStart:
    case kRecMove:
    case kRecArc:
    case kRecArcCcw: {
        const std::size_t at = type == kRecStart ? kStartPoint : type == kRecMove ? kMovePoint : kArcEnd;
        float end[3];
        getPoint(r, at, end);
        lowestZ_ = std::min<double>(lowestZ_, end[2]);
        highestZ_ = std::max<double>(highestZ_, end[2]);
        // Taken before lastPoint_ is overwritten below: the length, the short-move test and the
        // rapid's corner need the old point.
        const bool hadPoint = havePoint_;
        const double from[3] = {lastPoint_[0], lastPoint_[1], lastPoint_[2]};
        double length = 0;
        if (type == kRecMove) {
            length = std::sqrt((end[0] - from[0]) * (end[0] - from[0]) + (end[1] - from[1]) * (end[1] - from[1]) +
                               (end[2] - from[2]) * (end[2] - from[2]));
        } else if (type != kRecStart) {
            float centre[3], normal[3];
            getPoint(r, kArcCentre, centre);
            getPoint(r, kArcNormal, normal);
            int a = 0, b = 1;
            arcAxes(normal, a, b);
            const double radius = std::hypot(end[a] - centre[a], end[b] - centre[b]);
            const double sa = std::atan2(from[b] - centre[b], from[a] - centre[a]);
            const double ea = std::atan2(end[b] - centre[b], end[a] - centre[a]);
            const bool ccw = type == kRecArcCcw || (r.word(1) == 1);
            double sweep = ccw ? ea - sa : sa - ea;
            // A clearly negative sweep passed the half-turn line and gets a full turn added: -340
            // degrees becomes 20. One within the tolerance is rounding and stays near 0, where a
            // full turn would add a whole circle to the length.
            if (sweep < -tolerance_)
                sweep += kTwoPi;
            length = radius * sweep;
            double& large = ccw ? ccwLarge_ : cwLarge_;
            double& small = ccw ? ccwSmall_ : cwSmall_;
            large = std::max(large, radius);
            small = std::min(small, radius);
        }
        std::copy(end, end + 3, lastPoint_);
        havePoint_ = true;
        if (type == kRecStart)
            break;
        // Moves too short to matter are dropped, but the very first point isn't, since there is no
        // length to judge it by.
        if (hadPoint && length < tolerance_)
            return;
        const std::int32_t motion = r.word(1);
        // Rapids count at 12000 mm a minute and cuts at the current feed, or 500 when none is
        // usable: 1000 mm takes 5 minutes at feed 200. Arcs count as cuts even when their
        // direction word is 0.
        if (type == kRecMove && motion == 0) {
            totalFeed_ += length;
            minutes_ += length / 12000;
        } else {
            cutSinceBlock_ += length;
            totalCut_ += length;
            minutes_ += length / (lastFeed_ > tolerance_ ? lastFeed_ : 500.0);
        }
        // Numbers from 10 up mark pieces of a split move. Each piece replaces the one held before
        // it, so a line cut into 4 leaves as one move to its end. A record written in between,
        // such as a new feed, releases the piece reached so far and thereby sets a real break
        // there.
        if (motion >= 10) {
            if (holding_ && heldPiece_ != motion)
                release();
            held_ = r;
            if (type == kRecMove) {
                held_.setWord(1, 1);
            } else {
                held_.setType(kRecArc);
                held_.setWord(1, type == kRecArcCcw ? 1 : 0);
            }
            heldPiece_ = motion;
            holding_ = true;
            return;
        }
        if (type == kRecMove && motion == 4)
            r.setWord(1, 1);
        if (type == kRecMove && motion == 0 && hadPoint && std::fabs(end[2] - from[2]) > 0.0001 &&
            (std::fabs(end[0] - from[0]) > 0.0001 || std::fabs(end[1] - from[1]) > 0.0001)) {
            // A rapid that changes height and place: up first then across, or across then down.
            release();
            // From (0, 0, 5) to (10, 0, 20) the corner is (0, 0, 20); on the way back down it is
            // (0, 0, 20) as well, so the sideways travel is made at the greater height both times.
            float corner[3] = {end[0], end[1], static_cast<float>(from[2])};
            if (end[2] > from[2]) {
                corner[0] = static_cast<float>(from[0]);
                corner[1] = static_cast<float>(from[1]);
                corner[2] = end[2];
            }
            WriteMove(straightMove(0, corner));
            WriteMove(r);
            return;
        }
        break;
    }
    default:
        break;
    }

    // Whatever follows must stand behind the piece still held.
    release();
    if (type == kRecComment) {
        const std::string text = recordText(r);
        // These comments are written afresh by WriteHeader and WriteSummary; kept, the old ones
        // would stand beside the new.
        if (text.starts_with("T") || text.starts_with("F CLFILE=") || text.starts_with("F DATE="))
            return;
    }
    // The end records come from WriteSummary, as comments still have to go in before them.
    if (type == 900 || type == 910)
        return;
    // Placed once, ahead of the first parameter or start record; the settings then follow it,
    // before the first start record.
    if ((type == kRecParam || type == kRecStart) && !optcutWritten_) {
        WriteComment("F OPTCUT", true);
        optcutWritten_ = true;
    }
    if (type == kRecStart && !settingsWritten_)
        WriteSettings();
    WriteMove(r);
}

// Needed after the last WriteRecord and before WriteSummary, which appends directly: a piece still
// held would be missing in front of the end record.
void OpsCLW::WriteFinal()
{
    release();
}

void OpsCLW::WriteSettings()
{
    settingsWritten_ = true;
    const ClSettingsBlock& b = settingsBlock_;
    WriteComment(b.banner, false);
    WriteComment(b.linkPath, false);
    WriteComment(format("AP/ESC=%.0fmm,F%.0f,%.0fmm,F%.0f,%.0fmm,F%.0f", b.ap1Len, b.ap1Feed, b.ap2Len, b.ap2Feed,
                        b.escLen, b.escFeed),
                 false);
    WriteComment(format("OPT1=SAFETY:%.3f,DIVIDE:%.3f,ARC-TOL:%.3f", b.safetyDist, b.lineDiv, b.arcTol), false);
    WriteComment(format("OPT2=NOCUT:%.3f,CUT-AP:%.3f", b.nocutLen, b.cutAp), false);
}

void OpsCLW::WriteSummary(double startZ, double clear, double cornerRadius)
{
    // The largest radius is still negative when no arc ran in that direction, and UNDEF is written
    // in place of numbers.
    auto radii = [&](const char* side, double large, double small) {
        if (large < 0)
            WriteComment(format("T %s LARGE-R=UNDEF,SMALL-R=UNDEF", side), true);
        else
            WriteComment(format("T %s LARGE-R=%.3f,SMALL-R=%.3f", side, large, small), true);
    };
    radii("CW", cwLarge_, cwSmall_);
    radii("CCW", ccwLarge_, ccwSmall_);
    WriteComment(format("T TOTAL CUT-LENGTH=%.0fMM", totalCut_), true);
    WriteComment(format("T TOTAL FEED-LENGTH=%.0fMM", totalFeed_), true);
    // The highest point also takes in the start and clearance heights; the lowest comes from the
    // path alone.
    const double highest = std::max({highestZ_, startZ, clear});
    WriteComment(format("T LOWEST=%.3f,HIGHEST=%.3f", lowestZ_, highest), true);
    WriteComment(format("T LOWEST-BOTTOM=%.3f,HIGHEST-BOTTOM=%.3f", lowestZ_ - cornerRadius, highest - cornerRadius),
                 true);
    // A time that isn't finite is shown as 0, and the cap keeps the rounding within long. 2.5
    // minutes become 150 seconds, written as 000:02:30.
    const long seconds = std::isfinite(minutes_) ? std::lround(std::min(minutes_ * 60, 1e15)) : 0;
    WriteComment(format("T TIME=%3.3ld:%2.2ld:%2.2ldSEC", seconds / 3600, seconds / 60 % 60, seconds % 60), true);
    WriteComment(format("T CHANGE=%d", toolChanges_), true);
    platform::ByteWriter out;
    // Both end records are a single word. Without the 900, OpsCLR would refuse the file as cut
    // short.
    out.i32(910);
    out.i32(kRecEnd);
    bytes_.insert(bytes_.end(), out.data().begin(), out.data().end());
}

void OpsCLW::WriteMachineBlock(const float position[3], const float startPoint[3], double toolLife, double spindleSpeed,
                               double feed)
{
    // Each block counts as one tool change in the summary, and the cut length starts again from 0
    // after it has been written.
    ++toolChanges_;
    WriteComment(format("M LIFE=%.0fM", toolLife), true);
    WriteComment(format("M CUT-LENGTH=%.0fMM", cutSinceBlock_), true);
    cutSinceBlock_ = 0;
    WriteComment(format("M CURRENT-POS=%.3f,%.3f,%.3f", position[0], position[1], startPoint[2]), true);
    WriteComment(format("M INIT-POS=%.3f,%.3f,%.3f", startPoint[0], startPoint[1], startPoint[2]), true);
    WriteComment(format("M S=%.0lf", spindleSpeed), true);
    WriteComment(format("M F=%.0lf", feed), true);
}

// Copies the records from the input's current place byte for byte, without plane turn, splitting
// or filtering; comments alone go through the parser. Returns 0, or the first error of the parser
// or the reader, in which case the records before it are already in the output.
int OpsCLW::CopyInputToOutput(OpsCLR& input, ToolComments& comments)
{
    ClRecord r;
    int got = 0;
    while ((got = input.readRecord(r)) == 1) {
        if (r.type() != kRecComment) {
            writeRaw(r);
            continue;
        }
        const ParsedComment parsed = comments.parse(recordText(r));
        if (parsed.error != 0)
            return parsed.error;
        // Groups that this comment completed go out ahead of its own remaining text. A comment
        // that leaves no text is not written itself.
        for (const std::string& line : comments.completeGroups())
            WriteComment(line, true);
        if (!parsed.text.empty())
            WriteComment(parsed.text, true);
    }
    return got < 0 ? input.error() : 0;
}

// The one place where output reaches the disk; until then it exists just in memory.
bool OpsCLW::save(const std::filesystem::path& path) const
{
    return platform::replaceFile(path, bytes_.data(), bytes_.size(), ".part");
}

// Shared by OpenInput and OpenOutput, so that the writer undoes the same plane and origin that the
// reader applied.
ClReaderSettings clReaderSettings(const ParameterStore& p)
{
    ClReaderSettings settings;
    settings.arcTolerance = p.real("ARC-TOL");
    // The division is cut to a whole number first: 3.9 gives 3, and 1.5 gives 1, which is then
    // raised to 2.
    settings.nurbsDivision = nurbsDivisionFor(p.given("NURBS-DIV"), static_cast<int>(p.real("NURBS-DIV")));
    settings.plane = p.integer("CUT-PLANE");
    settings.origin[0] = p.real("ORIGIN-X");
    settings.origin[1] = p.real("ORIGIN-Y");
    settings.origin[2] = p.real("ORIGIN-Z");
    return settings;
}

// Returns null when the file can't be read. Damaged contents still give a reader, whose error
// appears while reading.
std::unique_ptr<OpsCLR> OpenInput(const ParameterStore& p, const std::filesystem::path& path)
{
    auto reader = std::make_unique<OpsCLR>(clReaderSettings(p));
    if (!reader->open(path))
        return nullptr;
    return reader;
}

std::unique_ptr<OpsCLW> OpenOutput(const ParameterStore& p)
{
    const ClReaderSettings settings = clReaderSettings(p);
    auto writer = std::make_unique<OpsCLW>(settings.plane, settings.origin);
    // The feed ratio is passed on in mode 3 alone, the mode for which WriteRecord drops small feed
    // changes.
    if (p.integer("FEED-MODE") == 3)
        writer->setFeedRatio(static_cast<float>(p.real("FEED-RATIO")));
    return writer;
}

} // namespace tavdiravu
