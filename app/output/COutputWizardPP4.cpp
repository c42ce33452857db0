// The start page of the output wizard: the groups of a click, the origin offsets and the routes.
#include "app/output/COutputWizardPP4.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/output/PostCommandFile.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/PanelServices.h"
#include "app/document/ProgramServices.h"
#include "app/output/PanelHandOver.h"
#include "app/output/SpoolFileToPrinter.h"
#include "app/resources/StringTable.h"
#include "app/document/TraceLog.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/model/TAVWorkModel.h"
#include "math/TPMBox3D.h"
#include "platform/CNumber.h"

#include <QLabel>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

/// True when `path` is missing or empty or its last byte ends a line.
bool endsLine(const std::string& path)
{
    // Opening at the end makes `tellg` the file's size, so one test covers both a missing and an
    // empty file. The seek to the last byte below needs at least one byte.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0)
        return true;
    in.seekg(-1, std::ios::end);
    return in.get() == '\n';
}

namespace fs = std::filesystem;

constexpr int kIdsResume = 43010;
constexpr int kIdsStartTop = 43011;
constexpr int kIdsStartBottom = 43012;
constexpr int kIdsStillOutputting = 43060;
constexpr const char* kOfflineFilesOnly = "機械と接続が出来ていないのでファイルだけを出力します";
constexpr const char* kJoinedFile = "OutPut.prn";
/// Clamp height (mm) of the jewellery clamps, and the clearance above the model.
constexpr double kClampMm = 12.0;
constexpr double kClearanceMm = 1.0;

// The face as a plain number, as the comparisons here want it: 0 is the top, 1 the bottom.
std::int32_t faceOf(const TAVProcess& process)
{
    return static_cast<std::int32_t>(process.GetCutFace());
}

} // namespace

COutputWizardPP4::COutputWizardPP4(COutputWizardPS& sheet) :
    COutputWizardPage(sheet), m_pText(new QLabel("切削を開始します。", this))
{
    gui::setControlId(m_pText, kIdText);
    m_pText->setWordWrap(true);
    auto* body = static_cast<QVBoxLayout*>(layout());
    body->addWidget(m_pText);
    body->addWidget(new QLabel("［次へ］をクリックしてください。", this));
}

bool COutputWizardPP4::OnInitDialog()
{
    m_picture.Show(313);
    return true;
}

bool COutputWizardPP4::isModel(std::initializer_list<const char*> names) const
{
    // Matches any part of the configured name, with case, so a longer name that contains "Cedar"
    // counts as one too.
    const std::string& name = m_sheet.Machine().machine_name;
    for (const char* model : names) {
        if (name.find(model) != std::string::npos)
            return true;
    }
    return false;
}

bool COutputWizardPP4::isCedar() const
{
    return isModel({"Cedar"});
}

int COutputWizardPP4::goTo(COutputWizardPS::PagePosition position) const
{
    // File-only mode takes pages out of the sheet, and a page without an index cannot be shown;
    // the answer is then to stay.
    const int index = m_sheet.IndexOf(position);
    return index >= 0 ? index : static_cast<int>(kStay);
}

bool COutputWizardPP4::OnSetActive()
{
    Sheet()->SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    TAVProject* project = m_sheet.Project();
    const std::int32_t index = m_sheet.m_nProcessIndex;
    // After the last process the index equals the process count, so this guards the `GetProcess`
    // call below.
    const bool hasNext = project != nullptr && index < project->GetProcessNumber();
    // The turn-over text goes before the resume text: after a first side both flags can be set.
    if (m_sheet.m_bSecondSide && hasNext)
        m_pText->setText(LoadQString(faceOf(*project->GetProcess(index)) == 1 ? kIdsStartBottom : kIdsStartTop));
    else if (m_sheet.m_bRestart)
        m_pText->setText(LoadQString(kIdsResume));
    if (!m_sheet.m_bFileOnly)
        return true;
    // File-only runs start at once; the page itself is never shown.
    const int answer = OnWizardNext();
    // An answer from 0 up is a page index. The default move has to be carried out by hand, since
    // no button was pressed; a stay changes no page.
    if (answer >= 0)
        (void)Sheet()->SetActivePage(answer);
    else if (answer == kDefaultMove)
        (void)Sheet()->SetActivePage(m_sheet.GetPageIndex(this) + 1);
    return false;
}

