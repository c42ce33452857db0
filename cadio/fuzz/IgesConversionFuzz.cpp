// Feeds arbitrary bytes to the import program's IGES conversion as a file: igesconv's parse and
// translation loop with the program's own translators and surface generators, the trimming and
// tessellation of every surface into the triangle store. Every failure must be a failed
// conversion, never a crash, a hang or a read past the file.
#include "cadio/CIgesConverter.h"
#include "cadio/CTriangleStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

std::string scratchPath()
{
    static const std::string path = [] {
        std::random_device seed;
        return (std::filesystem::temp_directory_path() /
                ("carvona-cadio-iges-fuzz-" + std::to_string(seed()) + std::to_string(seed()) + ".igs"))
            .string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratchPath();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) != 0 || !written)
            return 0;
    } else {
        return 0;
    }
    // A coarse tolerance keeps each input's tessellation small; the output is never written.
    CIgesConverter converter(path, "", 0.5);
    (void)converter.convertOnce(0.5);
    CTriangleStore::instance().clear();
    std::remove(path.c_str());
    return 0;
}
