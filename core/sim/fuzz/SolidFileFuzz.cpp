// Feeds arbitrary bytes to the readers of the stock simulation through a scratch file: the ys3,
// ys4 and ys5 solid files, the height-map file the solids also load, and the view model file.
// No read may crash, hang or allocate more than the file's bytes can fill; a solid that reads
// must also survive the work done on it afterwards (volume, triangles, writing it back).
#include "core/sim/Op5Pol.h"
#include "core/sim/Op5Sol3.h"
#include "core/sim/Op5Sol4.h"
#include "core/sim/Op5Sol5N.h"
#include "core/sim/TAVSimModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

// One scratch name per fuzzing process, so that parallel jobs do not share a file.
const std::string& scratchPath(int which)
{
    static const std::string base = [] {
        std::random_device seed;
        return (std::filesystem::temp_directory_path() /
                ("carvona-SolidFile-fuzz-" + std::to_string(seed()) + std::to_string(seed())))
            .string();
    }();
    static const std::string paths[2] = {base + ".in", base + ".out"};
    return paths[which];
}

/// Grids beyond this many cells are read but not turned into triangles, which would only make
/// the run slow.
constexpr std::int64_t kMaxPolygonCells = 4096;

void exercise(Op5Sol3& solid, bool polygons)
{
    (void)solid.GetVolume();
    const std::int64_t cells = std::int64_t(solid.header.cols) * solid.header.rows;
    if (polygons && cells > 0 && cells <= kMaxPolygonCells) {
        Op5Pol pol;
        // The polygon builders are driven for their crashes and leaks; a solid they refuse is a
        // right answer for fuzzed input.
        if (auto* multi = dynamic_cast<Op5Sol5N*>(&solid))
            (void)multi->CreatePolygon(pol);
        else if (auto* rotary = dynamic_cast<Op5Sol4*>(&solid))
            (void)rotary->CreatePolygon(pol, 30, /*append=*/false);
        else
            (void)solid.CreatePolygon(pol, 1);
    }
    // The writer is driven for its crashes and leaks; whether it wrote is not what is looked at.
    static_cast<void>(solid.WriteSolidFile(scratchPath(1)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)scratchPath(0);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove(scratchPath(0), ec);
        std::filesystem::remove(scratchPath(1), ec);
    });
    return 0;
}

// The first byte picks the reader, the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int reader = data[0] % 7;
    {
        std::ofstream out(scratchPath(0), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const std::string& path = scratchPath(0);
    switch (reader) {
    case 0:
    case 1: {
        Op5Sol3 solid;
        if (reader == 0 ? solid.ReadSolidFile(path) : solid.ReadZMapFile(path))
            exercise(solid, true);
        break;
    }
    case 2:
    case 3: {
        Op5Sol4 solid;
        if (reader == 2 ? solid.ReadSolidFile(path) : solid.ReadZMapFile(path))
            exercise(solid, true);
        break;
    }
    case 4:
    case 5: {
        Op5Sol5N solid(false);
        if (reader == 4 ? solid.ReadSolidFile(path) : solid.ReadZMapFile(path))
            exercise(solid, true);
        break;
    }
    case 6: {
        TAVSimModel model(5);
        if (model.ReadViewModel(path)) {
            int triangles = 0;
            for (int s = 0; s < model.GetViewTriModel().GetSurfaceNumber(); ++s)
                triangles += model.GetViewTriModel().GetSurface(s).GetTriNumber();
            if (triangles < 0)
                std::abort();
        }
        break;
    }
    }
    return 0;
}
