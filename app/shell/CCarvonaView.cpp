// The 3D view: frame drawing, scene box and fit, presets, hints, mouse and modifier keys.
#include "app/shell/CCarvonaView.h"

#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"
#include "app/shell/CCarvonaApp.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVTriSurface.h"
#include "core/model/TAVWorkModel.h"
#include "core/sim/TAVSimModel.h"
#include "core/model/TAVOpenGLAPI.h"

#include "math/TPMBasePlane.h"
#include "math/TPMCylinder.h"
#include "math/TPMPntsLine.h"
#include "math/TPMTriangle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QResizeEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Key-state flags of the viewer's mouse handlers.
constexpr unsigned kLeft = 0x1;
constexpr unsigned kRight = 0x2;
constexpr unsigned kShift = 0x4;
constexpr unsigned kCtrl = 0x8;
constexpr unsigned kMiddle = 0x10;

// Modifier states: the virtual-key codes of Shift and Ctrl and their sum.
constexpr int kStateShift = 16;
constexpr int kStateCtrl = 17;
constexpr int kStateBoth = 33;

// Colour table slots.
enum Colour { kPath, kFrame, kWire, kShading, kSimulation, kSupportColour, kWork, kClamp };

CUserSettings* userSettings()
{
    SettingsHost* host = GetSettingsHost();
    return host != nullptr ? host->Settings() : nullptr;
}

void setLighting(int lightSet, bool on)
{
    if (lightSet < 0 || lightSet > 7)
        return;
    if (!on) {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHT1);
        glDisable(GL_LIGHT2);
        return;
    }
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    glDisable(GL_LIGHT2);
    glEnable(GL_LIGHTING);
    if (lightSet == 0) {
        glEnable(GL_LIGHT0);
    } else {
        glEnable(GL_LIGHT1);
        glEnable(GL_LIGHT2);
    }
}

