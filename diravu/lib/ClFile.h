// The optimiser's side of the CL file: the reader that hands the input's records to the run loop
// (points moved into the cutting plane, long moves, arcs, splines and drilling cycles broken into
// pieces) and the writer of the output file in the same record format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavdiravu {

/// Error code of a CL record that is malformed, truncated or of an unknown type.
inline constexpr int kClRecordError = 11101;

/// One CL record as it stands in the file: the type word and its payload, little-endian.
struct ClRecord {
    std::vector<std::uint8_t> bytes;

    [[nodiscard]] std::int32_t type() const;
    void setType(std::int32_t type);
    [[nodiscard]] std::int32_t word(std::size_t index) const;
    void setWord(std::size_t index, std::int32_t value);
    [[nodiscard]] float real(std::size_t index) const;
    void setReal(std::size_t index, float value);
};

/// Settings of the input side, from the parameters.
struct ClReaderSettings {
    double arcTolerance = 0.01; // ARC-TOL
    int nurbsDivision = 100;    // from NURBS-DIV (see nurbsDivisionFor)
    int plane = 0;              // CUT-PLANE 0 to 4
    double origin[3] = {0, 0, 0};
};

/// The NURBS division count for a NURBS-DIV value: 100 when not given, the value when above 1,
/// else 2.
[[nodiscard]] int nurbsDivisionFor(bool given, int value);

/// Maps a point of the CL file into the cutting plane (and back). Directions leave the origin
/// out.
void planeFromFile(int plane, const double origin[3], float p[3], bool direction = false);
void planeToFile(int plane, const double origin[3], float p[3], bool direction = false);

class ParameterStore;
class ToolComments;

/// The opening block values the output header repeats: the 630 records with subcodes 301, 302
/// and 9 among the input's first 100 records (-1 for each one missing); `flags` has the bits
/// 0x810000 added.
struct ClHeaderValues {
    int unit = -1;
    int version = -1;
    int flags = -1;
};

class OpsCLR {
public:
    explicit OpsCLR(const ClReaderSettings& settings);

    /// Reads the whole input. False when the file cannot be read.
    bool open(const std::filesystem::path& path);
    /// The same from bytes in memory.
    void openBytes(std::vector<std::uint8_t> bytes);

    /// The next record as it stands in the file: 1, 0 at the end (record 900, or an input
    /// without any record), -1 when the record does not fit the bytes left, claims a bad length
    /// or has an unknown type, or when records end without the end record 900 (a file cut
    /// short; error() then says why).
    int readRecord(ClRecord& record);

    /// The next record for the run loop, with points in the cutting plane and moves broken into
    /// pieces: 1, 0 at the end, -1 on failure (also for a maxLength below 0.0001).
    int ReadNextMove(ClRecord& record, double maxLength);

    /// The opening block values, read from the start of the input without moving the reader.
    [[nodiscard]] ClHeaderValues headerValues() const;

    [[nodiscard]] int error() const { return error_; }
    [[nodiscard]] const std::string& errorDetail() const { return errorDetail_; }
    /// Arcs whose start and end radius differ by more than the arc tolerance.
    [[nodiscard]] int arcWarnings() const { return arcWarnings_; }
    /// The last such arc, once: its start, centre and end and the two radii.
    struct ArcWarning {
        float start[3], centre[3], end[3];
        double startRadius, endRadius;
    };
    [[nodiscard]] std::optional<ArcWarning> takeArcWarning()
    {
        std::optional<ArcWarning> w = arcWarning_;
        arcWarning_.reset();
        return w;
    }
    /// Bytes of the input read so far.
    [[nodiscard]] std::size_t position() const { return offset_; }

private:
    enum class Split { None, Line, Arc, Spline };

    int fail(std::string detail);
    // Fails on a move, arc or drilling record with a coordinate outside any machine's reach (or
    // not a number); 0 for any other record.
    int checkReach(const ClRecord& record);
    int failBeyondReach(const ClRecord& record, double coordinate);
    int nextPiece(ClRecord& record);
    void setPosition(const float p[3]);
    int startLine(ClRecord& record, double maxLength);
    int startArc(ClRecord& record);
    int startSpline(const ClRecord& record, ClRecord& out);
    void splinePoint(int span, double t, float out[3]) const;
    void noteMode(const ClRecord& record);

    ClReaderSettings settings_;
    std::vector<std::uint8_t> data_;
    std::size_t offset_ = 0;
    int recordCount_ = 0;
    int error_ = 0;
    std::string errorDetail_;
    int arcWarnings_ = 0;
    std::optional<ArcWarning> arcWarning_;
    bool ended_ = false;

    bool havePosition_ = false;
    float position_[3] = {0, 0, 0};
    int pieceNumber_ = 10;
    int clMode_ = 0;
    int clCode_ = 0;
    int clVersion_ = 10;

    // The move being handed out in pieces.
    Split split_ = Split::None;
    ClRecord base_;
    int pieces_ = 0;
    int piece_ = 0;
    float from_[3] = {0, 0, 0};
    float to_[3] = {0, 0, 0};
    // Arcs: plane axes, centre, radius, start angle and signed sweep.
    int axisA_ = 0, axisB_ = 1, axisN_ = 2;
    double radius_ = 0, startAngle_ = 0, sweep_ = 0;
    // Splines: degree, spans, weights and control points; span and point within it.
    int degree_ = 0;
    int spans_ = 0;
    std::vector<double> weights_;
    std::vector<double> controls_;
    int span_ = 0;
    // Drilling: a feed to the bottom follows the rapid.
    bool drillFeedPending_ = false;
    float drillBottom_[3] = {0, 0, 0};
};

