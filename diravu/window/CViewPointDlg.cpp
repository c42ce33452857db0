/*
 * Lets the user change the shared DrawingSwitch while the drawing runs. An arrow button adds its
 * degrees to the tilt or the turn through step, and the check box sets the flag and the drawing
 * mode to opposite values. showFlag carries the flag the other way, from the switch into the box.
 */
#include "diravu/window/CViewPointDlg.h"

#include "app/gui/ControlMap.h"
#include "diravu/window/Diravu5Drawing.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

CViewPointDlg::CViewPointDlg(DrawingSwitch& drawing, QWidget* parent) : QDialog(parent), drawing_(drawing)
{
    setWindowTitle(QStringLiteral("視点"));
    setModal(false);
    auto* layout = new QGridLayout(this);
    auto* fast = new QCheckBox(QStringLiteral("高速モード"), this);
    gui::setControlId(fast, IDC_FAST);
    layout->addWidget(fast, 0, 0, 1, 3);
    struct Button {
        int id;
        const char16_t* text;
        int row, col;
        double tilt, turn;
    };
    const Button buttons[] = {{IDC_UP, u"↑", 1, 1, 5, 0},
                              {IDC_DOWN, u"↓", 3, 1, -5, 0},
                              {IDC_LEFT, u"←", 2, 0, 0, 5},
                              {IDC_RIGHT, u"→", 2, 2, 0, -5}};
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(b.text), this);
        gui::setControlId(button, b.id);
        layout->addWidget(button, b.row, b.col);
        // b is captured by value because the table and the loop variable are gone by the time a
        // click arrives.
        connect(button, &QPushButton::clicked, this, [this, b] { step(b.tilt, b.turn); });
    }
    // clicked answers a click but not setChecked, so showFlag can update the box without writing
    // the switch.
    connect(fast, &QCheckBox::clicked, this, [this](bool checked) {
        drawing_.viewPointFlag = checked ? 1 : 0;
        drawing_.animMode = checked ? 0 : 1;
    });
    showFlag();
}

void CViewPointDlg::showFlag()
{
    if (auto* fast = gui::control<QCheckBox>(this, IDC_FAST))
        fast->setChecked(drawing_.viewPointFlag.load() != 0);
}

void CViewPointDlg::step(double tiltDeg, double turnDeg)
{
    drawing_.tiltDeg = drawing_.tiltDeg.load() + tiltDeg;
    drawing_.turnDeg = drawing_.turnDeg.load() + turnDeg;
}
