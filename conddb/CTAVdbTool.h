// A tool of the condition database: its name, level, whether the user made it, whether it is a
// reference for deriving the conditions of new tools, and its geometry in millimetres.
#pragma once

#include "conddb/CTAVdbRec.h"
#include "platform/Guid.h"

#include <string>

class CTAVdbTool : public CTAVdbRec {
public:
    static constexpr std::int32_t kObjectId = 10;
    static constexpr std::int32_t kVersion = 100;

    /// Tool types (`m_nType`).
    static constexpr std::int32_t kFlat = 0;
    static constexpr std::int32_t kBall = 1;
    static constexpr std::int32_t kCornerRadius = 2;
    static constexpr std::int32_t kTapered = 3;
    static constexpr std::int32_t kDrill = 4;

    void ObjectDump(int& level, std::FILE* out) const override;
    [[nodiscard]] std::int32_t ObjectID() const override { return kObjectId; }
    [[nodiscard]] std::int32_t ObjectVersion() const override { return kVersion; }
    [[nodiscard]] bool SaveObjectDataPart(CTAVdbFile& file) const override;
    [[nodiscard]] bool LoadObjectDataPart(CTAVdbFile& file, std::int32_t& version) override;

    platform::Guid m_uuid;
    std::string m_strName;
    std::int32_t m_nLevel = 0;
    /// 1 made by the user, 0 built in.
    std::int32_t m_nUserDef = 0;
    /// Non-zero: conditions of new tools are derived from this one.
    std::int32_t m_nReferenceTool = 0;
    std::int32_t m_nType = kFlat;
    /// The tool's own material code (0 high-speed steel, 1 carbide).
    std::int32_t m_nMaterial = 0;
    double m_lfDiameter = 0.0;
    double m_lfBladeLength = 0.0;
    double m_lfTipRadius = 0.0;
    double m_lfTipWidth = 0.0;
    /// Degrees.
    double m_lfTipAngle = 0.0;
};
