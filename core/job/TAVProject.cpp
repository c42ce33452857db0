// The process list: ordering, counters, display and its persistent form.
#include "core/job/TAVProject.h"

#include "core/TAVCoreObjectFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVMolderFlask.h"
#include "platform/Check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
constexpr double kUnsetValue = -9.999e9;
}

TAVProject::~TAVProject()
{
    Remove();
    if (!prnFileName.empty()) {
        std::error_code ignored;
        std::filesystem::remove(prnFileName, ignored);
    }
}

int TAVProject::ObjectID() const
{
    return TAVObjectIds::kProject;
}

int TAVProject::ObjectVersion() const
{
    return TAVObjectIds::kProjectVersion;
}

std::size_t TAVProject::kindIndex(ProcType kind)
{
    CARVONA_CHECK(kind >= Rough && kind <= Drill, "process kind out of range");
    return static_cast<std::size_t>(kind);
}

TAVProcess* TAVProject::GetProcess(const std::int32_t& index) const
{
    if (index < 0 || index >= GetProcessNumber())
        return nullptr;
    return processes[static_cast<std::size_t>(index)];
}

void TAVProject::Append(TAVProcess* process)
{
    processes.push_back(process);
}

void TAVProject::Remove(const std::int32_t& index)
{
    if (index < 0 || index >= GetProcessNumber())
        return;
    TAVProcess* process = processes[static_cast<std::size_t>(index)];
    processes.erase(processes.begin() + index);
    delete process;
    totalTime = -1;
}

void TAVProject::Remove(TAVProcess* process)
{
    const auto it = std::find(processes.begin(), processes.end(), process);
    if (it != processes.end())
        Remove(static_cast<std::int32_t>(it - processes.begin()));
}

void TAVProject::Remove()
{
    for (TAVProcess* process : processes)
        delete process;
    processes.clear();
}

void TAVProject::Erase(const std::int32_t& index)
{
    if (index >= 0 && index < GetProcessNumber())
        processes.erase(processes.begin() + index);
}

void TAVProject::Erase(TAVProcess* process)
{
    const auto it = std::find(processes.begin(), processes.end(), process);
    if (it != processes.end())
        processes.erase(it);
}

void TAVProject::InsertBefor(const std::int32_t& index, TAVProcess* process)
{
    if (process == nullptr || index < 1 || index > GetProcessNumber() - 1)
        return;
    Erase(process);
    const std::int32_t at = std::min(index - 1, GetProcessNumber());
    processes.insert(processes.begin() + at, process);
}

void TAVProject::InsertAfter(const std::int32_t& index, TAVProcess* process)
{
    if (process == nullptr || index < 0)
        return;
    const std::int32_t n = GetProcessNumber();
    Erase(process);
    if (index < n - 1)
        processes.insert(processes.begin() + std::min(index + 1, GetProcessNumber()), process);
    else
        processes.push_back(process);
}

std::int32_t TAVProject::GetToolNumberInAllProcess(std::vector<platform::Guid>& tools) const
{
    std::int32_t added = 0;
    for (const TAVProcess* process : processes) {
        if (process == nullptr)
            continue;
        if (std::find(tools.begin(), tools.end(), process->GetToolID()) == tools.end()) {
            tools.push_back(process->GetToolID());
            ++added;
        }
    }
    return added;
}

std::int32_t TAVProject::GetProcIndex(ProcType kind)
{
    return ++procIndex[kindIndex(kind)];
}

void TAVProject::DecrementProcIndex(ProcType kind)
{
    --procIndex[kindIndex(kind)];
}

void TAVProject::DecrementAllProcIndex()
{
    for (std::int32_t& v : procIndex)
        --v;
}

void TAVProject::ResetProcIndex(ProcType kind)
{
    procIndex[kindIndex(kind)] = -1;
}

void TAVProject::ResetAllProcIndex()
{
    procIndex.fill(-1);
}

std::int32_t TAVProject::GetProcNameIndex(ProcType kind)
{
    return ++procNameIndex[kindIndex(kind)];
}

void TAVProject::DecrementProcNameIndex(ProcType kind)
{
    --procNameIndex[kindIndex(kind)];
}

void TAVProject::DecrementAllProcNameIndex()
{
    for (std::int32_t& v : procNameIndex)
        --v;
}

void TAVProject::ResetProcNameIndex(ProcType kind)
{
    procNameIndex[kindIndex(kind)] = -1;
}

void TAVProject::ResetAllProcNameIndex()
{
    procNameIndex.fill(-1);
}

void TAVProject::SetDisplay(TAVProcess* process)
{
    if (process == nullptr)
        return;
    Erase();
    process->SetIsDisplay(true);
}

void TAVProject::Erase()
{
    for (TAVProcess* process : processes)
        if (process != nullptr)
            process->SetIsDisplay(false);
}

void TAVProject::ClearCLPath()
{
    for (TAVProcess* process : processes)
        if (process != nullptr)
            process->ClearCLPath();
}

