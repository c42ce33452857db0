// The "3rd" page's size fields: the largest and smallest stock, emptied fields, and the commit
// of a field when it loses the focus. The stock takes the sizes only once every field of its
// kind was accepted; until then an accepted value lives in the field snapshot.
#include "app/panels/CMainPP3.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/Units.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProject.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVWorkModel.h"
#include "platform/CNumber.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

// The measuring code carries the same string number under its own name, so a typed and a measured
// stock below the minimum share one text.
constexpr int kIdsStockTooSmall = 42924;
/// Range message kind "at most".
constexpr int kRangeAtMost = 9;
/// A value within this of the stock's size (mm) is no change.
constexpr double kUnchangedMm = 1e-7;
/// Slack over the largest stock (mm), and the silent Z check's in inch display.
constexpr double kMaxSlackMm = 0.001;
constexpr double kInchZSlackMm = 0.0052;
/// Slack under the smallest stock: mm display (mm), inch display (inch).
constexpr double kMinSlackMm = 0.0001;
// Far below the last shown place (0.0001 inch), so it absorbs floating-point noise but never lets
// a size pass that differs from the minimum by one shown digit.
constexpr double kMinSlackInch = 1e-6;
/// A shown size below this is no size.
constexpr double kZeroShown = 1e-5;

/// `mm` floored to what the display shows: 0.01 mm, or 0.0001 inch.
double floorToDisplay(double mm, bool inch)
{
    // Rounding down keeps a limit from being shown or applied larger than it is: 50.809 mm becomes
    // 50.80, where normal rounding would give 50.81 and let too large a stock through.
    return inch ? std::floor(mm / kMmPerInch * 10000.0) / 10000.0 * kMmPerInch : std::floor(mm * 100.0) / 100.0;
}

/// The number of a field's text as shown (no unit conversion), either decimal mark.
double shownNumber(const QString& text, const LengthFormat& format)
{
    // Used where two texts are compared digit by digit: an inch text stays in inches here, so no
    // conversion error can make equal texts differ.
    return LengthFormat{0, format.decimalMark}.parse(text.toStdString(), /*round=*/false);
}

} // namespace

// Whether `v[axis]` fits the machine. The whole vector is needed because the rotary limit of Y
// depends on Z and the other way round. Later limits replace earlier ones: the general maximum,
// then the rotary pair, then the single cross-section size for a cylinder. Without settings the
// limits stay 0, so anything above the slack is refused.
bool CMainPP3::CheckMaxSize(int axis, const TPMVec3D& v, bool showMessage)
{
    CUserSettings* settings = panels::appSettings();
    double limits[3] = {0.0, 0.0, 0.0};
    const bool inch = UserLengthFormat().isInch();
    if (settings != nullptr) {
        (void)settings->GetMaxWorkSize(limits[0], limits[1], limits[2]);
        // Overwrites the Y and Z entries only; the X limit from the general maximum stays. `axis
        // == 2` tells the lookup which of the two sizes is the edited one.
        if (settings->HasRotaryYZLimit())
            (void)settings->GetRotaryStockLimit(v.y, v.z, limits[1], limits[2], /*zChanged=*/axis == 2);
    }
    double limit = floorToDisplay(limits[axis], inch);
    // A round stock has one cross-section size, so Y and Z share this limit. It is floored in inch
    // display only; in mm it is compared as stored.
    if (IsCylinder() && axis >= 1) {
        double size = 0.0;
        if (settings != nullptr)
            (void)settings->GetRotaryYZSize(size);
        limit = inch ? floorToDisplay(size, true) : size;
    }
    if (v[axis] <= limit + kMaxSlackMm)
        return true;
    // The flag goes up before the box opens, because the box takes the focus from the field and
    // another check could otherwise open a second box on top.
    if (showMessage && !m_bRangeMessage) {
        m_bRangeMessage = true;
        const double high = 0.0;
        const int unit = kUnitLength;
        if (ShowRangeError(kRangeAtMost, &limit, &high, &unit) == gui::IDOK) {
            m_bRangeMessage = false;
            focusField(kSizeIds[axis]);
        }
    }
    // The wider slack applies to the silent check alone. With a limit of 50.8 mm, a height of
    // 50.804 is over 50.801 but under 50.8052: it passes silently and is refused when a message is
    // wanted.
    if (inch && axis == 2 && !showMessage)
        return v.z < limit + kInchZSlackMm;
    return false;
}

