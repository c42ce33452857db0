/*
 * Fills the parameters of one calculation from a sectioned text file and its companion, then
 * writes them as the opening and closing records of a CL file. SetCalcParam finds each section and
 * hands it to the matching reader, which pulls items through the shared m_pLink and stores them
 * straight into the fields. A key that does not appear leaves its field as it was, so the second
 * pass overrides the first. Derived values are worked out after both passes, so WriteClHeader
 * relies on a completed SetCalcParam. WriteClEnd comes last, because it writes totals gathered
 * from the moves in between.
 */
#include "core/engine/IofCalcCl.h"

#include "core/engine/IofLinkFile.h"
#include "core/engine/IofLogFile.h"
#include "core/engine/IofTolerances.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

/// mm: an approach, escape, edge or inside length under this is none, and its move is left out.
constexpr double kNoLengthMm = 0.0001;

// Lenient conversions: a value that does not start with a number reads as 0.
int toInt(const std::string& text)
{
    std::int64_t v = 0;
    std::size_t used = 0;
    if (!platform::parseInt64Prefix(text, v, used))
        return 0;
    // The value is parsed in 64 bits and then held to the int range, so 3000000000 reads as
    // 2147483647 instead of wrapping to a negative number.
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

double toReal(const std::string& text)
{
    double v = 0;
    std::size_t used = 0;
    return platform::parseDoublePrefix(text, v, used) ? v : 0.0;
}

// One key and value as the section readers see them. Both members refer to ReadItems' token list,
// which is cleared before the next item, so a handler has to copy what it wants to keep.
struct Item {
    const std::string& key;
    const std::string& value;
    bool is(const char* k) const { return key == k; }
    // Takes two spellings of one key, for the APP_XY settings that also come under APP_XY3 names.
    bool is(const char* a, const char* b) const { return key == a || key == b; }
    int i() const { return toInt(value); }
    double r() const { return toReal(value); }
};

// Vertical moves: only flag 1 with a length counts; otherwise all off.
void normaliseVertical(int& flag, double& leng, double& rate)
{
    // A flag of 2 with a length of 5 ends as 0, 0, 0, just as flag 1 with a length of 0.00005
    // does. The cleared values are what the companion pass starts from, so a companion that turns
    // a move on has to give the length as well as the flag.
    if (flag != 1 || leng < kNoLengthMm)
        flag = 0;
    if (flag == 0)
        leng = rate = 0;
}

} // namespace

IofCalcCl::IofCalcCl() = default;

// Both objects are owned here. Deleting the CL writer also closes its file if it is still open.
// m_pClFile points to the same writer as m_pCl and must not be deleted a second time.
IofCalcCl::~IofCalcCl()
{
    delete m_pCl;
    delete m_pLink;
}

void IofCalcCl::SetClFile(IofClFile* clFile)
{
    // Setting the writer that is already attached must not delete it, hence the comparison. A null
    // argument drops the old writer, after which WriteClHeader and WriteClEnd do nothing.
    if (clFile != m_pCl)
        delete m_pCl;
    m_pCl = clFile;
    m_pClFile = clFile;
}

void IofCalcCl::SetLinkFile(IofLinkFile* linkFile)
{
    // Same ownership rule as for the CL writer: attaching the present reader again keeps it alive.
    // With a null reader SetCalcParam returns -1.
    if (linkFile != m_pLink)
        delete m_pLink;
    m_pLink = linkFile;
}

// Shared loop of the section readers that take plain key/value items. The handler runs once per
// item and stores directly into the fields, so items read before an error stay stored. The body is
// visible in this source file alone, so a class defined elsewhere cannot instantiate it with its
// own handler.
template <class Apply> int IofCalcCl::ReadItems(const char* startWord, const char* caller, Apply apply)
{
    std::vector<std::string> tokens;
    while (true) {
        tokens.clear();
        unsigned char plural = 0;
        const int status = m_pLink->ReadNextItem(startWord, plural, tokens);
        // Status 1 is the normal end of the section, a negative one a read failure; anything else
        // delivers an item.
        if (status == 1)
            return 0;
        if (status < 0) {
            m_log << "### IofCalcCl::" << caller << " : LinkFile read error\n";
            return -1;
        }
        // An item that is not exactly a key and one value is passed over without a log line.
        if (tokens.size() == 2)
            apply(Item{tokens[0], tokens[1]});
    }
}

