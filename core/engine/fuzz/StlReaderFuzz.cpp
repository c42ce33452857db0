// Feeds arbitrary bytes to the target-shape readers (STL, OBJ, vertex and triangle model files)
// through a scratch file; the first byte picks the reader. A read must never crash or hang, and a
// loaded shape must have consistent counts and a complete edge topology.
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

// One scratch name per fuzzing process, so that parallel jobs do not share a file.
const std::string& scratchPath()
{
    static const std::string path = [] {
        std::random_device seed;
        return (std::filesystem::temp_directory_path() /
                ("carvona-StlReader-fuzz-" + std::to_string(seed()) + std::to_string(seed())))
            .string();
    }();
    return path;
}

void checkShape(IofTargetShape& shape)
{
    IofFaceList* faces = nullptr;
    IofEdgeList* edges = nullptr;
    IofVertexList* vertices = nullptr;
    if (shape.GetTargetFig(nullptr, 0, &faces, &edges, &vertices) < 0)
        std::abort();
    int faceCount = 0;
    IofFigListForEach(faces, [&](IofFace* f) {
        ++faceCount;
        if (!(f->plane[2] > 0))
            std::abort();
        for (int i = 0; i < 3; ++i)
            if (!f->vertex[i] || !f->edge[i])
                std::abort();
    });
    if (faceCount != shape.m_nFaceCount)
        std::abort();
    IofTargetShape::FreeFigLists(&faces, &edges, &vertices);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const int kKinds[] = {2, -1, 0, -99}; // STL, OBJ, vertex file, triangle model file
    const int kind = kKinds[data[0] % 4];
    const std::string& path = scratchPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    {
        IofTargetShape shape;
        if (shape.SetShape(path.c_str(), kind) == 0)
            checkShape(shape);
    }
    std::remove(path.c_str());
    return 0;
}
