// A real cast part nobody here modelled: OpenCASCADE's sample cylinder head (117 694 triangles,
// 216 x 362 x 83 mm), or its cast housing (67 498 triangles, 506 x 500 x 320 mm), as the system's
// model file, and a scan-finishing link file over it as the
// main program writes one for a whole-model scan (ball 6, pitch 0.5, tolerance 0.001, zigzag
// along X, cutting box the model's outline grown by the tool).
#pragma once

#include "core/linkfile/TAVCalcFinishCLCPInfo.h"
#include "core/model/TAVTriModel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline const char* const kCastPartStl = "/usr/share/opencascade/data/stl/head.stl";
inline const char* const kCastHousingStl = "/usr/share/opencascade/data/stl/TR12J_OCC64K.stl";

/// Whether the part's STL file is installed (Debian's occt-misc).
inline bool castPartAvailable(const char* stl = kCastPartStl)
{
    return std::filesystem::exists(stl);
}

/// Writes the part (the STL file `stl`) as a model file, or with `crop` only its triangles that
/// meet the crop box in X and Y; the written model's box into `box` when given.
[[nodiscard]] inline bool writeCastPartModel(const std::string& path, TPMBox3D* box = nullptr,
                                             const TPMBox3D* crop = nullptr, const char* stl = kCastPartStl)
{
    TAVTriModel model;
    if (!model.ReadSTLModel(stl))
        return false;
    if (crop) {
        TAVTriSurface kept;
        for (int s = 0; s < model.GetSurfaceNumber(); ++s)
            for (const TPMTriangle& t : model.GetSurface(s).GetTriangles()) {
                bool meets = true;
                for (int axis = 0; axis < 2 && meets; ++axis) {
                    const auto at = [&](int i) { return axis == 0 ? t.GetVtx(i).x : t.GetVtx(i).y; };
                    const double lo = axis == 0 ? crop->min.x : crop->min.y, hi = axis == 0 ? crop->max.x : crop->max.y;
                    meets = std::max({at(0), at(1), at(2)}) >= lo && std::min({at(0), at(1), at(2)}) <= hi;
                }
                if (meets)
                    kept.AddTriangle(t);
            }
        TAVTriModel cropped;
        cropped.AddTriSurface(std::move(kept));
        model = std::move(cropped);
    }
    if (!model.WriteModel(path.c_str()))
        return false;
    if (box)
        *box = model.GetBox3D();
    return true;
}

/// Scan finishing of `area` (its Z range from above the part down to below it) of the model
/// `model` into `ycl`: ball of diameter 6, pitch 0.5; with `calcType` 0 contours instead. The
/// link file's tolerance is `toleranceMm` (0.001, which the calculation reads as 0.003); the
/// tool's corner radius `cornerMm` (3, the ball).
[[nodiscard]] inline bool writeCastPartScanLinkFile(const std::string& ylk, const std::string& ycl,
                                                    const std::string& model, const TPMBox3D& area, int calcType = 1,
                                                    const PmToolTaper* taper = nullptr, double toleranceMm = 0.001,
                                                    double cornerMm = 3.0)
{
    TAVCalcFinishCLCPInfo record(ylk.c_str());
    record.SetYCLFileName(ycl.c_str());
    record.SetTargetMdlName(model.c_str());
    record.SetToolDia(6.0);
    record.SetToolConerR(cornerMm);
    if (taper)
        record.SetToolTaper(*taper);
    record.SetFeed(800.0f, 0);
    record.SetCutZRate(400.0);
    record.SetRemoveTol(1.5);
    record.SetFromPoint(0.0, 0.0, area.max.z + 20.0);
    record.SetClearanceZ(area.max.z + 8.2);
    record.SetXYPitch(0.5);
    record.SetZPitch(0.5);
    record.SetTol(toleranceMm);
    record.SetCalcType(calcType);
    record.SetCuttingWay(0);
    record.SetDirX(1.0);
    record.SetDirY(0.0);
    record.SetDivideAngle(20.0);
    record.SetAreaType(0);
    record.AddCuttingBox(area);
    record.AddStartEndHeight(1, area.max.z, area.min.z);
    return record.WriteYLK();
}

/// A YCL file's bytes with the text of its date record blanked: the only bytes two runs of the
/// same job may differ in. Empty when the file cannot be read.
inline std::string yclWithoutDate(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = bytes.find("F DATE=");
    if (at != std::string::npos)
        for (std::size_t k = at; k < bytes.size() && bytes[k] != '\0'; ++k)
            bytes[k] = ' ';
    return bytes;
}
