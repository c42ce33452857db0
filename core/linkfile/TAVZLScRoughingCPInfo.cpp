// Z-level roughing record: its CONDITION and APPROAH sections.
#include "core/linkfile/TAVZLScRoughingCPInfo.h"

#include <stdexcept>

namespace {

double valueAt(const std::vector<double>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return 0.0;
    return list[static_cast<std::size_t>(index)];
}

} // namespace

TAVZLScRoughingCPInfo::TAVZLScRoughingCPInfo()
{
    SetCuttingMode(TAV_CUTTING_ZLEVEL_ROUGH);
}

TAVZLScRoughingCPInfo::TAVZLScRoughingCPInfo(const char* ylkFileName) : TAVCuttingProjectInfo(ylkFileName)
{
    SetCuttingMode(TAV_CUTTING_ZLEVEL_ROUGH);
}

TAVZLScRoughingCPInfo::~TAVZLScRoughingCPInfo() = default;

TAVZLScRoughingCPInfo& TAVZLScRoughingCPInfo::Instance()
{
    static TAVZLScRoughingCPInfo instance;
    return instance;
}

void TAVZLScRoughingCPInfo::AddStartEndHeight(double start, double end)
{
    m_startHeights.push_back(start);
    m_endHeights.push_back(end);
}

bool TAVZLScRoughingCPInfo::GetStartEndHeight(int index, double& start, double& end) const
{
    if (index < 0 || index >= GetStartEndHeightCount())
        return false;
    start = m_startHeights[static_cast<std::size_t>(index)];
    end = m_endHeights.at(static_cast<std::size_t>(index));
    return true;
}

double TAVZLScRoughingCPInfo::GetStartHeight(int index) const
{
    return valueAt(m_startHeights, index);
}

double TAVZLScRoughingCPInfo::GetEndHeight(int index) const
{
    return valueAt(m_endHeights, index);
}

bool TAVZLScRoughingCPInfo::WriteEachProcessYLK()
{
    PutLine("SECTION CONDITION");
    PutConditionHead();
    PutItemInt("CUT_UP_DOWN", m_cutUpDown);
    PutItemDouble("CUT_Z_PITCH", GetZPitch());
    PutItem("CUT_Z_CUT_MODE", "0");
    PutItem("CUT_PLANE_TRAVEL_DIREC", "0");
    PutItemDouble("CUT_PLANE_PITCH", GetXYPitch());
    PutItemDouble("CUT_XY_RATE", m_cutXYRate);
    PutItemDouble("CUT_CONT_RATE", m_cutXYRate);
    PutItemDouble("CUT_STOCK", GetMgn());
    PutItem("CUT_SLANT_FLAG", "1");
    PutItemDouble("CUT_SLANT_ANG", 5.0);
    PutItemDouble("CUT_SLANT_RATE", m_cutSlantRate);
    PutItemDouble("CUT_SLANT_LIMIT_LENG", 1.0);
    PutItemDouble("CUT_SLANT_PITCH_MIN", 1.0);
    PutItemDouble("CUT_SLANT_GAP_MIN", 1.0);
    PutItemDouble("CUT_SLANT_SAFE_DISTANCE", 1.0);
    PutFromPoint();
    PutItemDouble("CAM_CLEARANCE_Z", GetClearanceZ());
    PutItem("CAM_POLYGON_SURFACE", "1");
    const int count = GetCuttingBoxCount();
    PutItemInt("CAM_AREA_COUNT", count);
    PutAreaItems(m_startHeights, m_endHeights);
    PutConditionTail();
    return true;
}

bool TAVZLScRoughingCPInfo::WriteAppSectionYLK()
{
    PutLine("SECTION APPROAH");
    PutItem("APP_Z_FLAG", "1");
    PutItemDouble("APP_Z_LENG1", 5.0);
    PutItemDouble("APP_Z_RATE1", m_cutXYRate);
    PutItem("APP_Z_FLAG2", "0");
    PutItem("APP_Z_LENG2", "0");
    PutItem("APP_Z_RATE2", "0");
    PutItem("APP_XY3_FLAG", "0");
    PutItem("APP_XY3_METHOD", "0");
    PutItemDouble("APP_XY3_RATE", m_cutXYRate);
    PutItem("ESC_Z_FLAG", "0");
    PutItem("ESC_Z_LENG", "0");
    PutItem("ESC_Z_RATE", "0");
    PutItem("ESC_XY3_FLAG", "0");
    PutItem("ESC_XY3_METHOD", "0");
    PutItemDouble("ESC_XY3_RATE", m_cutXYRate);
    PutItem("CON_MOVE_FLAG", "1");
    PutItemDouble("CON_MAX_LENG", 1000000.0);
    PutItemDouble("CON_XY_RATE", m_cutXYRate);
    PutItem("CUT_CONT_OPT_FLAG", "0");
    PutItemDouble("CUT_CONT_OPT_RATE", 0.0);
    PutLine("ENDSECTION");
    PutLine("");
    return true;
}

bool TAVZLScRoughingCPInfo::ReadEachProcessYLK()
{
    return ReadSectionItems([this](const std::vector<std::string>& t) {
        if (t.size() != 2 && t.size() != 3)
            return;
        const std::string& key = t[0];
        if (t.size() == 3) {
            // Indexed items: key, area index, value.
            const int i = LinkAtoi(t[1]);
            const double v = LinkAtof(t[2]);
            // An item of an area that CAM_AREA_COUNT did not make is a damaged file: say which.
            if (key.starts_with("CAM_MILLINGAREA_"))
                CheckAreaIndex(key, i, GetCuttingBoxCount());
            else if (key == "CAM_Z_START" || key == "CAM_Z_END")
                CheckAreaIndex(key, i, static_cast<int>(m_startHeights.size()));
            auto height = [i](std::vector<double>& list) -> double& { return list.at(static_cast<std::size_t>(i)); };
            if (key == "CAM_MILLINGAREA_MINX")
                CuttingBoxAt(i).min.x = v;
            else if (key == "CAM_MILLINGAREA_MINY")
                CuttingBoxAt(i).min.y = v;
            else if (key == "CAM_MILLINGAREA_MAXX")
                CuttingBoxAt(i).max.x = v;
            else if (key == "CAM_MILLINGAREA_MAXY")
                CuttingBoxAt(i).max.y = v;
            else if (key == "CAM_Z_START")
                height(m_startHeights) = v;
            else if (key == "CAM_Z_END")
                height(m_endHeights) = v;
            return;
        }
        const std::string& value = t[1];
        if (ReadCommonConditionItem(key, value) || ReadFromPointItem(key, value))
            return;
        if (key == "CUT_UP_DOWN") {
            m_cutUpDown = LinkAtoi(value);
        } else if (key == "CUT_Z_PITCH") {
            SetZPitch(LinkAtof(value));
        } else if (key == "CUT_PLANE_PITCH") {
            SetXYPitch(LinkAtof(value));
        } else if (key == "CAM_AREA_COUNT") {
            const int n = CheckedAreaCount(LinkAtof(value));
            AppendZeroBoxes(n);
            m_startHeights.resize(static_cast<std::size_t>(n), 0.0);
            m_endHeights.resize(static_cast<std::size_t>(n), 0.0);
        } else if (key == "CAM_CLEARANCE_Z") {
            SetClearanceZ(LinkAtof(value));
        }
    });
}
