// YCL cutter-location files, written and read field by field in little-endian order.
//
// Record layout: an int32 code, then either a fixed number of bytes given by the code, or (for
// the variable-length codes) an int32 byte count N and N bytes. Reals are 32-bit floats except
// the transform values, which are doubles.
#include "math/TPMYCLFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "math/TPMCLPath.h"
#include "math/TPMCLPathElm.h"
#include "math/TavMathDefs.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"
#include "platform/CNumber.h"
#include "platform/LargeMemory.h"
#include "platform/LittleEndian.h"
#include "platform/MappedFile.h"
#include "platform/ReplaceFile.h"

namespace {

// Record codes.
constexpr std::int32_t kRecFrom = 100;
constexpr std::int32_t kRecTool = 130;
constexpr std::int32_t kRecGCode = 151;
constexpr std::int32_t kRecMove = 200;
constexpr std::int32_t kRecCircle = 210;
constexpr std::int32_t kRecEndBlock230 = 230;
constexpr std::int32_t kRecMainSpindle = 300;
constexpr std::int32_t kRecSpindle = 301;
constexpr std::int32_t kRecFeed = 310;
constexpr std::int32_t kRecMarker = 400;
constexpr std::int32_t kRecCoolant = 410;
constexpr std::int32_t kRecDwell = 600;
constexpr std::int32_t kRecComment = 610;
constexpr std::int32_t kRecParam = 630;
constexpr std::int32_t kRecEnd = 900;
constexpr std::int32_t kRecEndBlock910 = 910;

// Sub-codes of the parameter record 630.
constexpr std::int32_t kSubProfileMode = 8;
constexpr std::int32_t kSubCLInfoKey = 9;
constexpr std::int32_t kSubEditMode = 201;
constexpr std::int32_t kSubCLVer = 301;
constexpr std::int32_t kSubPathPos = 302;
constexpr std::int32_t kSubSegment = 600;
constexpr std::int32_t kSubEndBlock = 610;
constexpr std::int32_t kSubTrsf = 704;
constexpr std::int32_t kSubCuttingType = 750;
constexpr std::int32_t kSubIndexAngle = 751;

constexpr std::int32_t kVariableLength = TPMYCLFile::kVariableRecord;
constexpr int kFourAxisCuttingType = 2;
// Arcs read from a file are turned into polylines at this chord tolerance.
constexpr double kArcChordTol = 0.01;
// An arc with a larger radius (in mm) cannot come from a benchtop machine's path and would need
// an absurd number of chord points: such a record is taken as damage.
constexpr double kMaxArcRadius = 1.0e6;
// The edit-mode comment is cut so that its record stays within what readers accept.
constexpr std::size_t kMaxWrittenEditComment = TPMYCLFile::kMaxRecordData - 8;
// A file is written and read in pieces of about this many bytes.
constexpr std::size_t kWritePiece = std::size_t{1} << 20;
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
// The longest record: a code, a length word and the longest data part.
constexpr std::size_t kLongestRecord = 8 + TPMYCLFile::kMaxRecordData;
// Elements encoded at once go in pieces of about this many points (a move record each), this
// many pieces at a time.
constexpr int kPiecePoints = 1 << 14;
constexpr int kPiecesAtOnce = 64;

// Total length of a fixed record (code included), or kVariableLength. A type the table does not
// know is stepped over by its code alone.
std::int32_t recordLength(std::int32_t code)
{
    const std::int32_t length = TPMYCLFile::RecordLength(code);
    return length == TPMYCLFile::kUnknownRecord ? 4 : length;
}

// ---------------------------------------------------------------------------------------------
// Writing

// Hands the bytes encoded so far to the file: between elements once they fill a piece, or a
// piece of elements encoded on its own.
using PieceFlush = std::function<void()>;

// The little-endian writer with the record shapes that recur in a YCL file.
class RecordWriter : public platform::ByteWriter {
public:
    void point(const TPMVec3D& p)
    {
        f32(static_cast<float>(p.x));
        f32(static_cast<float>(p.y));
        f32(static_cast<float>(p.z));
    }
    void point(const float p[3])
    {
        f32(p[0]);
        f32(p[1]);
        f32(p[2]);
    }
    // Text zero-padded to a multiple of 4 (no terminator when it already is one).
    void paddedText(std::string_view text)
    {
        bytes(text.data(), text.size());
        zeros(static_cast<std::size_t>(paddedSize(text)) - text.size());
    }
    static std::int32_t paddedSize(std::string_view text)
    {
        return static_cast<std::int32_t>((text.size() + 3) / 4 * 4);
    }

