// The cut-face page.
#include "app/panels/CDetailPP2.h"

#include "app/controls/CStaticTransparent.h"
#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/DetailControls.h"
#include "app/resources/ProcessKindPictures.h"
#include "app/document/CMachineConfig.h"
#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"
#include "app/document/CCarvonaDoc.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVTriModel.h"
#include "core/model/TAVWorkModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

using namespace detail_controls;

namespace {

// Chooses the side from which the work is cut: one of four fixed faces or a free angle. Loading
// selects the stored face and enables only the choices that the configured machine allows. Apply
// checks the angle, asks about existing paths, writes face and angle, and then rebuilds frame and
// model, since both depend on the face. Leaving the page checks the angle as well and ends with a
// warning if the clamp would be hit.
constexpr int kIdsAngleRange = 42932;
constexpr int kIdsClampCollision = 42970;

// Falls back to a default-built configuration when there is no settings host or it has no
// settings, so callers need no null check.
CMachineConfig configuredMachine()
{
    SettingsHost* host = GetSettingsHost();
    const CUserSettings* settings = host != nullptr ? host->Settings() : nullptr;
    return settings != nullptr ? settings->machine : CMachineConfig{};
}

} // namespace

// The position of a button in m_faces is also the cut-face number in the process and the offset
// from kIdTop. Reordering the texts or the control ids would therefore store a different face;
// index 4 is the free angle.
CDetailPP2::CDetailPP2(CPanelSet* owner, QWidget* parent) :
    CPanelDetail(kDialogId, owner, parent), m_pAngle(new QLineEdit(this)), m_pDegree(new QLabel("度", this))
{
    const std::array<const char*, 5> texts{"上面[+Z]", "下面[-Z]", "前面[-Y]", "背面[+Y]", "任意の角度から指定"};
    auto* group = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < 5; ++i) {
        m_faces[i] = new QRadioButton(texts[i], this);
        gui::setControlId(m_faces[i], kIdTop + static_cast<int>(i));
        group->addButton(m_faces[i]);
        grid->addWidget(m_faces[i], static_cast<int>(i), 0, 1, 3);
        connect(m_faces[i], &QRadioButton::clicked, this, [this, i] { onFace(static_cast<int>(i)); });
    }
    gui::setControlId(m_pAngle, kIdAngleEdit);
    gui::setControlId(m_pDegree, kIdDegree);
    m_pAngle->setMaxLength(10);
    grid->addWidget(m_pAngle, 5, 1);
    grid->addWidget(m_pDegree, 5, 2);
    auto* pictures = new QHBoxLayout;
    for (const auto& [id, bitmap] : {std::pair{1127, 158}, std::pair{1125, 159}, std::pair{1126, 157}}) {
        auto* picture = new CStaticTransparent(this);
        gui::setControlId(picture, id);
        picture->setProperty("bitmapId", bitmap);
        picture->SetBitmap(DetailPicture(bitmap).toImage());
        pictures->addWidget(picture);
    }
    Body()->addLayout(grid);
    Body()->addLayout(pictures);
    FixSize();
    connect(m_pAngle, &QLineEdit::textChanged, this, [this] { onAngleChanged(); });
}

bool CDetailPP2::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    selectOnly(m_faces[0]);
    return true;
}

// Returns -1 when no button is checked, and WriteToProcess then leaves the stored face alone.
int CDetailPP2::selectedFace() const
{
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (m_faces[i]->isChecked())
            return static_cast<int>(i);
    }
    return -1;
}

// Fills the page from the process, and returns false without touching it if there is no process or
// the face number is above 4. A negative face keeps the present selection.
bool CDetailPP2::LoadFromProcess()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr || process->GetCutFace() > 4)
        return false;
    const int face = process->GetCutFace();
    m_dAngle = process->GetCutAngle();
    if (face >= 0)
        selectOnly(m_faces[static_cast<std::size_t>(face)]);
    m_pAngle->setEnabled(face == 4);
    const CMachineConfig machine = configuredMachine();
    bool anyAngle = true;
    // A machine with a rotary unit offers each face and the free angle. Without one the top is
    // enabled, the bottom only if the milling choice has a nonzero cut_face, and the rest are
    // disabled.
    if (machine.HasRotaryUnit()) {
        enable({m_faces[0], m_faces[1], m_faces[2], m_faces[3]}, true);
    } else {
        CMillingChoice choice;
        if (GetDocument() != nullptr)
            GetDocument()->GetMillingChoice(choice);
        m_faces[0]->setEnabled(true);
        m_faces[1]->setEnabled(choice.cut_face != 0);
        enable({m_faces[2], m_faces[3]}, false);
        anyAngle = false;
    }
    enable({m_faces[4], m_pDegree}, anyAngle);
    m_pAngle->setEnabled(anyAngle && m_faces[4]->isChecked());
    // Comes after the general rule because it narrows it: these machines have a rotary unit, or
    // may have, yet get neither the front and back faces nor the free angle.
    if (machine.IsRotaryId7or9or23())
        enable({m_faces[2], m_faces[3], m_faces[4], m_pAngle}, false);
    // Setting the text can run onAngleChanged and enable Apply, so OnSetActive and OnApply disable
    // Apply after they load.
    SetEditAngle(kIdAngleEdit, &m_dAngle);
    return true;
}

// Apply is enabled only when the chosen face differs from the stored one. The angle edit is usable
// for face 4 alone.
void CDetailPP2::onFace(int face)
{
    selectOnly(m_faces[static_cast<std::size_t>(face)]);
    const TAVProcess* process = LeavingProcess();
    if (process != nullptr && process->GetCutFace() != face)
        EnableApply(true);
    m_pAngle->setEnabled(face == 4);
}