void wireState()
{
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    setLighting(0, false);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

void shadedState(int lightSet)
{
    setLighting(lightSet, true);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void translucentState()
{
    shadedState(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void allOff()
{
    setLighting(0, false);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

/// Triangles of a surface made for this frame, one normal each.
void drawSurface(const TAVTriSurface& surface)
{
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < surface.GetTriNumber(); ++i) {
        const TPMTriangle& t = surface.GetTriangle(i);
        TPMVec3D n = t.GetNorVec();
        const double length = n.Length();
        if (length < 2e-12)
            continue;
        n = n / length;
        glNormal3f(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
        for (int k = 0; k < 3; ++k) {
            const TPMVec3D& p = t.GetVtx(k);
            glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        }
    }
    glEnd();
}

bool hasToolPath(TAVProcess& process)
{
    TPMCLPath* path = process.GetCLPath();
    return path != nullptr && !path->IsEmpty();
}

bool openGLAvailable()
{
    QOpenGLContext probe;
    return probe.create();
}

} // namespace

/// The OpenGL surface of the view; the view does the drawing and takes the input.
class CViewSurface : public QOpenGLWidget {
public:
    explicit CViewSurface(CCarvonaView* view) : QOpenGLWidget(view), m_pView(view)
    {
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void initializeGL() override { m_pView->initializeGL(); }
    void resizeGL(int width, int height) override { m_pView->resizeGL(width, height); }
    void paintGL() override { m_pView->paintGL(); }

private:
    CCarvonaView* m_pView;
};

CCarvonaView::CCarvonaView(CCarvonaDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_pViewer = std::make_unique<TAVOpenGL>();
    if (openGLAvailable())
        m_pSurface = new CViewSurface(this);
    if (m_pDocument != nullptr) {
        m_pDocument->AddView(this);
        m_pDocument->m_pView = this;
        m_pDocument->SetContextGuard([this](const std::function<void()>& work) {
            const bool current = makeContextCurrent();
            work();
            if (current)
                m_pSurface->doneCurrent();
        });
    }
}

bool CCarvonaView::makeContextCurrent()
{
    if (m_pSurface == nullptr || m_pSurface->context() == nullptr)
        return false;
    m_pSurface->makeCurrent();
    return true;
}

void CCarvonaView::Invalidate()
{
    if (m_pSurface != nullptr)
        m_pSurface->update();
}

void CCarvonaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pSurface != nullptr)
        m_pSurface->setGeometry(rect());
}

CCarvonaView::~CCarvonaView()
{
    if (m_pDocument != nullptr) {
        m_pDocument->RemoveView(this);
        m_pDocument->SetContextGuard(nullptr);
        if (m_pDocument->m_pView == this)
            m_pDocument->m_pView = nullptr;
    }
}

// ---- TAVGLHost ----

bool CCarvonaView::CreateContext(const TAVGLPixelFormat& /*format*/)
{
    // Qt made the context with the surface; the viewer only needs it current.
    return makeContextCurrent();
}

void CCarvonaView::GetDesktopSize(double& width, double& height)
{
    const QScreen* screen = this->screen();
    width = screen != nullptr ? screen->size().width() : 1920.0;
    height = screen != nullptr ? screen->size().height() : 1080.0;
}

bool CCarvonaView::IsMainWindowMinimized()
{
    const QWidget* top = window();
    return top != nullptr && top->isMinimized();
}

void CCarvonaView::DrawOverlayLine(const TAVPoint& from, const TAVPoint& to, std::uint32_t color)
{
    m_overlay2D.push_back({false, from, to, {}, color});
}

bool CCarvonaView::DrawOverlayText(const TAVPoint& at, const std::string& text, const TAVOverlayFont& /*font*/,
                                   std::uint32_t color)
{
    m_overlay2D.push_back({true, at, at, text, color});
    return true;
}

// ---- Widget ----

void CCarvonaView::initializeGL()
{
    (void)m_pViewer->InitialSetup(this);
    if (CUserSettings* settings = userSettings(); settings != nullptr)
        m_pViewer->SetBackgroundColor(settings->GetColor(CUserSettings::kBackTop),
                                      settings->GetColor(CUserSettings::kBackBottom));
    // A job opened before the context existed compiled nothing: build its display lists now.
    if (m_pDocument != nullptr && m_pDocument->GetTAVFile() != nullptr) {
        TAVFile& job = *m_pDocument->GetTAVFile();
        // False only for a model without surfaces, which leaves nothing to draw.
        if (job.GetModel() != nullptr)
            (void)job.GetModel()->CreateAISObject(0.0);
        const std::int32_t rounding = userSettings() != nullptr ? userSettings()->path_display_rounding : 0;
        if (TAVProject* project = job.GetTAVProject(); project != nullptr) {
            // False only for an empty path, which leaves nothing to draw.
            for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i)
                (void)project->GetProcess(i)->CreateCLAISObject(rounding);
        }
    }
}

void CCarvonaView::resizeGL(int width, int height)
{
    if (width == 0 || height == 0)
        return;
    m_bNotSized = false;
    m_width = width;
    m_height = height;
    m_pViewer->OnSize(this, 0, width, height);
}

void CCarvonaView::paintGL()
{
    if (m_pDocument == nullptr)
        return;
    m_bInPaint = true;
    m_overlay2D.clear();
    drawScene();
    m_bInPaint = false;
    // The first frame sets the viewer's reference frustum (marker and axis sizes follow it);
    // only then is the camera fitted to a default box.
    if (m_bFirstDrawFit && !m_bNotSized) {
        m_pViewer->OnViewFit(this, TPMBox3D(TPMVec3D(-10.0, -10.0, -10.0), TPMVec3D(10.0, 10.0, 10.0)));
        m_bFirstDrawFit = false;
        Invalidate();
    }

    QPainter painter(m_pSurface);
    for (const Overlay2D& item : m_overlay2D) {
        painter.setPen(QColor(item.color & 0xFF, (item.color >> 8) & 0xFF, (item.color >> 16) & 0xFF));
        if (item.text)
            painter.drawText(item.from.x, item.from.y, QString::fromStdString(item.caption));
        else
            painter.drawLine(item.from.x, item.from.y, item.to.x, item.to.y);
    }
    // The orientation icon of the preset.
    static const char* const kPresetNames[] = {"TOP", "FRONT", "RIGHT", "ISO"};
    if (m_nViewPreset >= 0 && m_nViewPreset <= 3) {
        const QRect icon(4, 4, 52, 20);
        painter.fillRect(icon, QColor(255, 255, 255, 170));
        painter.setPen(Qt::black);
        painter.drawRect(icon);
        painter.drawText(icon, Qt::AlignCenter, kPresetNames[m_nViewPreset]);
    }
}

bool CCarvonaView::AttachHost(TAVGLHost* host, int width, int height)
{
    m_pExternalHost = host;
    if (m_pViewer->InitialSetup(host) != 0 || !m_pViewer->m_HasContext)
        return false;
    m_bNotSized = false;
    m_width = width;
    m_height = height;
    m_pViewer->OnSize(host, 0, width, height);
    drawScene();
    m_bFirstDrawFit = false;
    return true;
}

void CCarvonaView::RenderScene()
{
    if (m_bNotSized)
        return;
    if (m_bInPaint || m_pExternalHost != nullptr) {
        drawScene();
        return;
    }
    // Outside a paint the frame is drawn by a synchronous repaint.
    if (m_pSurface != nullptr)
        m_pSurface->repaint();
}

void CCarvonaView::readColours()
{
    const CUserSettings* settings = userSettings();
    if (settings == nullptr)
        return;
    m_pViewer->SetBackgroundColor(settings->GetColor(CUserSettings::kBackTop),
                                  settings->GetColor(CUserSettings::kBackBottom));
    const int indexes[8] = {CUserSettings::kPath,
                            CUserSettings::kCuttingFrame,
                            CUserSettings::kModelWire,
                            CUserSettings::kModelShading,
                            CUserSettings::kSimulationResult,
                            CUserSettings::kSupport,
                            CUserSettings::kWork,
                            CUserSettings::kClamp};
    for (int i = 0; i < 8; ++i)
        (void)settings->GetColor(indexes[i], m_colours[i]);
}

void CCarvonaView::drawScene()
{
    readColours();
    m_pViewer->PreDrawGL();
    const bool shaded = IsShaded();
    CUserSettings* settings = userSettings();

    // Origin marker.
    glPushMatrix();
    m_pViewer->SetGLScale();
    glColor3f(1.0f, 0.0f, 0.0f);
    shadedState(0);
    TAVOpenGLAPI::Sphere(TPMVec3D(0.0, 0.0, 0.0), m_pViewer->GetSceneScale() / 80.0, 0.05);
    allOff();
    glPopMatrix();

    TPMPntsLine axis;
    m_pDocument->GetRotaryAxisLine(axis);
    const bool axisValid = axis.GetSize() == 2 && !axis.GetPoint(0).IsEqual(axis.GetPoint(1), 1e-7);
    double depth = 0.0;
    const bool hasDepth = settings != nullptr && settings->GetLimitDepth(depth);
    if (axisValid && !hasDepth && m_pDocument->m_bShowRotaryAxis) {
        glPushMatrix();
        setLighting(0, false);
        glEnable(GL_DEPTH_TEST);
        glColor3f(1.0f, 0.0f, 0.0f);
        glLineWidth(2.0f);
        glLineStipple(1, 0xF0F0);
        glEnable(GL_LINE_STIPPLE);
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < 2; ++i)
            glVertex3d(axis.GetPoint(i).x, axis.GetPoint(i).y, axis.GetPoint(i).z);
        glEnd();
        glLineWidth(1.0f);
        glDisable(GL_LINE_STIPPLE);
        glPopMatrix();
    }

    const auto drawCylinder = [&](double radius, const float colour[3], float alpha) {
        TAVTriSurface surface;
        surface.MakeSurfaceByCylinder(TPMCylinder(axis.GetPoint(0), axis.GetPoint(1), radius), 0, 0.001);
        glPushMatrix();
        if (shaded) {
            translucentState();
            glColor4f(colour[0], colour[1], colour[2], alpha);
        } else {
            wireState();
            glColor3fv(m_colours[kWire]);
        }
        drawSurface(surface);
        allOff();
        glPopMatrix();
    };
    const auto limitDepthCylinder = [&] {
        if (hasDepth && axisValid)
            drawCylinder(depth, m_colours[kSupportColour], 0.4f);
    };
    // With the menu extension loaded the work range is shown: the rotary work cylinder, or the
    // machine's work envelope when there is no rotary size.
    const auto workRange = [&] {
        const CCarvonaApp* app = CCarvonaApp::Current();
        if (app == nullptr || !app->HasMenuExtension() || settings == nullptr)
            return;
        double size = 0.0;
        if (settings->GetRotaryYZSize(size)) {
            if (axisValid) {
                const float colour[3] = {0.5f, 0.0f, 0.0f};
                drawCylinder(size * 0.5, colour, 0.2f);
            }
            return;
        }
        double x = 0.0, y = 0.0, z = 0.0;
        (void)settings->GetMaxWorkSize(x, y, z);
        TAVTriSurface envelope;
        envelope.MakeSurfaceByBox(TPMBox3D(TPMVec3D(-x / 2, -y / 2, -z / 2), TPMVec3D(x / 2, y / 2, z / 2)));
        glPushMatrix();
        if (shaded) {
            translucentState();
            glColor4f(0.1f, 0.1f, 0.0f, 0.2f);
        } else {
            wireState();
            glColor3fv(m_colours[kWire]);
        }
        drawSurface(envelope);
        allOff();
        glPopMatrix();
    };

    TAVFile* job = m_pDocument->GetTAVFile();
    if (job == nullptr) {
        limitDepthCylinder();
        workRange();
        m_pViewer->PostDrawGL();
        return;
    }

    if (TAVModel* model = job->GetModel(); model != nullptr && model->IsDisplay()) {
        glPushMatrix();
        if (shaded) {
            shadedState(2);
            glColor3fv(m_colours[kShading]);
        } else {
            wireState();
            glColor3fv(m_colours[kWire]);
        }
        model->Display();
        setLighting(0, false);
        glDisable(GL_COLOR_MATERIAL);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glPopMatrix();
    }
    limitDepthCylinder();

    TAVProject* project = job->GetTAVProject();
    if (project != nullptr) {
        for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
            TAVProcess* process = project->GetProcess(i);
            if (!hasToolPath(*process) || !process->IsDisplay())
                continue;
            glPushMatrix();
            setLighting(0, false);
            glEnable(GL_DEPTH_TEST);
            glColor3fv(m_colours[kPath]);
            process->Display();
            glPopMatrix();
        }
    }

    if (TAVSimModel* sim = job->GetSimModel(); sim != nullptr && sim->IsDisplay()) {
        glPushMatrix();
        shadedState(1);
        glColor3fv(m_colours[kSimulation]);
        sim->Display();
        allOff();
        glPopMatrix();
    }

    if (TAVSupport* support = job->GetSupport();
        support != nullptr && !support->GetTriMdl().IsEmpty() && support->IsDisplay()) {
        const bool pick1 = m_pDocument->m_nPickMode == 1;
        glPushMatrix();
        if (pick1) {
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_COLOR_MATERIAL);
            setLighting(0, false);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glColor3f(m_colours[kSupportColour][0] / 2, m_colours[kSupportColour][1] / 2,
                      m_colours[kSupportColour][2] / 2);
            support->Display();
        }
        if (shaded) {
            if (pick1) {
                translucentState();
                glColor4f(m_colours[kSupportColour][0], m_colours[kSupportColour][1], m_colours[kSupportColour][2],
                          0.5f);
            } else {
                shadedState(1);
                glColor3fv(m_colours[kSupportColour]);
            }
            support->Display();
        } else if (!pick1) {
            wireState();
            glColor3fv(m_colours[kSupportColour]);
            support->Display();
        }
        allOff();
        glPopMatrix();
    }

    if (project != nullptr) {
        TAVMolderFlask* frame = nullptr;
        TAVProcess* frameProcess = nullptr;
        for (std::int32_t i = 0; i < project->GetProcessNumber() && frame == nullptr; ++i) {
            TAVProcess* process = project->GetProcess(i);
            if (process->GetMolderFlask() != nullptr && process->GetMolderFlask()->IsDisplay()) {
                frame = process->GetMolderFlask();
                frameProcess = process;
            }
        }
        TAVWorkModel* work = job->GetWorkModel();
        if (work != nullptr && !work->IsDisplay())
            work = nullptr;
        if (frame != nullptr || work != nullptr) {
            glPushMatrix();
            wireState();
            if (frame != nullptr) {
                glColor3fv(m_colours[kFrame]);
                if (frameProcess->Get4AxisMode() != 0)
                    frame->Display2();
                else
                    frame->Display();
            }
            if (work != nullptr) {
                if (work->IsClamp()) {
                    glColor3fv(m_colours[kClamp]);
                    work->DisplayClamp2();
                }
                glColor3fv(m_colours[kWork]);
                work->Display2();
            }
            if (shaded) {
                translucentState();
                if (frame != nullptr) {
                    glColor4f(m_colours[kFrame][0], m_colours[kFrame][1], m_colours[kFrame][2], 0.5f);
                    frame->Display();
                }
                if (work != nullptr) {
                    glColor4f(m_colours[kWork][0], m_colours[kWork][1], m_colours[kWork][2], 0.2f);
                    work->Display();
                    if (work->IsClamp()) {
                        glColor4f(m_colours[kClamp][0], m_colours[kClamp][1], m_colours[kClamp][2], 0.2f);
                        work->DisplayClamp();
                    }
                }
            }
            allOff();
            glPopMatrix();
        }
    }

    glPushMatrix();
    setLighting(0, false);
    glDisable(GL_DEPTH_TEST);
    for (const DocOverlay& overlay : m_pDocument->Overlays())
        glCallList(overlay.listId);
    glPopMatrix();

    workRange();
    m_pDocument->DrawPickLineA();
    m_pDocument->DrawPickLineB();
    m_pViewer->PostDrawGL();
    job->SetViewScale(m_pViewer->GetViewScale());
}