// Compares the text with the minimum that SetUpStockShape stored. On success it also rewrites the
// field in the display's full number of places; on failure the field stays as typed, so a caller
// that needs the original text must read it first.
bool CMainPP3::CheckMinSize(int axis, const QString& text)
{
    TAVWorkModel* work = stock();
    if (job() == nullptr || work == nullptr)
        return false;
    // Y of a cylinder is its diameter, which has its own minimum; the other axes use the minimum
    // size vector.
    double minimum = IsCylinder() && axis == 1 ? work->GetMinDiam() : work->GetMinSize()[axis];
    const LengthFormat format = UserLengthFormat();
    QLineEdit* edit = sizeEdit(axis);
    if (!format.isInch()) {
        // Both sides are rounded to what the user can see. A minimum of 30.004 counts as 30.00, so
        // typing the shown "30" is accepted, while "29.99" is refused.
        minimum = RoundTo2Places(minimum);
        const double value = format.parse(text.toStdString(), /*round=*/true);
        if (minimum - value > kMinSlackMm)
            return false;
        edit->setText(QString::fromStdString(format.localise(platform::formatC("%.2lf", RoundTo2Places(value)))));
        return true;
    }
    minimum = RoundToPlaces(minimum, 4);
    // In inches the comparison runs on shown digits: the minimum is formatted and read back, so
    // typing exactly the displayed minimum always passes.
    const double shownMinimum = shownNumber(QString::fromStdString(format.format(minimum, /*convert=*/true)), format);
    const double value = shownNumber(text, format);
    if (shownMinimum - value > kMinSlackInch)
        return false;
    edit->setText(QString::fromStdString(format.localise(platform::formatC("%.4lf", value))));
    return true;
}

int CMainPP3::ShowStockTooSmall()
{
    return BusyMessageBox(kIdsStockTooSmall);
}

// True means the caller should go on and check the field; false means the emptied field has been
// dealt with here, or there is no stock. A cylinder's Z gives true even when empty, since its row
// is hidden and the user cannot fill it.
bool CMainPP3::HandleEmptiedField(int axis, const QString& text)
{
    TAVWorkModel* work = stock();
    if (job() == nullptr || work == nullptr)
        return false;
    if ((axis == 2 && IsCylinder()) || !text.isEmpty())
        return true;
    const int answer = askClearPaths();
    // Every answer but No accepts the empty field. The size becomes 0 and the axis counts as not
    // entered, so commitField cannot complete the stock until this field is filled and accepted
    // again.
    if (answer != gui::IDNO) {
        if (answer == gui::IDYES)
            ShowPathStatus(kPathNone);
        work->SetWorkSize(axis, 0.0);
        m_bEntered[static_cast<std::size_t>(axis)] = false;
        work->SetIsDisplay(false);
        redraw();
        EnableCreate(false);
        ShowPathStatus(kPathNone);
        return false;
    }
    // After No the order matters: the snapshot brings the old text back, the page is set up from
    // it, and the focus goes to the field last so that the set-up cannot move it away.
    RestoreFieldSnapshot();
    (void)OnSetActive();
    (void)RefocusField(kSizeIds[axis], /*withMessage=*/false);
    return false;
}

// Reads a field in mm without losing places the display hides. A stored 12.3456 mm shows as 12.35;
// reading that text back would change the stock by 0.0044 mm although nobody typed anything, so
// the stored size is returned instead.
double CMainPP3::sizeFieldMm(int axis, bool toUnitPlaces)
{
    const LengthFormat format = UserLengthFormat();
    const QString text = sizeEdit(axis)->text();
    if (const TAVWorkModel* work = stock(); work != nullptr && !text.isEmpty()) {
        const double stored = work->GetWorkSize()[axis];
        const QString shown = QString::fromStdString(format.format(stored, /*convert=*/true));
        // EXACT: the same digits read the same way; a field left as shown keeps the stored size.
        if (shownNumber(text, format) == shownNumber(shown, format))
            return stored;
    }
    return GetEditLength(kSizeIds[static_cast<std::size_t>(axis)], toUnitPlaces);
}