int IofCalcCl::SetCalcParam()
{
    if (!m_pLink) {
        m_log << "### IofCalcCl::SetCalcParam : status = -1\n";
        return -1;
    }
    // The section readers work on m_pLink, so it is pointed at each reader in turn. The attached
    // reader is kept in `first` to be put back at the end.
    IofLinkFile* const first = m_pLink;
    // The companion's path is the full link path with the suffix added, so "job.ylk" goes with
    // "job.ylk.add". This reader lives on the stack and is not owned by the object.
    IofLinkFile second((first->GetPath() + ".add").c_str());
    second.CopyReferences(*first);
    int result = 0;
    for (int pass = 0; pass < 2 && result == 0; ++pass) {
        m_pLink = pass == 0 ? first : &second;
        // A link file that does not open is an error, but a companion that does not open just ends
        // the loop with the result still 0.
        if (!m_pLink->Open()) {
            if (pass == 0) {
                m_log << "### IofCalcCl::SetCalcParam : LinkFile open error\n";
                result = -2;
            }
            break;
        }
        std::vector<std::string> tokens;
        while (result == 0) {
            tokens.clear();
            const int status = m_pLink->ReadNextSection("HEADER SECTION", tokens);
            if (status == 1)
                break;
            if (status < 0) {
                m_log << "### IofCalcCl::SetCalcParam : LinkFile read error\n";
                result = -3;
                break;
            }
            int code = 0;
            // HEADER is recognised by its first token, the other sections by their second. Only a
            // negative result fails HEADER, while the sections with codes -5 to -10 fail on any
            // non-zero result, which matters when one of these virtual readers is overridden.
            if (tokens[0] == "HEADER") {
                code = SetHeaderParam() < 0 ? -4 : 0;
            } else if (tokens.size() < 2) {
                // A section line with no second token has no name to choose a reader by, so the
                // search goes on to the next one.
                continue;
            } else {
                // Names are compared exactly as spelled here, APPROAH included. Changing a
                // spelling would send that section to SetOtherSection and leave its fields at
                // their earlier values.
                const std::string& name = tokens[1];
                if (name == "CUTENTITY")
                    code = SetCutEntityParam() != 0 ? -5 : 0;
                else if (name == "PRECISION")
                    code = SetPrecisionParam() != 0 ? -6 : 0;
                else if (name == "TOOL")
                    code = SetToolParam() != 0 ? -7 : 0;
                else if (name == "APPROAH")
                    code = SetApproahParam() != 0 ? -8 : 0;
                else if (name == "OPTIMIZE")
                    code = SetOptimaizeParam() != 0 ? -9 : 0;
                else if (name == "COMMENT")
                    code = SetCommentParam() != 0 ? -10 : 0;
                else if (name == "CONDITION") {
                    // A skip that meets the end of the file or fails leaves the next section
                    // read to say so (the reader's failure sticks), which ends the loop.
                    if (SetConditionParam() != 0)
                        (void)m_pLink->SkipSection("SECTION");
                } else if (SetOtherSection(tokens) < 0) {
                    (void)m_pLink->SkipSection("SECTION"); // as above
                }
            }
            // A non-zero code ends the section loop and, through the condition of the outer loop,
            // also keeps the companion from being read.
            if (code != 0) {
                m_log << "### IofCalcCl::SetCalcParam : status = " << code << "\n";
                result = code;
            }
        }
        m_pLink->Close();
    }
    // Must come before any return below: m_pLink may still point at the local `second`, which the
    // destructor would otherwise try to delete.
    m_pLink = first;
    if (result != 0)
        return result;

    // Both heights are raised by the corner radius once, after the two passes, so that a companion
    // that changes the radius or a height is taken into account. With a clearance of 50 and a
    // radius of 5 the field holds 55; WriteClHeader subtracts the radius again for its bottom
    // values.
    m_toolOrigin.z += m_toolRadi;
    m_clearanceZ += m_toolRadi;

    // The part of the diameter left between the edges: 20 with an edge width of 6 gives 20 - 12 =
    // 8. Edges that meet or overlap give 0.
    m_insideDiam = m_toolDiam - 2 * m_edgeWidth;
    if (m_insideDiam < kNoLengthMm)
        m_insideDiam = 0;
    // Without an edge length there is no inside to describe. This also covers a file without edge
    // data, where the subtraction above would leave the full tool diameter.
    if (m_edgeLeng < kNoLengthMm)
        m_insideDiam = m_edgeLeng = 0;
    // Any value but 1 is treated as 0, which WriteTaper receives as the upper origin.
    if (m_taperOrigin != 0 && m_taperOrigin != 1)
        m_taperOrigin = 0;

    // Runs on the final values, after the shifts and derived sizes, so an override sees what the
    // writers will use.
    if (CheckCalcParam() != 0) {
        m_log << "### IofCalcCl::SetCalcParam : status = -13\n";
        return -13;
    }
    return 0;
}

