// Mouse manipulation of the 3D view: trackball rotation, drag zoom, pan, zoom window, click zoom
// and the wheel. Everything here is camera arithmetic; the next frame shows the result.
#include "core/view/TAVOpenGL.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
// `m_ViewScale` acts as half the viewport height in eye units: the pan code takes 2 *
// `m_ViewScale` / height as the size of a pixel. Multiplying by the step therefore zooms out, and
// dividing zooms in.
constexpr float kZoomStep = 1.1f;
// Pan corrections that keep the point under the cursor nearly in place after a 1.1 step.
constexpr float kZoomInCorrection = 1.1055f;
// Pan first moves by half the cursor offset at the old scale, then back by half at the new scale
// times this factor. With offset d and old scale S, zooming out changes pan by (1 - 1.1 * 1.0945)
// * d * S / h = -0.204 * d * S / h, where holding the point exactly needs -0.2. Zooming in gives
// 0.178 against 0.182.
constexpr float kZoomOutCorrection = 1.0945f;
// Keeps drag and window zooms above zero. Zooming multiplies or divides the current scale, so a
// scale of 0 could never grow again.
constexpr float kMinViewScale = 0.05f;
constexpr double kMinZoomWidth = 1e-6;
// Compared with `m_ZoomScaleWidth`, not with `m_ViewScale`; beyond it the wheel no longer zooms
// out.
constexpr double kMaxWheelZoomWidth = 35.0;
constexpr unsigned kRightButtonOnly = 2;

TPMVec3D toVec(const float v[3])
{
    return {v[0], v[1], v[2]};
}

} // namespace

// Puts the point on a sphere around the viewport centre, with y turned upwards. The result has the
// sphere's radius as its length, except for the unit fallback (0, 0, 1) when both spheres are too
// small. In an 800 x 600 viewport the radius is 1000: the centre gives (0, 0, 1000), and the top
// left corner gives (-400, 300, 866).
void TAVOpenGL::PtTo3DVec(const TAVPoint& point, float out[3]) const
{
    const double w = m_ViewportWidth;
    const double h = m_ViewportHeight;
    const double dx = point.x - 0.5 * w;
    const double dy = 0.5 * h - point.y;
    const double d2 = dx * dx + dy * dy;
    double z = 0.0;
    // A sphere as large as the viewport diagonal holds every viewport point; the desktop
    // diagonal serves points outside the window while the mouse is captured.
    if (w * w + h * h - d2 >= 0.0) {
        z = std::sqrt(w * w + h * h - d2);
    } else if (m_DesktopWidth * m_DesktopWidth + m_DesktopHeight * m_DesktopHeight - d2 >= 0.0) {
        z = std::sqrt(m_DesktopWidth * m_DesktopWidth + m_DesktopHeight * m_DesktopHeight - d2);
    } else {
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = 1.0f;
        return;
    }
    out[0] = static_cast<float>(dx);
    out[1] = static_cast<float>(dy);
    out[2] = static_cast<float>(z);
}

