// Height maps of a tool's reference point over a surface: for every node, the height the point
// must keep so that the tip, the shank steps or the holder steps stay clear of the surface.
#pragma once

class TPMTool;
class TPMZMap;

/// Tool maps. The reference point is `GetToolTipLength` above the tool's lowest point; `offset`
/// is an allowance that keeps the tool that far from the surface. The source map is translated
/// while the maps are built and restored (up to float rounding) before returning.
class TPMToolMap {
public:
    TPMToolMap() = default;
    TPMToolMap& operator=(const TPMToolMap&) { return *this; }

    /// Map of the tip alone. A ball raises `out` from its current content (fill it first).
    static bool MakeToolTipMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset);
    /// Map of the shank steps; true and `out` untouched without shank steps.
    static bool MakeToolShankMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset);
    /// Map of the holder steps; true and `out` untouched without holder steps.
    static bool MakeToolHolderMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset);
    /// Shank, then holder.
    static bool MakeToolMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset);
    /// `MakeToolMap` merged with the tip map.
    static bool MakeAllToolMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset);
};
