/*
 * Encodes the records of a CL file and passes them to a PmCld, while keeping the position, feed,
 * lengths, times and heights that the closing comments report. Writers reach WriteRecord directly,
 * through WriteSub for records with a sub code, or through Comment and WriteComment for text
 * lines. Tracked state changes after the record has been accepted. A failed record is remembered
 * until the next Open and makes Close return false, whereas an argument refused by a range check
 * returns false without marking the file. Counting needs Open, then ResetStatistics and
 * WriteFromPoint, before the moves.
 */
#include "core/engine/IofClFile.h"

#include "core/engine/PmCld.h"
#include "platform/ByteWriter.h"
#include "platform/Check.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

/// mm/min: a feed at or under this takes no time into the cutting time (no division by it).
constexpr double kNoFeed = 0.000001;
/// mm: a tool whose diameter is within this of twice its corner radius is written as a ball
/// (both sizes come from a tool table of four decimals).
constexpr double kBallSizeMm = 0.00002;

// Type numbers, written as the first 32-bit word of a record. The fields that follow depend on the
// type, so a number and the layout in its writer belong together.
constexpr std::int32_t kRecFrom = 100;
constexpr std::int32_t kRecToolChange = 130;
constexpr std::int32_t kRec151 = 151;
constexpr std::int32_t kRecMove = 200;
constexpr std::int32_t kRecHome = 230;
constexpr std::int32_t kRecSpindle = 300;
constexpr std::int32_t kRecFeed = 310;
constexpr std::int32_t kRec400 = 400;
constexpr std::int32_t kRec410 = 410;
constexpr std::int32_t kRecComment = 610;
constexpr std::int32_t kRecSub = 630;
constexpr std::int32_t kRecEnd = 900;
constexpr std::int32_t kRec910 = 910;
constexpr std::int32_t kRecError = 999;

constexpr double kPi = 3.14159265358979323846;

// Rounds a text length up to a multiple of four: 13 becomes 16, while 8 stays 8 and 0 stays 0.
std::size_t padded(std::size_t n)
{
    return (n + 3) / 4 * 4;
}

/// One record built in place on the stack: a path of a million moves writes a million records,
/// and none of them takes memory from the heap. No record the writer makes is longer than the
/// CL file takes (the texts are cut to fit first).
class ClRecord : public platform::ByteAppender<ClRecord> {
public:
    // The view points into this object, so it must be used before the record goes out of scope.
    [[nodiscard]] std::span<const std::uint8_t> written() const { return {bytes_.data(), size_}; }

private:
    // The base class appends by calling grow(), which is private here, and so needs to be a
    // friend.
    friend class platform::ByteAppender<ClRecord>;

    // Reserves the next n bytes and returns where they start; the caller has to fill them all. The
    // check compares n with the room left instead of adding to size_, so a huge n cannot wrap
    // around and pass.
    std::uint8_t* grow(std::size_t n)
    {
        CARVONA_CHECK(n <= bytes_.size() - size_, "IofClFile: a record longer than the CL file takes");
        std::uint8_t* at = bytes_.data() + size_;
        size_ += n;
        return at;
    }

    // Left uninitialised, which spares clearing the buffer for each move; written() exposes just
    // the first size_ bytes.
    std::array<std::uint8_t, engine::PmCld::kRecordBuffer> bytes_;
    std::size_t size_ = 0;
};

// Coordinates go out as 32-bit floats, 12 bytes per point. Near 1000 mm neighbouring floats are
// about 0.00006 mm apart, so lengths and extents are kept from the double values instead.
void putPoint(ClRecord& w, const IofPoint3d& p)
{
    w.f32(static_cast<float>(p.x));
    w.f32(static_cast<float>(p.y));
    w.f32(static_cast<float>(p.z));
}

