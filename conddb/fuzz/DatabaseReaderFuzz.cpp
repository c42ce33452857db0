// Fuzzes the database reader: any bytes must load or fail cleanly, and whatever loads must save
// and load again.
#include "conddb/CTAVdbCuttingDB.h"
#include "platform/Check.h"
#include "platform/Guid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

/// The fuzzer's own folder for the files it writes, removed when the fuzzer exits.
struct ScratchFolder {
    ScratchFolder() :
        path(std::filesystem::temp_directory_path() / ("conddb-fuzz-" + platform::Guid::create().toRpcString()))
    {
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

const std::filesystem::path& scratchFolder()
{
    static const ScratchFolder folder;
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path input = scratchFolder() / "input.dbt";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Load as the kind the file claims, so that the records are reached.
    std::int32_t kind = CTAVdbCuttingDB::kBuiltinToolsAndMaterials;
    if (size >= 12)
        std::memcpy(&kind, data + 8, 4);

    CTAVdbCuttingDB db;
    if (!db.LoadDB(kind, input.string()))
        return 0;

    const std::string tools = (scratchFolder() / "tools.dbt").string();
    const std::string conditions = (scratchFolder() / "conditions.dbc").string();
    CARVONA_CHECK(db.SaveToolAndMaterial(CTAVdbCuttingDB::kUserToolsAndMaterials, tools.c_str()),
                  "a loaded database must save");
    CARVONA_CHECK(db.SaveCondition(CTAVdbCuttingDB::kUserConditions, conditions.c_str()),
                  "a loaded database must save");
    CTAVdbCuttingDB again;
    CARVONA_CHECK(again.LoadDB(CTAVdbCuttingDB::kUserToolsAndMaterials, tools), "a saved database must load");
    CARVONA_CHECK(again.LoadDB(CTAVdbCuttingDB::kUserConditions, conditions), "a saved database must load");
    db.DBDump((scratchFolder() / "dump.txt").string());
    return 0;
}
