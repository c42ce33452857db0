// The 3D view of a job window: camera (stored rotation, pan, scale and projection box), frame
// set-up (clear, projection, view transform, two-colour background, lights, material), frame
// finish (origin axes, orientation triad, swap, overlays), bitmap text, the grid and the mouse
// handlers that rotate, pan and zoom. Models draw themselves through their display lists between
// `PreDrawGL` and `PostDrawGL`.
#pragma once

#include "core/view/TAVGLHost.h"
#include "math/TPMBox3D.h"
#include "math/TPMTrsf.h"
#include "math/TPMVec3D.h"

#include <cstdint>
#include <string>
#include <vector>

enum VXR_MANIPUL_MODE : int {
    VXR_MANIPUL_NONE = 0,
    VXR_MANIPUL_ROTATE = 1,
    VXR_MANIPUL_ZOOM = 2,
    VXR_MANIPUL_PAN = 3,
    VXR_MANIPUL_ZOOMRECT = 4,
};

enum VXR_SELECTION_PICK_TYPE : int {
    VXR_PICK_POINT = 0,
    VXR_PICK_REGION = 1,
    VXR_PICK_NONE = 2,
};

/// The main program also stores -1 to make the next preset call re-apply.
enum VXR_VIEW_TYPE : int {
    VXR_VIEW_TOP = 0,
    VXR_VIEW_FRONT = 1,
    VXR_VIEW_RIGHT = 2,
    VXR_VIEW_ISO = 3,
    VXR_VIEW_BACK = 4,
    VXR_VIEW_LEFT = 5,
};

/// Values 2, 5 and 6 behave like `VXR_CENTER_BOX`.
enum VXR_ROTATION_CENTER_TYPE : int {
    VXR_CENTER_SCREEN = 0,
    VXR_CENTER_BOX = 1,
    VXR_CENTER_ORIGIN = 3,
    VXR_CENTER_USER = 4,
};

enum ZOOM_UPDATE_TYPE : int {
    ZOOM_UPDATE_STEP = 0,
    ZOOM_UPDATE_LAST = 1,
    ZOOM_UPDATE_NONE = 2,
};

/// Material codes; any other value uses a neutral grey.
enum VXR_LIGHTING : int {
    VXR_LIGHT_EMERALD = 0,
    VXR_LIGHT_JADE,
    VXR_LIGHT_OBSIDIAN,
    VXR_LIGHT_PEARL,
    VXR_LIGHT_RUBY,
    VXR_LIGHT_TURQUOISE,
    VXR_LIGHT_BRASS,
    VXR_LIGHT_BRONZE,
    VXR_LIGHT_CHROME,
    VXR_LIGHT_COPPER,
    VXR_LIGHT_GOLD,
    VXR_LIGHT_SILVER,
    VXR_LIGHT_BLACK_PLASTIC,
    VXR_LIGHT_CYAN_PLASTIC,
    VXR_LIGHT_GREEN_PLASTIC,
    VXR_LIGHT_RED_PLASTIC,
    VXR_LIGHT_WHITE_PLASTIC,
    VXR_LIGHT_YELLOW_PLASTIC,
    VXR_LIGHT_BLACK_RUBBER,
    VXR_LIGHT_CYAN_RUBBER,
    VXR_LIGHT_GREEN_RUBBER,
    VXR_LIGHT_RED_RUBBER,
    VXR_LIGHT_WHITE_RUBBER,
    VXR_LIGHT_YELLOW_RUBBER,
    VXR_LIGHT_BRIGHT = 24,
};

/// Colours are 0x00BBGGRR (red in the low byte). Window points are client pixels with y growing
/// downwards. The camera and mouse arithmetic needs no OpenGL context; the frame, text and grid
/// operations need the host's context current. A plain class: the main program's view reads and
/// writes several members directly.
///
/// A copy shares the host and its context with its source; only one of them may call `OnDestroy`.
class TAVOpenGL {
public:
    TAVOpenGL();
    TAVOpenGL(const TAVOpenGL&) = default;
    TAVOpenGL& operator=(const TAVOpenGL&) = default;
    /// Frees members only; the context is released by `OnDestroy`.
    ~TAVOpenGL() = default;

