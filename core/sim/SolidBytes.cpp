// Whole-file reads and atomic writes for the grid-solid files.
#include "core/sim/SolidBytes.h"

#include "platform/ReplaceFile.h"

#include <fstream>

namespace sim_detail {

// On false, out may already be resized, so its contents count only on true.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed position query gives -1, which must be caught before the cast turns it into a huge
    // size.
    if (size < 0)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    // An empty file skips the read and succeeds.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size))
        return false;
    return true;
}

bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return platform::replaceFile(path, bytes.data(), bytes.size(), ".part");
}

} // namespace sim_detail
