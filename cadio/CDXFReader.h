// The DXF reader of the CAD import program: the 3D faces, polygon and polyface meshes and block
// references of a text DXF file become one triangle model file.
#pragma once

#include <string>

class CDXFReader {
public:
    /// Converts `input` into the triangle model file `output`. 1 on success; any other value is
    /// a failure.
    int run(const std::string& input, const std::string& output);
};
