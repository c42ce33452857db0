// The "3rd" page: the machine measures the mounted stock, and the measured size becomes the stock.
#include "app/panels/CMainPP3.h"

#include "app/gui/DialogResult.h"
#include "app/machines/CVLRMachine.h"
#include "app/output/CTAVWorkSenseDlg.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/ProgramServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"
#include "app/document/TraceLog.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProject.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVWorkModel.h"
#include "platform/CNumber.h"

#include <cmath>
#include <memory>

namespace {

constexpr int kIdsNoAnswer = 42922;
constexpr int kIdsMachineError = 43046;
constexpr int kIdsOptionsDiffer = 42946;
// For a cylinder the message names length and diameter, for a block all three sizes; this text
// follows as the reason.
constexpr int kIdsBelowMinimum = 42924;
constexpr int kIdsDiameterLabel = 42910;
constexpr const char* kContinueWithoutMachine = "機械と接続が出来ていませんが(DEBUG)続行しますか？";
/// A measured size that differs by this much (mm) from the stock's invalidates the tool paths.
constexpr double kRemeasureToleranceMm = 0.005;

} // namespace

// Nothing in the job changes until the wizard has ended with OK and the measured size has passed
// the minimum check; each earlier exit leaves the stock and its paths as they were. After that the
// size is stored, the display rebuilt, and on a rotary machine the origin is sent.
void CMainPP3::OnBnClickedGetSize()
{
    const CMachineConfig machine = panels::configuredMachineCopy();
    const std::unique_ptr<CVLRMachine> facade = CVLRMachine::Create();
    const std::int32_t connected = facade->Connect("");
    // Zero means connected. Without a connection only a program with the menu extension may go on,
    // and only after a Yes; the error and option checks below are then skipped, as they need a
    // machine that answers.
    if (connected != 0) {
        ProgramHost* app = CurrentProgram();
        if (app == nullptr || !app->HasMenuExtension()) {
            (void)BusyMessageBox(kIdsNoAnswer, gui::MB_OK);
            return;
        }
        if (BusyMessageBox(kContinueWithoutMachine, gui::MB_YESNO) != gui::IDYES)
            return;
    } else if (!facade->IsErrorFree()) {
        (void)BusyMessageBox(kIdsMachineError, gui::MB_OK);
        return;
    } else if (facade->HasRotaryAxisUnit() != machine.HasRotaryUnit()) {
        (void)BusyMessageBox(kIdsOptionsDiffer, gui::MB_OK);
        return;
    }
    if (m_pDocument == nullptr)
        return;

    // Filled inside the block below and used after it, so the dialog is already destroyed when the
    // stock changes and messages appear.
    TPMVec3D size(0.0, 0.0, 0.0);
    TPMVec3D centre(0.0, 0.0, 0.0);
    TPMVec3D right(0.0, 0.0, 0.0);
    {
        CTAVWorkSenseDlg wizard(m_pDocument, window());
        // The cylinder is tested first, so a round stock gets the rotary mode whatever the machine
        // copy says; only a block depends on the rotary unit.
        wizard.m_nMode = IsCylinder()              ? CTAVWorkSenseDlg::kRotaryCylinder
                         : machine.HasRotaryUnit() ? CTAVWorkSenseDlg::kRotaryBlock
                                                   : CTAVWorkSenseDlg::kTable;
        if (wizard.DoModal() != gui::IDOK)
            return;
        wizard.GetSize(size.x, size.y, size.z);
        wizard.GetCenter(centre.x, centre.y, centre.z);
        wizard.GetRight(right.x, right.y, right.z);
    }
    TAVFile* file = job();
    TAVWorkModel* work = stock();
    if (file == nullptr || work == nullptr)
        return;

    // For a cylinder `size.y` is the measured diameter and `size.z` is not looked at.
    if (!IsSizeAtLeastMinimum(isBlock(), size)) {
        const LengthFormat format = UserLengthFormat();
        const double x = format.mmToDisplay(size.x);
        const double y = format.mmToDisplay(size.y);
        const double z = format.mmToDisplay(size.z);
        const std::string& why = LoadString(kIdsBelowMinimum);
        // The sizes are converted to the display unit first. A block gives for example "X: 50.00,
        // Y: 40.00, Z: 20.00", an empty line and the reason; a cylinder gives length and diameter
        // with three places.
        const std::string text = isBlock()
                                     ? platform::formatC("X: %.2lf, Y: %.2lf, Z: %.2lf\n\n%s", x, y, z, why.c_str())
                                     : platform::formatC("X: %.3lf, ", x) + LoadString(kIdsDiameterLabel) +
                                           platform::formatC("%.3lf\n\n%s", y, why.c_str());
        (void)BusyMessageBox(QString::fromStdString(text), gui::MB_OK);
        return;
    }

    const auto clearPaths = [this, file] {
        if (file->GetTAVProject() != nullptr)
            file->GetTAVProject()->ClearCLPath();
        ShowPathStatus(kPathNone);
    };
    if (IsCylinder()) {
        // Compared before the new radius is stored, since afterwards the difference would be zero.
        // The tolerance is on the radius: against a stored 15 mm, a measured diameter of 30.008
        // differs by 0.004 and keeps the paths, 30.02 differs by 0.01 and clears them. A new
        // length alone keeps them.
        if (std::fabs(work->GetWorkRadius() - size.y / 2.0) >= kRemeasureToleranceMm)
            clearPaths();
        work->SetWorkCenter(TPMVec3D(0.0, 0.0, 0.0));
        work->SetWorkLength(size.x);
        work->SetWorkRadius(size.y / 2.0);
        SetEditLength(kIdSizeX, size.x);
        SetEditLength(kIdSizeY, size.y);
    } else {
        // Only the height decides for a block; measured X and Y may differ from the stock without
        // costing the paths.
        if (std::fabs(work->GetWorkSize().z - size.z) >= kRemeasureToleranceMm)
            clearPaths();
        work->SetWorkSize(size);
        // The measured centre is used for a block on the table only. On a rotary unit the stock is
        // centred on the origin, as a cylinder is.
        work->SetWorkCenter(machine.HasRotaryUnit() ? TPMVec3D(0.0, 0.0, 0.0) : centre);
        SetEditLength(kIdSizeX, size.x);
        SetEditLength(kIdSizeY, size.y);
        SetEditLength(kIdSizeZ, size.z);
    }
    rebuildStockDisplay(/*second=*/false);
    if (TAVSupport* support = file->GetSupport(); support != nullptr && support->IsDisplay())
        m_pDocument->WithViewContext([support, file] { support->SetUpDisplay(file, nullptr); });

    // Connects again because the user may have gone on without a machine; the origin is sent only
    // when this attempt succeeds.
    if (machine.HasRotaryUnit() && facade->Connect("") == 0) {
        // The measured right end becomes the machine's user origin; nothing moves.
        const std::string text = platform::formatC("Set Origin %lf,%lf,%lf", right.x, right.y, right.z);
        (void)TraceLog("CMainPP3::OnBnClickedGetSize", text.c_str());
        (void)facade->SetOriginAt(1, right.x, right.y, right.z);
    }
    // Measured sizes count as entered and accepted, so a later edit of a single field goes
    // straight to a complete stock in commitField.
    m_bEntered = {true, true, true};
    redraw();
    EnableCreate(true);
    m_pDocument->SetModifiedFlag();
}
