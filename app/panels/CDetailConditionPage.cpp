// The shared part of the cutting-condition pages.
#include "app/panels/CDetailConditionPage.h"

#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/CCarvonaDoc.h"

#include "core/job/TAVProcess.h"
#include "platform/CNumber.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdlib>

namespace {

// Added to the tool length as the upper limit, so that a length equal to the tool's is not refused
// over a small rounding difference.
constexpr double kToolLengthSlackMm = 0.002;
constexpr int kRangeMessage = 4;

} // namespace

CDetailConditionPage::CDetailConditionPage(int dialogId, CPanelSet* owner, QWidget* parent) :
    CPanelDetail(dialogId, owner, parent)
{
}

// A text that does not begin with a number reads as 0, so an empty edit fails any check whose
// lower limit is above 0.
int CDetailConditionPage::ReadInteger(const QString& text)
{
    return std::atoi(text.toStdString().c_str());
}

QLineEdit* CDetailConditionPage::addRow(QGridLayout* grid, const QString& caption, int editId, const QString& unit,
                                        int unitId, int captionId)
{
    // An empty QGridLayout already reports one row, so on a fresh grid the first row filled is row
    // 1.
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, this);
    // An id of 0 means the label gets no control id.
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

// textChanged also fires when code sets the text, so loading values turns Apply on as well;
// OnSetActive switches it off again afterwards.
void CDetailConditionPage::filterOnChange(QLineEdit* edit, int fixedTwo, int places)
{
    connect(edit, &QLineEdit::textChanged, this, [this, edit, fixedTwo, places] {
        (void)FilterNumericEdit(edit, fixedTwo, places);
        EnableApply(true);
    });
}

// Returns false so that a check can report its failure in a single return statement.
bool CDetailConditionPage::failAt(QLineEdit* edit)
{
    edit->setFocus();
    m_nItemIndex = gui::controlId(edit);
    return false;
}

// The feed is checked first, and when it fails the spindle is not looked at, so the user sees one
// message at a time. The limits are read from the configuration on each call.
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

// Accepts a length by its value or, failing that, by its text. The text test is needed because the
// page's own rounded display of the tool length can read back as more than the upper limit.
bool CDetailConditionPage::checkToolLength(QLineEdit* edit, double low, double toolMm)
{
    const LengthFormat format = UserLengthFormat();
    const double high = toolMm + kToolLengthSlackMm;
    // Inches are formatted from the limit with the slack, millimetres from the plain tool length.
    // A tool of 25.4 mm shows as 25.402 / 25.4, which is "1.0001".
    const std::string shown =
        format.isInch() ? platform::formatC("%.4lf", high / kMmPerInch) : platform::formatC("%.2lf", toolMm);
    const bool round = true;
    const double value = GetEditLength(gui::controlId(edit), &round);
    if (value >= low && value <= high)
        return true;
    // In the example "1.0001" inch is 25.40254 mm, above the limit of 25.402, yet it passes here
    // because it matches the displayed text. The comparison uses the localised form, as the user
    // sees it.
    if (edit->text().compare(QString::fromStdString(format.localise(shown)), Qt::CaseInsensitive) == 0)
        return true;
    const int unit = kUnitLength;
    (void)ShowRangeError(kRangeMessage, &low, &high, &unit);
    return failAt(edit);
}

// The derived page must call this before the other shared methods, since they use the three
// pointers without a null check.
void CDetailConditionPage::setSharedEdits(QLineEdit* feed, QLineEdit* spindle, QLineEdit* zPitch)
{
    m_pFeed = feed;
    m_pSpindle = spindle;
    m_pZPitch = zPitch;
    filterOnChange(m_pFeed, 1, -1);
    filterOnChange(m_pSpindle, 1, -1);
    filterOnChange(m_pZPitch, 0, -1);
}

// Fills the members first and then the edits from them, so both start out with the process's
// values.
void CDetailConditionPage::loadShared(const TAVProcess& process)
{
    m_dFeed = process.GetCutFeed();
    m_nSpindle = process.GetSpindle();
    m_dZPitch = process.GetZPitch();
    SetEditNumber(gui::controlId(m_pFeed), &m_dFeed);
    m_pSpindle->setText(QString::number(m_nSpindle));
    SetEditLength(gui::controlId(m_pZPitch), &m_dZPitch);
}

// Moves the edits into the members that sharedEqual and writeShared work on. The spindle text is
// rewritten last, so "1200.7" becomes "1200" and the user sees the value really used.
void CDetailConditionPage::readShared()
{
    const bool round = true;
    m_dFeed = GetEditNumber(gui::controlId(m_pFeed));
    m_nSpindle = ReadInteger(m_pSpindle->text());
    m_dZPitch = GetEditLength(gui::controlId(m_pZPitch), &round);
    rewriteInteger(m_pSpindle);
}

// Compares the members, not the edits, so readShared has to run first to take in what was typed.
// Feed and Z pitch get a tolerance because a trip through text can change them slightly; the
// spindle is an integer and must match exactly.
bool CDetailConditionPage::sharedEqual(const TAVProcess& process) const
{
    return std::fabs(process.GetCutFeed() - m_dFeed) < kChangeTolerance && process.GetSpindle() == m_nSpindle &&
           std::fabs(process.GetZPitch() - m_dZPitch) < kChangeTolerance;
}

// Clears the process's CL path whether or not a value differs, then stores the members as last
// read.
void CDetailConditionPage::writeShared(TAVProcess& process) const
{
    process.ClearCLPath();
    process.SetCutFeed(m_dFeed);
    process.SetSpindle(m_nSpindle);
    process.SetZPitch(m_dZPitch);
}

void CDetailConditionPage::rewriteInteger(QLineEdit* edit)
{
    edit->setText(QString::number(ReadInteger(edit->text())));
}

bool CDetailConditionPage::OnSetActive()
{
    UpdateUnitLabels();
    (void)LoadFromProcess();
    // Must follow the loading, because setting the texts fires the change filters, which turn
    // Apply on.
    EnableApply(false);
    return CPanelDetail::OnSetActive();
}

bool CDetailConditionPage::OnApply()
{
    TAVProcess* process = ShownProcess();
    // Without a process, or when a check fails, the method stops before ApplyClearingPath, and the
    // failed check has already shown its message.
    if (process == nullptr || !readConditions(process, /*check=*/true))
        return false;
    return ApplyClearingPath();
}
