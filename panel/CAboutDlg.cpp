/*
 * Builds a fixed box of three labels and an OK button in a vertical layout. The dialog is the
 * parent of each widget, so Qt deletes them with it.
 */
#include "panel/CAboutDlg.h"
#include "panel/PanelUiText.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(PanelUiText("Version", "バージョン情報"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Dashpad for Alder/Hazel "), this));
    layout->addWidget(new QLabel(QStringLiteral("Copyright (C) Velmor Corporation"), this));
    layout->addWidget(new QLabel(QStringLiteral("Ver. 1.00"), this));
    auto* ok = new QPushButton(PanelUiText("OK", "OK"), this);
    gui::setControlId(ok, gui::IDOK);
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // done() closes the box with gui::IDOK as its result, the same value the button carries as its
    // control id.
    connect(ok, &QPushButton::clicked, this, [this] { done(gui::IDOK); });
}
