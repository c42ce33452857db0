// The about box: the program's version and date lines.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_VERSION = 1000, IDC_DATE = 1001 };
    explicit CAboutDlg(QWidget* parent = nullptr);
};
