// Common link-file sections of the parameter records: writing, reading and the small helpers
// the strategies share (line elements, vertical approach length, removal of old CL files).
#include "core/linkfile/TAVCuttingProjectInfo.h"

#include "core/engine/InvLinkFile.h"
#include "math/TPMCLPath.h"
#include "math/TPMCLPathElm.h"
#include "math/TPMTrsf.h"
#include "platform/CNumber.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace {

constexpr double kPi = 3.141592653589793;
// The reduction tolerance 0.001 of old link files is too fine for the calculation; it reads as
// the value the calculation has always used instead.
constexpr double kOldFineRureziion = 0.001;
constexpr double kOldFineRureziionReplacement = 0.003;

std::string padded(const char* key, std::size_t width)
{
    // A key as long as the width or longer comes back uncut and with no blank after it, so the
    // width must exceed the longest key. TOTAL_FEATURE has 13 characters, which leaves one blank
    // in 14 columns.
    std::string text = key;
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Header items: two blanks, the key in 14 columns, then the value.
std::string headerLine(const char* key, const std::string& value)
{
    return "  " + padded(key, 14) + value;
}

// Element items of the ATRIB and FEATURE sections: four blanks, the key in 13 columns.
std::string elementLine(const char* key, const std::string& value)
{
    return "    " + padded(key, 13) + value;
}

// '*' any run, '?' any one character; the whole name must match.
bool matchesWildcard(const std::string& name, const std::string& pattern)
{
    // n and p walk the name and the pattern; starP remembers the latest '*' and starN the place in
    // the name where its run ends.
    std::size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for an empty run, and matching goes on with the pattern
            // character behind it.
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // On a mismatch the latest star takes in one more character and matching resumes
            // behind it. For "a12.cl" against "a*.cl" the star grows over "1" and "2" until ".cl"
            // fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so stars left at the end of the pattern stand for empty runs; any other
    // remaining character means no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

TAVCuttingProjectInfo::TAVCuttingProjectInfo()
{
    // Defaults for all records; a derived constructor that needs another type sets it afterwards.
    SetTAVCuttingType(1);
    // A negative index angle stands for no turning: ReadCommonConditionItem builds a rotation just
    // for angles above 0.
    SetTAVIndexCuttingAngle(-1.0);
}

TAVCuttingProjectInfo::TAVCuttingProjectInfo(const char* ylkFileName) : TAVCuttingProjectInfo()
{
    // Stores the name without opening the file; that waits for ReadYLK, ReadCuttingMode or
    // WriteYLK.
    SetYlkFileName(ylkFileName);
}

// The open reader and the output buffer belong to one object through unique_ptr and are left out,
// so a copy starts without them. A new data member has to be added here and in operator= by hand,
// or copies lose it.
TAVCuttingProjectInfo::TAVCuttingProjectInfo(const TAVCuttingProjectInfo& other) :
    TPMPathInfo(other), m_ylkFileName(other.m_ylkFileName), m_targetMdlName(other.m_targetMdlName),
    m_yclFileName(other.m_yclFileName), m_processName(other.m_processName), m_cuttingBoxes(other.m_cuttingBoxes),
    m_cuttingMode(other.m_cuttingMode), m_readRureziion(other.m_readRureziion)
{
}

TAVCuttingProjectInfo& TAVCuttingProjectInfo::operator=(const TAVCuttingProjectInfo& other)
{
    // The target keeps its own reader and output buffer; just the parameters are taken over.
    if (this != &other) {
        TPMPathInfo::operator=(other);
        m_ylkFileName = other.m_ylkFileName;
        m_targetMdlName = other.m_targetMdlName;
        m_yclFileName = other.m_yclFileName;
        m_processName = other.m_processName;
        m_cuttingBoxes = other.m_cuttingBoxes;
        m_cuttingMode = other.m_cuttingMode;
        m_readRureziion = other.m_readRureziion;
    }
    return *this;
}

TAVCuttingProjectInfo::~TAVCuttingProjectInfo() = default;

void TAVCuttingProjectInfo::SetYlkFileName(const char* name)
{
    // Null is stored as an empty name, which ReopenReader and WriteYLK answer with false.
    m_ylkFileName = name ? name : "";
}

void TAVCuttingProjectInfo::SetTargetMdlName(const char* name)
{
    m_targetMdlName = name ? name : "";
}

void TAVCuttingProjectInfo::SetYCLFileName(const char* name)
{
    m_yclFileName = name ? name : "";
}

void TAVCuttingProjectInfo::SetProcessName(const char* name)
{
    m_processName = name ? name : "";
}

void TAVCuttingProjectInfo::AddCuttingBox(const TPMBox3D& box)
{
    m_cuttingBoxes.push_back(box);
}

bool TAVCuttingProjectInfo::GetCuttingBox(int index, TPMBox3D& box) const
{
    // An index out of range leaves box as the caller passed it.
    if (index < 0 || index >= GetCuttingBoxCount())
        return false;
    box = m_cuttingBoxes[static_cast<std::size_t>(index)];
    return true;
}

void TAVCuttingProjectInfo::GetTotalCuttingBox(TPMBox3D& box) const
{
    // Starts from the first box, not from a zero box, which would pull the origin into the total.
    // Without any box, at() throws std::out_of_range.
    box = m_cuttingBoxes.at(0);
    for (std::size_t i = 1; i < m_cuttingBoxes.size(); ++i)
        box.Merge(m_cuttingBoxes[i]);
}

void TAVCuttingProjectInfo::ResetCuttingBox()
{
    m_cuttingBoxes.clear();
}

TPMBox3D& TAVCuttingProjectInfo::CuttingBoxAt(int index)
{
    // A negative index gets its own message; an index past the end is refused by at() below.
    if (index < 0)
        throw std::out_of_range("milling area index below 0");
    return m_cuttingBoxes.at(static_cast<std::size_t>(index));
}

const TPMBox3D& TAVCuttingProjectInfo::CuttingBoxAt(int index) const
{
    if (index < 0)
        throw std::out_of_range("milling area index below 0");
    return m_cuttingBoxes.at(static_cast<std::size_t>(index));
}

void TAVCuttingProjectInfo::AppendZeroBoxes(int count)
{
    // The zero boxes are placeholders for area items still to be read; a count of 0 or less adds
    // none.
    for (int i = 0; i < count; ++i)
        m_cuttingBoxes.emplace_back(TPMVec3D(0.0, 0.0, 0.0), TPMVec3D(0.0, 0.0, 0.0));
}

int TAVCuttingProjectInfo::CheckedAreaCount(double value) const
{
    // Written as a negation so that NaN ends up as 0 areas too.
    if (!(value > 0.0))
        return 0;
    std::error_code error;
    const auto fileBytes = std::filesystem::file_size(m_ylkFileName, error);
    // The file size in bytes is a generous upper bound, since each area takes up more than one
    // byte of text. It keeps a damaged count from reserving huge amounts of memory. If the size
    // cannot be read, the limit is 0 and any positive count throws.
    const double limit = error ? 0.0 : static_cast<double>(fileBytes);
    if (value > limit)
        throw std::out_of_range("CAM_AREA_COUNT larger than the link file can describe");
    // The fraction is dropped, so 3.9 gives 3 areas; the minimum keeps the cast within int.
    return static_cast<int>(std::min(value, 2147483647.0));
}

void TAVCuttingProjectInfo::CheckAreaIndex(const std::string& key, int index, int areas)
{
    // With two areas, index 2 gives "FIN_MINX names area 2, but CAM_AREA_COUNT makes 2 areas".
    if (index < 0 || index >= areas)
        throw std::out_of_range(key + " names area " + std::to_string(index) + ", but CAM_AREA_COUNT makes " +
                                std::to_string(areas) + (areas == 1 ? " area" : " areas"));
}

TAVCuttingProjectInfo& TAVCuttingProjectInfo::Instance()
{
    // A separate object from the instances of the derived records; they share no parameters.
    static TAVCuttingProjectInfo instance;
    return instance;
}

// ---- Record sections of the plain record -------------------------------------------------

bool TAVCuttingProjectInfo::ReadEachProcessYLK()
{
    // False tells ReadYLK that the section was not consumed, so it skips to the section's end.
    return false;
}

bool TAVCuttingProjectInfo::ReadFeatureInfoSectionYLK()
{
    return false;
}

bool TAVCuttingProjectInfo::WriteEachProcessYLK()
{
    // The plain record has no process of its own; false stops WriteYLK before the file is
    // replaced.
    return false;
}

// Only Z-level roughing has an APPROAH section; every other record writes nothing here and
// goes on with the rest of the file.
bool TAVCuttingProjectInfo::WriteAppSectionYLK()
{
    return true;
}

bool TAVCuttingProjectInfo::WriteFeatureInfo()
{
    // Records without holes write nothing here and still succeed, since WriteYLK takes false as a
    // failure.
    return true;
}

// ---- Writing --------------------------------------------------------------------------------

void TAVCuttingProjectInfo::PutLine(const std::string& line)
{
    // The buffer exists just while WriteYLK runs, and every Put helper ends up here, so a writer
    // called on its own throws instead of losing its text.
    if (!m_pOutput)
        throw std::logic_error("link file written outside WriteYLK");
    m_pOutput->append(line);
    m_pOutput->push_back('\n');
}

void TAVCuttingProjectInfo::PutItem(const char* key, const std::string& value)
{
    // Three blanks and a 29-column key put the value at column 33.
    PutLine("   " + padded(key, 29) + value);
}

void TAVCuttingProjectInfo::PutItemDouble(const char* key, double value)
{
    // Six decimals are written, so 0.5 becomes 0.500000 and anything finer than a millionth is
    // rounded away.
    PutItem(key, platform::formatC("%lf", value));
}

void TAVCuttingProjectInfo::PutItemInt(const char* key, std::int32_t value)
{
    PutItem(key, platform::formatC("%d", value));
}

void TAVCuttingProjectInfo::PutIndexedDouble(const char* key, int index, double value)
{
    // The blanks between index and value make the line split into three tokens, by which the
    // reader tells an area item from a plain one.
    PutItem(key, platform::formatC("%d   %lf", index, value));
}

void TAVCuttingProjectInfo::PutIndexedInt(const char* key, int index, std::int32_t value)
{
    PutItem(key, platform::formatC("%d   %d", index, value));
}

void TAVCuttingProjectInfo::PutConditionHead()
{
    // The quotes are taken off again by ReadCommonConditionItem.
    PutItem("YCLFILE_NAME", "\"" + m_yclFileName + "\"");
    // ReadCuttingMode searches the CONDITION section for this item, so each record that is to be
    // recognised has to write it.
    PutItemInt("CUTTING_MODE", static_cast<std::int32_t>(m_cuttingMode));
    PutItemDouble("TAV_INDEX_ANGLE", GetTAVIndexCuttingAngle());
}

void TAVCuttingProjectInfo::PutFromPoint()
{
    PutItemDouble("CAM_TOOL_X", GetFromPoint().x);
    PutItemDouble("CAM_TOOL_Y", GetFromPoint().y);
    PutItemDouble("CAM_TOOL_Z", GetFromPoint().z);
}

void TAVCuttingProjectInfo::PutAreaItems(const std::vector<double>& startHeights, const std::vector<double>& endHeights)
{
    // The work area reaches this far beyond the milling area in X and Y.
    constexpr double kWorkAreaMarginMm = 2.0;
    // Both lists need a height for each box; a shorter one makes at() throw std::out_of_range.
    const int count = GetCuttingBoxCount();
    for (int i = 0; i < count; ++i) {
        const TPMBox3D& box = CuttingBoxAt(i);
        // A milling area from 0 to 50 in X gives a work area from -2 to 52.
        PutIndexedDouble("CAM_WORKAREA_MINX", i, box.min.x - kWorkAreaMarginMm);
        PutIndexedDouble("CAM_WORKAREA_MINY", i, box.min.y - kWorkAreaMarginMm);
        PutIndexedDouble("CAM_WORKAREA_MAXX", i, box.max.x + kWorkAreaMarginMm);
        PutIndexedDouble("CAM_WORKAREA_MAXY", i, box.max.y + kWorkAreaMarginMm);
    }
    PutItem("CAM_MILLINGAREA_FLAG", "1");
    PutItem("CAM_PROCESS_AREA_METHOD", "1");
    PutItem("CAM_PROCESS_AREA_SURFACE", "0");
    for (int i = 0; i < count; ++i) {
        const TPMBox3D& box = CuttingBoxAt(i);
        PutIndexedDouble("CAM_MILLINGAREA_MINX", i, box.min.x);
        PutIndexedDouble("CAM_MILLINGAREA_MINY", i, box.min.y);
        PutIndexedDouble("CAM_MILLINGAREA_MAXX", i, box.max.x);
        PutIndexedDouble("CAM_MILLINGAREA_MAXY", i, box.max.y);
        PutIndexedDouble("CAM_Z_START", i, startHeights.at(static_cast<std::size_t>(i)));
        PutIndexedDouble("CAM_Z_END", i, endHeights.at(static_cast<std::size_t>(i)));
    }
}

void TAVCuttingProjectInfo::PutConditionTail()
{
    // This key stands alone, without a value, so it goes out through PutLine and not PutItem.
    PutLine("   CAM_CALC_ORIGIN");
    PutItem("CUT_ADJUST", "0");
    PutItem("CUT_G92", "0");
    PutLine("ENDSECTION");
    PutLine("");
}

void TAVCuttingProjectInfo::WriteHeader()
{
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local struct, so no static buffer is shared with other threads.
    std::tm local{};
    localtime_r(&now, &local);
    PutLine("HEADER");
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions: January is stored as 0
    // and written as 01.
    PutLine(
        headerLine("DATE", platform::formatC("%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)));
    PutLine(headerLine("VERSION", "2.1"));
    PutLine(headerLine("UNIT", "mm"));
    PutLine(headerLine("TOTAL_FEATURE", "4"));
    PutLine(headerLine("PROFILE_NAME", m_processName));
    PutLine(headerLine("MODEL", m_targetMdlName));
    PutLine("ENDHEADER");
    PutLine("");
}

void TAVCuttingProjectInfo::WriteAtrib()
{
    struct Atrib {
        const char* id;
        const char* color;
    };
    // The feature elements refer to these IDs through ATRIB_ID, so an ID changed here has to
    // change in WriteFeature as well.
    static constexpr Atrib kAtribs[] = {{"2", "0 0 0"}, {"3", "0 255 0"}, {"11", "255 255 0"}};
    // The 3 is the number of elements that follow and has to agree with the length of kAtribs.
    PutLine("SECTION ATRIB 3");
    for (const Atrib& a : kAtribs) {
        PutLine("  ELEMENT");
        PutLine(elementLine("ID", a.id));
        PutLine(elementLine("COLOR", a.color));
        PutLine(elementLine("MESH", "3 3"));
        PutLine("  ENDELEMENT");
    }
    PutLine("ENDSECTION");
    PutLine("");
}

void TAVCuttingProjectInfo::WriteFeature()
{
    struct Feature {
        const char* id;
        const char* faceId;
        const char* atribId;
    };
    static constexpr Feature kPolygons[] = {{"1", "16777230", "3"}, {"4", "16777231", "3"}};
    static constexpr Feature kPolylines[] = {{"8", "9", "3"}, {"10", "12", "11"}};
    // The parameter takes arrays of exactly two features, matching the 2 in both section heads; a
    // list of another length does not compile.
    auto writeSection = [this](const char* head, const Feature(&features)[2]) {
        PutLine(head);
        for (const Feature& f : features) {
            PutLine("  ELEMENT");
            PutLine(elementLine("ID", f.id));
            PutLine(elementLine("DATA_TYPE", "2"));
            PutLine(elementLine("BODY_ID", "0"));
            PutLine(elementLine("FACE_ID", f.faceId));
            PutLine(elementLine("ATRIB_ID", f.atribId));
            PutLine("  ENDELEMENT");
        }
        PutLine("ENDSECTION");
        PutLine("");
    };
    writeSection("SECTION FEATURE POLYGON 2", kPolygons);
    writeSection("SECTION FEATURE POLYLINE 2", kPolylines);
}

void TAVCuttingProjectInfo::WriteCutEntity()
{
    PutLine("SECTION CUTENTITY");
    PutItem("CUTMODE", "3060");
    PutLine("    PURAL CUT_ORIGIN");
    // Writes a 4 by 4 identity matrix, one row per line, with the 1 on the diagonal: row 1 is 0 1
    // 0 0.
    for (int row = 0; row < 4; ++row) {
        double v[4] = {0.0, 0.0, 0.0, 0.0};
        v[row] = 1.0;
        PutLine(platform::formatC("    %lf %lf %lf %lf", v[0], v[1], v[2], v[3]));
    }
    PutLine("    ENDPURAL");
    PutItem("WORK_ORIGIN", "TOP");
    PutLine("ENDSECTION");
    PutLine("");
}

double TAVCuttingProjectInfo::TaperAngleDeg() const
{
    const PmToolTaper& taper = GetToolTaper();
    // The slope of one side against the axis, in degrees. Radii 5 and 3 over a length of 20 give
    // atan(0.1), about 5.71.
    return std::atan((taper.upperRad - taper.lowerRad) / taper.length) / kPi * 180.0;
}

void TAVCuttingProjectInfo::WriteToolInfo()
{
    PutLine("SECTION TOOL");
    PutItemDouble("TOOL_DIAM", GetToolDia());
    PutItemDouble("TOOL_RADI", GetToolConerR());
    if (IsTipTaper()) {
        const PmToolTaper& taper = GetToolTaper();
        PutItemDouble("TOOL_TAPER_ANG", TaperAngleDeg());
        // The taper holds radii while the file holds diameters. ReadToolInfo needs the angle and
        // both diameters to set the taper again.
        PutItemDouble("TOOL_TAPER_DIAM", 2.0 * taper.upperRad);
        PutItemDouble("TOOL_TAPER_BOTTOM_DIAM", 2.0 * taper.lowerRad);
    }
    PutItem("TOOL_EDGE_NUM", "2");
    PutItemInt("TOOL_ROTATION_RATE", GetMainSpindle());
    float feed = 0.0f;
    int unit = 0;
    // Both arguments are filled by reference. The unit is not written, so on reading the record
    // keeps the one it has.
    GetMainFeed(feed, unit);
    PutItemDouble("TOOL_FEED_RATE", static_cast<double>(feed));
    PutItem("TOOL_NUMBER", "1");
    PutItem("TOOL_DIAM_CORRECT", "1");
    PutItem("TOOL_LENG_CORRECT", "1");
    PutItemInt("TOOL_COOLING", GetCoolKind());
    PutLine("ENDSECTION");
    PutLine("");
}

void TAVCuttingProjectInfo::WritePrecision()
{
    PutLine("SECTION PRECISION");
    PutItemDouble("CUT_POL_TEXTURE", 0.01);
    // On reading, this value lands in m_readRureziion and does not overwrite the tolerance itself.
    PutItemDouble("CUT_RUREZIION", GetTol());
    PutLine("ENDSECTION");
    PutLine("");
}

void TAVCuttingProjectInfo::WriteOptimize()
{
    PutLine("SECTION OPTIMIZE");
    PutItem("OPT_TOOL_CL_INFO", "1f");
    if (IsTipTaper()) {
        const PmToolTaper& taper = GetToolTaper();
        // A tapered tool is described by its lower end: a lower radius of 3 gives diameter 6, with
        // corner radius 0.
        PutItemDouble("OPT_TOOL_DIAM", 2.0 * taper.lowerRad);
        PutItemDouble("OPT_TOOL_RADI", 0.0);
        PutItem("TOOL_TAPER_ORIGIN", "1");
        PutItemDouble("TOOL_TAPER_ORG_HEIGHT", 0.0);
        PutItemDouble("TOOL_TAPER_ANG", TaperAngleDeg());
        PutItemDouble("TOOL_TAPER_DIAM", 2.0 * taper.upperRad);
    } else {
        PutItemDouble("OPT_TOOL_DIAM", GetToolDia());
        PutItemDouble("OPT_TOOL_RADI", GetToolConerR());
    }
    PutLine("ENDSECTION");
}

void TAVCuttingProjectInfo::WritePrevPart()
{
    // The order of these calls is the order of the sections in the file.
    WriteHeader();
    WriteAtrib();
    WriteFeature();
    WriteCutEntity();
    WriteToolInfo();
}

bool TAVCuttingProjectInfo::WriteCuttingCondition()
{
    // The approach section follows the condition section and is left out when that one fails.
    return WriteEachProcessYLK() && WriteAppSectionYLK();
}

bool TAVCuttingProjectInfo::WriteYLK()
{
    if (m_ylkFileName.empty())
        return false;
    // All sections are collected in memory first, so a return or an exception on the way leaves
    // the file on disk as it was.
    m_pOutput = std::make_unique<std::string>();
    struct OutputRelease {
        std::unique_ptr<std::string>& output;
        // Runs on every way out, exceptions included. On success that is after replaceFile has
        // used the buffer, because a local is destroyed once the return value has been computed.
        ~OutputRelease() { output.reset(); }
    } release{m_pOutput};

    WritePrevPart();
    if (!WriteCuttingCondition())
        return false;
    WritePrecision();
    WriteOptimize();
    if (!WriteFeatureInfo())
        return false;

    // Replaced in one step: a reader never meets half a file, and a failed write leaves the
    // previous one as it was.
    return platform::replaceFile(m_ylkFileName, m_pOutput->data(), m_pOutput->size(), ".writing");
}

// ---- Reading --------------------------------------------------------------------------------

double TAVCuttingProjectInfo::LinkAtof(const std::string& text)
{
    double value = 0.0;
    std::size_t used = 0;
    // Text that does not parse counts as 0.0, so a damaged value does not stop the reading.
    if (!platform::parseDoublePrefix(text, value, used))
        return 0.0;
    return value;
}

std::int32_t TAVCuttingProjectInfo::LinkAtoi(const std::string& text)
{
    // Parsed in 64 bits and then clamped, so 3000000000 gives 2147483647 instead of wrapping to a
    // negative number.
    std::int64_t value = 0;
    std::size_t used = 0;
    if (!platform::parseInt64Prefix(text, value, used, 10))
        return 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

bool TAVCuttingProjectInfo::OpenReader()
{
    m_pLinkFile = std::make_unique<InvLinkFile>(m_ylkFileName.c_str());
    return m_pLinkFile->Open();
}

void TAVCuttingProjectInfo::ReleaseReader()
{
    m_pLinkFile.reset();
}

bool TAVCuttingProjectInfo::ReopenReader()
{
    if (m_ylkFileName.empty())
        return false;
    // The old reader goes first and a new one is made, so each pass begins at the start of the
    // file.
    ReleaseReader();
    return OpenReader();
}

int TAVCuttingProjectInfo::ReadSectionHead(std::vector<std::string>& head)
{
    head.clear();
    // Status 1 means the end of the file and a negative status a failure; otherwise head holds the
    // tokens of the next section line.
    const int status = m_pLinkFile->ReadNextSection("HEADER SECTION", head);
    if (status == 1)
        ReleaseReader();
    return status;
}

int TAVCuttingProjectInfo::ReadSectionItem(std::vector<std::string>& tokens)
{
    // After the end of the file the reader is gone; -1 reports that as a failure instead of
    // following a null pointer.
    if (!m_pLinkFile)
        return -1;
    unsigned char plural = 0;
    // Here 1 means the end of the section, not of the file.
    return m_pLinkFile->ReadNextItem("SECTION", plural, tokens);
}

bool TAVCuttingProjectInfo::ReadCommonConditionItem(const std::string& key, const std::string& value)
{
    if (key == "YCLFILE_NAME") {
        // "A.ycl" in quotes is stored as A.ycl, and a lone quote as an empty name; an unquoted
        // name is taken as it is.
        if (!value.empty() && value.front() == '"')
            m_yclFileName = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
        else
            m_yclFileName = value;
        return true;
    }
    if (key == "TAV_INDEX_ANGLE") {
        const double angle = LinkAtof(value);
        SetTAVIndexCuttingAngle(angle);
        // An angle of 90 makes a rotation of about -1.5708 radians; 0 or a negative angle leaves
        // the matrix as it was.
        if (angle > 0.0) {
            // The index angle turns the part about X; the path is computed in the turned frame.
            static_cast<void>(GetTrsfMatrix().MakeRotate(TPMVec3D(1.0, 0.0, 0.0), -angle / 180.0 * kPi));
        }
        return true;
    }
    if (key == "CUTTING_MODE") {
        // The enum has int32 as its fixed type, so a number without a named mode is stored
        // unchanged.
        m_cuttingMode = static_cast<TAVCuttingMode>(LinkAtoi(value));
        return true;
    }
    return false;
}

bool TAVCuttingProjectInfo::ReadFromPointItem(const std::string& key, const std::string& value)
{
    // The point can only be set as a whole, so each item changes one coordinate of the current
    // point and writes back the other two unchanged.
    TPMVec3D p = GetFromPoint();
    if (key == "CAM_TOOL_X")
        p.x = LinkAtof(value);
    else if (key == "CAM_TOOL_Y")
        p.y = LinkAtof(value);
    else if (key == "CAM_TOOL_Z")
        p.z = LinkAtof(value);
    else
        return false;
    SetFromPoint(p);
    return true;
}

bool TAVCuttingProjectInfo::ReadHeaderInfo()
{
    std::vector<std::string> tokens;
    for (;;) {
        tokens.clear();
        unsigned char plural = 0;
        const int status = m_pLinkFile->ReadNextItem("HEADER", plural, tokens);
        if (status == 1)
            return true;
        if (status < 0)
            return false;
        // The model name is the one header item taken back; date, version and the rest are passed
        // over.
        if (tokens.size() == 2 && tokens[0] == "MODEL")
            m_targetMdlName = tokens[1];
    }
}

bool TAVCuttingProjectInfo::ReadToolInfo()
{
    // The three taper values are collected first, because SetToolTaper wants them together and the
    // items may come in any order. -1 stands for no angle read.
    double taperAngle = -1.0;
    double taperDiam = 0.0;
    double taperBottomDiam = 0.0;
    bool hasTaperDiam = false;
    bool hasTaperBottomDiam = false;
    const bool ok = ReadSectionItems([&](const std::vector<std::string>& t) {
        if (t.size() != 2)
            return;
        const std::string& key = t[0];
        const std::string& value = t[1];
        int code[4];
        // SetCode takes all four parts at once, so the current ones are fetched for each item and
        // the parts it does not name go back unchanged.
        GetToolCode(code[0], code[1], code[2], code[3]);
        if (key == "TOOL_DIAM") {
            SetToolDia(LinkAtof(value));
        } else if (key == "TOOL_RADI") {
            SetToolConerR(LinkAtof(value));
        } else if (key == "TOOL_ROTATION_RATE") {
            // A negative speed is raised to 0, as is a negative feed below.
            SetSpindle(std::max(LinkAtoi(value), 0));
        } else if (key == "TOOL_FEED_RATE") {
            float feed = 0.0f;
            int unit = 0;
            GetMainFeed(feed, unit);
            SetFeed(std::max(static_cast<float>(LinkAtof(value)), 0.0f), unit);
        } else if (key == "TOOL_NUMBER") {
            SetCode(LinkAtoi(value), code[1], code[2], code[3]);
        } else if (key == "TOOL_DIAM_CORRECT") {
            SetCode(code[0], LinkAtoi(value), code[2], code[3]);
        } else if (key == "TOOL_LENG_CORRECT") {
            SetCode(code[0], code[1], LinkAtoi(value), code[3]);
        } else if (key == "TOOL_TAPER_ANG") {
            taperAngle = LinkAtof(value);
        } else if (key == "TOOL_TAPER_DIAM") {
            taperDiam = LinkAtof(value);
            hasTaperDiam = true;
        } else if (key == "TOOL_TAPER_BOTTOM_DIAM") {
            taperBottomDiam = LinkAtof(value);
            hasTaperBottomDiam = true;
        }
    });
    if (!ok)
        return false;
    // A taper needs both of its diameters; without them the tool stays as it was.
    if (taperAngle > 0.0 && hasTaperDiam && hasTaperBottomDiam)
        SetToolTaper(taperBottomDiam, taperDiam, taperAngle, true);
    return true;
}

bool TAVCuttingProjectInfo::ReadPrecision()
{
    return ReadSectionItems([&](const std::vector<std::string>& t) {
        if (t.size() != 2 || t[0] != "CUT_RUREZIION")
            return;
        double value = LinkAtof(t[1]);
        // 0.001 is turned into 0.003, while other values, 0.002 for instance, stay as read.
        if (value == kOldFineRureziion) // EXACT: the value as old files wrote it
            value = kOldFineRureziionReplacement;
        m_readRureziion = value;
    });
}

bool TAVCuttingProjectInfo::ReadYLK()
{
    // False for an empty file name as well as for a file that does not open.
    if (!ReopenReader())
        return false;
    std::vector<std::string> head;
    for (;;) {
        const int status = ReadSectionHead(head);
        if (status == 1)
            return true;
        if (status < 0)
            return false;
        // Stays true while a section's reader has gone through to its end; false asks for the rest
        // of the section to be skipped.
        bool ok = true;
        if (head[0] == "HEADER") {
            ok = ReadHeaderInfo();
        } else {
            // The section's name is the second token of its head; a head without one is treated
            // like an unknown section.
            const std::string name = head.size() >= 2 ? head[1] : std::string();
            if (name == "PRECISION") {
                ok = ReadPrecision();
            } else if (name == "TOOL") {
                // A failure in the tool section ends the whole reading, whereas the other sections
                // are skipped and the loop goes on.
                if (!ReadToolInfo())
                    return false;
            } else if (name == "CONDITION") {
                // A virtual call, so the record's class decides which items are understood. An
                // area index out of range throws std::out_of_range from here through to the caller
                // of ReadYLK.
                ok = ReadEachProcessYLK();
            } else if (name == "FEATUREINFO") {
                ok = ReadFeatureInfoSectionYLK();
            } else {
                // CUTENTITY, APPROAH, OPTIMIZE, COMMENT, ATRIB, FEATURE and unknown sections.
                ok = false;
            }
        }
        // A skip that meets the end of the file or fails leaves the next section read to say
        // so (the reader's failure sticks), which ends the loop.
        if (!ok)
            (void)m_pLinkFile->SkipSection("SECTION");
    }
}

bool TAVCuttingProjectInfo::SetReadCuttingMode()
{
    std::vector<std::string> tokens;
    for (;;) {
        tokens.clear();
        const int status = ReadSectionItem(tokens);
        // The end of the section without a CUTTING_MODE item also counts as success, and
        // m_cuttingMode keeps its earlier value.
        if (status == 1)
            return true;
        if (status < 0)
            return false;
        if (tokens.size() == 2 && tokens[0] == "CUTTING_MODE") {
            m_cuttingMode = static_cast<TAVCuttingMode>(LinkAtoi(tokens[1]));
            return true;
        }
    }
}

bool TAVCuttingProjectInfo::ReadCuttingMode()
{
    // Reads no more than the mode, so that the matching kind of record can be chosen before a full
    // ReadYLK.
    if (!ReopenReader())
        return false;
    std::vector<std::string> head;
    for (;;) {
        // Reaching the end of the file without a CONDITION section returns true too, with the mode
        // unchanged; true alone does not prove that a mode was found.
        const int status = ReadSectionHead(head);
        if (status == 1)
            return true;
        if (status < 0)
            return false;
        if (head[0] == "SECTION" && head.size() >= 2 && head[1] == "CONDITION") {
            if (SetReadCuttingMode()) {
                // The rest of the file is of no interest here, so the reader is dropped at once.
                ReleaseReader();
                return true;
            }
            (void)m_pLinkFile->SkipSection("SECTION"); // its failure is the next read's, as above
        }
    }
}

// ---- Helpers for the strategies ---------------------------------------------------------------

bool TAVCuttingProjectInfo::DeleteCLFile(const std::string& pattern)
{
    if (pattern.empty())
        return false;
    const std::filesystem::path full(pattern);
    // A pattern without a folder searches the current directory. Wildcards work in the file name,
    // not in the folder part.
    std::filesystem::path folder = full.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string namePattern = full.filename().string();
    std::error_code error;
    std::vector<std::filesystem::path> matches;
    // The error_code overloads keep a missing folder from throwing: the iterator then equals end
    // and no match is found.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && matchesWildcard(it->path().filename().string(), namePattern))
            matches.push_back(it->path());
    }
    if (matches.empty())
        return false;
    // Directory order is unspecified, so sorting fixes which file goes. One call removes one file,
    // the first in path order, and true says that a match was found.
    std::sort(matches.begin(), matches.end());
    std::filesystem::remove(matches.front(), error);
    return true;
}

void TAVCuttingProjectInfo::SetClPathLineElement(TPMCLPath& path, const TPMVec3D& start, const TPMVec3D& end,
                                                 std::int32_t code, double dwell)
{
    TPMCLPathElm elm;
    elm.AddPoint(start);
    elm.AddPoint(end);
    elm.SetElmMode(code);
    float mainFeed = 0.0f;
    int unitFeed = 0;
    // The feed and the spindle speed come from the path, so they have to be set there before
    // elements are added.
    path.GetMainFeed(mainFeed, unitFeed);
    if (code == 550) {
        elm.SetCuttingInfo(0, mainFeed, path.GetMainSpindle());
    } else if (code == 410) {
        const double appFeed = path.GetAppFeed();
        // Without an approach feed above 0, half the main feed is used: 1000 gives 500. Codes
        // other than 550 and 410 get no cutting info here.
        const float feed = appFeed > 0.0 ? static_cast<float>(appFeed) : mainFeed * 0.5f;
        elm.SetCuttingInfo(0, feed, path.GetMainSpindle());
    }
    // A dwell of 0 or less leaves the element's dwell time alone.
    if (dwell > 0.0)
        elm.SetDwellTime(dwell);
    path.AddElm(elm);
}

double TAVCuttingProjectInfo::GetVerticalApprochG01Length(double toolDiaMm)
{
    // Tool radius plus 0.2, but at least 3: diameter 10 gives 5.2, while diameter 5 gives 2.7 and
    // is raised to 3.
    return std::max(toolDiaMm * 0.5 + 0.2, 3.0);
}
