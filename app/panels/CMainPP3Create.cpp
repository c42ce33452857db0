// The "3rd" page's Create button: every missing tool path through the calculation runner, then
// the material kept for the next job, the path state and, for the Cedar, the predicted time.
#include "app/panels/CMainPP3.h"

#include "app/document/PanelServices.h"
#include "app/document/RegistryAccess.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCalcRunner.h"
#include "app/document/CCarvonaDoc.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVTriModel.h"
#include "core/model/TAVWorkModel.h"

namespace {

/// The rureziion tolerance without a stored value, and what a stored 0.001 becomes.
constexpr double kDefaultRureziionMm = 0.001;
constexpr double kRureziionNudgeMm = 1e-5;
/// The machine whose roughing and finishing link files carry the stored tolerance.
constexpr std::int32_t kRureziionMachine = 14;

std::string valueKey()
{
    std::string key;
    (void)GetAppRegistryKey(key, nullptr);
    return key + "\\Settings\\Value";
}

} // namespace

bool CMainPP3::LoadPathRureziion()
{
    TAVFile* file = job();
    if (file == nullptr)
        return false;
    double tolerance = kDefaultRureziionMm;
    std::string text;
    if (RegReadString(RegRoot::CurrentUser, valueKey(), kRureziionValue, text)) {
        // Numbers are read in the C locale with either decimal mark, so a value written under
        // any locale reads once; a text that is no number reads 0.
        tolerance = 0.0;
        (void)ParseRegistryNumber(text, tolerance);
        if (tolerance == kDefaultRureziionMm) // EXACT: only the stored default is nudged
            tolerance = kDefaultRureziionMm + kRureziionNudgeMm;
    }
    file->SetRureziionTol(tolerance);
    return true;
}

void CMainPP3::SaveLastMaterial()
{
    TAVFile* file = job();
    if (file == nullptr || file->GetMilling() == nullptr)
        return;
    (void)RegWriteString(valueKey(), kLastMaterialValue, RegGuidText(file->GetMilling()->GetCuttingMaterial()));
}

bool CMainPP3::CreateCuttingData()
{
    TAVFile* file = job();
    if (m_pDocument == nullptr || file == nullptr)
        return false;
    const std::unique_ptr<CCalcRunner> runner = m_pDocument->MakeCalcRunner();
    const CMachineConfig machine = panels::configuredMachineCopy();
    if (GetPathState() != kPathAll && machine.machine_id == kRureziionMachine)
        (void)LoadPathRureziion();
    CalcRunOptions options;
    options.project = nullptr;
    options.showProgress = true;
    options.drilling = false;
    // The runner tells whether it ran and why what failed failed; a cancelled or failed process
    // leaves its path empty.
    const bool ran = runner->CalculatePaths(*file, options);
    runner->ShowLastError();
    if (!ran || GetPathState() != kPathAll)
        return false;
    SaveLastMaterial();

    const int previousStep = m_nReachableStep;
    const int state = GetPathState();
    ShowPathStatus(state);
    if (state == kPathAll && machine.machine_name.find("Cedar") != std::string::npos && previousStep != 5) {
        if (TAVProject* project = file->GetTAVProject()) {
            project->ResetTotalTime();
            (void)PredictCuttingTime();
        }
    }
    TAVSupport* support = file->GetSupport();
    if (file->GetModel() != nullptr && file->GetModel()->IsSupport() && support != nullptr && support->IsDisplay()) {
        m_pDocument->WithViewContext([support, file] {
            TAVTriModel shape;
            support->UpdateDisplay(shape, file, 0.0);
        });
    }
    if (TAVWorkModel* work = file->GetWorkModel())
        m_pDocument->WithViewContext([work, file] { work->UpdateDisplay(file, 0.0); });
    ShowPathStatus(GetPathState());
    m_pDocument->SetModifiedFlag();
    return true;
}
