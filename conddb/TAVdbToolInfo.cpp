// Tool information of the main program's lists.
#include "conddb/TAVdbToolInfo.h"

#include "conddb/CTAVdbTool.h"

#include <cmath>

namespace {

constexpr double kTaperAngleDeg = 0.0001;
constexpr double kRadiusToleranceMm = 1e-12;

} // namespace

TAVdbToolInfo& TAVdbToolInfo::operator=(const CTAVdbTool& tool)
{
    m_uuid = tool.m_uuid;
    m_strName = tool.m_strName;
    // Assigning clears an earlier 1, so a caller that wants the flag set must do so afterwards.
    m_nMyTool = 0;
    m_nLevel = tool.m_nLevel;
    m_nUserDef = tool.m_nUserDef;
    m_nReferenceTool = tool.m_nReferenceTool;
    m_nType = tool.m_nType;
    m_nMaterial = tool.m_nMaterial;
    m_lfDiameter = tool.m_lfDiameter;
    m_lfBladeLength = tool.m_lfBladeLength;
    m_lfTipRadius = tool.m_lfTipRadius;
    m_lfTipWidth = tool.m_lfTipWidth;
    m_lfTipAngle = tool.m_lfTipAngle;
    return *this;
}

void TAVdbToolInfo::SetToolType()
{
    // The taper test must come first: diameter 6, tip radius 3 and tip angle 30 would otherwise be
    // classed as a ball. Whatever type was stored before is overwritten, and a drill never comes
    // out of this.
    if (m_lfTipAngle > kTaperAngleDeg)
        m_nType = CTAVdbTool::kTapered;
    else if (std::fabs(m_lfTipRadius) < kRadiusToleranceMm)
        m_nType = CTAVdbTool::kFlat;
    else if (std::fabs(m_lfDiameter / 2.0 - m_lfTipRadius) <= kRadiusToleranceMm)
        m_nType = CTAVdbTool::kBall;
    else
        m_nType = CTAVdbTool::kCornerRadius;
}