int COutputWizardPP4::OnWizardBack()
{
    const CMachineConfig& machine = m_sheet.Machine();
    if (machine.HasATC() && !machine.HasRotaryUnit() && m_sheet.m_bSecondSide)
        return goTo(COutputWizardPS::kSecondSide);
    return kDefaultMove;
}

int COutputWizardPP4::FindLastOutputProcess()
{
    TAVProject* project = m_sheet.Project();
    if (project == nullptr)
        return -1;
    // The scan ends at index 0 without looking at its flag, so 0 does not prove that the first
    // process is put out. An empty project starts at -1, which the `max` turns into 0.
    int index = project->GetProcessNumber() - 1;
    while (index > 0 && !project->GetProcess(index)->GetOutPutFlag())
        --index;
    return std::max(index, 0);
}

bool COutputWizardPP4::GetFaceOriginOffset(TPMVec3D& offset, int face)
{
    TAVFile* job = m_sheet.Job();
    if (m_sheet.Project() == nullptr || job == nullptr || job->GetWorkModel() == nullptr)
        return false;
    const TAVWorkModel& work = *job->GetWorkModel();
    const TPMVec3D size = work.GetWorkSize();
    TPMBox3D range;
    work.GetWorkRange(range);
    const double bottom = range.GetMin().z;
    const double top = range.GetMax().z;
    // Top face: the surface is the range's top, the base its bottom; the other face turned over.
    const double surfaceZ = face == 0 ? -top : bottom;
    // For a range from z = -5 to 20 the top face gets -20 for the surface and 5 for the base; the
    // bottom face gets -5 and 20.
    const double baseZ = face == 0 ? -bottom : top;
    // Choices other than 0 to 3 leave `offset` as it came in and still return true, so the value a
    // caller got from `OriginOffset` stays in force.
    switch (m_sheet.m_nOriginChoice) {
    case 0:
        offset = {0.0, 0.0, surfaceZ};
        break;
    case 1:
        offset = {0.0, 0.0, baseZ};
        break;
    case 2:
        offset = {size.x / 2.0, size.y / 2.0, surfaceZ};
        break;
    case 3:
        offset = {size.x / 2.0, size.y / 2.0, baseZ};
        break;
    default:
        break;
    }
    return true;
}

TPMVec3D COutputWizardPP4::OriginOffset()
{
    TAVFile* job = m_sheet.Job();
    const TAVWorkModel* work = job != nullptr ? job->GetWorkModel() : nullptr;
    const TPMVec3D size = work != nullptr ? work->GetWorkSize() : TPMVec3D(0.0, 0.0, 0.0);
    const CMachineConfig& machine = m_sheet.Machine();
    const std::int32_t choice = m_sheet.m_nOriginChoice;
    // Without a model its top counts as 0, and only the stock, the clamp and the clearance decide.
    const auto modelTop = [job]() -> TPMVec3D {
        return job != nullptr && job->GetModel() != nullptr ? job->GetModel()->GetDspMinMax().GetMax()
                                                            : TPMVec3D(0.0, 0.0, 0.0);
    };
    switch (choice) {
    // Stock 50 high and a model top at 20 give 50 - 12 - 20 - 1 = 17.
    case 8: // the clamp on the table holds the stock's bottom
        return {0.0, 0.0, size.z - kClampMm - modelTop().z - kClearanceMm};
    // The same sum as for the table clamp, along x.
    case 7: // the clamp on the rotary axis holds the stock's right end
        return {size.x - kClampMm - modelTop().x - kClearanceMm, 0.0, 0.0};
    case 6:
    case 9:
    case 10:
        return {0.0, 0.0, 0.0};
    default:
        break;
    }
    // Every choice but 0 that gets this far takes the positive half: stock 40 high gives -20 for
    // choice 0 and 20 otherwise.
    if (machine.IsMachineId9or10())
        return {0.0, 0.0, choice == 0 ? -size.z / 2.0 : size.z / 2.0};
    if (machine.HasRotaryUnit()) {
        // The middle of the unclamped length, measured from the right end.
        const double left = work != nullptr ? work->GetLeftClampLegth() : 0.0;
        const double right = work != nullptr ? work->GetRightClampLegth() : 0.0;
        // With 100 mm of stock, 10 clamped left and 20 right, 70 are free, and the offset is -(20
        // + 35) = -55.
        return {-(right + (size.x - left - right) / 2.0), 0.0, 0.0};
    }
    // Built from the stock's size alone, where `GetFaceOriginOffset` uses the real z range.
    // Choices 2 and 3 repeat 0 and 1 with half the length and width added.
    switch (choice) {
    case 0:
        return {0.0, 0.0, -size.z / 2.0};
    case 1:
        return {0.0, 0.0, size.z / 2.0};
    case 2:
        return {size.x / 2.0, size.y / 2.0, -size.z / 2.0};
    case 3:
        return {size.x / 2.0, size.y / 2.0, size.z / 2.0};
    default:
        return {0.0, 0.0, 0.0};
    }
}

