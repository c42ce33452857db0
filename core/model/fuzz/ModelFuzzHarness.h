// The harness of the model-reader fuzz targets: each feeds arbitrary bytes to one reader through a
// scratch file. The reader must never crash, hang or allocate more than the file's bytes can fill,
// and a successful read leaves a current model.
#pragma once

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

namespace modelfuzz {

/// One scratch name per fuzzing process, so that parallel jobs do not share a file. `reader`
/// names the target in the file name; the first call fixes the name.
inline const std::string& scratchPath(const char* reader)
{
    static const std::string path = [reader] {
        std::random_device seed;
        return (std::filesystem::temp_directory_path() /
                ("carvona-" + std::string(reader) + "-fuzz-" + std::to_string(seed()) + std::to_string(seed())))
            .string();
    }();
    return path;
}

/// For LLVMFuzzerInitialize. Progress goes to a block of this process's own, as a calculation
/// program's would; the block, its semaphore and the scratch file are removed at exit.
inline int initialize(const char* reader)
{
    std::random_device seed;
    static const std::string suffix = std::to_string(seed()) + std::to_string(seed());
    TAVCAMCommon::UseObjectNames("CarvonaModelFuzzMem" + suffix, "CarvonaModelFuzzSem" + suffix);
    (void)TAVCAMCommon::CreateCommonShareMem();
    // The names must outlive the clean-up below: statics made before it is registered are.
    static const char* const readerName = reader;
    (void)scratchPath(readerName);
    std::atexit([] {
        platform::NamedSemaphore::remove("CarvonaModelFuzzSem" + suffix);
        platform::SharedMemory::remove("CarvonaModelFuzzMem" + suffix);
        std::filesystem::remove(scratchPath(readerName));
    });
    return 0;
}

/// For LLVMFuzzerTestOneInput: writes the bytes to the scratch file, calls `read(model, path)` and,
/// when it succeeds, checks that the surfaces hold every triangle of the model.
template <typename Read>
int readThroughScratchFile(const char* reader, const std::uint8_t* data, std::size_t size, Read read)
{
    const std::string& path = scratchPath(reader);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TAVTriModel m;
    if (read(m, path.c_str())) {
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

} // namespace modelfuzz
