// Record base: saving with id and separator, the common dump line, and reading one record of
// any kind with the items a newer writer may have appended to its data part.
#include "conddb/CTAVdbRec.h"

#include "conddb/CTAVdbCondition.h"
#include "conddb/CTAVdbFile.h"
#include "conddb/CTAVdbMaterial.h"
#include "conddb/CTAVdbMyTool.h"
#include "conddb/CTAVdbTool.h"
#include "conddb/DumpWriter.h"

namespace {

/// A data part is followed by at most this many items, the separator included.
constexpr int kMaxTrailingItems = 1000;

} // namespace

CTAVdbRec::~CTAVdbRec() = default;

bool CTAVdbRec::SaveObject(CTAVdbFile& file) const
{
    if (IsDeleted())
        return true;
    file.WriteInt(ObjectID());
    SaveObjectDataPart(file);
    return file.WriteInt(CTAVdbFile::kSeparator);
}

void CTAVdbRec::ObjectDump(int& /*level*/, std::FILE* out) const
{
    conddb::dumpText(out, "<CTAVdbRec>\nm_nDeleteMark = " + conddb::formatInt(m_nDeleteMark) + "\n", 100);
}

bool CTAVdbRec::SaveObjectDataPart(CTAVdbFile& /*file*/) const
{
    return true;
}

bool CTAVdbRec::LoadObjectDataPart(CTAVdbFile& /*file*/, std::int32_t& /*version*/)
{
    return true;
}

std::unique_ptr<CTAVdbRec> CTAVdbRec::LoadObject(CTAVdbFile& file, std::int32_t& version)
{
    std::int32_t id = 0;
    if (!file.ReadInt(id))
        file.Fail(CTAVdbFileException::kTruncated, "expected a record id or the end marker \"TVDB\", found the end of the file");
    const std::size_t recordOffset = file.Offset() - 4;

    std::unique_ptr<CTAVdbRec> record;
    switch (id) {
    case CTAVdbFile::kEndMarker:
        return nullptr;
    case CTAVdbTool::kObjectId:
        record = std::make_unique<CTAVdbTool>();
        break;
    case CTAVdbMaterial::kObjectId:
        record = std::make_unique<CTAVdbMaterial>();
        break;
    case CTAVdbCondition::kObjectId:
        record = std::make_unique<CTAVdbCondition>();
        break;
    case CTAVdbMyTool::kObjectId:
        record = std::make_unique<CTAVdbMyTool>();
        break;
    default:
        throw CTAVdbFileException{CTAVdbFileException::kUnknownRecord,
                                  "\"" + file.FileName() + "\" at offset " + std::to_string(recordOffset) +
                                      ": expected a record id 10, 20, 30 or 40, found " + std::to_string(id)};
    }
    record->LoadObjectDataPart(file, version);

    // Items between the data part and the separator were added by a newer writer; pass over them.
    for (int i = 0; i < kMaxTrailingItems; ++i) {
        std::int32_t item = 0;
        if (!file.ReadInt(item))
            file.Fail(CTAVdbFileException::kTruncated, "the record at offset " + std::to_string(recordOffset) +
                                                           " ends without its separator 0x0F0F0F0F");
        if (item == CTAVdbFile::kSeparator)
            return record;
    }
    throw CTAVdbFileException{CTAVdbFileException::kDamagedRecord,
                              "\"" + file.FileName() + "\" at offset " + std::to_string(recordOffset) +
                                  ": record " + std::to_string(id) + " has no separator 0x0F0F0F0F within " +
                                  std::to_string(kMaxTrailingItems) + " items after its data"};
}
