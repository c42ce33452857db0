// Material record: its data part and dump.
#include "conddb/CTAVdbMaterial.h"

#include "conddb/CTAVdbFile.h"
#include "conddb/DumpWriter.h"
#include "conddb/RecordHead.h"

using namespace conddb;

void CTAVdbMaterial::ObjectDump(int& level, std::FILE* out) const
{
    CTAVdbRec::ObjectDump(level, out);
    ++level;
    dumpLine(out, level, "<CTAVdbMaterial>\n", 300);
    dumpRecordHead(out, level, *this);
    dumpLine(out, level, "m_nGuidMatrial = [" + formatInt(m_nGuidMatrial) + "]\n", 600);
    dumpLine(out, level, "m_uuidBaseMaterial = [" + formatGuid(m_uuidBaseMaterial) + "]\n", 500);
    --level;
}

bool CTAVdbMaterial::SaveObjectDataPart(CTAVdbFile& file) const
{
    saveRecordHead(file, *this);
    file.WriteInt(m_nGuidMatrial);
    return file.WriteUUID(m_uuidBaseMaterial);
}

bool CTAVdbMaterial::LoadObjectDataPart(CTAVdbFile& file, std::int32_t& /*version*/)
{
    loadRecordHead(file, *this);
    file.ReadInt(m_nGuidMatrial);
    return file.ReadUUID(m_uuidBaseMaterial);
}
