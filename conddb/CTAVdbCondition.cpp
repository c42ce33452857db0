// Cutting-condition record: its data part and dump. The drilling set is stored in a shorter form
// than the two milling sets.
#include "conddb/CTAVdbCondition.h"

#include "conddb/CTAVdbFile.h"
#include "conddb/DumpWriter.h"

using namespace conddb;

void CTAVdbCondition::ObjectDump(int& level, std::FILE* out) const
{
    CTAVdbRec::ObjectDump(level, out);
    ++level;
    dumpLine(out, level, "<CTAVdbCondition>\n", 300);
    dumpLine(out, level, "m_aKey.m_uuidTool = [" + formatGuid(m_aKey.m_uuidTool) + "]\n", 500);
    dumpLine(out, level, "m_uuidMaterial = [" + formatGuid(m_aKey.m_uuidMaterial) + "]\n", 500);
    dumpLine(out, level, "m_nUserDef = [" + formatInt(m_nUserDef) + "]\n", 600);
    for (int i = 0; i < kProcessCount; ++i) {
        const ConditionValue& value = m_aValue[i];
        const std::string prefix = "m_aValue[" + formatInt(i) + "].";
        dumpLine(out, level, prefix + "m_lfFeed = [" + formatFixed(value.m_lfFeed) + "]\n", 800);
        dumpLine(out, level, prefix + "m_nRev = [" + formatInt(value.m_nRev) + "]\n", 600);
        dumpLine(out, level, prefix + "m_lfStepDown = [" + formatFixed(value.m_lfStepDown) + "]\n", 800);
        if (i == kDrilling) {
            dumpLine(out, level, prefix + "m_nStayatHoleBottom = [" + formatInt(value.m_nStayatHoleBottom) + "]\n",
                     600);
        } else {
            dumpLine(out, level, prefix + "m_lfStepOver = [" + formatFixed(value.m_lfStepOver) + "]\n", 800);
            dumpLine(out, level, prefix + "m_lfAllowance = [" + formatFixed(value.m_lfAllowance) + "]\n", 800);
        }
    }
    --level;
}

bool CTAVdbCondition::SaveObjectDataPart(CTAVdbFile& file) const
{
    bool ok = file.WriteUUID(m_aKey.m_uuidTool);
    ok &= file.WriteUUID(m_aKey.m_uuidMaterial);
    ok &= file.WriteInt(m_nUserDef);
    for (int i = kRoughing; i <= kFinishing; ++i) {
        ok &= file.WriteDouble(m_aValue[i].m_lfFeed);
        ok &= file.WriteInt(m_aValue[i].m_nRev);
        ok &= file.WriteDouble(m_aValue[i].m_lfStepDown);
        ok &= file.WriteDouble(m_aValue[i].m_lfStepOver);
        ok &= file.WriteDouble(m_aValue[i].m_lfAllowance);
    }
    const ConditionValue& drilling = m_aValue[kDrilling];
    ok &= file.WriteDouble(drilling.m_lfFeed);
    ok &= file.WriteInt(drilling.m_nRev);
    ok &= file.WriteDouble(drilling.m_lfStepDown);
    return file.WriteInt(drilling.m_nStayatHoleBottom) && ok;
}

bool CTAVdbCondition::LoadObjectDataPart(CTAVdbFile& file, std::int32_t& version)
{
    // Every item is read whatever the one before gave: a part cut short throws at its first
    // missing double or text, as it always has.
    bool ok = file.ReadUUID(m_aKey.m_uuidTool);
    ok &= file.ReadUUID(m_aKey.m_uuidMaterial);
    ok &= file.ReadInt(m_nUserDef);
    for (int i = kRoughing; i <= kFinishing; ++i) {
        ok &= file.ReadDouble(m_aValue[i].m_lfFeed);
        ok &= file.ReadInt(m_aValue[i].m_nRev);
        ok &= file.ReadDouble(m_aValue[i].m_lfStepDown);
        ok &= file.ReadDouble(m_aValue[i].m_lfStepOver);
        ok &= file.ReadDouble(m_aValue[i].m_lfAllowance);
    }
    if (version == kVersionWithoutDrilling)
        return ok;
    ConditionValue& drilling = m_aValue[kDrilling];
    ok &= file.ReadDouble(drilling.m_lfFeed);
    ok &= file.ReadInt(drilling.m_nRev);
    ok &= file.ReadDouble(drilling.m_lfStepDown);
    return file.ReadInt(drilling.m_nStayatHoleBottom) && ok;
}
