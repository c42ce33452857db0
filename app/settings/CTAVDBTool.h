// The tool add/delete dialog: the database's tools with the shared tool form, user tools
// deleted, new tools registered with their conditions on every installed machine, and the
// condition editor opened on the selected tool. Changes go to the databases in memory at once;
// OK writes them, Cancel takes back the adds and deletes made while the dialog was open.
#pragma once

#include "app/settings/CToolSpecEditor.h"

#include "platform/Guid.h"

#include <QDialog>

#include <vector>

class CCarvonaDoc;

class CTAVDBTool : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int { kConditions = 1255, kOk = 1, kCancel = 2 };

    /// Enters the modal section and fills the dialog from the application's database.
    explicit CTAVDBTool(CCarvonaDoc* doc, QWidget* parent = nullptr);
    ~CTAVDBTool() override;

    void OnToolItemChanged(int row);
    void OnConditions();
    void OnDeleteTool();
    /// Saves the application's and the other machines' databases and closes; a failed save is
    /// reported and keeps the dialog open.
    void OnSaveAndClose();
    void OnCancel();
    void reject() override { OnCancel(); }

    [[nodiscard]] CToolSpecEditor& Editor() const { return *m_pEditor; }

    CCarvonaDoc* m_pDoc;
    bool m_bDrillRequired = false;
    bool m_bConditionsChanged = false;
    std::vector<platform::Guid> m_added;
    std::vector<platform::Guid> m_deleted;

private:
    CToolSpecEditor* m_pEditor;
};