void COutputWizardPP4::traceOffset(const TPMVec3D& offset) const
{
    const std::string text = platform::formatC("Offset Origin %lf,%lf,%lf", offset.x, offset.y, offset.z);
    (void)TraceLog("COutputWizardPP4::OnWizardNext", text.c_str());
}

void COutputWizardPP4::queueForCedar(const std::string& prn, int cutMode)
{
    // Only a batch's first file saves the counters. This must come before the header call, which
    // gets the live job-name counters by pointer, and before `OutputProcess` counts the file;
    // otherwise a rollback would skip that file.
    if (m_CedarQueue.empty()) {
        m_nSavedOutputCount = m_sheet.m_nOutputCount;
        m_nSavedProcessIndex = m_sheet.m_nProcessIndex;
        m_SavedCounters = m_Counters;
    }
    (void)CVLRMachine::AddJobNameHeader(prn, &m_Counters, cutMode);
    m_CedarQueue.push_back(prn);
}

void COutputWizardPP4::rollBack()
{
    // Relies on the values saved by `queueForCedar` for the batch's first file. They stay valid
    // after the queue itself has been emptied, which is how `SendCedarBatch` uses this. Both flags
    // are cleared because posting the files again starts the batch afresh.
    m_CedarQueue.clear();
    m_sheet.m_nOutputCount = m_nSavedOutputCount;
    m_sheet.m_nProcessIndex = m_nSavedProcessIndex;
    m_Counters = m_SavedCounters;
    m_sheet.m_bRestart = false;
    m_sheet.m_bSecondSide = false;
}

int COutputWizardPP4::OnWizardNext()
{
    // `SendCedarBatch` empties the queue and rolls back by itself when joining or sending fails.
    // What the test below catches is a later process that failed while earlier files were still
    // waiting.
    const int result = outputClick();
    // A click that stops part-way leaves no Cedar file waiting: what was queued would otherwise
    // go out with the next batch, whatever the user does in between.
    if (result == kStay && !m_CedarQueue.empty())
        rollBack();
    return result;
}

