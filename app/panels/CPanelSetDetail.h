// The container of the detail pages: holds them by key, shows one at a time inside the frame of
// the Detail panel, and hands the view's mouse events and the change of the condition database to
// the page shown.
#pragma once

#include "math/TPMVec3D.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>
#include <utility>
#include <vector>

class CCarvonaDoc;
class CPanelDetail;
class QWidget;

class CPanelSetDetail {
public:
    /// The frame of the panel the pages are placed in.
    static constexpr int kIdFrame = 1063;

    /// `parent` is the Detail panel (the pages' parent window).
    CPanelSetDetail(QWidget* parent, CCarvonaDoc* document) : m_pParent(parent), m_pDocument(document) { }
    CPanelSetDetail(const CPanelSetDetail&) = delete;
    CPanelSetDetail& operator=(const CPanelSetDetail&) = delete;

    /// Makes `page` a hidden child of the panel under `key` and initialises it; true.
    bool AddPage(const std::string& key, CPanelDetail* page);
    /// Leaves the shown page (false, nothing changed, when it refuses), then shows the page of
    /// `key` placed in the frame, also when it is the page just left. An unknown key changes
    /// nothing and is a success.
    bool SetActive(const std::string& key);
    /// Forwarded to the shown page; nothing without one.
    void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window);
    void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window);
    void OnViewMouseMove(const TPMVec3D& point, const QPoint& window);
    void OnCuttingDBChanged();

    [[nodiscard]] CPanelDetail* GetPage(const std::string& key) const;
    [[nodiscard]] CPanelDetail* GetActivePage() const { return m_pActive; }
    /// The key of the shown page, empty when none.
    [[nodiscard]] std::string GetActiveKey() const;

    /// Where the page goes in the frame: half the horizontal slack across, three quarters of the
    /// vertical slack down (a page larger than the frame moves left or up by the same rule).
    [[nodiscard]] static QPoint PlaceInFrame(const QRect& frame, const QSize& page);

private:
    QWidget* m_pParent;
    CCarvonaDoc* m_pDocument;
    std::vector<std::pair<std::string, CPanelDetail*>> m_pages;
    CPanelDetail* m_pActive = nullptr;
};