// ---- Scene box, fit and presets ----

bool CCarvonaView::ComputeSceneBox(TPMBox3D& box) const
{
    box = TPMBox3D(TPMVec3D(-20.0, -20.0, -20.0), TPMVec3D(20.0, 20.0, 20.0));
    const TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    if (job == nullptr)
        return false;
    bool found = false;
    bool first = true;
    const auto add = [&](const TPMBox3D& part, bool counts) {
        if (first) {
            box.Initalize();
            first = false;
        }
        box.Merge(part);
        found = found || counts;
    };
    if (TAVModel* model = job->GetModel(); model != nullptr && model->IsDisplay())
        add(model->GetDspMinMax(), true);
    for (const DocOverlay& overlay : m_pDocument->Overlays())
        add(overlay.box, false);
    if (TAVSupport* support = job->GetSupport();
        support != nullptr && !support->GetTriMdl().IsEmpty() && support->IsDisplay())
        add(support->GetTriMdl().GetBox3D(), true);
    if (TAVProject* project = job->GetTAVProject(); project != nullptr) {
        for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
            TAVProcess* process = project->GetProcess(i);
            if (!process->IsDisplay() || !hasToolPath(*process))
                continue;
            add(process->GetCLPath()->GetMinMax(), true);
            TAVMolderFlask* frame = process->GetMolderFlask();
            if (frame != nullptr && !frame->GetTriMdl().IsEmpty() && frame->IsDisplay())
                add(frame->GetDspMinMax(), true);
        }
    }
    if (TAVWorkModel* work = job->GetWorkModel(); work != nullptr && work->IsDisplay())
        add(work->GetDspMinMax(), true);
    return found;
}

