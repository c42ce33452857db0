// The 3D view: camera arithmetic, frame set-up and finish, text, grid and colour cycle. The mouse
// handlers are in TAVOpenGLMouse.cpp.
#include "core/view/TAVOpenGL.h"

#include "core/view/TAVBitmapFont.h"
#include "core/model/TAVOpenGLAPI.h"
#include "math/TPMBasePlane.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Preset view matrices, column-major as glMultMatrixf takes them.
constexpr float kTopMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Read as columns, this maps X to eye x, Z to eye y and -Y to eye z: the viewer stands on the
// negative Y side with Z up.
constexpr float kFrontMatrix[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
// Maps Y to eye x, Z to eye y and X to eye z: the viewer stands on the positive X side with Z up.
constexpr float kRightMatrix[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
constexpr float kBackMatrix[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
constexpr float kLeftMatrix[16] = {0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1};
// Elements 2, 6 and 10 give the direction towards the viewer, about (0.756, -0.492, 0.431), so the
// model is seen from +X, -Y and +Z. The translation is zero; panning is done in the frustum
// instead.
constexpr float kIsoMatrix[16] = {0.544677f, -0.362249f, 0.756375f, 0.0f, 0.838644f, 0.233635f, -0.492026f, 0.0f,
                                  0.00152f,  0.902324f,  0.431054f, 0.0f, 0.0f,      0.0f,      0.0f,       1.0f};

// The display primitives below the viewer write the texts of their dimension lines through it.
const bool viewTextWriterInstalled = [] {
    // The side effect is the point of the bool: its initialiser runs during static initialisation
    // and registers the writer without anyone having to call a set-up function.
    setViewTextWriter([](TAVOpenGL& viewer, const TPMVec3D& position, const std::string& text, std::uint32_t colour) {
        viewer.Display3DString(position, text, colour);
    });
    return true;
}();

// Tolerance for deciding that the view looks straight along an axis; it absorbs the rounding left
// in a rotated matrix.
constexpr double kGridAxisTol = 0.001;
// Longest grid side, in model units, for which GridDisplay still rebuilds its list.
constexpr int kGridMaxExtent = 10000;

// The colours carry no alpha; SetupLightType adds 1.0 when it hands them to GL.
struct Material {
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;
};

// Rows 0..23 are the widely published OpenGL material set; 24 is the view's bright material.
constexpr Material kMaterials[25] = {
    {{0.0215f, 0.1745f, 0.0215f}, {0.07568f, 0.61424f, 0.07568f}, {0.633f, 0.727811f, 0.633f}, 76.8f},
    {{0.135f, 0.2225f, 0.1575f}, {0.54f, 0.89f, 0.63f}, {0.316228f, 0.316228f, 0.316228f}, 12.8f},
    {{0.05375f, 0.05f, 0.06625f}, {0.18275f, 0.17f, 0.22525f}, {0.332741f, 0.328634f, 0.346435f}, 38.4f},
    {{0.25f, 0.20725f, 0.20725f}, {1.0f, 0.829f, 0.829f}, {0.296648f, 0.296648f, 0.296648f}, 10.24f},
    {{0.1745f, 0.01175f, 0.01175f}, {0.61424f, 0.04136f, 0.04136f}, {0.727811f, 0.626959f, 0.626959f}, 76.8f},
    {{0.1f, 0.18725f, 0.1745f}, {0.396f, 0.74151f, 0.69102f}, {0.297254f, 0.30829f, 0.306678f}, 12.8f},
    {{0.329412f, 0.223529f, 0.027451f}, {0.780392f, 0.568627f, 0.113725f}, {0.992157f, 0.941176f, 0.807843f}, 27.8974f},
    {{0.2125f, 0.1275f, 0.054f}, {0.714f, 0.4284f, 0.18144f}, {0.393548f, 0.271906f, 0.166721f}, 25.6f},
    {{0.25f, 0.25f, 0.25f}, {0.4f, 0.4f, 0.4f}, {0.774597f, 0.774597f, 0.774597f}, 76.8f},
    {{0.19125f, 0.0735f, 0.0225f}, {0.7038f, 0.27048f, 0.0828f}, {0.256777f, 0.137622f, 0.086014f}, 12.8f},
    {{0.24725f, 0.1995f, 0.0745f}, {0.75164f, 0.60648f, 0.22648f}, {0.628281f, 0.555802f, 0.366065f}, 51.2f},
    {{0.19225f, 0.19225f, 0.19225f}, {0.50754f, 0.50754f, 0.50754f}, {0.508273f, 0.508273f, 0.508273f}, 51.2f},
    {{0.0f, 0.0f, 0.0f}, {0.01f, 0.01f, 0.01f}, {0.5f, 0.5f, 0.5f}, 32.0f},
    {{0.0f, 0.1f, 0.06f}, {0.0f, 0.509804f, 0.509804f}, {0.501961f, 0.501961f, 0.501961f}, 32.0f},
    {{0.0f, 0.0f, 0.0f}, {0.1f, 0.35f, 0.1f}, {0.45f, 0.55f, 0.45f}, 32.0f},
    {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.7f, 0.6f, 0.6f}, 32.0f},
    {{0.0f, 0.0f, 0.0f}, {0.55f, 0.55f, 0.55f}, {0.7f, 0.7f, 0.7f}, 32.0f},
    {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.6f, 0.6f, 0.5f}, 32.0f},
    {{0.02f, 0.02f, 0.02f}, {0.01f, 0.01f, 0.01f}, {0.4f, 0.4f, 0.4f}, 10.0f},
    {{0.0f, 0.05f, 0.05f}, {0.4f, 0.5f, 0.5f}, {0.04f, 0.7f, 0.7f}, 10.0f},
    {{0.0f, 0.05f, 0.0f}, {0.4f, 0.5f, 0.4f}, {0.04f, 0.7f, 0.04f}, 10.0f},
    {{0.05f, 0.0f, 0.0f}, {0.5f, 0.4f, 0.4f}, {0.7f, 0.04f, 0.04f}, 10.0f},
    {{0.05f, 0.05f, 0.05f}, {0.5f, 0.5f, 0.5f}, {0.7f, 0.7f, 0.7f}, 10.0f},
    {{0.05f, 0.05f, 0.0f}, {0.5f, 0.5f, 0.4f}, {0.7f, 0.7f, 0.04f}, 10.0f},
    {{0.1f, 0.1f, 0.1f}, {1.0f, 1.0f, 1.0f}, {0.9f, 0.9f, 0.9f}, 85.0f},
};
// Used for a material code outside the table, that is below 0 or above 24.
constexpr Material kDefaultMaterial = {{0.3f, 0.3f, 0.3f}, {0.55f, 0.55f, 0.55f}, {0.7f, 0.7f, 0.7f}, 32.0f};

// Takes 0x00BBGGRR, with red in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue.
void glColor(std::uint32_t color)
{
    glColor3d((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

void vertexf(const TPMVec3D& p)
{
    glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

bool nearZero(double v)
{
    return v > -kGridAxisTol && v < kGridAxisTol;
}

// The tolerance lies outside the unit range, so a direction component of 1.0005 from rounding
// still counts as a unit one.
bool withinUnit(double v)
{
    return v > -1.0 - kGridAxisTol && v < 1.0 + kGridAxisTol;
}

} // namespace

// The angle is 15 degrees in radians, so the starting scale is about 535.9. The scale is half the
// visible height in eye units, as SetupViewingFrustum uses it.
TAVOpenGL::TAVOpenGL() : m_ViewScale(static_cast<float>(std::tan(0.2617993875) * 2000.0))
{
    std::memcpy(m_ViewMatrix, kIsoMatrix, sizeof m_ViewMatrix);
    // Gives the frame matrix a usable value until the first DrawGL replaces it.
    for (int i = 0; i < 16; ++i)
        m_FrameModelview[i] = m_ViewMatrix[i];
}

// ---------------------------------------------------------------------------------------------
// Life cycle

int TAVOpenGL::InitialSetup(TAVGLHost* window)
{
    // Every path returns 0, so the result does not tell whether a context exists; m_HasContext
    // does, and the drawing entry points test it.
    m_pHost = window;
    if (window == nullptr)
        return 0;
    window->GetDesktopSize(m_DesktopWidth, m_DesktopHeight);
    m_HasContext = window->CreateContext(TAVGLPixelFormat{});
    if (!m_HasContext)
        return 0;
    // Needs the context that CreateContext has just made current, since the glyphs become display
    // lists in it.
    GenerateBitmapFont();
    // With LEQUAL, something drawn later at the same depth as an existing surface replaces it, for
    // example an edge on its face.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    return 0;
}

void TAVOpenGL::OnSize(TAVGLHost* window, unsigned /*sizeType*/, int cx, int cy)
{
    // The size is stored even without a context, because the camera arithmetic depends on it and
    // works without GL.
    m_ViewportWidth = cx;
    m_ViewportHeight = cy;
    // The point moves to the viewport centre, so a point pick before any new mouse position is
    // centred there.
    m_LastPoint = {cx / 2, cy / 2};
    if (m_HasContext)
        glViewport(0, 0, cx, cy);
    if (window != nullptr)
        window->Invalidate();
}

void TAVOpenGL::OnDestroy(TAVGLHost* /*window*/)
{
    // Only a context that was really made is destroyed. Clearing the flag afterwards turns a
    // second call, and later drawing calls, into no-ops.
    if (m_pHost != nullptr && m_HasContext)
        m_pHost->DestroyContext();
    m_HasContext = false;
}

void TAVOpenGL::GenerateBitmapFont()
{
    // Base 0 marks the font as absent and stays in place if anything below fails. On success the
    // 256 names are consecutive, so a character code is simply the offset from the base.
    m_BitmapFontBase = 0;
    const GLuint base = glGenLists(256);
    if (base == 0)
        return;
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Each bitmap row is one byte. With the default alignment of 4, GL would step four bytes per
    // row and read past the array. The caller's setting is put back after the loop.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int c = 0; c < 256; ++c) {
        // One byte per bitmap row, bottom row first, leftmost pixel in the high bit.
        GLubyte rows[tavview::kGlyphHeight] = {};
        // Codes outside the font keep an all-zero bitmap. Their lists still move the raster
        // position, so an unknown character shows as a gap.
        if (c >= tavview::kGlyphFirst && c <= tavview::kGlyphLast) {
            const std::uint8_t* columns = tavview::kGlyphs[c - tavview::kGlyphFirst];
            for (int r = 0; r < tavview::kGlyphHeight; ++r) {
                // The font stores columns with bit 0 at the top, while GL wants rows from the
                // bottom up. Row r = 0 therefore reads the highest glyph bit, and column 0 lands
                // in 0x80, the leftmost pixel.
                const int fontRow = tavview::kGlyphHeight - 1 - r;
                for (int col = 0; col < tavview::kGlyphColumns; ++col)
                    if ((columns[col] >> fontRow) & 1)
                        rows[r] = static_cast<GLubyte>(rows[r] | (0x80 >> col));
            }
        }
        glNewList(base + static_cast<GLuint>(c), GL_COMPILE);
        // The origin of 1.0 in y puts the lowest row one pixel below the raster position. The
        // advance moves that position on, which is what lets consecutive lists form a line of
        // text. GL reads the bitmap while compiling, so the local array may go out of scope.
        glBitmap(8, tavview::kGlyphHeight, 0.0f, 1.0f, static_cast<float>(tavview::kGlyphAdvance), 0.0f, rows);
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // An error gives all 256 names back and leaves the base at 0, so that a half-built font is
    // never used.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteLists(base, 256);
        return;
    }
    m_BitmapFontBase = base;
}

// ---------------------------------------------------------------------------------------------
// Frame

void TAVOpenGL::PreDrawGL()
{
    if (!m_HasContext)
        return;
    // The context test above is the guard for DrawGL, which issues GL calls without testing again.
    DrawGL();
}

// The order matters: the projection has to be set before the viewing transform, because the
// rotation centre is found by unprojecting through both matrices. The background and the light
// positions then need the finished view matrix.
void TAVOpenGL::DrawGL()
{
    SetupOpenGLState();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    SetupViewingFrustum();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    SetupViewingTransform();
    // Keeps the pure camera matrix of this frame, before any drawing code can change the
    // modelview.
    glGetDoublev(GL_MODELVIEW_MATRIX, m_FrameModelview);
    // Drawn before the scene and without the depth test, so it ends up behind everything.
    DrawGradientBackground();
    SetupLightType(VXR_LIGHT_BRIGHT);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
    // From here on glColor sets the ambient and diffuse material colours, replacing those that
    // SetupLightType has just set; specular and shininess stay.
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    // The background switched the depth test off, so it has to come back on before the scene is
    // drawn.
    glEnable(GL_DEPTH_TEST);
}

void TAVOpenGL::SetupOpenGLState()
{
    glClearColor((m_BackgroundColor & 0xFF) / 255.0f, ((m_BackgroundColor >> 8) & 0xFF) / 255.0f,
                 ((m_BackgroundColor >> 16) & 0xFF) / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Turns a window pixel into an eye x on the visible plane. With an 800 x 600 viewport, scale 100
// and no pan, x = 700 gives (300 * 100 / 600) * 2 = 100. Dividing by the height here too keeps the
// units per pixel equal on both axes. The viewport height must not be 0.
double TAVOpenGL::eyeX(int x) const
{
    return m_PanX + ((x - m_ViewportWidth / 2) * static_cast<double>(m_ViewScale) / m_ViewportHeight) * 2.0;
}

double TAVOpenGL::eyeY(int y) const
{
    // The minus sign turns downward pixels into upward eye coordinates: in a 600 pixel viewport at
    // scale 100 without pan, y = 0 gives +100.
    return m_PanY - ((y - m_ViewportHeight / 2) * static_cast<double>(m_ViewScale) / m_ViewportHeight) * 2.0;
}

// Chooses the visible rectangle, which is the whole view normally and a small box while picking,
// then updates the zoom factor and multiplies the result onto the current GL matrix. The caller
// has to select and clear the projection matrix first, and the viewport must have a size.
void TAVOpenGL::SetupViewingFrustum()
{
    const int w = m_ViewportWidth;
    const int h = m_ViewportHeight;
    const double a = static_cast<double>(h) / w;
    const double vs = m_ViewScale;
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    // Half height of a pick box: a fifth of the larger viewport side in pixels.
    const double m = (w / 5 >= h / 5) ? w : h;
    // At scale 100 and 800 x 600 pixels this is 100 / 160 = 0.625 eye units.
    const double t = vs / std::fabs(m / 5.0);
    // A region whose corners coincide is handled as a click, since it would otherwise have no
    // extent of its own.
    const bool regionIsPoint = m_RegionRect[0] == m_RegionRect[2] && m_RegionRect[1] == m_RegionRect[3];
    if (m_PickMode == VXR_PICK_POINT || (m_PickMode == VXR_PICK_REGION && regionIsPoint)) {
        const double cx = eyeX(m_LastPoint.x);
        const double cy = eyeY(m_LastPoint.y);
        // The floor of 0.05 keeps a point pick from shrinking away when zoomed far in: scale 5 on
        // 800 pixels would give 0.03125. A region that is a single point gets no such floor.
        const double half = m_PickMode == VXR_PICK_POINT ? std::max(t, 0.05) : t;
        // Dividing by a gives the box the proportions of the viewport, so picking does not distort
        // the scene.
        left = cx - half / a;
        right = cx + half / a;
        bottom = cy - half;
        top = cy + half;
    } else if (m_PickMode == VXR_PICK_REGION) {
        const double ax = eyeX(m_RegionRect[0]);
        const double ay = eyeY(m_RegionRect[1]);
        const double bx = eyeX(m_RegionRect[2]);
        const double by = eyeY(m_RegionRect[3]);
        // The corners come in drag order. Sorting them here keeps left below right for a drag in
        // either direction, and t widens each side so that thin regions still catch something.
        if (m_RegionRect[0] <= m_RegionRect[2]) {
            left = ax - t / a;
            right = bx + t / a;
        } else {
            left = bx - t / a;
            right = ax + t / a;
        }
        // Pixels grow downwards, so the smaller pixel y is the top edge. A drag from y = 500 up to
        // y = 100 takes its top from the second corner.
        if (m_RegionRect[3] < m_RegionRect[1]) {
            bottom = ay - t;
            top = by + t;
        } else {
            bottom = by - t;
            top = ay + t;
        }
    } else {
        left = m_PanX - vs / a;
        right = m_PanX + vs / a;
        bottom = m_PanY - vs;
        top = m_PanY + vs;
    }
    const double nearPlane = m_NearFactor * m_DepthRange;
    const double farPlane = m_FarFactor * m_DepthRange;
    // The first frustum becomes the reference for the zoom factor. If it was 200 wide and a later
    // one is 50 wide, the factor is 0.25.
    if (m_IsFirstFrustum != 0) {
        const double box[6] = {nearPlane, farPlane, left, right, bottom, top};
        for (int i = 0; i < 6; ++i)
            m_RefFrustum[i] = static_cast<float>(box[i]);
        m_IsFirstFrustum = 0;
        m_ZoomScaleWidth = 1.0;
    } else {
        m_ZoomScaleWidth = (right - left) / (m_RefFrustum[3] - m_RefFrustum[2]);
    }
    // The arithmetic above is complete by now, so the zoom factor is also kept up to date without
    // a context.
    if (!m_HasContext)
        return;
    // Projection 0 is perspective and 1 is parallel; with any other value the matrix stays as the
    // caller left it.
    if (m_Projection == 0)
        glFrustum(left, right, bottom, top, nearPlane, farPlane);
    else if (m_Projection == 1)
        glOrtho(left, right, bottom, top, nearPlane, farPlane);
}

// Folds a pending mouse rotation into m_ViewMatrix and applies the result to the modelview.
// Because the turned matrix is stored, m_RotAngle is the increment for this frame and not a total.
void TAVOpenGL::SetupViewingTransform()
{
    SetRotateCenter();
    SetRotateSize();
    if (m_ManipulMode == VXR_MANIPUL_ROTATE && m_IsRotating) {
        const float* v = m_ViewMatrix;
        const TPMVec3D& c = m_CenterPnt;
        // Carries the rotation centre into eye coordinates with the column-major view matrix, in
        // which elements 12 to 14 hold the translation.
        const double cx = v[0] * c.x + v[4] * c.y + v[8] * c.z + v[12];
        const double cy = v[1] * c.x + v[5] * c.y + v[9] * c.z + v[13];
        const double cz = v[2] * c.x + v[6] * c.y + v[10] * c.z + v[14];
        glPushMatrix();
        // The GL stack serves as a matrix calculator here: push, start from identity, multiply,
        // read back, pop. The caller's matrix comes through unchanged.
        glLoadIdentity();
        if (m_IsButtonDown) {
            // The increment turns in eye coordinates about the rotation centre.
            glTranslated(cx, cy, cz);
            glRotatef(m_RotAngle, m_RotAxis[0], m_RotAxis[1], m_RotAxis[2]);
            glTranslated(-cx, -cy, -cz);
        }
        // GL multiplies on the right, so the view matrix comes last in code but acts first on the
        // points, and the turn is applied to its result.
        glMultMatrixf(m_ViewMatrix);
        glGetFloatv(GL_MODELVIEW_MATRIX, m_ViewMatrix);
        glPopMatrix();
    }
    glMultMatrixf(m_ViewMatrix);
    // Repeated because the screen rule unprojects through the modelview, which contains the view
    // only from here on.
    SetRotateCenter();
}

// Unprojects a pixel at the near and far planes and intersects the line between them with a plane
// facing the viewer. It reads the matrices and viewport from GL, so the answer depends on what is
// loaded at the time of the call. The y argument counts from the bottom, unlike mouse points. A
// false result means that there is no context, that a matrix cannot be inverted or that the
// intersection failed.
bool TAVOpenGL::mapToViewPlane(double x, double yFromBottom, TPMVec3D& out) const
{
    if (!m_HasContext)
        return false;
    GLdouble model[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    TPMVec3D a;
    TPMVec3D b;
    if (gluUnProject(x, yFromBottom, 0.0, model, projection, viewport, &a.x, &a.y, &a.z) != GL_TRUE ||
        gluUnProject(x, yFromBottom, 1.0, model, projection, viewport, &b.x, &b.y, &b.z) != GL_TRUE)
        return false;
    // Elements 2, 6 and 10 are the third row of the modelview, the direction towards the viewer in
    // model coordinates, and serve as the plane normal.
    const TPMBasePlane plane(TPMVec3D(model[2], model[6], model[10]), TPMVec3D());
    return plane.GetCrossPointByLine(a, b, out);
}

void TAVOpenGL::SetRotateCenter()
{
    switch (static_cast<int>(m_RotationCenterType)) {
    case 0: {
        // The screen rule: the view-plane point under the viewport centre.
        m_CenterPnt = TPMVec3D();
        const int w = m_ViewportWidth;
        const int h = m_ViewportHeight;
        TPMVec3D a;
        TPMVec3D b;
        TPMVec3D c;
        // Only the centre point c is used; a and b must merely be mappable too. If one of the
        // three fails, the centre stays at the origin set above.
        if (mapToViewPlane(w / 2, 15, a) && mapToViewPlane(w / 2, h - 15, b) && mapToViewPlane(w / 2, h - h / 2, c))
            m_CenterPnt = c;
        break;
    }
    case 1:
    case 2:
    case 5:
    case 6:
        // Middle of the stored box, whose first three values are the minimum and last three the
        // maximum.
        m_CenterPnt.Set((m_MinMax[0] + m_MinMax[3]) / 2.0, (m_MinMax[1] + m_MinMax[4]) / 2.0,
                        (m_MinMax[2] + m_MinMax[5]) / 2.0);
        break;
    case 3:
        m_CenterPnt = TPMVec3D();
        break;
    // A type without a case keeps the centre that was set before.
    default:
        break;
    }
}

void TAVOpenGL::SetRotateSize()
{
    // Fallback for types without a size rule, such as 3, and for a mapping that fails.
    m_RotateSize = 100.0;
    switch (static_cast<int>(m_RotationCenterType)) {
    case 0: {
        const int w = m_ViewportWidth;
        const int h = m_ViewportHeight;
        TPMVec3D a;
        TPMVec3D b;
        TPMVec3D c;
        if (mapToViewPlane(w / 2, 15, a) && mapToViewPlane(w / 2, h - 15, b) && mapToViewPlane(w / 2, h - h / 2, c)) {
            const double d = std::fabs(a.y - b.y);
            m_RotateSize = (d == 0.0 ? 100.0 : d) / 2.0; // EXACT: a zero span falls back to 100
        }
        break;
    }
    case 1:
    case 2:
    case 5:
    case 6: {
        const TPMVec3D lo(m_MinMax[0], m_MinMax[1], m_MinMax[2]);
        const TPMVec3D hi(m_MinMax[3], m_MinMax[4], m_MinMax[5]);
        // Half the box diagonal, so the radius reaches the corners: a 30 x 40 x 0 box has the
        // diagonal 50 and gives 25.
        m_RotateSize = lo.Dist(hi) / 2.0;
        break;
    }
    default:
        break;
    }
}

double TAVOpenGL::GetRotateCircleR() const
{
    return m_RotateSize;
}

void TAVOpenGL::DrawGradientBackground()
{
    const int w = m_ViewportWidth;
    const int h = m_ViewportHeight;
    TPMVec3D tl;
    TPMVec3D bl;
    TPMVec3D tr;
    TPMVec3D br;
    // The quad reaches 100 pixels past the bottom and right edges.
    const bool mapped = mapToViewPlane(0, h, tl) && mapToViewPlane(0, -100, bl) && mapToViewPlane(w + 100, h, tr) &&
                        mapToViewPlane(w + 100, -100, br);
    glPushMatrix();
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    // With the depth test off GL does not write depth either, so the quad cannot hide anything
    // drawn later.
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Without all four corners the quad is left out and the clear colour remains visible; the
    // state changes above apply in both cases.
    if (mapped) {
        glBegin(GL_QUADS);
        // The first two vertices take the top colour and the last two the bottom colour;
        // interpolation between them makes the gradient.
        glColor(m_GradientTopColor);
        glVertex3d(tr.x, tr.y, tr.z);
        glVertex3d(tl.x, tl.y, tl.z);
        glColor(m_GradientBottomColor);
        glVertex3d(bl.x, bl.y, bl.z);
        glVertex3d(br.x, br.y, br.z);
        glEnd();
    }
    glPopMatrix();
}

void TAVOpenGL::SetBackgroundColor(std::uint32_t color)
{
    // This is the clear colour, visible only where the gradient quad does not cover it.
    m_BackgroundColor = color;
}

void TAVOpenGL::SetBackgroundColor(std::uint32_t top, std::uint32_t bottom)
{
    // Changes the gradient alone; the clear colour set by the other overload stays.
    m_GradientTopColor = top;
    m_GradientBottomColor = bottom;
}

void TAVOpenGL::SetupLightType(const VXR_LIGHTING& material)
{
    const int code = static_cast<int>(material);
    const Material& m = code >= 0 && code <= 24 ? kMaterials[code] : kDefaultMaterial;
    // Light 0 has fixed colours whatever the material; lights 1 to 4 below take theirs from the
    // material.
    const float light0Ambient[4] = {0.05f, 0.05f, 0.05f, 1.0f};
    const float light0Diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float light0Specular[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, light0Ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light0Diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light0Specular);

    const float ambient[4] = {m.ambient[0], m.ambient[1], m.ambient[2], 1.0f};
    const float diffuse[4] = {m.diffuse[0], m.diffuse[1], m.diffuse[2], 1.0f};
    const float specular[4] = {m.specular[0], m.specular[1], m.specular[2], 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);

    // Directional lights given under the view transform, so that they turn with the model.
    TPMVec3D first(1000.0, 0.0, 0.0);
    first = TAVOpenGLAPI::GetXRotateMatrix(20.0).GetTransformPoint(
        TAVOpenGLAPI::GetYRotateMatrix(-110.0).GetTransformPoint(first));
    const TPMVec3D second = TAVOpenGLAPI::GetYRotateMatrix(70.0).GetTransformPoint(TPMVec3D(1000.0, 0.0, 0.0));
    const TPMVec3D positions[4] = {first, second, {1000.0, 1000.0, 0.0}, {-1000.0, -1000.0, 0.0}};
    for (int i = 0; i < 4; ++i) {
        const GLenum light = GL_LIGHT1 + static_cast<GLenum>(i);
        // Since the lights share the material's colours, choosing a material still tints the scene
        // where glColor later replaces the diffuse colour.
        glLightfv(light, GL_AMBIENT, ambient);
        glLightfv(light, GL_DIFFUSE, diffuse);
        glLightfv(light, GL_SPECULAR, specular);
        // The fourth component 0 makes the light directional, so only the direction of the vector
        // matters and not its length of 1000 or more.
        const float position[4] = {static_cast<float>(positions[i].x), static_cast<float>(positions[i].y),
                                   static_cast<float>(positions[i].z), 0.0f};
        // GL transforms the position by the modelview at the moment of this call, so the view
        // matrix must already be loaded, as it is in DrawGL.
        glLightfv(light, GL_POSITION, position);
    }
}

void TAVOpenGL::SetGLScale()
{
    // Undoes the zoom for symbols: when the view has narrowed to a quarter of the reference width,
    // the factor 0.25 keeps them the same size on screen.
    glScaled(m_ZoomScaleWidth, m_ZoomScaleWidth, m_ZoomScaleWidth);
}

void TAVOpenGL::PostDrawGL()
{
    if (!m_HasContext)
        return;
    // A pick pass must not record its small box as the last zoom factor, nor draw the origin axis.
    if (m_PickMode == VXR_PICK_NONE) {
        m_PreZoomScaleWidth = m_ZoomScaleWidth;
        glPushMatrix();
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_DEPTH_TEST);
        TAVOpenGLAPI::Axis(TPMVec3D(), 4.0, 0);
        glPopMatrix();
    }
    DrawLocalAxis();
    // This test also covers the two rubber functions, which use m_pHost without checking it.
    if (m_pHost != nullptr) {
        // The overlay goes straight onto the window, so it has to follow the swap; drawn earlier,
        // it would be covered by the new frame.
        m_pHost->SwapBuffers();
        DrawRubber_Rocate();
        DrawRubber_ZoomRect();
    }
}

void TAVOpenGL::DrawLocalAxis()
{
    glPushMatrix();
    // The two states are remembered and put back at the end, because the matrix stack does not
    // save them.
    const bool depth = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    SetGLScale();
    const double l = m_SceneScale / 18.0;
    TPMVec3D q;
    // The symbol scale is already in the modelview, so the point comes back in scaled coordinates
    // and the arrows start at the intended pixel. For 800 x 600 that is 50 pixels from the left
    // and 40 from the bottom. The integer division comes first, so the distance grows in steps.
    if (mapToViewPlane((m_ViewportWidth / 160) * 10, (m_ViewportHeight / 60) * 4, q)) {
        TAVOpenGLAPI::Arrow(q, {1.0, 0.0, 0.0}, l, {1.0, 0.0, 0.0});
        TAVOpenGLAPI::Arrow(q, {0.0, 1.0, 0.0}, l, {0.0, 1.0, 0.0});
        TAVOpenGLAPI::Arrow(q, {0.0, 0.0, 1.0}, l, {0.0, 0.0, 1.0});
        // The label sits a tenth of the length beyond the tip. The colour has red in its low byte,
        // so it matches the red X arrow.
        Display3DString(q + TPMVec3D(1.1 * l, 0.0, 0.0), "X", std::uint32_t{0x0000FF});
        Display3DString(q + TPMVec3D(0.0, 1.1 * l, 0.0), "Y", std::uint32_t{0x00FF00});
        Display3DString(q + TPMVec3D(0.0, 0.0, 1.1 * l), "Z", std::uint32_t{0xFF0000});
    }
    if (depth)
        glEnable(GL_DEPTH_TEST);
    if (lighting)
        glEnable(GL_LIGHTING);
    glPopMatrix();
}

void TAVOpenGL::DrawRotateTempAxis()
{
    DrawLocalAxis();
}

void TAVOpenGL::DrawRubber_Rocate()
{
    if (!m_IsDrawRocate || m_IsOutSide)
        return;
    const int w = m_ViewportWidth;
    const int h = m_ViewportHeight;
    const int x = m_CurPoint.x;
    const int y = m_CurPoint.y;
    // Both comparisons are strict: in an 800 pixel wide view the cross appears for x from 6 to
    // 794.
    if (5 < x && x < w - 5 && 5 < y && y < h - 5) {
        m_pHost->DrawOverlayLine({0, y}, {w, y}, 0xFFFFFF);
        m_pHost->DrawOverlayLine({x, 0}, {x, h}, 0xFFFFFF);
    }
}

void TAVOpenGL::DrawRubber_ZoomRect()
{
    // A drag that has not moved yet has no rectangle. Once it has, the corners may lie in any
    // order, since the four edges are drawn from the raw coordinates.
    if (m_ManipulMode != VXR_MANIPUL_ZOOMRECT || !m_IsRubberShown || m_RubberStart == m_RubberEnd)
        return;
    const TAVPoint a = m_RubberStart;
    const TAVPoint b = m_RubberEnd;
    m_pHost->DrawOverlayLine({a.x, a.y}, {a.x, b.y}, 0xFFFFFF);
    m_pHost->DrawOverlayLine({a.x, a.y}, {b.x, a.y}, 0xFFFFFF);
    m_pHost->DrawOverlayLine({b.x, a.y}, {b.x, b.y}, 0xFFFFFF);
    m_pHost->DrawOverlayLine({b.x, b.y}, {a.x, b.y}, 0xFFFFFF);
}

// ---------------------------------------------------------------------------------------------
// Camera

void TAVOpenGL::applyPreset(TAVGLHost* window, bool force, VXR_VIEW_TYPE type, const float matrix[16])
{
    // Without force, choosing the recorded view again keeps the present matrix and asks for no
    // repaint.
    if (!force && m_ViewType == type)
        return;
    m_ViewType = type;
    // Only the orientation changes; pan and scale stay until OnViewFit or another call sets them.
    std::memcpy(m_ViewMatrix, matrix, sizeof m_ViewMatrix);
    if (window != nullptr)
        window->Invalidate();
}

void TAVOpenGL::OnViewTop(TAVGLHost* window, bool force)
{
    applyPreset(window, force, VXR_VIEW_TOP, kTopMatrix);
}

void TAVOpenGL::OnViewFront(TAVGLHost* window, bool force)
{
    applyPreset(window, force, VXR_VIEW_FRONT, kFrontMatrix);
}

void TAVOpenGL::OnViewBack(TAVGLHost* window, bool force)
{
    applyPreset(window, force, VXR_VIEW_BACK, kBackMatrix);
}

void TAVOpenGL::OnViewLeft(TAVGLHost* window, bool force)
{
    applyPreset(window, force, VXR_VIEW_LEFT, kLeftMatrix);
}

void TAVOpenGL::OnViewRight(TAVGLHost* window, bool force)
{
    applyPreset(window, force, VXR_VIEW_RIGHT, kRightMatrix);
}

void TAVOpenGL::OnViewIso(TAVGLHost* window, bool force)
{
    applyPreset(window, force, VXR_VIEW_ISO, kIsoMatrix);
}

void TAVOpenGL::OnViewFit(TAVGLHost* window, const TPMBox3D& box)
{
    // A missing window falls back to the stored host for the minimised test only; the repaint
    // below goes to the window that was passed.
    TAVGLHost* host = window != nullptr ? window : m_pHost;
    if (host != nullptr && host->IsMainWindowMinimized())
        return;
    // The stored box also feeds the rotation centre and size, so fitting moves those as well.
    SetMinMax(box);
    const float* m = m_ViewMatrix;
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the counter choose minimum or maximum per axis: corner 5 is binary 101
        // and takes the largest x, the smallest y and the largest z.
        const double x = (corner & 1) ? m_MinMax[3] : m_MinMax[0];
        const double y = (corner & 2) ? m_MinMax[4] : m_MinMax[1];
        const double z = (corner & 4) ? m_MinMax[5] : m_MinMax[2];
        const double ex = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double ey = m[1] * x + m[5] * y + m[9] * z + m[13];
        if (corner == 0) {
            // The first corner seeds the limits. Starting from 0 would always draw the eye origin
            // into the fitted area.
            minX = maxX = ex;
            minY = maxY = ey;
        } else {
            minX = std::min(minX, ex);
            maxX = std::max(maxX, ex);
            minY = std::min(minY, ey);
            maxY = std::max(maxY, ey);
        }
    }
    double hx = (maxX - minX) / 2.0;
    double hy = (maxY - minY) / 2.0;
    const int w = m_ViewportWidth;
    const int h = m_ViewportHeight;
    if (w > 0 && h > 0) {
        // The scale is half the visible height, so the extents are weighted by the viewport's
        // proportions. At 800 x 600 with hx = 40 and hy = 30, hy becomes 40 and the scale is 40,
        // which shows 53.3 by 40 and leaves room at the sides and top. Multiplying before dividing
        // keeps the arithmetic in doubles.
        if (h < w)
            hy = hy * w / h;
        else
            hx = hx * h / w;
    }
    double s = std::max(hx, hy);
    // A box that is a point on screen would give scale 0 and an empty frustum, so it is shown at
    // scale 1.
    if (s < 1e-6)
        s = 1.0;
    m_ViewScale = static_cast<float>(s);
    // The pan is the centre of the extents in eye units, the same units in which the frustum adds
    // it.
    m_PanX = static_cast<float>((maxX + minX) / 2.0);
    m_PanY = static_cast<float>((maxY + minY) / 2.0);
    if (window != nullptr)
        window->Invalidate();
}

void TAVOpenGL::ViewChange(TAVGLHost* window, const TPMTrsf& transform)
{
    m_ViewType = VXR_VIEW_ISO;
    float m[16];
    transform.GetOpenGLMatrix(m);
    // Transposes while copying: source element 3 lands at index 12, where the column-major view
    // matrix keeps its x translation.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_ViewMatrix[4 * j + i] = m[4 * i + j];
    if (window != nullptr)
        window->Invalidate();
}

void TAVOpenGL::UpdateMatrix(const float matrix[16])
{
    // Sets the matrix alone: the recorded view type stays, and asking for a repaint is left to the
    // caller.
    std::memcpy(m_ViewMatrix, matrix, sizeof m_ViewMatrix);
}

void TAVOpenGL::SetMinMax(const TPMBox3D& box)
{
    const TPMVec3D& lo = box.GetMin();
    const TPMVec3D& hi = box.GetMax();
    // Minimum x, y, z come first and then maximum x, y, z; the rotation and fitting code index the
    // array in this order.
    const double values[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    std::copy(values, values + 6, m_MinMax);
}

void TAVOpenGL::SetPanVec(TPMVec3D pan)
{
    // The pan lies in the view plane, so the z component is ignored.
    m_PanX = static_cast<float>(pan.x);
    m_PanY = static_cast<float>(pan.y);
}

void TAVOpenGL::SetRegionRect(const TAVPoint& first, const TAVPoint& second)
{
    // The corners are stored in the order given; SetupViewingFrustum sorts them out.
    m_RegionRect[0] = first.x;
    m_RegionRect[1] = first.y;
    m_RegionRect[2] = second.x;
    m_RegionRect[3] = second.y;
}

// ---------------------------------------------------------------------------------------------
// Text

void TAVOpenGL::printString(const std::string& text)
{
    // Saves the list base, so that other code using glCallLists is not affected by the font.
    glPushAttrib(GL_LIST_BIT);
    glListBase(m_BitmapFontBase);
    // Each byte is added to the base: 'A' (65) calls list base + 65. Reading bytes as unsigned
    // keeps codes from 128 up within the 256 lists.
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    glPopAttrib();
}

void TAVOpenGL::Display3DString(const TPMVec3D& position, const std::string& text)
{
    // GL latches the current colour together with the raster position, so a colour set after this
    // call would not affect the text. A position outside the view volume makes the raster position
    // invalid, and the whole string is then skipped.
    glRasterPos3f(static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z));
    printString(text);
}

void TAVOpenGL::Display3DString(const double position[3], const std::string& text)
{
    Display3DString(TPMVec3D(position[0], position[1], position[2]), text);
}

void TAVOpenGL::Display3DString(const double& x, const double& y, const double& z, const std::string& text)
{
    Display3DString(TPMVec3D(x, y, z), text);
}

void TAVOpenGL::Display3DString(const TPMVec3D& position, const std::string& text, const std::uint32_t& color)
{
    // Has to come before the raster position is set, as that is when the text takes its colour.
    glColor(color);
    Display3DString(position, text);
}

void TAVOpenGL::Display3DString(const double position[3], const std::string& text, const std::uint32_t& color)
{
    glColor(color);
    Display3DString(position, text);
}

void TAVOpenGL::Display3DString(const double& x, const double& y, const double& z, const std::string& text,
                                const std::uint32_t& color)
{
    glColor(color);
    Display3DString(TPMVec3D(x, y, z), text);
}

void TAVOpenGL::SetDrawText(const TAVPoint& position, const std::string& text)
{
    // Only stores the text; DrawTextA puts it on the window.
    m_TextPos = position;
    m_Text = text;
}

void TAVOpenGL::DrawTextA()
{
    if (!m_IsDrawText || m_pHost == nullptr)
        return;
    // Shifted 10 pixels to the right and 10 up from the stored point, as window y grows downwards.
    m_pHost->DrawOverlayText({m_TextPos.x + 10, m_TextPos.y - 10}, m_Text, TAVOverlayFont{}, 0xFFFFFF);
}

// ---------------------------------------------------------------------------------------------
// Grid and colours

int TAVOpenGL::GridLowerBound(int value, int pitch)
{
    // Returns a pitch multiple at or below the value: 23 with pitch 5 gives 20. The pitch must be
    // positive.
    if (value >= 0)
        return value - value % pitch;
    // For -7 with pitch 5 this is -7 + 2 - 5 = -10. An exact multiple goes one pitch further, so
    // -10 gives -15.
    return value + (-value) % pitch - pitch;
}

int TAVOpenGL::GridUpperBound(int value, int pitch)
{
    // The result is always above the value: 20 with pitch 5 gives 25, and -7 gives -5.
    return (static_cast<int>(std::floor(static_cast<double>(value) / pitch)) + 1) * pitch;
}

// For a view along an axis, compiles a grid that covers the visible area into the caller's list
// and calls it. In other views, during picking or when the area cannot be used, it calls the list
// as it stands. False means that nothing was drawn.
bool TAVOpenGL::GridDisplay(const int& listId)
{
    const GLuint list = static_cast<GLuint>(listId);
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Third row of the modelview, the direction towards the viewer in model axes. In the top view
    // it is (0, 0, 1), which selects the XY plane; the opposite direction selects the same plane.
    const double dx = m[2];
    const double dy = m[6];
    const double dz = m[10];
    // 0: XY plane, 1: YZ plane, 2: XZ plane.
    int plane = -1;
    const float* substitute = nullptr;
    if (nearZero(dx) && nearZero(dy) && withinUnit(dz)) {
        plane = 0;
        substitute = kTopMatrix;
    } else if (nearZero(dy) && nearZero(dz) && withinUnit(dx)) {
        plane = 1;
        substitute = kRightMatrix;
    } else if (nearZero(dx) && nearZero(dz) && withinUnit(dy)) {
        plane = 2;
        substitute = kFrontMatrix;
    } else {
        // Views that are not along an axis show the existing list only if this flag allows it.
        if (!m_IsGridAsoDisplay)
            return false;
        glCallList(list);
        return true;
    }
    // The frustum is a small pick box now, so a grid rebuilt from it would cover only that box.
    if (m_PickMode != VXR_PICK_NONE) {
        glCallList(list);
        return true;
    }

    const int w = m_ViewportWidth;
    const int h = m_ViewportHeight;
    glPushMatrix();
    // The corners are mapped through the exact preset in place of the current matrix, which may be
    // off by the tolerance. The pop comes before the result is tested, so the stack stays balanced
    // on failure.
    glLoadMatrixf(substitute);
    TPMVec3D ul;
    TPMVec3D ll;
    TPMVec3D ur;
    const bool mapped = mapToViewPlane(0, h + 100, ul) && mapToViewPlane(0, 0, ll) && mapToViewPlane(w, h + 100, ur);
    glPopMatrix();
    if (!mapped) {
        glCallList(list);
        return true;
    }
    // The casts cut towards zero, and the bounds below make up for it: with pitch 5, a visible
    // edge at -10.5 becomes -10 and then -15, and one at 20.7 becomes 20 and then 25 as an upper
    // bound.
    const auto inPlane = [plane](const TPMVec3D& p, int& a, int& b) {
        switch (plane) {
        case 0:
            a = static_cast<int>(p.x);
            b = static_cast<int>(p.y);
            break;
        case 1:
            a = static_cast<int>(p.y);
            b = static_cast<int>(p.z);
            break;
        default:
            a = static_cast<int>(p.x);
            b = static_cast<int>(p.z);
            break;
        }
    };
    // The inverse of inPlane: puts two grid values back on their axes and sets the third
    // coordinate to exactly 0.
    const auto place = [plane](double a, double b) {
        switch (plane) {
        case 0:
            return TPMVec3D(a, b, 0.0);
        case 1:
            return TPMVec3D(0.0, a, b);
        default:
            return TPMVec3D(a, 0.0, b);
        }
    };
    int ulA = 0, ulB = 0, llA = 0, llB = 0, urA = 0, urB = 0;
    inPlane(ul, ulA, ulB);
    inPlane(ll, llA, llB);
    inPlane(ur, urA, urB);
    const int p = m_GridPitch;
    // Tested before the bounds are computed, since a pitch of 0 would divide by zero in them and
    // keep the line loops from advancing.
    if (p <= 0) {
        glCallList(list);
        return true;
    }
    const int a0 = GridLowerBound(ulA, p);
    const int a1 = GridUpperBound(urA, p);
    const int b0 = GridLowerBound(llB, p);
    const int b1 = GridUpperBound(ulB, p);
    // Limits the work when zoomed far out: even at pitch 1, at most 10001 lines are made per
    // direction.
    if (std::abs(a1 - a0) > kGridMaxExtent || std::abs(b1 - b0) > kGridMaxExtent) {
        glCallList(list);
        return true;
    }

    // With pitch 10, the line at 10 is dashed and dim, 20 is solid and dim, and 100 is solid and
    // bright. Zero is a multiple of everything, so its dark red has to be set last.
    const auto style = [p](int v) {
        if (v % (2 * p) == 0) {
            glDisable(GL_LINE_STIPPLE);
        } else {
            glLineStipple(1, 0xF0F0);
            glEnable(GL_LINE_STIPPLE);
        }
        if (v % (10 * p) == 0)
            glColor3d(1.0, 1.0, 0.50196);
        else
            glColor3d(0.50196, 0.50196, 0.25098);
        if (v == 0)
            glColor3d(0.50196, 0.0, 0.0);
    };
    // A rate of 0 makes the step 0, which switches the labels off; the tests below check this
    // before using % on it.
    const int labelStep = p * m_CoordinateRate;
    char label[48];

    // The new grid takes over the same name, so the caller's id stays valid from frame to frame.
    glDeleteLists(list, 1);
    glNewList(list, GL_COMPILE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
    // Both bounds are multiples of the pitch, so the loop ends exactly on the last line and
    // includes it.
    for (int a = a0; a <= a1; a += p) {
        style(a);
        glBegin(GL_LINES);
        vertexf(place(a, b0));
        vertexf(place(a, b1));
        glEnd();
        // Labels wait until after glEnd, because setting a raster position between glBegin and
        // glEnd is an error.
        if (labelStep != 0 && a % labelStep == 0) {
            glColor3d(1.0, 1.0, 0.50196);
            std::snprintf(label, sizeof label, "%d", a);
            // One pitch above the lower bound, which moves the label inwards from the line's end.
            Display3DString(place(a, b0 + p), label);
        }
    }
    for (int b = b0; b <= b1; b += p) {
        style(b);
        glBegin(GL_LINES);
        vertexf(place(a0, b));
        vertexf(place(a1, b));
        glEnd();
        if (labelStep != 0 && b % labelStep == 0) {
            glColor3d(1.0, 1.0, 0.50196);
            // At this crossing the vertical line's label has the same position. The joined text
            // starts with that same number, so the two overprint as one: with a0 + p = 50 and b =
            // 20 it reads "50, 20".
            if (b == b0 + p)
                std::snprintf(label, sizeof label, "%d, %d", a0 + p, b);
            else
                std::snprintf(label, sizeof label, "%d", b);
            Display3DString(place(a0 + p, b), label);
        }
    }
    // These commands are compiled too, so each call of the list leaves lighting on, stippling off
    // and the depth test off.
    glEnable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
    glEndList();
    glCallList(list);
    return true;
}

void TAVOpenGL::SetSystemColor()
{
    // Replaces the whole palette but not the index, so the cycle goes on from where it was.
    m_SystemColors = {0x00FF00, 0xB8AEFF, 0xED6779, 0x800080, 0xFFFF00, 0xFFFFFF, 0xFF0000};
}

std::uint32_t TAVOpenGL::GetSystemColor()
{
    // Wraps after the last entry: with the seven colours above, the eighth call returns the first
    // one again.
    if (m_ColorIndex < 0 || m_ColorIndex >= static_cast<int>(m_SystemColors.size()))
        m_ColorIndex = 0;
    // at() throws on an empty palette, so the colours have to be filled in before the first call.
    const std::uint32_t color = m_SystemColors.at(static_cast<std::size_t>(m_ColorIndex));
    ++m_ColorIndex;
    return color;
}

// ---------------------------------------------------------------------------------------------
// Drawing helpers without a caller in the program

void TAVOpenGL::DrawRotateTempSphere()
{
    glPushMatrix();
    glTranslated(m_CenterPnt.x, m_CenterPnt.y, m_CenterPnt.z);
    // The sphere below is drawn with 100 and scaled to fit: a rotation size of 25 gives the factor
    // 0.25.
    const double s = m_RotateSize / 100.0;
    glScaled(s, s, s);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    // Without the depth test the faint sphere is blended over the model, including parts in front
    // of its centre.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(0.0, 0.0, 1.0, 0.07);
    TAVOpenGLAPI::Sphere(TPMVec3D(), 100.0, 0.1);
    glDisable(GL_BLEND);
    glPopMatrix();
}

void TAVOpenGL::DrawRotateTempCircle()
{
    glPushMatrix();
    glTranslated(m_CenterPnt.x, m_CenterPnt.y, m_CenterPnt.z);
    // The same scaling as for the sphere, so both show the same rotation size around the same
    // centre.
    const double s = m_RotateSize / 100.0;
    glScaled(s, s, s);
    glDisable(GL_LIGHTING);
    glLineStipple(1, 0xF0F0);
    glEnable(GL_LINE_STIPPLE);
    TAVOpenGLAPI::Circle(TPMVec3D(), 100.0, 0.05, TPMTrsf());
    // Switched off again because stippling is not part of the matrix stack and would carry over to
    // later lines.
    glDisable(GL_LINE_STIPPLE);
    glPopMatrix();
}

void TAVOpenGL::DrawAxis(float length)
{
    const double l = length;
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // Keeps the axes at a constant size on screen while zooming.
    SetGLScale();
    static const TPMVec3D kUnits[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    static const std::uint32_t kLabelColors[3] = {0x7F, 0x7F00, 0x7F0000};
    static const char* const kLabels[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        const TPMVec3D& u = kUnits[i];
        // Half brightness per axis, close to the 0x7F used in the label colours.
        glColor3d(u.x * 0.5, u.y * 0.5, u.z * 0.5);
        glBegin(GL_LINES);
        vertexf(TPMVec3D());
        // The shaft stops at half the length, where the base of the arrow head begins.
        vertexf(u * (l / 2.0));
        glEnd();
        // Arrow head: a fan from the tip to four points around the axis at half length.
        const TPMVec3D across1 = kUnits[(i + 1) % 3] * (0.05 * l);
        // The other two axes in cyclic order span the base of the head: for Z (i = 2) the offsets
        // run along X and then Y.
        const TPMVec3D across2 = kUnits[(i + 2) % 3] * (0.05 * l);
        const TPMVec3D mid = u * (l / 2.0);
        glBegin(GL_TRIANGLE_FAN);
        vertexf(u * l);
        vertexf(mid + across1);
        vertexf(mid + across2);
        vertexf(mid - across1);
        vertexf(mid - across2);
        // Repeats the first base point to close the fan, which makes four triangles around the
        // tip.
        vertexf(mid + across1);
        glEnd();
        Display3DString(u * (1.1 * l), kLabels[i], kLabelColors[i]);
    }
    glPopMatrix();
}
