// What the 3D viewer needs from the window that hosts it: the rendering context, the buffer swap,
// repaints, mouse capture and the 2D overlay drawing that goes on top of a finished frame. The
// main program's view implements it over its widget; tests implement it over an off-screen context.
#pragma once

#include <cstdint>
#include <string>

/// A window point in client pixels, y growing downwards.
struct TAVPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TAVPoint& a, const TAVPoint& b) { return a.x == b.x && a.y == b.y; }
};

/// The pixel format the viewer asks for: RGBA, double-buffered, drawn to a window.
struct TAVGLPixelFormat {
    int colorBits = 24;
    int depthBits = 32;
    bool doubleBuffer = true;
};

/// The logical font of the overlay text (height and width in pixels, weight 100..900).
struct TAVOverlayFont {
    int height = 28;
    int width = 8;
    int weight = 500;
};

/// One window that shows one viewer. All calls come from the window's GUI thread.
class TAVGLHost {
public:
    virtual ~TAVGLHost() = default;

    /// Creates the window's rendering context with (as near as it can) `format` and makes it
    /// current. False when no context could be made; the viewer then draws nothing.
    [[nodiscard]] virtual bool CreateContext(const TAVGLPixelFormat& format) = 0;
    /// Releases and deletes the rendering context.
    virtual void DestroyContext() = 0;
    /// Shows the finished frame.
    virtual void SwapBuffers() = 0;
    /// Asks for a repaint of the whole window without erasing it first.
    virtual void Invalidate() = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    /// Client size of the desktop in pixels.
    virtual void GetDesktopSize(double& width, double& height) = 0;
    /// True while the application's main window is minimised.
    virtual bool IsMainWindowMinimized() = 0;
    /// A 2D line on the window after the swap (width 1, solid, colour 0x00BBGGRR); it stays until
    /// the next frame.
    virtual void DrawOverlayLine(const TAVPoint& from, const TAVPoint& to, std::uint32_t color) = 0;
    /// 2D text on the window after the swap, transparent background; false when the font could not
    /// be made (nothing is drawn then).
    virtual bool DrawOverlayText(const TAVPoint& at, const std::string& text, const TAVOverlayFont& font,
                                 std::uint32_t color) = 0;
};