int COutputWizardPP4::outputClick()
{
    TAVProject* project = m_sheet.Project();
    TAVFile* job = m_sheet.Job();
    if (project == nullptr || job == nullptr)
        return kDefaultMove;
    // A job without a milling environment counts as 1, which keeps one origin for both faces.
    // Values 0 and 2 make the origin depend on each process's face.
    m_nModelZPos = job->GetMilling() != nullptr ? job->GetMilling()->GetModelZPos() : 1;
    const bool byFace = m_nModelZPos == 0 || m_nModelZPos == 2;
    TPMVec3D origin = OriginOffset();
    traceOffset(origin);
    const int last = FindLastOutputProcess();
    std::vector<std::int32_t> outputs;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        if (project->GetProcess(i)->GetOutPutFlag())
            outputs.push_back(i);
    }
    // Set while still zero, so the clicks after a tool or face change keep the total of the first
    // one.
    if (m_sheet.m_nOutputTotal == 0)
        m_sheet.m_nOutputTotal = static_cast<std::int32_t>(outputs.size());
    const std::int32_t count = project->GetProcessNumber();
    // The process index to resume at after output `j`. For outputs 0, 2 and 5 of 7 processes, `j`
    // = 0 gives 2 and `j` = 2 gives 7, the count, which means nothing is left.
    const auto nextOf = [&outputs, count](std::size_t j) { return j + 1 < outputs.size() ? outputs[j + 1] : count; };
    const CMachineConfig& machine = m_sheet.Machine();
    const bool atc = machine.HasATC();
    const bool rotary = machine.HasRotaryUnit();
    const bool fileOnly = m_sheet.m_bFileOnly;
    CAtcStock magazine;
    if (atc)
        (void)m_sheet.Settings().GetAtcStock(magazine);

    // A rotary unit with a tool changer needs nobody between processes, so neither a new tool nor
    // a new face stops this loop.
    if (atc && rotary) {
        for (std::size_t j = 0; j < outputs.size(); ++j) {
            TAVProcess* process = project->GetProcess(outputs[j]);
            bool lastProcess = outputs[j] == last;
            std::int32_t slot = magazine.FindTool(process->GetToolID());
            if (!OutputProcess(process, slot, lastProcess, origin))
                return kStay;
            m_sheet.m_nProcessIndex = nextOf(j);
        }
        if (isCedar() && !SendCedarBatch(0))
            return kStay;
        return goTo(COutputWizardPS::kFinish);
    }

    if (!atc) {
        const bool flat = !rotary;
        // Panels and print queues run what they got: the user waits for the machine to stop.
        const auto stopping = [&] {
            // Only flat work sent to a machine asks for the wait; file-only runs and rotary units
            // pass silently.
            if (flat && !fileOnly && isModel({"Hazel", "Alder", "Larch", "Spruce"}))
                (void)BusyMessageBox(kIdsStillOutputting, gui::MB_OK);
        };
        // The Cedar's files of this click go out as one batch wherever the click ends; a failed
        // send keeps the page and the counters of the click's start.
        const auto cedarSent = [&] { return !isCedar() || m_CedarQueue.empty() || SendCedarBatch(0); };
        // Moves the index onto a process with its output flag set. The loop posts whatever the
        // index points at, so the same call follows every step forward.
        m_sheet.SkipDisabledProcesses();
        while (m_sheet.m_nProcessIndex < count) {
            TAVProcess* process = project->GetProcess(m_sheet.m_nProcessIndex);
            // Worked out again for each process, because a file-only run goes on across a change
            // of face within this loop.
            if (flat && byFace) {
                (void)GetFaceOriginOffset(origin, faceOf(*process));
                traceOffset(origin);
            }
            // Without a changer there is no magazine slot to look up, and no process is marked as
            // the last.
            std::int32_t slot = 0;
            bool lastProcess = false;
            if (!OutputProcess(process, slot, lastProcess, origin))
                return kStay;
            // Tool and face are kept before the index moves on, for comparison with the next
            // process.
            const platform::Guid tool = process->GetToolID();
            const std::int32_t face = faceOf(*process);
            ++m_sheet.m_nProcessIndex;
            m_sheet.SkipDisabledProcesses();
            if (m_sheet.m_nProcessIndex >= count)
                break;
            // Nobody has to change a tool or turn the stock for files, so such a run goes through
            // to the end.
            if (fileOnly)
                continue;
            const TAVProcess* next = project->GetProcess(m_sheet.m_nProcessIndex);
            // Tested before the tool, so a process that changes both is treated as a change of
            // face. The second-side flag is set only after the send, since a failed send rolls
            // back and clears it, and every finished process clears it too.
            if (flat && faceOf(*next) != face) {
                if (!cedarSent())
                    return kStay;
                m_sheet.m_bSecondSide = true;
                stopping();
                return kDefaultMove;
            }
            // With tools A, A, B on one face, the first click puts out two processes and leaves
            // the index at 2; the tools page then comes up for B.
            if (next->GetToolID() != tool) {
                if (!cedarSent())
                    return kStay;
                stopping();
                return goTo(COutputWizardPS::kTools);
            }
        }
        if (!cedarSent())
            return kStay;
        stopping();
        return goTo(COutputWizardPS::kFinish);
    }

    // A tool changer on flat work: everything of one face in one click.
    const std::size_t start = static_cast<std::size_t>(std::max(m_sheet.m_nOutputCount, 0));
    if (start >= outputs.size())
        return goTo(COutputWizardPS::kFinish);
    std::int32_t firstFace = faceOf(*project->GetProcess(outputs[start]));
    int fileNumber = 0;
    bool allDone = true;
    for (std::size_t j = start; j < outputs.size(); ++j) {
        TAVProcess* process = project->GetProcess(outputs[j]);
        const std::int32_t face = faceOf(*process);
        // At a new face a file-only Cedar run closes the batch and begins the next, while other
        // file-only runs simply go on. A real machine stops here, and the next click resumes from
        // the output count.
        if (face != firstFace) {
            if (fileOnly && isCedar()) {
                if (!SendCedarBatch(++fileNumber))
                    return kStay;
            } else if (!fileOnly) {
                allDone = false;
                m_sheet.m_bSecondSide = true;
                break;
            }
            firstFace = face;
        }
        // True for the job's last output only, not for the last one of this face.
        bool lastProcess = outputs[j] == last;
        if (byFace) {
            (void)GetFaceOriginOffset(origin, face);
            traceOffset(origin);
        }
        std::int32_t slot = magazine.FindTool(process->GetToolID());
        if (!OutputProcess(process, slot, lastProcess, origin))
            return kStay;
        m_sheet.m_nProcessIndex = nextOf(j);
    }
    // File-only batches are numbered from 1: a single face ends here with 0 + 1 = 1, and after one
    // change of face the second batch gets 2. A batch for the machine has number 0.
    if (isCedar() && !SendCedarBatch(fileOnly ? fileNumber + 1 : 0))
        return kStay;
    if (allDone)
        return goTo(COutputWizardPS::kFinish);
    if (isCedar())
        (void)BusyMessageBox(kIdsStillOutputting, gui::MB_OK);
    return kDefaultMove;
}

