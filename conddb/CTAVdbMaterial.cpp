// Material record: its data part and dump.
#include "conddb/CTAVdbMaterial.h"

#include "conddb/CTAVdbFile.h"
#include "conddb/DumpWriter.h"

using namespace conddb;

void CTAVdbMaterial::ObjectDump(int& level, std::FILE* out) const
{
    CTAVdbRec::ObjectDump(level, out);
    ++level;
    dumpLine(out, level, "<CTAVdbMaterial>\n", 300);
    dumpLine(out, level, "m_uuid = [" + formatGuid(m_uuid) + "]\n", 500);
    dumpLine(out, level, "m_strName = [" + m_strName + "]\n", 500);
    dumpLine(out, level, "m_nLevel = [" + formatInt(m_nLevel) + "]\n", 600);
    dumpLine(out, level, "m_nUserDef = [" + formatInt(m_nUserDef) + "]\n", 600);
    dumpLine(out, level, "m_nGuidMatrial = [" + formatInt(m_nGuidMatrial) + "]\n", 600);
    dumpLine(out, level, "m_uuidBaseMaterial = [" + formatGuid(m_uuidBaseMaterial) + "]\n", 500);
    --level;
}

bool CTAVdbMaterial::SaveObjectDataPart(CTAVdbFile& file) const
{
    file.WriteUUID(m_uuid);
    file.WriteString(m_strName);
    file.WriteInt(m_nLevel);
    file.WriteInt(m_nUserDef);
    file.WriteInt(m_nGuidMatrial);
    return file.WriteUUID(m_uuidBaseMaterial);
}

bool CTAVdbMaterial::LoadObjectDataPart(CTAVdbFile& file, std::int32_t& /*version*/)
{
    file.ReadUUID(m_uuid);
    file.ReadString(m_strName);
    file.ReadInt(m_nLevel);
    file.ReadInt(m_nUserDef);
    file.ReadInt(m_nGuidMatrial);
    return file.ReadUUID(m_uuidBaseMaterial);
}
