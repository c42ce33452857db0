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
    bool ok = file.WriteInt(ObjectID());
    ok &= SaveObjectDataPart(file);
    return file.WriteInt(CTAVdbFile::kSeparator) && ok;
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

std::unique_ptr<CTAVdbRec> CTAVdbRec::LoadObject(CTAVdbFile& file, std::int32_t& version, std::int32_t& id)
{
    id = 0;
    if (!file.ReadInt(id)) {
        id = 0;
        return nullptr;
    }

    std::unique_ptr<CTAVdbRec> record;
    switch (id) {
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
        // The end marker, or a record a newer version added: the caller stops here.
        return nullptr;
    }
    // A false data part is one cut at the very end of the file, after its last whole item (a
    // part cut inside an item throws): the record keeps the defaults of the items that did not
    // come, and the next read of an id ends the file.
    static_cast<void>(record->LoadObjectDataPart(file, version));

    // Items between the data part and the separator were added by a newer writer; pass over them.
    for (int i = 0; i < kMaxTrailingItems; ++i) {
        std::int32_t item = 0;
        if (!file.ReadInt(item) || item == CTAVdbFile::kSeparator)
            break;
    }
    return record;
}