    // Life cycle and window events.
    /// Creates the context through `window` (which must outlive the viewer or its `OnDestroy`),
    /// builds the glyph lists, sets the depth test. Always 0; without a context later frames do
    /// nothing visible.
    int InitialSetup(TAVGLHost* window);
    /// Viewport := cx x cy; `m_LastPoint` := its centre; repaint.
    void OnSize(TAVGLHost* window, unsigned sizeType, int cx, int cy);
    /// Releases the rendering context.
    void OnDestroy(TAVGLHost* window);

    // Frame.
    void PreDrawGL();
    void PostDrawGL();
    /// Scales by `m_ZoomScaleWidth`, for markers that keep their size on screen.
    void SetGLScale();
    virtual void SetupOpenGLState();
    virtual void SetupViewingFrustum();
    virtual void SetupViewingTransform();
    void SetBackgroundColor(std::uint32_t color);
    void SetBackgroundColor(std::uint32_t top, std::uint32_t bottom);
    void SetupLightType(const VXR_LIGHTING& material);
    float GetSceneScale() const { return m_SceneScale; }

    // Camera.
    void OnViewTop(TAVGLHost* window, bool force);
    void OnViewFront(TAVGLHost* window, bool force);
    void OnViewBack(TAVGLHost* window, bool force);
    void OnViewLeft(TAVGLHost* window, bool force);
    void OnViewRight(TAVGLHost* window, bool force);
    void OnViewIso(TAVGLHost* window, bool force);
    /// Stores the box and fits scale and pan to its eye-plane extent (nothing while the main
    /// window is minimised).
    void OnViewFit(TAVGLHost* window, const TPMBox3D& box);
    /// View matrix := the transpose of the transform's OpenGL matrix; type becomes iso.
    void ViewChange(TAVGLHost* window, const TPMTrsf& transform);
    /// Copies the 16 column-major values unchanged.
    void UpdateMatrix(const float matrix[16]);
    void SetMinMax(const TPMBox3D& box);
    void SetupViewType(const VXR_VIEW_TYPE& type) { m_ViewType = type; }
    void SetViewScale(const float& scale) { m_ViewScale = scale; }
    float GetViewScale() const { return m_ViewScale; }
    void SetPanVec(TPMVec3D pan);
    const TPMVec3D GetPanVec() const { return {m_PanX, m_PanY, 0.0}; }
    double GetZoomScaleWidth() const { return m_ZoomScaleWidth; }
    double GetPreZoomScaleWidth() const { return m_PreZoomScaleWidth; }
    void SetPreZoomScaleWidth(const double& value) { m_PreZoomScaleWidth = value; }
    ZOOM_UPDATE_TYPE GetZoomUpdateType() const { return m_ZoomUpdateType; }
    void SetZoomUpdateType(const ZOOM_UPDATE_TYPE& type) { m_ZoomUpdateType = type; }
    void SetRotationCenterType(const VXR_ROTATION_CENTER_TYPE& type) { m_RotationCenterType = type; }
    void SetCenterPnt(const TPMVec3D& point) { m_CenterPnt = point; }

    // Picking.
    void StartPick(const VXR_SELECTION_PICK_TYPE& type) { m_PickMode = type; }
    void EndPick() { m_PickMode = VXR_PICK_NONE; }
    VXR_SELECTION_PICK_TYPE GetPickMode() const { return m_PickMode; }
    void SetRegionRect(const TAVPoint& first, const TAVPoint& second);
    void SetIsTempPick(const bool& value) { m_IsTempPick = value; }
    bool IsTempPick() const { return m_IsTempPick; }

    // Text.
    /// Bitmap text at a model point in the current colour (or in `color`).
    void Display3DString(const TPMVec3D& position, const std::string& text);
    void Display3DString(const double position[3], const std::string& text);
    void Display3DString(const double& x, const double& y, const double& z, const std::string& text);
    void Display3DString(const TPMVec3D& position, const std::string& text, const std::uint32_t& color);
    void Display3DString(const double position[3], const std::string& text, const std::uint32_t& color);
    void Display3DString(const double& x, const double& y, const double& z, const std::string& text,
                         const std::uint32_t& color);
    void SetDrawText(const TAVPoint& position, const std::string& text);
    void StartDrawText() { m_IsDrawText = true; }
    void EndDrawText() { m_IsDrawText = false; }
    /// The overlay text, drawn by the host on the window; call after `PostDrawGL`.
    void DrawTextA();