void CCarvonaView::UpdateModelBox()
{
    TPMBox3D box;
    if (ComputeSceneBox(box))
        m_pViewer->SetMinMax(box);
}

TPMTrsf CCarvonaView::GetViewMatrix() const
{
    TPMTrsf transform;
    if (m_pViewer == nullptr)
        return transform;
    double matrix[16];
    std::copy(std::begin(m_pViewer->m_ViewMatrix), std::end(m_pViewer->m_ViewMatrix), matrix);
    transform.SetOpenGLMatrix(matrix);
    return transform;
}

void CCarvonaView::fit(const TPMBox3D& box)
{
    const float startScale = m_pViewer->GetViewScale();
    const TPMVec3D startPan = m_pViewer->GetPanVec();
    m_pViewer->OnViewFit(this, box);
    if (m_bAnimateFit)
        animateFit(startScale, startPan, m_pViewer->GetViewScale(), m_pViewer->GetPanVec());
    m_bAnimateFit = true;
}

void CCarvonaView::FitToScene()
{
    TPMBox3D box;
    if (!ComputeSceneBox(box))
        return;
    fit(box);
}

void CCarvonaView::animateFit(float startScale, const TPMVec3D& startPan, float endScale, const TPMVec3D& endPan)
{
    TPMVec3D d = endPan - startPan;
    const double length = d.Length();
    if (length > 1e-23)
        d = d / length;
    const float scaleStep = (endScale - startScale) / kAnimationSteps;
    const double panStep = length / kAnimationSteps;
    m_pViewer->SetZoomUpdateType(ZOOM_UPDATE_STEP);
    for (int i = 0; i <= kAnimationSteps - 2; ++i) {
        m_pViewer->SetViewScale(startScale + i * scaleStep);
        m_pViewer->SetPanVec(startPan + d * (i * panStep));
        RenderScene();
    }
    m_pViewer->SetViewScale(endScale);
    m_pViewer->SetPanVec(endPan);
    m_pViewer->SetZoomUpdateType(ZOOM_UPDATE_LAST);
    RenderScene();
    m_pViewer->SetZoomUpdateType(ZOOM_UPDATE_NONE);
    Invalidate();
}

