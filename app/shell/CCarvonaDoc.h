// The document of the main window: the open job and the state the panels, the view and the
// frame share. Operations store their arguments in members and send an update hint to every
// view; the panels answer some hints through the result flags below.
#pragma once

#include "math/TPMBox3D.h"
#include "math/TPMVec3D.h"

#include <QPoint>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAVFile;

/// Hints sent to the views.
enum DocumentHint : int {
    kHintNewJob = 100,
    kHintRedraw = 102,
    kHintReload = 120,
    kHintJobReset = 121,
    kHintCommitPage = 122,
    kHintSelectStepPage = 124,
    kHintAddProcess = 125,
    kHintDeleteProcess = 126,
    kHintCuttingDBChanged = 127,
    kHintCloseRequest = 128,
    kHintPageReady = 129,
    kHintViewButtonDown = 201,
    kHintViewMouseMove = 202,
    kHintViewButtonUp = 203,
    kHintRefreshActivePage = 204,
    kHintStartPreview = 301,
    kHintStartCut = 302,
};

/// Something that shows the document: the 3D view and the panel host.
class CDocumentView {
public:
    virtual ~CDocumentView() = default;
    virtual void OnUpdate(int hint) = 0;
};

class CCarvonaDoc {
public:
    /// The process-tree step in which Delete deletes the selected process.
    static constexpr std::int32_t kStepProcessTree = 31;

    CCarvonaDoc();
    virtual ~CCarvonaDoc();
    CCarvonaDoc(const CCarvonaDoc&) = delete;
    CCarvonaDoc& operator=(const CCarvonaDoc&) = delete;

    /// Opens a project or model file. Until jobs open in the main window it records the path
    /// (and traces it); true.
    virtual bool OpenFile(const std::string& path);
    /// The paths OpenFile was asked to open, in order.
    [[nodiscard]] const std::vector<std::string>& OpenedFiles() const { return m_opened; }

    /// The display box of the job's model; false without job or model.
    [[nodiscard]] virtual bool GetModelBox(TPMBox3D& box) const;
    [[nodiscard]] TAVFile* GetTAVFile() const { return m_pTAVFile.get(); }
    /// The furthest step reached (0 before a model is loaded).
    [[nodiscard]] std::int32_t GetStepIndex() const { return m_nStepIndex; }

    void AddView(CDocumentView* view);
    void RemoveView(CDocumentView* view);
    /// Sends `hint` to every view.
    void UpdateAllViews(int hint);

    /// Window title: the job's name, "無題" (untitled) without one.
    [[nodiscard]] std::string GetTitle() const;

    TPMVec3D m_vEventPoint;
    QPoint m_EventWindowPoint;
    std::int32_t m_nStepPageToSelect = 0;
    std::int32_t m_nCurrentStep = 0;
    bool m_bPageSwitched = true;
    bool m_bCommitOk = true;
    std::int32_t m_bCloseAllowed = 1;
    bool m_bDetailTreeFocused = false;
    bool m_bShowRotaryAxis = false;

protected:
    std::unique_ptr<TAVFile> m_pTAVFile;
    std::int32_t m_nStepIndex = 0;

private:
    std::vector<CDocumentView*> m_views;
    std::vector<std::string> m_opened;
};