// Turns one mouse move into `m_RotAxis` and `m_RotAngle`. `m_LastPoint` must still hold the
// previous position here, so the caller updates it afterwards.
void TAVOpenGL::ControlRotate(const TAVPoint& point, unsigned flags)
{
    float cur[3];
    PtTo3DVec(point, cur);
    // Copied before the loop below overwrites `m_TrackPrev` with the new vector.
    const TPMVec3D old = toVec(m_TrackPrev);
    for (int i = 0; i < 3; ++i) {
        m_TrackCur[i] = cur[i];
        m_TrackPrev[i] = cur[i];
    }
    // Columns 0 and 2 of the frame's modelview matrix: the model X and Z axes in eye space.
    const double* m = m_FrameModelview;
    const TPMVec3D modelX(m[0], m[1], m[2]);
    const TPMVec3D modelZ(m[8], m[9], m[10]);
    const int dX = point.x - m_LastPoint.x;
    const int dY = point.y - m_LastPoint.y;
    TPMVec3D axis;
    double angle = 0.0;
    // A top view tilts about the model X axis by vertical movement alone, whichever button is
    // held.
    if (m_ViewType == VXR_VIEW_TOP) {
        axis = modelX.UnitVec();
        // The direction goes into the axis, so the angle stays non-negative.
        if (dY < 0)
            axis = -axis;
        // A 6 pixel move in a 600 pixel high viewport is 0.9 degrees, or 0.0157 radians, and is
        // stored as 1.57.
        angle = (std::abs(dY) * 90.0 / m_ViewportHeight) * kPi / 180.0 * 100.0;
    } else if (m_ViewType == VXR_VIEW_FRONT || m_ViewType == VXR_VIEW_RIGHT || flags == kRightButtonOnly) {
        axis = modelZ.UnitVec();
        if (dX < 0)
            axis = -axis;
        angle = (std::abs(dX) * 90.0 / m_ViewportWidth) * kPi / 180.0 * 100.0;
    } else {
        const TPMVec3D now = toVec(cur);
        // Perpendicular to both trackball vectors and not normalised, unlike the axes of the other
        // two branches.
        axis = old.Cross(now);
        angle = 4.0 * old.GetBetweenAng(now);
    }
    m_RotAxis[0] = static_cast<float>(axis.x);
    m_RotAxis[1] = static_cast<float>(axis.y);
    m_RotAxis[2] = static_cast<float>(axis.z);
    m_RotAngle = static_cast<float>(angle);
}

// Sets both drag anchors: `m_LastPoint` for pixel differences and `m_TrackPrev` for the trackball.
// The mouse is captured so that a drag can go on outside the window.
void TAVOpenGL::OnLButtonDown(TAVGLHost* window, unsigned /*flags*/, TAVPoint point)
{
    m_IsButtonDown = true;
    m_LastPoint = point;
    PtTo3DVec(point, m_TrackPrev);
    m_IsRotating = true;
    m_IsLButtonDown = true;
    if (m_ManipulMode == VXR_MANIPUL_ZOOMRECT)
        m_RubberStart = m_RubberEnd = point;
    if (m_IsDrawRubber) {
        m_IsRubberShown = true;
        m_RubberStart = m_RubberEnd = point;
    }
    if (window != nullptr)
        window->CaptureMouse();
}

void TAVOpenGL::OnRButtonDown(TAVGLHost* window, unsigned /*flags*/, TAVPoint point)
{
    m_LastPoint = point;
    m_IsButtonDown = true;
    PtTo3DVec(point, m_TrackPrev);
    m_IsRotating = true;
    m_IsRubberShown = false;
    m_IsRButtonDown = true;
    if (window != nullptr)
        window->CaptureMouse();
}

void TAVOpenGL::OnMouseMove(TAVGLHost* window, unsigned flags, TAVPoint point)
{
    // Stored before any early return, because the wheel zooms about this position even when no
    // button was down during the move.
    m_CurPoint = point;
    if (m_IsDrawRocate) {
        m_IsOutSide = false;
        if (window != nullptr)
            window->Invalidate();
    }
    // Without flags this is plain hovering. A right drag acts in rotate mode only; in zoom window
    // mode the right button does its work on release.
    if (flags == 0 || (m_IsRButtonDown && m_ManipulMode != VXR_MANIPUL_ROTATE))
        return;
    if (m_IsNonMove) {
        m_LastManipulMode = m_ManipulMode;
        return;
    }
    const float h = static_cast<float>(m_ViewportHeight);
    switch (m_ManipulMode) {
    case VXR_MANIPUL_ROTATE:
        if (m_LastManipulMode != VXR_MANIPUL_ROTATE)
            PtTo3DVec(point, m_TrackPrev); // a fresh anchor after a mode switch
        ControlRotate(point, flags);
        m_LastPoint = point;
        break;
    case VXR_MANIPUL_ZOOM: {
        const int dY = point.y - m_LastPoint.y;
        m_LastPoint = point;
        // Dragging down zooms out: 20 pixels in a height of 600 multiply the scale by 1.1. An
        // upward move of more than a third of the height makes the factor negative, which the
        // lower limit below catches.
        m_ViewScale = m_ViewScale * (1.0f + 3.0f * dY / h);
        if (m_ViewScale < kMinViewScale)
            m_ViewScale = kMinViewScale;
        break;
    }
    case VXR_MANIPUL_PAN:
        // Pan is the view centre, so it moves against the drag. At scale 100 and height 600,
        // dragging 30 pixels right lowers `m_PanX` by 10. The height converts both axes, and Y has
        // the opposite sign because window y grows downwards.
        m_PanX += (m_LastPoint.x - point.x) * m_ViewScale / h * 2.0f;
        m_PanY -= (m_LastPoint.y - point.y) * m_ViewScale / h * 2.0f;
        m_LastPoint = point;
        m_IsRubberShown = false;
        break;
    case VXR_MANIPUL_ZOOMRECT:
        m_RubberEnd = point;
        break;
    case VXR_MANIPUL_NONE:
        break;
    }
    if (m_IsDrawRubber)
        m_RubberEnd = point;
    m_IsOutSide = true;
    if (window != nullptr)
        window->Invalidate();
    m_LastManipulMode = m_ManipulMode;
}

