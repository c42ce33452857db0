// A material of the condition database: one of the built-in materials or the user's own, which
// names the built-in material it is based on.
#pragma once

#include "conddb/CTAVdbRec.h"
#include "platform/Guid.h"

#include <string>

class CTAVdbMaterial : public CTAVdbRec {
public:
    static constexpr std::int32_t kObjectId = 20;
    static constexpr std::int32_t kVersion = 100;

    void ObjectDump(int& level, std::FILE* out) const override;
    [[nodiscard]] std::int32_t ObjectID() const override { return kObjectId; }
    [[nodiscard]] std::int32_t ObjectVersion() const override { return kVersion; }
    [[nodiscard]] bool SaveObjectDataPart(CTAVdbFile& file) const override;
    [[nodiscard]] bool LoadObjectDataPart(CTAVdbFile& file, std::int32_t& version) override;

    /// True when both materials have the same GUID.
    [[nodiscard]] bool IsEqual(const CTAVdbMaterial& other) const { return m_uuid == other.m_uuid; }

    platform::Guid m_uuid;
    std::string m_strName;
    std::int32_t m_nLevel = 0;
    std::int32_t m_nUserDef = 0;
    /// Index of the built-in material this one is, or is based on.
    std::int32_t m_nGuidMatrial = 0;
    platform::Guid m_uuidBaseMaterial;
};