// Needs n to be at least the text length, otherwise the unsigned subtraction wraps. A text that
// fills n exactly is not followed by a zero byte.
void putText(ClRecord& w, std::string_view text, std::size_t n)
{
    w.bytes(text.data(), text.size());
    w.zeros(n - text.size());
}

double distance(const IofPoint3d& a, const IofPoint3d& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

} // namespace

// Cuts UTF-8 text to at most `limit` bytes without splitting a character. The result is a view of
// the caller's text and lasts no longer than that text.
std::string_view IofCutText(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    // text[limit] exists, because the text is longer than the limit here. For the bytes 61 C3 A9
    // and a limit of 2, text[2] is a continuation byte, so the end moves back to 1 and the result
    // is the single byte 61.
    std::size_t end = limit;
    // Step back over continuation bytes so that the cut falls before a character's lead byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

IofClFile::IofClFile(const char* path) : m_path(path ? path : "")
{
    // Opens nothing; it just gives the extents and arc radii their "none yet" values, so that they
    // are defined before the first path.
    ResetExtents();
}

IofClFile::~IofClFile()
{
    // A file still open here was never finished by its calculation, which has failed already.
    (void)IofClFile::Close();
}

bool IofClFile::Open()
{
    // An earlier file left open is the earlier calculation's, which did not finish it.
    if (m_bOpen)
        (void)Close();
    // Cleared after the earlier file is closed, so that a failure in closing that one is not
    // reported against the new file.
    m_bFailed = false;
    m_error.clear();
    auto* cld = new engine::PmCld(m_path.c_str());
    // A result of 0 means failure. No reference has been taken at that point, so the object is
    // deleted directly; after ref() it is released through unref() in Close.
    if (cld->openCld(0) == 0) {
        Fail(cld->outputError().empty() ? "cannot create " + m_path : cld->outputError());
        delete cld;
        return false;
    }
    cld->ref();
    m_pCld = cld;
    m_bOpen = true;
    // -1 marks feed, speed and mode as not yet known. The length and time totals and the extents
    // are not touched by Open; ResetStatistics and ResetExtents start those afresh.
    m_rapidFeed = -1;
    m_feed = -1;
    m_spindle = -1;
    m_feedMode = -1;
    m_bPositionKnown = false;
    m_bRapidLengthOn = m_bRapidTimeOn = m_bCutLengthOn = m_bCutTimeOn = false;
    return true;
}

// True only if the file was open, closed properly and took each record handed to it. A second call
// finds the file closed and returns false.
bool IofClFile::Close()
{
    if (!m_bOpen)
        return false;
    const bool closed = m_pCld->closeCld() != 0;
    // The error text is fetched before the reference is given up, since the PmCld may not outlive
    // unref().
    if (!closed)
        Fail(m_pCld->outputError().empty() ? "cannot complete " + m_path : m_pCld->outputError());
    m_pCld->unref();
    m_pCld = nullptr;
    m_bOpen = false;
    return closed && !m_bFailed;
}

// Starts all four totals at 0 and switches them on. CountMove can switch a time off again when it
// lacks a usable feed, and it stays off until the next call here.
void IofClFile::ResetStatistics(double rapidFeed)
{
    m_bRapidLengthOn = m_bRapidTimeOn = m_bCutLengthOn = m_bCutTimeOn = true;
    m_rapidLength = m_rapidTime = m_cutLength = m_cutTime = 0;
    m_rapidFeed = rapidFeed;
}

// The two markers have to give way to the first height compared by min and max in WriteMove. A
// radius of -1 stands for none and makes WriteArcRadii print UNDEF.
void IofClFile::ResetExtents()
{
    m_lowest = kNoLowest;
    m_highest = kNoHighest;
    for (double& r : m_arcRadii)
        r = -1;
}

// The single way into the PmCld, which every writer ends in. A record sent while no file is open
// counts as a failure too, though the next Open clears it.
bool IofClFile::WriteRecord(std::span<const std::uint8_t> bytes)
{
    if (!m_bOpen) {
        Fail("a record came while " + m_path + " was not open");
        return false;
    }
    if (m_pCld->writeCld(bytes) != 0)
        return true;
    // A refused record is named by its type, read back from its first four bytes, with -1 for one
    // too short to hold a type. Other failures use the file's own message where there is one.
    if (m_pCld->error() == engine::PmCld::kBadRecord)
        Fail("a record of type " + std::to_string(bytes.size() >= 4 ? platform::loadI32(bytes.data()) : -1) + " that " +
             m_path + " cannot hold");
    else
        Fail(m_pCld->outputError().empty() ? "cannot write " + m_path : m_pCld->outputError());
    return false;
}

void IofClFile::Fail(const std::string& reason)
{
    // Keeps the first reason, as later failures are often just consequences of it.
    if (!m_bFailed)
        m_error = reason;
    m_bFailed = true;
}

// Wraps data in a sub record. The length field counts the sub code as well, so one integer of data
// gives 8 and no data gives 4. The head takes 12 bytes, which the data has to leave free in the
// record buffer.
bool IofClFile::WriteSub(int subCode, std::span<const std::uint8_t> data)
{
    ClRecord w;
    w.i32(kRecSub);
    w.i32(static_cast<std::int32_t>(4 + data.size()));
    w.i32(subCode);
    w.bytes(data.data(), data.size());
    return WriteRecord(w.written());
}

// Measures from m_current, so callers must run it before they move m_current to the new point.
void IofClFile::CountMove(bool rapid, const IofPoint3d& to)
{
    const double length = distance(m_current, to);
    // Without a start point the distance means nothing, and a move below the length tolerance is
    // not counted in either length or time.
    if (!m_bPositionKnown || length < m_lengthTol)
        return;
    if (rapid) {
        if (m_bRapidLengthOn)
            m_rapidLength += length;
        if (m_bRapidTimeOn) {
            // A rapid feed below 1 stops the rapid time for the rest of the path. Otherwise 250 mm
            // at 10000 mm/min adds 0.025 minutes.
            if (m_rapidFeed < 1)
                m_bRapidTimeOn = false;
            else
                m_rapidTime += length / m_rapidFeed;
        }
        return;
    }
    if (m_bCutLengthOn)
        m_cutLength += length;
    if (m_bCutTimeOn) {
        // In mode 0 the feed is used as it is. In mode 1 it is multiplied by the spindle speed:
        // 0.1 at 3000 turns gives 300 mm/min, so 600 mm takes 2 minutes. An unknown mode, or mode
        // 1 with no positive speed, stops the cutting time, which then keeps the sum reached so
        // far.
        double feed = m_feed;
        if (m_feedMode != 0 && m_feedMode != 1) {
            m_bCutTimeOn = false;
        } else if (m_feedMode == 1) {
            feed *= m_spindle;
            if (m_spindle <= 0)
                m_bCutTimeOn = false;
        }
        // A feed of zero adds no time but leaves the timing on, so later moves with a proper feed
        // are counted again.
        if (m_bCutTimeOn && feed > kNoFeed)
            m_cutTime += length / feed;
    }
}

bool IofClFile::WriteFromPoint(const IofPoint3d& p)
{
    ClRecord w;
    w.i32(kRecFrom);
    putPoint(w, p);
    if (!WriteRecord(w.written()))
        return false;
    // Sets the point that WriteReturnHome goes back to, and makes the position known so that moves
    // begin to count. The point itself does not enter the heights.
    m_start = m_current = p;
    m_bPositionKnown = true;
    return true;
}

// Numbers may be as low as -1 and `a` has to be 0 or 1. Length correction comes before diameter
// correction, both in the arguments and in the record.
bool IofClFile::WriteToolChange(int toolNumber, int lengCorrect, int diamCorrect, int a, int b)
{
    if (toolNumber < -1 || lengCorrect < -1 || diamCorrect < -1 || b < -1 || (a != 0 && a != 1))
        return false;
    ClRecord w;
    w.i32(kRecToolChange);
    w.i32(toolNumber);
    w.i32(lengCorrect);
    w.i32(diamCorrect);
    w.i32(a);
    w.i32(b);
    return WriteRecord(w.written());
}

bool IofClFile::WriteCode151(int value)
{
    if (value < -1)
        return false;
    ClRecord w;
    w.i32(kRec151);
    w.i32(value);
    return WriteRecord(w.written());
}

// Accepts any speed. A speed of 0 or less affects the timing only in feed mode 1, where it stops
// the cutting time.
bool IofClFile::WriteSpindle(int speed)
{
    ClRecord w;
    w.i32(kRecSpindle);
    w.i32(speed);
    if (!WriteRecord(w.written()))
        return false;
    m_spindle = speed;
    return true;
}

bool IofClFile::WriteFeed(int mode, double feed)
{
    if (mode != 0 && mode != 1)
        return false;
    ClRecord w;
    w.i32(kRecFeed);
    w.i32(mode);
    w.f32(static_cast<float>(feed));
    if (!WriteRecord(w.written()))
        return false;
    // The record holds the feed as a float; the double is kept for the time calculation.
    m_feedMode = mode;
    m_feed = feed;
    return true;
}

bool IofClFile::WriteCode400(int flag)
{
    if (flag != 0 && flag != 1)
        return false;
    ClRecord w;
    w.i32(kRec400);
    w.i32(flag);
    if (!WriteRecord(w.written()))
        return false;
    // Either flag forgets the speed, so under feed mode 1 a WriteSpindle has to come before the
    // next cutting move for the timing to go on.
    m_spindle = -1;
    return true;
}

bool IofClFile::WriteCode410(int flag, int count)
{
    if ((flag != 0 && flag != 1) || count < 0)
        return false;
    ClRecord w;
    w.i32(kRec410);
    w.i32(flag);
    w.i32(count);
    return WriteRecord(w.written());
}

// Kind 0 is a rapid move, 1 a cutting move.
bool IofClFile::WriteMove(int kind, const IofPoint3d& p)
{
    if (kind != 0 && kind != 1)
        return false;
    ClRecord w;
    w.i32(kRecMove);
    w.i32(kind);
    putPoint(w, p);
    if (!WriteRecord(w.written()))
        return false;
    // Counted before m_current changes, as the length runs from the old point to the new one.
    CountMove(kind == 0, p);
    // Rapid moves stay out of the heights, so travel at clearance height does not raise the
    // highest value. Only the end point of a cutting move is compared.
    if (kind == 1) {
        m_lowest = std::min(m_lowest, p.z);
        m_highest = std::max(m_highest, p.z);
    }
    m_current = p;
    return true;
}

bool IofClFile::WriteReturnHome()
{
    ClRecord w;
    w.i32(kRecHome);
    if (!WriteRecord(w.written()))
        return false;
    // One record, but counted as two rapid moves: up or down to the start height, then across to
    // the start. From (30, 40, -5) to a start at (0, 0, 100) this adds 105 + 50 = 155 mm.
    const IofPoint3d above{m_current.x, m_current.y, m_start.z};
    CountMove(true, above);
    m_current = above;
    CountMove(true, m_start);
    m_current = m_start;
    return true;
}

// The stored length is the padded one, so a text of 13 bytes is recorded as 16 with three zero
// bytes behind it. A text that is too long is shortened, but an empty one is refused.
bool IofClFile::WriteComment(std::string_view text)
{
    if (text.empty())
        return false;
    text = IofCutText(text, kMaxComment);
    ClRecord w;
    w.i32(kRecComment);
    w.i32(static_cast<std::int32_t>(padded(text.size())));
    putText(w, text, padded(text.size()));
    return WriteRecord(w.written());
}

bool IofClFile::WriteMessage(int value, std::string_view text)
{
    // Refused rather than shortened. The text field below has a fixed width of 216 bytes, so
    // kMaxMessage must not exceed that, or putText would compute a negative gap.
    if (text.size() > kMaxMessage)
        return false;
    ClRecord w;
    w.i32(value);
    putText(w, text, 216);
    return WriteSub(102, w.written());
}

bool IofClFile::WritePoint(int index, const IofPoint3d& p)
{
    if (index < 0 || index > 2)
        return false;
    ClRecord w;
    w.i32(index);
    putPoint(w, p);
    // Twelve zero bytes, the size of a second point, complete the fixed layout.
    w.zeros(12);
    return WriteSub(104, w.written());
}

bool IofClFile::WriteEditComment(int value, std::string_view text)
{
    if (text.empty())
        return false;
    // The 16 bytes are the record type, length, sub code and value. The padded text fits as long
    // as kRecordBuffer is a multiple of four.
    text = IofCutText(text, engine::PmCld::kRecordBuffer - 16);
    ClRecord w;
    w.i32(value);
    putText(w, text, padded(text.size()));
    return WriteSub(201, w.written());
}

namespace {
// Four little-endian bytes that serve either as the data of a sub record or, for types 900 and
// 910, as the whole record.
std::array<std::uint8_t, 4> oneInt(std::int32_t v)
{
    std::array<std::uint8_t, 4> bytes{};
    platform::storeI32(bytes.data(), v);
    return bytes;
}
} // namespace

bool IofClFile::WriteVersion(int version)
{
    return WriteSub(301, oneInt(version));
}

bool IofClFile::WritePathPosition(int flag)
{
    return (flag == 0 || flag == 1) && WriteSub(302, oneInt(flag));
}

bool IofClFile::WriteCutMode(int value)
{
    return WriteSub(8, oneInt(value));
}
bool IofClFile::WriteInfoKey(int value)
{
    return WriteSub(9, oneInt(value));
}

// The sub code itself is the message and carries no data. Each caller passes its own range, so
// WriteMode400 takes 449 but refuses 450.
bool IofClFile::WriteMode(int code, int lo, int hi)
{
    return code >= lo && code <= hi && WriteSub(code, {});
}

bool IofClFile::WriteMode400(int code)
{
    return WriteMode(code, 400, 449);
}
bool IofClFile::WriteMode450(int code)
{
    return WriteMode(code, 450, 499);
}
bool IofClFile::WriteMode500(int code)
{
    return WriteMode(code, 500, 549);
}
bool IofClFile::WriteMode550(int code)
{
    return WriteMode(code, 550, 599);
}

bool IofClFile::WriteValue600(int index, double value)
{
    if (index < 0 || index > 2)
        return false;
    ClRecord w;
    w.i32(index);
    w.f32(static_cast<float>(value));
    return WriteSub(600, w.written());
}

bool IofClFile::WriteCode610()
{
    return WriteSub(610, {});
}

bool IofClFile::WriteTransform(const double matrix[4][4])
{
    ClRecord w;
    // The count of values that follow: three rows of four doubles. The fourth matrix row is not
    // written. With the count and the sub code the length field comes to 104.
    w.i32(12);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            w.f64(matrix[r][c]);
    return WriteSub(704, w.written());
}

bool IofClFile::WriteDataEnd()
{
    return WriteRecord(oneInt(kRecEnd));
}
bool IofClFile::WriteCode910()
{
    return WriteRecord(oneInt(kRec910));
}

bool IofClFile::WriteError(int code, int value, std::string_view text)
{
    if (text.empty())
        return false;
    // Four integers take 16 bytes, and the other 3 leave room for the most that padding can add.
    text = IofCutText(text, engine::PmCld::kRecordBuffer - 16 - 3);
    ClRecord w;
    w.i32(kRecError);
    w.i32(code);
    w.i32(value);
    w.i32(static_cast<std::int32_t>(padded(text.size())));
    putText(w, text, padded(text.size()));
    return WriteRecord(w.written());
}

// Formats the "F" and "T" text lines and passes them to WriteComment, which does the final
// shortening and the padding. Arguments must match the format exactly; a string_view has to go in
// as %.*s with its length, because it need not end in a zero.
bool IofClFile::Comment(const char* format, ...)
{
    // Formatted in full first, so that a long name is cut on a character boundary rather than
    // in the middle of one.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return WriteComment(buffer);
}

bool IofClFile::WriteToolShape(double diameter, double radius)
{
    // A flat tool fails here on its radius and belongs to WriteFlatToolShape. A diameter of 10 is
    // labelled BALL with radius 5 and RADI with radius 2.
    if (diameter < m_lengthTol || radius < m_lengthTol || diameter < radius - m_lengthTol)
        return false;
    if (std::fabs(diameter - 2 * radius) < kBallSizeMm)
        return Comment("F DIAM=%.4f,RADI=%.4f,BALL", diameter, radius);
    return Comment("F DIAM=%.4f,RADI=%.4f,RADI", diameter, radius);
}

bool IofClFile::WriteFlatToolShape(double diameter)
{
    return diameter >= m_lengthTol && Comment("F DIAM=%.4f,FLAT", diameter);
}

// As in several writers below, a value that is not known still gets its line, with UNDEF in place
// of the number.
bool IofClFile::WriteBlade(int n)
{
    return n < 1 ? Comment("F BLADE=UNDEF") : Comment("F BLADE=%d", n);
}

bool IofClFile::WriteSpindleComment(int s)
{
    return s < 1 ? Comment("F S=UNDEF") : Comment("F S=%d", s);
}

bool IofClFile::WriteFeedComment(double f)
{
    // A negative feed writes no line at all, while 0 is written as 0.00.
    return f >= 0 && Comment("F F=%.2f", f);
}

bool IofClFile::WriteToolNumber(int t)
{
    return t < 1 ? Comment("F T=UNDEF") : Comment("F T=%d", t);
}

bool IofClFile::WriteDiamCorrect(int d)
{
    return d < 1 ? Comment("F D=UNDEF") : Comment("F D=%d", d);
}

bool IofClFile::WriteLengCorrect(int h)
{
    return h < 1 ? Comment("F H=UNDEF") : Comment("F H=%d", h);
}

bool IofClFile::WriteAllowance(double a)
{
    // -999 and below stand for "not given", which is the default of the stock fields in IofCalcCl.
    // Real negative allowances such as -0.2 are written as numbers.
    return a <= -999 ? Comment("F ALLOWANCE=UNDEF") : Comment("F ALLOWANCE=%.3fMM", a);
}

bool IofClFile::WriteAllowance2(double a)
{
    return a <= -999 ? Comment("F ALLOWANCE2=UNDEF") : Comment("F ALLOWANCE2=%.3fMM", a);
}

bool IofClFile::WriteInsideDiam(double d, double depth)
{
    return Comment("F INSIDE-DIAM=%.2f,DEPTH=%.2f", d, depth);
}

bool IofClFile::WriteEdgeWidth(double w)
{
    return w <= m_lengthTol ? Comment("F EDGE-WIDTH=UNDEF") : Comment("F EDGE-WIDTH=%.3f", w);
}

bool IofClFile::WriteEdgeLength(double l)
{
    return l <= m_lengthTol ? Comment("F CELENG=UNDEF") : Comment("F CELENG=%.2fMM", l);
}

bool IofClFile::WriteShank(double length, double diameter)
{
    if (length > m_lengthTol && diameter > m_lengthTol)
        return Comment("F SHANK-LENG=%.3f,DIAM=%.4f", length, diameter);
    return Comment("F SHANK-LENG=UNDEF,DIAM=UNDEF");
}

bool IofClFile::WriteToolLength(double l)
{
    return Comment("F CTLENG=%.2fMM", l);
}

bool IofClFile::WriteActualToolLength(double l)
{
    // Unlike the other tool lengths, a missing one leaves the line out instead of writing UNDEF.
    return l >= m_lengthTol && Comment("F ACTUAL-TOOL-LENG=%.2f", l);
}

// A diameter within the length tolerance of zero means no taper, which gives three UNDEF lines and
// no origin line. The chained calls stop at the first line that fails.
bool IofClFile::WriteTaper(bool lower, double z, double angle, double diameter)
{
    if (diameter <= m_lengthTol) {
        return Comment("F TAPER-LOC-Z=UNDEF") && Comment("F TAPER-ANGLE=UNDEF") && Comment("F TAPER-DIAM=UNDEF");
    }
    if (!Comment(lower ? "F TAPER-ORIGIN=LOWER" : "F TAPER-ORIGIN=UPPER") || !Comment("F TAPER-LOC-Z=%.3f", z))
        return false;
    // The angle comes in degrees and is compared in radians; 0 and 90 are refused, by which time
    // the origin and height lines are already written.
    const double radians = angle * kPi / 180.0;
    if (radians < m_angleTol || radians > kPi / 2 - m_angleTol)
        return false;
    return Comment("F TAPER-ANGLE=%.1f", angle) && Comment("F TAPER-DIAM=%.4f", diameter);
}

bool IofClFile::WriteHolder(double topDiam, double botDiam, double height, double orgHeight, double usefulLeng)
{
    bool ok = topDiam > m_lengthTol ? Comment("F HOLDER=%.4f", topDiam) : Comment("F HOLDER=UNDEF");
    // Comment stands to the left of && so that this line is still attempted after an earlier one
    // failed. Turning the operands round would skip it.
    if (usefulLeng > m_lengthTol && topDiam > m_lengthTol)
        ok = Comment("F HOLDER-LENG=%.3f,DIAM=%.4f", usefulLeng, topDiam) && ok;
    else
        ok = Comment("F HOLDER-LENG=UNDEF,DIAM=UNDEF") && ok;
    // The origin and height lines have no UNDEF form and appear only when their values are known.
    if (orgHeight > m_lengthTol && botDiam > m_lengthTol)
        ok = Comment("F HOLDER-ORG=%.3f,BOT-DIAM=%.4f", orgHeight, botDiam) && ok;
    if (height > m_lengthTol)
        ok = Comment("F HOLDER-HEIGHT=%.3f", height) && ok;
    return ok;
}

bool IofClFile::WriteChucks(int count, const Chuck* chucks)
{
    if (count < 1 || count > 4 || !chucks)
        return false;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const Chuck& c = chucks[i];
        // Chucks are numbered from 1 in the text, so chucks[0] gives CHUCK-LENG1.
        const int k = i + 1;
        if (c.usefulLeng > m_lengthTol && c.topDiam > m_lengthTol)
            ok = Comment("F CHUCK-LENG%d=%.3f,DIAM=%.4f", k, c.usefulLeng, c.topDiam) && ok;
        else
            ok = Comment("F CHUCK-LENG%d=UNDEF,DIAM=UNDEF", k) && ok;
        if (c.orgHeight > m_lengthTol && c.botDiam > m_lengthTol)
            ok = Comment("F CHUCK-ORG%d=%.3f,BOT-DIAM=%.4f", k, c.orgHeight, c.botDiam) && ok;
        if (c.height > m_lengthTol)
            ok = Comment("F CHUCK-HEIGHT%d=%.3f", k, c.height) && ok;
    }
    return ok;
}