    // Grid and colours.
    /// Rebuilds (in an axis-aligned view) and calls the grid list `listId`; false in an oblique
    /// view when `m_IsGridAsoDisplay` is off.
    bool GridDisplay(const int& listId);
    void SetGridPitch(const int& pitch) { m_GridPitch = pitch; }
    int GetGridPitch() const { return m_GridPitch; }
    void SetCoordinateRate(const int& rate) { m_CoordinateRate = rate; }
    int GetCoordinateRate() const { return m_CoordinateRate; }
    void SetIsGridAsoDisplay(const bool& value) { m_IsGridAsoDisplay = value; }
    bool IsGridAsoDisplay() const { return m_IsGridAsoDisplay; }
    void SetSystemColor();
    /// The next colour of the cycle; throws std::out_of_range before `SetSystemColor`.
    std::uint32_t GetSystemColor();
    /// Grid bounds for a pitch: the lower bound rounds down to a multiple of the pitch (a
    /// negative multiple moves one pitch further out), the upper one to the next multiple above.
    static int GridLowerBound(int value, int pitch);
    static int GridUpperBound(int value, int pitch);

    // Unused drawing helpers kept for callers.
    void DrawRotateTempSphere();
    void DrawRotateTempCircle();
    void printString(const std::string& text);
    void DrawAxis(float length);

    // Mouse.
    void OnLButtonDown(TAVGLHost* window, unsigned flags, TAVPoint point);
    void OnLButtonUp(TAVGLHost* window, unsigned flags, TAVPoint point);
    void OnRButtonDown(TAVGLHost* window, unsigned flags, TAVPoint point);
    void OnRButtonUp(TAVGLHost* window, unsigned flags, TAVPoint point);
    void OnMouseMove(TAVGLHost* window, unsigned flags, TAVPoint point);
    /// One 1.1 zoom step about the last mouse position per message; always 1.
    int OnMouseWheel(TAVGLHost* window, unsigned flags, short delta, TAVPoint point);
    void SetEventMode(const VXR_MANIPUL_MODE& mode) { m_ManipulMode = mode; }
    void ClearManipulationMode() { m_ManipulMode = VXR_MANIPUL_NONE; }
    void SetPreKeyManipulationMode(const VXR_MANIPUL_MODE& mode) { m_PreKeyManipulMode = mode; }
    VXR_MANIPUL_MODE GetPreKeyManipulationMode() const { return m_PreKeyManipulMode; }
    void SetPreManipulationMode(const VXR_MANIPUL_MODE& mode) { m_PreManipulMode = mode; }
    VXR_MANIPUL_MODE GetPreManipulationMode() const { return m_PreManipulMode; }
    void StartDrawRubber() { m_IsDrawRubber = true; }
    void EndDrawRubber() { m_IsDrawRubber = false; }
    void StartDrawRocate() { m_IsDrawRocate = true; }
    void EndDrawRocate() { m_IsDrawRocate = false; }
    void SetDrawOutSide() { m_IsOutSide = true; }
    void SetNonMove(const bool& value) { m_IsNonMove = value; }
    void ResetTracking() { m_RotAngle = 0.0f; }
    void ResetRotateVec();
    /// False when the point lies more than 5 pixels inside the viewport.
    bool IsOutSide(const TAVPoint& point) const;

