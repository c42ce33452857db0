// The path-type page.
#include "app/panels/CDetailPP6.h"

#include "app/gui/ControlMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

CDetailPP6::CDetailPP6(CPanelSet* owner, QWidget* parent) : CPanelDetail(kDialogId, owner, parent)
{
    auto* grid = new QGridLayout;
    // A button at indent 0 spans two columns and one at indent 1 spans one (2 - indent), so both
    // kinds end at the same right edge.
    const auto radio = [this, grid](const char* text, int id, int row, int indent) {
        auto* button = new QRadioButton(text, this);
        gui::setControlId(button, id);
        grid->addWidget(button, row, indent, 1, 2 - indent);
    };
    radio("走査線", kIdScan, 0, 0);
    radio("往復", kIdBothWays, 1, 1);
    radio("単方向", kIdOneWay, 2, 1);
    auto* direction = new QComboBox(this);
    gui::setControlId(direction, kIdDirection);
    grid->addWidget(direction, 3, 1);
    radio("等高線", kIdContour, 4, 0);
    auto* flat = new QCheckBox("平坦部に走査線をプラス", this);
    gui::setControlId(flat, kIdFlatScan);
    grid->addWidget(flat, 5, 1);
    // Keeps column 0 at least 16 pixels wide; that width is the visible indent of the controls
    // placed in column 1.
    grid->setColumnMinimumWidth(0, 16);
    Body()->addLayout(grid);
    FixSize();
}