bool IofClFile::WriteMaterial(std::string_view text)
{
    return text.empty() ? Comment("F MATERIAL=UNDEF")
                        : Comment("F MATERIAL=%.*s", static_cast<int>(text.size()), text.data());
}

bool IofClFile::WriteToolName(std::string_view text)
{
    return text.empty() ? Comment("F TOOL=UNDEF") : Comment("F TOOL=%.*s", static_cast<int>(text.size()), text.data());
}

bool IofClFile::WriteLife(double l)
{
    // Written without decimals, so 45.4 becomes 45M. Values near zero or from 1000000 upwards
    // count as not known.
    return (l > m_lengthTol && l < 1000000) ? Comment("F LIFE=%.0fM", l) : Comment("F LIFE=UNDEF");
}

// The flag picks only the label; the caller has to subtract the corner radius itself for the
// bottom position. The same holds for WriteClear and WriteHeights.
bool IofClFile::WriteInitPos(const IofPoint3d& p, bool bottom)
{
    return Comment(bottom ? "F INIT-POS-BOTTOM=%.3f,%.3f,%.3f" : "F INIT-POS=%.3f,%.3f,%.3f", p.x, p.y, p.z);
}

bool IofClFile::WriteClear(double z, bool bottom)
{
    return Comment(bottom ? "F CLEAR-BOTTOM=%.3f" : "F CLEAR=%.3f", z);
}

