// Select Machine: the machine profile and the printer queue the machine is attached to, with
// the queue's state, driver, device and description.
#pragma once

#include <QDialog>

#include <string>

class CPanelApp;

class CSelectMachineDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        IDC_TYPE = 1014,
        IDC_STATUS = 1016,
        IDC_LOCATION = 1017,
        IDC_COMMENT = 1018,
        IDC_PRINTER = 1019,
        IDC_MODEL = 1020,
    };

    CSelectMachineDlg(CPanelApp& app, int modelId, std::string printerName, QWidget* parent = nullptr);

    /// Fills the lists. False after message 3001 when the queues cannot be listed or there is
    /// none: the dialog then counts as cancelled and is not shown.
    [[nodiscard]] bool prepare();

    /// The model chosen (the one it was opened with after Cancel).
    [[nodiscard]] int modelId() const { return modelId_; }
    [[nodiscard]] const std::string& printerName() const { return printerName_; }

private:
    void showDetails();

    CPanelApp& app_;
    int modelId_;
    int openedModelId_;
    std::string printerName_;
};
