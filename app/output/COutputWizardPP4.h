// The start page of the output wizard. Next posts the job's processes into machine command
// files and hands each to the configured machine's route: the output driver, the panel program,
// the printer queue, one joined batch for the Cedar, a folder for file-output machines, or files
// the user names. Without a tool changer a click stops at every tool change and at every change
// of face; with one it sends everything of one face.
#pragma once

#include "app/machines/CVLRMachine.h"
#include "app/output/COutputWizardPages.h"

#include "math/TPMVec3D.h"

#include <cstdint>
#include <string>
#include <vector>

class TAVProcess;

class COutputWizardPP4 : public COutputWizardPage {
    Q_OBJECT
public:
    enum ControlId { kIdText = 1372 };

    explicit COutputWizardPP4(COutputWizardPS& sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

    /// Posts `process` and sends or saves its command file; false when it did not go out (the
    /// counters then stay).
    bool OutputProcess(TAVProcess* process, std::int32_t& stockNo, bool& lastProcess, TPMVec3D& origin);
    /// Joins the queued Cedar files into one batch and sends it (saves it in file-only mode,
    /// offering "OutPut<n>.prn"); a failed send rolls back to the batch's first file.
    bool SendCedarBatch(int fileNumber);
    void SkipDisabledProcesses() { m_sheet.SkipDisabledProcesses(); }
    /// The index of the last output process; 0 when the scan reaches the first, -1 without a job.
    int FindLastOutputProcess();
    /// The origin offset of `face` (0 top, 1 bottom) for origin choices 0 to 3; false without a
    /// job.
    bool GetFaceOriginOffset(TPMVec3D& offset, int face);
    /// The origin offset of the sheet's origin choice.
    [[nodiscard]] TPMVec3D OriginOffset();

    [[nodiscard]] const std::vector<std::string>& CedarQueue() const { return m_CedarQueue; }

private:
    [[nodiscard]] bool isCedar() const;
    [[nodiscard]] bool isModel(std::initializer_list<const char*> names) const;
    /// The answer that shows the page at `position`.
    [[nodiscard]] int goTo(COutputWizardPS::PagePosition position) const;
    void traceOffset(const TPMVec3D& offset) const;
    /// The click itself; OnWizardNext drops what a failed click left queued.
    int outputClick();
    /// Adds a posted Cedar file to the batch, remembering the counters before the batch's first.
    void queueForCedar(const std::string& prn, int cutMode);
    /// Forgets the queued files and puts the counters back to before the first of them, so that
    /// they are posted again, never sent later with another batch.
    void rollBack();

    QLabel* m_pText;
    std::vector<std::string> m_CedarQueue;
    CVLRMachine::JobCounters m_Counters;
    std::int32_t m_nSavedOutputCount = 0;
    std::int32_t m_nSavedProcessIndex = 0;
    /// The job-name counters before the batch's first file: a batch that never went out keeps its names.
    CVLRMachine::JobCounters m_SavedCounters;
    std::int32_t m_nModelZPos = 1;
};