// Takes one field through its stages: emptied, too large, too small, unchanged, incomplete, and
// finally a finished stock with a rebuilt display. Each stage may end the commit. The field
// snapshot is the state a refusal returns to, so it is saved only after a value has been accepted.
void CMainPP3::commitField(int axis)
{
    TAVFile* file = job();
    TAVWorkModel* work = stock();
    if (!m_bCommitted || file == nullptr || work == nullptr)
        return;
    // Message boxes and the snapshot restores move the focus and would commit Y or Z again.
    struct CommitGuard {
        bool* flag = nullptr;
        ~CommitGuard()
        {
            if (flag != nullptr)
                *flag = false;
        }
    } guard;
    // X runs without the guard. For Y and Z a nested call returns before `guard.flag` is set, so
    // only the outermost commit clears the flag, on whichever return it takes.
    if (axis != 0) {
        if (m_bFieldCommit)
            return;
        m_bFieldCommit = true;
        guard.flag = &m_bFieldCommit;
    }
    const auto index = static_cast<std::size_t>(axis);
    const int id = kSizeIds[index];
    const QString text = sizeEdit(axis)->text();
    if (!HandleEmptiedField(axis, text)) {
        // Only this field's text is noted, whether it is now empty or was restored, so the other
        // fields keep their last accepted texts.
        m_Snapshot.texts[index] = sizeEdit(axis)->text();
        return;
    }

    // All three sizes are read even though one was edited, because CheckMaxSize needs Y and Z
    // together.
    TPMVec3D v(sizeFieldMm(0, false), sizeFieldMm(1, false), sizeFieldMm(2, false));
    if (axis == 1) {
        v.y = sizeFieldMm(1, true);
        // An empty partner field would give the rotary limit a zero to work with; the minimum
        // takes its place for the check and is not stored.
        if (sizeEdit(2)->text().isEmpty())
            v.z = work->GetMinSize().z;
    } else if (axis == 2 && sizeEdit(1)->text().isEmpty()) {
        v.y = work->GetMinSize().y;
    }
    // Puts the texts back, sets the page up from them and returns the focus to the field. It does
    // not end the commit: the caller must return right after it.
    const auto refuse = [&] {
        RestoreFieldSnapshot();
        (void)OnSetActive();
        focusField(id);
    };
    // The maximum is tested first because CheckMinSize rewrites the field when it passes.
    if (!CheckMaxSize(axis, v, /*showMessage=*/true)) {
        refuse();
        return;
    }
    const bool ok = CheckMinSize(axis, text);
    if (axis == 0 && ok)
        m_bEntered[0] = true;
    if (axis != 0 || ok) {
        TPMVec3D size = work->GetWorkSize();
        // Leaving here matters for the tool paths: without it, tabbing through an untouched Y or Z
        // of a finished stock would bring up the question about clearing them.
        if (std::fabs(size[axis] - v[axis]) < kUnchangedMm) {
            // The field as the check rewrote it ("20" shows as "20.00"): leaving the page later
            // must find nothing changed.
            m_Snapshot.texts[index] = sizeEdit(axis)->text();
            return;
        }
        // The early store: the old size stays in the cylinder's length or radius for now.
        if (axis == 0 && IsCylinder())
            work->SetWorkLength(size.x);
        if (axis == 1 && IsCylinder())
            work->SetWorkRadius(size.y / 2.0);
        work->SetWorkSize(axis, v[axis]);
    }
    if (!ok) {
        if (!m_bRangeMessage) {
            m_bRangeMessage = true;
            if (ShowStockTooSmall() == gui::IDOK)
                m_bRangeMessage = false;
        }
        m_bEntered[index] = false;
        refuse();
        return;
    }
    if (axis != 0)
        m_bEntered[index] = true;
    // A cylinder is complete with length and diameter; its third flag is ignored.
    const bool complete = m_bEntered[0] && m_bEntered[1] && (IsCylinder() || m_bEntered[2]);
    if (!complete) {
        // Saved although the stock is unfinished, so that a refusal in the next field does not
        // throw away the value accepted here.
        SaveFieldSnapshot();
        return;
    }

    EnableCreate(true);
    work->SetWorkSize(axis, v[axis]);
    const TPMVec3D size = work->GetWorkSize();
    // Replaces the old length or radius left by the early store. A diameter changed from 20 to 30
    // gives a radius of 10 there and 15 here.
    if (IsCylinder() && axis == 0) {
        work->SetWorkLength(v.x);
        work->SetWorkRadius(size.y / 2.0);
    } else if (IsCylinder() && axis == 1) {
        work->SetWorkLength(size.x);
        work->SetWorkRadius(v.y / 2.0);
    }

    // Decides which changes put the path question: height, a cylinder's diameter, and Y on a
    // machine with a rotary unit. A change of X keeps the paths and never asks.
    const bool asks = axis == 2 || (axis == 1 && (IsCylinder() || m_CurMachine.HasRotaryUnit()));
    if (axis == 1 && !asks)
        file->SetCreateSimMode(true);
    if (asks) {
        if (askClearPaths() == gui::IDNO) {
            refuse();
            return;
        }
        if (file->GetTAVProject() != nullptr)
            file->GetTAVProject()->ClearCLPath();
        ShowPathStatus(kPathNone);
    }

    rebuildStockDisplay(/*second=*/false);
    if (axis == 0)
        file->SetCreateSimMode(true);
    TAVSupport* support = file->GetSupport();
    if (support != nullptr && support->IsDisplay())
        m_pDocument->WithViewContext([support, file] { support->SetUpDisplay(file, nullptr); });
    m_pDocument->SetModifiedFlag();
    redraw();
    SaveFieldSnapshot();
}

