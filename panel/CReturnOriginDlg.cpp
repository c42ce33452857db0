/*
 * Shows three numbered instructions and records whether the operator pressed OK. The constructor
 * does all the work: it builds the labels from a table, adds the shared button row and connects
 * both buttons to done() with their result ids.
 */
#include "panel/CReturnOriginDlg.h"
#include "panel/PanelUiText.h"

#include "panel/DialogButtons.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

CReturnOriginDlg::CReturnOriginDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(PanelUiText("Return to Origin", "原点復帰"));
    auto* layout = new QVBoxLayout(this);
    // The order of the rows is the order on screen, while the control ids run 1010, 1008, 1009.
    // Each id must stay with its own text when rows are moved.
    const std::tuple<int, const char*, const char*> steps[] = {
        {1010, "1. When the MODELING LED is lighted,\npress the STANDBY key to turn off the power.",
         "1. MODELING LED が点灯しているときは、\nSTANDBY キーを押して電源を切ります。"},
        {1008, "2. Press the STANDBY key to turn on the power,\nthen wait for the VIEW LED to light up.",
         "2. STANDBY キーを押して電源を入れ、\nVIEW LED が点灯するまで待ちます。"},
        {1009, "3. Press the VIEW key,\nthen wait for the VIEW LED to light out.",
         "3. VIEW キーを押し、\nVIEW LED が消えるまで待ちます。"},
    };
    for (const auto& [id, english, japanese] : steps) {
        auto* label = new QLabel(PanelUiText(english, japanese), this);
        gui::setControlId(label, id);
        layout->addWidget(label);
    }
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    addOkCancelRow(this, layout, ok, cancel);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Set before done() ends the dialog, so the flag already holds when the caller gets
        // control back. Closing the window any other way leaves it false.
        confirmed_ = true;
        done(gui::IDOK);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(gui::IDCANCEL); });
}
