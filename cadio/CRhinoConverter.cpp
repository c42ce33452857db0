#include "cadio/CRhinoConverter.h"

#include <cstdio>
#include <utility>

CRhinoConverter::CRhinoConverter(std::string input, std::string output, double toleranceMm)
    : input_(std::move(input)), output_(std::move(output)), toleranceMm_(toleranceMm)
{
}

bool CRhinoConverter::run(bool /*retry*/)
{
    std::fprintf(stderr, "3DM import unavailable: no 3DM reader in this build (%s)\n", input_.c_str());
    return false;
}