void CDetailPP2::onAngleChanged()
{
    (void)FilterNumericEdit(m_pAngle, 1, -1);
    const double angle = GetEditNumber(kIdAngleEdit);
    if (angle >= 0.0 && angle <= kMaxAngleDeg)
        EnableApply(true);
}

// The angle matters only for the free-angle choice, so the fixed faces pass whatever the edit
// holds. Both ends of the range, 0 and kMaxAngleDeg, are accepted. On failure the text is selected
// for retyping.
bool CDetailPP2::CheckAngle()
{
    if (!m_faces[4]->isChecked())
        return true;
    const double angle = GetEditNumber(kIdAngleEdit);
    if (angle >= 0.0 && angle <= kMaxAngleDeg)
        return true;
    (void)BusyMessageBox(kIdsAngleRange, gui::MB_OK | gui::MB_ICONWARNING);
    m_pAngle->setFocus();
    m_pAngle->selectAll();
    return false;
}

// The cutter path is cleared because it belongs to the old face. The angle is written for the
// fixed faces too.
void CDetailPP2::WriteToProcess(TAVProcess* process)
{
    process->ClearCLPath();
    const int face = selectedFace();
    if (face >= 0)
        process->SetCutFace(TAVProcess::TAVPRO_CUTFACE(face));
    m_dAngle = GetEditNumber(kIdAngleEdit);
    process->SetOptAngle(m_dAngle);
}

// The angle counts only if face 4 is both chosen and stored. With face 4 stored at 30 degrees,
// typing 45 is a change; with the top face stored and chosen, the same 45 is not.
void CDetailPP2::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (process == nullptr)
        return;
    const int face = selectedFace();
    m_bModified = face != process->GetCutFace() ||
                  (face == 4 && process->GetCutFace() == 4 &&
                   std::fabs(GetEditNumber(kIdAngleEdit) - process->GetCutAngle()) >= kChangeTolerance);
}

void CDetailPP2::rebuildFrameAndModel(TAVProcess* process)
{
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (file == nullptr)
        return;
    document->WithViewContext([&] {
        process->UpdateMolderFlask(file);
        process->UpdateModel(file);
    });
}

bool CDetailPP2::OnSetActive()
{
    (void)LoadFromProcess();
    EnableApply(false);
    return true;
}

// The angle is checked before the question about paths, so the user is not asked about a change
// that cannot be applied.
bool CDetailPP2::OnApply()
{
    if (!CheckAngle())
        return false;
    TAVProcess* process = ShownProcess();
    CCarvonaDoc* document = GetDocument();
    if (process == nullptr || document == nullptr)
        return false;
    // Answering No takes the edits back to the stored values and returns false; the process has
    // not been written at this point.
    if (document->ConfirmClearPaths(process, true) == gui::IDNO) {
        (void)LoadFromProcess();
        m_bModified = false;
        EnableApply(false);
        return false;
    }
    WriteToProcess(process);
    rebuildFrameAndModel(process);
    CMillingChoice choice;
    document->GetMillingChoice(choice);
    TAVFile* file = document->GetTAVFile();
    // The support display is refreshed after frame and model have been rebuilt for the new face.
    // The local triangle model only receives the result of UpdateDisplay and is emptied at once.
    if (choice.add_support == 1 && file != nullptr && file->GetSupport() != nullptr) {
        document->WithViewContext([&] {
            file->GetSupport()->SetUpDisplay(file, process);
            TAVTriModel triangles;
            file->GetSupport()->UpdateDisplay(triangles, file, process->GetCuttingOptAngle());
            triangles.Clear();
        });
    }
    m_bModified = false;
    EnableApply(false);
    document->RedrawViews();
    return CPanelDetail::OnApply();
}

// Warns if the clamp would collide with the work, without preventing the page from closing. The
// machine types listed first are left out of the test.
void CDetailPP2::checkClampCollision()
{
    const CMachineConfig machine = configuredMachine();
    if (machine.IsRotaryId6or22() || machine.IsRotaryId7or9or23() || machine.IsRotaryId8or10or24() ||
        machine.IsRotaryId19or36())
        return;
    TAVProcess* process = ShownProcess();
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (process == nullptr || process->GetMolderFlask() == nullptr || file == nullptr ||
        file->GetWorkModel() == nullptr)
        return;
    const TPMBox3D box = process->GetMolderFlask()->GetDspMinMax();
    // The test is made at one X end of the frame. For a frame from -50 to 50 it uses 50 on
    // machines 11 and 25, and -50 on the others.
    const double x = machine.IsRotaryId11or25() ? box.GetMax().x : box.GetMin().x;
    if (file->GetWorkModel()->IsCollisionClamp(x))
        (void)BusyMessageBox(kIdsClampCollision, gui::MB_OK | gui::MB_ICONWARNING);
}

void CDetailPP2::OnLeaveWritten(TAVProcess* process)
{
    // Frame and model turn with the new face; the support display waits for the next Apply.
    rebuildFrameAndModel(process);
    if (GetDocument() != nullptr)
        GetDocument()->RedrawViews();
}

bool CDetailPP2::OnKillActive()
{
    // When the process item itself is current, the changes are dropped and the page closes without
    // a question.
    if (Owner() != nullptr && Owner()->IsProcessItemCurrent()) {
        m_bModified = false;
        return true;
    }
    // The angle is checked before LeaveAsking, which may write the page to the process.
    if (LeavingProcess() != nullptr && !CheckAngle())
        return false;
    if (!LeaveAsking())
        return false;
    // Runs last, so that the frame tested already matches a face written while leaving.
    checkClampCollision();
    return true;
}
