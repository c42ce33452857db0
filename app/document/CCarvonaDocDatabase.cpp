// The document's database commands: the material, tool, cutting-condition and My Tools editors,
// and what the open job takes over from them afterwards.
#include "app/document/CCarvonaDoc.h"

#include "app/gui/DialogResult.h"
#include "app/document/CProcessBuilder.h"
#include "app/document/PanelServices.h"
#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include <utility>

namespace {

// Runs the database editors that other code has handed in, then brings the open job into line with
// what they left behind. Each command copies its callable out of one shared table and returns at
// once when none is set. The material and tool commands then look at the job again and have
// CProcessBuilder reapply conditions or swap tools, while the condition command only marks the job
// modified and redraws.
constexpr int kIdsToolsReplaced = 43023;
constexpr int kIdsMaterialReplaced = 43024;
/// The built-in material a job falls back to (modelling wax).
constexpr std::int32_t kFallbackMaterialType = 4;

// The tests run left to right, so a missing job or a job without a project gives false before
// anything is dereferenced. Callers rely on this before they use GetTAVProject() unchecked.
bool hasProcesses(const TAVFile* job)
{
    return job != nullptr && job->GetTAVProject() != nullptr && job->GetTAVProject()->GetProcessNumber() > 0;
}

// The table is built on first use and lives as long as the program, so it can be filled before any
// document exists. Until SetDatabaseEditors runs, its entries are whatever a default
// DatabaseEditors holds.
CCarvonaDoc::DatabaseEditors& editors()
{
    static CCarvonaDoc::DatabaseEditors handed;
    return handed;
}

} // namespace

void CCarvonaDoc::SetDatabaseEditors(DatabaseEditors handed)
{
    editors() = std::move(handed);
}

void CCarvonaDoc::ReapplyConditionsToAllProcesses()
{
    if (!hasProcesses(m_pTAVFile.get()))
        return;
    CProcessBuilder builder(this);
    (void)builder.SelectTools();
    TAVProject& project = *m_pTAVFile->GetTAVProject();
    for (std::int32_t i = 0; i < project.GetProcessNumber(); ++i) {
        TAVProcess* process = project.GetProcess(i);
        (void)builder.ApplyDbCondition(process);
        // The stored path was calculated under the earlier conditions, so it goes together with
        // them; the process needs a new calculation afterwards.
        process->ClearCLPath();
    }
}

void CCarvonaDoc::OnMaterialDB()
{
    const auto editor = editors().material;
    if (!editor)
        return;
    const bool conditionsChanged = editor(*this);
    // Looked up only after the editor has returned, so the material check sees the database as the
    // user left it.
    TAVMillingEnv* env = m_pTAVFile != nullptr ? m_pTAVFile->GetMilling() : nullptr;
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    if (env == nullptr || db == nullptr)
        return;
    // A job whose material is not chosen yet (a model just imported, before the stock step)
    // has lost nothing: only a chosen material that is gone falls back.
    CTAVdbMaterial material;
    if (!env->GetCuttingMaterial().isNil() && !db->GetMaterialInfo(env->GetCuttingMaterial(), material)) {
        (void)messageBox(kIdsMaterialReplaced, gui::MB_OK);
        CTAVdbMaterial fallback;
        // If the base material is not found either, the job keeps its old material id, but the
        // conditions are still reapplied and the job is marked modified.
        if (db->SearchBaseMaterial(kFallbackMaterialType, fallback))
            env->SetCuttingMaterial(fallback.m_uuid);
        ReapplyConditionsToAllProcesses();
        SetModifiedFlag(true);
        RedrawViews();
    } else if (conditionsChanged) {
        ReapplyConditionsToAllProcesses();
        SetModifiedFlag(true);
        RedrawViews();
    }
}

void CCarvonaDoc::OnToolDB()
{
    const auto editor = editors().tool;
    if (!editor)
        return;
    const bool processes = hasProcesses(m_pTAVFile.get());
    // With no processes the mode question is never asked and the editor simply receives false.
    const bool conditionsChanged = editor(*this, processes && CProcessBuilder(this).HasProcessMode4());
    if (!processes)
        return;
    CProcessBuilder builder(this);
    (void)builder.SelectTools();
    if (builder.ReplaceNonMyTools())
        (void)messageBox(kIdsToolsReplaced, gui::MB_OK);
    if (conditionsChanged) {
        SetModifiedFlag(true);
        RedrawViews();
    }
}

void CCarvonaDoc::OnConditionDB()
{
    const auto editor = editors().condition;
    if (!editor)
        return;
    if (editor(*this)) {
        SetModifiedFlag(true);
        RedrawViews();
    }
}

void CCarvonaDoc::OnMyToolDB()
{
    const auto editor = editors().myTools;
    if (!editor)
        return;
    editor(CProcessBuilder(this).HasProcessMode4());
    if (!hasProcesses(m_pTAVFile.get()))
        return;
    CProcessBuilder builder(this);
    (void)builder.SelectTools();
    // Only an actual replacement touches the job here; when every tool can stay, neither the
    // message nor the modified flag appears.
    if (builder.ReplaceNonMyTools()) {
        (void)messageBox(kIdsToolsReplaced, gui::MB_OK);
        SetModifiedFlag(true);
        RedrawViews();
    }
}
