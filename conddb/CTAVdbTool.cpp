// Tool record: its data part and dump.
#include "conddb/CTAVdbTool.h"

#include "conddb/CTAVdbFile.h"
#include "conddb/DumpWriter.h"
#include "conddb/RecordHead.h"

using namespace conddb;

void CTAVdbTool::ObjectDump(int& level, std::FILE* out) const
{
    CTAVdbRec::ObjectDump(level, out);
    // Raised after the base has printed, because the base line is not indented, and lowered at the
    // end: the caller shares this variable by reference.
    ++level;
    dumpLine(out, level, "<CTAVdbTool>\n", 300);
    dumpRecordHead(out, level, *this);
    // The last argument is the int thrown when the print fails: 600 marks the integer fields here,
    // 800 the doubles.
    dumpLine(out, level, "m_nReferenceTool = [" + formatInt(m_nReferenceTool) + "]\n", 600);
    dumpLine(out, level, "m_nType = [" + formatInt(m_nType) + "]\n", 600);
    dumpLine(out, level, "m_nMaterial = [" + formatInt(m_nMaterial) + "]\n", 600);
    dumpLine(out, level, "m_lfDiameter = [" + formatFixed(m_lfDiameter) + "]\n", 800);
    dumpLine(out, level, "m_lfBladeLength = [" + formatFixed(m_lfBladeLength) + "]\n", 800);
    dumpLine(out, level, "m_lfTipRadius = [" + formatFixed(m_lfTipRadius) + "]\n", 800);
    dumpLine(out, level, "m_lfTipWidth = [" + formatFixed(m_lfTipWidth) + "]\n", 800);
    dumpLine(out, level, "mLlfTipAngle = [" + formatFixed(m_lfTipAngle) + "]\n", 800);
    --level;
}

bool CTAVdbTool::SaveObjectDataPart(CTAVdbFile& file) const
{
    bool ok = saveRecordHead(file, *this);
    // `&=` does not short-circuit, so a failed item does not stop the later ones from being
    // written. The order of these calls is the file layout and must stay the same as in
    // LoadObjectDataPart().
    ok &= file.WriteInt(m_nReferenceTool);
    ok &= file.WriteInt(m_nType);
    ok &= file.WriteInt(m_nMaterial);
    ok &= file.WriteDouble(m_lfDiameter);
    ok &= file.WriteDouble(m_lfBladeLength);
    ok &= file.WriteDouble(m_lfTipRadius);
    ok &= file.WriteDouble(m_lfTipWidth);
    // The write stands left of `&&`; the other way round it would be skipped once `ok` was false.
    return file.WriteDouble(m_lfTipAngle) && ok;
}

bool CTAVdbTool::LoadObjectDataPart(CTAVdbFile& file, std::int32_t& /*version*/)
{
    // Every item is read whatever the one before gave: a part cut short throws at its first
    // missing double or text, as it always has.
    bool ok = loadRecordHead(file, *this);
    ok &= file.ReadInt(m_nReferenceTool);
    ok &= file.ReadInt(m_nType);
    ok &= file.ReadInt(m_nMaterial);
    ok &= file.ReadDouble(m_lfDiameter);
    ok &= file.ReadDouble(m_lfBladeLength);
    ok &= file.ReadDouble(m_lfTipRadius);
    ok &= file.ReadDouble(m_lfTipWidth);
    // False reports that some item was missing; LoadObject() ignores that result and keeps the
    // record.
    return file.ReadDouble(m_lfTipAngle) && ok;
}