void CCarvonaView::applyPreset(int preset, bool force)
{
    switch (preset) {
    case 0:
        m_pViewer->OnViewTop(this, force);
        break;
    case 1:
        m_pViewer->OnViewFront(this, force);
        break;
    case 2:
        m_pViewer->OnViewRight(this, force);
        break;
    case 3:
        m_pViewer->OnViewIso(this, force);
        break;
    case 4:
        m_pViewer->OnViewBack(this, force);
        break;
    case 5:
        m_pViewer->OnViewLeft(this, force);
        break;
    default:
        break;
    }
}

void CCarvonaView::ReapplyViewPreset()
{
    if (m_nViewPreset >= 0 && m_nViewPreset <= 3)
        applyPreset(m_nViewPreset, /*force=*/true);
    FitToScene();
}

void CCarvonaView::OnUpdate(int hint)
{
    switch (hint) {
    case kHintNewJob:
        m_nViewPreset = 3;
        m_bAnimateFit = false;
        m_pViewer->OnViewIso(this, false);
        ReapplyViewPreset();
        m_bAnimateFit = true;
        SetRotateMode();
        break;
    case kHintRenderNow:
        RenderScene();
        break;
    case kHintRedraw:
        Invalidate();
        break;
    case kHintViewTop:
    case kHintViewFront:
    case kHintViewSide:
    case kHintViewIso:
    case kHintViewBack:
    case kHintViewRight:
    case kHintViewLeft: {
        const int preset = hint == kHintViewTop     ? 0
                           : hint == kHintViewFront ? 1
                           : hint == kHintViewIso   ? 3
                           : hint == kHintViewBack  ? 4
                           : hint == kHintViewLeft  ? 5
                                                    : 2;
        m_nViewPreset = preset;
        applyPreset(preset, false);
        FitToScene();
        break;
    }
    case kHintApplyPreset: {
        const int preset = m_pDocument->m_nViewPreset;
        if (preset < 0 || preset > 3)
            break;
        m_pViewer->SetupViewType(static_cast<VXR_VIEW_TYPE>(-1));
        m_nViewPreset = preset;
        applyPreset(preset, false);
        FitToScene();
        m_pViewer->SetupViewType(static_cast<VXR_VIEW_TYPE>(preset));
        break;
    }
    case kHintFitWithMargin: {
        TPMBox3D box;
        if (ComputeSceneBox(box)) {
            box.Offset(m_pDocument->m_dFitMargin);
            fit(box);
        }
        break;
    }
    case kHintSuppressNextFit:
        m_bAnimateFit = false;
        break;
    case kHintPickMode:
        if (pagePicking())
            m_pViewer->SetEventMode(VXR_MANIPUL_NONE);
        break;
    case kHintApplyMatrix: {
        float matrix[16];
        m_pDocument->m_ApplyMatrix.GetOpenGLMatrix(matrix);
        m_pViewer->UpdateMatrix(matrix);
        break;
    }
    case kHintReadPreset: {
        const int type = m_pViewer->m_ViewType;
        m_pDocument->m_nViewPreset = type >= 0 && type <= 5 ? type : -1;
        break;
    }
    case kHintReadMouseMode:
        m_pDocument->SetMouseMode(m_pViewer->m_ManipulMode);
        break;
    case kHintApplyMouseMode:
        m_pViewer->SetEventMode(static_cast<VXR_MANIPUL_MODE>(m_pDocument->m_nMouseMode));
        break;
    case kHintCursorKind: {
        static const int kCursors[] = {217, 222, 221, 220, 223, 191, kCursorCross, 191, 191, 191, 191, 328};
        const int kind = m_pDocument->m_nCursorKind;
        setCursorId(kind >= 0 && kind <= 11 ? kCursors[kind] : kCursorCross);
        break;
    }
    case kHintReadScalePan:
        m_pDocument->StoreViewScalePan(m_pViewer->GetViewScale(), m_pViewer->GetPanVec());
        break;
    case kHintApplyScalePan:
        m_pViewer->SetViewScale(m_pDocument->m_fApplyScale);
        m_pViewer->SetPanVec(TPMVec3D(m_pDocument->m_vApplyPan.x, m_pDocument->m_vApplyPan.y, 0.0));
        break;
    case kHintEndModifier:
        m_pViewer->m_IsKeyManipul = false;
        m_bModifierHeld = false;
        releaseMouse();
        break;
    case kHintPreKeyMode:
        m_pViewer->SetEventMode(m_pViewer->GetPreKeyManipulationMode());
        break;
    case kHintFit:
        FitToScene();
        break;
    default:
        break;
    }
}

