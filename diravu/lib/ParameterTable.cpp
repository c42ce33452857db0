#include "diravu/lib/ParameterTable.h"

#include <array>
#include <string>
#include <unordered_map>

namespace tavdiravu {
namespace {

// Groups: file, tool, mode, tolerance, approach/escape, variable feed, holder and chuck.
constexpr ParameterRow kRows[] = {
    {"INPUT-CL", "", ParameterType::String, 0},
    {"OUTPUT-CL", "", ParameterType::String, 1},
    {"INPUT-SOLID", "", ParameterType::String, 2},
    {"OUTPUT-SOLID", "", ParameterType::String, 3},
    {"OUTPUT-LIST", "", ParameterType::String, 4},
    {"SOLID-COMMENT", "", ParameterType::String, 5},
    {"REDU-NAME", "", ParameterType::String, 6},
    {"SLOW-NAME", "", ParameterType::String, 7},
    {"CLARC-NAME", "", ParameterType::String, 8},
    {"PATHFIT-P", "", ParameterType::String, 9},
    {"PARENT-NAME", "", ParameterType::String, 10},
    {"COLOR", "", ParameterType::Integer, 0},
    {"OPT_TOOL_DIAM", "DIAM", ParameterType::Double, 0},
    {"OPT_TOOL_RADI", "RADIUS", ParameterType::Double, 1},
    {"TOOL_EDGE_WIDTH", "", ParameterType::Double, 2},
    {"BOTTOM-DIAM", "", ParameterType::Double, 3},
    {"TOOL_EDGE_LENG", "EDGE", ParameterType::Double, 4},
    {"TOOL_SHANK_DIAM", "SHANK-DIAM", ParameterType::Double, 5},
    {"TOOL_SHANK_LENG", "SHANK-LEN", ParameterType::Double, 6},
    {"TOOL_LENGTH", "TOOL-LEN", ParameterType::Double, 7},
    {"TOOL_ACT_LENGTH", "", ParameterType::Double, 8},
    {"TOOL_LIFE", "LIFE", ParameterType::Double, 9},
    {"TOOL_TAPER_ORG_HEIGHT", "TAPER-Z", ParameterType::Double, 10},
    {"TOOL_TAPER_DIAM", "TAPER-DIAM", ParameterType::Double, 11},
    {"TOOL_TAPER_ANG", "TAPER-ANG", ParameterType::Double, 12},
    {"TOOL_TAPER_ORIGIN", "TAPER-REF", ParameterType::Integer, 1},
    {"TOOL-TYPE", "", ParameterType::Integer, 2},
    {"TOOL_SAFETY", "TOOL-SAFETY", ParameterType::Double, 13},
    {"TOOL_DEPTH", "THROUGH-H", ParameterType::Double, 14},
    {"THROUGH-D", "", ParameterType::Double, 15},
    {"TOOL_EDGE_NUM", "NUM-EDGE", ParameterType::Integer, 3},
    {"TOOL_ROTATION_RATE", "ROTATION", ParameterType::Integer, 4},
    {"OPT_AIRCUT_FLAG", "MODE", ParameterType::Integer, 5},
    {"OPT-MODE", "", ParameterType::Integer, 6},
    {"OPT_CHECK_G00", "G00-CHECK", ParameterType::Integer, 7},
    {"OPT_CHECK_Z", "AP-CHECK", ParameterType::Integer, 8},
    {"OPT_CHECK_DEPTH", "SHANK-CHECK", ParameterType::Integer, 9},
    {"OPT_CHECK_SHANK", "HOLDER-CHECK", ParameterType::Integer, 10},
    {"OPT_CHECK_JIG", "ADAPT-CHECK", ParameterType::Integer, 11},
    {"OPT_HOLE_FLAG", "HOLE-MODE", ParameterType::Integer, 12},
    {"WARN-MODE", "", ParameterType::Integer, 13},
    {"OPT_AIRCUT_CONN", "AIRCUT-CONN", ParameterType::Integer, 14},
    {"ERROR-CLEAR", "", ParameterType::Integer, 15},
    {"INCH-MODE", "", ParameterType::Integer, 16},
    {"CONNECT-CHECK", "", ParameterType::Integer, 17},
    {"CONNECT-CLEAR", "", ParameterType::Integer, 18},
    {"OPT_TOOL_CL_INFO", "CLCOM-MODE", ParameterType::Integer, 19},
    {"G00-G01-MODE", "", ParameterType::Integer, 20},
    {"G00-G01-DIST-XY", "G00-G01-DXY", ParameterType::Double, 16},
    {"G00-G01-DIST-Z", "G00-G01-DZ", ParameterType::Double, 17},
    {"G00-G01-FEED", "", ParameterType::Double, 18},
    {"OPT_VARI_OUTER_FEED", "OUTER-FEED", ParameterType::Double, 19},
    {"OPT_CUT_TOL", "CUT-TOL", ParameterType::Double, 20},
    {"OPT_LINE_DIVIDE_NUM", "LINE-DIV", ParameterType::Double, 21},
    {"OPT_ARC_TOL", "ARC-TOL", ParameterType::Double, 22},
    {"OPT_AIRCUT_LENG", "NOCUT-LEN", ParameterType::Double, 23},
    {"OPT_APP_SAFETY_DIST", "SAFETY-DIST", ParameterType::Double, 24},
    {"NURBS-DIV", "", ParameterType::Double, 25},
    {"APP_Z_FLAG", "AP1-FLAG", ParameterType::Integer, 21},
    {"APP_Z_LENG1", "AP1-LEN", ParameterType::Double, 26},
    {"APP_Z_RATE1", "AP1-FEED", ParameterType::Double, 27},
    {"APP_Z_FLAG2", "AP2-FLAG", ParameterType::Integer, 22},
    {"APP_Z_LENG2", "AP2-LEN", ParameterType::Double, 28},
    {"APP_Z_RATE2", "AP2-FEED", ParameterType::Double, 29},
    {"ESC_Z_FLAG", "ESC_FLAG", ParameterType::Integer, 23},
    {"ESC_Z_LENG", "ESC-LEN", ParameterType::Double, 30},
    {"ESC_Z_RATE", "ESC-FEED", ParameterType::Double, 31},
    {"APP_XY_FLAG", "", ParameterType::Integer, 24},
    {"APP_XY_METHOD", "", ParameterType::Integer, 25},
    {"CON_MOVE_FLAG", "", ParameterType::Integer, 26},
    {"CON_MOVE_METHOD", "", ParameterType::Integer, 27},
    {"", "CLEAR", ParameterType::Double, 32},
    {"OPT_APP_CUT_LENG", "CUT-AP", ParameterType::Double, 33},
    {"CUT-ZMAX", "", ParameterType::Double, 34},
    {"CUT-ZMIN", "", ParameterType::Double, 35},
    {"FEED-MODE", "", ParameterType::Integer, 28},
    {"OPT_VARI_OVERRIDE", "FEED-TYPE", ParameterType::Integer, 29},
    {"OPT_VARI_100PER_FEED", "CUT-FEED", ParameterType::Double, 36},
    {"OPT_VARI_FEED1", "FEED0", ParameterType::Double, 37},
    {"OPT_VARI_FEED2", "FEED1", ParameterType::Double, 38},
    {"OPT_VARI_FEED3", "FEED2", ParameterType::Double, 39},
    {"OPT_VARI_FEED4", "FEED3", ParameterType::Double, 40},
    {"OPT_VARI_FEED5", "FEED4", ParameterType::Double, 41},
    {"OPT_VARI_FEED6", "FEED5", ParameterType::Double, 42},
    {"OPT_VARI_FEED7", "FEED6", ParameterType::Double, 43},
    {"OPT_VARI_FEED8", "FEED7", ParameterType::Double, 44},
    {"OPT_VARI_FEED9", "FEED8", ParameterType::Double, 45},
    {"OPT_VARI_FEED10", "FEED9", ParameterType::Double, 46},
    {"OPT_VARI_STEP1", "STEP0", ParameterType::Double, 47},
    {"OPT_VARI_STEP2", "STEP1", ParameterType::Double, 48},
    {"OPT_VARI_STEP3", "STEP2", ParameterType::Double, 49},
    {"OPT_VARI_STEP4", "STEP3", ParameterType::Double, 50},
    {"OPT_VARI_STEP5", "STEP4", ParameterType::Double, 51},
    {"OPT_VARI_STEP6", "STEP5", ParameterType::Double, 52},
    {"OPT_VARI_STEP7", "STEP6", ParameterType::Double, 53},
    {"OPT_VARI_STEP8", "STEP7", ParameterType::Double, 54},
    {"OPT_VARI_STEP9", "STEP8", ParameterType::Double, 55},
    {"OPT_VARI_CUT_VOLUME", "CUT-VOLUME", ParameterType::Double, 56},
    {"HOLD_CHUCK1_TOP_DIAM", "CHUCK-DIAM1", ParameterType::Double, 57},
    {"HOLD_CHUCK1_USEFUL_LENG", "CHUCK-LEN1", ParameterType::Double, 58},
    {"HOLD_CHUCK2_TOP_DIAM", "CHUCK-DIAM2", ParameterType::Double, 59},
    {"HOLD_CHUCK2_USEFUL_LENG", "CHUCK-LEN2", ParameterType::Double, 60},
    {"HOLD_CHUCK3_TOP_DIAM", "CHUCK-DIAM3", ParameterType::Double, 61},
    {"HOLD_CHUCK3_USEFUL_LENG", "CHUCK-LEN3", ParameterType::Double, 62},
    {"HOLD_HOLD_TOP_DIAM", "HOLDER-DIAM", ParameterType::Double, 63},
    {"TOOL_FEED_RATIO", "FEED-RATIO", ParameterType::Double, 64},
    {"HOLD_CHUCK1_BOT_DIAM", "CHUCK-BDIAM1", ParameterType::Double, 65},
    {"HOLD_CHUCK1_ORG_HEIGHT", "CHUCK-TLEN1", ParameterType::Double, 66},
    {"HOLD_CHUCK2_BOT_DIAM", "CHUCK-BDIAM2", ParameterType::Double, 67},
    {"HOLD_CHUCK2_ORG_HEIGHT", "CHUCK-TLEN2", ParameterType::Double, 68},
    {"HOLD_CHUCK3_BOT_DIAM", "CHUCK-BDIAM3", ParameterType::Double, 69},
    {"HOLD_CHUCK3_ORG_HEIGHT", "CHUCK-TLEN3", ParameterType::Double, 70},
    {"HOLD_HOLD_BOT_DIAM", "HOLDER-BDIAM", ParameterType::Double, 71},
    {"HOLD_HOLD_ORG_HEIGHT", "HOLDER-TLEN", ParameterType::Double, 72},
    {"HOLD_HOLD_USEFUL_LENG", "HOLDER-LEN", ParameterType::Double, 73},
    {"HOLD_CHUCK1_HEIGHT", "", ParameterType::Double, 74},
    {"HOLD_CHUCK2_HEIGHT", "", ParameterType::Double, 75},
    {"HOLD_CHUCK3_HEIGHT", "", ParameterType::Double, 76},
    {"HOLD_HOLD_HEIGHT", "", ParameterType::Double, 77},
    {"HOLD_HEAD_HEIGHT", "", ParameterType::Double, 78},
    {"HOLD_HEAD_DIAM", "", ParameterType::Double, 79},
    {"HOLD_QUIL_TYPE", "", ParameterType::Integer, 30},
    {"HOLD_QUIL_X_LENG", "", ParameterType::Double, 80},
    {"HOLD_QUIL_Y_LENG", "", ParameterType::Double, 81},
    {"HOLD_QUIL_HEIGHT", "", ParameterType::Double, 82},
    {"HOLD_QUIL_DIAM", "", ParameterType::Double, 83},
    {"HOLD_QUIL_USEFUL_LENG", "", ParameterType::Double, 84},
    {"HOLD_CHUCK4_TOP_DIAM", "", ParameterType::Double, 85},
    {"HOLD_CHUCK4_USEFUL_LENG", "", ParameterType::Double, 86},
    {"HOLD_CHUCK4_BOT_DIAM", "", ParameterType::Double, 87},
    {"HOLD_CHUCK4_ORG_HEIGHT", "", ParameterType::Double, 88},
    {"HOLD_CHUCK4_HEIGHT", "", ParameterType::Double, 89},
    {"SHM-ID", "", ParameterType::Integer, 31},
    {"ANIM-MODE", "", ParameterType::Integer, 32},
    {"ANIM-STEP", "", ParameterType::Integer, 33},
    {"ANIM-TIMER", "", ParameterType::Integer, 34},
    {"ANIM-COLOR", "", ParameterType::Integer, 35},
    {"SLOW-MOD", "", ParameterType::Integer, 36},
    {"SLOW-COLOR", "", ParameterType::Integer, 37},
    {"SLOW-FMODE", "", ParameterType::Integer, 38},
    {"OPT_COR_SLOW_ANG", "SLOW-ANG", ParameterType::Double, 90},
    {"OPT_COR_SLOW_LENG", "SLOW-LEN", ParameterType::Double, 91},
    {"OPT_COR_SLOW_FEED", "SLOW-FEED", ParameterType::Double, 92},
    {"REDU-MODE", "", ParameterType::Integer, 39},
    {"REDU-ALLOW", "", ParameterType::Double, 93},
    {"REDU-LENG", "", ParameterType::Double, 94},
    {"REDU-VECT", "", ParameterType::Double, 95},
    {"REDU-AMAX", "", ParameterType::Double, 96},
    {"REDU-AMIN", "", ParameterType::Double, 97},
    {"CLARC-MODE", "", ParameterType::Integer, 40},
    {"OPT_COMP_LINEAR", "CLARC-CALC", ParameterType::Integer, 41},
    {"OPT_COMP_TOL", "CLARC-TOL", ParameterType::Double, 98},
    {"OPT_COMP_MAX_CUR", "CLARC-RAD", ParameterType::Double, 99},
    {"CUT-PLANE", "", ParameterType::Integer, 42},
    {"ORIGIN-X", "", ParameterType::Double, 100},
    {"ORIGIN-Y", "", ParameterType::Double, 101},
    {"ORIGIN-Z", "", ParameterType::Double, 102},
    {"OPT_AUTO_CLEARANCE", "AUTO-CLEAR", ParameterType::Integer, 43},
    {"OPT_G00_MODE", "AUTO-CL-G00", ParameterType::Integer, 44},
    {"OPT_XY_SAFETY_DIST", "AUTO-CL-XY", ParameterType::Double, 103},
    {"OPT_Z_SAFETY_DIST", "AUTO-CL-Z", ParameterType::Double, 104},
    {"OPT_COMP_FLAG", "", ParameterType::Integer, 45},
    {"OPT_COMP_MODE", "", ParameterType::Integer, 46},
    {"OPT_VARI_FEED", "", ParameterType::Integer, 47},
    {"OPT_VARI_SUBJECT", "", ParameterType::Integer, 48},
    {"OPT_COR_SLOW_FLAG", "", ParameterType::Integer, 49},
    {"OPT_COR_SLOW_MODE", "", ParameterType::Integer, 50},
    {"OPT_COR_FAST_FLAG", "", ParameterType::Integer, 51},
    {"OPT_COR_CON_FLAG", "", ParameterType::Integer, 52},
    {"OPT_ARC_RATE_MODE", "", ParameterType::Integer, 53},
    {"OPT_ARC_SHORT_LENGTH", "", ParameterType::Double, 105},
    {"UNDERCUT_CHECK", "", ParameterType::Double, 106},
    {"OPT_VARI_OUTER_FEED_FLAG", "", ParameterType::Integer, 54},
    {"CCM_FORCE", "", ParameterType::Double, 107},
    {"CCM_C0", "", ParameterType::Double, 108},
    {"CCM_C1", "", ParameterType::Double, 109},
    {"CCM_C2", "", ParameterType::Double, 110},
    {"CCM_C11", "", ParameterType::Double, 111},
    {"CCM_C22", "", ParameterType::Double, 112},
    {"CCM_C12", "", ParameterType::Double, 113},
    {"CCM_MINFEED", "", ParameterType::Double, 114},
    {"CCM_MAXFEED", "", ParameterType::Double, 115},
};

struct Index {
    std::unordered_map<std::string_view, const ParameterRow*> byLong;
    std::unordered_map<std::string_view, const ParameterRow*> byAny;
    Index()
    {
        for (const ParameterRow& row : kRows) {
            if (!row.longKey.empty()) {
                byLong.try_emplace(row.longKey, &row);
                byAny.try_emplace(row.longKey, &row);
            }
            if (!row.shortKey.empty())
                byAny.try_emplace(row.shortKey, &row);
        }
    }
};

const Index& index()
{
    static const Index instance;
    return instance;
}

const ParameterRow* lookup(const std::unordered_map<std::string_view, const ParameterRow*>& map, std::string_view key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

} // namespace

const ParameterRow* findByLongKey(std::string_view key)
{
    return lookup(index().byLong, key);
}

const ParameterRow* findByAnyKey(std::string_view key)
{
    return lookup(index().byAny, key);
}

} // namespace tavdiravu