// Finishes a zoom window or click zoom; in other modes it just ends the drag and repaints.
void TAVOpenGL::OnLButtonUp(TAVGLHost* window, unsigned /*flags*/, TAVPoint point)
{
    const int w = m_ViewportWidth;
    const int hInt = m_ViewportHeight;
    const float h = static_cast<float>(hInt);
    m_IsButtonDown = false;
    if (m_ManipulMode == VXR_MANIPUL_ZOOMRECT && m_IsDrawRubber) {
        if (m_ZoomScaleWidth >= kMinZoomWidth) {
            // m_LastPoint is still the press point in this mode.
            const int sx = m_LastPoint.x - point.x;
            const int sy = m_LastPoint.y - point.y;
            if (sx == 0 || sy == 0) {
                // A click (or a drag along one axis): zoom in one step about the point.
                m_LastPoint = point;
                m_IsZoomCorrection = true;
                m_PanX += ((point.x - w / 2) / 2) * m_ViewScale / h * 2.0f;
                m_PanY -= ((point.y - hInt / 2) / 2) * m_ViewScale / h * 2.0f;
                m_ViewScale = m_ViewScale / kZoomStep;
            } else {
                const TAVPoint c{(m_LastPoint.x + point.x) / 2, (m_LastPoint.y + point.y) / 2};
                m_LastPoint = c;
                // The full offset is used here, unlike the click's half, so the window's centre
                // becomes the view centre and no later correction is needed.
                m_PanX += (c.x - w / 2) * m_ViewScale / h * 2.0f;
                m_PanY -= (c.y - hInt / 2) * m_ViewScale / h * 2.0f;
                // The window's tighter side decides the zoom factor.
                const double r = (w / sx < hInt / sy) ? static_cast<double>(hInt) / sy : static_cast<double>(w) / sx;
                // The sides carry the sign of the drag direction; the absolute value keeps the
                // scale positive.
                m_ViewScale = static_cast<float>(m_ViewScale / std::fabs(r));
                if (m_ViewScale < kMinViewScale)
                    m_ViewScale = kMinViewScale;
            }
        }
        m_IsRubberShown = false;
    }
    m_IsRotating = false;
    m_IsLButtonDown = false;
    if (window != nullptr)
        window->ReleaseMouse();
    // Second half of the click zoom. It has to follow the scale change, since it moves pan back at
    // the new scale.
    if (m_IsZoomCorrection) {
        m_IsZoomCorrection = false;
        m_PanX -= ((m_LastPoint.x - w / 2) / 2) * (m_ViewScale / kZoomInCorrection) / h * 2.0f;
        m_PanY += ((m_LastPoint.y - hInt / 2) / 2) * (m_ViewScale / kZoomInCorrection) / h * 2.0f;
    }
    if (window != nullptr)
        window->Invalidate();
}

