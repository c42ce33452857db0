// The progress window of long work: a bar, its percentage, a status line and a Cancel button
// that only raises a flag for the work to look at. While it is up, its owner is disabled.
#pragma once

#include <QDialog>

#include <atomic>

class QLabel;
class QProgressBar;

class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_PROGRESS = 1453, IDC_PERCENT = 1454, IDC_STATUS = 1455 };

    /// `owner` (the active window when null) is disabled until this window goes.
    explicit CProgressDlg(QWidget* owner, int captionId, bool cancelAllowed = true);
    ~CProgressDlg() override;

    void setStatus(const QString& text);
    void setRange(int lower, int upper);
    /// Moves the bar and shows the percentage: (position − lower) × 100 / (upper − lower),
    /// where 100 stays 100 and anything else is taken modulo 100.
    void setPosition(int position);
    /// Raised by the Cancel button; work on another thread watches it.
    [[nodiscard]] const std::atomic<bool>& cancelFlag() const { return cancelled_; }
    /// What the Cancel button does.
    void pressCancel() { cancelled_ = true; }

    /// The percentage text for `position` in `lower` .. `upper`.
    [[nodiscard]] static QString percentText(int lower, int upper, int position);

private:
    QWidget* disabledOwner_ = nullptr;
    QProgressBar* bar_;
    QLabel* percent_;
    QLabel* status_;
    int lower_ = 0;
    int upper_ = 100;
    int position_ = 0;
    std::atomic<bool> cancelled_{false};
};
