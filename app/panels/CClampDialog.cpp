// The clamp-type questions in their least form.
#include "app/panels/CClampDialog.h"

#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/output/BusyGate.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CClampDialog::CClampDialog(const QString& caption, bool noShift, QWidget* parent)
    : QDialog(parent), m_pCentre(new QCheckBox("モデルの中心を原点に", this))
{
    DisableDropOpen();
    setWindowTitle(caption);
    m_pCentre->setObjectName(QString::number(kIdCentreOrigin));
    m_pCentre->setChecked(!noShift);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("クランプのタイプを選択してください", this));
    layout->addWidget(m_pCentre);
    layout->addWidget(buttons);
}

CClampDialog::~CClampDialog()
{
    EnableDropOpen();
}

bool CClampDialog::NoShift() const
{
    return !m_pCentre->isChecked();
}

bool CClampDialog::Ask(gui::FileService& files, QWidget* parent, int machineId, bool& noShift)
{
    const bool willow = machineId == 9 || machineId == 10;
    CWillowClamp willowDialog(noShift, parent);
    CHawthornClamp hawthornDialog(noShift, parent);
    CClampDialog& dialog = willow ? static_cast<CClampDialog&>(willowDialog) : hawthornDialog;
    if (files.runModal(dialog) != gui::IDOK)
        return false;
    noShift = dialog.NoShift();
    return true;
}
