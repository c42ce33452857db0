// An off-screen OpenGL context through EGL (Mesa's surfaceless platform, else the default
// display) with a pbuffer of the frame's size and a depth buffer: the drawing surface of type-0
// Z-maps. Current on the creating thread for its lifetime.
#pragma once

#include <string>

class IofGlContext {
public:
    /// Makes a context with a width x height pbuffer current; check `IsValid`.
    IofGlContext(int width, int height);
    ~IofGlContext();

    IofGlContext(const IofGlContext&) = delete;
    IofGlContext& operator=(const IofGlContext&) = delete;

    /// 0 made and current; -5 no display or surface; -6 no context; -7 not made current.
    int Status() const { return m_nStatus; }
    bool IsValid() const { return m_nStatus == 0; }

    /// Whether an EGL display with an OpenGL pbuffer configuration can be made here.
    static bool Available();

private:
    void* m_display = nullptr;
    void* m_surface = nullptr;
    void* m_context = nullptr;
    int m_nStatus = -5;
};
