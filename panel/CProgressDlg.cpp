/*
 * Builds the window for long work, switches its owner off for as long as the object lives, and
 * turns a position into bar and text. The constructor lays out the widgets and then applies the
 * default range; later setPosition() calls measure against whatever range was set last. Cancel
 * does not close the window: it only sets an atomic flag, which the working code polls. The
 * destructor gives the owner back its input.
 */
#include "panel/CProgressDlg.h"

#include "panel/PanelUiText.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CProgressDlg::CProgressDlg(QWidget* owner, int captionId, bool cancelAllowed) :
    QDialog(owner != nullptr ? owner : QApplication::activeWindow())
{
    // Only an owner that was enabled is switched off and remembered. If something else had
    // disabled it before, disabledOwner_ stays null and the destructor leaves it disabled.
    QWidget* parent = parentWidget();
    if (parent != nullptr && parent->isEnabled()) {
        parent->setEnabled(false);
        disabledOwner_ = parent;
        setEnabled(true); // a child of a disabled window would be disabled too
    }
    setWindowTitle(captionId != 0 ? QString::fromStdString(PanelText(captionId)) : QString());
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    gui::setControlId(status_, IDC_STATUS);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    gui::setControlId(bar_, IDC_PROGRESS);
    percent_ = new QLabel(QStringLiteral("0 %"), this);
    gui::setControlId(percent_, IDC_PERCENT);
    auto* cancel = new QPushButton(PanelUiText("Cancel", "キャンセル"), this);
    gui::setControlId(cancel, gui::IDCANCEL);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addWidget(percent_);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &CProgressDlg::pressCancel);
    if (!cancelAllowed) {
        cancel->hide();
        setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    }
    setRange(lower_, upper_);
}

CProgressDlg::~CProgressDlg()
{
    if (disabledOwner_ != nullptr)
        disabledOwner_->setEnabled(true);
}

void CProgressDlg::setStatus(const QString& text)
{
    status_->setText(text);
}

void CProgressDlg::setRange(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
    // The percentage label is not recomputed here; it follows at the next setPosition().
    bar_->setRange(lower, upper);
}

QString CProgressDlg::percentText(int lower, int upper, int position)
{
    if (upper == lower)
        return QStringLiteral("0%");
    // The product is formed in 64 bits, since a distance of 30,000,000 times 100 no longer fits an
    // int. Position 30 in 10 to 50 gives 20 * 100 / 40 = 50.
    int percent = static_cast<int>(static_cast<long long>(position - lower) * 100 / (upper - lower));
    if (percent != 100)
        percent %= 100;
    return QString::number(percent) + QLatin1Char('%');
}

void CProgressDlg::setPosition(int position)
{
    position_ = position;
    bar_->setValue(position);
    const QString text = percentText(lower_, upper_, position);
    if (percent_->text() != text)
        percent_->setText(text);
}
