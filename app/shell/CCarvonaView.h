// The 3D view of the main window: an OpenGL widget hosting the core viewer. It draws the job's
// objects in a fixed order and colours, fits the camera to what is shown (with a short zoom and
// pan animation), follows the document's hints, picks the manipulation mode from the modifier
// keys and the user's key settings, and reports every left-button and mouse-move event to the
// document so that the panel pages can pick points in the scene.
#pragma once

#include "app/document/CCarvonaDoc.h"

#include "core/view/TAVGLHost.h"
#include "core/view/TAVOpenGL.h"

#include <QWidget>

#include <memory>

class CViewSurface;

/// Where the platform offers no OpenGL (headless tests) the view has no surface: it keeps its
/// state and answers the document, and draws nothing.
class CCarvonaView : public QWidget, public CDocumentView, public CModelView, public TAVGLHost {
    Q_OBJECT
public:
    static constexpr int kAnimationSteps = 10;
    // Cursor resources.
    static constexpr int kCursorZoomWindow = 189;
    static constexpr int kCursorRotate = 190;
    static constexpr int kCursorPan = 191;
    static constexpr int kCursorZoom = 218;
    static constexpr int kCursorCross = 0;

    explicit CCarvonaView(CCarvonaDoc* document, QWidget* parent = nullptr);
    ~CCarvonaView() override;

    void OnUpdate(int hint) override;

    // ---- The document's commands ----
    void ShowWireframe();
    void ShowShaded();
    void SetRotateMode();
    void SetPanMode();
    void SetZoomMode();
    /// Rotate, pan and zoom toggles: mode 0 when `mode` is active, else its setter.
    void ToggleMode(int mode);
    void ReapplyViewPreset();
    void FitToScene();
    void UpdateModelBox() override;
    [[nodiscard]] TPMTrsf GetViewMatrix() const override;
    /// Draws one frame at once.
    void RenderScene();
    /// The box of what is shown; false when nothing that counts for a fit is shown.
    bool ComputeSceneBox(TPMBox3D& box) const;

    [[nodiscard]] int GetManipulationMode() const override;
    [[nodiscard]] int GetViewType() const override;
    [[nodiscard]] bool IsShaded() const override;
    [[nodiscard]] int GetViewPreset() const { return m_nViewPreset; }
    [[nodiscard]] TAVOpenGL* Viewer() const { return m_pViewer.get(); }
    /// The cursor resource shown now (kCursorCross for the system cross).
    [[nodiscard]] int CurrentCursor() const { return m_nCursor; }
    /// The action of a modifier code (1 Shift, 2 Ctrl, 3 both) under the user's key settings:
    /// pan 3, rotate 1, zoom 2, none 0. Pan wins over rotate, rotate over zoom.
    [[nodiscard]] static int ModifierAction(int code, int keyPan, int keyRotate, int keyZoom);
    /// The world point under window point `point` on the plane through the origin facing the
    /// viewer; false (and `world` unchanged) when the line misses it.
    bool ScreenToWorld(const QPoint& point, TPMVec3D& world);

    // ---- TAVGLHost ----
    bool CreateContext(const TAVGLPixelFormat& format) override;
    void DestroyContext() override { }
    void SwapBuffers() override { }
    void Invalidate() override;
    void CaptureMouse() override { grabMouse(); }
    void ReleaseMouse() override { releaseMouse(); }
    void GetDesktopSize(double& width, double& height) override;
    bool IsMainWindowMinimized() override;
    void DrawOverlayLine(const TAVPoint& from, const TAVPoint& to, std::uint32_t color) override;
    bool DrawOverlayText(const TAVPoint& at, const std::string& text, const TAVOverlayFont& font,
                         std::uint32_t color) override;

    /// Draws into `host`'s context from now on (an off-screen context of `width` x `height`
    /// pixels in the benchmarks); false when it gives none.
    bool AttachHost(TAVGLHost* host, int width, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class CViewSurface;
    void initializeGL();
    void resizeGL(int width, int height);
    void paintGL();
    bool makeContextCurrent();

    struct Overlay2D {
        bool text = false;
        TAVPoint from;
        TAVPoint to;
        std::string caption;
        std::uint32_t color = 0;
    };

    void applyPreset(int preset, bool force);
    void fit(const TPMBox3D& box);
    void animateFit(float startScale, const TPMVec3D& startPan, float endScale, const TPMVec3D& endPan);
    void drawScene();
    void readColours();
    void setCursorId(int id);
    void setCursorForMode(int mode);
    void applyPointerCursor();
    void applyModifierAction(int state);
    int modifierState(Qt::KeyboardModifiers modifiers) const;
    void keyDownLogic(Qt::KeyboardModifiers modifiers);
    void keyUpLogic(Qt::KeyboardModifiers modifiers);
    unsigned keyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) const;
    bool pagePicking() const;

    CCarvonaDoc* m_pDocument;
    CViewSurface* m_pSurface = nullptr;
    TAVGLHost* m_pExternalHost = nullptr;
    std::unique_ptr<TAVOpenGL> m_pViewer;
    int m_nViewPreset = 3;
    bool m_bAnimateFit = true;
    bool m_bFirstDrawFit = true;
    bool m_bModifierHeld = false;
    int m_nModifierState = 0;
    QPoint m_lastMouse;
    unsigned m_lastFlags = 0;
    float m_colours[8][3] = {};
    bool m_bButtonDown = false;
    int m_width = 0;
    int m_height = 0;
    bool m_bNotSized = true;
    bool m_bInPaint = false;
    int m_nCursor = kCursorCross;
    std::vector<Overlay2D> m_overlay2D;
};
