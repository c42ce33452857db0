/*
 * Builds the parameter table from the link file and answers lookups by key, area and kind. The
 * constructor registers each known key with a global entry, which later fixes how SetValue parses
 * that key's text. InvLinkFile::ReadCamParameter finds the wanted sections and feeds their items
 * through SetValue; after that the Get methods only read. Several entries may share a key, but at
 * most one for each area.
 */
#include "core/engine/InvCamParameter.h"

#include "core/engine/InvLinkFile.h"
#include "platform/CNumber.h"

#include <climits>
#include <vector>

namespace {

struct Key {
    const char* name;
    // Fixes the scan format of the key's text and which of GetInt and GetDouble answers for it.
    InvCamParameter::Kind kind;
};

constexpr InvCamParameter::Kind I = InvCamParameter::kInt;
constexpr InvCamParameter::Kind R = InvCamParameter::kReal;

constexpr Key kKeys[] = {
    {"TOOL_DIAM", R},
    {"TOOL_RADI", R},
    {"TOOL_FEED_RATE", R},
    {"TOOL_EDGE_NUM", I},
    {"TOOL_ROTATION_RATE", I},
    {"TOOL_NUMBER", I},
    {"TOOL_DIAM_CORRECT", I},
    {"TOOL_LENG_CORRECT", I},
    {"TOOL_COOLING", I},
    {"CUT_ADJUST", I},
    {"CUT_G92", I},
    {"CAM_TOOL_X", R},
    {"CAM_TOOL_Y", R},
    {"CAM_TOOL_Z", R},
    {"CAM_CLEARANCE_Z", R},
    {"CAM_Z_START", R},
    {"CAM_Z_END", R},
    {"CUT_STOCK", R},
    {"CUT_RUREZIION", R},
    {"CUT_ANG_MIN_CUR", R},
    {"CUT_TOL_MIN_CUR", R},
    {"CUT_SLANT_ANG", R},
    {"CUT_SLANT_RATE", R},
    {"APP_Z_FLAG", I},
    {"APP_Z_LENG1", R},
    {"APP_Z_RATE1", R},
    {"APP_Z_FLAG2", I},
    {"APP_Z_LENG2", R},
    {"APP_Z_RATE2", R},
    {"ESC_Z_FLAG", I},
    {"ESC_Z_LENG", R},
    {"ESC_Z_RATE", R},
    {"CUT_Z_PITCH_MODE", I},
    {"CUT_Z_PITCH", R},
    {"CUT_PLANE_PITCH", R},
    {"CUT_Z_CUT_MODE", I},
    {"CUT_PLANE_TRAVEL_DIREC", I},
    {"CUT_XY_RATE", R},
    {"CUT_CONT_RATE", R},
    {"CUT_SLANT_FLAG", I},
    {"CUT_SLANT_LIMIT_LENG", R},
    {"CUT_SLANT_PITCH_MIN", R},
    {"CUT_SLANT_GAP_MIN", R},
    {"APP_XY3_FLAG", I},
    {"APP_XY3_RATE", R},
    {"CAM_WORKAREA_MINX", R},
    {"CAM_WORKAREA_MINY", R},
    {"CAM_WORKAREA_MAXX", R},
    {"CAM_WORKAREA_MAXY", R},
    {"CAM_MILLINGAREA_FLAG", I},
    {"CAM_MILLINGAREA_MINX", R},
    {"CAM_MILLINGAREA_MINY", R},
    {"CAM_MILLINGAREA_MAXX", R},
    {"CAM_MILLINGAREA_MAXY", R},
    {"ESC_XY3_FLAG", I},
    {"ESC_XY3_METHOD", I},
    {"ESC_XY3_RATE", R},
    {"CAM_SHAPE_ADJUST", R},
    {"CUT_SLANT_SAFE_DISTANCE", R},
    {"CON_MOVE_FLAG", I},
    {"CON_MAX_LENG", R},
    {"CON_XY_RATE", R},
    {"CUT_CONT_OPT_FLAG", I},
    {"CUT_CONT_OPT_RATE", R},
    {"CUT_UP_DOWN", I},
    {"TOOL_TAPER_ANG", R},
    {"TOOL_TAPER_DIAM", R},
    {"TOOL_TAPER_BOTTOM_DIAM", R},
    {"CAM_AREA_COUNT", I},
};
// Adding or dropping a row stops the build until this number is changed with it.
static_assert(std::size(kKeys) == 69);

} // namespace