bool IofClFile::WriteCutterLoc(bool center)
{
    return Comment(center ? "F CUTTER-LOC=CENTER" : "F CUTTER-LOC=BOTTOM");
}

bool IofClFile::WriteDate(std::string_view text)
{
    return !text.empty() && Comment("F DATE=%.*s", static_cast<int>(text.size()), text.data());
}

bool IofClFile::WriteClFileName(std::string_view text)
{
    std::string name(text);
    // A missing name is replaced by the last part of the file's own path, so the folder does not
    // appear in the text.
    if (name.empty())
        name = std::filesystem::path(m_path).filename().string();
    return !name.empty() && Comment("F CLFILE=%s", name.c_str());
}

bool IofClFile::WriteArcRadii(bool clockwise)
{
    const char* dir = clockwise ? "CW" : "CCW";
    // The four radii are ordered clockwise small, clockwise large, counter-clockwise small,
    // counter-clockwise large. One that is not positive is printed as UNDEF.
    const double small = m_arcRadii[clockwise ? 0 : 2];
    const double large = m_arcRadii[clockwise ? 1 : 3];
    if (large > 0 && small > 0)
        return Comment("T %s LARGE-R=%.3f,SMALL-R=%.3f", dir, large, small);
    if (large > 0)
        return Comment("T %s LARGE-R=%.3f,SMALL-R=UNDEF", dir, large);
    if (small > 0)
        return Comment("T %s LARGE-R=UNDEF,SMALL-R=%.3f", dir, small);
    return Comment("T %s LARGE-R=UNDEF,SMALL-R=UNDEF", dir);
}

bool IofClFile::WriteCutLength(double l)
{
    return Comment("T TOTAL CUT-LENGTH=%.0fMM", l);
}
bool IofClFile::WriteFeedLength(double l)
{
    return Comment("T TOTAL FEED-LENGTH=%.0fMM", l);
}

bool IofClFile::WriteHeights(bool bottom, double lowest, double highest)
{
    return Comment(bottom ? "T LOWEST-BOTTOM=%.3f,HIGHEST-BOTTOM=%.3f" : "T LOWEST=%.3f,HIGHEST=%.3f", lowest, highest);
}

bool IofClFile::WriteTime(double minutes)
{
    // Minutes become whole seconds with the fraction dropped, and a negative time becomes 0. For
    // 62.51 minutes that is 3750 seconds, printed as 001:02:30.
    const long seconds = static_cast<long>(std::max(minutes, 0.0) * 60);
    char text[64];
    std::snprintf(text, sizeof text, "%03ld:%02ld:%02ld", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return Comment("T TIME=%sSEC", text);
}

bool IofClFile::WriteChange()
{
    return Comment("T CHANGE=0");
}
