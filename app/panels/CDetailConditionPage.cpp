// The shared part of the cutting-condition pages.
#include "app/panels/CDetailConditionPage.h"

#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/PanelServices.h"
#include "app/panels/RangeError.h"
#include "app/shell/CCarvonaDoc.h"

#include "core/job/TAVProcess.h"
#include "platform/CNumber.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>

namespace {

constexpr double kToolLengthSlackMm = 0.002;
constexpr int kRangeMessage = 4;

} // namespace

CDetailConditionPage::CDetailConditionPage(int dialogId, CPanelSet* owner, QWidget* parent)
    : CPanelDetail(dialogId, owner, parent)
{
}

int CDetailConditionPage::ReadInteger(const QString& text)
{
    return std::atoi(text.toStdString().c_str());
}

QLineEdit* CDetailConditionPage::addRow(QGridLayout* grid, const QString& caption, int editId, const QString& unit,
                                        int unitId, int captionId)
{
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, this);
    if (captionId != 0)
        gui::setControlId(label, captionId);
    auto* edit = new QLineEdit(this);
    gui::setControlId(edit, editId);
    edit->setMaxLength(10);
    auto* unitLabel = new QLabel(unit, this);
    if (unitId != 0)
        gui::setControlId(unitLabel, unitId);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(unitLabel, row, 2);
    return edit;
}

void CDetailConditionPage::filterOnChange(QLineEdit* edit, int fixedTwo, int places)
{
    connect(edit, &QLineEdit::textChanged, this, [this, edit, fixedTwo, places] {
        (void)FilterNumericEdit(edit, fixedTwo, places);
        EnableApply(true);
    });
}

bool CDetailConditionPage::failAt(QLineEdit* edit)
{
    edit->setFocus();
    m_nItemIndex = gui::controlId(edit);
    return false;
}

bool CDetailConditionPage::checkFeedAndSpindle(QLineEdit* feed, QLineEdit* spindle)
{
    const CMachineConfig machine = panels::configuredMachineCopy();
    const double value = GetEditNumber(gui::controlId(feed));
    if (value < machine.min_feed || value > machine.max_feed) {
        const int unit = kUnitFeed;
        (void)ShowRangeError(kRangeMessage, &machine.min_feed, &machine.max_feed, &unit);
        return failAt(feed);
    }
    return checkInteger(spindle, machine.spindle_min_speed, machine.spindle_max_speed, kUnitSpindle);
}

bool CDetailConditionPage::checkInteger(QLineEdit* edit, int low, int high, int unitKind)
{
    const int value = ReadInteger(edit->text());
    if (value < low || value > high) {
        const double lowValue = low;
        const double highValue = high;
        (void)ShowRangeError(kRangeMessage, &lowValue, &highValue, &unitKind);
        return failAt(edit);
    }
    return true;
}

bool CDetailConditionPage::checkToolLength(QLineEdit* edit, double low, double toolMm)
{
    const LengthFormat format = UserLengthFormat();
    const double high = toolMm + kToolLengthSlackMm;
    const std::string shown = format.isInch() ? platform::formatC("%.4lf", high / kMmPerInch)
                                              : platform::formatC("%.2lf", toolMm);
    const bool round = true;
    const double value = GetEditLength(gui::controlId(edit), &round);
    if (value >= low && value <= high)
        return true;
    if (edit->text().compare(QString::fromStdString(format.localise(shown)), Qt::CaseInsensitive) == 0)
        return true;
    const int unit = kUnitLength;
    (void)ShowRangeError(kRangeMessage, &low, &high, &unit);
    return failAt(edit);
}

void CDetailConditionPage::rewriteInteger(QLineEdit* edit)
{
    edit->setText(QString::number(ReadInteger(edit->text())));
}

bool CDetailConditionPage::OnSetActive()
{
    UpdateUnitLabels();
    (void)LoadFromProcess();
    EnableApply(false);
    return CPanelDetail::OnSetActive();
}

bool CDetailConditionPage::OnApply()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr || !readConditions(process, /*check=*/true))
        return false;
    return ApplyClearingPath();
}

bool CDetailConditionPage::askAndWrite(TAVProcess* process)
{
    switch (AskLeaveQuestion(process, /*pathPage=*/true)) {
    case gui::IDYES:
        if (!readConditions(process, /*check=*/true))
            return false;
        WriteToProcess(process);
        m_bModified = false;
        (void)CPanelDetail::OnApply();
        return true;
    case gui::IDNO:
        m_bModified = false;
        (void)LoadFromProcess();
        return true;
    default:
        return false;
    }
}

bool CDetailConditionPage::OnKillActive()
{
    if (Owner() != nullptr && Owner()->IsProcessItemCurrent()) {
        m_bModified = false;
        return CPanelDetail::OnKillActive();
    }
    TAVProcess* process = LeavingProcess();
    if (process != nullptr) {
        RefreshModified();
        if (m_bModified && !askAndWrite(process))
            return false;
    }
    if (Owner() != nullptr)
        Owner()->RefreshCurrentSubItem(0);
    return CPanelDetail::OnKillActive();
}
