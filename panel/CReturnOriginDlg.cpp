#include "panel/CReturnOriginDlg.h"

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
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    gui::setControlId(ok, gui::IDOK);
    gui::setControlId(cancel, gui::IDCANCEL);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        confirmed_ = true;
        done(gui::IDOK);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(gui::IDCANCEL); });
}
