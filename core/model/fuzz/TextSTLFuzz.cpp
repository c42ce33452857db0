// Feeds arbitrary bytes to the text STL reader through a scratch file: it must never crash, hang or
// allocate more than the file's bytes can fill, and a successful read leaves a current model.
#include "core/TAVCAMCommon.h"
#include "core/model/TAVTriModel.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// One scratch name per fuzzing process, so that parallel jobs do not share a file.
const std::string& scratchPath()
{
    static const std::string path = [] {
        std::random_device seed;
        return (std::filesystem::temp_directory_path() /
                ("carvona-TextSTL-fuzz-" + std::to_string(seed()) + std::to_string(seed())))
            .string();
    }();
    return path;
}

} // namespace

// Progress goes to a block of this process's own, as a calculation program's would.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::random_device seed;
    static const std::string suffix = std::to_string(seed()) + std::to_string(seed());
    TAVCAMCommon::UseObjectNames("CarvonaModelFuzzMem" + suffix, "CarvonaModelFuzzSem" + suffix);
    (void)TAVCAMCommon::CreateCommonShareMem();
    // The names must outlive the clean-up below: statics made before it is registered are.
    (void)scratchPath();
    std::atexit([] {
        platform::NamedSemaphore::remove("CarvonaModelFuzzSem" + suffix);
        platform::SharedMemory::remove("CarvonaModelFuzzMem" + suffix);
        std::filesystem::remove(scratchPath());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = scratchPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TAVTriModel m;
    if (m.ReadTxtSTLModel(path.c_str())) {
        int total = 0;
        for (int s = 0; s < m.GetSurfaceNumber(); ++s)
            total += m.GetSurface(s).GetTriNumber();
        if (total != m.GetTriNumber())
            std::abort();
        if (total > 0)
            (void)m.GetTriangle(total - 1);
    }
    return 0;
}
