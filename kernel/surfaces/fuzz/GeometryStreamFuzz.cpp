// Feeds arbitrary bytes, as a geometry stream file, to the entity reader: no read past the file
// or a record, no runaway allocation, every entity read lands in the document's model.
#include "kernel/model/PrRootNode.h"
#include "kernel/surfaces/Q3Stream.h"

#include "platform/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("geometry-stream-fuzz-" + std::to_string(platform::currentProcessId()) + ".q3"))
                                        .string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto* root = new PrRootNode();
    root->ref();
    root->checkRootModel();
    Q3GeomStream in(path.c_str(), 0);
    if (in.status() >= 0) {
        // Every call consumes at least one record head or ends the loop.
        for (int kind = 0; kind != -2;) {
            kind = 0;
            (void)in.readEntity(root, &kind);
        }
    }
    in.close();
    root->unref();
    std::remove(path.c_str());
    return 0;
}
