#include "cadio/CDXFReader.h"

#include <cstdio>

int CDXFReader::run(const std::string& input, const std::string& /*output*/)
{
    std::fprintf(stderr, "TAVCADIO: DXF import is not available in this build: %s\n", input.c_str());
    return 0;
}
