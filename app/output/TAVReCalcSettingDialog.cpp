// The recalculation question.
#include "app/output/TAVReCalcSettingDialog.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyGate.h"
#include "app/resources/StringTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kIdsTooThick = 42997;
constexpr int kIdsRecalculate = 42998;
constexpr int kIdsDetails = 42999;
constexpr int kIconSize = 32;

} // namespace

TAVReCalcSettingDialog::TAVReCalcSettingDialog(QWidget* parent) : QDialog(parent)
{
    DisableDropOpen();
    setWindowTitle("Carvona");
    auto* icon = new QLabel(this);
    gui::setControlId(icon, kIdIcon);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize));
    auto* message =
        new QLabel(LoadQString(kIdsTooThick) + LoadQString(kIdsRecalculate) + LoadQString(kIdsDetails), this);
    gui::setControlId(message, kIdMessage);
    auto* ok = new QPushButton("再計算", this);
    gui::setControlId(ok, kIdOk);
    ok->setDefault(true);
    auto* details = new QPushButton("詳細", this);
    gui::setControlId(details, kIdDetails);
    auto* cancel = new QPushButton("キャンセル", this);
    gui::setControlId(cancel, kIdCancel);
    connect(ok, &QPushButton::clicked, this, [this] { done(gui::IDOK); });
    connect(details, &QPushButton::clicked, this, &TAVReCalcSettingDialog::OnDetails);
    connect(cancel, &QPushButton::clicked, this, &TAVReCalcSettingDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(details);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

TAVReCalcSettingDialog::~TAVReCalcSettingDialog()
{
    EnableDropOpen();
}

void TAVReCalcSettingDialog::OnDetails()
{
    m_bDetails = true;
    done(gui::IDCANCEL);
}

void TAVReCalcSettingDialog::reject()
{
    m_bDetails = false;
    done(gui::IDCANCEL);
}