int IofCalcCl::SetHeaderParam()
{
    return ReadItems("HEADER", "SetHeaderParam", [this](const Item& it) {
        if (it.is("DATE"))
            m_date = it.value;
        else if (it.is("VERSION"))
            m_version = it.value;
        else if (it.is("UNIT"))
            m_unit = it.value;
        else if (it.is("TOTAL_FEATURE"))
            m_totalFeature = it.i();
        else if (it.is("PROFILE_NAME"))
            m_profileName = it.value;
        else if (it.is("MODEL")) {
            // IofRemoveQuotes edits the characters in place, so it gets a copy. Assigning through
            // c_str() then ends the stored name at the first null character instead of keeping the
            // old length.
            std::string model = it.value;
            IofRemoveQuotes(model.data());
            m_model = model.c_str();
        } else
            m_log << "### IofCalcCl::SetHeaderParam : skip item = \"" << it.key << "\"\n";
    });
}

// Has its own loop because CUT_ORIGIN is a plural item whose rows must be fetched one by one with
// ReadNextPluralData, which ReadItems does not do.
int IofCalcCl::SetCutEntityParam()
{
    std::vector<std::string> tokens;
    while (true) {
        tokens.clear();
        unsigned char plural = 0;
        const int status = m_pLink->ReadNextItem("SECTION", plural, tokens);
        if (status == 1)
            return 0;
        if (status < 0) {
            m_log << "### IofCalcCl::SetCutEntityParam : LinkFile read error\n";
            return -1;
        }
        if (tokens.empty())
            continue;
        if (tokens[0] == "CUTMODE" && tokens.size() == 2) {
            m_cutMode = toInt(tokens[1]);
        } else if (tokens[0] == "CUT_ORIGIN" && plural != 0) {
            // Rows go straight into m_cutOrigin, so fewer than four leave the remaining rows as
            // they were, and an error leaves the rows before it changed.
            for (int row = 0;; ++row) {
                std::vector<std::string> data;
                const int s = m_pLink->ReadNextPluralData(data);
                if (s == 1)
                    break;
                if (s < 0) {
                    m_log << "### IofCalcCl::SetCutEntityParam : error status = -2\n";
                    return -2;
                }
                // Surplus rows are still read, so that the reader reaches the end of the plural
                // data. The test precedes the width check, so such rows may have any number of
                // values.
                if (row >= 4)
                    continue;
                if (data.size() != 4) {
                    m_log << "### IofCalcCl::SetCutEntityParam : error status = -3\n";
                    return -3;
                }
                for (int c = 0; c < 4; ++c)
                    m_cutOrigin[row][c] = toReal(data[static_cast<std::size_t>(c)]);
            }
        }
    }
}

// Takes a single key; other items of the section are passed over without a log line.
int IofCalcCl::SetPrecisionParam()
{
    return ReadItems("SECTION", "SetPrecisionParam", [this](const Item& it) {
        if (it.is("CUT_POL_TEXTURE"))
            m_polTexture = it.r();
    });
}

