// EGL set-up of the off-screen Z-map surface.
#include "core/engine/IofGlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace {

EGLDisplay openDisplay()
{
    EGLDisplay dpy = EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The entry point is looked up at run time because it belongs to an EGL extension; without it
    // dpy stays EGL_NO_DISPLAY and the default display below is tried.
    if (getPlatformDisplay)
        dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (dpy != EGL_NO_DISPLAY && eglInitialize(dpy, &major, &minor))
        return dpy;
    dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (dpy != EGL_NO_DISPLAY && eglInitialize(dpy, &major, &minor))
        return dpy;
    return EGL_NO_DISPLAY;
}

bool chooseConfig(EGLDisplay dpy, EGLConfig& config)
{
    const EGLint attrs[] = {EGL_SURFACE_TYPE,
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
                            24,
                            EGL_NONE};
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be checked before
    // config is used.
    return eglChooseConfig(dpy, attrs, &config, 1, &count) && count > 0;
}

} // namespace

IofGlContext::IofGlContext(int width, int height)
{
    EGLDisplay dpy = openDisplay();
    if (dpy == EGL_NO_DISPLAY)
        return;
    // Each handle is stored as soon as it exists, so the destructor can release a context that got
    // only part of the way. Until a later step sets it, m_nStatus keeps its initial -5.
    m_display = dpy;
    EGLConfig config;
    if (!eglBindAPI(EGL_OPENGL_API) || !chooseConfig(dpy, config))
        return;
    const EGLint pbuf[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(dpy, config, pbuf);
    if (surface == EGL_NO_SURFACE)
        return;
    m_surface = surface;
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, nullptr);
    if (ctx == EGL_NO_CONTEXT) {
        m_nStatus = -6;
        return;
    }
    m_context = ctx;
    if (!eglMakeCurrent(dpy, surface, surface, ctx)) {
        m_nStatus = -7;
        return;
    }
    m_nStatus = 0;
}

IofGlContext::~IofGlContext()
{
    if (!m_display)
        return;
    EGLDisplay dpy = static_cast<EGLDisplay>(m_display);
    // Unbinding comes first because EGL puts off destroying a context or surface while it is
    // current. The display is not terminated: EGL returns the same handle for the same native
    // display, so other contexts on it would go too.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context)
        eglDestroyContext(dpy, static_cast<EGLContext>(m_context));
    if (m_surface)
        eglDestroySurface(dpy, static_cast<EGLSurface>(m_surface));
    eglReleaseThread();
}

bool IofGlContext::Available()
{
    // The probe goes through the full set-up and is destroyed on return, which leaves the calling
    // thread with no current context.
    IofGlContext probe(4, 4);
    return probe.IsValid();
}
