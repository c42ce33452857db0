// Feeds arbitrary bytes to the DXF reader as a file's text: the section scans and the counting
// pass, then the emission into a surface of a milling document and the walk over its triangles.
// Every failure must be a result code, never a crash, a hang or a read past the text.
#include "cadio/CDXFReader.h"
#include "kernel/milling/KQWorkbay.h"
#include "kernel/model/PmPolygonSurface.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Block references placed within each other can claim more faces than a small input pays for;
// such inputs stop after the counting pass.
constexpr std::int64_t kMaxFacesToEmit = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDXFReader reader;
    CDXFReader::setCurrent(&reader);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (reader.readSections(text) != CDXFReader::kDone || !reader.hasEntities() ||
        reader.countedFaces() > kMaxFacesToEmit)
        return 0;
    auto* document = new KQWorkbay;
    document->NewDocument();
    if (PmPolygonSurface* surface = reader.buildSurface(*document)) {
        surface->InitGetPolygon();
        double xyz[9];
        while (surface->GetNextTrianglePolygon(xyz) != 0) { }
        surface->unref();
    }
    delete document;
    return 0;
}