// Negative counts, speeds and feeds are raised to 0. An edge count of -1 therefore becomes 0,
// which WriteBlade writes as UNDEF.
int IofCalcCl::SetToolParam()
{
    const int status = ReadItems("SECTION", "SetToolParam", [this](const Item& it) {
        if (it.is("TOOL_NAME"))
            m_toolName = it.value;
        else if (it.is("TOOL_DIAM"))
            m_toolDiam = it.r();
        else if (it.is("TOOL_RADI"))
            m_toolRadi = it.r();
        else if (it.is("TOOL_EDGE_NUM"))
            m_edgeNum = std::max(it.i(), 0);
        else if (it.is("TOOL_ROTATION_RATE"))
            m_rotationRate = std::max(it.i(), 0);
        else if (it.is("TOOL_FEED_RATE"))
            m_feedRate = std::max(it.r(), 0.0);
        else if (it.is("TOOL_UPCUT_FEED_RATE"))
            m_upcutFeedRate = std::max(it.r(), 0.0);
        else if (it.is("TOOL_NUMBER"))
            m_toolNumber = it.i();
        else if (it.is("TOOL_DIAM_CORRECT"))
            m_diamCorrect = it.i();
        else if (it.is("TOOL_LENG_CORRECT"))
            m_lengCorrect = it.i();
        else if (it.is("TOOL_COOLING"))
            m_cooling = it.i();
        else
            m_log << "### IofCalcCl::SetToolParam : skip item = \"" << it.key << "\"\n";
    });
    if (status != 0)
        return status;
    // The check runs at the end of each TOOL section, on the fields as they then stand. A
    // companion that gives just a new radius is therefore checked against the diameter from the
    // link file.
    if (CheckToolParam() != 0) {
        m_log << "### IofCalcCl::SetToolParam : status = -2\n";
        return -2;
    }
    return 0;
}

// Sorts the tool by its corner radius. The order matters: flat first, then ball, and what remains
// is a radius tool. For D = 10, a radius of 0 is flat, 5 is a ball, 2 is a radius tool and 6
// returns -3.
int IofCalcCl::CheckToolParam()
{
    const double d = m_toolDiam;
    if (d < 0.1) {
        m_log << "### IofCalcCl::CheckToolParam : too small ToolDiameter.\n";
        return -1;
    }
    if (m_toolRadi < 0) {
        m_log << "### IofCalcCl::CheckToolParam : bad ToolRadius.\n";
        return -2;
    }
    if (m_toolRadi < ioftol::kToolSizeMm) {
        m_toolShape = kFlat;
        m_toolRadi = 0;
    } else if (std::fabs(d - 2 * m_toolRadi) < ioftol::kToolSizeMm) {
        m_toolShape = kBall;
        m_toolRadi = d / 2;
    } else {
        m_toolShape = kRadius;
        // Reached when the radius is not close enough to D / 2 for a ball. It refuses radii above
        // D / 2 and also those so little below it that hardly any flat would be left.
        if (m_toolRadi > d / 2 - ioftol::kToolSizeMm) {
            m_log << "### IofCalcCl::CheckToolParam : bad ToolRadius.\n";
            return -3;
        }
    }
    return 0;
}

int IofCalcCl::SetConditionParam()
{
    return ReadItems("SECTION", "SetConditionParam", [this](const Item& it) {
        if (it.is("CAM_TOOL_X"))
            m_toolOrigin.x = it.r();
        else if (it.is("CAM_TOOL_Y"))
            m_toolOrigin.y = it.r();
        else if (it.is("CAM_TOOL_Z"))
            m_toolOrigin.z = it.r();
        else if (it.is("CAM_CLEARANCE_Z"))
            m_clearanceZ = it.r();
        else if (it.is("CAM_Z_START"))
            m_zStart = it.r();
        else if (it.is("CAM_Z_END"))
            m_zEnd = it.r();
        else if (it.is("CUT_STOCK"))
            m_stock = it.r();
        else if (it.is("CUT_STOCK2"))
            m_stock2 = it.r();
        else if (it.is("CUT_SLANT_GAP_MIN"))
            m_slantGapMin = it.r();
        else if (it.is("CUT_SLANT_RADI"))
            m_slantRadi = it.r();
        else if (it.is("CUT_SLANT_ANG"))
            m_slantAng = it.r();
        else if (it.is("CUT_SLANT_LENG"))
            m_slantLeng = it.r();
        else if (it.is("CUT_SLANT_RATE"))
            m_slantRate = it.r();
        else
            m_log << "### IofCalcCl::SetConditionParam : skip item = \"" << it.key << "\"\n";
    });
}

