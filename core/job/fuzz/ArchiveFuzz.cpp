// Opens arbitrary bytes as a project archive into a job with its own work space: whatever the
// bytes, the open must fail or succeed cleanly, and nothing may land outside the work space.
#include "core/job/TAVFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The run's own folder, taken away when the run ends.
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("carvona-archive-fuzz-" + std::to_string(std::random_device{}()));
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    const std::filesystem::path& root = folder.path;
    const std::filesystem::path workSpace = root / "ws";
    std::filesystem::create_directories(workSpace);
    const std::string archive = (root / "input.tpj").string();
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        TAVFile file;
        file.SetTargetWorkSpaceName(workSpace.string(), true);
        (void)file.OpeneTAVFile(archive);
    }
    std::filesystem::remove_all(workSpace);
    return 0;
}
