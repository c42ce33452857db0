// A tool as the main program's lists carry it: the tool's fields plus whether it is one of the
// user's tools. A plain value, not a stored record.
#pragma once

#include "platform/Guid.h"

#include <cstdint>
#include <memory>
#include <string>

class CTAVdbTool;

class TAVdbToolInfo {
public:
    TAVdbToolInfo() = default;
    TAVdbToolInfo(const TAVdbToolInfo&) = default;
    TAVdbToolInfo& operator=(const TAVdbToolInfo&) = default;
    /// Copies GUID, name and the tool's fields; the my-tool flag becomes 0.
    TAVdbToolInfo& operator=(const CTAVdbTool& tool);

    /// A new copy, owned by the caller.
    [[nodiscard]] std::unique_ptr<TAVdbToolInfo> Clone() const { return std::make_unique<TAVdbToolInfo>(*this); }

    /// Sets `m_nType` from the geometry: tapered when the tip angle is above 0.0001 degrees,
    /// else flat without a tip radius, ball when the tip radius is half the diameter, else
    /// corner radius.
    void SetToolType();

    platform::Guid m_uuid;
    std::string m_strName;
    /// 1 when the tool is in the user's tool list.
    std::int32_t m_nMyTool = 0;
    std::int32_t m_nLevel = 0;
    std::int32_t m_nUserDef = 0;
    std::int32_t m_nReferenceTool = 0;
    std::int32_t m_nType = 0;
    std::int32_t m_nMaterial = 0;
    double m_lfDiameter = 0.0;
    double m_lfBladeLength = 0.0;
    double m_lfTipRadius = 0.0;
    double m_lfTipWidth = 0.0;
    /// Degrees.
    double m_lfTipAngle = 0.0;
};
