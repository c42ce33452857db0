// A cutting condition: the values to cut one material with one tool in each of the three
// processes (roughing, finishing, drilling).
#pragma once

#include "conddb/CTAVdbConditionKey.h"
#include "conddb/CTAVdbRec.h"

class CTAVdbCondition : public CTAVdbRec {
public:
    static constexpr std::int32_t kObjectId = 30;
    static constexpr std::int32_t kVersion = 1300;
    /// Files of this version hold only the roughing and finishing value sets.
    static constexpr std::int32_t kVersionWithoutDrilling = 100;

    /// Process indices of `m_aValue`.
    static constexpr int kRoughing = 0;
    static constexpr int kFinishing = 1;
    static constexpr int kDrilling = 2;
    static constexpr int kProcessCount = 3;

    /// The cutting values of one process; lengths in millimetres, feed in mm/min.
    struct ConditionValue {
        double m_lfFeed = 0.0;
        /// Spindle revolutions per minute.
        std::int32_t m_nRev = 0;
        double m_lfStepDown = 0.0;
        double m_lfStepOver = 0.0;
        double m_lfAllowance = 0.0;
        /// Dwell at the hole bottom; drilling only.
        std::int32_t m_nStayatHoleBottom = 0;

        friend bool operator==(const ConditionValue&, const ConditionValue&) = default;
    };

    void ObjectDump(int& level, std::FILE* out) const override;
    [[nodiscard]] std::int32_t ObjectID() const override { return kObjectId; }
    [[nodiscard]] std::int32_t ObjectVersion() const override { return kVersion; }
    [[nodiscard]] bool SaveObjectDataPart(CTAVdbFile& file) const override;
    /// Reads two value sets from a file of version 100 (the drilling set stays zero), three
    /// otherwise.
    [[nodiscard]] bool LoadObjectDataPart(CTAVdbFile& file, std::int32_t& version) override;

    CTAVdbConditionKey m_aKey;
    std::int32_t m_nUserDef = 0;
    ConditionValue m_aValue[kProcessCount];
};
