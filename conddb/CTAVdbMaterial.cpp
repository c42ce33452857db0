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
    bool ok = saveRecordHead(file, *this);
    ok &= file.WriteInt(m_nGuidMatrial);
    return file.WriteUUID(m_uuidBaseMaterial) && ok;
}

bool CTAVdbMaterial::LoadObjectDataPart(CTAVdbFile& file, std::int32_t& /*version*/)
{
    // Every item is read whatever the one before gave: a part cut short throws at its GUID.
    bool ok = loadRecordHead(file, *this);
    ok &= file.ReadInt(m_nGuidMatrial);
    return file.ReadUUID(m_uuidBaseMaterial) && ok;
}