// Works from the snapshot, not from the fields on screen. The size of -1 on each axis lies below a
// minimum of 0 by more than the slack, so a block marked this way cannot pass the minimum check.
void CMainPP3::InvalidateEmptyStock()
{
    TAVWorkModel* work = stock();
    if (work == nullptr)
        return;
    const bool empty =
        m_Snapshot.texts[0].isEmpty() || m_Snapshot.texts[1].isEmpty() || (isBlock() && m_Snapshot.texts[2].isEmpty());
    if (!empty)
        return;
    work->SetWorkSize(TPMVec3D(-1.0, -1.0, -1.0));
    work->SetWorkLength(0.0);
    work->SetWorkRadius(0.0);
    work->SetIsDisplay(false);
    redraw();
}

void CMainPP3::RefreshSizeFields()
{
    TAVWorkModel* work = stock();
    if (work != nullptr)
        work->SetIsDisplay(true);
    // Comes first because a missing size found below replaces this status with "no paths".
    ShowPathStatus(GetPathState());
    SetUnitLabels();
    if (work == nullptr)
        return;
    const LengthFormat format = UserLengthFormat();
    // A size that would show as zero is shown as an empty field instead, and creating paths is
    // switched off, since such a stock is not usable yet.
    const auto shownSize = [&](int axis) {
        QString text = QString::fromStdString(format.format(work->GetWorkSize()[axis], /*convert=*/true));
        if (std::fabs(shownNumber(text, format)) < kZeroShown) {
            text.clear();
            EnableCreate(false);
            ShowPathStatus(kPathNone);
        }
        return text;
    };
    for (int axis = 0; axis < 2; ++axis) {
        QLineEdit* edit = sizeEdit(axis);
        QString text = edit->text();
        if (HandleEmptiedField(axis, text))
            text = shownSize(axis);
        edit->setText(text);
    }
    QLineEdit* z = sizeEdit(2);
    if (HandleEmptiedField(2, z->text())) {
        // A cylinder's Z is written as a plain number even when it is zero, so the hidden field
        // cannot switch creation off.
        z->setText(isBlock() ? shownSize(2)
                             : QString::fromStdString(format.format(work->GetWorkSize().z, /*convert=*/true)));
    } else if (isBlock()) {
        ShowPathStatus(kPathNone);
    }
}

void CMainPP3::SetUnitLabels()
{
    const QString unit = QString::fromStdString(UserLengthFormat().unitText());
    for (const int id : kUnitLabelIds)
        gui::control<QLabel>(this, id)->setText(unit);
}