InvCamParameter::InvCamParameter()
{
    // Entry's default area is -1, so each known key starts as a global entry of value 0. SetValue
    // takes the existence of that entry as proof that the key is known.
    for (const Key& k : kKeys) {
        Entry e;
        e.kind = k.kind;
        m_entries.emplace(k.name, e);
    }
}

const InvCamParameter::Entry* InvCamParameter::Find(const std::string& key, int area) const
{
    const auto [lo, hi] = m_entries.equal_range(key);
    for (auto it = lo; it != hi; ++it)
        if (it->second.area == area)
            return &it->second;
    return nullptr;
}

// Parses into a local entry first, so a text that fails leaves the stored value as it was. For
// "CAM_Z_END", area 2, "-12.5", the global entry gives kind kReal, realValue becomes -12.5 and a
// second entry with area 2 is added; the global one stays at 0.
bool InvCamParameter::SetValue(const std::string& key, int area, const std::string& text)
{
    const Entry* global = Find(key, -1);
    if (!global)
        return false;
    Entry e;
    e.kind = global->kind;
    e.text = text;
    e.area = area;
    if (e.kind == kInt) {
        if (platform::scanC(text.c_str(), "%d", &e.intValue) != 1)
            return false;
    } else if (platform::scanC(text.c_str(), "%lf", &e.realValue) != 1) {
        return false;
    }
    const auto [lo, hi] = m_entries.equal_range(key);
    for (auto it = lo; it != hi; ++it) {
        // An entry of the same area is overwritten, so a repeated item replaces the earlier one
        // and Find can stop at its first match.
        if (it->second.area == area) {
            it->second = e;
            return true;
        }
    }
    m_entries.emplace(key, e);
    return true;
}

bool InvCamParameter::GetInt(const std::string& key, int area, int& value) const
{
    const Entry* e = Find(key, area);
    // On false, `value` is left untouched. Callers depend on this: they preset a default and
    // ignore the result.
    if (!e || e->kind != kInt)
        return false;
    value = e->intValue;
    return true;
}

bool InvCamParameter::GetDouble(const std::string& key, int area, double& value) const
{
    const Entry* e = Find(key, area);
    if (!e || e->kind != kReal)
        return false;
    value = e->realValue;
    return true;
}

// The caller owns the returned table; null means the link file did not open. Keys that the file
// does not mention keep their global 0.
InvCamParameter* InvLinkFile::ReadCamParameter()
{
    if (!Open())
        return nullptr;
    auto* table = new InvCamParameter;
    static const char* const kWanted[] = {"TOOL", "CONDITION", "APPROAH", "PRECISION", "SHAPE"};
    std::vector<std::string> tokens;
    // A section line is one whose first token starts with S; its second token names it.
    auto nextWanted = [&]() -> bool {
        char line[kIofLinkFileMaxLine + 1];
        int length = 0;
        while (ReadLine(line, sizeof line, length) == 0) {
            SetCurrentLine(line);
            std::string first;
            std::string name;
            if (GetNextToken(first) != 0 || first.empty() || first[0] != 'S' || GetNextToken(name) != 0)
                continue;
            // The names are compared exactly, so "APPROAH" has to keep this spelling to match its
            // section.
            for (const char* w : kWanted)
                if (name == w)
                    return true;
        }
        return false;
    };
    while (nextWanted()) {
        while (true) {
            tokens.clear();
            unsigned char plural = 0;
            // A nonzero result ends the current section, and the outer loop goes on to look for
            // the next wanted one.
            if (ReadNextItem("SECTION", plural, tokens) != 0)
                break;
            // Two tokens are key and value, three are key, area and value: CUT_Z_PITCH, 2 sets the
            // global pitch, while CAM_Z_END, 1, -20 sets the value of area 1. Items with another
            // number of tokens are passed over.
            if (tokens.size() == 2) {
                table->SetGlobalValue(tokens[0], tokens[1]);
            } else if (tokens.size() == 3) {
                int area = 0;
                if (platform::scanC(tokens[1].c_str(), "%d", &area) == 1)
                    table->SetValue(tokens[0], area, tokens[2]);
            }
        }
    }
    Close();
    return table;
}
