// Feeds arbitrary bytes to the IMS surface-patch reader through a scratch file: the entity walk,
// the patch and polyline accessors and the target-shape reader built on them must never crash,
// hang or read outside the file.
#include "core/engine/ImsFileIO.h"
#include "core/engine/IofTargetShape.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

const std::string& scratchPath()
{
    static const std::string path = [] {
        std::random_device seed;
        return (std::filesystem::temp_directory_path() /
                ("carvona-ImsReader-fuzz-" + std::to_string(seed()) + std::to_string(seed())))
            .string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = scratchPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        ImsFileIO ims;
        if (ims.Open(path.c_str(), 1) == 0) {
            ims.Scan();
            for (int i = 1; i <= ims.GetPatchCount() + 1; ++i) {
                int n = 0;
                int pointCount = 0;
                const double* p = ims.GetPatch(i, n, pointCount);
                if (p && (n < 0 || pointCount != 3 * n))
                    std::abort();
            }
            for (int i = 1; i <= ims.GetPolylineCount() + 1; ++i) {
                int n = 0;
                int kind = 0;
                const double* p = ims.GetPolyline(i, n, kind);
                if (p && n < 0)
                    std::abort();
            }
            ims.Close();
        }
    }
    {
        IofTargetShape shape;
        if (shape.SetShape(path.c_str(), 1) == 0 && shape.m_nFaceCount <= 0)
            std::abort();
    }
    std::remove(path.c_str());
    return 0;
}
