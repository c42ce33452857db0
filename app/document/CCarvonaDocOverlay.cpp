// The guides pages draw into the view: overlays compiled into the callers' display lists, and
// the two pick aids drawn in every frame.
#include "app/document/CCarvonaDoc.h"

#include "math/TPMBasePlane.h"
#include "math/TPMCircle.h"
#include "math/TPMPntsLine.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace {

constexpr double kTwoPi = 6.283185307179586;

void colour3(const std::uint8_t c[3])
{
    glColor3d(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
}

void strip(const TPMPntsLine& line, double width, const std::uint8_t c[3])
{
    glLineWidth(static_cast<float>(width));
    glBegin(GL_LINE_STRIP);
    colour3(c);
    for (int i = 0; i < line.GetSize(); ++i) {
        const TPMVec3D& p = line.GetPoint(i);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    glLineWidth(1.0f);
}

std::uint32_t packed(const std::uint8_t c[3])
{
    return static_cast<std::uint32_t>(c[0]) | (static_cast<std::uint32_t>(c[1]) << 8) |
           (static_cast<std::uint32_t>(c[2]) << 16);
}

TPMBox3D boundsOf(const TPMPntsLine& line)
{
    TPMBox3D box;
    box.Initalize();
    if (line.GetSize() > 0)
        box.Merge(line.GetMinMax());
    return box;
}

/// The crossings, with the plane through the origin facing the viewer, of the lines of sight
/// through two window points: (a) and (b), both given as window x, y.
bool sightCrossings(double ax, double ay, double bx, double by, TPMVec3D& a, TPMVec3D& b)
{
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const TPMBasePlane plane(TPMVec3D(modelview[2], modelview[6], modelview[10]), TPMVec3D(0.0, 0.0, 0.0));
    const auto crossing = [&](double x, double y, TPMVec3D& out) {
        double n[3];
        double f[3];
        if (gluUnProject(x, y, 0.0, modelview, projection, viewport, &n[0], &n[1], &n[2]) != GL_TRUE ||
            gluUnProject(x, y, 1.0, modelview, projection, viewport, &f[0], &f[1], &f[2]) != GL_TRUE)
            return false;
        return plane.GetCrossPointByLine(TPMVec3D(n[0], n[1], n[2]), TPMVec3D(f[0], f[1], f[2]), out);
    };
    return crossing(ax, ay, a) && crossing(bx, by, b);
}

void viewportSize(int& w, int& h)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    w = viewport[2];
    h = viewport[3];
}

} // namespace

