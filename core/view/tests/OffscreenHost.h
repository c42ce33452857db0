// A window stand-in for frame tests: an off-screen EGL context rendering into a framebuffer
// object of a fixed size, with pixel read-back. "Swapping" finishes the frame.
#pragma once

#include "core/tests/EglContext.h"
#include "core/view/TAVGLHost.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <memory>
#include <vector>

namespace viewtest {

// Creates an EGL context, builds a framebuffer with one RGBA8 colour and one 24-bit depth
// renderbuffer, and leaves it bound so that drawing and read-back both use it. CreateContext must
// return true before pixel() or frame() is called, because they read from the current context and
// its bound framebuffer without checking. The size is fixed at construction, and both readers turn
// OpenGL's bottom-up rows into top-down ones. Window services such as mouse capture, redraw
// requests and overlays do nothing here.
class OffscreenHost : public TAVGLHost {
public:
    OffscreenHost(int width, int height) : width_(width), height_(height) { }
    // Inside a destructor the virtual call resolves to this class's DestroyContext. Calling it
    // after an earlier DestroyContext is harmless, since resetting an empty pointer does nothing.
    ~OffscreenHost() override { DestroyContext(); }

    bool CreateContext(const TAVGLPixelFormat&) override
    {
        // The context has to exist first, because every later step in this method works on it.
        context_ = std::make_unique<coretest::EglContext>();
        if (!context_->ok())
            return false;
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
        renderbufferStorage =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
        framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
        checkStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
        // A non-null pointer does not prove that the driver supports the call, so the completeness
        // check below is still needed. On this return context_ stays set, and error() gives the
        // context's text, not "no context".
        if (!genFramebuffers || !bindFramebuffer || !genRenderbuffers || !bindRenderbuffer || !renderbufferStorage ||
            !framebufferRenderbuffer || !checkStatus)
            return false;
        // The names can stay local because the readers rely on the binding made here, not on the
        // object names.
        GLuint fbo = 0;
        GLuint buffers[2] = {};
        genFramebuffers(1, &fbo);
        bindFramebuffer(GL_FRAMEBUFFER, fbo);
        genRenderbuffers(2, buffers);
        bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        // Depth gets the same size as colour, so depth testing covers the whole frame.
        renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        if (checkStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        // Both settings belong to the framebuffer bound above, so they must come after
        // bindFramebuffer.
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return true;
    }
    void DestroyContext() override { context_.reset(); }
    void SwapBuffers() override
    {
        // There is no second buffer to show. glFinish waits until all issued drawing is complete,
        // and only then is the frame counted.
        glFinish();
        ++swaps;
    }
    void Invalidate() override { }
    void CaptureMouse() override { }
    void ReleaseMouse() override { }
    void GetDesktopSize(double& width, double& height) override
    {
        width = 1920.0;
        height = 1080.0;
    }
    bool IsMainWindowMinimized() override { return false; }
    // Overlay lines and text leave the framebuffer untouched, so they do not show up in pixel() or
    // frame().
    void DrawOverlayLine(const TAVPoint&, const TAVPoint&, std::uint32_t) override { }
    bool DrawOverlayText(const TAVPoint&, const std::string&, const TAVOverlayFont&, std::uint32_t) override
    {
        return true;
    }

    [[nodiscard]] std::string error() const { return context_ ? context_->error() : "no context"; }
    int width() const { return width_; }
    int height() const { return height_; }

    /// RGB of the pixel at (x, y), y counted from the top edge.
    std::array<int, 3> pixel(int x, int y) const
    {
        GLubyte rgba[4] = {};
        // OpenGL counts rows from the bottom, so in a frame 600 high y = 0 reads row 599.
        glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    /// The whole frame as RGB rows, top row first.
    std::vector<unsigned char> frame() const
    {
        // The cast comes first so that the whole product is computed in std::size_t, not in int.
        std::vector<unsigned char> rgba(static_cast<std::size_t>(width_) * height_ * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<unsigned char> rgb(static_cast<std::size_t>(width_) * height_ * 3);
        // Flips the rows and drops alpha: with a height of 600, output row 0 is read from row 599,
        // and each step of 4 source bytes becomes 3.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                for (int c = 0; c < 3; ++c)
                    rgb[(static_cast<std::size_t>(y) * width_ + x) * 3 + c] =
                        rgba[(static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4 + c];
        return rgb;
    }

    int swaps = 0;

private:
    int width_;
    int height_;
    std::unique_ptr<coretest::EglContext> context_;
    // These stay null until CreateContext looks them up.
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkStatus = nullptr;
};

} // namespace viewtest
