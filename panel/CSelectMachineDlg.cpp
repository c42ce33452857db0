/*
 * Lets the user pair a machine profile with a printer queue and shows what the print server
 * reports about that queue. The constructor only builds empty controls and connects them;
 * prepare() fills the lists and has to succeed before the dialog is shown. The two lists then
 * write each choice straight into modelId_ and printerName_, which the caller reads afterwards.
 * showDetails() looks the queue up again by printerName_ each time, so that name must be set
 * before it is called.
 */
#include "panel/CSelectMachineDlg.h"

#include "panel/CPanelApp.h"
#include "panel/PanelUiText.h"

#include "panel/DialogButtons.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"

#include "platform/PrinterQueues.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

constexpr int kIdsReady = 100;
constexpr int kIdsProcessing = 101;
constexpr int kIdsNoDriverInfo = 3001;
constexpr int kHazelId = 11;

} // namespace

CSelectMachineDlg::CSelectMachineDlg(CPanelApp& app, int modelId, std::string printerName, QWidget* parent) :
    QDialog(parent), app_(app), modelId_(modelId), openedModelId_(modelId), printerName_(std::move(printerName))
{
    setWindowTitle(PanelUiText("Select Machine", "機種の選択"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* model = new QComboBox(this);
    gui::setControlId(model, IDC_MODEL);
    auto* printer = new QComboBox(this);
    gui::setControlId(printer, IDC_PRINTER);
    form->addRow(PanelUiText("&Model Name :", "機種名(&M) :"), model);
    form->addRow(PanelUiText("Printer &Name :", "プリンタ名(&N) :"), printer);
    // The ids given here are the ones showDetails() and prepare() later use to find the value
    // labels again.
    const std::tuple<int, const char*, const char*> details[] = {{IDC_STATUS, "Status :", "状態 :"},
                                                                 {IDC_TYPE, "Type :", "種類 :"},
                                                                 {IDC_LOCATION, "Location :", "場所 :"},
                                                                 {IDC_COMMENT, "Comments :", "コメント :"}};
    for (const auto& [id, english, japanese] : details) {
        auto* value = new QLabel(this);
        gui::setControlId(value, id);
        form->addRow(PanelUiText(english, japanese), value);
    }
    layout->addLayout(form);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    addOkCancelRow(this, layout, ok, cancel);

    connect(ok, &QPushButton::clicked, this, [this] { done(gui::IDOK); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        modelId_ = openedModelId_;
        done(gui::IDCANCEL);
    });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex(), so
    // the selections made in prepare() do not run these handlers. The profile id travels as item
    // data, because the list index says nothing about the id.
    connect(model, &QComboBox::activated, this, [this, model](int index) {
        modelId_ = model->itemData(index).toInt();
        showDetails();
    });
    connect(printer, &QComboBox::activated, this, [this, printer](int index) {
        printerName_ = printer->itemText(index).toStdString();
        showDetails();
    });
}

// Items are appended without clearing the lists first, so this is meant to run once per dialog.
// The constructor must have set modelId_ and printerName_, as both steer the preselection.
bool CSelectMachineDlg::prepare()
{
    auto* model = gui::control<QComboBox>(this, IDC_MODEL);
    auto* printer = gui::control<QComboBox>(this, IDC_PRINTER);
    int selected = 0;
    for (const auto& profile : app_.profiles().profiles())
        model->addItem(QString::fromStdString(profile->name), profile->id);
    for (int i = 0; i < model->count(); ++i) {
        if (model->itemData(i).toInt() == modelId_) {
            selected = i;
            break;
        }
    }
    if (model->count() > 0)
        model->setCurrentIndex(selected);

    // The word looked for in queue names when no printer name was passed in. With model 11 a queue
    // called "Office Hazel 2" would match; the comparison is case-sensitive.
    const char* search = modelId_ == kHazelId ? "Hazel" : "Alder";
    std::vector<platform::PrinterQueue> queues;
    if (!platform::listServerPrinterQueues(queues) || queues.empty()) {
        app_.message(this, kIdsNoDriverInfo);
        return false;
    }
    for (const platform::PrinterQueue& queue : queues) {
        printer->addItem(QString::fromStdString(queue.name));
        // The first match fills printerName_, which makes the empty() test fail for the remaining
        // queues, so a later match cannot replace it.
        if (printerName_.empty() && queue.name.find(search) != std::string::npos)
            printerName_ = queue.name;
    }
    if (!printerName_.empty()) {
        // The first entry that begins with the name, whatever its letter case.
        const int found = printer->findText(QString::fromStdString(printerName_), Qt::MatchStartsWith);
        // A name that no longer belongs to any queue falls back to the first entry. That entry
        // exists, because an empty queue list has already returned above.
        if (found >= 0) {
            printer->setCurrentIndex(found);
        } else {
            printer->setCurrentIndex(0);
            printerName_ = printer->itemText(0).toStdString();
        }
        showDetails();
    }
    // Reached with an empty name when none was passed in and no queue name contained the search
    // word. Index -1 then shows no selection instead of the first queue, which Qt selects by
    // itself when items are added.
    if (printerName_.empty()) {
        printer->setCurrentIndex(-1);
        for (const int id : {IDC_STATUS, IDC_TYPE, IDC_LOCATION, IDC_COMMENT})
            gui::control<QLabel>(this, id)->clear();
    }
    return true;
}

void CSelectMachineDlg::showDetails()
{
    platform::PrinterQueueDetails details;
    if (!platform::findPrinterQueue(printerName_, details))
        return; // the texts stay as they are
    // Idle is the one state shown with text 100; every other state gets text 101.
    const int status = details.state == platform::kPrinterStateIdle ? kIdsReady : kIdsProcessing;
    gui::control<QLabel>(this, IDC_STATUS)->setText(QString::fromStdString(PanelText(status)));
    gui::control<QLabel>(this, IDC_TYPE)->setText(QString::fromStdString(details.queue.makeAndModel));
    gui::control<QLabel>(this, IDC_LOCATION)->setText(QString::fromStdString(details.queue.deviceUri));
    gui::control<QLabel>(this, IDC_COMMENT)->setText(QString::fromStdString(details.info));
}