// ---- Commands ----

int CCarvonaView::GetManipulationMode() const
{
    return m_pViewer->m_ManipulMode;
}

int CCarvonaView::GetViewType() const
{
    return m_pViewer != nullptr ? static_cast<int>(m_pViewer->m_ViewType) : 3;
}

bool CCarvonaView::IsShaded() const
{
    return m_pViewer->m_IsLighting == 1;
}

bool CCarvonaView::pagePicking() const
{
    return m_pDocument != nullptr && m_pDocument->m_nPickMode >= 1 && m_pDocument->m_nPickMode <= 6;
}

void CCarvonaView::ShowWireframe()
{
    m_pViewer->m_IsLighting = 0;
    Invalidate();
}

void CCarvonaView::ShowShaded()
{
    m_pViewer->m_IsLighting = 1;
    Invalidate();
}

void CCarvonaView::SetRotateMode()
{
    m_pViewer->SetEventMode(VXR_MANIPUL_ROTATE);
    if (!pagePicking())
        m_pViewer->SetPreKeyManipulationMode(VXR_MANIPUL_ROTATE);
    Invalidate();
}

void CCarvonaView::SetPanMode()
{
    m_pViewer->SetEventMode(VXR_MANIPUL_PAN);
    if (!pagePicking())
        m_pViewer->SetPreKeyManipulationMode(VXR_MANIPUL_PAN);
    Invalidate();
}

void CCarvonaView::SetZoomMode()
{
    m_pViewer->m_IsZoomCorrection = true;
    m_pViewer->SetEventMode(VXR_MANIPUL_ZOOMRECT);
    if (!pagePicking())
        m_pViewer->SetPreKeyManipulationMode(VXR_MANIPUL_ZOOMRECT);
    Invalidate();
}

void CCarvonaView::ToggleMode(int mode)
{
    if (GetManipulationMode() == mode) {
        m_pViewer->SetEventMode(VXR_MANIPUL_NONE);
        return;
    }
    if (mode == VXR_MANIPUL_ROTATE)
        SetRotateMode();
    else if (mode == VXR_MANIPUL_PAN)
        SetPanMode();
    else
        SetZoomMode();
}

// ---- Mouse and keys ----

int CCarvonaView::ModifierAction(int code, int keyPan, int keyRotate, int keyZoom)
{
    if (code == 0)
        return VXR_MANIPUL_NONE;
    if (keyPan == code)
        return VXR_MANIPUL_PAN;
    if (keyRotate == code)
        return VXR_MANIPUL_ROTATE;
    if (keyZoom == code)
        return VXR_MANIPUL_ZOOM;
    return VXR_MANIPUL_NONE;
}

void CCarvonaView::setCursorId(int id)
{
    m_nCursor = id;
    switch (id) {
    case kCursorRotate:
        setCursor(Qt::OpenHandCursor);
        break;
    case kCursorPan:
        setCursor(Qt::SizeAllCursor);
        break;
    case kCursorZoom:
        setCursor(Qt::SizeVerCursor);
        break;
    case kCursorZoomWindow:
    case kCursorCross:
        setCursor(Qt::CrossCursor);
        break;
    default:
        setCursor(Qt::PointingHandCursor);
        break;
    }
}

void CCarvonaView::setCursorForMode(int mode)
{
    setCursorId(mode == 1   ? kCursorRotate
                : mode == 2 ? kCursorZoom
                : mode == 3 ? kCursorPan
                : mode == 4 ? kCursorZoomWindow
                            : kCursorCross);
}

int CCarvonaView::modifierState(Qt::KeyboardModifiers modifiers) const
{
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    return shift && ctrl ? kStateBoth : ctrl ? kStateCtrl : shift ? kStateShift : 0;
}

