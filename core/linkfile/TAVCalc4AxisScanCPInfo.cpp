// Rotary-axis scan record: its CONDITION section.
#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"

namespace {
constexpr int kRotaryCuttingType = 2;
}

TAVCalc4AxisScanCPInfo::TAVCalc4AxisScanCPInfo()
{
    // A new record starts in finishing mode. SetRoughMode switches it, and a CUTTING_MODE item
    // read from a link file replaces either choice.
    SetCuttingMode(TAV_CUTTING_4AXIS_FINISH);
    // The base constructor has already set type 1, so this call has to come after it; both
    // constructors repeat it for that reason.
    SetTAVCuttingType(kRotaryCuttingType);
}

TAVCalc4AxisScanCPInfo::TAVCalc4AxisScanCPInfo(const char* ylkFileName) : TAVCuttingProjectInfo(ylkFileName)
{
    SetCuttingMode(TAV_CUTTING_4AXIS_FINISH);
    SetTAVCuttingType(kRotaryCuttingType);
}

TAVCalc4AxisScanCPInfo::~TAVCalc4AxisScanCPInfo() = default;

TAVCalc4AxisScanCPInfo& TAVCalc4AxisScanCPInfo::Instance()
{
    // Built on the first call and shared by all later callers, so values set through one use stay
    // for the next.
    static TAVCalc4AxisScanCPInfo instance;
    return instance;
}

bool TAVCalc4AxisScanCPInfo::WriteEachProcessYLK()
{
    // The keys put out here are the ones ReadEachProcessYLK looks up. Rename one on both sides, or
    // its value is passed over on reading.
    PutLine("SECTION CONDITION");
    PutConditionHead();
    PutItemDouble("CUT_STOCK", GetMgn());
    PutItemDouble("CUT_PLANE_PITCH", GetXYPitch());
    PutItemDouble("CUT_Z_PITCH", GetZPitch());
    PutItemDouble("CUT_Z_RATE", m_cutZRate);
    PutItemDouble("CAM_CLEARANCE_Z", GetClearanceZ());
    PutItemDouble("CAM_START_HEIGHT", m_startHeight);
    PutItemDouble("CAM_END_HEIGHT", m_endHeight);
    PutItemDouble("CAM_START_ANGLE", m_startAngle);
    PutItemDouble("CAM_END_ANGLE", m_endAngle);
    PutItemDouble("CAM_XMIN_RANGE", m_xMinRange);
    PutItemDouble("CAM_XMAX_RANGE", m_xMaxRange);
    PutItemInt("CAM_CUTTING_DIR", m_cuttingDir);
    PutItemInt("CAM_SCAN_DIR", m_scanDir);
    PutItemInt("CAM_CUTTING_POS", m_cuttingPos);
    PutFromPoint();
    PutConditionTail();
    return true;
}

bool TAVCalc4AxisScanCPInfo::ReadEachProcessYLK()
{
    return ReadSectionItems([this](const std::vector<std::string>& t) {
        // An item counts as one key and one value; lines with any other number of tokens are
        // ignored without an error.
        if (t.size() != 2)
            return;
        const std::string& key = t[0];
        const std::string& value = t[1];
        // True means the item was consumed: the file name, index angle, cutting mode or a tool
        // start coordinate.
        if (ReadCommonConditionItem(key, value) || ReadFromPointItem(key, value))
            return;
        struct DoubleField {
            const char* key;
            double TAVCalc4AxisScanCPInfo::*field;
        };
        // Each row ties a key to a member of this class, so a new double field needs one row here
        // and one PutItemDouble in the writer.
        static constexpr DoubleField kDoubles[] = {
            {"CUT_Z_RATE", &TAVCalc4AxisScanCPInfo::m_cutZRate},
            {"CAM_START_HEIGHT", &TAVCalc4AxisScanCPInfo::m_startHeight},
            {"CAM_END_HEIGHT", &TAVCalc4AxisScanCPInfo::m_endHeight},
            {"CAM_START_ANGLE", &TAVCalc4AxisScanCPInfo::m_startAngle},
            {"CAM_END_ANGLE", &TAVCalc4AxisScanCPInfo::m_endAngle},
            {"CAM_XMIN_RANGE", &TAVCalc4AxisScanCPInfo::m_xMinRange},
            {"CAM_XMAX_RANGE", &TAVCalc4AxisScanCPInfo::m_xMaxRange},
        };
        struct IntField {
            const char* key;
            std::int32_t TAVCalc4AxisScanCPInfo::*field;
        };
        static constexpr IntField kInts[] = {
            {"CAM_CUTTING_DIR", &TAVCalc4AxisScanCPInfo::m_cuttingDir},
            {"CAM_SCAN_DIR", &TAVCalc4AxisScanCPInfo::m_scanDir},
            {"CAM_CUTTING_POS", &TAVCalc4AxisScanCPInfo::m_cuttingPos},
        };
        for (const DoubleField& f : kDoubles) {
            if (key == f.key) {
                // The item "CAM_END_ANGLE 90.000000" finds its row and stores 90.0 in m_endAngle.
                this->*f.field = LinkAtof(value);
                return;
            }
        }
        for (const IntField& f : kInts) {
            if (key == f.key) {
                // Text without a number stores 0, even in m_cuttingDir, whose default is 1.
                this->*f.field = LinkAtoi(value);
                return;
            }
        }
        // These values belong to the base class and go through its setters, so they cannot sit in
        // the member tables above.
        if (key == "CUT_STOCK")
            SetMgn(LinkAtof(value));
        else if (key == "CUT_PLANE_PITCH")
            SetXYPitch(LinkAtof(value));
        else if (key == "CUT_Z_PITCH")
            SetZPitch(LinkAtof(value));
        else if (key == "CAM_CLEARANCE_Z")
            SetClearanceZ(LinkAtof(value));
    });
}
