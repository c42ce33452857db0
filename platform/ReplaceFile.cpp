// Write-then-rename replacement of a whole file.
#include "platform/ReplaceFile.h"

#include <fstream>
#include <system_error>

namespace platform {

bool replaceFile(const std::filesystem::path& target, const void* data, std::size_t size,
                 std::string_view temporarySuffix)
{
    std::filesystem::path temporary = target;
    temporary += temporarySuffix;
    {
        std::ofstream out(temporary, std::ios::out | std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    return moveIntoPlace(temporary, target);
}

bool moveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace platform
