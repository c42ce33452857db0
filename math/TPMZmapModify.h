// Cutting maps: a surface turned into what remains after machining it with a tool, and the
// corner-radius offset they are built from.
#pragma once

#include "math/TPMZMap.h"

class TPMTool;

/// Operator on a map's rows (shared, not owned).
class TPMZmapModify : public TPMZMap {
public:
    explicit TPMZmapModify(const TPMZMap& source);
    ~TPMZmapModify() override;

    /// Offset of a corner-radius cutter (flat disc of the inner radius, then the corner ball).
    bool RoundOffset(const TPMTool& tool, TPMZMap& out) const;
    /// The surface the tool leaves when its reference point follows this surface.
    bool Cutting(const TPMTool& tool, TPMZMap& out) const;
    /// The surface left after machining this surface with the tool and allowance t.
    bool AfterCutting(const TPMTool& tool, double t, TPMZMap& out) const;
};