void TAVProject::SetUpMolderFlask(TAVFile* document)
{
    if (document == nullptr)
        return;
    for (TAVProcess* process : processes) {
        if (process == nullptr)
            continue;
        if (process->GetMolderFlask() == nullptr)
            process->SetMolderFlask(new TAVMolderFlask());
        process->GetMolderFlask()->SetUpDisplay(document, process);
        process->GetMolderFlask()->SetIsDisplay(false);
    }
}

void TAVProject::EraseMolderFlask()
{
    for (TAVProcess* process : processes)
        if (process != nullptr && process->GetMolderFlask() != nullptr)
            process->GetMolderFlask()->SetIsDisplay(false);
}

void TAVProject::SetDisplayMolderFlask(TAVProcess* process)
{
    if (process == nullptr || process->GetMolderFlask() == nullptr)
        return;
    EraseMolderFlask();
    if (process->GetCutMode() == TAVProcess::CUTMODE_DRILL)
        return;
    process->GetMolderFlask()->SetUpDisplay(process);
    process->GetMolderFlask()->SetIsDisplay(true);
}

bool TAVProject::GetAllMolderFlaskMinMax(TPMBox3D& box) const
{
    box.Initalize();
    bool merged = false;
    for (const TAVProcess* process : processes) {
        if (process == nullptr || process->GetMolderFlask() == nullptr)
            continue;
        // A frame that was never built has no extent; merging its empty box would add a
        // point at the origin.
        const TPMBox3D frame = process->GetMolderFlask()->GetDspMinMax();
        if (frame.IsEmpty())
            continue;
        box.Merge(frame);
        merged = true;
    }
    return merged;
}

void TAVProject::GetMaxFrameMgn(double& top, double& bottom, double& left, double& right) const
{
    top = bottom = left = right = kUnsetValue;
    for (const TAVProcess* process : processes) {
        if (process == nullptr)
            continue;
        top = std::max(top, process->GetMgnTop());
        bottom = std::max(bottom, process->GetMgnBtm());
        left = std::max(left, process->GetMgnLeft());
        right = std::max(right, process->GetMgnRight());
    }
}

bool TAVProject::SaveObjectDataPart(TAVCoreObjectFile& f)
{
    // The base part's result is not this part's: a failed write throws, and a false says only
    // that no file is open for writing, which this part's own first write reports too.
    static_cast<void>(TAVObject::SaveObjectDataPart(f));
    bool ok = f.WriteInt(TAVObjectIds::kProject) && f.WriteInt(TAVObjectIds::kProjectVersion) &&
              f.WriteInt(GetProcessNumber());
    for (TAVProcess* process : processes)
        ok = ok && f.WriteObject(process, /*root=*/false);
    return ok && f.WriteInt(procIndex[0]) && f.WriteInt(procIndex[1]) && f.WriteInt(procNameIndex[0]) &&
           f.WriteInt(procNameIndex[1]) && f.WriteInt(procIndex[2]) && f.WriteInt(procNameIndex[2]) && f.WriteInt(0);
}

bool TAVProject::LoadObjectDataPart(TAVCoreObjectFile& f)
{
    // The base part's result is not this part's: a file cut short fails this part's first read
    // too, and a false says no more than that.
    static_cast<void>(TAVObject::LoadObjectDataPart(f));
    std::int32_t id = 0;
    std::int32_t version = 0;
    std::int32_t count = 0;
    if (!f.ReadInt(id) || id != TAVObjectIds::kProject || !f.ReadInt(version) || !f.ReadInt(count) || count < 0)
        return false;
    // The references are read one at a time, so a count beyond the file fails at the first one
    // missing instead of reserving room for it.
    savedReferences.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t reference = 0;
        if (!f.ReadPointer(reference))
            return false;
        savedReferences.push_back(reference);
    }
    if (!f.ReadInt(procIndex[0]) || !f.ReadInt(procIndex[1]) || !f.ReadInt(procNameIndex[0]) ||
        !f.ReadInt(procNameIndex[1]))
        return false;
    if (version >= TAVObjectIds::kProjectVersion && (!f.ReadInt(procIndex[2]) || !f.ReadInt(procNameIndex[2])))
        return false;
    std::int32_t reserved = 0;
    if (!f.ReadInt(reserved) || reserved < 0)
        return false;
    for (std::int32_t i = 0; i < reserved; ++i) {
        std::int32_t ignored = 0;
        if (!f.ReadInt(ignored))
            return false;
    }
    return true;
}

bool TAVProject::RemapPointer(TAVCoreObjectFile& f)
{
    // Whatever the list held before loading is the caller's; after a load it is empty.
    processes.clear();
    for (std::int32_t reference : savedReferences)
        processes.push_back(dynamic_cast<TAVProcess*>(f.FindPointer(reference)));
    savedReferences.clear();
    return true;
}
