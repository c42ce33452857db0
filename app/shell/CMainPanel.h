// The panel column of the main window: hosts the panel set with the eight workflow pages and
// routes the document's update hints to them. Its one control, 1000, holds the pages; the column
// is as wide as that control plus a margin, the 3D view takes the rest. A page taller than the
// window scrolls in the column, as a form view does, so that the window fits a small screen and
// every button of the page can be reached.
#pragma once

#include "app/document/CCarvonaDoc.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class CPanelPage;
class CPanelSet;
class QScrollArea;
class QSplitter;
class QStackedWidget;

class CMainPanel : public QWidget, public CDocumentView {
    Q_OBJECT
public:
    /// Makes the page of each name ("1st", "2nd", "Support", "Center", "3rd", "Detail", "4th",
    /// "5th"); the panel uses the empty pages of each kind when none is given.
    using PageFactory = std::function<CPanelPage*(const std::string& name)>;

    static constexpr int kPageHostId = 1000;
    /// The narrowest the page column gets; wider when a page needs it.
    static constexpr int kPageHostWidth = 330;
    /// Room beside control 1000.
    static constexpr int kMarginWidth = 16;

    CMainPanel(CCarvonaDoc* document, QWidget* parent = nullptr);
    ~CMainPanel() override;

    /// Creates the panel set with its eight pages, shows "1st" and returns its step buttons'
    /// result.
    std::int32_t OnInitialUpdate(const PageFactory& factory = {});
    void OnUpdate(int hint) override;
    [[nodiscard]] CPanelPage* GetActivePage() const;
    [[nodiscard]] CPanelSet* GetPanelSet() const { return m_pPanelSet.get(); }
    /// The splitter whose columns this panel sizes.
    void SetSplitter(QSplitter* splitter) { m_pSplitter = splitter; }
    /// The width the column wants: the pages, the margin, and the scroll bar while the shown
    /// page is taller than the column.
    [[nodiscard]] int WantedWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumn();
    void fitToShownPage();
    void commitActivePage();
    void selectStepPage();
    void closeRequest();

    CCarvonaDoc* m_pDocument;
    QStackedWidget* m_pPageHost;
    QScrollArea* m_pScroll;
    QSplitter* m_pSplitter = nullptr;
    std::unique_ptr<CPanelSet> m_pPanelSet;
};
