// One 3DM conversion: the file is read by the Node program read3dm (the only 3DM reader at hand,
// openNURBS built to WebAssembly), which hands back the meshes of its objects and the B-rep faces
// stored without one as a stream of surfaces; Doit moves the meshes into the conversion
// manager's triangle model and tessellates the faces there at the manager's tolerance.
#pragma once

#include "cadio/iges/IgesNurbsFace.h"
#include "cadio/tri/KqTriMdl.h"
#include "cadio/tri/PMObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KQWorkbay;

namespace kqtri {

/// One surface of the reader's stream: a mesh, or a face to tessellate.
struct ThreeDmSurface {
    bool isFace = false;
    KqTriSurface mesh;
    NurbsFace face;
};

class PMAGlib : public PMObject {
public:
    /// Works for `document` (not owned; may be null).
    explicit PMAGlib(KQWorkbay* document) : document_(document) { }

    /// Reads `path` through the 3DM reader. 0 when it was read; 2 when it is no 3DM file; -1
    /// when the reader is not available, failed or was cancelled (each with a console line,
    /// "3DM import unavailable: ..." for the first two).
    int InputRhinoFile(const std::string& path);
    /// Appends the surfaces read to the manager's triangle model in their order, each face
    /// tessellated at the manager's tolerance; faces that cannot be trimmed or give no patch are
    /// named on the console. 0 on success; -1 when nothing was read before or a cancel came.
    int Doit();

    /// The reader's stream, checked: the surfaces it holds into `into`. False, with `error`
    /// saying where it broke, on a stream that is not what the reader writes.
    [[nodiscard]] static bool parseStream(const std::uint8_t* data, std::size_t size, std::vector<ThreeDmSurface>& into,
                                          std::string& error);
    /// The same, keeping the meshes only.
    [[nodiscard]] static bool parseStream(const std::uint8_t* data, std::size_t size, KqTriMdl& into,
                                          std::string& error);

private:
    KQWorkbay* document_;
    std::vector<ThreeDmSurface> read_;
    bool haveRead_ = false;
};

} // namespace kqtri
