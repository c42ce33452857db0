// The pages of the workflow panel: the page base with the operations the panel host and the
// panel set call on every page, and the five step buttons of the step pages. Pages not built yet
// are empty pages with their names and step buttons; the step pages have their own headers.
#pragma once

#include "app/gui/Page.h"

#include "math/TPMVec3D.h"

#include <QPoint>

#include <array>
#include <cstdint>

class CCarvonaDoc;
class CMainPanelButton;
class CPanelSet;
class QVBoxLayout;

class CPanelPage : public gui::Page {
    Q_OBJECT
public:
    /// Step buttons and the pages they lead to.
    static constexpr std::array<int, 5> kStepButtonIds{1003, 1004, 1005, 1006, 1007};
    static constexpr std::array<const char*, 5> kStepPageNames{"1st", "2nd", "3rd", "4th", "5th"};
    /// The page background, RGB(255, 255, 224).
    static constexpr std::uint32_t kBackgroundColorRef = 0xE0FFFF;

    /// `stepButtons`: the page shows the five step buttons above its own controls.
    explicit CPanelPage(QWidget* parent = nullptr, bool stepButtons = false);

    /// Background, step buttons and their pictures and captions.
    bool OnInitDialog() override;
    /// Sets the page-ready flag and enables the step buttons.
    bool OnSetActive() override;

    /// The process list of the job was rebuilt.
    virtual void OnProcessListChanged() { }
    virtual void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) { (void)point, (void)window; }
    virtual void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) { (void)point, (void)window; }
    virtual void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) { (void)point, (void)window; }
    /// A tool, My Tools or condition editor closed.
    virtual void OnCuttingDBChanged() { }
    virtual void UpdateUnitLabels() { }
    /// Writes `mm` into edit `id` in the user's unit, caret at the end.
    virtual void SetEditLength(int id, const double& mm);
    /// The length (mm) typed into edit `id`; rounded to the unit's places when asked.
    virtual double GetEditLength(int id, const bool& toUnitPlaces);
    /// The model was replaced ("1st" only).
    virtual void OnJobReset() { }

    /// The job's machining time in seconds as the predictor gives it (kept in the project once
    /// known); -1 without one.
    int PredictCuttingTime();

    /// Enables the step buttons below the document's reachable step count.
    void EnableStepButtons();
    void SaveStepIndex();
    void RestoreStepIndex();

    [[nodiscard]] CPanelSet* GetPanelSet() const { return m_pPanelSet; }
    [[nodiscard]] CCarvonaDoc* GetDocument() const { return m_pDocument; }

    /// Set by the panel set when the page is added.
    CPanelSet* m_pPanelSet = nullptr;
    CCarvonaDoc* m_pDocument = nullptr;
    std::int32_t m_nSavedStepIndex = 0;
    TPMVec3D m_vPickPoint{0.0, 0.0, 0.0};
    bool m_bDragging = false;
    bool m_bDragged = false;
    /// The page-ready flag: set on activation; pages ignore edit notifications without it.
    bool m_bCommitted = false;

protected:
    /// Where a page puts its own controls (below the step buttons).
    [[nodiscard]] QVBoxLayout* Body() const { return m_pBody; }

private:
    bool m_bStepButtons;
    QVBoxLayout* m_pBody;
    std::array<CMainPanelButton*, 5> m_stepButtons{};
};
