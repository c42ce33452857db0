// The Z-level roughing link file the roughing tests share: flat or radius D 6 tool, Z pitch 2,
// plane pitch 3, from point at Z 40, clearance 20, one cutting box from `startZ` down to `endZ`,
// `stock` left on the model; a conical tool (a flat tip under a cone) where `taper` is given.
#pragma once

#include "core/linkfile/TAVZLScRoughingCPInfo.h"

#include <string>

[[nodiscard]] inline bool writeRoughingLinkFile(const std::string& ylk, const std::string& ycl,
                                                const std::string& model, double cornerRadius, const TPMBox3D& box,
                                                double startZ, double endZ, double stock = 0.0,
                                                const PmToolTaper* taper = nullptr)
{
    TAVZLScRoughingCPInfo record(ylk.c_str());
    record.SetYCLFileName(ycl.c_str());
    record.SetTargetMdlName(model.c_str());
    record.SetToolDia(6.0);
    record.SetToolConerR(cornerRadius);
    if (taper)
        record.SetToolTaper(*taper);
    record.SetFeed(600.0f, 0);
    record.SetAppFeed(300.0f);
    record.SetCutXYRate(500.0);
    record.SetCutSlantRate(200.0);
    record.SetFromPoint(0.0, 0.0, 40.0);
    record.SetClearanceZ(20.0);
    record.SetXYPitch(3.0);
    record.SetZPitch(2.0);
    record.SetMgn(stock);
    record.AddCuttingBox(box);
    record.AddStartEndHeight(startZ, endZ);
    return record.WriteYLK();
}