// In zoom window mode a right release zooms out one step about the release point, even after a
// drag.
void TAVOpenGL::OnRButtonUp(TAVGLHost* window, unsigned /*flags*/, TAVPoint point)
{
    const int w = m_ViewportWidth;
    const int hInt = m_ViewportHeight;
    const float h = static_cast<float>(hInt);
    m_IsButtonDown = false;
    if (m_ManipulMode == VXR_MANIPUL_ZOOMRECT) {
        m_LastPoint = point;
        m_IsZoomCorrection = true;
        m_PanX += ((point.x - w / 2) / 2) * m_ViewScale / h * 2.0f;
        m_PanY -= ((point.y - hInt / 2) / 2) * m_ViewScale / h * 2.0f;
        m_ViewScale = m_ViewScale * kZoomStep;
    }
    m_IsRotating = false;
    m_ZoomScaleWidth = 1.0;
    m_IsRubberShown = false;
    m_IsRButtonDown = false;
    if (window != nullptr)
        window->ReleaseMouse();
    if (m_IsZoomCorrection) {
        m_IsZoomCorrection = false;
        m_PanX -= ((m_LastPoint.x - w / 2) / 2) * m_ViewScale * kZoomOutCorrection / h * 2.0f;
        m_PanY += ((m_LastPoint.y - hInt / 2) / 2) * m_ViewScale * kZoomOutCorrection / h * 2.0f;
    }
    if (window != nullptr)
        window->Invalidate();
}

int TAVOpenGL::OnMouseWheel(TAVGLHost* window, unsigned /*flags*/, short delta, TAVPoint /*point*/)
{
    // Each limit blocks one direction, so the wheel can still turn back from it. The size of
    // `delta` is ignored; zero counts as zooming out.
    if ((delta >= 0 && m_ZoomScaleWidth > kMaxWheelZoomWidth) || (delta < 0 && m_ZoomScaleWidth < kMinZoomWidth))
        return 1;
    const int w = m_ViewportWidth;
    const int hInt = m_ViewportHeight;
    const float h = static_cast<float>(hInt);
    m_IsOutSide = true;
    if (window != nullptr)
        window->CaptureMouse();
    // The last mouse move's position, not the message's point.
    const int cx = (m_CurPoint.x - w / 2) / 2;
    const int cy = (m_CurPoint.y - hInt / 2) / 2;
    m_PanX += cx * m_ViewScale / h * 2.0f;
    m_PanY -= cy * m_ViewScale / h * 2.0f;
    if (delta >= 0)
        m_ViewScale = m_ViewScale * kZoomStep;
    else
        m_ViewScale = m_ViewScale / kZoomStep;
    if (window != nullptr)
        window->ReleaseMouse();
    if (delta >= 0) {
        m_PanX -= cx * m_ViewScale * kZoomOutCorrection / h * 2.0f;
        m_PanY += cy * m_ViewScale * kZoomOutCorrection / h * 2.0f;
    } else {
        m_PanX -= cx * (m_ViewScale / kZoomInCorrection) / h * 2.0f;
        m_PanY += cy * (m_ViewScale / kZoomInCorrection) / h * 2.0f;
    }
    if (window != nullptr)
        window->Invalidate();
    return 1;
}

// Moves the drag anchors up to the latest recorded positions, so that the next rotation is
// measured from there instead of from an older anchor.
void TAVOpenGL::ResetRotateVec()
{
    for (int i = 0; i < 3; ++i)
        m_TrackPrev[i] = m_TrackCur[i];
    m_LastPoint = m_CurPoint;
}

bool TAVOpenGL::IsOutSide(const TAVPoint& point) const
{
    const int w = m_ViewportWidth;
    const int h = m_ViewportHeight;
    // The border counts as outside: with a width of 800, x from 6 to 794 is inside. A viewport of
    // 11 pixels or less in either direction has no inside at all.
    return !(5 < point.x && point.x < w - 5 && 5 < point.y && point.y < h - 5);
}
