// The magazine editor: puts tools of the user's My Tools into the numbered places of the
// machine's tool changer. It edits a copy of the settings' magazine; OK writes it back to the
// settings and the registry, Cancel drops it. An opener may follow every change while the dialog
// is open. One tool sits in at most one place: a tool placed elsewhere is never offered.
#pragma once

#include "app/document/CAtcStock.h"
#include "conddb/TAVdbToolInfo.h"

#include <QDialog>
#include <QIcon>
#include <QStringList>

#include <functional>
#include <vector>

class CComboListCtrl;

class CAtcMagazineDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kIdOk = 1,
        kIdCancel = 2,
        kIdList = 1165,
    };
    /// Called with the working magazine after every change of a place.
    using Refresh = std::function<void(const CAtcStock& stock)>;

    explicit CAtcMagazineDlg(QWidget* parent = nullptr);
    ~CAtcMagazineDlg() override;
    CAtcMagazineDlg(const CAtcMagazineDlg&) = delete;
    CAtcMagazineDlg& operator=(const CAtcMagazineDlg&) = delete;

    void SetRefresh(Refresh refresh) { m_refresh = std::move(refresh); }

    /// Reads the usable My Tools and the magazine and fills the list; false (after message
    /// 43055) when the machine can use none of the My Tools.
    bool OnInitDialog();
    /// OnInitDialog, then the dialog through the application's modal runner; IDCANCEL when
    /// OnInitDialog refused.
    int DoModal();
    /// The indexes of My Tools that may go into `row`: those in no place or in this one.
    void FindCandidates(int row);
    /// The texts offered for a cell: "解除" and the candidates' names for column 1, else none.
    void FillChoices(int row, int column, QStringList& choices);
    /// Entry `index` of the drop-down of `row` was chosen: 0 empties the place, k > 0 puts
    /// candidate k - 1 into it. The opener follows.
    void OnChoice(int row, int index);
    /// Writes the working magazine into the settings and the registry and closes.
    void accept() override;

    [[nodiscard]] const CAtcStock& Stock() const { return m_stock; }
    [[nodiscard]] const std::vector<TAVdbToolInfo>& MyTools() const { return m_myTools; }
    [[nodiscard]] CComboListCtrl* List() const { return m_pList; }

private:
    void showRow(int row);

    CAtcStock m_stock;
    std::vector<TAVdbToolInfo> m_myTools;
    std::vector<int> m_candidates;
    CComboListCtrl* m_pList;
    /// The image of every row (the image list's only entry).
    QIcon m_slotIcon;
    Refresh m_refresh;
};