void CCarvonaView::applyModifierAction(int state)
{
    const CUserSettings* settings = userSettings();
    if (settings == nullptr || state == 0)
        return;
    const int code = state == kStateShift ? 1 : state == kStateCtrl ? 2 : 3;
    const int action = ModifierAction(code, settings->key_pan, settings->key_rotate, settings->key_zoom);
    if (action == VXR_MANIPUL_NONE)
        return;
    const bool wasZoomWindow = m_pViewer->m_ManipulMode == VXR_MANIPUL_ZOOMRECT;
    setCursorForMode(action);
    m_pViewer->SetEventMode(static_cast<VXR_MANIPUL_MODE>(action));
    if ((action == VXR_MANIPUL_PAN || action == VXR_MANIPUL_ROTATE) && wasZoomWindow)
        m_pViewer->m_LastPoint = TAVPoint{m_lastMouse.x(), m_lastMouse.y()};
}

void CCarvonaView::keyDownLogic(Qt::KeyboardModifiers modifiers)
{
    m_nModifierState = modifierState(modifiers);
    applyModifierAction(m_nModifierState);
    m_bModifierHeld = true;
    m_pDocument->m_bModifierHeld = true;
}

void CCarvonaView::keyUpLogic(Qt::KeyboardModifiers modifiers)
{
    m_nModifierState = modifierState(modifiers);
    if (m_nModifierState == 0)
        m_pViewer->SetEventMode(m_pViewer->GetPreKeyManipulationMode());
    applyModifierAction(m_nModifierState);
    m_pViewer->m_IsKeyManipul = false;
    m_bModifierHeld = false;
    m_pDocument->m_bModifierHeld = false;
}

void CCarvonaView::keyPressEvent(QKeyEvent* event)
{
    if (pagePicking()) {
        m_bModifierHeld = false;
        return;
    }
    keyDownLogic(event->modifiers());
    QWidget::keyPressEvent(event);
}

void CCarvonaView::keyReleaseEvent(QKeyEvent* event)
{
    if (pagePicking()) {
        releaseMouse();
        return;
    }
    keyUpLogic(event->modifiers());
    QWidget::keyReleaseEvent(event);
}

unsigned CCarvonaView::keyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) const
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= kLeft;
    if (buttons & Qt::RightButton)
        flags |= kRight;
    if (buttons & Qt::MiddleButton)
        flags |= kMiddle;
    if (modifiers & Qt::ShiftModifier)
        flags |= kShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kCtrl;
    return flags;
}

bool CCarvonaView::ScreenToWorld(const QPoint& point, TPMVec3D& world)
{
    if (!makeContextCurrent())
        return false;
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double x = point.x() * devicePixelRatioF();
    const double y = viewport[3] - point.y() * devicePixelRatioF();
    double near[3];
    double far[3];
    if (gluUnProject(x, y, 0.0, modelview, projection, viewport, &near[0], &near[1], &near[2]) != GL_TRUE ||
        gluUnProject(x, y, 1.0, modelview, projection, viewport, &far[0], &far[1], &far[2]) != GL_TRUE)
        return false;
    const TPMBasePlane plane(TPMVec3D(modelview[2], modelview[6], modelview[10]), TPMVec3D(0.0, 0.0, 0.0));
    return plane.GetCrossPointByLine(TPMVec3D(near[0], near[1], near[2]), TPMVec3D(far[0], far[1], far[2]), world);
}

void CCarvonaView::mousePressEvent(QMouseEvent* event)
{
    const unsigned flags = keyFlags(event->modifiers(), event->buttons());
    m_lastFlags = flags;
    m_bButtonDown = true;
    const TAVPoint point{event->position().toPoint().x(), event->position().toPoint().y()};
    if (event->button() == Qt::LeftButton) {
        TPMVec3D world(0.0, 0.0, 0.0);
        (void)ScreenToWorld(event->position().toPoint(), world);
        m_pDocument->PostViewMouseEvent(kHintViewButtonDown, world, event->position().toPoint());
        m_pViewer->OnLButtonDown(this, flags, point);
    } else if (event->button() == Qt::RightButton) {
        m_pViewer->OnRButtonDown(this, flags, point);
    }
}

void CCarvonaView::mouseReleaseEvent(QMouseEvent* event)
{
    const unsigned flags = keyFlags(event->modifiers(), event->buttons());
    m_lastFlags = flags;
    m_bButtonDown = false;
    const TAVPoint point{event->position().toPoint().x(), event->position().toPoint().y()};
    if (event->button() == Qt::LeftButton) {
        TPMVec3D world(0.0, 0.0, 0.0);
        (void)ScreenToWorld(event->position().toPoint(), world);
        m_pDocument->PostViewMouseEvent(kHintViewButtonUp, world, event->position().toPoint());
        if (m_pDocument->m_bClickConsumed) {
            // The page used the click: it must not zoom, and zoom-window mode stays.
            m_pViewer->SetEventMode(VXR_MANIPUL_NONE);
            m_pViewer->OnLButtonUp(this, flags, point);
            m_pViewer->SetEventMode(VXR_MANIPUL_ZOOMRECT);
        } else {
            m_pViewer->OnLButtonUp(this, flags, point);
        }
        m_pDocument->m_bClickConsumed = false;
    } else if (event->button() == Qt::RightButton) {
        m_pViewer->OnRButtonUp(this, flags, point);
    }
}

