#include "panel/CReturnOriginDlg.h"

#include "panel/DialogButtons.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CReturnOriginDlg::CReturnOriginDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Return to Origin"));
    auto* layout = new QVBoxLayout(this);
    const std::pair<int, const char*> steps[] = {
        {1010, "1. When the MODELING LED is lighted,\npress the STANDBY key to turn off the power."},
        {1008, "2. Press the STANDBY key to turn on the power,\nthen wait for the VIEW LED to light up."},
        {1009, "3. Press the VIEW key,\nthen wait for the VIEW LED to light out."},
    };
    for (const auto& [id, text] : steps) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        gui::setControlId(label, id);
        layout->addWidget(label);
    }
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    addOkCancelRow(this, layout, ok, cancel);
    connect(ok, &QPushButton::clicked, this, [this] {
        confirmed_ = true;
        done(gui::IDOK);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(gui::IDCANCEL); });
}