    // Members, in the order of the original view class.
    VXR_SELECTION_PICK_TYPE m_PickMode = VXR_PICK_NONE;
    VXR_ROTATION_CENTER_TYPE m_RotationCenterType = VXR_CENTER_BOX;
    int m_Projection = 1;
    VXR_MANIPUL_MODE m_ManipulMode = VXR_MANIPUL_NONE;
    bool m_IsKeyManipul = false;
    int m_IsLighting = 1;
    VXR_VIEW_TYPE m_ViewType = VXR_VIEW_ISO;
    int m_GridPitch = 50;
    int m_CoordinateRate = 4;
    bool m_IsGridAsoDisplay = true;
    VXR_MANIPUL_MODE m_PreManipulMode = VXR_MANIPUL_ROTATE;
    VXR_MANIPUL_MODE m_LastManipulMode = VXR_MANIPUL_ROTATE;
    VXR_MANIPUL_MODE m_PreKeyManipulMode = VXR_MANIPUL_ROTATE;
    std::string m_Text;
    bool m_IsDrawText = false;
    TAVPoint m_TextPos;
    bool m_IsButtonDown = false;
    bool m_IsDrawRubber = false;
    bool m_IsRubberShown = false;
    bool m_IsZoomCorrection = false;
    bool m_IsDrawRocate = false;
    bool m_IsOutSide = false;
    bool m_IsNonMove = false;
    /// The window that made the context (stands where the device and rendering contexts stood).
    TAVGLHost* m_pHost = nullptr;
    bool m_HasContext = false;
    double m_MinMax[6] = {-100.0, -100.0, -100.0, 100.0, 100.0, 100.0};
    int m_ColorIndex = 0;
    std::vector<std::uint32_t> m_SystemColors;
    std::uint32_t m_BackgroundColor = 0x525252;
    std::uint32_t m_GradientTopColor = 0x640000;
    std::uint32_t m_GradientBottomColor = 0xC8C8C8;
    double m_DesktopWidth = 0.0;
    double m_DesktopHeight = 0.0;
    double m_ZoomScaleWidth = 1.0;
    double m_PreZoomScaleWidth = -1.0;
    int m_ViewportWidth = 0;
    int m_ViewportHeight = 0;
    float m_NearFactor = -1.0f;
    float m_FarFactor = 1.0f;
    float m_DepthRange = 2000.0f;
    float m_PanX = 0.0f;
    float m_PanY = 0.0f;
    float m_ViewScale;
    int m_IsFirstFrustum = 1;
    float m_RefFrustum[6] = {};
    bool m_IsRotating = false;
    float m_RotAngle = 0.0f;
    float m_RotAxis[3] = {};
    float m_ViewMatrix[16];
    TAVPoint m_LastPoint;
    TAVPoint m_CurPoint;
    float m_TrackPrev[3] = {};
    float m_TrackCur[3] = {};
    TAVPoint m_RubberStart;
    TAVPoint m_RubberEnd;
    bool m_IsLButtonDown = false;
    bool m_IsRButtonDown = false;
    float m_SceneScale = 1000.0f;
    TPMVec3D m_CenterPnt;
    double m_RotateSize = 100.0;
    int m_RegionRect[4] = {};
    ZOOM_UPDATE_TYPE m_ZoomUpdateType = ZOOM_UPDATE_NONE;
    unsigned int m_BitmapFontBase = 0;
    bool m_IsTempPick = false;
    /// The modelview matrix of the last frame's view transform (column-major); the rotate drag
    /// reads the model axes from it.
    double m_FrameModelview[16];

private:
    void DrawGL();
    void DrawGradientBackground();
    void DrawLocalAxis();
    void DrawRotateTempAxis();
    void SetRotateCenter();
    void SetRotateSize();
    double GetRotateCircleR() const;
    void GenerateBitmapFont();
    void DrawRubber_Rocate();
    void DrawRubber_ZoomRect();
    /// The trackball vector of a window point.
    void PtTo3DVec(const TAVPoint& point, float out[3]) const;
    void ControlRotate(const TAVPoint& point, unsigned flags);
    /// Loads a preset matrix unless it is already the current type (and not forced).
    void applyPreset(TAVGLHost* window, bool force, VXR_VIEW_TYPE type, const float matrix[16]);
    /// Maps a window point (y from the bottom edge) onto the plane through the origin facing the
    /// viewer, with the current OpenGL matrices. False when the ray misses it.
    bool mapToViewPlane(double x, double yFromBottom, TPMVec3D& out) const;
    /// Eye-plane position of a window pixel (y downwards).
    double eyeX(int x) const;
    double eyeY(int y) const;
};