void CCarvonaView::wheelEvent(QWheelEvent* event)
{
    m_lastFlags = keyFlags(event->modifiers(), event->buttons());
    if (m_pDocument->GetTAVFile() == nullptr)
        return;
    const TAVPoint point{event->position().toPoint().x(), event->position().toPoint().y()};
    (void)m_pViewer->OnMouseWheel(this, m_lastFlags, static_cast<short>(event->angleDelta().y()), point);
    Invalidate();
}

void CCarvonaView::applyPointerCursor()
{
    // What the window system asks before every move over the view.
    const int kind = m_pDocument->m_nCursorKind;
    switch (m_pDocument->m_nPickMode) {
    case 1:
        setCursorId(kCursorPan);
        break;
    case 3:
        setCursorId(kind == 2 ? 220 : kind == 3 ? 221 : kCursorCross);
        break;
    case 4:
        setCursorId(kind == 0 ? 219 : kCursorCross);
        break;
    default:
        setCursorForMode(m_pViewer->m_ManipulMode);
        break;
    }
}

void CCarvonaView::mouseMoveEvent(QMouseEvent* event)
{
    applyPointerCursor();
    const QPoint window = event->position().toPoint();
    const unsigned flags = keyFlags(event->modifiers(), event->buttons());
    TPMVec3D world(0.0, 0.0, 0.0);
    (void)ScreenToWorld(window, world);
    m_pDocument->PostViewMouseEvent(kHintViewMouseMove, world, window);
    m_lastMouse = window;
    if (!m_pViewer->m_IsKeyManipul && !m_bModifierHeld)
        m_pViewer->SetPreManipulationMode(m_pViewer->m_ManipulMode);
    if (m_pDocument->GetTAVFile() == nullptr)
        return;

    bool suppress = false;
    bool picking = false;
    const unsigned modifierBits = flags & (kShift | kCtrl);
    const unsigned buttonBits = flags & (kLeft | kRight | kMiddle);
    const int code = modifierBits == kShift ? 1 : modifierBits == kCtrl ? 2 : modifierBits == (kShift | kCtrl) ? 3 : 0;
    const CUserSettings* settings = userSettings();
    const auto modeFor = [&](int c) {
        return settings != nullptr ? ModifierAction(c, settings->key_pan, settings->key_rotate, settings->key_zoom) : 0;
    };
    if (pagePicking()) {
        picking = true;
        suppress = !m_pDocument->m_bPanZoomInPick;
        m_bModifierHeld = code != 0 && buttonBits == 0;
        m_pViewer->m_IsKeyManipul = m_bModifierHeld;
        if (m_pDocument->m_bPanZoomInPick) {
            const int kind = m_pDocument->m_nCursorKind;
            if (kind == 5 || kind == 7)
                setCursorId(kCursorPan);
            else if (kind == 6)
                setCursorId(kCursorZoom);
            else if (kind == 8)
                setCursorId(kCursorRotate);
            else if (kind == 9)
                setCursorId(kCursorZoomWindow);
        }
    } else {
        const bool shiftLike =
            modifierBits == kShift && (buttonBits == 0 || buttonBits == kLeft || buttonBits == kRight);
        const bool ctrlLike = modifierBits == kCtrl && (buttonBits == 0 || buttonBits == kLeft || buttonBits == kRight);
        if ((shiftLike || ctrlLike) && !m_bModifierHeld)
            keyDownLogic(event->modifiers());
        else if (!shiftLike && !ctrlLike && m_bModifierHeld)
            keyUpLogic(event->modifiers());

        if (code != 0 && buttonBits == kLeft) {
            m_pViewer->m_IsKeyManipul = true;
            if (const int mode = modeFor(code); mode != 0)
                m_pViewer->SetEventMode(static_cast<VXR_MANIPUL_MODE>(mode));
            setCursorForMode(m_pViewer->m_ManipulMode);
        } else if (code != 0 && buttonBits == 0) {
            m_pViewer->m_IsKeyManipul = true;
            if (const int mode = modeFor(code); mode != 0)
                m_pViewer->SetEventMode(static_cast<VXR_MANIPUL_MODE>(mode));
            suppress = true;
        } else if (m_pViewer->m_IsKeyManipul) {
            m_pViewer->m_IsKeyManipul = false;
            m_pViewer->SetEventMode(m_pViewer->GetPreKeyManipulationMode());
            suppress = true;
        } else {
            m_pViewer->SetEventMode(m_pViewer->GetPreKeyManipulationMode());
            if (flags == kLeft || flags == kRight)
                setCursorForMode(m_pViewer->m_ManipulMode);
            else
                suppress = true;
        }
    }
    if (m_bModifierHeld && (!m_pViewer->m_IsKeyManipul || picking))
        suppress = true;
    m_pViewer->SetNonMove(suppress);
    m_pViewer->OnMouseMove(this, flags, TAVPoint{window.x(), window.y()});
}
