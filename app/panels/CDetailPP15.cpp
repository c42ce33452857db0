// The drilling-condition page.
#include "app/panels/CDetailPP15.h"

#include "app/gui/ControlMap.h"
#include "app/settings/RangeError.h"

#include "core/job/TAVProcess.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

// Edits the feed, spindle speed, cutting depth and dwell time of a drilling process. The first
// three edits are handed to the base class, which loads, reads, compares and writes them, while
// the dwell is handled here beside them. Values go from the edits into members through
// readConditions and from there to the process through WriteToProcess, so reading has to come
// before writing.
CDetailPP15::CDetailPP15(CPanelSet* owner, QWidget* parent) : CDetailConditionPage(kDialogId, owner, parent)
{
    auto* grid = new QGridLayout;
    QLineEdit* feed = addRow(grid, "切削速度(&F):", kIdFeed, "mm/min", 1402);
    QLineEdit* spindle = addRow(grid, "スピンドル(&S):", kIdSpindle, "rpm", 0);
    QLineEdit* zPitch = addRow(grid, "切り込み量(&C):", kIdZPitch, "mm", kIdZPitchUnit, 1214);
    m_pDwell = addRow(grid, "穴底に停留(&D):", kIdDwell, "sec", 1404, 1395);
    Body()->addLayout(grid);
    FixSize();
    setSharedEdits(feed, spindle, zPitch);
    filterOnChange(m_pDwell, 0, 0);
}

void CDetailPP15::UpdateUnitLabels()
{
    gui::control<QLabel>(this, kIdZPitchUnit)->setText(QString::fromStdString(UserLengthFormat().unitText()));
}

bool CDetailPP15::LoadFromProcess()
{
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    loadShared(*process);
    m_nDwell = process->GetDwellTime();
    m_pDwell->setText(QString::number(m_nDwell));
    return true;
}

// With `check` set, the first failing test returns false before any member is changed. The depth
// must lie between 0.01 and the process's tool tip length; it is not tested without a process or
// while its edit is disabled.
bool CDetailPP15::readConditions(TAVProcess* process, bool check)
{
    if (check) {
        if (!checkFeedAndSpindle(m_pFeed, m_pSpindle))
            return false;
        if (process != nullptr && m_pZPitch->isEnabled() &&
            !checkToolLength(m_pZPitch, 0.01, process->GetToolTipLength()))
            return false;
        if (!checkInteger(m_pDwell, 0, kMaxDwellSec, kUnitSeconds))
            return false;
    }
    readShared();
    m_nDwell = ReadInteger(m_pDwell->text());
    rewriteInteger(m_pDwell);
    return true;
}

// Reads the edits without checks, so no range test can stop the comparison with the stored values.
void CDetailPP15::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (process == nullptr)
        return;
    (void)readConditions(nullptr, /*check=*/false);
    m_bModified = !(sharedEqual(*process) && process->GetDwellTime() == m_nDwell);
}

void CDetailPP15::WriteToProcess(TAVProcess* process)
{
    writeShared(*process);
    process->SetDwellTime(m_nDwell);
}