void CCarvonaDoc::addOverlay(DocOverlay overlay, const std::function<void()>& compile, bool redraw)
{
    WithViewContext([&] {
        glNewList(overlay.listId, GL_COMPILE);
        compile();
        glEndList();
    });
    m_Overlays.push_back(overlay);
    if (redraw)
        UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::AddOverlayPolyline(std::uint32_t listId, const TPMPntsLine& line, const std::uint8_t color[3],
                                     double width, bool redraw)
{
    DocOverlay overlay;
    overlay.kind = 0;
    overlay.listId = listId;
    overlay.color = packed(color);
    overlay.width = width;
    overlay.box = boundsOf(line);
    addOverlay(
        overlay, [&] { strip(line, width, color); }, redraw);
}

void CCarvonaDoc::AddOverlayPolylines(std::uint32_t listId, const std::vector<TPMPntsLine>& lines,
                                      const std::uint8_t color[3], double width, bool redraw)
{
    DocOverlay overlay;
    overlay.kind = 1;
    overlay.listId = listId;
    overlay.color = packed(color);
    overlay.width = width;
    overlay.box.Initalize();
    for (const TPMPntsLine& line : lines) {
        if (line.GetSize() > 0)
            overlay.box.Merge(line.GetMinMax());
    }
    addOverlay(
        overlay,
        [&] {
            for (const TPMPntsLine& line : lines)
                strip(line, width, color);
        },
        redraw);
}

void CCarvonaDoc::AddOverlayCircles(std::uint32_t listId, const TPMVec3D& centre, double radius, double tolerance,
                                    double width, const TPMTrsf& first, const TPMTrsf& second,
                                    const std::uint8_t color[4], bool redraw)
{
    TPMCircle circle(centre, radius, TPMVec3D(0.0, 0.0, 1.0), /*ccw=*/true);
    circle.SetArc(0.0, kTwoPi, /*clockwise=*/false);
    TPMPntsLine line;
    circle.GetPolyLine(tolerance, line);
    line.Transform(first);
    line.Transform(second);
    DocOverlay overlay;
    overlay.kind = 2;
    overlay.listId = listId;
    overlay.color = static_cast<std::uint32_t>(color[0]) | (static_cast<std::uint32_t>(color[1]) << 8) |
                    (static_cast<std::uint32_t>(color[2]) << 16) | (static_cast<std::uint32_t>(color[3]) << 24);
    overlay.factor = 1.0;
    overlay.width = width;
    overlay.box = boundsOf(line);
    addOverlay(
        overlay, [&] { strip(line, width, color); }, redraw);
}

void CCarvonaDoc::AddOverlayPoint(std::uint32_t listId, const double point[3], float size, const std::uint8_t color[3],
                                  bool redraw)
{
    DocOverlay overlay;
    overlay.kind = 3;
    overlay.listId = listId;
    overlay.box.Initalize();
    overlay.box.Merge(TPMVec3D(point[0], point[1], point[2]));
    addOverlay(
        overlay,
        [&] {
            glPointSize(size);
            glBegin(GL_POINTS);
            colour3(color);
            glVertex3d(point[0], point[1], point[2]);
            glEnd();
            glPointSize(1.0f);
        },
        redraw);
}

void CCarvonaDoc::RemoveOverlay(std::uint32_t listId, bool redraw)
{
    const auto found = std::find_if(m_Overlays.begin(), m_Overlays.end(),
                                    [&](const DocOverlay& overlay) { return overlay.listId == listId; });
    if (found == m_Overlays.end())
        return;
    WithViewContext([&] { glDeleteLists(listId, 1); });
    m_Overlays.erase(found);
    if (redraw)
        UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::RemoveAllOverlays(bool redraw)
{
    if (!m_Overlays.empty()) {
        WithViewContext([&] {
            for (const DocOverlay& overlay : m_Overlays) {
                // Names with the top bit set are not ours to delete.
                if (static_cast<std::int32_t>(overlay.listId) >= 0)
                    glDeleteLists(overlay.listId, 1);
            }
        });
    }
    if (redraw)
        UpdateAllViews(kHintRedraw);
    m_Overlays.clear();
}

bool CCarvonaDoc::GetOverlay(int index, DocOverlay& overlay) const
{
    if (m_Overlays.empty() || index < 0 || index >= static_cast<int>(m_Overlays.size()))
        return false;
    overlay = m_Overlays[static_cast<std::size_t>(index)];
    return true;
}

void CCarvonaDoc::SetPickLineA(const double p1[3], const double p2[3], std::uint32_t color)
{
    m_PickLineA = DocPickLine{TPMVec3D(p1[0], p1[1], p1[2]), TPMVec3D(p2[0], p2[1], p2[2]), color, true};
    UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::SetPickLineB(const double p1[3], const double p2[3], std::uint32_t color)
{
    m_PickLineB = DocPickLine{TPMVec3D(p1[0], p1[1], p1[2]), TPMVec3D(p2[0], p2[1], p2[2]), color, true};
    UpdateAllViews(kHintRedraw);
}

void CCarvonaDoc::DrawPickLineA() const
{
    if (!m_PickLineA.shown)
        return;
    int w = 0;
    int h = 0;
    viewportSize(w, h);
    TPMVec3D left;
    TPMVec3D right;
    if (!sightCrossings(0, h / 2, w, h / 2, left, right))
        return;
    const TPMVec3D& p1 = m_PickLineA.p1;
    const TPMVec3D& p2 = m_PickLineA.p2;
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2.0f);
    glLineStipple(5, 0xAAAA);
    glEnable(GL_LINE_STIPPLE);
    const std::uint32_t c = m_PickLineA.color;
    glColor3d((c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    glBegin(GL_LINES);
    glVertex3d(left.x - 10.0, p1.y, p1.z);
    glVertex3d(p1.x, p1.y, p1.z);
    glVertex3d(p2.x, p1.y, p1.z);
    glVertex3d(right.x + 10.0, p1.y, p1.z);
    glVertex3d(right.x + 10.0, p2.y, p2.z);
    glVertex3d(p2.x, p2.y, p2.z);
    glVertex3d(p1.x, p2.y, p2.z);
    glVertex3d(left.x - 10.0, p2.y, p2.z);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLineWidth(1.0f);
    glPopMatrix();
}

void CCarvonaDoc::DrawPickLineB() const
{
    if (!m_PickLineB.shown)
        return;
    int w = 0;
    int h = 0;
    viewportSize(w, h);
    TPMVec3D bottom;
    TPMVec3D top;
    if (!sightCrossings(w / 2, 0, w / 2, h, bottom, top))
        return;
    const TPMVec3D& p1 = m_PickLineB.p1;
    const TPMVec3D& p2 = m_PickLineB.p2;
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2.0f);
    glColor3d(1.0, 0.0, 0.0);
    glBegin(GL_LINE_STRIP);
    glVertex3d(p1.x, p1.y, bottom.z - 10.0);
    glVertex3d(p1.x, p1.y, top.z + 10.0);
    glEnd();
    glColor3d(0.0, 0.0, 1.0);
    glBegin(GL_LINE_STRIP);
    glVertex3d(p2.x, p2.y, top.z + 10.0);
    glVertex3d(p2.x, p2.y, bottom.z - 10.0);
    glEnd();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLineWidth(1.0f);
    glPopMatrix();
}
