// The cutting-condition page of milling processes.
#include "app/panels/CDetailPP7.h"

#include "app/gui/ControlMap.h"
#include "app/settings/RangeError.h"

#include "core/job/TAVProcess.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

// Feed, spindle speed and cut depth belong to the base page, which receives their edits through
// setSharedEdits(). Path interval and margin are kept, read and compared here.
CDetailPP7::CDetailPP7(CPanelSet* owner, QWidget* parent) : CDetailConditionPage(kDialogId, owner, parent)
{
    auto* grid = new QGridLayout;
    QLineEdit* feed = addRow(grid, "切削速度(&F):", kIdFeed, "mm/min", 1093);
    QLineEdit* spindle = addRow(grid, "スピンドル(&S):", kIdSpindle, "rpm", 0);
    QLineEdit* zPitch = addRow(grid, "切り込み量(&C):", kIdZPitch, "mm", kIdZPitchUnit, kIdZPitchLabel);
    m_pXYPitch = addRow(grid, "パス間隔(&P):", kIdXYPitch, "mm", kIdXYPitchUnit, kIdXYPitchLabel);
    m_pMargin = addRow(grid, "仕上げ代(&M):", kIdMargin, "mm", kIdMarginUnit);
    Body()->addLayout(grid);
    // The labels are looked up by control id, so this has to follow the addRow() calls that create
    // them.
    m_unitLabels = {gui::control<QLabel>(this, kIdZPitchUnit), gui::control<QLabel>(this, kIdXYPitchUnit),
                    gui::control<QLabel>(this, kIdMarginUnit)};
    FixSize();
    setSharedEdits(feed, spindle, zPitch);
    for (QLineEdit* edit : {m_pXYPitch, m_pMargin})
        filterOnChange(edit, 0, -1);
}

bool CDetailPP7::OnInitDialog()
{
    return CPanelDetail::OnInitDialog();
}

void CDetailPP7::UpdateUnitLabels()
{
    ShowLengthUnit(m_unitLabels);
}

// Shows the process's values, then enables the cut depth and path interval fields according to cut
// method and cut mode.
bool CDetailPP7::LoadFromProcess()
{
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    loadShared(*process);
    m_dXYPitch = process->GetXYPitch();
    m_dMargin = process->GetMargin();
    SetEditLength(kIdXYPitch, &m_dXYPitch);
    SetEditLength(kIdMargin, &m_dMargin);
    QWidget* zLabel = gui::control<QWidget>(this, kIdZPitchLabel);
    QWidget* xyLabel = gui::control<QWidget>(this, kIdXYPitchLabel);
    const int method = process->GetCutMethod();
    if (method == 0 || method == 1) {
        // Scan lines step down only on the rotary axis, and only when roughing.
        const bool zOn = process->GetCutMode() == 0 && process->Get4AxisMode() == 1;
        m_pXYPitch->setEnabled(true);
        zLabel->setEnabled(zOn);
        m_pZPitch->setEnabled(zOn);
        xyLabel->setEnabled(true);
    } else if (method == 2 && process->GetCutMode() != 0) {
        // Method 2 outside cut mode 0 works by depth alone, so the path interval is greyed.
        m_pZPitch->setEnabled(true);
        m_pXYPitch->setEnabled(false);
        zLabel->setEnabled(true);
        xyLabel->setEnabled(false);
    } else {
        // Both fields apply to the rest, including method 2 in cut mode 0. They are enabled
        // explicitly because the process shown before may have left them greyed.
        for (QWidget* widget : {static_cast<QWidget*>(m_pZPitch), static_cast<QWidget*>(m_pXYPitch), zLabel, xyLabel})
            widget->setEnabled(true);
    }
    return true;
}

// With check set, the edits are tested before anything is read, so a failed test leaves the
// members as they were. Without a process only feed and spindle are tested, as the other limits
// come from its tool.
bool CDetailPP7::readConditions(TAVProcess* process, bool check)
{
    if (check) {
        if (!checkFeedAndSpindle(m_pFeed, m_pSpindle))
            return false;
        if (process != nullptr) {
            const double tipMm = process->GetToolTipLength();
            const double diaMm = process->GetToolDia();
            // A greyed cut depth is not tested, since the user could not correct it.
            if (m_pZPitch->isEnabled() && !checkToolLength(m_pZPitch, 0.01, tipMm))
                return false;
            // A tool of diameter 6 and blade length 20 allows an interval of 0.01 to 6 and a
            // margin of 0 to 20.
            if (!checkToolLength(m_pXYPitch, 0.01, diaMm) || !checkToolLength(m_pMargin, 0.0, tipMm))
                return false;
        }
    }
    const bool round = true;
    readShared();
    m_dXYPitch = GetEditLength(kIdXYPitch, &round);
    m_dMargin = GetEditLength(kIdMargin, &round);
    return true;
}

// Reads the fields without range messages, because this only decides whether something changed.
// Differences below the tolerance do not count, so converting a value to text and back is no edit.
void CDetailPP7::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (process == nullptr)
        return;
    (void)readConditions(nullptr, /*check=*/false);
    m_bModified = !(sharedEqual(*process) && std::fabs(process->GetXYPitch() - m_dXYPitch) < kChangeTolerance &&
                    std::fabs(process->GetMargin() - m_dMargin) < kChangeTolerance);
}

// Writes the members and not the edits, so readConditions() must have run before.
void CDetailPP7::WriteToProcess(TAVProcess* process)
{
    writeShared(*process);
    process->SetXYPitch(m_dXYPitch);
    process->SetMargin(m_dMargin);
}