// Stores the items first and tidies them after the whole section is read, since flag, method and
// lengths may come in any order. Unknown keys are passed over without a log line.
int IofCalcCl::SetApproahParam()
{
    const int status = ReadItems("SECTION", "SetApproahParam", [this](const Item& it) {
        if (it.is("APP_Z_FLAG"))
            m_appZFlag = it.i();
        else if (it.is("APP_Z_LENG1"))
            m_appZLeng1 = it.r();
        else if (it.is("APP_Z_RATE1"))
            m_appZRate1 = it.r();
        else if (it.is("APP_Z_FLAG2"))
            m_appZFlag2 = it.i();
        else if (it.is("APP_Z_LENG2"))
            m_appZLeng2 = it.r();
        else if (it.is("APP_Z_RATE2"))
            m_appZRate2 = it.r();
        else if (it.is("APP_XY_FLAG", "APP_XY3_FLAG"))
            m_appXyFlag = it.i();
        else if (it.is("APP_XY_METHOD", "APP_XY3_METHOD4"))
            m_appXyMethod = it.i();
        else if (it.is("APP_XY_LENG", "APP_XY3_LENG4"))
            m_appXyLeng = it.r();
        else if (it.is("APP_XY_RADI", "APP_XY3_RADI"))
            m_appXyRadi = it.r();
        else if (it.is("APP_XY_RATE", "APP_XY3_RATE4"))
            m_appXyRate = it.r();
        else if (it.is("ESC_Z_FLAG"))
            m_escZFlag = it.i();
        else if (it.is("ESC_Z_LENG"))
            m_escZLeng = it.r();
        else if (it.is("ESC_Z_RATE"))
            m_escZRate = it.r();
        else if (it.is("CON_MOVE_FLAG"))
            m_conMoveFlag = it.i();
        else if (it.is("CON_MOVE_METHOD"))
            m_conMoveMethod = it.i();
        else if (it.is("CON_LENG_ESCAPE"))
            m_conLengEscape = it.r();
        else if (it.is("CON_MAX_LENG"))
            m_conMaxLeng = it.r();
        else if (it.is("CON_XY_RATE"))
            m_conXyRate = it.r();
        else if (it.is("CON_Z_RATE"))
            m_conZRate = it.r();
    });
    if (status != 0)
        return status;
    normaliseVertical(m_appZFlag, m_appZLeng1, m_appZRate1);
    normaliseVertical(m_appZFlag2, m_appZLeng2, m_appZRate2);
    normaliseVertical(m_escZFlag, m_escZLeng, m_escZRate);
    // Method 0 needs a length and is switched off without one. Method 1 needs a radius, and a
    // small one is raised, so 0.02 becomes 0.05. Other methods are switched off. A flag other than
    // 1 leaves the length, radius and rate as read.
    if (m_appXyFlag == 1) {
        if (m_appXyMethod == 0) {
            if (m_appXyLeng < kNoLengthMm)
                m_appXyFlag = 0;
        } else if (m_appXyMethod == 1) {
            if (m_appXyRadi < 0.05)
                m_appXyRadi = 0.05;
        } else {
            m_appXyFlag = 0;
        }
        if (m_appXyFlag == 0)
            m_appXyLeng = m_appXyRadi = m_appXyRate = 0;
    }
    return 0;
}