/// The values of the settings block the writer puts before the start point.
struct ClSettingsBlock {
    std::string banner; // the version banner without its leading four-character marker
    std::string linkPath;
    double ap1Len = 0, ap1Feed = 0, ap2Len = 0, ap2Feed = 0, escLen = 0, escFeed = 0;
    double safetyDist = 0, lineDiv = 0, arcTol = 0, nocutLen = 0, cutAp = 0;
};

class OpsCLW {
public:
    OpsCLW(int plane, const double origin[3]);

    /// The CL version of the input (the 630 subcode 302 value), the working tolerance and, with
    /// FEED-MODE 3, the feed ratio.
    void setClVersion(int version) { clVersion_ = version; }
    void setTolerance(double tolerance) { tolerance_ = tolerance; }
    void setFeedRatio(float ratio)
    {
        feedRatioMode_ = 3;
        feedRatio_ = ratio;
    }
    void setSettingsBlock(ClSettingsBlock block) { settingsBlock_ = std::move(block); }

    /// Every record of the output body: drops repeated feeds, colours and modes, totals the
    /// moves, joins the pieces of a split move into one and adds the optimiser's own comment
    /// and settings block.
    void WriteRecord(const ClRecord& record);
    /// The end of the body: writes the record still held.
    void WriteFinal();
    void WriteSettings();
    /// The closing summary, then the records 910 and 900. `startZ` is the start point's Z,
    /// `clear` the clearance height, `cornerRadius` the tool's corner radius.
    void WriteSummary(double startZ, double clear, double cornerRadius);
    /// The machine block written when the tool life is used up: `position` is where the tool
    /// stands, `startPoint` the path's start point; the cut length since the last block starts
    /// again at 0 and the tool change count rises.
    void WriteMachineBlock(const float position[3], const float startPoint[3], double toolLife, double spindleSpeed,
                           double feed);
    [[nodiscard]] double cutSinceLastBlock() const { return cutSinceBlock_; }
    /// The end point of the last move or start point written (0, 0, 0 before any).
    void lastPoint(float out[3]) const
    {
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<float>(lastPoint_[i]);
    }

    /// Copies every record of `input` unchanged apart from the tool comments, which `comments`
    /// parses and completes. 0, or the message code that ends the run (the record error for a
    /// malformed input).
    int CopyInputToOutput(OpsCLR& input, ToolComments& comments);

    /// Comment text: a 610 record when plain, else a 630 record with subcode 200 and four blanks
    /// in front. The text is zero-padded to a multiple of 4 and the length word is that size.
    void WriteComment(std::string_view text, bool plain);
    /// The opening block of an output file named `outputPath` (folders dropped), stamped `now`.
    void WriteHeader(int unit, int version, int flags, const std::filesystem::path& outputPath, const std::tm& now);
    /// A record with its points moved back into the file's plane; a straight move's motion code
    /// above 1 becomes 1, a counter-clockwise arc becomes 210 with direction word 1.
    void WriteMove(const ClRecord& record);
    /// Writes a record unchanged.
    void writeRaw(const ClRecord& record);

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    /// Puts the written bytes in place of `path` in one step. False when that fails.
    bool save(const std::filesystem::path& path) const;

private:
    void release();

    int plane_;
    double origin_[3];
    std::vector<std::uint8_t> bytes_;
    int clVersion_ = 10;
    double tolerance_ = 0.001;
    int feedRatioMode_ = 0;
    float feedRatio_ = 0;
    ClSettingsBlock settingsBlock_;

    double lowestZ_ = 1e10, highestZ_ = -1e10;
    double totalFeed_ = 0, totalCut_ = 0, cutSinceBlock_ = 0, minutes_ = 0;
    double cwLarge_ = -1e10, cwSmall_ = 1e10, ccwLarge_ = -1e10, ccwSmall_ = 1e10;
    int toolChanges_ = 0;

    double lastFeed_ = -1000000;
    std::vector<std::uint8_t> lastColour_;
    std::int32_t lastModeSub_ = -1, lastModeValue_ = 0, lastTurn_ = 0;
    bool haveFeedCode_ = false;
    std::int32_t lastFeedCode_ = 0;
    bool havePoint_ = false;
    double lastPoint_[3] = {0, 0, 0};
    bool optcutWritten_ = false;
    bool settingsWritten_ = false;
    bool holding_ = false;
    ClRecord held_;
    std::int32_t heldPiece_ = 0;
};

} // namespace tavdiravu

namespace tavdiravu {

/// The reader's settings from the parameters (ARC-TOL, NURBS-DIV, CUT-PLANE, ORIGIN-X/Y/Z).
[[nodiscard]] ClReaderSettings clReaderSettings(const ParameterStore& parameters);
/// The input reader over `path`, or null when it cannot be read (message 5161).
[[nodiscard]] std::unique_ptr<OpsCLR> OpenInput(const ParameterStore& parameters, const std::filesystem::path& path);
/// The output writer; with FEED-MODE 3 it keeps the feed ratio (FEED-RATIO).
[[nodiscard]] std::unique_ptr<OpsCLW> OpenOutput(const ParameterStore& parameters);

} // namespace tavdiravu
