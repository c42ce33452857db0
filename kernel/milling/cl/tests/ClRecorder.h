// A canvas that records what the CL drawing asks of it, and in-memory CL data for the tests.
#pragma once

#include "kernel/milling/cl/PmCld2.h"
#include "kernel/milling/cl/tests/ClBytes.h"
#include "kernel/model/TwCanvas.h"
#include "kernel/values/SpArcCL.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpRBezier.h"

#include <string>
#include <vector>

namespace cltest {

/// Fills a data object's page with the stream, as a loaded file would be.
inline void fill(PmCld2& data, const Bytes& bytes)
{
    const auto w = words(bytes.data);
    data.openCld(0, 0);
    data.allocPage(static_cast<int>(w.size()));
    data.writeCld(static_cast<int>(w.size() * 4), w.data());
}

struct Drawn {
    char kind; ///< 'L' line, 'A' arc, 'B' curve, 'M' marker
    int colour;
    int style;
    SpCoord3 from, to;
};

class Recorder : public TwCanvas {
public:
    using TwCanvas::drawText;
    int setColorIndex(int index, int unused) override
    {
        colours.push_back(index);
        return TwCanvas::setColorIndex(index, unused);
    }
    void beginDraw(int mode) override { paintModes.push_back(mode); }
    void endDraw() override { ++flushes; }
    void setLineStyle(int s) override { style = s; }
    void setDrawMode(int m) override { drawModes.push_back(m); }
    int drawLine(SpLine3* line, int) override
    {
        drawn.push_back({'L', colorIndex(), style, line->start(), line->end()});
        return 0;
    }
    int drawArc(SpArcCL* arc, int) override
    {
        drawn.push_back({'A', colorIndex(), style, arc->startP(), arc->endP()});
        return 0;
    }
    int drawBezier(SpRBezier* curve) override
    {
        Drawn d{'B', colorIndex(), style, {}, {}};
        curve->startPoint(d.from);
        curve->endPoint(d.to);
        drawn.push_back(d);
        return 0;
    }
    int drawText(const SpCoord3& p) override
    {
        drawn.push_back({'M', colorIndex(), style, p, p});
        return 0;
    }
    /// The kinds drawn, in order ("LLAM").
    std::string kinds() const
    {
        std::string s;
        for (const Drawn& d : drawn)
            s += d.kind;
        return s;
    }

    std::vector<Drawn> drawn;
    std::vector<int> colours;
    std::vector<int> paintModes;
    std::vector<int> drawModes;
    int style = 0;
    int flushes = 0;
};

} // namespace cltest