int IofCalcCl::SetOptimaizeParam()
{
    return ReadItems("SECTION", "SetOptimaizeParam", [this](const Item& it) {
        struct RealKey {
            const char* key;
            double* value;
        };
        // Pairs each real-valued key with the field it fills, so a new key of this kind needs one
        // more row. TOOL_TAPER_ORIGIN is handled separately because it is an integer.
        const RealKey reals[] = {
            {"TOOL_EDGE_WIDTH", &m_edgeWidth},
            {"TOOL_EDGE_LENG", &m_edgeLeng},
            {"TOOL_SHANK_DIAM", &m_shankDiam},
            {"TOOL_SHANK_LENG", &m_shankLeng},
            {"TOOL_LENGTH", &m_toolLength},
            {"TOOL_ACT_LENGTH", &m_actLength},
            {"TOOL_TAPER_ORG_HEIGHT", &m_taperOrgHeight},
            {"TOOL_TAPER_ANG", &m_taperAng},
            {"TOOL_TAPER_DIAM", &m_taperDiam},
            {"HOLD_HOLD_TOP_DIAM", &m_holdTopDiam},
            {"HOLD_HOLD_BOT_DIAM", &m_holdBotDiam},
            {"HOLD_HOLD_HEIGHT", &m_holdHeight},
            {"HOLD_HOLD_ORG_HEIGHT", &m_holdOrgHeight},
            {"HOLD_HOLD_USEFUL_LENG", &m_holdUsefulLeng},
        };
        if (it.is("TOOL_TAPER_ORIGIN")) {
            m_taperOrigin = it.i();
            return;
        }
        for (const RealKey& k : reals) {
            if (it.is(k.key)) {
                *k.value = it.r();
                return;
            }
        }
        // HOLD_CHUCK<n>_<field>, n 1..4.
        const std::string& key = it.key;
        // The length test comes first, so that positions 10 and 11 exist and the field name is not
        // empty. In "HOLD_CHUCK2_HEIGHT" position 10 holds '2', which selects m_chucks[1], and the
        // text from position 12 is "HEIGHT".
        if (key.size() > 12 && key.compare(0, 10, "HOLD_CHUCK") == 0 && key[10] >= '1' && key[10] <= '4' &&
            key[11] == '_') {
            IofClFile::Chuck& c = m_chucks[key[10] - '1'];
            const std::string field = key.substr(12);
            if (field == "TOP_DIAM")
                c.topDiam = it.r();
            else if (field == "USEFUL_LENG")
                c.usefulLeng = it.r();
            else if (field == "BOT_DIAM")
                c.botDiam = it.r();
            else if (field == "ORG_HEIGHT")
                c.orgHeight = it.r();
            else if (field == "HEIGHT")
                c.height = it.r();
        }
    });
}

// TOOL_NAME fills the same field as in the TOOL section, so whichever section is read later
// decides the name.
int IofCalcCl::SetCommentParam()
{
    return ReadItems("SECTION", "SetCommentParam", [this](const Item& it) {
        if (it.is("TOOL_NAME"))
            m_toolName = it.value;
        else if (it.is("TOOL_MATERIAL_SYMBOL"))
            m_materialSymbol = it.value;
        else if (it.is("TOOL_LIFE"))
            m_toolLife = it.r();
    });
}

int IofCalcCl::SetOtherSection(const std::vector<std::string>&)
{
    // Not negative, so SetCalcParam does not call SkipSection and simply looks for the next
    // section. An override that reads a section itself can return 0 or more as well.
    return 100;
}

int IofCalcCl::CheckCalcParam()
{
    return 0;
}

// Does nothing without a detail log. After SetCalcParam the origin and clearance printed here
// include the corner radius, and a stock that was not given appears as -999.
void IofCalcCl::WriteCondition()
{
    if (!m_pInfoLog)
        return;
    const LogFile log(m_pInfoLog);
    log << "\n          < CONDITION >\n";
    log << "          Tool Origin   = " << m_toolOrigin << "\n";
    const std::pair<const char*, double> rows[] = {
        {"          Clearance Z   = ", m_clearanceZ}, {"          Start Z       = ", m_zStart},
        {"          End Z         = ", m_zEnd},       {"          Stock         = ", m_stock},
        {"          Stock(2)      = ", m_stock2},     {"          Slant MinDist = ", m_slantGapMin},
        {"          Slant Rad     = ", m_slantRadi},  {"          Slant Angle   = ", m_slantAng},
        {"          Slant Leng    = ", m_slantLeng},  {"          Slant Rate    = ", m_slantRate},
    };
    for (const auto& [label, value] : rows)
        log << label << value << "\n";
    log.Flush();
}

