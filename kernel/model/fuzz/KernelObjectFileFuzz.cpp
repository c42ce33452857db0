// Feeds arbitrary bytes, as an inflated object-file stream, to the record loop: no read past a
// buffer, no endless loop, and every object it made released again.
#include "kernel/model/PmObject.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"

#include "platform/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::SilencedStdout quiet;  // the loader's messages would drown the fuzzer's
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