bool COutputWizardPP4::OutputProcess(TAVProcess* process, std::int32_t& stockNo, bool& lastProcess, TPMVec3D& origin)
{
    if (process == nullptr)
        return false;
    const bool fileOnly = m_sheet.m_bFileOnly;
    ProgramHost* app = CurrentProgram();
    gui::FileService* files = app != nullptr ? app->Files() : nullptr;
    const std::string prn = process->GetPrnFileName();
    // The common end of every success. A failed process must not come through here: the output
    // count decides where the next click goes on.
    const auto done = [this] {
        ++m_sheet.m_nOutputCount;
        m_sheet.m_bRestart = true;
        m_sheet.m_bSecondSide = false;
        return true;
    };
    QString target;
    if (fileOnly) {
        // A process that is switched off passes as a success but is not counted.
        if (!process->GetOutPutFlag())
            return true;
        if (!isCedar()) {
            target = QString::fromStdString(process->GetProcessName() + ".prn");
            // The name is asked before posting. A cancelled dialog writes nothing for this process
            // but still counts it, so the run moves on to the next one.
            if (files == nullptr || !files->chooseSaveFile(this, QString(), "prn (*.prn)", target))
                return done();
        }
    }

    // Posts once for all routes; what follows differs only in where `prn` goes.
    if (!PostCommandFileOrReport(process->GetCLPath(), prn, process->GetProcessName(), m_sheet.Settings(), stockNo,
                                 lastProcess, origin, m_sheet.Machine().HasRotaryUnit()))
        return false;

    if (fileOnly) {
        if (isCedar()) {
            // No name was asked for this file: the joined batch gets one in `SendCedarBatch`.
            queueForCedar(prn, static_cast<int>(process->GetCutMode()));
        } else if (!CopyCommandFile(prn, target.toStdString())) {
            return false;
        } else {
            m_sheet.m_writtenFiles.push_back(target.toStdString());
        }
        return done();
    }
    // The copy keeps the posted file's name, so the path noted for the finished list is the folder
    // plus that name.
    if (m_sheet.Settings().IsFileOutput(-1)) {
        if (!CopyFileToFolder(prn, m_sheet.m_strFolder.toStdString()))
            return false;
        m_sheet.m_writtenFiles.push_back(
            (fs::path(m_sheet.m_strFolder.toStdString()) / fs::path(prn).filename()).string());
        return done();
    }

    CVLRMachine& facade = m_sheet.Facade();
    // A negative answer or 1 is taken as offline. With the menu extension the posted file then
    // stays where it is and the process counts as done; without it the routes below are still
    // tried.
    const std::int32_t connected = facade.Connect("");
    if ((connected < 0 || connected == 1) && app != nullptr && app->HasMenuExtension()) {
        (void)BusyMessageBox(kOfflineFilesOnly, gui::MB_OK);
        return done();
    }
    const CommandRoute route = RouteOfModel(m_sheet.Machine().machine_name);
    if (route == CommandRoute::Panel) {
        const PanelMachine panel = PanelMachineOf(m_sheet.Machine().machine_name, m_sheet.Machine().output);
        // An output count of 0 marks the job's first file for the panel, and only the answer 1 is
        // a success.
        if (SendFileToPanel(this, prn, process->GetProcessName(), m_sheet.m_nOutputCount == 0, /*warn=*/true, &panel) !=
            1)
            return false;
    } else if (route == CommandRoute::Printer) {
        if (!SpoolFileToPrinter(m_sheet.Machine().output, prn))
            return false;
    } else if (route == CommandRoute::Cedar) {
        // Nothing has been sent yet, although `done()` counts the process. That is why a batch
        // that fails later has to put the counters back.
        queueForCedar(prn, static_cast<int>(process->GetCutMode()));
    } else {
        const int minutes = static_cast<int>(process->CalcCuttingTime(static_cast<float>(m_sheet.Machine().max_feed)));
        // The number passed is 1-based: after two finished outputs of five this is 3 of 5.
        if (!facade.OutputFile(prn, this, process->GetProcessName(), process->GetToolName(), stockNo,
                               m_sheet.m_nOutputCount + 1, m_sheet.m_nOutputTotal, minutes)) {
            (void)Sheet()->SetActivePage(COutputWizardPS::kFinish);
            return false;
        }
    }
    return done();
}

