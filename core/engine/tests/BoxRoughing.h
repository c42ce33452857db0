// A box on the stock roughed by the engine in a scratch folder, and the helpers that read back
// the CL data file it writes.
#pragma once

#include "core/TAVCAMCommon.h"
#include "core/engine/InvCamProc.h"
#include "core/engine/tests/EngineRunFixture.h"
#include "math/TPMCLPath.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace enginetest {

inline std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// End points of the cutting moves of a CL data file; empty when it cannot be read.
inline std::vector<TPMVec3D> cuttingMoveEnds(const std::string& cl)
{
    TPMCLPath path;
    std::vector<TPMVec3D> ends;
    if (!path.ReadYCLFormat(cl.c_str()))
        return ends;
    for (int i = 0; i < path.GetSize(); ++i)
        if (path.GetElm(i).GetElmMode() == 550)
            ends.push_back(path.GetElm(i).GetLast());
    return ends;
}

// A 4 x 4 x 5 box in the middle of a 10 x 20 stock, roughed from 8 down to 0 with a flat D 6
// tool at a Z pitch of 2. Other areas (their count and lines) may be given.
inline std::string boxRunLink(const std::string& extra = "", int areaCount = 1, std::string areas = "")
{
    if (areas.empty())
        for (const char* key : {"CAM_Z_START 0 8", "CAM_Z_END 0 0", "CAM_WORKAREA_MINX 0 0", "CAM_WORKAREA_MINY 0 0",
                                "CAM_WORKAREA_MAXX 0 10", "CAM_WORKAREA_MAXY 0 20"})
            areas += std::string(" ") + key + "\n";
    return "HEADER\n UNIT mm\nENDHEADER\n"
           "SECTION TOOL\n TOOL_DIAM 6\n TOOL_RADI 0\n TOOL_FEED_RATE 500\nENDSECTION\n"
           "SECTION CONDITION\n CAM_AREA_COUNT " +
           std::to_string(areaCount) +
           "\n CAM_TOOL_X 0\n CAM_TOOL_Y 0\n CAM_TOOL_Z 30\n"
           " CAM_CLEARANCE_Z 20\n CUT_Z_PITCH 2\n CUT_PLANE_PITCH 3\n CUT_STOCK 0\n"
           " CUT_XY_RATE 400\n CUT_CONT_RATE 300\n CUT_SLANT_FLAG 1\n CUT_SLANT_ANG 10\n"
           " CUT_SLANT_RATE 200\n" +
           extra + areas + "ENDSECTION\n";
}

struct BoxRun {
    /// `config` becomes the run's Config.iof; `link`, when given, the link file.
    explicit BoxRun(const std::string& name, const std::string& extra = "",
                    const std::vector<std::vector<double>>& box = boxTriangles(4, 4, 5, 3, 8, 0),
                    const std::string& config = "", const std::string& link = "") :
        f(name)
    {
        if (!config.empty())
            writeFile(name + "/Config.iof", config);
        TAVCAMCommon::UseObjectNames("carvona-rough-test-no-block", "carvona-rough-test-no-sem");
        writeFile(name + "/proc.ylk", link.empty() ? boxRunLink(extra) : link);
        writeFile(name + "/part.stl", binaryStl(box));
        engine.SetConfigPath(f.config);
        engine.SetLinkFileName(f.link);
        engine.SetTargetShapeName(f.shape);
        engine.SetClFileName(f.cl);
    }
    RunFiles f;
    InvCamZLScRoughing engine;
};

/// True when every cutting move below the box top keeps a flat D 6 tool 3 mm (less 0.02) clear
/// of the 4 x 4 box at (3, 8) and no move goes below 0; the first offending move is described.
inline ::testing::AssertionResult boxKeptClear(const std::vector<TPMVec3D>& ends)
{
    if (ends.empty())
        return ::testing::AssertionFailure() << "no cutting move";
    for (const TPMVec3D& p : ends) {
        const double dx = std::max({3 - p.x, p.x - 7, 0.0});
        const double dy = std::max({8 - p.y, p.y - 12, 0.0});
        if ((p.z < 5 - 1e-6 && std::hypot(dx, dy) < 3 - 0.02) || p.z < -1e-6)
            return ::testing::AssertionFailure() << "move to " << p.x << " " << p.y << " " << p.z;
    }
    return ::testing::AssertionSuccess();
}

} // namespace enginetest
