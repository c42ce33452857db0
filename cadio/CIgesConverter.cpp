#include "cadio/CIgesConverter.h"

#include <cstdio>
#include <utility>

CIgesConverter::CIgesConverter(std::string input, std::string output, double toleranceMm)
    : input_(std::move(input)), output_(std::move(output)), toleranceMm_(toleranceMm)
{
}

bool CIgesConverter::run(bool /*retry*/)
{
    std::fprintf(stderr, "TAVCADIO: IGES import is not available in this build: %s\n", input_.c_str());
    return false;
}
