// The link-file checks made before a calculation: one range per key for every process kind,
// the counts its pitches make over their spans, its ranges and directions, the clearance and
// allowance of a rotary job, the R height of a drilling job and where its YCL file goes.
#include "tavcam/LinkFileCheck.h"

#include "core/engine/IofLinkFile.h"
#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"
#include "core/linkfile/TAVCalcFinishCLCPInfo.h"
#include "core/linkfile/TAVCalcFixedCycleCLCPInfo.h"
#include "core/linkfile/TAVCuttingProjectInfo.h"
#include "core/linkfile/TAVZLScRoughingCPInfo.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/StrategyRunner.h"
#include "core/strategy/TAVCL4AxisScanCP.h"
#include "platform/CNumber.h"
#include "platform/RegularFile.h"
#include "platform/SameFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <map>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tavcam {

namespace {

// ---- The range of every key --------------------------------------------------------------

// What a value measures, and the range in which a calculation can use it.
struct Range {
    double least;
    double most;
    const char* what;        // "a length", as the refusal says it
    const char* unit;        // after the figures, with its blank; "" for none
    bool aboveLeast = false; // the least value itself is refused too
};

// A kilometre: far past the travel of any machine, yet small enough that the strategies' sums
// of positions and lengths, and their squares, stay finite and exact to well below a micrometre.
constexpr double kFarthestMm = 1e6;
// No milling tool is a metre across; a larger diameter is a damaged file. No corner, taper or
// allowance is larger than the tool.
constexpr double kLargestToolDiameterMm = 1000;
// Ten turns either way: a rotary scan covers at most one turn, a slant or a taper less than a
// quarter. Beyond it an angle was typed wrong by orders of magnitude, and a turn of 1e308
// degrees is a scan that never ends.
constexpr double kMostAngleDeg = 3600;
// Feeds in mm/min and the rates given as ratios of them: 1e6 mm/min is 16 m/s, beyond any
// machine by orders of magnitude.
constexpr double kFastestRate = 1e6;
// Dwells: more than eleven days at one place is no dwell.
constexpr double kLongestDwellS = 1e6;

constexpr Range kLength{-kFarthestMm, kFarthestMm, "a length", " mm"};
// A tool of no size cuts nothing: the strategies that take it made a path of a point, or a
// rotary roughing of 21,623 elements for a tool of diameter 0. One rule for every process.
constexpr Range kToolDiameter{0, kLargestToolDiameterMm, "a length", " mm", /*aboveLeast=*/true};
// Diameters of a part of a tool (a pointed taper's tip) and of a hole may be 0.
constexpr Range kPartDiameter{0, kLargestToolDiameterMm, "a length", " mm"};
constexpr Range kToolPart{-kLargestToolDiameterMm, kLargestToolDiameterMm, "a length", " mm"};
constexpr Range kAngle{-kMostAngleDeg, kMostAngleDeg, "an angle", " degrees"};
// The ramp of a slant entry climbs at this angle: at 0 or below it never climbs, and the
// roughing ran until memory ran out.
constexpr Range kSlantAngle{0, 90, "an angle", " degrees"};
constexpr Range kRate{-kFastestRate, kFastestRate, "a feed or rate", ""};
constexpr Range kDwell{-kLongestDwellS, kLongestDwellS, "a time", " s"};
// Flags, modes, counts, codes and the spindle speed: the readers take the whole part of the
// number as an int.
constexpr Range kWhole{-2147483648.0, 2147483647.0, "a whole number", ""};
// A rotary scan runs along X (0) or around the axis (1); a file that says anything else is
// damaged, though the strategy would take it as around the axis.
constexpr Range kScanDirection{0, 1, "a scan direction", " (0 along X, 1 around the axis)"};
// A hole goes down from its top; no drill reaches deeper than a metre, and a depth of 999999
// drilled 333,333 pecks.
constexpr Range kHoleDepth{0, kLargestToolDiameterMm, "a hole depth", " mm", /*aboveLeast=*/true};
// The tolerance a path is thinned to: no machine follows a path closer than a micrometre, and
// one of 1e-300 kept every point (ten times the time, a path up to 35 times larger).
constexpr Range kTolerance{1e-6, kLargestToolDiameterMm, "a tolerance", " mm"};
// The finishing patterns 0 to 4; the strategy makes no path of any other, without a word.
constexpr Range kFinishPattern{0, 4, "a finishing pattern", ""};

struct KeyRule {
    const char* key;
    Range range;
};

// Every numeric key that the records or the engine read from a link file. The sign of a length
// or a rate is left to the strategies (a pitch of 0 or below is refused by them, a negative
// allowance is none, a negative corner radius is a bad tool); what is refused here is what no
// sum can carry. A pitch is checked once more below against the spans it steps over.
const KeyRule kKeyRules[] = {
    // The tool.
    {"TOOL_DIAM", kToolDiameter},
    {"OPT_TOOL_DIAM", kPartDiameter},
    {"TOOL_TAPER_DIAM", kToolDiameter},
    {"TOOL_TAPER_BOTTOM_DIAM", kPartDiameter},
    {"TOOL_SHANK_DIAM", kPartDiameter},
    {"TOOL_RADI", kToolPart},
    {"OPT_TOOL_RADI", kToolPart},
    {"TOOL_EDGE_WIDTH", kToolPart},
    {"TOOL_LENGTH", kLength},
    {"TOOL_ACT_LENGTH", kLength},
    {"TOOL_EDGE_LENG", kLength},
    {"TOOL_SHANK_LENG", kLength},
    {"TOOL_TAPER_ORG_HEIGHT", kLength},
    {"TOOL_TAPER_ANG", kAngle},
    {"TOOL_FEED_RATE", kRate},
    {"TOOL_UPCUT_FEED_RATE", kRate},
    {"TOOL_ROTATION_RATE", kWhole},
    {"TOOL_EDGE_NUM", kWhole},
    {"TOOL_NUMBER", kWhole},
    {"TOOL_DIAM_CORRECT", kWhole},
    {"TOOL_LENG_CORRECT", kWhole},
    {"TOOL_COOLING", kWhole},
    {"TOOL_TAPER_ORIGIN", kWhole},
    {"TOOL_LIFE", kWhole},
    // Where the tool starts and what it may cut.
    {"CAM_TOOL_X", kLength},
    {"CAM_TOOL_Y", kLength},
    {"CAM_TOOL_Z", kLength},
    {"CAM_CLEARANCE_Z", kLength},
    {"CAM_WORKAREA_MINX", kLength},
    {"CAM_WORKAREA_MINY", kLength},
    {"CAM_WORKAREA_MAXX", kLength},
    {"CAM_WORKAREA_MAXY", kLength},
    {"CAM_MILLINGAREA_MINX", kLength},
    {"CAM_MILLINGAREA_MINY", kLength},
    {"CAM_MILLINGAREA_MAXX", kLength},
    {"CAM_MILLINGAREA_MAXY", kLength},
    {"CAM_Z_START", kLength},
    {"CAM_Z_END", kLength},
    {"CAM_SHAPE_ADJUST", kLength},
    {"FIN_MINX", kLength},
    {"FIN_MINY", kLength},
    {"FIN_MAXX", kLength},
    {"FIN_MAXY", kLength},
    {"FIN_STARTZ", kLength},
    {"FIN_ENDZ", kLength},
    {"CAM_START_HEIGHT", kLength},
    {"CAM_END_HEIGHT", kLength},
    {"CAM_XMIN_RANGE", kLength},
    {"CAM_XMAX_RANGE", kLength},
    {"CAM_START_ANGLE", kAngle},
    {"CAM_END_ANGLE", kAngle},
    {"TAV_INDEX_ANGLE", kAngle},
    {"CAM_AREA_COUNT", kWhole},
    {"CAM_MILLINGAREA_FLAG", kWhole},
    {"CAM_POLYGON_SURFACE", kWhole},
    {"CAM_PROCESS_AREA_METHOD", kWhole},
    {"CAM_PROCESS_AREA_SURFACE", kWhole},
    {"CAM_CUTTING_DIR", kWhole},
    {"CAM_SCAN_DIR", kScanDirection},
    {"CAM_CUTTING_POS", kWhole},
    {"CUTTING_MODE", kWhole},
    {"CUTMODE", kWhole},
    // How it cuts.
    {"CUT_Z_PITCH", kLength},
    {"CUT_PLANE_PITCH", kLength},
    {"CUT_SHIFT_PITCH", kLength},
    {"CUT_STOCK", kToolPart},
    {"CUT_STOCK2", kToolPart},
    {"CUT_RUREZIION", kTolerance},
    {"CUT_POL_TEXTURE", kLength},
    {"CUT_TOL_MIN_CUR", kLength},
    {"CUT_ANG_MIN_CUR", kAngle},
    {"CUT_XY_RATE", kRate},
    {"CUT_CONT_RATE", kRate},
    {"CUT_Z_RATE", kRate},
    {"CUT_CONT_OPT_RATE", kRate},
    {"CUT_SLANT_ANG", kSlantAngle},
    {"CUT_SLANT_RATE", kRate},
    {"CUT_SLANT_LIMIT_LENG", kLength},
    {"CUT_SLANT_PITCH_MIN", kLength},
    {"CUT_SLANT_GAP_MIN", kLength},
    {"CUT_SLANT_SAFE_DISTANCE", kLength},
    {"CUT_SLANT_RADI", kLength},
    {"CUT_SLANT_LENG", kLength},
    {"CUT_R_HEIGHT", kLength},
    {"CUT_DOWEL_TIME", kDwell},
    {"CUT_UP_DOWN", kWhole},
    {"CUT_Z_CUT_MODE", kWhole},
    {"CUT_Z_PITCH_MODE", kWhole},
    {"CUT_PLANE_TRAVEL_DIREC", kWhole},
    {"CUT_SLANT_FLAG", kWhole},
    {"CUT_CONT_OPT_FLAG", kWhole},
    {"CUT_ADJUST", kWhole},
    {"CUT_G92", kWhole},
    {"FIN_DIR_X", kLength},
    {"FIN_DIR_Y", kLength},
    {"FIN_DIVIDE_ANGLE", kAngle},
    {"FIN_REMOVE_TOL", kLength},
    {"TOOLDIAM_RATE_COLCHECK", kRate},
    {"FIN_CALC_TYPE", kFinishPattern},
    {"FIN_CUTTINGWAY", kWhole},
    {"FIN_AREA_TYPE", kWhole},
    {"FIN_DEPTH_TYPE", kWhole},
    {"FIN_CUTTINGWAY_CONST", kWhole},
    {"FIN_STARTPOS", kWhole},
    // Approach, escape and connecting moves.
    {"APP_Z_LENG1", kLength},
    {"APP_Z_LENG2", kLength},
    {"APP_XY_LENG", kLength},
    {"APP_XY3_LENG4", kLength},
    {"APP_XY_RADI", kLength},
    {"APP_XY3_RADI", kLength},
    {"ESC_Z_LENG", kLength},
    {"CON_MAX_LENG", kLength},
    {"CON_LENG_ESCAPE", kLength},
    {"APP_Z_RATE1", kRate},
    {"APP_Z_RATE2", kRate},
    {"APP_XY_RATE", kRate},
    {"APP_XY3_RATE", kRate},
    {"APP_XY3_RATE4", kRate},
    {"ESC_Z_RATE", kRate},
    {"ESC_XY3_RATE", kRate},
    {"CON_XY_RATE", kRate},
    {"CON_Z_RATE", kRate},
    {"APP_Z_FLAG", kWhole},
    {"APP_Z_FLAG2", kWhole},
    {"APP_XY_FLAG", kWhole},
    {"APP_XY3_FLAG", kWhole},
    {"APP_XY_METHOD", kWhole},
    {"APP_XY3_METHOD", kWhole},
    {"APP_XY3_METHOD4", kWhole},
    {"ESC_Z_FLAG", kWhole},
    {"ESC_XY3_FLAG", kWhole},
    {"ESC_XY3_METHOD", kWhole},
    {"CON_MOVE_FLAG", kWhole},
    {"CON_MOVE_METHOD", kWhole},
    // The holes of a drilling job.
    {"HOLE_POS_X", kLength},
    {"HOLE_POS_Y", kLength},
    {"HOLE_POS_Z", kLength},
    {"HOLE_DIAM", kPartDiameter},
    {"HOLE_DEPTH", kHoleDepth},
};

const Range* rangeOf(std::string_view key)
{
    for (const KeyRule& rule : kKeyRules) {
        if (key == rule.key)
            return &rule.range;
    }
    return nullptr;
}

// Items of one milling area: the key, the area's index and the value.
bool isAreaItem(std::string_view key)
{
    static constexpr std::string_view kAreaKeys[] = {"CAM_WORKAREA_MINX",
                                                     "CAM_WORKAREA_MINY",
                                                     "CAM_WORKAREA_MAXX",
                                                     "CAM_WORKAREA_MAXY",
                                                     "CAM_MILLINGAREA_MINX",
                                                     "CAM_MILLINGAREA_MINY",
                                                     "CAM_MILLINGAREA_MAXX",
                                                     "CAM_MILLINGAREA_MAXY",
                                                     "CAM_Z_START",
                                                     "CAM_Z_END",
                                                     "FIN_MINX",
                                                     "FIN_MINY",
                                                     "FIN_MAXX",
                                                     "FIN_MAXY",
                                                     "FIN_STARTZ",
                                                     "FIN_ENDZ",
                                                     "FIN_DEPTH_TYPE"};
    return std::find(std::begin(kAreaKeys), std::end(kAreaKeys), key) != std::end(kAreaKeys);
}

// "its value KEY VALUE is not WHAT from LEAST to MOST UNIT", the value as `value` says it.
std::string notInRange(std::string_view key, const std::string& value, const Range& range)
{
    return platform::formatC("its value %.*s %s is not %s %s %g %s %g%s", static_cast<int>(key.size()), key.data(),
                             value.c_str(), range.what, range.aboveLeast ? "above" : "from", range.least,
                             range.aboveLeast ? "up to" : "to", range.most, range.unit);
}

// The first value of the file outside the range of its key. An item is its key and its value,
// or its key, an area index and its value. A value that is no number, or none at all, is
// refused as well: the readers take it as 0, and a feed of 0 or a hole drilled to Z 0 was made
// a path of.
std::string valueOutOfRange(const std::string& linkFile)
{
    IofLinkFile file(linkFile.c_str());
    if (!file.Open())
        return {};
    char line[kIofLinkFileMaxLine + 1];
    std::vector<std::string> tokens;
    for (;;) {
        int length = 0;
        if (file.ReadLine(line, sizeof line, length) != 0)
            return {}; // the end, or a line no reader takes (they refuse the file themselves)
        file.SetCurrentLine(line);
        tokens.clear();
        for (std::string token; file.GetNextToken(token) == 0;)
            tokens.push_back(token);
        if (tokens.empty())
            continue;
        const Range* range = rangeOf(tokens.front());
        if (range == nullptr)
            continue;
        // Every word after the key is a number: the area index and the value.
        const std::size_t words = isAreaItem(tokens.front()) ? 3 : 2;
        for (std::size_t i = 1; i < words; ++i) {
            double number = 0;
            if (i >= tokens.size())
                return notInRange(tokens.front(), "\"\" (none)", *range);
            if (!platform::parseDouble(tokens[i], number))
                return notInRange(tokens.front(), "\"" + tokens[i] + "\"", *range);
        }
        double value = 0;
        (void)platform::parseDouble(tokens[words - 1], value);
        const bool above = range->aboveLeast ? value > range->least : value >= range->least;
        if (above && value <= range->most) // false for NaN
            continue;
        return notInRange(tokens.front(), platform::formatC("%g", value), *range);
    }
}

// ---- The counts of the pitches ---------------------------------------------------------------

// Levels or passes one pitch may make over one of its spans. Each level or pass is held whole
// until the path is written: Z-level roughing of a 20 mm box holds some 30 KB a level, so a
// million levels already need more memory than a desktop machine has, where a real pitch of
// 0.01 mm over 200 mm makes 20,000. Like the peck count of a hole, a count beyond it is a pitch
// typed wrong by orders of magnitude.
constexpr double kMostPassesPerSpan = 1e6;

// Levels the Z-level engine holds over one area, for roughing and for the contours of
// finishing: it nests the contours of each level in those of the level above, one deep in the
// call stack a level, and a tall part cut at 0.002 mm (50,000 levels) ran it out of stack. A
// real pitch of 0.01 mm over 200 mm makes 20,000; half of what broke is held.
constexpr double kMostEngineLevels = 25000;

// The pocket path of a Z-level roughing zone steps by no less than this, down and across: the
// engine fails every zone of a finer pitch, so such a run ends without a path, after it has made
// the contours of every level (minutes, and past 50,000 levels a crash).
constexpr double kFinestPocketPitchMm = 0.002;

// What the link file's pitches step over, as the strategy of its cutting mode reads them.
struct PitchSpans {
    std::vector<double> zLevels;    // spans that CUT_Z_PITCH divides into levels
    std::vector<double> planeLines; // spans that CUT_PLANE_PITCH divides into passes
    double zPitch = 0;
    double planePitch = 0;
    double finestPitch = 0;                 // the finest pitch of either kind the strategy can use
    double mostLevels = kMostPassesPerSpan; // the most levels the strategy holds over a span
};

constexpr double kPi = 3.14159265358979323846;
// The least turn a rotary scan divides, as the strategy takes it.
constexpr double kLeastTurnRad = 1e-6;

// The largest distance of the model from the rotary axis; 0 when the model does not read (the
// strategy then refuses it itself).
double largestModelRadius(const std::string& modelFile)
{
    TAVTriModel model;
    if (!model.ReadModel(modelFile.c_str()))
        return 0;
    double rMin = 0, rMax = 0;
    TAVCL4AxisScanCP::GetModelR(model, rMin, rMax);
    return rMax;
}

template <class Record> bool readRecord(Record& record)
{
    try {
        return record.ReadYLK();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// Spans are taken only where the strategy steps the pitch over them for certain: the height of
// each area for levels, the narrower side of each area (which every scan direction crosses at
// least) for passes. False when the file does not read; the strategy then refuses it itself.
bool pitchSpans(const std::string& linkFile, PitchSpans& spans)
{
    TAVCuttingProjectInfo modeReader(linkFile.c_str());
    if (!modeReader.ReadCuttingMode())
        return false;
    auto areas = [&spans](const auto& record, bool levels, bool lines) {
        for (int i = 0; i < record.GetCuttingBoxCount(); ++i) {
            TPMBox3D box;
            double start = 0, end = 0;
            if (levels && record.GetStartEndHeight(i, start, end))
                spans.zLevels.push_back(std::fabs(start - end));
            if (lines && record.GetCuttingBox(i, box))
                spans.planeLines.push_back(
                    std::min(std::fabs(box.GetMax().x - box.GetMin().x), std::fabs(box.GetMax().y - box.GetMin().y)));
        }
        spans.zPitch = record.GetZPitch();
        spans.planePitch = record.GetXYPitch();
    };
    switch (modeReader.GetCuttingMode()) {
    case TAV_CUTTING_ZLEVEL_ROUGH: {
        TAVZLScRoughingCPInfo record(linkFile.c_str());
        if (!readRecord(record))
            return false;
        areas(record, /*levels=*/true, /*lines=*/true);
        spans.finestPitch = kFinestPocketPitchMm;
        spans.mostLevels = kMostEngineLevels;
        return true;
    }
    case TAV_CUTTING_FINISH: {
        TAVCalcFinishCLCPInfo record(linkFile.c_str());
        if (!readRecord(record))
            return false;
        // Types 0, 3 and 4 trace contours level by level; all but type 0 scan.
        const int type = record.GetCalcType();
        areas(record, /*levels=*/type == 0 || type == 3 || type == 4, /*lines=*/type >= 1 && type <= 4);
        spans.mostLevels = kMostEngineLevels;
        return true;
    }
    case TAV_CUTTING_4AXIS_FINISH:
    case TAV_CUTTING_4AXIS_ROUGH: {
        TAVCalc4AxisScanCPInfo record(linkFile.c_str());
        if (!readRecord(record))
            return false;
        // Roughing slices from the start height down to the end height; a scan around the axis
        // steps the pitch over the X range, a scan along X over the arc that the turn sweeps at
        // the largest radius: the start height in roughing, the model's own in finishing.
        const bool rough = modeReader.GetCuttingMode() == TAV_CUTTING_4AXIS_ROUGH;
        if (rough)
            spans.zLevels.push_back(std::fabs(record.GetStartHeight() - record.GetEndHeight()));
        if (record.GetScanDir() != 0) {
            spans.planeLines.push_back(std::fabs(record.GetXMaxRange() - record.GetXMinRange()));
        } else {
            const double turnRad =
                std::max(std::fabs(record.GetEndAngle() - record.GetStartAngle()) * kPi / 180.0, kLeastTurnRad);
            const double radius = rough ? std::max(record.GetStartHeight(), record.GetEndHeight())
                                        : largestModelRadius(record.GetTargetMdlName());
            if (radius > 0)
                spans.planeLines.push_back(turnRad * radius);
        }
        spans.zPitch = record.GetZPitch();
        spans.planePitch = record.GetXYPitch();
        return true;
    }
    case TAV_CUTTING_FIXED_CYCLE: // the drilling strategy bounds its pecks itself
    case TAV_CUTTING_NONE:
        return false;
    }
    return false;
}

// What makes one of the link file's pitches one that no calculation can use; empty otherwise.
// A pitch of 0 or below is left to the strategy's own checks.
std::string unusablePitch(const std::string& linkFile)
{
    PitchSpans spans;
    if (!pitchSpans(linkFile, spans))
        return {};
    struct Pitch {
        const char* key;
        double value;
        const std::vector<double>& spans;
        const char* what;
        double most;
    };
    for (const Pitch& p :
         {Pitch{"CUT_Z_PITCH", spans.zPitch, spans.zLevels, "levels", spans.mostLevels},
          Pitch{"CUT_PLANE_PITCH", spans.planePitch, spans.planeLines, "passes", kMostPassesPerSpan}}) {
        // Unused by the strategy (a scan's level pitch, drilling's pitches), a pitch may be 0;
        // used, a pitch of 0 steps in place and one below it steps away from the span (a scan
        // at a pitch of -1 made a path).
        if (p.spans.empty())
            continue;
        if (!(p.value > 0)) {
            char text[200];
            std::snprintf(text, sizeof text, "its pitch %s %g is not above 0, yet it steps the %s over %g mm", p.key,
                          p.value, p.what, p.spans.front());
            return text;
        }
        if (p.value < spans.finestPitch) {
            char text[200];
            std::snprintf(text, sizeof text, "its pitch %s %g is finer than the %g mm a pocket path steps by", p.key,
                          p.value, spans.finestPitch);
            return text;
        }
        for (const double span : p.spans) {
            if (!(span / p.value > p.most) || !std::isfinite(span))
                continue;
            char text[200];
            std::snprintf(text, sizeof text, "its pitch %s %g would make more than %.0f %s over %g mm", p.key, p.value,
                          p.most, p.what, span);
            return text;
        }
    }
    return {};
}

// ---- Ranges and directions ------------------------------------------------------------------

// The values of the file's items as the readers keep them, the last of a key winning: "KEY" for
// an item of a key and a value, "KEY INDEX" for an item of an area. Values that are no number
// are refused before this is asked.
std::map<std::string, double> itemValues(const std::string& linkFile)
{
    std::map<std::string, double> values;
    IofLinkFile file(linkFile.c_str());
    if (!file.Open())
        return values;
    char line[kIofLinkFileMaxLine + 1];
    std::vector<std::string> tokens;
    for (int length = 0; file.ReadLine(line, sizeof line, length) == 0;) {
        file.SetCurrentLine(line);
        tokens.clear();
        for (std::string token; file.GetNextToken(token) == 0;)
            tokens.push_back(token);
        double value = 0;
        if (tokens.size() == 2 && platform::parseDouble(tokens[1], value))
            values[tokens[0]] = value;
        else if (tokens.size() == 3 && isAreaItem(tokens[0]) && platform::parseDouble(tokens[2], value))
            values[tokens[0] + " " + tokens[1]] = value;
    }
    return values;
}

// What makes a range of the file one whose minimum passes its maximum: an area, or the X range
// of a rotary scan. The strategies took them as they came (a rotary roughing from X 999999
// down to 54.45 cut to X 999,999 mm). Empty otherwise.
std::string rangeTurnedOver(const std::string& linkFile)
{
    static constexpr std::pair<const char*, const char*> kRanges[] = {{"CAM_WORKAREA_MINX", "CAM_WORKAREA_MAXX"},
                                                                      {"CAM_WORKAREA_MINY", "CAM_WORKAREA_MAXY"},
                                                                      {"CAM_MILLINGAREA_MINX", "CAM_MILLINGAREA_MAXX"},
                                                                      {"CAM_MILLINGAREA_MINY", "CAM_MILLINGAREA_MAXY"},
                                                                      {"FIN_MINX", "FIN_MAXX"},
                                                                      {"FIN_MINY", "FIN_MAXY"},
                                                                      {"CAM_XMIN_RANGE", "CAM_XMAX_RANGE"}};
    const std::map<std::string, double> values = itemValues(linkFile);
    for (const auto& [item, least] : values) {
        const std::size_t blank = item.find(' ');
        const std::string key = item.substr(0, blank);
        const std::string index = blank == std::string::npos ? std::string() : item.substr(blank);
        for (const auto& [minKey, maxKey] : kRanges) {
            if (key != minKey)
                continue;
            const auto most = values.find(maxKey + index);
            if (most == values.end() || least <= most->second)
                continue;
            return platform::formatC("%s from %s %g to %s %g has its minimum above its maximum",
                                     index.empty() ? "its range" : ("the range of its area" + index).c_str(), minKey,
                                     least, maxKey, most->second);
        }
    }
    return {};
}

// What makes the scan direction of a finishing job one of no use: a scan pattern (1 to 4)
// along FIN_DIR_X, FIN_DIR_Y of no length made no path, and one of any other length than 1
// (999999 along X) none either, since the patterns step their passes along it as a unit
// vector. Empty otherwise.
std::string scanWithoutDirection(const std::string& linkFile)
{
    TAVCuttingProjectInfo modeReader(linkFile.c_str());
    if (!modeReader.ReadCuttingMode() || modeReader.GetCuttingMode() != TAV_CUTTING_FINISH)
        return {};
    TAVCalcFinishCLCPInfo record(linkFile.c_str());
    if (!readRecord(record) || record.GetCalcType() < 1 || record.GetCalcType() > 4)
        return {};
    // Directions are written to six decimals: a unit vector's length is 1 to within that.
    constexpr double kUnitLengthTolerance = 1e-5;
    const double length = std::hypot(record.GetDirX(), record.GetDirY());
    if (std::fabs(length - 1.0) <= kUnitLengthTolerance)
        return {};
    return platform::formatC("its scan direction FIN_DIR_X %g, FIN_DIR_Y %g has the length %g; a direction of "
                             "length 1 is needed",
                             record.GetDirX(), record.GetDirY(), length);
}

// What makes the clearance of a rotary job one below everything it cuts: rapids and links at
// that distance from the axis run through the part, and the scan left no path. Empty otherwise.
std::string rotaryClearanceInPart(const std::string& linkFile)
{
    TAVCuttingProjectInfo modeReader(linkFile.c_str());
    if (!modeReader.ReadCuttingMode() || (modeReader.GetCuttingMode() != TAV_CUTTING_4AXIS_FINISH &&
                                          modeReader.GetCuttingMode() != TAV_CUTTING_4AXIS_ROUGH))
        return {};
    TAVCalc4AxisScanCPInfo record(linkFile.c_str());
    if (!readRecord(record))
        return {};
    // The scan cuts no lower than the end height, and never below the axis.
    const double lowest = std::max(std::min(record.GetStartHeight(), record.GetEndHeight()), 0.0);
    if (record.GetClearanceZ() > lowest)
        return {};
    return platform::formatC("its clearance CAM_CLEARANCE_Z %g is not above the lowest height it cuts (%g mm from "
                             "the axis, CAM_END_HEIGHT %g); a clearance above it is needed",
                             record.GetClearanceZ(), lowest, record.GetEndHeight());
}

// ---- The allowance of a rotary job --------------------------------------------------------

// The narrowest tool the contact queries of a rotary job take; an allowance that leaves less of
// the tool is refused by them, and the job makes no path.
constexpr double kNarrowestAllowedToolMm = 0.05;

// What makes the stock allowance of a rotary job one that leaves no tool to cut with; empty
// otherwise. The other strategies take a negative allowance as none.
std::string unusableStock(const std::string& linkFile)
{
    TAVCuttingProjectInfo modeReader(linkFile.c_str());
    if (!modeReader.ReadCuttingMode() || (modeReader.GetCuttingMode() != TAV_CUTTING_4AXIS_FINISH &&
                                          modeReader.GetCuttingMode() != TAV_CUTTING_4AXIS_ROUGH))
        return {};
    TAVCalc4AxisScanCPInfo record(linkFile.c_str());
    if (!readRecord(record) || record.IsTipTaper())
        return {};
    // The allowance thickens the tool on every side.
    if (record.GetToolDia() + 2 * record.GetMgn() >= kNarrowestAllowedToolMm)
        return {};
    char text[200];
    std::snprintf(text, sizeof text, "its stock allowance CUT_STOCK %g leaves less than %g mm of its tool TOOL_DIAM %g",
                  record.GetMgn(), kNarrowestAllowedToolMm, record.GetToolDia());
    return text;
}

// ---- The R height of a drilling job ------------------------------------------------------

// What makes the R height of a drilling job one that the cycle's retracts would rapid into the
// stock: between its pecks the tool rises to R at rapid speed, and an R at or below the top of
// the hole lies in material not yet cut (an R of -5 over a hole whose top is 0 rapids down from
// the first peck's -3 to -5). Empty otherwise. R is compared as the cycle holds it, in single
// precision.
std::string rHeightInStock(const std::string& linkFile)
{
    TAVCuttingProjectInfo modeReader(linkFile.c_str());
    if (!modeReader.ReadCuttingMode() || modeReader.GetCuttingMode() != TAV_CUTTING_FIXED_CYCLE)
        return {};
    TAVCalcFixedCycleCLCPInfo record(linkFile.c_str());
    if (!readRecord(record))
        return {};
    const std::vector<TPMHoleInfo>& holes = record.GetHoleList();
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const double top = holes[i].GetPoint().z;
        const float rLevel = static_cast<float>(top + record.GetRHeight());
        if (rLevel > static_cast<float>(top))
            continue;
        return platform::formatC("its R height CUT_R_HEIGHT %g puts R at Z %g, at or below the top of hole %zu "
                                 "(HOLE_POS_Z %g), where the retracts between its pecks would rapid into the stock; "
                                 "an R height above 0 is needed",
                                 record.GetRHeight(), static_cast<double>(rLevel), i + 1, top);
    }
    return {};
}

// ---- Where the YCL file goes ----------------------------------------------------------------

// The strategy replaces its YCL file when it ends: named as the link file or the model, that
// input would be lost under the path; named as a device or a FIFO, the node would.
std::string yclOverInput(const std::string& linkFile)
{
    const std::string ycl = StrategyRunner::yclFileName(linkFile.c_str());
    if (ycl.empty())
        return {};
    // A device or a FIFO under the name would be replaced by the path's file.
    if (const std::string fault = platform::outputFileFault(ycl); !fault.empty())
        return "its YCL file YCLFILE_NAME \"" + ycl + "\" " + fault;
    TAVCuttingProjectInfo header(linkFile.c_str());
    (void)readRecord(header);
    const std::pair<const char*, std::string> inputs[] = {{"link file", linkFile},
                                                          {"model file", header.GetTargetMdlName()}};
    for (const auto& [what, path] : inputs) {
        if (path.empty() || !platform::isSameFile(ycl, path))
            continue;
        return "its YCL file YCLFILE_NAME \"" + ycl + "\" is its own " + what + " \"" + path + "\"";
    }
    return {};
}

// ---- Items the file does not make room for --------------------------------------------------

// What makes the record of the file's cutting mode one that cannot be read: an item of an area
// that CAM_AREA_COUNT does not make, a count beyond what the file can hold. Empty otherwise.
std::string damagedRecord(const std::string& linkFile)
{
    TAVCuttingProjectInfo modeReader(linkFile.c_str());
    if (!modeReader.ReadCuttingMode())
        return {};
    const auto why = [](auto&& record) -> std::string {
        try {
            (void)record.ReadYLK();
        } catch (const std::out_of_range& e) {
            return e.what();
        }
        return {};
    };
    switch (modeReader.GetCuttingMode()) {
    case TAV_CUTTING_ZLEVEL_ROUGH:
        return why(TAVZLScRoughingCPInfo(linkFile.c_str()));
    case TAV_CUTTING_FINISH:
        return why(TAVCalcFinishCLCPInfo(linkFile.c_str()));
    case TAV_CUTTING_4AXIS_FINISH:
    case TAV_CUTTING_4AXIS_ROUGH:
    case TAV_CUTTING_FIXED_CYCLE:
    case TAV_CUTTING_NONE:
        return {};
    }
    return {};
}

} // namespace

std::string refusedLinkFileValue(const std::string& linkFile)
{
    for (std::string (*check)(const std::string&) :
         {valueOutOfRange, damagedRecord, yclOverInput, unusableStock, unusablePitch, rHeightInStock, rangeTurnedOver,
          scanWithoutDirection, rotaryClearanceInPart}) {
        if (std::string fault = check(linkFile); !fault.empty())
            return fault;
    }
    return {};
}

} // namespace tavcam
