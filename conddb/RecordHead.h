// Private to conddb: the fields that open both the tool and the material record (GUID, name,
// level, user flag), in their order in the data part and in the dump.
#pragma once

#include "conddb/CTAVdbFile.h"
#include "conddb/DumpWriter.h"

#include <cstdio>

namespace conddb {

/// Writes the record's GUID, name, level and user flag: false when an item was not written.
template <typename Record> [[nodiscard]] bool saveRecordHead(CTAVdbFile& file, const Record& record)
{
    bool ok = file.WriteUUID(record.m_uuid);
    ok &= file.WriteString(record.m_strName);
    ok &= file.WriteInt(record.m_nLevel);
    return file.WriteInt(record.m_nUserDef) && ok;
}

/// Reads what saveRecordHead() writes, every item whatever the one before gave: false when an
/// item was not read.
template <typename Record> [[nodiscard]] bool loadRecordHead(CTAVdbFile& file, Record& record)
{
    bool ok = file.ReadUUID(record.m_uuid);
    ok &= file.ReadString(record.m_strName);
    ok &= file.ReadInt(record.m_nLevel);
    return file.ReadInt(record.m_nUserDef) && ok;
}

/// The dump lines of the same four fields.
template <typename Record> void dumpRecordHead(std::FILE* out, int level, const Record& record)
{
    dumpLine(out, level, "m_uuid = [" + formatGuid(record.m_uuid) + "]\n", 500);
    dumpLine(out, level, "m_strName = [" + record.m_strName + "]\n", 500);
    dumpLine(out, level, "m_nLevel = [" + formatInt(record.m_nLevel) + "]\n", 600);
    dumpLine(out, level, "m_nUserDef = [" + formatInt(record.m_nUserDef) + "]\n", 600);
}

} // namespace conddb