void IofCalcCl::WriteClHeader(int cutMode, int infoKey, int clVersion, const char* comment)
{
    IofClFile* cl = m_pCl;
    if (!cl)
        return;
    // The file must be open already, because IofClFile::Open switches the statistics off again.
    // The argument is the rapid feed used for the rapid time.
    cl->ResetStatistics(10000);
    cl->ResetExtents();
    cl->WriteVersion(clVersion);
    cl->WritePathPosition(1);
    if (comment && *comment)
        cl->WriteEditComment(0, comment);
    cl->WriteTransform(m_cutOrigin);
    cl->WriteClFileName("");
    cl->WriteDate(m_date);
    // A flat tool has radius 0, which WriteToolShape refuses, so it needs its own record.
    if (m_toolShape == kFlat)
        cl->WriteFlatToolShape(m_toolDiam);
    else
        cl->WriteToolShape(m_toolDiam, m_toolRadi);
    cl->WriteInsideDiam(m_insideDiam, m_edgeLeng);
    cl->WriteToolName(m_toolName);
    cl->WriteMaterial(m_materialSymbol);
    cl->WriteLife(m_toolLife);
    cl->WriteToolNumber(m_toolNumber);
    cl->WriteLengCorrect(m_lengCorrect);
    cl->WriteDiamCorrect(m_diamCorrect);
    cl->WriteSpindleComment(m_rotationRate);
    cl->WriteFeedComment(m_feedRate);
    cl->WriteToolLength(m_toolLength);
    cl->WriteEdgeLength(m_edgeLeng);
    cl->WriteBlade(m_edgeNum);
    cl->WriteEdgeWidth(m_edgeWidth);
    cl->WriteActualToolLength(m_actLength);
    cl->WriteShank(m_shankLeng, m_shankDiam);
    cl->WriteChucks(4, m_chucks);
    cl->WriteHolder(m_holdTopDiam, m_holdBotDiam, m_holdHeight, m_holdOrgHeight, m_holdUsefulLeng);
    cl->WriteTaper(m_taperOrigin == 1, m_taperOrgHeight, m_taperAng, m_taperDiam);
    cl->WriteAllowance(m_stock);
    cl->WriteAllowance2(m_stock2);
    cl->WriteCutterLoc(false);
    // The plain pair carries the raised heights, the bottom pair the same heights less the corner
    // radius: 55 and 50 for a radius of 5.
    cl->WriteClear(m_clearanceZ, false);
    cl->WriteInitPos(m_toolOrigin, false);
    cl->WriteClear(m_clearanceZ - m_toolRadi, true);
    cl->WriteInitPos({m_toolOrigin.x, m_toolOrigin.y, m_toolOrigin.z - m_toolRadi}, true);
    cl->WriteInfoKey(infoKey);
    cl->WriteCutMode(cutMode);
    // Gives the CL writer its first known position. Moves written before it would not enter the
    // lengths and times.
    cl->WriteFromPoint(m_toolOrigin);
    cl->WriteCode151(0);
    cl->WriteToolChange(m_toolNumber, m_lengCorrect, m_diamCorrect, 0, -1);
    cl->WriteSpindle(m_rotationRate);
    // Mode 0 makes the cutting time length divided by feed, independent of the spindle speed,
    // which the next call resets in the writer.
    cl->WriteFeed(0, m_feedRate);
    cl->WriteCode400(1);
}

int IofCalcCl::WriteClEnd()
{
    IofClFile* cl = m_pCl;
    if (!cl)
        return 0;
    cl->WriteCode610();
    // Written before the totals, because the return counts as rapid movement and belongs in the
    // rapid length below.
    cl->WriteReturnHome();
    cl->WriteCode400(0);
    cl->WriteArcRadii(true);
    cl->WriteArcRadii(false);
    cl->WriteCutLength(cl->GetCutLength());
    cl->WriteFeedLength(cl->GetRapidLength());
    double lowest = cl->GetLowest();
    double highest = cl->GetHighest();
    // The marker is still there unchanged when no cutting move was written, so an exact comparison
    // is enough. The height is then reported as 0.
    if (lowest == IofClFile::kNoLowest)
        lowest = 0;
    if (highest == IofClFile::kNoHighest)
        highest = 0;
    cl->WriteHeights(false, lowest, highest);
    // Bottom heights are the same extents less the corner radius: a lowest point of -3 with radius
    // 5 gives -8.
    cl->WriteHeights(true, lowest - m_toolRadi, highest - m_toolRadi);
    cl->WriteTime(cl->GetCutTime());
    cl->WriteChange();
    cl->WriteCode910();
    cl->WriteDataEnd();
    return 0;
}
