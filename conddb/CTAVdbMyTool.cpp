// User tool-list entry: its data part and dump.
#include "conddb/CTAVdbMyTool.h"

#include "conddb/CTAVdbFile.h"
#include "conddb/DumpWriter.h"

using namespace conddb;

void CTAVdbMyTool::ObjectDump(int& level, std::FILE* out) const
{
    CTAVdbRec::ObjectDump(level, out);
    // The base ignores the level and prints unindented; this step indents the lines below, and the
    // matching decrement gives the caller its level back.
    ++level;
    dumpLine(out, level, "<CTAVdbMyTool>\n", 300);
    dumpLine(out, level, "m_uuid = [" + formatGuid(m_uuid) + "]\n", 500);
    --level;
}

bool CTAVdbMyTool::SaveObjectDataPart(CTAVdbFile& file) const
{
    return file.WriteUUID(m_uuid);
}

bool CTAVdbMyTool::LoadObjectDataPart(CTAVdbFile& file, std::int32_t& /*version*/)
{
    // The GUID is the whole data part, so its result is the part's.
    return file.ReadUUID(m_uuid);
}
