// An entry of the user's tool list (My Tools): the GUID of a tool of the database.
#pragma once

#include "conddb/CTAVdbRec.h"
#include "platform/Guid.h"

class CTAVdbMyTool : public CTAVdbRec {
public:
    static constexpr std::int32_t kObjectId = 40;
    static constexpr std::int32_t kVersion = 100;

    void ObjectDump(int& level, std::FILE* out) const override;
    [[nodiscard]] std::int32_t ObjectID() const override { return kObjectId; }
    [[nodiscard]] std::int32_t ObjectVersion() const override { return kVersion; }
    [[nodiscard]] bool SaveObjectDataPart(CTAVdbFile& file) const override;
    [[nodiscard]] bool LoadObjectDataPart(CTAVdbFile& file, std::int32_t& version) override;

    platform::Guid m_uuid;
};
