// Feeds arbitrary bytes as a YCL file to the CL file reader and walks what it loaded: no read
// outside the record buffer or the entry blocks, no endless walk.
#include "kernel/milling/cl/KQCLfile.h"

#include "platform/PrivateTempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::PrivateTempFolder folder("kqclfuzz");
    static const std::string path = (folder.path() / "input.ycl").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    KQCLfile reader;
    reader.loadFileWithoutMatrix(path.c_str());
    if (reader.reset() == 0) {
        int steps = 0;
        while (reader.next() == 0 && ++steps < 1000000)
            (void)reader.position();
    }
    return 0;
}