    // Parameter records: 630, N, sub-code, data.
    void param(std::int32_t sub)
    {
        i32(kRecParam);
        i32(4);
        i32(sub);
    }
    void paramInt(std::int32_t sub, std::int32_t value)
    {
        i32(kRecParam);
        i32(8);
        i32(sub);
        i32(value);
    }
    void comment(std::string_view text)
    {
        if (text.empty())
            return;
        i32(kRecComment);
        i32(paddedSize(text));
        paddedText(text);
    }
};

// printf("%.Nf") in the C locale.
std::string fixed(double value, int precision)
{
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    return std::string(buf, result.ptr);
}

std::string integer(int value)
{
    char buf[16];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string twoDigits(int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

std::string codeOrUndef(int code)
{
    return code <= 0 ? std::string("UNDEF") : integer(code);
}

std::string_view baseName(std::string_view fileName)
{
    const std::size_t slash = fileName.find_last_of("\\/");
    return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

void writeComments(RecordWriter& out, const TPMCLPath& path, std::string_view fileName, const std::tm& when)
{
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const int weekday = when.tm_wday >= 0 && when.tm_wday < 7 ? when.tm_wday : 0;

    out.comment("F CLFILE=" + std::string(baseName(fileName)));
    out.comment("F DATE=" + integer(when.tm_year + 1900) + "/" + twoDigits(when.tm_mon + 1) + "/" +
                twoDigits(when.tm_mday) + " " + kWeekdays[weekday] + " " + twoDigits(when.tm_hour) + ":" +
                twoDigits(when.tm_min));

    const double dia = path.GetToolDia();
    const double corner = path.GetToolConerR();
    if (std::fabs(corner) >= tavmath::kEqualTol) {
        out.comment("F DIAM=" + fixed(dia, 4) + ",RADI=" + fixed(corner, 4) + ",BALL");
    } else if (path.IsTipTaper()) {
        const PmToolTaper& taper = path.GetToolTaper();
        const double angleDeg = tavmath::radToDeg(std::atan((taper.upperRad - taper.lowerRad) / taper.length));
        out.comment("F DIAM=" + fixed(dia, 4) + ",ANG=" + fixed(angleDeg, 2) +
                    ",DIAM2=" + fixed(2.0 * taper.lowerRad, 4) + ",CHAMFER");
    } else {
        out.comment("F DIAM=" + fixed(dia, 4) + ",FLAT");
    }

    int code1 = 0, code2 = 0, code3 = 0, code4 = 0;
    path.GetToolCode(code1, code2, code3, code4);
    out.comment("F T=" + codeOrUndef(code1));
    out.comment("F H=" + codeOrUndef(code2));
    out.comment("F D=" + codeOrUndef(code3));
    out.comment("F S=" + integer(path.GetMainSpindle()));
    float feed = 0.0f;
    int unit = 0;
    path.GetMainFeed(feed, unit);
    out.comment("F F=" + fixed(feed, 2));
    out.comment("F ALLOWANCE=" + fixed(path.GetMgn(), 3) + "MM");
    if (path.GetPathPos() != 0)
        out.comment("F CUTTER-LOC=BOTTOM");
    const TPMVec3D& from = path.GetFromPoint();
    out.comment("F CLEAR=" + fixed(path.GetClearanceZ(), 3));
    out.comment("F INIT-POS=" + fixed(from.x, 3) + "," + fixed(from.y, 3) + "," + fixed(from.z, 3));
    out.comment("F CLEAR-BOTTOM=" + fixed(path.GetClearanceZ() - dia / 2.0, 3));
    out.comment("F INIT-POS-BOTTOM=" + fixed(from.x, 3) + "," + fixed(from.y, 3) + "," + fixed(from.z - dia / 2.0, 3));
}

// What the records before an element depend on: the segment, feed and coolant in force.
struct RunningState {
    int segment = -1;
    float feed = 0.0f;
    bool coolantOn = false;
};

// Which records come before an element's moves, by the running state, which is carried on past
// the element: the same answer whether the records are written or only the state is wanted.
struct RecordsBefore {
    bool segment = false;    // a segment record
    bool feedMotion = false; // a cutting move at a feed (else a rapid one)
    bool coolantOn = false;  // with a feed: coolant on first
    bool feed = false;       // with a feed: a feed record
    bool coolantOff = false; // without a feed: coolant off first (the return to the start point)
    float feedValue = 0.0f;
};

RecordsBefore recordsBefore(const TPMCLPathElm& elm, RunningState& state)
{
    RecordsBefore before;
    if (elm.GetSegmentID() != state.segment) {
        before.segment = true;
        state.segment = elm.GetSegmentID();
    }
    if (elm.GetFeed(before.feedValue) && elm.GetClMode() != PmCLCuttingMode::Rapid) {
        before.feedMotion = true;
        before.coolantOn = !state.coolantOn;
        state.coolantOn = true;
        if (std::fabs(state.feed - before.feedValue) >= tavmath::kEqualTol) {
            before.feed = true;
            state.feed = before.feedValue;
        }
    } else if (elm.GetElmMode() == 450) {
        before.coolantOff = true;
        state.coolantOn = false;
    }
    return before;
}

// Writes the records of one element and carries the running state on past it.
void writeElement(RecordWriter& out, const TPMCLPathElm& elm, std::int32_t coolKind, RunningState& state)
{
    const RecordsBefore before = recordsBefore(elm, state);
    if (before.segment) {
        out.i32(kRecParam);
        out.i32(12);
        out.i32(kSubSegment);
        out.i32(0);
        out.f32(0.0f);
    }
    std::int32_t motion = 0;
    if (before.feedMotion) {
        out.param(elm.GetElmMode());
        if (before.coolantOn) {
            out.i32(kRecCoolant);
            out.i32(1);
            out.i32(coolKind);
        }
        if (before.feed) {
            out.i32(kRecFeed);
            out.i32(elm.GetUnitFeed());
            out.f32(before.feedValue);
        }
        motion = 1;
    } else {
        if (before.coolantOff) {
            out.i32(kRecCoolant);
            out.i32(0);
            out.i32(coolKind);
        }
        out.param(elm.GetElmMode());
    }

    switch (elm.GetElmType()) {
    case TPMCLPathElm::kTypePolyLine:
    case TPMCLPathElm::kTypePolyLine4Axis:
        // The first point is where the previous move ended: it is not written again.
        for (int k = 1; k < elm.GetSize(); ++k) {
            out.i32(kRecMove);
            out.i32(motion);
            out.point(elm.GetPoint(k));
        }
        if (elm.GetDwellTime() > 0.0) {
            out.i32(kRecDwell);
            out.f32(static_cast<float>(elm.GetDwellTime()));
        }
        break;
    case TPMCLPathElm::kTypeCircle: {
        const TPMCircleInfo& circle = elm.GetCircleInfo();
        out.i32(kRecCircle);
        out.i32(circle.direction);
        out.i32(circle.openArc);
        if (elm.IsEmpty())
            out.point(circle.endPos);
        else
            out.point(elm.GetLast());
        out.point(circle.centerPos);
        out.point(circle.normal);
        break;
    }
    default:
        break;
    }
}

RunningState startState(const TPMCLPath& path)
{
    RunningState state;
    int mainUnit = 0;
    path.GetMainFeed(state.feed, mainUnit);
    return state;
}

// The elements one after another on the calling thread.
void writeElements(RecordWriter& out, const TPMCLPath& path, const PieceFlush* flush)
{
    RunningState state = startState(path);
    for (int i = 0; i < path.GetSize(); ++i) {
        writeElement(out, path.GetElm(i), path.GetCoolKind(), state);
        if (flush != nullptr && out.size() >= kWritePiece)
            (*flush)();
    }
}

// The same bytes, encoded in pieces of elements at once by `parallel` and handed on in order: the
// state in force at each piece's start is found first, from the records before the moves alone.
void writeElementsInPieces(RecordWriter& out, const TPMCLPath& path, const PieceFlush& flush,
                           const TPMYCLFile::ParallelFor& parallel)
{
    std::vector<int> firsts;          // each piece's first element
    std::vector<RunningState> states; // the state at its start
    RunningState state = startState(path);
    int points = kPiecePoints;
    for (int i = 0; i < path.GetSize(); ++i) {
        if (points >= kPiecePoints) {
            firsts.push_back(i);
            states.push_back(state);
            points = 0;
        }
        points += path.GetElm(i).GetSize() + 1;
        (void)recordsBefore(path.GetElm(i), state);
    }
    firsts.push_back(path.GetSize());
    const int pieces = static_cast<int>(states.size());
    // The bytes before the moves go first; then each piece goes to the file as soon as the
    // pieces before it are there, from the thread that finds it next in order, while the other
    // threads encode on. One thread at a time writes.
    flush();
    std::vector<RecordWriter> encoded(static_cast<std::size_t>(std::min(pieces, kPiecesAtOnce)));
    for (int wave = 0; wave < pieces; wave += kPiecesAtOnce) {
        const int count = std::min(kPiecesAtOnce, pieces - wave);
        std::mutex order;
        std::vector<std::uint8_t> ready(static_cast<std::size_t>(count), 0);
        int next = 0;
        bool writing = false;
        const auto handOn = [&](int k) {
            std::unique_lock<std::mutex> hold(order);
            ready[static_cast<std::size_t>(k)] = 1;
            if (writing)
                return;
            writing = true;
            while (next < count && ready[static_cast<std::size_t>(next)] != 0) {
                RecordWriter& bytes = encoded[static_cast<std::size_t>(next++)];
                hold.unlock();
                // The piece's bytes are handed on as they lie, not copied after the others.
                std::swap(out, bytes);
                flush();
                std::swap(out, bytes);
                hold.lock();
            }
            writing = false;
        };
        parallel(count, [&](int begin, int end) {
            for (int k = begin; k < end; ++k) {
                const std::size_t piece = static_cast<std::size_t>(wave + k);
                RecordWriter& bytes = encoded[static_cast<std::size_t>(k)];
                bytes.clear();
                RunningState running = states[piece];
                for (int i = firsts[piece]; i < firsts[piece + 1]; ++i)
                    writeElement(bytes, path.GetElm(i), path.GetCoolKind(), running);
                handOn(k);
            }
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

using platform::ByteCursor;

TPMVec3D readPoint(ByteCursor& in)
{
    const float x = in.f32();
    const float y = in.f32();
    const float z = in.f32();
    return TPMVec3D(x, y, z);
}

void readPoint(ByteCursor& in, float out[3])
{
    out[0] = in.f32();
    out[1] = in.f32();
    out[2] = in.f32();
}

// The text at the cursor, up to its first zero byte or the end of the range.
std::string_view textAt(const ByteCursor& in)
{
    const std::string_view all(reinterpret_cast<const char*>(in.here()), in.left());
    return all.substr(0, all.find('\0'));
}

// sscanf-style matching of a literal.
bool expect(std::string_view& text, std::string_view literal)
{
    if (text.substr(0, literal.size()) != literal)
        return false;
    text.remove_prefix(literal.size());
    return true;
}

// sscanf("%lf") in the C locale.
bool scanDouble(std::string_view& text, double& value)
{
    std::size_t used = 0;
    if (!platform::parseDoublePrefix(text, value, used))
        return false;
    text.remove_prefix(used);
    return true;
}

// Writes a zero into every page of fresh storage, in runs of 2 MB on the runner's threads: the
// pages of a large list are taken from the system on all cores, not one by one on the thread
// that then fills the list.
void touchPages(void* storage, std::size_t bytes, const TPMYCLFile::ParallelFor& parallel)
{
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kRun = std::size_t{2} << 20;
    if (bytes < 2 * kRun)
        return;
    auto* first = static_cast<unsigned char*>(storage);
    parallel(static_cast<int>((bytes + kRun - 1) / kRun), [&](int begin, int end) {
        for (std::size_t r = static_cast<std::size_t>(begin); r < static_cast<std::size_t>(end); ++r)
            for (std::size_t k = r * kRun; k < std::min(bytes, (r + 1) * kRun); k += kPage)
                first[k] = 0;
    });
}

class YclDecoder {
public:
    YclDecoder(TPMCLPath& path, std::vector<std::string>* comments) : path_(path), comments_(comments) { }

    /// Keeps where each element's points lie in the bytes rather than the points themselves:
    /// the elements are then complete but for their points, which `fillPoints` puts in on many
    /// threads afterwards. The bytes (`size` of them) must stay in place until then.
    void deferPoints(std::size_t size)
    {
        deferred_ = true;
        // Room for as many elements and runs as so many bytes can hold (an element takes a
        // code or feed record and a move, 28 bytes at least; a run a move or a record before
        // it): the lists are not moved as they grow, and the pages never written are never
        // taken from the system.
        spans_.reserve(size / 28 + 1);
        runs_.reserve(size / 16 + 1);
        platform::adviseHugePages(spans_.data(), spans_.capacity() * sizeof(PointSpan));
        platform::adviseHugePages(runs_.data(), runs_.capacity() * sizeof(PointRun));
    }

    enum class Step { More, Done, Failed };

    /// Decodes the record at the cursor. A record takes at most kLongestRecord bytes, so a
    /// window of the file that holds that many (or the rest of the file) decodes as the whole
    /// file would.
    Step step(ByteCursor& in)
    {
        if (in.left() == 0)
            return Step::Failed; // no end record: the file was cut short
        const std::int32_t code = in.i32();
        if (!in.ok())
            return Step::Failed;

        const std::int32_t length = recordLength(code);
        ByteCursor body(nullptr, 0);
        if (length == kVariableLength) {
            const std::int32_t n = in.i32();
            if (!in.ok() || n < 0 || n > TPMYCLFile::kMaxRecordData)
                return Step::Failed;
            body = in.take(static_cast<std::size_t>(n));
        } else {
            body = in.take(static_cast<std::size_t>(length - 4));
        }
        if (!in.ok())
            return Step::Failed;

        if (code == kRecEnd) {
            if (openSize() > 1)
                addOpenElement();
            if (!deferred_)
                finish();
            return Step::Done;
        }
        if (!apply(code, body))
            return Step::Failed;
        if (codeMark_ || segmentMark_ || feedMark_ || spindleMark_)
            newElement_ = true;
        codeMark_ = segmentMark_ = feedMark_ = spindleMark_ = false;
        return cutFound_ ? Step::Done : Step::More;
    }

    bool run(ByteCursor& in)
    {
        for (;;) {
            if (deferred_)
                passMoves(in);
            switch (step(in)) {
            case Step::More:
                break;
            case Step::Done:
                return true;
            case Step::Failed:
                return false;
            }
        }
    }

    /// Stops the decoding at the first cutting element: the question is only whether there is one.
    void stopAtFirstCut() { stopAtCut_ = true; }
    [[nodiscard]] bool cutFound() const { return cutFound_; }

    /// After a deferred decoding that reached its end: puts every element's points in, in
    /// pieces of elements on the threads `parallel` runs them on, each element's points in
    /// storage of their own size, then finishes the path as the decoding in one pass does.
    void fillPoints(const TPMYCLFile::ParallelFor& parallel)
    {
        // The elements are placed once, in order, each a copy of one without points (which
        // takes no storage); their points follow on the threads.
        path_.ReserveElms(spans_.size(),
                          [&](void* storage, std::size_t bytes) { touchPages(storage, bytes, parallel); });
        TPMCLPathElm shell;
        shell.ClearPoints();
        for (PointSpan& span : spans_) {
            if (span.arc >= 0) {
                path_.AddElm(std::move(arcs_[static_cast<std::size_t>(span.arc)]));
                continue;
            }
            shell.Clear();
            span.values.applyTo(shell);
            path_.AddElm(shell);
        }
        arcs_.clear();
        std::vector<int> firsts; // each piece's first element
        int points = kPiecePoints;
        for (int i = 0; i < static_cast<int>(spans_.size()); ++i) {
            if (points >= kPiecePoints) {
                firsts.push_back(i);
                points = 0;
            }
            points += spans_[static_cast<std::size_t>(i)].points;
        }
        firsts.push_back(static_cast<int>(spans_.size()));
        if (firsts.size() > 1)
            parallel(static_cast<int>(firsts.size()) - 1, [&](int begin, int end) {
                for (int piece = begin; piece < end; ++piece)
                    for (int i = firsts[static_cast<std::size_t>(piece)];
                         i < firsts[static_cast<std::size_t>(piece) + 1]; ++i)
                        fillElement(path_.GetElm(i), spans_[static_cast<std::size_t>(i)]);
            });
        finish(parallel);
    }

private:
    /// Where an element's points lie: `count` move records one after another from `moves` on,
    /// or (without `moves`) the point of its own at index `count` of points_ (the from point,
    /// or where the path stood).
    struct PointRun {
        const std::uint8_t* moves = nullptr;
        std::int32_t count = 1;
    };
    /// What the decoding gives an element beside its points: the running values it took, the
    /// code and the dwell.
    struct ElementValues {
        std::int32_t segment = 0, group = 0, code = 0, unitFeed = 0, spindle = 0;
        float feed = 0.0f;
        double dwell = 0.0;
        static ElementValues of(const TPMCLPathElm& elm)
        {
            return {elm.GetSegmentID(), elm.GetGroupID(),   elm.GetElmMode(),  elm.GetUnitFeed(),
                    elm.GetSpindle(),   elm.GetFeedValue(), elm.GetDwellTime()};
        }
        void applyTo(TPMCLPathElm& elm) const
        {
            elm.SetSegmentID(segment);
            elm.SetGroupID(group);
            elm.SetElmMode(code);
            elm.SetFeed(unitFeed, feed);
            elm.SetSpindle(spindle);
            elm.SetDwellTime(dwell);
        }
    };
    /// One element of the path: an arc, made whole (index into arcs_), or a polyline of the
    /// runs [first, end) of runs_, `points` in all.
    struct PointSpan {
        ElementValues values;
        std::size_t first = 0, end = 0;
        std::int32_t points = 0;
        std::int32_t arc = -1;
    };
    static constexpr std::size_t kMoveRecord = 20;

    static TPMVec3D movePoint(const std::uint8_t* record)
    {
        return TPMVec3D(platform::loadFloat(record + 8), platform::loadFloat(record + 12),
                        platform::loadFloat(record + 16));
    }

    void fillElement(TPMCLPathElm& elm, const PointSpan& span) const
    {
        if (span.first == span.end)
            return;
        elm.Reserve(span.points);
        for (std::size_t r = span.first; r < span.end; ++r) {
            const PointRun& run = runs_[r];
            if (run.moves == nullptr) {
                elm.AddPoint(points_[static_cast<std::size_t>(run.count)]);
                continue;
            }
            for (std::int32_t k = 0; k < run.count; ++k)
                elm.AddPoint(movePoint(run.moves + kMoveRecord * static_cast<std::size_t>(k)));
        }
    }

    // Deferred, the elements are counted until they are placed.
    [[nodiscard]] bool pathEmpty() const { return deferred_ ? spans_.empty() : path_.IsEmpty(); }
    // Deferred, the moves that only go on with the open element, most of a file's records, are
    // taken in one stretch: each is a run's next point, as step would make it.
    void passMoves(ByteCursor& in)
    {
        const std::uint8_t* const from = in.here();
        const std::uint8_t* at = from;
        const std::uint8_t* const end = from + in.left();
        while (!newElement_ && static_cast<std::size_t>(end - at) >= kMoveRecord && platform::loadI32(at) == kRecMove) {
            openAddMove(at);
            beforeFirstMotion_ = false;
            at += kMoveRecord;
        }
        if (at != from)
            (void)in.skip(static_cast<std::uint64_t>(at - from));
    }
    [[nodiscard]] int openSize() const { return deferred_ ? openPoints_ : open_.GetSize(); }
    void openAddPoint(const TPMVec3D& point)
    {
        if (!deferred_) {
            open_.AddPoint(point);
            return;
        }
        runs_.push_back({nullptr, static_cast<std::int32_t>(points_.size())});
        points_.push_back(point);
        ++openPoints_;
    }
    // `record` is the move record's first byte: moves that follow one another in the bytes
    // make one run.
    void openAddMove(const std::uint8_t* record)
    {
        if (!deferred_) {
            open_.AddPoint(movePoint(record));
            return;
        }
        PointRun* last = runs_.size() > openFirst_ ? &runs_.back() : nullptr;
        if (last && last->moves && last->moves + kMoveRecord * static_cast<std::size_t>(last->count) == record)
            ++last->count;
        else
            runs_.push_back({record, 1});
        ++openPoints_;
    }
    void openClear()
    {
        open_.Clear();
        runs_.resize(openFirst_);
        openPoints_ = 0;
    }
    [[nodiscard]] TPMVec3D openLast() const
    {
        const PointRun& last = runs_.back();
        return last.moves ? movePoint(last.moves + kMoveRecord * static_cast<std::size_t>(last.count - 1))
                          : points_[static_cast<std::size_t>(last.count)];
    }

    void addElement(TPMCLPathElm&& elm)
    {
        if (stopAtCut_ && elm.GetClMode() == PmCLCuttingMode::Cutting)
            cutFound_ = true;
        if (deferred_) {
            lastAdded_ = !elm.IsEmpty();
            if (lastAdded_)
                lastAddedPoint_ = elm.GetLast();
            spans_.push_back({{}, runs_.size(), runs_.size(), 0, static_cast<std::int32_t>(arcs_.size())});
            arcs_.push_back(std::move(elm));
            return;
        }
        path_.AddElm(std::move(elm));
    }
    // The open element goes to the path as a copy whose points take storage of their own size
    // at once, and is cleared for the next one: its own storage stays, grown to the longest
    // element so far, so that an element's points are not grown move by move. Deferred, the
    // copy has no points yet, and the open element's runs become the element's.
    void addOpenElement()
    {
        if (stopAtCut_ && open_.GetClMode() == PmCLCuttingMode::Cutting)
            cutFound_ = true;
        if (deferred_) {
            spans_.push_back({ElementValues::of(open_), openFirst_, runs_.size(), openPoints_});
            lastAdded_ = true;
            lastAddedPoint_ = openLast();
            openFirst_ = runs_.size();
            openPoints_ = 0;
        } else {
            path_.AddElm(open_);
        }
        open_.Clear();
    }

    void takeRunningValues(TPMCLPathElm& elm) const
    {
        elm.SetSegmentID(segmentId_);
        elm.SetGroupID(segmentId_);
        elm.SetElmMode(code_);
        elm.SetFeed(unitFeed_, feed_);
        elm.SetSpindle(spindle_);
    }

    bool lastPathPoint(TPMVec3D& point) const
    {
        if (deferred_) {
            if (lastAdded_)
                point = lastAddedPoint_;
            return lastAdded_;
        }
        if (path_.IsEmpty() || path_.GetLast().IsEmpty())
            return false;
        point = path_.GetLast().GetLast();
        return true;
    }

    bool apply(std::int32_t code, ByteCursor& body)
    {
        switch (code) {
        case kRecFrom: {
            const TPMVec3D from = readPoint(body);
            path_.SetFromPoint(from);
            openClear();
            takeRunningValues(open_);
            open_.SetElmMode(400);
            openAddPoint(from);
            break;
        }
        case kRecTool: {
            const std::int32_t c1 = body.i32();
            const std::int32_t c2 = body.i32();
            const std::int32_t c3 = body.i32();
            const std::int32_t dir = body.i32();
            const std::int32_t c4 = body.i32();
            path_.SetCode(c1, c2, c3, c4);
            path_.SetDirRot(dir);
            break;
        }
        case kRecGCode:
            path_.SetGCode(body.i32());
            break;
        case kRecMainSpindle:
            path_.SetSpindle(body.i32());
            break;
        case kRecSpindle:
            spindle_ = body.i32();
            spindleMark_ = true;
            break;
        case kRecFeed:
            unitFeed_ = body.i32();
            feed_ = body.f32();
            feedMark_ = true;
            // A feed record before the first CL code or move is the path's own: it is the main
            // feed as written, and the elements' feeds after it leave it alone. Files without
            // one take the main feed from the feed in force before the first element.
            if (beforeFirstMotion_) {
                path_.SetFeed(feed_, unitFeed_);
                hasPathFeed_ = true;
            } else if (!hasPathFeed_ && pathEmpty()) {
                path_.SetFeed(feed_, unitFeed_);
            }
            break;
        case kRecCoolant:
            body.i32(); // the switch itself is not kept
            path_.SetCoolKind(body.i32());
            break;
        case kRecDwell: {
            const double dwell = body.f32();
            path_.SetDwellTime(dwell);
            open_.SetDwellTime(dwell);
            break;
        }
        case kRecComment:
            applyComment(textAt(body));
            if (comments_)
                comments_->emplace_back(textAt(body));
            break;
        case kRecParam:
            return applyParam(body);
        case kRecMove:
            beforeFirstMotion_ = false;
            applyMove(body);
            break;
        case kRecCircle:
            beforeFirstMotion_ = false;
            return applyCircle(body);
        default:
            break; // records without a meaning here
        }
        return !!body.ok();
    }

    void applyMove(ByteCursor& body)
    {
        // The record's body is whole (its length is fixed): the motion flag, which the CL code
        // already says, and the point, read in place as the file's most frequent record.
        const std::uint8_t* record = body.here() - 4;
        if (newElement_) {
            if (openSize() > 1)
                addOpenElement();
            takeRunningValues(open_);
            TPMVec3D start;
            if (lastPathPoint(start))
                openAddPoint(start);
        }
        openAddMove(record);
        newElement_ = false;
    }

    bool applyCircle(ByteCursor& body)
    {
        TPMCircleInfo circle;
        circle.direction = body.i32();
        circle.openArc = body.i32();
        readPoint(body, circle.endPos);
        readPoint(body, circle.centerPos);
        readPoint(body, circle.normal);
        if (!body.ok())
            return false;

        if (openSize() >= 1)
            addOpenElement();
        // The arc starts where the path stands: the end of the last element, or the from point
        // when no move came before it.
        TPMVec3D start = path_.GetFromPoint();
        lastPathPoint(start);
        circle.startPos[0] = static_cast<float>(start.x);
        circle.startPos[1] = static_cast<float>(start.y);
        circle.startPos[2] = static_cast<float>(start.z);
        const TPMVec3D end(circle.endPos);
        circle.radius = end.DistTo(TPMVec3D(circle.centerPos));
        if (!std::isfinite(circle.radius) || circle.radius > kMaxArcRadius)
            return false;
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(circle.startPos[k]) || !std::isfinite(circle.normal[k]))
                return false;
        }

        TPMCLPathElm arc;
        takeRunningValues(arc);
        arc.SetCircleElm(circle, kArcChordTol);
        addElement(std::move(arc));
        newElement_ = true;
        return true;
    }

    bool applyParam(ByteCursor& body)
    {
        if (body.left() < 4)
            return false;
        const std::int32_t sub = body.i32();
        switch (sub) {
        case kSubProfileMode:
            path_.SetProfileMode(body.i32());
            break;
        case kSubCLInfoKey:
            path_.SetCLInfoKey(body.i32());
            break;
        case kSubCLVer:
            path_.SetCLVer(body.i32());
            break;
        case kSubPathPos:
            path_.SetPathPos(body.i32());
            break;
        case kSubCuttingType:
            path_.SetTAVCuttingType(body.i32());
            break;
        case kSubIndexAngle:
            path_.SetTAVIndexCuttingAngle(static_cast<double>(body.f32()));
            break;
        case kSubSegment: {
            const std::int32_t flag = body.i32();
            const float value = body.f32();
            if (!body.ok())
                return false;
            segmentId_ = segmentIdFor(flag, value);
            segmentMark_ = true;
            break;
        }
        case kSubTrsf: {
            body.i32(); // value count, always 12
            double matrix[12];
            for (double& v : matrix)
                v = body.f64();
            if (!body.ok())
                return false;
            path_.SetTrsfMatrix(matrix);
            break;
        }
        case kSubEditMode:
        case kSubEndBlock:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 10:
        case 11:
        case 50:
        case 101:
        case 102:
        case 103:
        case 104:
        case 200:
        case 700:
        case 701:
        case 702:
        case 703:
            break;
        default:
            if (sub >= 400 && sub <= 599) {
                code_ = sub;
                codeMark_ = true;
                beforeFirstMotion_ = false;
            } else if (sub < 705 || sub > 719) {
                std::printf("CL_630 Sub_mode Error : %d\n", sub);
            }
            break;
        }
        return !!body.ok();
    }

    // Segment ids are renumbered 0, 1, 2, ... in order of appearance. A flagged segment record
    // names its segment by a value: an earlier segment with the same value is continued.
    int segmentIdFor(std::int32_t flag, float value)
    {
        const int newId = segmentCount_;
        if (flag == 0) {
            segmentByValue_.emplace(tavmath::kUnsetDouble, newId);
            ++segmentCount_;
            return newId;
        }
        const double v = value;
        // Values in the table lie at least 1e-7 apart (a closer one would have matched), so this
        // window holds only a few of them; the earliest one wins.
        int found = -1;
        for (auto it = segmentByValue_.lower_bound(v - tavmath::kEqualTol);
             it != segmentByValue_.end() && it->first < v + tavmath::kEqualTol; ++it) {
            if (std::fabs(it->first - v) < tavmath::kEqualTol && (found < 0 || it->second < found))
                found = it->second;
        }
        if (found >= 0)
            return found;
        segmentByValue_.emplace(v, newId);
        ++segmentCount_;
        return newId;
    }

    void applyComment(std::string_view text)
    {
        if (text.find("F DIAM") != std::string_view::npos) {
            double dia = 0.0;
            std::string_view rest = text;
            if (expect(rest, "F DIAM=") && scanDouble(rest, dia))
                path_.SetToolDia(dia);
            path_.SetToolConerR(0.0);

            if (text.find("RADI=") != std::string_view::npos) {
                double corner = 0.0;
                rest = text;
                if (expect(rest, "F DIAM=") && scanDouble(rest, dia) && expect(rest, ",RADI=") &&
                    scanDouble(rest, corner)) {
                    path_.SetToolDia(dia);
                    path_.SetToolConerR(corner);
                }
            }
            if (text.find("ANG=") != std::string_view::npos) {
                double angle = 0.0;
                double dia2 = 0.0;
                rest = text;
                if (expect(rest, "F DIAM=") && scanDouble(rest, dia) && expect(rest, ",ANG=") &&
                    scanDouble(rest, angle) && expect(rest, ",DIAM2=") && scanDouble(rest, dia2)) {
                    path_.SetToolTaper(dia2, dia, angle, /*valueIsAngle=*/true);
                    path_.SetToolDia(dia);
                    path_.SetToolConerR(0.0);
                }
            }
        } else if (text.find("F ALLOWANCE=") != std::string_view::npos) {
            double margin = 0.0;
            std::string_view rest = text;
            if (expect(rest, "F ALLOWANCE=") && scanDouble(rest, margin))
                path_.SetMgn(margin);
        }
    }

public:
    /// The path's last touches once its elements are complete; the box is taken on the
    /// threads `parallel` runs pieces on, when given.
    void finish(const TPMYCLFile::ParallelFor& parallel = {})
    {
        if (path_.IsEmpty())
            return;
        if (path_.GetTAVCuttingType() == kFourAxisCuttingType) {
            for (int i = 0; i < path_.GetSize(); ++i)
                path_.GetElm(i).Set4AxisPoliLineType();
        }
        if (parallel)
            path_.SettingMinMax(parallel);
        else
            path_.SettingMinMax();
    }

private:
    TPMCLPath& path_;
    std::vector<std::string>* comments_;
    TPMCLPathElm open_;
    bool deferred_ = false;
    std::vector<PointRun> runs_;     // deferred: the runs of every element and of the open one
    std::vector<TPMVec3D> points_;   // deferred: the points of their own that runs name
    std::vector<PointSpan> spans_;   // deferred: each element, in the path's order
    std::vector<TPMCLPathElm> arcs_; // deferred: the arcs, made whole
    std::size_t openFirst_ = 0;      // deferred: the open element's first run
    int openPoints_ = 0;             // deferred: the open element's points
    bool lastAdded_ = false;         // deferred: the last element added has a last point
    TPMVec3D lastAddedPoint_;
    int segmentId_ = 0;
    int code_ = 0;
    float feed_ = 0.0f;
    int unitFeed_ = 0;
    int spindle_ = 0;
    bool codeMark_ = false;
    bool segmentMark_ = false;
    bool feedMark_ = false;
    bool spindleMark_ = false;
    bool newElement_ = false;
    bool beforeFirstMotion_ = true;
    bool hasPathFeed_ = false;
    bool stopAtCut_ = false;
    bool cutFound_ = false;
    int segmentCount_ = 0;
    std::map<double, int> segmentByValue_;
};

} // namespace

namespace {

void encode(RecordWriter& out, const TPMCLPath& path, std::string_view fileName, const std::tm& when,
            const std::vector<std::string>& closingComments, const PieceFlush* flush,
            const TPMYCLFile::ParallelFor* parallel)
{
    out.paramInt(kSubCLVer, path.GetCLVer());
    if (path.GetTAVCuttingType() > 0)
        out.paramInt(kSubCuttingType, path.GetTAVCuttingType());
    const float indexAngle = static_cast<float>(path.GetTAVIndexCuttingAngle());
    if (indexAngle > -0.99f || path.GetTAVCuttingType() == kFourAxisCuttingType) {
        out.i32(kRecParam);
        out.i32(8);
        out.i32(kSubIndexAngle);
        out.f32(indexAngle);
    }
    out.paramInt(kSubPathPos, path.GetPathPos());

    std::string_view editComment = path.GetEditModeComment();
    editComment = editComment.substr(0, kMaxWrittenEditComment);
    out.i32(kRecParam);
    out.i32(8 + RecordWriter::paddedSize(editComment));
    out.i32(kSubEditMode);
    out.i32(path.GetEditModeVer());
    out.paddedText(editComment);

    double matrix[12];
    path.GetTrsfMatrix().GetYCLMatrix(matrix);
    out.i32(kRecParam);
    out.i32(104);
    out.i32(kSubTrsf);
    out.i32(12);
    for (double v : matrix)
        out.f64(v);

    writeComments(out, path, fileName, when);

    out.paramInt(kSubCLInfoKey, path.GetCLInfoKey());
    out.paramInt(kSubProfileMode, path.GetProfileMode());

    out.i32(kRecFrom);
    out.point(path.GetFromPoint());
    out.i32(kRecGCode);
    out.i32(path.GetGCode());
    int code1 = 0, code2 = 0, code3 = 0, code4 = 0;
    path.GetToolCode(code1, code2, code3, code4);
    out.i32(kRecTool);
    out.i32(code1);
    out.i32(code2);
    out.i32(code3);
    out.i32(path.GetToolRotDir());
    out.i32(code4);
    out.i32(kRecMainSpindle);
    out.i32(path.GetMainSpindle());
    float feed = 0.0f;
    int unit = 0;
    path.GetMainFeed(feed, unit);
    out.i32(kRecFeed);
    out.i32(unit);
    out.f32(feed);
    out.i32(kRecMarker);
    out.i32(1);

    if (flush != nullptr && parallel != nullptr && *parallel)
        writeElementsInPieces(out, path, *flush, *parallel);
    else
        writeElements(out, path, flush);

    out.param(kSubEndBlock);
    out.i32(kRecEndBlock230);
    out.i32(kRecMarker);
    out.i32(0);
    for (const std::string& text : closingComments)
        out.comment(text.substr(0, TPMYCLFile::kMaxRecordData));
    out.i32(kRecEndBlock910);
    out.i32(kRecEnd);
}

} // namespace

std::vector<std::uint8_t> TPMYCLFile::Encode(const TPMCLPath& path, std::string_view fileName, const std::tm& when,
                                             const std::vector<std::string>& closingComments)
{
    RecordWriter out;
    encode(out, path, fileName, when, closingComments, nullptr, nullptr);
    return out.take();
}

bool TPMYCLFile::Write(const TPMCLPath& path, const char* fileName, const std::tm& when,
                       const std::vector<std::string>& closingComments, const ParallelFor& parallel,
                       const std::function<void()>& encoded)
{
    if (fileName == nullptr || *fileName == '\0')
        return false;
    // The records go to the file a piece at a time as they are encoded: a path of a hundred
    // megabytes is never held whole, and its pages are not taken from the system one by one.
    platform::FileReplacement file;
    if (!file.create(fileName, ".part"))
        return false;
    RecordWriter out;
    out.reserve(2 * kWritePiece);
    bool written = true;
    const PieceFlush flush = [&] {
        written = written && file.write(out.written().data(), out.size());
        out.clear();
    };
    encode(out, path, fileName, when, closingComments, &flush, &parallel);
    flush();
    if (encoded)
        encoded();
    if (!written) {
        file.discard();
        return false;
    }
    return file.commit();
}

bool TPMYCLFile::Decode(TPMCLPath& path, const std::uint8_t* data, std::size_t size, std::vector<std::string>* comments,
                        const ParallelFor& parallel)
{
    TPMCLPath work(path);
    work.Clear();
    if (comments)
        comments->clear();
    ByteCursor in(data, size);
    YclDecoder decoder(work, comments);
    if (parallel)
        decoder.deferPoints(size);
    if (!decoder.run(in)) {
        path.Clear();
        if (comments)
            comments->clear();
        return false;
    }
    if (parallel)
        decoder.fillPoints(parallel);
    path = std::move(work);
    return true;
}

namespace {

enum class FileDecoding { Decoded, Malformed, NotOpened, NotRead };

/// A YCL file seen through a window: the file is read a piece at a time, and the window holds
/// at least one whole record (or the rest of the file) whenever a record is taken from it.
class FileWindow {
public:
    explicit FileWindow(const char* fileName) : window_(kReadPiece + kLongestRecord)
    {
        if (fileName != nullptr)
            file_.open(fileName, std::ios::binary);
    }
    [[nodiscard]] bool opened() const { return file_.is_open(); }
    /// The bytes from the next record on; false when the file could not be read.
    [[nodiscard]] bool next(ByteCursor& in)
    {
        if (!atEnd_ && end_ - begin_ < kLongestRecord) {
            std::memmove(window_.data(), window_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            file_.read(reinterpret_cast<char*>(window_.data() + end_),
                       static_cast<std::streamsize>(window_.size() - end_));
            end_ += static_cast<std::size_t>(file_.gcount());
            if (file_.bad())
                return false;
            atEnd_ = file_.eof();
        }
        in = ByteCursor(window_.data() + begin_, end_ - begin_);
        return true;
    }
    /// Steps past the bytes that `next`'s cursor consumed.
    void consumed(const ByteCursor& in) { begin_ += in.offset(); }

private:
    std::ifstream file_;
    std::vector<std::uint8_t> window_;
    std::size_t begin_ = 0, end_ = 0;
    bool atEnd_ = false;
};

/// Decodes a YCL file record by record. Decoded means to its end record, or to its first
/// cutting element when the decoder stops there.
FileDecoding decodeFile(const char* fileName, YclDecoder& decoder)
{
    FileWindow file(fileName);
    if (!file.opened())
        return FileDecoding::NotOpened;
    ByteCursor in(nullptr, 0);
    for (;;) {
        if (!file.next(in))
            return FileDecoding::NotRead;
        const YclDecoder::Step step = decoder.step(in);
        file.consumed(in);
        if (step != YclDecoder::Step::More)
            return step == YclDecoder::Step::Done ? FileDecoding::Decoded : FileDecoding::Malformed;
    }
}

/// At least as many elements as decoding the file makes: a path's elements are then placed once
/// and never moved as the list grows. An element is closed by a move after a record that
/// changes the code, segment, feed or spindle (each at least one record), and by an arc (the
/// arc and what stood open before it); the end record closes the last. 0 when the file cannot
/// be opened; records past a damaged one are not counted (the decoding stops there too).
std::size_t elementBound(const char* fileName)
{
    FileWindow file(fileName);
    if (!file.opened())
        return 0;
    std::size_t bound = 1;
    ByteCursor in(nullptr, 0);
    while (file.next(in) && in.left() >= 4) {
        const std::int32_t code = in.i32();
        const std::int32_t length = recordLength(code);
        std::size_t skip = length == kVariableLength ? 0 : static_cast<std::size_t>(length - 4);
        if (length == kVariableLength) {
            const std::int32_t n = in.i32();
            if (!in.ok() || n < 0 || n > TPMYCLFile::kMaxRecordData)
                break;
            skip = static_cast<std::size_t>(n);
        }
        (void)in.take(skip);
        if (!in.ok() || code == kRecEnd)
            break;
        file.consumed(in);
        if (code == kRecParam || code == kRecFeed || code == kRecSpindle)
            bound += 1;
        else if (code == kRecCircle)
            bound += 2;
    }
    return bound;
}

} // namespace

bool TPMYCLFile::Read(TPMCLPath& path, const char* fileName, std::vector<std::string>* comments,
                      const ParallelFor& parallel)
{
    if (parallel) {
        // The records are walked in place; a file changed under the walk was not read.
        platform::MappedFile file;
        if (fileName == nullptr || !file.open(fileName))
            return false;
        TPMCLPath read;
        std::vector<std::string> texts;
        if (!Decode(read, file.data(), file.size(), comments ? &texts : nullptr, parallel) || file.changed()) {
            path.Clear();
            if (comments)
                comments->clear();
            return false;
        }
        path = std::move(read);
        if (comments)
            *comments = std::move(texts);
        return true;
    }
    TPMCLPath work(path);
    work.Clear();
    work.ReserveElms(elementBound(fileName));
    std::vector<std::string> read;
    YclDecoder decoder(work, comments ? &read : nullptr);
    switch (decodeFile(fileName, decoder)) {
    case FileDecoding::Decoded:
        path = std::move(work);
        if (comments)
            *comments = std::move(read);
        return true;
    case FileDecoding::Malformed:
        path.Clear();
        if (comments)
            comments->clear();
        return false;
    case FileDecoding::NotRead:
        path.Clear();
        return false;
    case FileDecoding::NotOpened:
        return false;
    }
    return false;
}

bool TPMYCLFile::HasCuttingMove(const char* fileName)
{
    TPMCLPath work;
    YclDecoder decoder(work, nullptr);
    decoder.stopAtFirstCut();
    return decodeFile(fileName, decoder) == FileDecoding::Decoded && decoder.cutFound();
}

std::tm TPMYCLFile::LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::int32_t TPMYCLFile::RecordLength(std::int32_t code)
{
    switch (code) {
    case 230:
    case 620:
    case 890:
    case 900:
    case 910:
        return 4;
    case 110:
    case 120:
    case 140:
    case 151:
    case 300:
    case 301:
    case 311:
    case 400:
    case 600:
        return 8;
    case 310:
    case 410:
    case 500:
    case 510:
        return 12;
    case 100:
    case 150:
        return 16;
    case 200:
        return 20;
    case 130:
        return 24;
    case 201:
        return 32;
    case 210:
        return 48;
    case 220:
        return 52;
    case 250:
        return 64;
    case 240:
    case 610:
    case 611:
    case 630:
    case 999:
        return kVariableRecord;
    default:
        return kUnknownRecord;
    }
}
