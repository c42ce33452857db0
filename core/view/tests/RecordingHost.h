// A window stand-in for the viewer's camera tests: it makes no context and counts what the viewer
// asks of it.
#pragma once

#include "core/view/TAVGLHost.h"

#include <vector>

namespace viewtest {

class RecordingHost : public TAVGLHost {
public:
    bool CreateContext(const TAVGLPixelFormat&) override { return false; }
    void DestroyContext() override { }
    void SwapBuffers() override { }
    void Invalidate() override { ++invalidations; }
    void CaptureMouse() override { ++captures; }
    void ReleaseMouse() override { ++releases; }
    void GetDesktopSize(double& width, double& height) override
    {
        width = 1920.0;
        height = 1080.0;
    }
    bool IsMainWindowMinimized() override { return minimized; }
    void DrawOverlayLine(const TAVPoint& from, const TAVPoint& to, std::uint32_t) override
    {
        lines.push_back({from, to});
    }
    bool DrawOverlayText(const TAVPoint&, const std::string&, const TAVOverlayFont&, std::uint32_t) override
    {
        return true;
    }

    struct Line {
        TAVPoint from;
        TAVPoint to;
    };
    int invalidations = 0;
    int captures = 0;
    int releases = 0;
    bool minimized = false;
    std::vector<Line> lines;
};

} // namespace viewtest
