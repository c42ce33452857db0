/*
 * Creates the two buttons as children of the dialog, so Qt deletes them with it, and hands them
 * back through the reference parameters. The leading stretch pushes them to the right.
 */
#include "panel/DialogButtons.h"
#include "panel/PanelUiText.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

void addOkCancelRow(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel)
{
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(PanelUiText("OK", "OK"), dialog);
    cancel = new QPushButton(PanelUiText("Cancel", "キャンセル"), dialog);
    gui::setControlId(ok, gui::IDOK);
    gui::setControlId(cancel, gui::IDCANCEL);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}
