// An off-screen OpenGL context for tests that compile or call display lists: EGL on Mesa, first
// surfaceless, else with a small pbuffer. Needs no display server. Compatibility profile, so the
// fixed-function calls and display lists of the view are available.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

namespace coretest {

/// Made current on the constructing thread; released and destroyed with the object. When no
/// context can be made, `ok()` is false and `error()` says which step failed.
class EglContext {
public:
    EglContext() { ok_ = create(); }
    ~EglContext()
    {
        if (display_ == EGL_NO_DISPLAY)
            return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT)
            eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE)
            eglDestroySurface(display_, surface_);
        eglTerminate(display_);
    }
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    bool create()
    {
        // Surfaceless Mesa first: no window system and no device file needed.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr)
            display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || eglInitialize(display_, nullptr, nullptr) != EGL_TRUE) {
            display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
            if (display_ == EGL_NO_DISPLAY || eglInitialize(display_, nullptr, nullptr) != EGL_TRUE)
                return fail("eglInitialize");
        }
        if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
            return fail("eglBindAPI(EGL_OPENGL_API)");

        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_DEPTH_SIZE,
                                           16,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (eglChooseConfig(display_, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
            // Surfaceless displays may offer no pbuffer configurations; any GL one will do.
            const EGLint anyGl[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
            if (eglChooseConfig(display_, anyGl, &config, 1, &count) != EGL_TRUE || count < 1)
                return fail("eglChooseConfig");
        }
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
        if (context_ == EGL_NO_CONTEXT)
            return fail("eglCreateContext");
        if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE)
            return true;
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, pbufferAttributes);
        if (surface_ == EGL_NO_SURFACE)
            return fail("eglCreatePbufferSurface");
        if (eglMakeCurrent(display_, surface_, surface_, context_) != EGL_TRUE)
            return fail("eglMakeCurrent");
        return true;
    }

    bool fail(const char* step)
    {
        error_ = std::string(step) + " failed (EGL error 0x" + toHex(eglGetError()) + ")";
        return false;
    }

    static std::string toHex(EGLint value)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        for (int shift = 12; shift >= 0; shift -= 4)
            text += digits[(value >> shift) & 0xF];
        return text;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    bool ok_ = false;
    std::string error_;
};

} // namespace coretest
