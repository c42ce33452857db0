// Reading the IGES file into memory.
#include "iges/file/UtMapFile.h"

#include <fstream>

// Keeps a file's bytes in a buffer that open fills and close empties; a failed open leaves the
// object closed, since its state is set only after the last check.
UtMapFile::~UtMapFile()
{
    close();
}

int UtMapFile::open(const char* path)
{
    close();
    if (!path)
        return -2;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -2;
    std::vector<char> bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (in.bad())
        return -2;
    // Taken before the margin is added, so size() counts file bytes only.
    size_ = static_cast<long long>(bytes.size());
    bytes.resize(bytes.size() + kMarginBytes, '\0');
    bytes_ = std::move(bytes);
    opened_ = true;
    name_ = path;
    return 0;
}

void UtMapFile::close()
{
    bytes_.clear();
    bytes_.shrink_to_fit();
    size_ = 0;
    opened_ = false;
    name_.clear();
}
