// 3-axis finishing record: its CONDITION section.
#include "core/linkfile/TAVCalcFinishCLCPInfo.h"

#include <cstdint>
#include <stdexcept>

namespace {

// Bounds-checked access for the per-area lists, used by both the writer and the reader; it returns
// a reference so that the reader can assign through it.
template <typename T> T& entryAt(std::vector<T>& list, int index)
{
    // Tested before the cast, because -1 as a size_t would turn into a huge index and lose its
    // meaning in the error text.
    if (index < 0)
        throw std::out_of_range("area index below 0");
    return list.at(static_cast<std::size_t>(index));
}

// The integer part of a value read as a double, kept within int32.
std::int32_t truncToInt(double v)
{
    // The negated comparison also catches NaN, which fails every ordering test: NaN gives 0, and
    // anything at or below the lower limit gives INT32_MIN.
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    // Casting a double outside the int32 range is undefined behaviour, so the limits are handled
    // first. In range the fraction is dropped: 3.9 gives 3 and -3.9 gives -3.
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

} // namespace

TAVCalcFinishCLCPInfo::TAVCalcFinishCLCPInfo()
{
    SetCuttingMode(TAV_CUTTING_FINISH);
}

TAVCalcFinishCLCPInfo::TAVCalcFinishCLCPInfo(const char* ylkFileName) : TAVCuttingProjectInfo(ylkFileName)
{
    SetCuttingMode(TAV_CUTTING_FINISH);
}

TAVCalcFinishCLCPInfo::~TAVCalcFinishCLCPInfo() = default;

TAVCalcFinishCLCPInfo& TAVCalcFinishCLCPInfo::Instance()
{
    static TAVCalcFinishCLCPInfo instance;
    return instance;
}

void TAVCalcFinishCLCPInfo::AddStartEndHeight(std::int32_t depthType, double start, double end)
{
    // The three lists grow together, so one index names the same area in each. Milling boxes are
    // added separately with AddCuttingBox, in the same order.
    m_depthTypes.push_back(depthType);
    m_startHeights.push_back(start);
    m_endHeights.push_back(end);
}

bool TAVCalcFinishCLCPInfo::GetStartEndHeight(int index, double& start, double& end) const
{
    // The range is taken from the start list; on false, start and end keep the values the caller
    // passed in.
    if (index < 0 || index >= GetStartEndHeightCount())
        return false;
    start = m_startHeights[static_cast<std::size_t>(index)];
    end = m_endHeights.at(static_cast<std::size_t>(index));
    return true;
}

std::int32_t TAVCalcFinishCLCPInfo::GetCutDepth(int index) const
{
    // -1 reports a bad index instead of throwing, unlike entryAt.
    if (index < 0 || index >= static_cast<int>(m_depthTypes.size()))
        return -1;
    return m_depthTypes[static_cast<std::size_t>(index)];
}

bool TAVCalcFinishCLCPInfo::WriteEachProcessYLK()
{
    PutLine("SECTION CONDITION");
    PutConditionHead();
    PutItemDouble("CUT_STOCK", GetMgn());
    PutItemDouble("CUT_PLANE_PITCH", GetXYPitch());
    PutItemDouble("CUT_Z_PITCH", GetZPitch());
    PutItemDouble("CUT_Z_RATE", m_cutZRate);
    PutItemDouble("CAM_CLEARANCE_Z", GetClearanceZ());
    // The number of milling boxes rules the whole section: it is the count in the file and the
    // bound of the loop below.
    const int count = GetCuttingBoxCount();
    PutItemInt("CAM_AREA_COUNT", count);
    PutItemInt("FIN_CALC_TYPE", m_calcType);
    PutItemDouble("FIN_DIR_X", m_dirX);
    PutItemDouble("FIN_DIR_Y", m_dirY);
    PutItemInt("FIN_CUTTINGWAY", m_cuttingWay);
    PutItemDouble("FIN_DIVIDE_ANGLE", m_divideAngle);
    PutItemDouble("FIN_REMOVE_TOL", m_removeTol);
    PutItemInt("FIN_AREA_TYPE", m_areaType);
    // Each box needs an entry in all three lists. With two boxes and one AddStartEndHeight call, i
    // = 1 throws std::out_of_range; the text is still in memory then, so the link file on disk is
    // untouched.
    for (int i = 0; i < count; ++i) {
        const TPMBox3D& box = CuttingBoxAt(i);
        PutIndexedInt("FIN_DEPTH_TYPE", i, entryAt(m_depthTypes, i));
        PutIndexedDouble("FIN_STARTZ", i, entryAt(m_startHeights, i));
        PutIndexedDouble("FIN_ENDZ", i, entryAt(m_endHeights, i));
        PutIndexedDouble("FIN_MINX", i, box.min.x);
        PutIndexedDouble("FIN_MINY", i, box.min.y);
        PutIndexedDouble("FIN_MAXX", i, box.max.x);
        PutIndexedDouble("FIN_MAXY", i, box.max.y);
    }
    PutFromPoint();
    // This is the key from which the reader restores m_cuttingWayConst; CUT_UP_DOWN below repeats
    // the value and is passed over on reading.
    PutItemInt("FIN_CUTTINGWAY_CONST", m_cuttingWayConst);
    PutItemInt("FIN_STARTPOS", m_startPos);
    PutItemDouble("TOOLDIAM_RATE_COLCHECK", m_toolDiamRateColCheck);
    PutItemInt("CUT_UP_DOWN", m_cuttingWayConst);
    // From here to CAM_POLYGON_SURFACE the values are fixed and have no field in the record, so
    // the reader ignores them.
    PutItem("CUT_Z_CUT_MODE", "0");
    PutItem("CUT_PLANE_TRAVEL_DIREC", "0");
    PutItemDouble("CUT_XY_RATE", 1.0);
    PutItemDouble("CUT_CONT_RATE", 1.0);
    PutItem("CUT_SLANT_FLAG", "1");
    PutItemDouble("CUT_SLANT_ANG", 5.0);
    PutItemDouble("CUT_SLANT_RATE", 1.0);
    PutItemDouble("CUT_SLANT_LIMIT_LENG", 1.0);
    PutItemDouble("CUT_SLANT_PITCH_MIN", 1.0);
    PutItemDouble("CUT_SLANT_GAP_MIN", 1.0);
    PutItemDouble("CUT_SLANT_SAFE_DISTANCE", 1.0);
    PutItem("CAM_POLYGON_SURFACE", "1");
    // Repeats the boxes and heights under the CAM_ keys. Reading back relies on the FIN_ items
    // above, not on these.
    PutAreaItems(m_startHeights, m_endHeights);
    PutConditionTail();
    return true;
}

bool TAVCalcFinishCLCPInfo::ReadEachProcessYLK()
{
    return ReadSectionItems([this](const std::vector<std::string>& t) {
        // Two tokens are a plain item, three are an area item made of key, area index and value.
        if (t.size() != 2 && t.size() != 3)
            return;
        const std::string& key = t[0];
        if (t.size() == 3) {
            // The index counts from 0. "FIN_STARTZ 1 25.5" sets the start height of the second
            // area to 25.5, provided CAM_AREA_COUNT has come earlier in the section and made at
            // least two areas.
            const int i = LinkAtoi(t[1]);
            const double v = LinkAtof(t[2]);
            // An item of an area that CAM_AREA_COUNT did not make is a damaged file: say which.
            if (key == "FIN_MINX" || key == "FIN_MINY" || key == "FIN_MAXX" || key == "FIN_MAXY")
                CheckAreaIndex(key, i, GetCuttingBoxCount());
            else if (key == "FIN_DEPTH_TYPE" || key == "FIN_STARTZ" || key == "FIN_ENDZ")
                CheckAreaIndex(key, i, static_cast<int>(m_startHeights.size()));
            // The depth type is parsed as a double like the other area values, then cut to an
            // integer.
            if (key == "FIN_DEPTH_TYPE")
                entryAt(m_depthTypes, i) = truncToInt(v);
            else if (key == "FIN_STARTZ")
                entryAt(m_startHeights, i) = v;
            else if (key == "FIN_ENDZ")
                entryAt(m_endHeights, i) = v;
            else if (key == "FIN_MINX")
                CuttingBoxAt(i).min.x = v;
            else if (key == "FIN_MINY")
                CuttingBoxAt(i).min.y = v;
            else if (key == "FIN_MAXX")
                CuttingBoxAt(i).max.x = v;
            else if (key == "FIN_MAXY")
                CuttingBoxAt(i).max.y = v;
            // Area items end here, whether their key was known or not, so t[1], which is an index,
            // is not taken for a value below.
            return;
        }
        const std::string& value = t[1];
        if (ReadCommonConditionItem(key, value) || ReadFromPointItem(key, value))
            return;
        if (key == "CUT_STOCK") {
            SetMgn(LinkAtof(value));
        } else if (key == "CUT_PLANE_PITCH") {
            SetXYPitch(LinkAtof(value));
        } else if (key == "CUT_Z_PITCH") {
            SetZPitch(LinkAtof(value));
        } else if (key == "CUT_Z_RATE") {
            m_cutZRate = LinkAtof(value);
        } else if (key == "CAM_CLEARANCE_Z") {
            SetClearanceZ(LinkAtof(value));
        } else if (key == "CAM_AREA_COUNT") {
            // A count the file could not possibly describe throws here, before any memory is
            // reserved for it.
            const int n = CheckedAreaCount(LinkAtof(value));
            // Makes the boxes that the later FIN_MINX to FIN_MAXY items fill in; a coordinate
            // without an item stays 0.
            AppendZeroBoxes(n);
            // All three lists get the same length n, which is why the index check above can
            // measure m_startHeights for the depth types and end heights too.
            m_depthTypes.resize(static_cast<std::size_t>(n), 0);
            m_startHeights.resize(static_cast<std::size_t>(n), 0.0);
            m_endHeights.resize(static_cast<std::size_t>(n), 0.0);
        } else if (key == "FIN_CALC_TYPE") {
            m_calcType = LinkAtoi(value);
        } else if (key == "FIN_DIR_X") {
            m_dirX = LinkAtof(value);
        } else if (key == "FIN_DIR_Y") {
            m_dirY = LinkAtof(value);
        } else if (key == "FIN_CUTTINGWAY") {
            m_cuttingWay = LinkAtoi(value);
        } else if (key == "FIN_DIVIDE_ANGLE") {
            m_divideAngle = LinkAtof(value);
        } else if (key == "FIN_REMOVE_TOL") {
            m_removeTol = LinkAtof(value);
        } else if (key == "FIN_AREA_TYPE") {
            m_areaType = LinkAtoi(value);
        } else if (key == "FIN_CUTTINGWAY_CONST") {
            m_cuttingWayConst = LinkAtoi(value);
        } else if (key == "FIN_STARTPOS") {
            m_startPos = LinkAtoi(value);
        } else if (key == "TOOLDIAM_RATE_COLCHECK") {
            m_toolDiamRateColCheck = LinkAtof(value);
        }
    });
}
