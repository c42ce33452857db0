/*
 * Reads a CL file record by record, simulates each move against the stock solid and rewrites long
 * stretches without cutting as escape, rapid and approach. Control runs from run through dispatch
 * to handleMove, where SimulateMove decides whether a move cuts. Moves that cut nothing wait in
 * buffer_, and the next cutting move makes cutSection either write them unchanged or replace their
 * middle part. loopState_ steers this: 0 before the first cut, 1 while the output path is at the
 * work, 2 after a lift over a connecting move. Buffer contents and cut_.largestCutHeight belong to
 * the current stretch, so rapid heights must be taken before clearBuffer resets them. finish
 * closes the path, writes solid and report, puts the outputs in place together and then starts the
 * post-steps.
 */
#include "diravu/lib/RunLoop.h"

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/Messages.h"
#include "diravu/lib/OptimiserRun.h"
#include "diravu/lib/ParameterStore.h"
#include "diravu/lib/PostSteps.h"
#include "diravu/lib/TextFormat.h"
#include "platform/FileSetReplacement.h"
#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <thread>

namespace tavdiravu {
namespace {

// Compared with 2003 in FindApproachPoint and AirLengthBetween, so at 2004 the special treatment
// of clCode 558 is switched on in both.
constexpr int kBuildYear = 2004; // the program's version date
constexpr std::size_t kBufferStep = 10000;
constexpr std::size_t kWrapSize = 60000; // beyond this the searches look at the ends only
// Entries looked at from each end of a wrapped buffer. Wrapping starts above 60000 entries, more
// than twice this span, so the forward and the backward search window cannot overlap.
constexpr std::size_t kSearchSpan = 20000;
// Start value of the maximum in RapidHeight. A result still at or below it there means that no
// height was found, and the start height is used.
constexpr double kNoHeight = -1000000;
// The first pass stops judging after this many holes; dispatch writes a hole without a verdict as
// if it cuts.
constexpr int kMaxHoles = 1024;
constexpr char kBanner[] = "tavdiravu5 Version 7.8 Release 1.0 Pass 0 2004/06/30";

// Builds a record of four-byte words with the record type in word 0. Reals have to go in as bit
// patterns (bitsOf) or be set afterwards with setReal.
ClRecord record(std::initializer_list<std::int32_t> words)
{
    ClRecord r;
    r.bytes.resize(words.size() * 4);
    std::size_t i = 0;
    for (std::int32_t w : words)
        r.setWord(i++, w);
    return r;
}

// Copies the bit pattern instead of converting the number, because integers and reals share the
// same words: 1.0f becomes 1065353216, not 1.
std::int32_t bitsOf(float value)
{
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The coordinates start at word 1 in a 100 record, at word 2 in a 200 record, where word 1 holds
// the motion, and at word 3 otherwise, as in the arc records 210 and 211. Pass record types that
// hold a point there.
void pointOf(const ClRecord& r, float p[3])
{
    const std::size_t at = r.type() == 100 ? 1 : r.type() == 200 ? 2 : 3;
    for (int i = 0; i < 3; ++i)
        p[i] = r.real(at + static_cast<std::size_t>(i));
}

// Has no case for type 100, so a start record must not come here. On an arc record it moves the
// end point alone; centre and normal stay, which is how a buffered arc is cut short.
void setPointOf(ClRecord& r, const float p[3])
{
    const std::size_t at = r.type() == 200 ? 2 : 3;
    for (int i = 0; i < 3; ++i)
        r.setReal(at + static_cast<std::size_t>(i), p[i]);
}

// The coordinates are widened to double before the subtraction, so small differences between large
// coordinates are not rounded in float first.
double distance(const float a[3], const float b[3])
{
    const double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1], dz = double(b[2]) - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void lerp(const float a[3], const float b[3], double t, float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(a[i] + (double(b[i]) - a[i]) * t);
}

// The text of a 610 record, up to its first zero byte.
std::string commentText(const ClRecord& r)
{
    // The length in word 1 is not taken on trust: a negative one counts as 0, and it is capped at
    // the bytes behind the 8-byte head. A stated length of 80 in a 48-byte record gives 40
    // characters.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(r.word(1), 0)),
                                                r.bytes.size() - std::min<std::size_t>(r.bytes.size(), 8));
    std::string text(reinterpret_cast<const char*>(r.bytes.data()) + 8, n);
    return text.substr(0, text.find('\0'));
}

// Both ends belong to the range. The answer decides whether the CONNECT-CHECK and CONNECT-CLEAR
// parameters apply to a move, and whether AIRCUT-CONN keeps a stretch as it is.
bool isConnecting(int clCode)
{
    return clCode >= 510 && clCode <= 549;
}

// A point inside an arc entry, taken on the chord, back onto the arc's circle in the plane of
// its normal's largest component.
void ontoArc(const BufferedMove& e, float p[3])
{
    // Centre and normal occupy words 6 to 11, so an arc record needs at least 12 words, 48 bytes.
    // Straight moves and shorter records leave the point on the chord.
    if (e.motion != -1 || e.record.bytes.size() < 48)
        return;
    float c[3], n[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = e.record.real(6 + static_cast<std::size_t>(i));
        n[i] = e.record.real(9 + static_cast<std::size_t>(i));
    }
    // Z is kept unless another component is strictly larger. The two remaining axes a and b span
    // the plane in which the point is moved; its coordinate along the chosen axis stays as
    // interpolated. A normal of (0,0,1) gives axis 2 with a = 0 and b = 1.
    int axis = 2;
    if (std::fabs(n[0]) > std::fabs(n[axis]))
        axis = 0;
    if (std::fabs(n[1]) > std::fabs(n[axis]))
        axis = 1;
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    // The radius comes from the arc's end point, and the point is scaled away from the centre by
    // radius / d. For a quarter circle about (0,0) from (0,10) to (10,0), the chord's middle (5,5)
    // has d = 7.07 and moves to about (7.07,7.07).
    const double radius = std::hypot(double(e.end[a]) - c[a], double(e.end[b]) - c[b]);
    const double d = std::hypot(double(p[a]) - c[a], double(p[b]) - c[b]);
    // A point on the centre itself, such as the middle of a half circle's chord, has no direction
    // to be scaled in. It stays where it is, and the division by zero is avoided.
    if (d <= 0 || radius <= 0)
        return;
    p[a] = static_cast<float>(c[a] + (p[a] - c[a]) * radius / d);
    p[b] = static_cast<float>(c[b] + (p[b] - c[b]) * radius / d);
}

} // namespace

// run, parameters, solid and tool are held by reference and have to outlive this object. The
// observer may be null, so each call to it is guarded.
RunLoop::RunLoop(OptimiserRun& run, ParameterStore& parameters, Op5Sol3& solid, ToolAssembly& tool,
                 double holderSafetyMm, RunObserver* observer) :
    run_(run),
    p_(parameters), solid_(solid), tool_(tool), holderSafetyMm_(holderSafetyMm), observer_(observer),
    comments_(parameters, tool, holderSafetyMm, run.tolerances().workingMm)
{
    workingMm_ = run.tolerances().workingMm;
    smallMm_ = run.tolerances().smallMm;
    cut_.plane = p_.integer("CUT-PLANE");
    cut_.optMode = p_.integer("OPT-MODE");
    cut_.autoClG00 = p_.integer("AUTO-CL-G00");
    cut_.workingMm = workingMm_;
    cut_.smallMm = smallMm_;
    cut_.large = run.tolerances().large;
    // Starts below any real height, so the first height found replaces it. rebuildAssemblies and
    // clearBuffer return it to this value.
    cut_.largestCutHeight = -cut_.large;
    mode_ = p_.integer("MODE");
    // Four bits are kept, because the bits above them in the flags given to CutMove (0x10, 0x20,
    // 0x40, 0x80) carry check switches.
    colour_ = p_.integer("COLOR") & 0x0f;
}

RunLoop::~RunLoop() = default;

// clearance_ and undercut_ are copies derived from tool_, so this has to run again after each
// change of the tool's geometry, as dispatch does on a geometry comment. Otherwise RapidHeight
// would go on measuring the previous tool.
void RunLoop::rebuildAssemblies()
{
    const double xy = p_.real("AUTO-CL-XY");
    clearance_ = tool_;
    clearance_.widenAll(xy);
    haveUndercut_ = p_.given("UNDERCUT_CHECK");
    if (haveUndercut_) {
        undercut_ = tool_;
        // Widening by a negative amount makes the copy thinner than the tool. SimulateMove takes
        // the interference hits from this copy.
        undercut_.widenAll(-p_.real("UNDERCUT_CHECK"));
    }
    cut_.largestCutHeight = -cut_.large;
}

void RunLoop::scanHeader()
{
    const ClHeaderValues header = reader_->headerValues();
    // A negative unit stands for no value and counts as 10. Below 10 the mode records are written
    // in the older form, with subs 1 to 4 and a value; from 10 on the three-digit codes are used.
    clVersion_ = header.unit >= 0 ? header.unit : 10;
    headerSecond_ = header.version;
    if (writer_) {
        writer_->setClVersion(clVersion_);
        writer_->setTolerance(workingMm_);
    }
}

// Uses a reader of its own, so the main reader keeps its place. The verdicts are stored in file
// order and dispatch matches them through holeIndex_. Needs headerSecond_, so scanHeader has to
// come first.
void RunLoop::firstHolePass()
{
    // Every drilling hole is tried with bodies 0 to 2 from 10 above its bottom; a hole that
    // cuts nothing is left out of the output.
    OpsCLR pass(clReaderSettings(p_));
    if (!pass.open(p_.text("INPUT-CL")))
        return;
    // The tool comments ahead of the holes name the tool they are drilled with.
    ToolComments comments(p_, tool_, holderSafetyMm_, workingMm_);
    ClRecord rec;
    while (pass.readRecord(rec) == 1 && holeCuts_.size() < kMaxHoles) {
        if (rec.type() == 610) {
            // Parsing here brings the tool to the geometry valid for the following holes. The
            // lines returned by completeGroups are dropped, because this pass writes nothing.
            const ParsedComment parsed = comments.parse(commentText(rec));
            if (parsed.error != 0)
                failComment(parsed);
            (void)comments.completeGroups();
            continue;
        }
        // Words 3 to 5 hold the hole's bottom, so the record needs six words, 24 bytes.
        if (rec.type() != 630 || rec.word(2) != 101 || rec.bytes.size() < 24)
            continue;
        const double r = tool_.body(0).cornerRadius;
        float bottom[3] = {rec.real(3), rec.real(4), rec.real(5)};
        // With this header value the heights in the file are raised by the corner radius, as
        // dispatch also does for the Z limits.
        if (headerSecond_ == 1)
            bottom[2] = static_cast<float>(bottom[2] + r);
        double sum = 0;
        for (int b = 0; b < 3; ++b) {
            ToolBody& body = tool_.mutableBody(b);
            // Each body sinks the last 10 units, shifted by its own offset on the tool: with the
            // bottom at -20 and an offset of 0 it goes from -10 to -20.
            float from[3] = {bottom[0], bottom[1], static_cast<float>(bottom[2] + 10 + body.axialOffset)};
            float to[3] = {bottom[0], bottom[1], static_cast<float>(bottom[2] + body.axialOffset)};
            double volume = 0, length = 0, engagement[2];
            (void)CutMove(kFlagStartCut, solid_, from, to, body, colour_, p_.real("CUT-TOL"), volume, length,
                          engagement, cut_);
            sum += volume;
        }
        // The verdict rests on the volume of the three bodies together, so a hole in which just
        // one of them removes material is kept.
        holeCuts_.push_back(sum >= smallMm_);
    }
}

void RunLoop::failComment(const ParsedComment& parsed)
{
    run_.failRun(parsed.error, parsed.fault.empty() ? std::string() : p_.text("INPUT-CL") + ": " + parsed.fault);
}

void RunLoop::run()
{
    const std::string& input = p_.text("INPUT-CL");
    // The lines below use reader_ without another test, so they rely on failRun not coming back.
    // The same holds for writer_ further down.
    reader_ = OpenInput(p_, input);
    if (!reader_)
        run_.failRun(5161, input);
    std::error_code ec;
    // An empty file counts as 1, so the percentage never divides by zero. If the size cannot be
    // read, file_size returns the largest value of its type and the progress stays at 0 instead of
    // stopping the run.
    fileSize_ = std::max<std::uintmax_t>(1, std::filesystem::file_size(input, ec));
    if (mode_ != 0) {
        writer_ = OpenOutput(p_);
        if (!writer_)
            run_.failRun(5163, p_.text("OUTPUT-CL"));
    }
    // The order matters: scanHeader passes version and tolerance to the writer, which must
    // therefore exist already, and it sets headerSecond_, which firstHolePass reads.
    scanHeader();
    rebuildAssemblies();
    if (p_.integer("HOLE-MODE") == 1)
        firstHolePass();
    if (writer_) {
        const ClHeaderValues h = reader_->headerValues();
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        writer_->WriteHeader(h.unit, h.version, h.flags, p_.text("OUTPUT-CL"), local);
        ClSettingsBlock block;
        block.banner = kBanner;
        block.linkPath = run_.linkPath();
        block.ap1Len = p_.real("AP1-LEN");
        block.ap1Feed = p_.real("AP1-FEED");
        block.ap2Len = p_.real("AP2-LEN");
        block.ap2Feed = p_.real("AP2-FEED");
        block.escLen = p_.real("ESC-LEN");
        block.escFeed = p_.real("ESC-FEED");
        block.safetyDist = p_.real("SAFETY-DIST");
        block.lineDiv = p_.real("LINE-DIV");
        block.arcTol = p_.real("ARC-TOL");
        block.nocutLen = p_.real("NOCUT-LEN");
        block.cutAp = p_.real("CUT-AP");
        writer_->setSettingsBlock(block);
    }
    // A last digit of 1 means the constant CUT-FEED. It is set before the first move because moves
    // that leave SimulateMove early keep the feed they came with.
    if (p_.integer("FEED-MODE") % 10 == 1)
        feed_ = p_.real("CUT-FEED");
    if (observer_)
        observer_->started(solid_, tool_, p_.integer("ANIM-COLOR"), p_.integer("INCH-MODE"));
    // Noted before settleClear can change CLEAR, because that method treats a value given with the
    // parameters differently from a missing one.
    clearFromFiles_ = p_.given("CLEAR");
    buffer_.reserve(kBufferStep);

    const double lineDiv = p_.real("LINE-DIV");
    ClRecord rec;
    for (;;) {
        const int got = reader_->ReadNextMove(rec, lineDiv);
        const int percent = static_cast<int>(reader_->position() * 100 / fileSize_);
        // The observer hears of whole percent steps, not of each record.
        if (percent != percent_) {
            percent_ = percent;
            if (observer_)
                observer_->progress(percent);
        }
        // The pause is taken between two records, when no move is half simulated. The request is
        // polled every 20 ms, and any other value lets the loop go on.
        while (run_.control() == ControlRequest::Pause)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (got < 0) {
            const std::string& why = reader_->errorDetail();
            run_.failRun(kClRecordError, why.empty() ? input : input + ": " + why);
        }
        // Taken before the end test, so a warning raised by the last read is still reported.
        if (const std::optional<OpsCLR::ArcWarning> arc = reader_->takeArcWarning())
            run_.reportArc(arc->start, arc->centre, arc->end, arc->startRadius, arc->endRadius);
        if (got == 0)
            break;
        dispatch(rec);
    }
    finish();
}

// Does nothing without a writer, so the sequences below can be run in a pure check without testing
// for one at each step.
void RunLoop::write(const ClRecord& r)
{
    if (writer_)
        writer_->WriteRecord(r);
}

// Word 1 counts the bytes that follow it: 4 for the sub code alone, 8 when a value follows.
void RunLoop::writeMode(int sub, int value, bool withValue)
{
    if (withValue)
        write(record({630, 8, sub, value}));
    else
        write(record({630, 4, sub}));
}

void RunLoop::writeFeed(double feed)
{
    write(record({310, 1, bitsOf(static_cast<float>(feed))}));
}

void RunLoop::writeMove(int motion, const float p[3])
{
    ClRecord r = record({200, motion, 0, 0, 0});
    setPointOf(r, p);
    write(r);
}

void RunLoop::writeCompensation(int on, int value)
{
    write(record({410, on, value}));
}

// A positive projection comes from the holder test and is reported at one point, with the tool
// length as text. Other kinds are reported with both ends of the move, and kinds of 0 report
// nothing.
void RunLoop::reportKinds(int kinds, const float a[3], const float b[3], double projection)
{
    if (projection > 0) {
        // Kept for the whole run; writeReport subtracts TOOL-LEN from it again to get the deepest
        // holder interference.
        largestProjection_ = std::max(largestProjection_, projection);
        float at[3] = {0, 0, 0};
        if (writer_)
            writer_->lastPoint(at);
        else
            std::copy(a, a + 3, at);
        // The length is converted for INCH-MODE 2 alone: 50.8 becomes "2.000 inch" there and
        // "50.800 mm" otherwise.
        const bool inch = p_.integer("INCH-MODE") == 2;
        const std::string text = format(" : %s %.3lf %s", messageText(10206).c_str(),
                                        inch ? projection / 25.399986284 : projection, inch ? "inch" : "mm");
        run_.reportInterference(kinds, at, at, text);
        return;
    }
    if (kinds)
        run_.reportInterference(kinds, a, b);
}

void RunLoop::dispatch(ClRecord& rec)
{
    const int type = rec.type();
    // A consumed record is not passed on at the end of this method: it is dropped, replaced by
    // records the sequences write themselves, or already written in its case.
    bool consumed = false;
    switch (type) {
    case 100: {
        // start_ is more than the first position: it is the upper limit of the rapid heights and
        // the place EscapeToStart returns to.
        pointOf(rec, start_);
        std::copy(start_, start_ + 3, position_);
        haveStart_ = true;
        if (headerSecond_ == 1) {
            const double r = tool_.body(0).cornerRadius;
            // The limits move with the heights of this kind of file. A CUT-ZMAX of 20 with a
            // corner radius of 5 becomes 25.
            if (p_.given("CUT-ZMAX"))
                p_.setReal("CUT-ZMAX", p_.real("CUT-ZMAX") + r, false);
            if (p_.given("CUT-ZMIN"))
                p_.setReal("CUT-ZMIN", p_.real("CUT-ZMIN") + r, false);
        }
        break;
    }
    case 200:
    case 210:
    case 211:
        handleMove(rec);
        return;
    case 230:
        // The way home has to come before the end record. EscapeToStart empties the buffer, and
        // clearing inAir_ lets the record through the next test; finalEscape_ keeps finish from
        // going home a second time.
        if (mode_ != 0 && (loopState_ == 1 || loopState_ == 2) && !finalEscape_) {
            EscapeToStart(loopState_ == 1);
            finalEscape_ = true;
            inAir_ = false;
        }
        if (mode_ != 0 && !inAir_) {
            write(rec);
            // Reached with a value when no escape ran just before, since EscapeToStart writes the
            // switch-off itself and sets compensation_ to 0.
            if (compensation_ & 0x0f)
                writeCompensation(0, (compensation_ & 0x0f) - 1);
            compensation_ = 0;
        }
        return;
    case 250: {
        double length = 0, feed = 0, projection = 0;
        int kinds = 0;
        // The cycle is simulated as a rapid to the top height in word 4 and a feed move to the
        // bottom in word 5. With words 1, 2, 4 and 5 at 10, 20, 5 and -15 the tool goes to
        // (10,20,5) and then to (10,20,-15).
        float top[3] = {rec.real(1), rec.real(2), rec.real(4)};
        float bottom[3] = {rec.real(1), rec.real(2), rec.real(5)};
        (void)SimulateMove(0, position_, top, colour_ | (p_.integer("G00-CHECK") ? 0x10 : 0), length, feed, kinds,
                           projection, true);
        (void)SimulateMove(1, top, bottom, colour_, length, feed, kinds, projection, true);
        std::copy(bottom, bottom + 3, position_);
        break;
    }
    case 310:
    case 311: {
        // A 310 record carries a real, a 311 record an integer that is kept with its sign turned,
        // so a 311 value of 5 is stored as -5.
        programmedFeed_ = type == 310 ? rec.real(2) : -static_cast<double>(rec.word(1));
        // In modes 1 to 10 the feed is computed or constant, so the programmed feed is just
        // remembered. In mode 0 and from 11 up it takes effect at once.
        const int fm = p_.integer("FEED-MODE");
        if (fm == 0 || fm >= 11)
            feed_ = programmedFeed_;
        break;
    }
    case 400:
        // Goes home when the tool is already in the air after cutting. With inAir_ cleared, the
        // 400 record itself is then written behind the escape.
        if (rec.word(1) == 0 && mode_ != 0 && !lastMoveCut_ && loopState_ == 1 && !finalEscape_) {
            EscapeToStart(true);
            finalEscape_ = true;
            inAir_ = false;
        }
        break;
    case 410:
        consumed = true;
        if (rec.word(1) == 1) {
            // Bit 0x10 means that switching on is still to be written; the low four bits hold the
            // value plus 1, so 0 can mean none. A value of 2 is stored as 0x13, and 3 - 1 = 2 is
            // written back later.
            compensation_ = 0x10 | ((rec.word(2) + 1) & 0x0f);
            if (observer_)
                observer_->compensation(rec.word(2) + 1);
        } else if (observer_) {
            // Only the observer hears of the switch-off here. compensation_ keeps its value, and
            // the off record is written by the next escape.
            observer_->compensation(0);
        }
        break;
    case 500:
        if (rec.word(1) != 0 && !warned11001_) {
            warned11001_ = true;
            run_.reportWarning(11001, {});
        }
        break;
    case 510:
        run_.reportWarning(11002, {});
        break;
    case 610: {
        const ParsedComment parsed = comments_.parse(commentText(rec));
        if (parsed.error != 0)
            failComment(parsed);
        // A comment without a spindle speed leaves the last known one in force.
        spindle_ = comments_.spindleSpeed() > 0 ? comments_.spindleSpeed() : spindle_;
        const std::vector<std::string> lines = comments_.completeGroups();
        if (parsed.kind == CommentClass::Geometry) {
            rebuildAssemblies();
            if (observer_)
                observer_->toolChanged();
        }
        // While moves are being buffered, comment text is left out of the output, but the parsed
        // values have taken effect above. The completed group lines go ahead of the comment that
        // completed them.
        if (writer_ && !inAir_) {
            for (const std::string& line : lines)
                writer_->WriteComment(line, true);
            if (!parsed.text.empty() && parsed.kind != CommentClass::GeometryDropped &&
                parsed.kind != CommentClass::ValueDropped)
                writer_->WriteComment(parsed.text, true);
        }
        return;
    }
    case 630: {
        const int sub = rec.word(2);
        // The value word exists from four words, 16 bytes, on; a shorter record counts as value 0.
        const int value = rec.bytes.size() >= 16 ? rec.word(3) : 0;
        if (sub == 4 || sub == 600) {
            consumed = true;
            // Any nonzero count makes EscapeToStart end with a 610 mode record in the newer form.
            if (sub == 600 || value == 0)
                ++toolChanges_;
            // The code goes into each buffered or cut move, and writeBuffered writes it from
            // there, which is why the record itself is consumed.
            feedCode_ = value;
        } else if (sub == 3 || sub == 9 || sub == 301 || sub == 302 || sub == 610) {
            consumed = true;
        } else if (sub == 101) {
            consumed = true;
            // A hole is left out when the first pass judged it and found no cut. The index
            // advances for written and skipped holes alike, so the verdicts stay in step with the
            // file.
            const bool cuts = p_.integer("HOLE-MODE") != 1 || holeIndex_ >= holeCuts_.size() || holeCuts_[holeIndex_];
            ++holeIndex_;
            if (cuts && mode_ != 0)
                write(rec);
        } else if (sub >= 0 && sub <= 2) {
            consumed = true;
            if (clVersion_ < 10) {
                // In the older form a sub 1 record with a nonzero value takes the next running
                // number as its clCode_, and a value of 0 keeps the current number. Subs 0 and 2
                // use their value directly.
                if (sub == 1) {
                    if (value != 0)
                        ++runningNumber_;
                    clMode_ = 1;
                    clCode_ = runningNumber_;
                } else {
                    clMode_ = sub;
                    clCode_ = value;
                }
                modeSub_ = sub;
            }
        } else if (sub >= 400 && sub <= 599) {
            // These codes are not consumed: outside an air stretch the record is passed on, and
            // within one the code lives on in the buffered moves.
            clMode_ = 1;
            clCode_ = sub;
            modeSub_ = sub;
        }
        if (sub <= 10 && writer_) {
            if (const std::optional<std::string> line = comments_.taperOriginLine())
                writer_->WriteComment(*line, true);
        }
        break;
    }
    default:
        break;
    }
    if (consumed || mode_ == 0)
        return;
    if (inAir_)
        return; // the buffer keeps moves only
    // Waiting moves come earlier in the file, so they have to be written before this record to
    // keep the order.
    flushBuffer();
    write(rec);
}

void RunLoop::handleMove(ClRecord& rec)
{
    const int type = rec.type();
    // -1 marks an arc throughout the buffer and the searches; straight moves carry their motion
    // word.
    const int motion = type == 200 ? rec.word(1) : -1;
    float to[3];
    pointOf(rec, to);
    float from[3];
    std::copy(position_, position_ + 3, from);
    // The pending switch-on goes out ahead of the first move at the work. In the air it waits for
    // ApproachSequence. Clearing 0x10 afterwards keeps the low bits, which the later switch-off
    // needs.
    if (mode_ != 0 && (loopState_ == 1 || loopState_ == 2) && (compensation_ & 0x10) && !inAir_) {
        writeCompensation(1, (compensation_ & 0x0f) - 1);
        compensation_ &= 0x0f;
    }
    int check = 0;
    bool lifted = false;
    if (type == 200) {
        if (motion == 0 && p_.integer("G00-CHECK") != 0)
            check = 0x10;
        else if (motion == 2 && p_.integer("AP-CHECK") != 0)
            check = 0x80;
        else if (isConnecting(clCode_) && (p_.integer("CONNECT-CLEAR") != 0 || p_.integer("CONNECT-CHECK") != 0)) {
            check = 0x80;
            // Lifting takes effect further down, and only if the connecting move turns out to cut;
            // a free one is buffered like other air moves.
            lifted = p_.integer("CONNECT-CLEAR") != 0 || p_.integer("CONNECT-CHECK") == 3;
        }
    }
    // SimulateMove returns early in several cases without setting the feed, so it starts from the
    // current one.
    double length = 0, feed = feed_, projection = 0;
    int kinds = 0;
    int cuts =
        SimulateMove(type == 200 ? motion : -1, from, to, colour_ | check, length, feed, kinds, projection, false);
    if (observer_)
        observer_->moved(from, to, rec, feed, spindle_, outside_);
    feed_ = feed;
    bool rapidAsFeed = false;
    if (type == 200 && motion == 0) {
        // A rapid that meets stock stays in the output as a feed move when G00-CHECK is 3.
        // Otherwise it counts as air, but its kinds travel with it into the buffer and are still
        // reported.
        if (cuts && p_.integer("G00-CHECK") == 3)
            rapidAsFeed = true;
        else
            cuts = 0;
    }
    std::copy(to, to + 3, position_);
    lastMoveCut_ = cuts;
    if (!cuts) {
        // Feed moves and arcs add up their length. Other motions, such as a rapid, set the total 1
        // above the limit in cutSection instead, so the stretch is considered for rewriting
        // whatever its length: with CUT-AP 5 and NOCUT-LEN 20 this gives 31 against a limit of 30.
        if (type != 200 || motion == 1 || motion > 9)
            airLength_ += length;
        else
            airLength_ = 2 * p_.real("CUT-AP") + p_.real("NOCUT-LEN") + 1;
        // A pure check writes no path, so interference is reported at once and nothing is
        // buffered.
        if (mode_ == 0) {
            reportKinds(kinds, from, to, projection);
            return;
        }
        inAir_ = true;
        bufferMove(rec, motion, from, to, length, kinds, projection);
        return;
    }
    // The length of an approach move already in the input. ApproachSequence takes it off its own
    // approach lengths.
    if (motion == 2)
        available_ = length;
    if (motion == 2 && p_.integer("AP-CHECK") != 0)
        kinds |= 128;
    if (isConnecting(clCode_) && p_.integer("CONNECT-CHECK") != 0)
        kinds |= 16777216;
    if (mode_ == 0) {
        airLength_ = 0;
        reportKinds(kinds, from, to, projection);
        return;
    }
    if (lifted) {
        // A cutting connecting move to be lifted: the tool escapes to a safe height instead.
        if (loopState_ == 1) {
            // Only from state 1 is there a tool at the work to lift. State 2 makes the next
            // cutting move come down through ApproachFrom. In the other states nothing has to be
            // escaped from, and clearing still reports the interference of the waiting moves.
            float next[3] = {to[0], to[1], to[2]};
            EscapeToHeight(next);
            loopState_ = 2;
        } else {
            clearBuffer();
        }
        inAir_ = true;
        return;
    }
    // With nothing buffered the approach leads to where this move starts.
    if (buffer_.empty())
        std::copy(from, from + 3, bufferStart_);
    // Deals with the waiting stretch first, because it needs buffer_, airLength_ and available_ as
    // they stand. The counters are reset afterwards, and this move is written last.
    cutSection(rec, motion, to);
    airLength_ = 0;
    inAir_ = false;
    BufferedMove entry;
    entry.record = rec;
    entry.motion = motion;
    entry.clCode = clCode_;
    entry.modeSub = modeSub_;
    entry.feedCode = feedCode_;
    entry.feed = feed_;
    entry.length = length;
    entry.colour = colour_;
    entry.kinds = kinds;
    // Only the report points are filled in. This entry never enters buffer_, so the searches do
    // not need its start and end.
    std::copy(from, from + 3, entry.where[0]);
    std::copy(to, to + 3, entry.where[1]);
    entry.projection = projection;
    if (rapidAsFeed) {
        writeMode(410);
        writeFeed(p_.real("AP1-FEED") < workingMm_ ? p_.real("AP2-FEED") : p_.real("AP1-FEED"));
        // The motion word changes from 0 to 1, so the output feeds through the stock where the
        // input had a rapid.
        entry.record.setWord(1, 1);
        entry.motion = 1;
    }
    // Kind 1 writes the modes, the colour and, where the mode asks for it, the feed, and reports
    // the interference, but not the record. The record therefore follows separately.
    writeBuffered(1, entry);
    write(entry.record);
    available_ = 0;
}

bool RunLoop::reachesExtent(const float from[3], const float to[3], const ToolBody& body) const
{
    // The simplified test: the body's box along the move against the stock's box.
    const auto& hd = solid_.header;
    // The grid has one point more than it has steps: 101 columns at a pitch of 0.5 reach 50 from
    // the origin. Touching the box sideways counts as reaching it, while in Z the body has to be
    // below the top.
    const double x0 = hd.originX, x1 = hd.originX + (hd.cols - 1) * double(hd.pitchX);
    const double y0 = hd.originY, y1 = hd.originY + (hd.rows - 1) * double(hd.pitchY);
    const double R = body.radius;
    return std::max(from[0], to[0]) + R >= x0 && std::min(from[0], to[0]) - R <= x1 &&
           std::max(from[1], to[1]) + R >= y0 && std::min(from[1], to[1]) - R <= y1 &&
           std::min(from[2], to[2]) - body.cornerRadius < hd.maxZ;
}

int RunLoop::SimulateMove(int kind, const float from[3], const float to[3], int flags, double& outLength,
                          double& outFeed, int& kinds, double& projection, bool reportNow)
{
    // Written as a negated comparison, so a radius that is not a number is refused along with 0
    // and negative ones.
    if (!(tool_.body(0).outerRadius > 0)) {
        // A tool of no size (no diameter and no taper from the parameters or a comment ahead of
        // this move) would cut nothing, and the run would pass for a good one.
        const std::string diameter = p_.given("DIAM") ? format("%g", p_.real("DIAM")) : std::string("not given");
        run_.failRun(5181, run_.linkPath() + ": the tool has no size at the first move: OPT_TOOL_DIAM " + diameter +
                               ", and no taper or \"F DIAM=\" comment gives one");
    }
    outside_ = 0;
    const double w = workingMm_;
    const double zmax = p_.real("CUT-ZMAX"), zmin = p_.real("CUT-ZMIN");
    const bool hasMax = p_.given("CUT-ZMAX"), hasMin = p_.given("CUT-ZMIN");
    const double length = distance(from, to);
    // Both ends have to be above the limit; a move that crosses it is simulated in full. outside_
    // tells the observer on which side the move was left out.
    if (hasMax && from[2] > zmax && to[2] > zmax) {
        outside_ = 1;
        outLength = length;
        return 0;
    }
    // Below the lower limit both ends count as well, but a move with code 401, 410 or 411 that
    // comes down through the limit is also taken as air.
    if ((hasMin && from[2] < zmin && to[2] < zmin) ||
        ((clCode_ == 401 || clCode_ == 410 || clCode_ == 411) && hasMin && from[2] > zmin && to[2] < zmin)) {
        outside_ = -1;
        outLength = length;
        return 0;
    }
    // With a Z limit set, rapid and approach kinds are not simulated in this mode and count as
    // air. CheckDescent switches mode_ to 0 to get past this.
    if (mode_ == 1 && (hasMax || hasMin) && (kind == 0 || kind == 2 || kind == 3)) {
        outLength = length;
        return 0;
    }
    // The box test replaces cutting, so the solid stays as it was loaded; finish writes no solid
    // in this mode.
    if (cut_.optMode == 1) {
        outLength = length;
        if (kind == 0 || kind == 2 || kind == 3)
            return 0;
        return reachesExtent(from, to, tool_.body(0)) ? 1 : 0;
    }

    const int shank = p_.integer("SHANK-CHECK") != 0 ? 32 : 0;
    const int adapt = p_.integer("ADAPT-CHECK") != 0 ? 256 : 0;
    const bool holder = p_.integer("HOLDER-CHECK") != 0;
    const double cutTol = p_.real("CUT-TOL");
    double volume = 0, v = 0, len = length;
    // Values used further on if CutMove leaves them alone.
    double engagement[2] = {0.1, 0.1};
    int hits = 0;

    ToolBody& b0 = tool_.mutableBody(0);
    int f0 = 1 + shank + adapt + (b0.shape == ToolBody::kCone && holder ? 32 : 0);
    // The thinner copy runs first with all check flags and supplies hits and engagement. The real
    // body then removes what is left, with just the low three flag bits and its result dropped, so
    // contact within the undercut amount raises no kind. The two volumes add up to the whole cut.
    if (haveUndercut_) {
        hits |= CutMove(f0, solid_, from, to, undercut_.mutableBody(0), flags, cutTol, v, len, engagement, cut_);
        volume += v;
        double e2[2];
        (void)CutMove(f0, solid_, from, to, b0, flags & 7, cutTol, v, len, e2, cut_);
        volume += v;
    } else {
        hits |= CutMove(f0, solid_, from, to, b0, flags, cutTol, v, len, engagement, cut_);
        volume += v;
    }
    // Translates the hits of the cutting body into report bits. kinds is added to, never cleared
    // here, so a caller can gather the bits of several moves.
    if (hits & kHitTouch)
        kinds |= 16;
    if (hits & kHitFlute)
        kinds |= 32;
    if (hits & kHitJig)
        kinds |= 256;
    if (hits & kHitInsertBody)
        kinds |= 1048576;
    int fPrev = f0;
    for (int index = 1; index <= 2; ++index) {
        ToolBody& b = tool_.mutableBody(index);
        if (!b.present())
            continue;
        // Drops the colour bits, so these two bodies pass on the check flags alone.
        int pass = flags & ~0x0f;
        // Starts with the flags of the body before it, so body 2 takes over what was chosen for
        // body 1 unless its own length puts it into the short case.
        int fb = fPrev;
        if (b.length < w) {
            pass |= 0x40;
            fb = 1 + adapt;
            if (index == 1 && b.shape == ToolBody::kCone) {
                pass |= 0x20;
                fb |= 0x60;
            }
        } else if (index == 1 && b.shape == ToolBody::kCone && (holder || shank)) {
            fb = 33 + adapt;
        }
        fPrev = fb;
        float a[3], c[3];
        // The move is programmed for the tool's reference point; each body is cut along the path
        // shifted to its own place on the tool.
        tool_.offsetAlongAxis(index, cut_.plane, from, to, a, c);
        double l = 0, e[2];
        const int h = CutMove(fb, solid_, a, c, b, pass, cutTol, v, l, e, cut_);
        volume += v;
        if (h && (holder || shank))
            kinds |= 65536;
    }
    if (holder) {
        // One report bit for each of bodies 6 to 16, looked up by index - 6: body 8 gives entry 2,
        // 131072. The volume these bodies return is not added, so the holder never makes a move
        // count as cutting.
        static constexpr int kHolderKind[] = {65536,  131072,  131072,  262144, 262144, 524288,
                                              524288, 2097152, 2097152, 64,     64};
        double deepest = 0;
        for (int index = 6; index <= 16; ++index) {
            ToolBody& b = tool_.mutableBody(index);
            if (!b.present())
                continue;
            float a[3], c[3];
            tool_.offsetAlongAxis(index, cut_.plane, from, to, a, c);
            // The stored depth is the maximum over the run. It is set to 0 to measure this move
            // alone and then merged back: with 3 stored and 1 measured, deepest becomes 1 and the
            // body keeps 3.
            const double before = b.interferenceDepth;
            b.interferenceDepth = 0;
            double l = 0, e[2];
            const int h = CutMove(0, solid_, a, c, b, 0x40, cutTol, v, l, e, cut_);
            if (h) {
                kinds |= kHolderKind[index - 6];
                deepest = std::max(deepest, b.interferenceDepth);
            }
            b.interferenceDepth = std::max(before, b.interferenceDepth);
        }
        if (deepest > 0) {
            // The tool length that would clear the holder: 4 deep with a TOOL-LEN of 60 gives 64.
            // After a report made here both outputs are zeroed, so the caller does not report the
            // same contact again.
            projection = deepest + p_.real("TOOL-LEN");
            if (reportNow || mode_ == 0) {
                reportKinds(kinds, from, to, projection);
                kinds = 0;
                projection = 0;
            }
        }
    }
    outLength = len;
    engagement_[0] = engagement[0];
    engagement_[1] = engagement[1];
    // Rapids keep the feed they came with.
    if (kind != 0) {
        const double xy = std::hypot(double(to[0]) - from[0], double(to[1]) - from[1]);
        outFeed = feedFor(kind, length, xy, volume, engagement, from, to);
    }
    // With this setting mere contact counts as cutting, even if the removed volume is below the
    // threshold.
    if ((hits & kHitTouch) && p_.integer("G00-CHECK") == 3)
        return 1;
    // In this mode each simulated feed move or arc counts as cutting whatever it removes, so only
    // the rapid and approach kinds can be air.
    if (mode_ == 1 && kind != 0 && kind != 2 && kind != 3)
        return 1;
    return volume > smallMm_ ? 1 : 0;
}

double RunLoop::feedFor(int kind, double L, double d, double V, const double engagement[2], const float from[3],
                        const float to[3])
{
    (void)kind;
    const int fm = p_.integer("FEED-MODE");
    double feed = feed_;
    // Modes from 11 up apply the rule of their last digit to codes 550 to 599 and leave other
    // moves at the programmed feed.
    if (fm >= 11 && !(clCode_ >= 550 && clCode_ <= 599))
        return programmedFeed_;
    const double w = workingMm_;
    const double diam = p_.real("DIAM");
    const double r = diam / 2;
    switch (fm % 10) {
    case 1:
        feed = p_.real("CUT-FEED");
        break;
    case 2: {
        if (L <= w)
            break;
        // Removed volume in percent of a full cut. A move with hardly any XY travel is compared
        // with the cylinder it sinks, others with EDGE times diameter times XY length. With EDGE
        // 5, diameter 10 and 20 of travel a full cut is 1000, so a volume of 250 gives 25.
        const double ratio = d < w ? V * 100 / (L * std::numbers::pi * r * r) : V * 100 / (p_.real("EDGE") * d * 2 * r);
        largestRatio_ = std::max(largestRatio_, ratio);
        // Used when the ratio reaches all nine steps. The comparison is strict: with STEP0 10 and
        // STEP1 30, a ratio of 25 takes FEED1 and a ratio of exactly 30 goes on to the next band.
        feed = p_.real("FEED9");
        for (int band = 0; band <= 8; ++band) {
            const std::string step = "STEP" + std::to_string(band);
            // A step left at 0 closes the table: its band takes every larger ratio.
            if (!(p_.real(step) > 0) || ratio < p_.real(step)) {
                feed = p_.real("FEED" + std::to_string(band));
                break;
            }
        }
        break;
    }
    // Lowers the feed as the removed volume grows, with CUT-FEED as the upper limit. If L, edges,
    // rotation and CUT-VOLUME multiply to 3000, a volume of 2 gives 1500, which a CUT-FEED of 1200
    // cuts down to 1200. A volume near 0 takes the limit directly and is not divided by.
    case 3:
        if (V < 1e-6)
            feed = p_.real("CUT-FEED");
        else
            feed = std::min(std::floor(L * p_.integer("NUM-EDGE") * p_.integer("ROTATION") * p_.real("CUT-VOLUME") / V),
                            p_.real("CUT-FEED"));
        break;
    case 4:
        // An engagement value of 0.5 gives 500. Results below 10, such as 5 from 0.005, and moves
        // or tools of no size get the fixed high feed instead.
        feed = 1000 * engagement[0];
        if (L < 1e-6 || diam < 1e-6 || engagement[0] < 1e-6 || feed < 10)
            feed = 180000;
        break;
    case 5: {
        const double F = programmedFeed_;
        const double edges = std::max(1, p_.integer("NUM-EDGE"));
        const double rotation = std::max(1, p_.integer("ROTATION"));
        // The feed per edge and turn, scaled by engagement. Edges and rotation were raised to at
        // least 1 above, so the division cannot fail; at 0.0001 or less the current feed is kept.
        const double f = F * engagement[1] / edges / rotation;
        const double width = diam * engagement[0] / 180 * std::numbers::pi;
        if (f > 0.0001) {
            const double c11 = p_.real("CCM_C11"), c12 = p_.real("CCM_C12"), c1 = p_.real("CCM_C1");
            const double c22 = p_.real("CCM_C22"), c2 = p_.real("CCM_C2"), c0 = p_.real("CCM_C0");
            const double force = p_.real("CCM_FORCE");
            // The force is modelled as a quadratic in the feed per edge, with coefficients that
            // depend on the width. Subtracting CCM_FORCE in k turns the question into finding a
            // root of c11*f*f + s*f + k.
            const double s = c12 * width + c1;
            const double k = c22 * width * width + c2 * width + c0 - force;
            // A negative discriminant means the target force is not reached by any feed; taken as
            // 0 it gives the turning point of the curve.
            const double D = std::max(0.0, s * s - 4 * c11 * k);
            double root;
            if (c11 > 1e-6)
                root = (-s - std::sqrt(D)) / (2 * c11);
            else if (c11 < -1e-6)
                root = (std::sqrt(D) - s) / (2 * c11);
            else
                root = std::fabs(s) > 0 ? -k / s : f;
            const double before = c11 * f * f + s * f + k + force;
            // The feed per edge is proportional to the programmed feed, so the root scales it
            // back: root 0.2 with f 0.1 and F 1000 gives 2000 before the limits. CCM_MINFEED must
            // not be above CCM_MAXFEED, or std::clamp is undefined.
            feed = std::clamp(root * F / f, p_.real("CCM_MINFEED"), p_.real("CCM_MAXFEED"));
            const double g = feed * engagement[1] / edges / rotation;
            const double after = c11 * g * g + s * g + k + force;
            if (V > 0.00001)
                std::printf("%.5f, %.5f, %.5f,%.5lf, %.5lf, %.3f, %.5lf, %.3lf, %.3lf\n", to[0], to[1], to[2], f * 1000,
                            width, feed, V, before, after);
        }
        break;
    }
    default:
        feed = programmedFeed_;
        break;
    }
    if (p_.given("OPT_VARI_OUTER_FEED_FLAG") && p_.integer("OPT_VARI_OUTER_FEED_FLAG") == 1 && p_.given("OUTER-FEED") &&
        p_.real("OUTER-FEED") > 1 && feed > p_.real("OUTER-FEED")) {
        const auto& hd = solid_.header;
        const double x0 = hd.originX, x1 = hd.originX + (hd.cols - 1) * double(hd.pitchX);
        const double y0 = hd.originY, y1 = hd.originY + (hd.rows - 1) * double(hd.pitchY);
        // Near the rim means within one tool radius on either side of the stock box's edge. For
        // stock from 0 to 100 in both directions and a radius of 5, (3,50) is near it and (20,50)
        // is not. Only the two ends of the move are tested, and the outer feed can lower the feed
        // but not raise it.
        auto nearRim = [&](const float q[3]) {
            const bool inBig = q[0] >= x0 - r && q[0] <= x1 + r && q[1] >= y0 - r && q[1] <= y1 + r;
            const bool inSmall = q[0] > x0 + r && q[0] < x1 - r && q[1] > y0 + r && q[1] < y1 - r;
            return inBig && !inSmall;
        };
        if (nearRim(from) || nearRim(to))
            feed = p_.real("OUTER-FEED");
    }
    return feed;
}

// ---------------------------------------------------------------------------------------------
// Move buffer and cut sections

void RunLoop::bufferMove(const ClRecord& rec, int motion, const float from[3], const float to[3], double length,
                         int kinds, double projection)
{
    // Kept for the backward search, which falls back to this point when the stretch is shorter
    // than the approach distance.
    if (buffer_.empty())
        std::copy(from, from + 3, bufferStart_);
    BufferedMove e;
    e.record = rec;
    e.motion = motion;
    e.modeSub = modeSub_;
    e.clCode = clCode_;
    e.feedCode = feedCode_;
    e.feed = feed_;
    e.length = length;
    std::copy(from, from + 3, e.start);
    std::copy(to, to + 3, e.end);
    e.colour = colour_;
    e.kinds = kinds;
    std::copy(from, from + 3, e.where[0]);
    std::copy(to, to + 3, e.where[1]);
    e.projection = projection;
    if (motion == 0 && (clCode_ == 500 || clCode_ == 501)) {
        // Every move since the first such rapid of this stretch is replaced by this one.
        if (rapidSlot_ >= 0) {
            // The new entry takes over the start of the first such rapid, so the path stays
            // connected after the entries from rapidSlot_ on are removed.
            std::copy(buffer_[static_cast<std::size_t>(rapidSlot_)].start,
                      buffer_[static_cast<std::size_t>(rapidSlot_)].start + 3, e.start);
            buffer_.resize(static_cast<std::size_t>(rapidSlot_));
        } else {
            rapidSlot_ = static_cast<int>(buffer_.size());
        }
    }
    // Growing here in fixed steps keeps push_back from allocating, and turns a lack of memory into
    // a run error.
    if (buffer_.size() == buffer_.capacity()) {
        try {
            buffer_.reserve(buffer_.capacity() + kBufferStep);
        } catch (const std::bad_alloc&) {
            run_.failRun(5191, {});
        }
    }
    buffer_.push_back(std::move(e));
    wrapped_ = buffer_.size() > kWrapSize;
}

void RunLoop::clearBuffer()
{
    // A move left out of the output still met the stock: its interference is not dropped.
    for (const BufferedMove& e : buffer_)
        if (!e.reported)
            reportKinds(e.kinds, e.where[0], e.where[1], e.projection);
    buffer_.clear();
    wrapped_ = false;
    rapidSlot_ = -1;
    // The stretch is over, so its approach length and highest cut are forgotten. Methods that
    // still need them for ApproachSequence or RapidHeight have to use them before clearing.
    available_ = 0;
    cut_.largestCutHeight = -cut_.large;
}

void RunLoop::flushBuffer()
{
    // Writing marks each entry as reported, so clearBuffer does not report the same interference
    // again.
    for (const BufferedMove& e : buffer_)
        writeBuffered(0, e);
    clearBuffer();
}

// Kind 0 writes everything, kind 1 all but the move record, kind 2 just the feed code, kind 3 the
// move record alone. Kinds 0 and 1 also report the entry's interference once, through the reported
// mark.
void RunLoop::writeBuffered(int kind, const BufferedMove& e)
{
    if (kind != 3) {
        if (clVersion_ >= 10)
            write(record({630, 12, 600, e.feedCode, bitsOf(static_cast<float>(e.feed))}));
        else
            write(record({630, 8, 4, e.feedCode}));
        if (kind == 2)
            return;
        if (clVersion_ >= 10)
            write(record({630, 4, e.clCode}));
        else
            write(record({630, 8, e.modeSub, e.clCode}));
        write(record({500, 1, e.colour}));
        if (kind == 1 || e.motion != 0) {
            // In mode 1 the constant feed is written by ApproachSequence and not repeated with
            // each move, unless the outer feed can change it along the way.
            const int fm = p_.integer("FEED-MODE");
            const bool periphery = p_.given("OPT_VARI_OUTER_FEED_FLAG") &&
                                   p_.integer("OPT_VARI_OUTER_FEED_FLAG") == 1 && p_.given("OUTER-FEED") &&
                                   p_.real("OUTER-FEED") > 1;
            if (fm == 0 || (fm >= 2 && fm <= 6) || fm >= 11 || periphery)
                writeFeed(e.feed);
        }
        if (!e.reported)
            reportKinds(e.kinds, e.where[0], e.where[1], e.projection);
        e.reported = true;
    }
    if (kind == 0 || kind == 3)
        write(e.record);
}

void RunLoop::writeBufferedPart(const BufferedMove& e, const float upTo[3])
{
    // Works on a copy, so the entry in the buffer keeps its full length. The copy makes the
    // report, and the original is marked afterwards so that clearBuffer does not repeat it.
    BufferedMove part = e;
    setPointOf(part.record, upTo);
    writeBuffered(0, part);
    e.reported = true;
}

bool RunLoop::probeAt(Searched& out, int entry, double fraction)
{
    const BufferedMove& e = buffer_[static_cast<std::size_t>(entry)];
    lerp(e.start, e.end, fraction, out.path);
    // The ends of an arc lie on its circle already; points in between come from the chord and have
    // to be brought back onto it.
    if (fraction > 0 && fraction < 1)
        ontoArc(e, out.path);
    out.entry = entry;
    out.fraction = fraction;
    // path stays on the programmed way, while safe may be moved aside by the probe. On failure out
    // still holds this last attempt, which the searches return with result -1.
    std::copy(out.path, out.path + 3, out.safe);
    const int shift = SafePointProbe(out.safe);
    if (shift < 0)
        return false;
    out.result = shift > 0 ? 1 : 0;
    return true;
}

// Walks forward from the start of the buffer to the place where the tool may leave the path. The
// result is 0 for a point on the path, 1 for one moved aside, -1 when the search ran out, and -2
// when it stopped at the start of a rapid.
RunLoop::Searched RunLoop::FindEscapePoint(double distanceMm)
{
    Searched out;
    if (buffer_.empty()) {
        if (writer_)
            writer_->lastPoint(out.path);
        std::copy(out.path, out.path + 3, out.safe);
        out.result = -1;
        return out;
    }
    const std::size_t limit = wrapped_ ? kSearchSpan : buffer_.size();
    double sum = 0;
    for (std::size_t i = 0; i < limit; ++i) {
        const BufferedMove& e = buffer_[i];
        // Neither an arc nor a feed move, so the tool leaves at the point where this move begins
        // and nothing of the entry is to be written.
        if (e.motion != -1 && e.motion != 1 && e.motion < 10) {
            out.entry = static_cast<int>(i);
            out.fraction = 0;
            std::copy(e.start, e.start + 3, out.path);
            std::copy(e.start, e.start + 3, out.safe);
            out.result = -2;
            return out;
        }
        // With lengths 3 and 10 and a distance of 5, the second entry is reached with 3 already
        // walked, and the fraction is (5 - 3) / 10 = 0.2.
        if (sum + e.length > distanceMm) {
            if (probeAt(out, static_cast<int>(i), e.length > 0 ? (distanceMm - sum) / e.length : 1))
                return out;
            // With no free place there, the ends of this and the following entries are tried in
            // turn, further away from the cut.
            for (std::size_t k = i; k < limit; ++k)
                if (probeAt(out, static_cast<int>(k), 1))
                    return out;
            out.result = -1;
            return out;
        }
        sum += e.length;
    }
    const BufferedMove& last = buffer_[limit - 1];
    out.entry = static_cast<int>(limit - 1);
    out.fraction = 1;
    std::copy(last.end, last.end + 3, out.path);
    std::copy(last.end, last.end + 3, out.safe);
    out.result = -1;
    return out;
}

RunLoop::Searched RunLoop::FindApproachPoint(double distanceMm)
{
    Searched out;
    const std::size_t lowest = wrapped_ ? buffer_.size() - kSearchSpan : 0;
    // The result when the search finds nothing: the start of the stretch, or, if the buffer is
    // wrapped, the end of the lowest entry within the search window.
    auto ranOut = [&]() {
        if (wrapped_) {
            const BufferedMove& e = buffer_[lowest];
            out.entry = static_cast<int>(lowest);
            out.fraction = 1;
            std::copy(e.end, e.end + 3, out.path);
        } else {
            out.entry = 0;
            out.fraction = 0;
            std::copy(bufferStart_, bufferStart_ + 3, out.path);
        }
        std::copy(out.path, out.path + 3, out.safe);
        out.result = -1;
        return out;
    };
    if (buffer_.empty())
        return ranOut();
    const bool skipConnect = p_.integer("AIRCUT-CONN") != 0;
    auto passOver = [&](const BufferedMove& e) {
        // These entries may not hold the approach point, but their length still counts towards the
        // distance.
        return (kBuildYear >= 2003 && e.clCode == 558) || (skipConnect && isConnecting(e.clCode));
    };
    double sum = 0;
    for (std::size_t i = buffer_.size(); i-- > lowest;) {
        const BufferedMove& e = buffer_[i];
        if (e.motion != -1 && e.motion != 1 && e.motion < 10) {
            out.entry = static_cast<int>(i);
            // Fraction 1 with result -1 says that this entry lies wholly before the point;
            // ApproachFrom and RewriteAirStretch leave it out when they write the rest.
            out.fraction = 1;
            std::copy(e.end, e.end + 3, out.path);
            std::copy(e.end, e.end + 3, out.safe);
            out.result = -1;
            return out;
        }
        if (sum + e.length > distanceMm && !passOver(e)) {
            // The distance is measured back from the entry's end: 5 wanted on a last entry 20 long
            // gives 1 - 5 / 20 = 0.75.
            if (probeAt(out, static_cast<int>(i), e.length > 0 ? 1 - (distanceMm - sum) / e.length : 0))
                return out;
            // With no free place there, the starts of this and earlier entries are tried, moving
            // away from the coming cut.
            for (std::size_t k = i + 1; k-- > lowest;)
                if (!passOver(buffer_[k]) && probeAt(out, static_cast<int>(k), 0))
                    return out;
            return ranOut();
        }
        sum += e.length;
    }
    return ranOut();
}

// Returns the index of the first place where tool body 3 is clear of the stock: 0 for the point
// itself, 1 to 8 for a shift by one grid cell, -1 if none is free. The point changes only when a
// place is found. Without SAFETY-DIST, or outside the Z limits, it returns 0 untested.
int RunLoop::SafePointProbe(float point[3])
{
    if (!p_.given("SAFETY-DIST") || (p_.given("CUT-ZMAX") && point[2] > p_.real("CUT-ZMAX")) ||
        (p_.given("CUT-ZMIN") && point[2] < p_.real("CUT-ZMIN")))
        return 0;
    // The point itself comes first, then the four sides, then the diagonals, so a shorter shift is
    // preferred.
    static constexpr int kShifts[9][2] = {{0, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const ToolBody& safety = tool_.body(3);
    const auto& hd = solid_.header;
    for (int k = 0; k < 9; ++k) {
        float q[3] = {static_cast<float>(point[0] + kShifts[k][0] * double(hd.pitchX)),
                      static_cast<float>(point[1] + kShifts[k][1] * double(hd.pitchY)), point[2]};
        const bool touches = cut_.optMode == 1
                                 ? reachesExtent(q, q, safety)
                                 : BodyTouchesStock(solid_, q, safety, p_.real("CUT-TOL"), nullptr, cut_) != 0;
        if (!touches) {
            std::copy(q, q + 3, point);
            return k;
        }
    }
    return -1;
}

double RunLoop::AirLengthBetween(const Searched& e, const Searched& a) const
{
    // The approach point lies before the escape point, so nothing can be saved between them.
    if (a.entry < e.entry)
        return 0;
    if (a.entry == e.entry) {
        const double part = buffer_[static_cast<std::size_t>(a.entry)].length * (a.fraction - e.fraction);
        return std::max(part, 0.0);
    }
    // Needs at least one entry in between. If all of those have code 558 the length counts as 0,
    // and RewriteAirStretch writes the stretch unchanged.
    bool all558 = a.entry - e.entry > 1;
    for (int i = e.entry + 1; i < a.entry; ++i)
        all558 = all558 && buffer_[static_cast<std::size_t>(i)].clCode == 558;
    if (kBuildYear >= 2003 && all558)
        return 0;
    // The rest of the escape entry plus the part of the approach entry, then the whole entries
    // between. Lengths 10 at 0.4 and 20 at 0.75 with 30 in between give 6 + 15 + 30 = 51.
    double sum = buffer_[static_cast<std::size_t>(e.entry)].length * (1 - e.fraction) +
                 buffer_[static_cast<std::size_t>(a.entry)].length * a.fraction;
    for (int i = e.entry + 1; i < a.entry; ++i) {
        // A rapid in between always passes the NOCUT-LEN test, whatever the real length.
        if (buffer_[static_cast<std::size_t>(i)].motion == 0)
            return p_.real("NOCUT-LEN") + 1;
        sum += buffer_[static_cast<std::size_t>(i)].length;
    }
    return sum;
}

void RunLoop::cutSection(const ClRecord& rec, int motion, const float to[3])
{
    (void)rec;
    (void)motion;
    (void)to;
    if (loopState_ == 0 || loopState_ == 2) {
        float at[3];
        // at receives the approach point found before the buffer was cleared, so that the descent
        // to it can be checked afterwards.
        ApproachFrom(loopState_ == 0, at);
        (void)CheckDescent(at);
        loopState_ = 1;
        return;
    }
    if (airLength_ > 2 * p_.real("CUT-AP") + p_.real("NOCUT-LEN")) {
        // Searched here because RewriteAirStretch empties the buffer, and the descent is checked
        // after it.
        const Searched a = FindApproachPoint(p_.real("CUT-AP"));
        (void)RewriteAirStretch();
        (void)CheckDescent(a.safe);
    } else {
        flushBuffer();
    }
}

void RunLoop::ApproachFrom(bool fromStart, float at[3])
{
    const Searched a = FindApproachPoint(p_.real("CUT-AP"));
    std::copy(a.safe, a.safe + 3, at);
    const bool haveEntry = !buffer_.empty();
    if (haveEntry) {
        const BufferedMove& entry = buffer_[static_cast<std::size_t>(std::max(a.entry, 0))];
        // A feed code that belongs to the coming moves has to stand before the approach written
        // for them.
        if (entry.feedCode > 0 && (fromStart || a.shifted()))
            writeBuffered(2, entry);
    }
    if (fromStart && p_.integer("G00-CHECK") != 0) {
        // Mode -1 measures the stock under the unwidened tool. If that is higher than the start
        // height, the first rapid would run through stock, which is reported as kind 16.
        double needed = 0;
        (void)RapidHeight(-1, start_, a.safe, needed);
        if (needed > start_[2]) {
            const int before = run_.status();
            (void)before;
            run_.reportInterference(16, start_, a.safe);
        }
    }
    float position[3];
    if (writer_)
        writer_->lastPoint(position);
    else
        std::copy(position_, position_ + 3, position);
    // Type 12 marks the first approach, which comes from the start height; after a lift the height
    // of the last written point counts. available_ is still valid because the buffer is cleared
    // later.
    ApproachSequence(fromStart ? 12 : 1, fromStart ? start_[2] : position[2], a.safe, available_);
    if (a.shifted()) {
        if (clVersion_ >= 10)
            writeMode(420);
        // The descent went to the shifted place, so the tool is led back to the programmed path
        // before the buffered moves go on.
        writeMove(1, a.path);
    }
    // Records hold just an end point, so the entry with the approach point is written whole and
    // continues from there to its end. An entry that ends at the point itself is left out.
    if (haveEntry)
        for (std::size_t i = static_cast<std::size_t>(std::max(a.entry, 0)); i < buffer_.size(); ++i)
            if (!(a.result == -1 && a.fraction == 1 && static_cast<int>(i) == a.entry))
                writeBuffered(0, buffer_[i]);
    clearBuffer();
}

double RunLoop::RewriteAirStretch()
{
    Searched e = FindEscapePoint(p_.real("CUT-AP"));
    Searched a = FindApproachPoint(p_.real("CUT-AP"));
    const double w = workingMm_;
    double xy = std::fabs(e.safe[0] - a.safe[0]) + std::fabs(e.safe[1] - a.safe[1]);
    // Escape and approach are practically at the same place. The sideways shifts are undone and no
    // rapid is written: the path runs to e.path and goes on from a, leaving out the loop in
    // between.
    if (xy < 1.1 * w) {
        if (e.shifted()) {
            std::copy(e.path, e.path + 3, e.safe);
            e.result = 0;
        }
        if (a.shifted()) {
            std::copy(a.path, a.path + 3, a.safe);
            a.result = 0;
        }
        xy = 0;
    }
    // With AIRCUT-CONN set, a stretch made up of connecting moves from end to end is left as it
    // is.
    bool allConnecting = p_.integer("AIRCUT-CONN") != 0 && e.entry >= 0 && a.entry >= e.entry;
    for (int i = std::max(e.entry, 0); allConnecting && i <= a.entry; ++i)
        allConnecting = isConnecting(buffer_[static_cast<std::size_t>(i)].clCode);
    // Nothing to gain, or nothing that may be shortened: the moves go out unchanged.
    if (e.entry < 0 || a.entry < 0 || allConnecting || AirLengthBetween(e, a) <= p_.real("NOCUT-LEN")) {
        flushBuffer();
        return p_.real("CLEAR");
    }
    for (int i = 0; i < e.entry; ++i)
        writeBuffered(0, buffer_[static_cast<std::size_t>(i)]);
    // The entry is cut off at the escape point. With result -2 that point is the entry's start, so
    // nothing of it is written.
    if (e.result != -2)
        writeBufferedPart(buffer_[static_cast<std::size_t>(e.entry)], e.path);
    double Z = p_.real("CLEAR");
    if (xy > w) {
        if (e.shifted()) {
            if (clVersion_ >= 10)
                writeMode(470);
            writeMove(1, e.safe);
        }
        const BufferedMove& ea = buffer_[static_cast<std::size_t>(e.entry)];
        const BufferedMove& aa = buffer_[static_cast<std::size_t>(a.entry)];
        // 10 is set when the cutting length since the last block exceeds LIFE times 1000, and 1 is
        // added when the feed code changes, giving 0, 1, 10 or 11. From 10 up RapidHeight answers
        // with the start height.
        int block = 0;
        if (p_.real("LIFE") > 0 && writer_ && p_.real("LIFE") * 1000 < writer_->cutSinceLastBlock())
            block = 10;
        if (ea.feedCode != aa.feedCode)
            block += 1;
        double needed = 0;
        Z = RapidHeight(block, e.safe, a.safe, needed);
        if (p_.integer("G00-CHECK") != 0) {
            double own = 0;
            (void)RapidHeight(-1, e.safe, a.safe, own);
            // Compares the height the bare tool needs with the one chosen, which CLEAR or the
            // start height may have limited.
            if (own > Z)
                run_.reportInterference(16, e.safe, a.safe);
        }
        if (p_.integer("AP-CHECK") != 0) {
            if (CheckDescent(a.safe)) {
                const float top[3] = {a.safe[0], a.safe[1], static_cast<float>(Z)};
                run_.reportInterference(128, top, a.safe);
            }
        }
        EscapeSequence(Z, e.safe, compensation_ & 0x0f);
        // The escape has written the switch-off, so the value is dropped. One still waiting to be
        // switched on is kept for ApproachSequence.
        compensation_ = compensation_ & 0x10 ? compensation_ : 0;
        if (block >= 10) {
            // The machine block is written from the start point. writer_ exists here, because
            // block reaches 10 only with one.
            writeMove(0, start_);
            float here[3];
            writer_->lastPoint(here);
            writer_->WriteMachineBlock(e.safe, start_, p_.real("LIFE"), spindle_, feed_);
        }
        if (ea.feedCode != aa.feedCode)
            write(record({630, 12, 600, aa.feedCode, bitsOf(static_cast<float>(aa.feed))}));
        ApproachSequence(block, Z, a.safe, available_);
        if (a.shifted()) {
            if (clVersion_ >= 10)
                writeMode(420);
            writeMove(1, a.path);
        }
    }
    for (std::size_t i = static_cast<std::size_t>(a.entry); i < buffer_.size(); ++i)
        if (!(a.result == -1 && a.fraction == 1 && static_cast<int>(i) == a.entry))
            writeBuffered(0, buffer_[i]);
    clearBuffer();
    return Z;
}

// With withBuffer set the tool still has to leave the work along the waiting moves; without it the
// tool was lifted before, and at most a rise to the start height is missing.
void RunLoop::EscapeToStart(bool withBuffer)
{
    if (!writer_)
        return;
    float position[3];
    if (withBuffer && !buffer_.empty()) {
        const Searched e = FindEscapePoint(p_.real("CUT-AP"));
        for (int i = 0; i < e.entry; ++i)
            writeBuffered(0, buffer_[static_cast<std::size_t>(i)]);
        if (e.result != -2)
            writeBufferedPart(buffer_[static_cast<std::size_t>(e.entry)], e.path);
        // A shift that amounts to no more than rounding would give a move of no length.
        const double apart =
            std::fabs(e.safe[0] - e.path[0]) + std::fabs(e.safe[1] - e.path[1]) + std::fabs(e.safe[2] - e.path[2]);
        if (e.shifted() && apart > 0.0001)
            writeMove(1, e.safe);
        clearBuffer();
        // Read after the moves above, since the escape has to rise from the point the output
        // really ended at.
        writer_->lastPoint(position);
        EscapeSequence(start_[2], position, compensation_ & 0x0f);
    } else if (withBuffer) {
        writer_->lastPoint(position);
        EscapeSequence(start_[2], position, compensation_ & 0x0f);
    } else {
        writer_->lastPoint(position);
        if (std::fabs(position[2] - start_[2]) > workingMm_) {
            if (clVersion_ >= 10)
                writeMode(451);
            else
                writeMode(2, 2, true);
            const float up[3] = {position[0], position[1], start_[2]};
            writeMove(0, up);
        }
    }
    compensation_ = 0;
    if (clVersion_ >= 10)
        writeMode(450);
    else
        writeMode(2, 2, true);
    writeMove(0, start_);
    // Closes the path with the mode record 610 if the input held a tool change.
    if (toolChanges_ > 0 && clVersion_ >= 10)
        writeMode(610);
}

// Leads the tool up and over to next, whose height is replaced by the rapid height found. The next
// cutting move then comes down from there through ApproachFrom.
void RunLoop::EscapeToHeight(float next[3])
{
    const Searched e = FindEscapePoint(p_.real("CUT-AP"));
    if (!buffer_.empty()) {
        for (int i = 0; i < e.entry; ++i)
            writeBuffered(0, buffer_[static_cast<std::size_t>(i)]);
        if (e.result != -2) {
            const BufferedMove& entry = buffer_[static_cast<std::size_t>(e.entry)];
            if (e.shifted()) {
                writeBufferedPart(entry, e.path);
                writeMove(1, e.safe);
            } else {
                // The tool stays on its path, so the shortened record alone is written. Kind 3
                // reports nothing; clearBuffer does that below.
                BufferedMove part = entry;
                setPointOf(part.record, e.path);
                writeBuffered(3, part);
            }
        }
    }
    double needed = 0;
    // Has to come before clearBuffer, which resets the highest cut that RapidHeight takes into
    // account.
    const double Z = RapidHeight(0, e.safe, next, needed);
    EscapeSequence(Z, e.safe, compensation_ & 0x0f);
    next[2] = static_cast<float>(Z);
    writeMode(500);
    writeMove(0, next);
    clearBuffer();
}

void RunLoop::ApproachSequence(int type, double H, const float T[3], double g)
{
    const double w = workingMm_;
    double a1 = p_.real("AP1-LEN"), a2 = p_.real("AP2-LEN");
    // An approach already in the input shortens the first stage and then the second. With lengths
    // 10 and 5, g = 4 leaves 6 and 5, and g = 12 leaves 0 and 3.
    if (g > 0) {
        if (g <= a1) {
            a1 -= g;
        } else {
            a2 = std::max(0.0, a2 - (g - a1));
            a1 = 0;
        }
    }
    float P[3] = {0, 0, 0};
    if (writer_)
        writer_->lastPoint(P);
    const bool g01 = p_.integer("G00-G01-MODE") != 0;
    // Sideways rapids up to this distance are written as feed moves at G00-G01-FEED when the mode
    // allows it; the first approach, type 12, stays a rapid.
    const bool conv = g01 && std::hypot(double(T[0]) - P[0], double(T[1]) - P[1]) <= p_.real("G00-G01-DXY");
    if (clVersion_ < 10) {
        writeMode(2, 2, true);
        if (type == 1 || type == 11 || type == 12)
            writeMode(4, 0, true);
    } else {
        writeMode(type == 12 ? 400 : conv ? 521 : 500);
    }
    // Sideways at the height the tool already has; the descent begins above the target.
    const float over[3] = {T[0], T[1], P[2]};
    if (type != 12 && conv) {
        writeFeed(p_.real("G00-G01-FEED"));
        writeMove(1, over);
    } else {
        writeMove(0, over);
    }
    const bool flag1 = p_.integer("AP1-FLAG") != 0, flag2 = p_.integer("AP2-FLAG") != 0;
    // The height where the rapid descent ends and the approach feeds take over: a target at 0 with
    // stages of 10 and 5 gives 15.
    double u = T[2];
    if (flag1)
        u += a1;
    if (flag2)
        u += a2;
    const bool conv2 = g01 && std::fabs(u - H) <= p_.real("G00-G01-DZ");
    if (clVersion_ >= 10) {
        if (conv2) {
            writeMode(410);
            writeFeed(p_.real("G00-G01-FEED"));
        } else {
            writeMode(401);
        }
    }
    if (P[2] > u) {
        const float down[3] = {T[0], T[1], static_cast<float>(u)};
        writeMove(conv2 ? 1 : 0, down);
    }
    // Switched on after the rapid descent and ahead of the approach feeds.
    if (compensation_ & 0x10) {
        writeCompensation(1, (compensation_ & 0x0f) - 1);
        compensation_ &= 0x0f;
    }
    if (a1 > w && p_.given("AP1-FEED") && flag1) {
        const float to[3] = {T[0], T[1], static_cast<float>(T[2] + (flag2 ? a2 : 0))};
        if (clVersion_ >= 10)
            writeMode(410);
        writeFeed(p_.real("AP1-FEED"));
        // If the tool is already at or below the end of the first stage, a move there would lead
        // upwards, so it is left out.
        if (P[2] > to[2])
            writeMove(1, to);
    }
    if (a2 > w && p_.given("AP2-FEED") && flag2) {
        if (clVersion_ >= 10)
            writeMode(411);
        writeFeed(p_.real("AP2-FEED"));
        writeMove(1, T);
    }
    // The approach feeds have replaced the constant feed, and writeBuffered does not write it in
    // this mode, so it is restored here.
    if (p_.integer("FEED-MODE") % 10 == 1 && p_.given("CUT-FEED"))
        writeFeed(p_.real("CUT-FEED"));
    if (clVersion_ < 10)
        writeMode(3, 0, true);
    else
        writeMode(550);
}

void RunLoop::EscapeSequence(double H, const float S[3], int c)
{
    const double w = workingMm_;
    if (clVersion_ < 10) {
        writeMode(3, 1, true);
        writeMode(2, 1, true);
    } else {
        writeMode(460);
    }
    const bool escFlag = p_.integer("ESC_FLAG") != 0;
    const double escLen = p_.real("ESC-LEN");
    // The first rise is made at feed and ends at H at the latest, so a long ESC-LEN does not go
    // beyond the rapid height.
    if (escLen > w && p_.given("ESC-FEED") && escFlag) {
        writeFeed(p_.real("ESC-FEED"));
        const float up[3] = {S[0], S[1], static_cast<float>(std::min(S[2] + escLen, H))};
        writeMove(1, up);
    }
    // c holds the value plus 1. Switching off comes after the rise at feed and before the move up
    // to H.
    if (c != 0)
        writeCompensation(0, c - 1);
    const double from = S[2] + (escFlag ? escLen : 0);
    const bool conv = p_.integer("G00-G01-MODE") != 0 && std::fabs(from - H) <= p_.real("G00-G01-DZ");
    const float top[3] = {S[0], S[1], static_cast<float>(H)};
    if (clVersion_ >= 10) {
        if (!conv) {
            writeMode(451);
            writeMove(0, top);
        } else {
            writeMode(460);
            writeFeed(p_.real("G00-G01-FEED"));
            writeMove(1, top);
        }
    } else {
        writeMove(conv ? 1 : 0, top);
    }
}

// Runs once, at the first rapid height or at the end of the run, and needs start_. A CLEAR given
// with the parameters is raised by the corner radius, so 50 with a radius of 3 becomes 53; a
// missing one becomes the start height.
void RunLoop::settleClear()
{
    if (clearSettled_)
        return;
    clearSettled_ = true;
    if (clearFromFiles_)
        p_.setReal("CLEAR", p_.real("CLEAR") + tool_.body(0).cornerRadius, false);
    else if (!p_.given("CLEAR"))
        p_.setReal("CLEAR", start_[2], false);
}

// Height for a rapid from P to Q. Mode -1 measures the bare tool and other modes the widened copy;
// from 10 up the start height is returned. needed receives the bare stock height without the
// AUTO-CL-Z allowance in every mode.
double RunLoop::RapidHeight(int mode, const float P[3], const float Q[3], double& needed)
{
    settleClear();
    const double w = workingMm_;
    const double zUp = p_.real("AUTO-CL-Z");
    ToolAssembly& assembly = mode == -1 ? tool_ : clearance_;
    double highest = kNoHeight;
    for (int index : {0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
        const ToolBody& b = assembly.body(index);
        if (!b.present())
            continue;
        float a[3], c[3];
        assembly.offsetAlongAxis(index, cut_.plane, P, Q, a, c);
        // Taking off the body's offset turns a height for the body into one for the tool's
        // reference point, so the maximum is comparable across bodies.
        highest = std::max(highest, StockHeightUnderMove(solid_, a, c, b, cut_) + zUp - b.axialOffset);
    }
    needed = highest - zUp;
    if (mode >= 10)
        return start_[2];
    if (p_.integer("AUTO-CLEAR") == 0)
        return std::min<double>(start_[2], p_.real("CLEAR"));
    double e = std::max(highest, cut_.largestCutHeight);
    // No stock height was found, so the tool goes up to the start height.
    if (e <= kNoHeight)
        e = start_[2];
    if (p_.real("RADIUS") > w)
        e += p_.real("RADIUS");
    double escape = P[2];
    if (p_.real("ESC-LEN") > w && p_.given("ESC-FEED"))
        escape += p_.real("ESC-LEN");
    double approach = Q[2];
    if (p_.real("AP1-LEN") > w && p_.given("AP1-FEED"))
        approach += p_.real("AP1-LEN");
    if (p_.real("AP2-LEN") > w && p_.given("AP2-FEED"))
        approach += p_.real("AP2-LEN");
    // The height has to lie above the end of the escape and the beginning of the approach too, and
    // never above the start. With e 30, an escape top of 15, an approach top of 33 and the start
    // at 100 the result is 33.
    return std::min<double>(start_[2], std::max({e, escape, approach}));
}

bool RunLoop::CheckDescent(const float point[3])
{
    const float above[3] = {point[0], point[1], static_cast<float>(point[2] + 1)};
    float saved[3];
    std::copy(position_, position_ + 3, saved);
    const int savedMode = mode_;
    // In mode 1 SimulateMove may pass over an approach move without testing it, or count it by
    // kind. Mode 0 makes it look at the stock, and the old mode is restored below. feed is a local
    // copy, so feed_ does not change.
    mode_ = 0;
    double length = 0, feed = feed_, projection = 0;
    int kinds = 0;
    const int cuts = SimulateMove(2, above, point, colour_, length, feed, kinds, projection, true);
    // Reports what is left: SimulateMove has zeroed kinds if it already reported a holder contact.
    reportKinds(kinds, above, point, projection);
    mode_ = savedMode;
    std::copy(saved, saved + 3, position_);
    return cuts != 0;
}

// ---------------------------------------------------------------------------------------------
// End of the run

namespace {

// The run's two outputs, the optimised CL file and the cut solid, belong together: each is
// written beside its name first, and only once both are whole do they replace what stood under
// their names, as one set (platform::FileSetReplacement), so a full disk or a failed run leaves
// the earlier pair as it was and a kill between the two renames is completed by the next run.
// What was written beside goes away on every way out.
class OutputPair {
public:
    // A pair a killed run left half in place was completed as the run began
    // (FileSetReplacement::completeInterruptedSets in OptimiserRun::start).

    /// The name to write `path` under until `putInPlace`: a file of this run's own beside it.
    std::string beside(const std::string& path, int failureCode)
    {
        std::string error;
        const std::filesystem::path name = outputs_.add(path, kSuffix, error);
        // The failure code is kept with the path so that putInPlace can tell which output went
        // wrong.
        codes_.emplace_back(path, failureCode);
        return name.string();
    }

    /// Renames every output over its name, as one; the code and the reason of a failure.
    std::pair<int, std::string> putInPlace()
    {
        std::string error;
        if (outputs_.commit(error))
            return {0, {}};
        // The output at fault is recognised by its path within the error text. If none is named
        // there, the first output's code is used.
        for (const auto& [path, code] : codes_) {
            if (error.find(path) != std::string::npos)
                return {code, error};
        }
        return {codes_.empty() ? 0 : codes_.front().second, error};
    }

private:
    static constexpr const char* kSuffix = ".writing";
    platform::FileSetReplacement outputs_;
    std::vector<std::pair<std::string, int>> codes_;
};

} // namespace

void RunLoop::finish()
{
    OutputPair outputs;
    if (observer_)
        observer_->progress(100);
    if (mode_ != 0 && writer_) {
        // An input that ended without a 230 or 400 record that led home still gets its way back to
        // the start.
        if (loopState_ == 1 && !finalEscape_) {
            EscapeToStart(true);
            finalEscape_ = true;
        }
        // CLEAR may not have been settled if no rapid height was ever needed, and the summary
        // below writes it.
        settleClear();
        // Moves still waiting after the last cut are dropped from the output, but their
        // interference is reported.
        clearBuffer();
        writer_->WriteFinal();
        writer_->WriteSummary(start_[2], p_.real("CLEAR"), tool_.body(0).cornerRadius);
        if (!writer_->save(outputs.beside(p_.text("OUTPUT-CL"), 5163)))
            run_.failRun(5163, p_.text("OUTPUT-CL"));
    }
    // Solid comments.
    auto setComment = [&](int index, const std::string& text) {
        auto& rest = solid_.header.rest;
        // The comments lie in slots of 64 bytes. The slot is zeroed and at most 63 characters are
        // copied, so a closing zero remains.
        const std::size_t at = static_cast<std::size_t>(index) * 64;
        std::fill(rest.begin() + static_cast<std::ptrdiff_t>(at), rest.begin() + static_cast<std::ptrdiff_t>(at + 64),
                  0);
        const std::size_t n = std::min<std::size_t>(text.size(), 63);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n),
                  rest.begin() + static_cast<std::ptrdiff_t>(at));
    };
    auto strip = [](std::string text, std::string_view prefix) {
        if (text.starts_with(prefix))
            text.erase(0, prefix.size());
        return text;
    };
    if (p_.given("SOLID-COMMENT"))
        setComment(0, p_.text("SOLID-COMMENT"));
    setComment(1, strip(p_.text("INPUT-SOLID"), "/mnt0/solid/") + "  " +
                      strip(p_.text("INPUT-CL"), "/mnt0/cam-cl/clf/") + "  " +
                      strip(run_.linkPath(), "/mnt/cam.prog/NCE/"));
    if (cut_.optMode == 0 && p_.given("OUTPUT-SOLID")) {
        solid_.UpdateZRange();
        // With this status the upper four bits of each code byte are cleared before the solid is
        // written; the low four, the width of the colour, are kept.
        if (run_.status() == 3)
            for (std::uint8_t& flag : solid_.code)
                flag &= 0x0f;
        if (solid_.WriteSolidFile(outputs.beside(p_.text("OUTPUT-SOLID"), 5153)) != 1)
            run_.failRun(5153, p_.text("OUTPUT-SOLID"));
    }
    writeReport();
    if (mode_ == 0 && p_.given("OUTPUT-CL")) {
        OpsCLR again(clReaderSettings(p_));
        OpsCLW copy(cut_.plane, clReaderSettings(p_).origin);
        if (again.open(p_.text("INPUT-CL"))) {
            // The input is read a second time from its beginning, so it gets a parser without the
            // state gathered during the run.
            ToolComments fresh(p_, tool_, holderSafetyMm_, workingMm_);
            const int code = copy.CopyInputToOutput(again, fresh);
            if (code != 0)
                run_.failRun(code, p_.text("INPUT-CL"));
            if (!copy.save(outputs.beside(p_.text("OUTPUT-CL"), 5163)))
                run_.failRun(5163, p_.text("OUTPUT-CL"));
        }
        // Set before the parameters are handed to the post-steps.
        p_.setInteger("MODE", 1, false);
    }
    // The auxiliary programs read the output CL file under its own name.
    if (const auto [code, fault] = outputs.putInPlace(); code != 0)
        run_.failRun(code, fault);
    PostSteps steps(p_, run_.registry());
    // The outputs are already under their names here, so a failing post-step fails the run but
    // does not take them back.
    const int post = steps.run();
    if (post != 0)
        run_.failRun(post, {});
}

void RunLoop::writeNecessaryLength(double lengthMm)
{
    // Beside the list file, under its name with ".ls2": never over a file the run reads or
    // writes, and never through a link planted under the name.
    std::filesystem::path ls2 = p_.text("OUTPUT-LIST");
    // An OUTPUT-LIST of job.lst gives job.ls2.
    ls2.replace_extension(".ls2");
    if (const std::string fault = platform::outputFileFault(ls2); !fault.empty())
        run_.failRun(311, platform::fileFaultMessage("the projection file", ls2, fault));
    if (const std::string other = run_.fileOfTheRun(ls2.string()); !other.empty())
        run_.failRun(311, "the projection file \"" + ls2.string() + "\" is " + other);
    const std::string text = format("NECESSARY_LENGTH %.8lf\n", lengthMm);
    if (!platform::replaceFile(ls2, text.data(), text.size(), ".part"))
        run_.failRun(311, ls2.string());
}

void RunLoop::writeReport()
{
    const bool inch = p_.integer("INCH-MODE") != 0;
    const char* unit = inch ? "inch" : "mm";
    static constexpr struct {
        const char* key;
        int label;
    } kChecks[] = {{"G00-CHECK", 10001},    {"AP-CHECK", 10004},    {"SHANK-CHECK", 10017},
                   {"HOLDER-CHECK", 10003}, {"ADAPT-CHECK", 10005}, {"CONNECT-CHECK", 10041}};
    bool anyCheck = false;
    for (const auto& c : kChecks)
        anyCheck = anyCheck || p_.integer(c.key) != 0;
    // With status 3 the active checks are listed by name; the detailed holder lengths below are
    // left to the other states.
    if (run_.status() == 3 && anyCheck) {
        std::string line = messageText(10301);
        for (const auto& c : kChecks)
            if (p_.integer(c.key) != 0)
                line += "  " + messageText(c.label);
        run_.listPrint(line + "\n");
    }
    if (p_.integer("HOLDER-CHECK") != 0 && run_.status() != 3) {
        // One label for each of the bodies 6 to 16, in the order of k.
        static constexpr int kLabels[] = {10006, 10013, 10007, 10014, 10008, 10015, 10009, 10019, 10018, 10016, 10003};
        const double toolLen = p_.real("TOOL-LEN");
        // Takes TOOL-LEN out of the projection again: 64 with a length of 60 leaves 4. Without any
        // holder contact it is negative, which keeps the holder lines below from being printed.
        const double u = largestProjection_ - toolLen;
        double e = u;
        bool anyLine = false;
        bool shankLine = false;
        const ToolBody& b0 = tool_.body(0);
        for (int k = 0; k < 11; ++k) {
            const ToolBody& b = tool_.body(6 + k);
            if (!b.present())
                continue;
            double value = b.engagedHeight;
            if (k == 0) {
                // For a conical cutting body the part engaged beyond its own length counts as
                // shank: engaged 34 on a length of 30 gives 4. Bodies 1 and 2 belong to the same
                // line.
                if (b0.shape == ToolBody::kCone && b0.engagedHeight > b0.length)
                    value = b0.engagedHeight - b0.length;
                value = std::max({value, tool_.body(1).engagedHeight, tool_.body(2).engagedHeight});
            } else {
                value = std::min(value, u);
            }
            if (value > 1e-7) {
                run_.listPrint(format("%s (%s) %.3lf %s\n", messageText(10102).c_str(), messageText(kLabels[k]).c_str(),
                                      value, unit));
                e = std::max(e, value);
                anyLine = true;
                shankLine = shankLine || k == 0;
            }
        }
        if (anyLine) {
            run_.listPrint("--------------------------------\n");
            run_.listPrint(
                format("%s (%s) %.3lf %s\n", messageText(10102).c_str(), messageText(10103).c_str(), e, unit));
            // A shank contact gets a message instead of a length, and no length file is written.
            if (shankLine) {
                run_.listPrint(messageText(10205) + "\n");
            } else {
                // Adding half of the last printed digit rounds the length up: 64.12 mm becomes
                // 64.17 and prints as 64.2. The file gets the unrounded 64.12.
                run_.listPrint(format(inch ? "%s %.3lf %s %s\n\n" : "%s %.1lf %s %s\n\n", messageText(10201).c_str(),
                                      e + toolLen + (inch ? 0.0005 : 0.05), unit, messageText(10202).c_str()));
                if (p_.given("OUTPUT-LIST"))
                    writeNecessaryLength(e + toolLen);
            }
        } else {
            const double depth = run_.status() == 3 ? 0 : cut_.assemblyInterference;
            if (depth > 1e-7 && e > 1e-7)
                run_.listPrint(format(inch ? "%s %.5lf inch\n" : "%s %.5lf mm\n", messageText(10102).c_str(), depth));
        }
    }
    if (p_.integer("SHANK-CHECK") != 0)
        run_.listPrint(format("%s %.3lf %s\n", messageText(10101).c_str(), tool_.body(0).engagedHeight, unit));
}

} // namespace tavdiravu