bool COutputWizardPP4::SendCedarBatch(int fileNumber)
{
    if (m_CedarQueue.empty() || m_sheet.Project() == nullptr)
        return false;
    // The batch is built beside its first file.
    const fs::path folder = fs::path(m_CedarQueue.front()).parent_path();
    const std::string batch = (folder / kJoinedFile).string();
    const std::string partial = batch + ".part";
    std::vector<std::string> queued;
    // Empties the member before anything can fail. On failure the processes are posted again, so
    // the old files must not be found in the queue.
    queued.swap(m_CedarQueue);
    // Joined under a temporary name: a batch that could not be joined whole never goes out.
    std::error_code ignored;
    // The join appends, so a partial file left by an earlier run would end up in front of this
    // batch.
    fs::remove(batch, ignored);
    fs::remove(partial, ignored);
    bool joined = true;
    // On the first pass the partial file does not exist, which `endsLine` reports as a finished
    // line, so the batch does not begin with a blank one.
    for (const std::string& file : queued) {
        // Each file's job-name line must start a line of its own, also after a file whose last
        // line has no end.
        if (joined && !endsLine(partial)) {
            // The stream lives only in this block: it must be closed before `AppendFileContents`
            // adds to the same file. The flush brings a full disk to light here rather than in the
            // destructor, where the error would be lost.
            std::ofstream out(partial, std::ios::binary | std::ios::app);
            joined = static_cast<bool>(out << "\r\n") && static_cast<bool>(out.flush());
        }
        // After the first failure nothing more is appended, and the partial file is removed below.
        joined = joined && CVLRMachine::AppendFileContents(partial, file);
    }
    std::error_code renamed;
    if (joined)
        fs::rename(partial, batch, renamed);
    // Reached with the batch either complete under its final name or not there at all.
    if (!joined || renamed) {
        fs::remove(partial, ignored);
        rollBack();
        return false;
    }

    if (m_sheet.m_bFileOnly) {
        // Decides whether batch 1 needs a number. If every output is in it, "OutPut.prn" is
        // offered; if a second face is still to come, the names are "OutPut1.prn" and then
        // "OutPut2.prn".
        const bool whole = m_sheet.m_nOutputCount >= m_sheet.m_nOutputTotal;
        QString target = fileNumber == 0 || (fileNumber == 1 && whole)
                             ? QString(kJoinedFile)
                             : QString::fromStdString(platform::formatC("OutPut%d.prn", fileNumber));
        ProgramHost* app = CurrentProgram();
        // `target` goes in as the suggested name and comes back as the chosen one. Unlike the
        // dialog for a single process, a cancel here fails the click and rolls the batch back.
        if (app == nullptr || app->Files() == nullptr ||
            !app->Files()->chooseSaveFile(this, QString(), "prn (*.prn)", target)) {
            rollBack();
            return false;
        }
        int seconds = 0;
        (void)CVLRMachine::PredictCuttingTime(batch, seconds);
        if (!CopyCommandFile(batch, target.toStdString())) {
            rollBack();
            return false;
        }
        m_sheet.m_writtenFiles.push_back(target.toStdString());
        return true;
    }
    CVLRMachine& facade = m_sheet.Facade();
    (void)facade.Connect("");
    // The whole batch goes out as one file, so a refusal takes back every process in it, not just
    // the last.
    if (!facade.OutputFileDirect(batch)) {
        rollBack();
        return false;
    }
    return true;
}
