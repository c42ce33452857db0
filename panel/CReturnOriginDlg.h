// Return to Origin: guides the operator through the machine's own return to its origin. Nothing
// is sent; "OK" confirms that the machine stands at its origin.
#pragma once

#include <QDialog>

class CReturnOriginDlg : public QDialog {
    Q_OBJECT
public:
    explicit CReturnOriginDlg(QWidget* parent = nullptr);
    /// True only after "OK".
    [[nodiscard]] bool confirmed() const { return confirmed_; }

private:
    bool confirmed_ = false;
};
