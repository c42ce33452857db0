// Feeds arbitrary bytes, as an inflated object-file stream, to the record loop: no read past a
// buffer, no endless loop, no object handed out as another class. The objects nothing refers
// to are released again; reference cycles that a made-up file builds (a list holding itself)
// stay, as they would in memory, so leaks are left to the unit tests of the sanitizer build.
#include "kernel/model/PmObject.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"

#include "platform/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::SilencedStdout quiet; // the loader's messages would drown the fuzzer's
    PrFile file(std::vector<std::uint8_t>(data, data + size));
    auto* table = new PrHash(PrHash::kDocumentBuckets);
    table->ref();
    PmObject::hash_entity = table;
    table->loadRecords(&file);
    table->registerLoadAll();
    table->releaseUnreferenced();
    PmObject::hash_entity = nullptr;
    table->unref();
    return 0;
}
