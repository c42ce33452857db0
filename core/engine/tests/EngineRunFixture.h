// A link file, CL path and Config.iof in a scratch folder for runs of the engine's process layer.
#pragma once

#include "core/engine/tests/EngineTestUtil.h"

#include <filesystem>
#include <string>

namespace enginetest {

/// The link file the strategies write: a ball D 6 tool, process-wide CONDITION values and, per
/// area, the rectangles and the Z range.
inline std::string linkFile(const std::string& condition, const std::string& areas)
{
    return "HEADER\n UNIT mm\nENDHEADER\n"
           "SECTION TOOL\n TOOL_DIAM 6\n TOOL_RADI 3\n TOOL_FEED_RATE 500\nENDSECTION\n"
           "SECTION CONDITION\n" +
           condition + areas + "ENDSECTION\n";
}

inline std::string areaLines(int area, double zStart, double zEnd)
{
    const std::string a = " " + std::to_string(area) + " ";
    return " CAM_Z_START" + a + std::to_string(zStart) + "\n CAM_Z_END" + a + std::to_string(zEnd) +
           "\n CAM_WORKAREA_MINX" + a + "0\n CAM_WORKAREA_MINY" + a + "0\n CAM_WORKAREA_MAXX" + a +
           "10\n CAM_WORKAREA_MAXY" + a + "20\n";
}

/// Paths of one run under its own name.
struct RunFiles {
    explicit RunFiles(const std::string& name)
    {
        const auto dir = scratchDir() / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        link = (dir / "proc.ylk").string();
        cl = (dir / "proc.ycl").string();
        log = (dir / "proc.log").string();
        config = (dir / "Config.iof").string();
        shape = (dir / "part.stl").string();
    }
    std::string link, cl, log, config, shape;
};

} // namespace enginetest
