// Drilling record: its CONDITION and FEATUREINFO sections.
#include "core/linkfile/TAVCalcFixedCycleCLCPInfo.h"

TAVCalcFixedCycleCLCPInfo::TAVCalcFixedCycleCLCPInfo()
{
    // Marks the record as drilling; PutConditionHead writes this mode as CUTTING_MODE.
    SetCuttingMode(TAV_CUTTING_FIXED_CYCLE);
}

TAVCalcFixedCycleCLCPInfo::TAVCalcFixedCycleCLCPInfo(const char* ylkFileName) : TAVCuttingProjectInfo(ylkFileName)
{
    SetCuttingMode(TAV_CUTTING_FIXED_CYCLE);
}

TAVCalcFixedCycleCLCPInfo::~TAVCalcFixedCycleCLCPInfo() = default;

TAVCalcFixedCycleCLCPInfo& TAVCalcFixedCycleCLCPInfo::Instance()
{
    static TAVCalcFixedCycleCLCPInfo instance;
    return instance;
}

bool TAVCalcFixedCycleCLCPInfo::WriteEachProcessYLK()
{
    PutLine("SECTION CONDITION");
    PutConditionHead();
    PutItemDouble("CAM_CLEARANCE_Z", GetClearanceZ());
    PutFromPoint();
    // For drilling this key carries the approach feed held by the base class, and the reader puts
    // it back there with SetAppFeed.
    PutItemDouble("CUT_Z_RATE", GetAppFeed());
    PutItemDouble("CUT_SHIFT_PITCH", m_shiftPitch);
    PutItemDouble("CUT_R_HEIGHT", m_rHeight);
    PutItemDouble("CUT_DOWEL_TIME", m_dowelTime);
    // The section is closed directly instead of through PutConditionTail, so it has no
    // CAM_CALC_ORIGIN, CUT_ADJUST or CUT_G92 line.
    PutLine("ENDSECTION");
    PutLine("");
    return true;
}

bool TAVCalcFixedCycleCLCPInfo::WriteFeatureInfo()
{
    // False makes WriteYLK give up before it replaces the file, so a drilling record without holes
    // leaves the previous link file in place.
    if (m_holes.empty())
        return false;
    PutLine("SECTION FEATUREINFO");
    // The cycle carries hole values at single precision; the file says so too.
    auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    // At single precision 12345.678 becomes 12345.677734 in the file.
    for (const TPMHoleInfo& hole : m_holes) {
        PutItemDouble("HOLE_POS_X", single(hole.GetPoint().x));
        PutItemDouble("HOLE_POS_Y", single(hole.GetPoint().y));
        PutItemDouble("HOLE_POS_Z", single(hole.GetPoint().z));
        PutItemDouble("HOLE_DIAM", single(hole.GetDia()));
        // The depth has to stay the last item of a hole, because the reader creates the hole when
        // it meets HOLE_DEPTH.
        PutItemDouble("HOLE_DEPTH", single(hole.GetDepth()));
    }
    PutLine("ENDSECTION");
    return true;
}

bool TAVCalcFixedCycleCLCPInfo::ReadEachProcessYLK()
{
    return ReadSectionItems([this](const std::vector<std::string>& t) {
        // A known key without a value is passed over.
        if (t.size() < 2)
            return;
        const std::string& key = t[0];
        const std::string& value = t[1];
        // Takes the shared items first; a true result means there is nothing left to do for this
        // line.
        if (ReadCommonConditionItem(key, value) || ReadFromPointItem(key, value))
            return;
        if (key == "CAM_CLEARANCE_Z")
            SetClearanceZ(LinkAtof(value));
        else if (key == "CUT_Z_RATE")
            SetAppFeed(static_cast<float>(LinkAtof(value)));
        else if (key == "CUT_R_HEIGHT")
            m_rHeight = LinkAtof(value);
        else if (key == "CUT_DOWEL_TIME")
            m_dowelTime = LinkAtof(value);
        else if (key == "CUT_SHIFT_PITCH")
            m_shiftPitch = LinkAtof(value);
    });
}

bool TAVCalcFixedCycleCLCPInfo::ReadFeatureInfoSectionYLK()
{
    // Values not repeated for the next hole carry over from the previous one; before the first
    // position and diameter they are 0.
    double x = 0.0, y = 0.0, z = 0.0, diameter = 0.0;
    // After X 10, Y 5, diameter 6 and depth 20, the items X 30 and depth 15 alone make a second
    // hole at (30, 5, 0) with diameter 6.
    return ReadSectionItems([&](const std::vector<std::string>& t) {
        // Tokens after the first value are ignored here.
        if (t.size() < 2)
            return;
        const std::string& key = t[0];
        const double v = LinkAtof(t[1]);
        if (key == "HOLE_POS_X") {
            x = v;
        } else if (key == "HOLE_POS_Y") {
            y = v;
        } else if (key == "HOLE_POS_Z") {
            z = v;
        } else if (key == "HOLE_DIAM") {
            diameter = v;
        } else if (key == "HOLE_DEPTH") {
            TPMHoleInfo hole;
            hole.SetPoint(x, y, z);
            hole.SetDia(diameter);
            hole.SetDepth(v);
            // Holes are appended in file order, behind those already in the list.
            m_holes.push_back(hole);
        }
    });
}
