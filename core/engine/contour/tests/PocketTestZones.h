// Zones for the pocket-path tests: contours in the flat convention with their wall flags, and
// parameters of a 6 mm tool.
#pragma once

#include "core/engine/contour/PocketTypes.h"
#include "core/engine/contour/tests/ContourTestShapes.h"

#include <vector>

namespace contour::test {

struct Zone {
    std::vector<int> counts;
    std::vector<int> kinds;
    std::vector<ContElem> elems;
    std::vector<short> wall;

    /// Appends a loop; `open` lists the elements of contour 0 that lie on an open side.
    Zone& add(const Shape& s, const std::vector<int>& open = {})
    {
        counts.push_back(s.n());
        for (int i = 0; i < s.n(); ++i) {
            kinds.push_back(s.kinds[i]);
            elems.push_back(s.elems[i]);
            bool isOpen = false;
            for (int o : open)
                isOpen = isOpen || o == i;
            wall.push_back(isOpen ? 0 : 1);
        }
        return *this;
    }
    ContSet set() { return {static_cast<int>(counts.size()), counts.data(), kinds.data(), elems.data()}; }
};

inline PocketParams SixMillParams()
{
    PocketParams p;
    p.toolDiameter = 6.0;
    p.toolRadius = 3.0;
    p.pitch = 3.0;
    p.zPitch = 1.0;
    p.slantAngleRad = 0.1;
    p.minimumLength = 0.05;
    p.horAppLength = 2.0;
    p.horEscLength = 2.0;
    p.openContourLength = 5.0;
    p.contourAppLength = 3.3;
    p.contourEscLength = 0.6;
    p.transferJudgementLength = 20.0;
    p.approachClearance = 1.0;
    p.minimumApproachClearance = 0.5;
    return p;
}

/// Points of the moves in order (x, y, and the height for ramp moves, else 0).
struct MovePnt {
    double x, y, h;
    int code, tag;
};
inline std::vector<MovePnt> MovePnts(const PathBuffer& b)
{
    std::vector<MovePnt> out;
    std::size_t at = 0;
    for (const MoveRecord& m : b.moves) {
        out.push_back({b.coords[at], b.coords[at + 1], m.code == 10 ? b.coords[at + 2] : 0.0, m.code, m.tag});
        at += MoveWidth(m.code);
    }
    return out;
}

} // namespace contour::test
