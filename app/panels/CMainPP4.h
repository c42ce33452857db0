// The fourth workflow step, "check the result": the cutting preview (the simulated stock) or the
// model, the estimated machining time of every output process, and hints for results that fall
// short. The hint about uncut grooves and holes can recalculate the job with thinner tools.
#pragma once

#include "app/controls/CStaticLink.h"
#include "app/panels/CPanelPage.h"
#include "conddb/TAVdbToolInfo.h"

#include <cstdint>
#include <string>

class CPanelSet;
class QLabel;
class QPushButton;
class TAVFile;

/// The grooves-and-holes hint: before its help topic it offers to recalculate with thinner tools.
class CMyLink : public CStaticLink {
    Q_OBJECT
public:
    using CStaticLink::CStaticLink;

    /// The click: the recalculation question when the preview is current and a milling process
    /// is output, else the help topic.
    void OnClicked();
    /// Gives every output milling process the largest enabled tool thinner than its own, with
    /// its conditions and no path; false (after message 42996) when no My Tool is thinner than
    /// the thinnest in use, or when a process finds none (those changed so far stay changed).
    bool ReplaceWithSmallerTools();
    /// The largest enabled tool of the job's material (within the tool limit) with a diameter
    /// of at most `diameterMm` - 0.001: of the key type of the answers first, then of
    /// `preferredType` (unless negative), then of any type; the earlier of equal ones.
    bool FindSmallerTool(double diameterMm, TAVdbToolInfo& found, std::int32_t preferredType);

    CPanelSet* m_pPanelSet = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// The link's own click: its help topic.
    void openHelp();
    [[nodiscard]] TAVFile* job() const;
};

class CMainPP4 : public CPanelPage {
    Q_OBJECT
public:
    enum ControlId {
        kIdPreview = 1044,
        kIdTime = 1045,
        kIdHintBottom = 1046,
        kIdHintGrooves = 1047,
        kIdHintCorners = 1048,
        kIdHintOverhang = 1049,
    };

    explicit CMainPP4(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void UpdatePage(bool reset) override;

    /// Shows the simulated stock, computing it first when it is out of date.
    virtual void StartPreview();
    /// Button 1044: the preview on or off.
    void OnBnClickedPreview();
    /// The estimated machining time in minutes of every output process with a path (the
    /// predictor's whole minutes on the Cedar model); 0 without one.
    double EstimatedMinutes();
    /// Writes the estimate into 1045, predicted again when the job's time was dropped (after
    /// the magazine or the machine changed); nothing without a job.
    void ShowEstimate();
    /// The estimate's text for `hours` above zero: "%7.1lf", or hundredths where one decimal
    /// would read 0.0.
    static std::string FormatEstimatedHours(double hours);

    [[nodiscard]] bool IsPreviewShown() const { return m_bPreview; }

private:
    void setPreviewText();

    QPushButton* m_pPreview;
    QLabel* m_pTime;
    CMyLink* m_pGrooves;
    bool m_bPreview = false;
};
