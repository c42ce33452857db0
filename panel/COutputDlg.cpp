/*
 * Lets the operator keep a list of command files and sends them to the printer queue, each shifted
 * by the panel's origin. Two list widgets run in parallel: the visible one shows short names, the
 * hidden one holds the full paths, and the same row in both is one file, so each edit must touch
 * both. A file passes checkFile when it is added and again before output; writeCopy then makes the
 * shifted copy on a worker thread and a send job spools it. working_ holds the list as last loaded
 * or saved, which is what a cancel stores again.
 */
#include "panel/COutputDlg.h"

#include "panel/CFileSendJob.h"
#include "panel/COffsetCopy.h"
#include "panel/CPanelApp.h"
#include "panel/CPanelDlg.h"
#include "panel/CProgressDlg.h"
#include "panel/PanelUiText.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/gui/MessageService.h"

#include "platform/PrinterQueues.h"
#include "platform/PrivateTempFolder.h"
#include "platform/RegularFile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QCoreApplication>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kIdsProcessing = 101;
constexpr int kIdsProcessingFile = 102;
constexpr int kIdsNoDriverInfo = 3001;
constexpr int kIdsOutputFailed = 3002;
constexpr int kIdsWrongFormat = 3003;
constexpr int kIdsOutputFailedFile = 3004;
constexpr int kIdsFileGone = 3005;
constexpr int kIdsCannotOpen = 3006;
// checkFile looks at no more than this much of a file, so a command that first appears later does
// not count.
constexpr std::size_t kCheckBytes = 256;

// Builds the file dialog's filter, with entry 1301 before 1300. A table text "Plots
// (*.abc)|*.abc|" becomes "Plots (*.abc)": the name is cut at its first "(" and the pattern is put
// back in brackets. "*.*" becomes "*", because Qt would otherwise pass over names without a dot.
// Texts with fewer than two fields are left out.
QString qtFilter()
{
    // The table's "name|pattern|" pairs, as Qt writes them.
    QStringList filters;
    for (const int id : {1301, 1300}) {
        const QStringList parts = QString::fromStdString(PanelText(id)).split(QLatin1Char('|'));
        if (parts.size() >= 2) {
            QString pattern = parts[1];
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            filters << parts[0].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + pattern +
                           QLatin1Char(')');
        }
    }
    return filters.join(QStringLiteral(";;"));
}

std::string folderOf(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

} // namespace

// Builds the controls, then fills them. Control ids must be set before the connect calls below,
// which look the buttons up by id. The origin is copied here, so all files sent from this dialog
// are shifted by the same steps.
COutputDlg::COutputDlg(CPanelDlg& panel, QWidget* parent) :
    QDialog(parent), panel_(panel), printerName_(panel.app().settings.printerName)
{
    setWindowTitle(PanelUiText("Output to File", "ファイルの出力"));
    setAcceptDrops(true);
    for (int axis = 0; axis < 3; ++axis)
        origin_[axis] = panel.origin(axis);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* destination = new QLineEdit(this);
    auto* port = new QLineEdit(this);
    destination->setReadOnly(true);
    port->setReadOnly(true);
    gui::setControlId(destination, IDC_DESTINATION);
    gui::setControlId(port, IDC_PORT);
    form->addRow(PanelUiText("Output Destination :", "出力先 :"), destination);
    form->addRow(PanelUiText("Port :", "ポート :"), port);
    layout->addLayout(form);
    names_ = new QListWidget(this);
    paths_ = new QListWidget(this);
    gui::setControlId(names_, IDC_NAMES);
    gui::setControlId(paths_, IDC_PATHS);
    names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    paths_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    paths_->hide();
    auto* listRow = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(PanelUiText("Output File List :", "出力ファイル一覧 :"), this));
    listColumn->addWidget(names_);
    listRow->addLayout(listColumn);
    auto* editButtons = new QVBoxLayout;
    const std::pair<int, const char*> edits[] = {
        {IDC_ADD, "Add"}, {IDC_DEL, "Del"}, {IDC_ALL_DEL, "AllDel"}, {IDC_UP, "Up"}, {IDC_DOWN, "Down"}};
    for (const auto& [id, text] : edits) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        gui::setControlId(button, id);
        editButtons->addWidget(button);
    }
    editButtons->addStretch();
    listRow->addLayout(editButtons);
    layout->addLayout(listRow);
    auto* buttons = new QHBoxLayout;
    auto* output = new QPushButton(PanelUiText("Output", "出力"), this);
    auto* cancel = new QPushButton(PanelUiText("Cancel", "キャンセル"), this);
    gui::setControlId(output, gui::IDOK);
    gui::setControlId(cancel, gui::IDCANCEL);
    output->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(output);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(output, &QPushButton::clicked, this, &COutputDlg::onOutput);
    connect(cancel, &QPushButton::clicked, this, &COutputDlg::onCancel);
    connect(gui::control<QPushButton>(this, IDC_ADD), &QPushButton::clicked, this, &COutputDlg::onAdd);
    connect(gui::control<QPushButton>(this, IDC_DEL), &QPushButton::clicked, this, &COutputDlg::onDelete);
    connect(gui::control<QPushButton>(this, IDC_ALL_DEL), &QPushButton::clicked, this, &COutputDlg::onDeleteAll);
    connect(gui::control<QPushButton>(this, IDC_UP), &QPushButton::clicked, this, &COutputDlg::onUp);
    connect(gui::control<QPushButton>(this, IDC_DOWN), &QPushButton::clicked, this, &COutputDlg::onDown);
    // With exactly one name selected, the hidden list's current row follows it. With none or
    // several selected that row stays where it was, and only the buttons are brought up to date.
    connect(names_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = names_->selectedItems();
        if (selected.size() == 1)
            paths_->setCurrentRow(names_->row(selected.front()));
        updateButtons();
    });

    for (const int id : {IDC_DEL, IDC_ALL_DEL, IDC_UP, IDC_DOWN})
        gui::control<QPushButton>(this, id)->setEnabled(false);
    destination->setText(QString::fromStdString(printerName_));
    platform::PrinterQueueDetails details;
    // Has to be settled before loadList: its selectOnly changes the selection, which runs the
    // handler above and so updateButtons, and that reads driverOk_. Without a queue the list can
    // still be edited, but Output stays disabled.
    driverOk_ = platform::findPrinterQueue(printerName_, details);
    if (driverOk_)
        port->setText(QString::fromStdString(details.queue.deviceUri));
    else
        message(kIdsNoDriverInfo);
    loadList();
    updateButtons();
}

// The part after the last slash: "/tmp/a.abc" gives "a.abc". A path without a slash, or with its
// only slash in front, such as "/a.abc", is returned whole.
std::string COutputDlg::displayName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? path : path.substr(slash + 1);
}

COutputDlg::FileCheck COutputDlg::checkFile(const std::string& path)
{
    // Opened without blocking and only as a regular file: a FIFO would stop the panel, which
    // runs this on its window's thread, until someone wrote to it; a device never ends.
    std::string fault;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(platform::openInputFile(path, fault), &std::fclose);
    if (!in)
        return FileUnreadable;
    char head[kCheckBytes];
    const std::size_t read = std::fread(head, 1, kCheckBytes, in.get());
    std::string text(head, read);
    // Only the text before the first zero byte counts. Without one, find gives npos and substr
    // keeps everything. An empty file, or one that starts with a zero byte, ends up as a wrong
    // format.
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return FileWrongFormat;
    const char first = text.front();
    const bool startsRight = first == ' ' || first == ';' || first == ',' || first == '!' || first == '\n' ||
                             first == '\r' || first == 27 || first == 3;
    // Both conditions must hold. " PU10,20;" starts with an accepted blank but holds no "Z", "V",
    // "!" or "MC", so it is refused; " PZ5;" passes because of its "Z".
    const bool holdsCommand = text.find_first_of("ZV!") != std::string::npos || text.find("MC") != std::string::npos;
    return startsRight && holdsCommand ? FileOk : FileWrongFormat;
}

void COutputDlg::message(int id, const std::string& first)
{
    panel_.app().message(this, id, first);
}

void COutputDlg::appendEntry(const std::string& path)
{
    names_->addItem(QString::fromStdString(displayName(path)));
    paths_->addItem(QString::fromStdString(path));
}

// takeItem hands the item over to the caller, so it has to be deleted here. Taking the same row
// from both lists keeps names and paths together.
void COutputDlg::removeEntry(int row)
{
    delete names_->takeItem(row);
    delete paths_->takeItem(row);
}

// Makes `row` the one selected entry in both lists. A row outside the list, such as the -1 that
// count() - 1 gives for an empty list, only clears the selection.
void COutputDlg::selectOnly(int row)
{
    names_->clearSelection();
    paths_->clearSelection();
    if (row < 0 || row >= names_->count())
        return;
    names_->item(row)->setSelected(true);
    paths_->item(row)->setSelected(true);
    // onUp and onDown go by the current row, not by the selection, so the two must agree.
    names_->setCurrentRow(row, QItemSelectionModel::Current);
}

std::vector<std::string> COutputDlg::entries() const
{
    std::vector<std::string> all;
    all.reserve(static_cast<std::size_t>(paths_->count()));
    for (int i = 0; i < paths_->count(); ++i)
        all.push_back(paths_->item(i)->text().toStdString());
    return all;
}

// Takes the panel's handed-over files when it has some, else the saved list. Files that no longer
// exist are reported and dropped from working_ as well, so even a cancel stores the list without
// them.
void COutputDlg::loadList()
{
    names_->clear();
    paths_->clear();
    working_.clear();
    const std::vector<std::string> source = panel_.pending() ? panel_.app().pending : panel_.app().settings.savedList();
    for (const std::string& path : source) {
        std::error_code failed;
        if (fs::exists(path, failed)) {
            working_.push_back(path);
            appendEntry(path);
        } else {
            message(kIdsFileGone, displayName(path));
        }
    }
    if (!source.empty())
        selectOnly(0);
}

// working_ is renewed too, so that a later onCancel stores this list and not the one loaded at the
// start.
void COutputDlg::saveList()
{
    working_ = entries();
    panel_.app().settings.setSavedList(working_);
}

void COutputDlg::updateButtons()
{
    const int n = names_->count();
    const QList<QListWidgetItem*> selected = names_->selectedItems();
    const int s = static_cast<int>(selected.size());
    // The row counts only when exactly one entry is selected; otherwise it is -1 and both move
    // buttons are off. With three entries and row 2 selected, Up is enabled and Down is not, since
    // 2 < 3 - 1 is false.
    const int k = s == 1 ? names_->row(selected.front()) : -1;
    gui::control<QPushButton>(this, gui::IDOK)->setEnabled(s > 0 && driverOk_);
    gui::control<QPushButton>(this, IDC_DEL)->setEnabled(s > 0);
    gui::control<QPushButton>(this, IDC_ALL_DEL)->setEnabled(s > 0);
    gui::control<QPushButton>(this, IDC_ADD)->setEnabled(n < kMaxEntries);
    gui::control<QPushButton>(this, IDC_UP)->setEnabled(s == 1 && k > 0);
    gui::control<QPushButton>(this, IDC_DOWN)->setEnabled(s == 1 && k < n - 1);
}

// Checks and appends the paths in order. The limit is tested before each file, so once the list is
// full the rest are passed over without a message. A refused file is reported and the next one is
// tried. Duplicates are not looked for. The last path's folder becomes the next start folder even
// if that file was refused.
void COutputDlg::addFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        if (names_->count() >= kMaxEntries)
            break;
        switch (checkFile(path)) {
        case FileOk:
            appendEntry(path);
            break;
        case FileUnreadable:
            message(kIdsCannotOpen, displayName(path));
            break;
        case FileWrongFormat:
            message(kIdsWrongFormat, displayName(path));
            break;
        }
    }
    selectOnly(names_->count() - 1);
    updateButtons();
    if (!paths.empty())
        panel_.app().settings.dataFolder = folderOf(paths.back());
}

void COutputDlg::onAdd()
{
    QStringList chosen;
    if (!panel_.app().files().chooseOpenFiles(this, QString(), qtFilter(),
                                              QString::fromStdString(panel_.app().settings.dataFolder), chosen))
        return;
    if (names_->count() >= kMaxEntries)
        return;
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(path.toStdString());
    addFiles(paths);
}

void COutputDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Links that are not local files are ignored. Dropped files take the same way through addFiles as
// chosen ones, with the same checks and limit.
void COutputDlg::dropEvent(QDropEvent* event)
{
    activateWindow();
    names_->clearSelection();
    paths_->clearSelection();
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    }
    if (names_->count() < kMaxEntries)
        addFiles(paths);
    event->acceptProposedAction();
}

void COutputDlg::onDelete()
{
    int last = -1;
    for (;;) {
        // The selection is read anew on each pass, because a removal deletes an item and moves up
        // the rows below it. With rows 1 and 3 of five selected, row 1 goes first, the other is
        // then found at row 2, and the selection ends on row 2 of the three left.
        const QList<QListWidgetItem*> selected = names_->selectedItems();
        if (selected.isEmpty())
            break;
        int first = names_->count();
        for (QListWidgetItem* item : selected)
            first = std::min(first, names_->row(item));
        removeEntry(first);
        last = first;
    }
    if (last >= 0)
        selectOnly(std::min(last, names_->count() - 1));
    updateButtons();
}

void COutputDlg::onDeleteAll()
{
    names_->clear();
    paths_->clear();
    updateButtons();
}

void COutputDlg::onUp()
{
    const int k = names_->currentRow();
    if (k <= 0)
        return;
    // The item is taken out before insertItem runs, so k - 1 counts in the shortened list: for A,
    // B, C and k = 2, C is taken and put at 1, giving A, C, B. The hidden list must get the same
    // move.
    names_->insertItem(k - 1, names_->takeItem(k));
    paths_->insertItem(k - 1, paths_->takeItem(k));
    selectOnly(k - 1);
    updateButtons();
}

void COutputDlg::onDown()
{
    const int k = names_->currentRow();
    if (k < 0 || k + 1 >= names_->count())
        return;
    // Moves the entry below up instead of this one down: for A, B, C and k = 0, B is taken and put
    // at 0, giving B, A, C. The entry itself is then at k + 1, which is selected next.
    names_->insertItem(k, names_->takeItem(k + 1));
    paths_->insertItem(k, paths_->takeItem(k + 1));
    selectOnly(k + 1);
    updateButtons();
}

// Makes the shifted copy of `path` in `folder` while a local event loop keeps the window alive.
// Returns a COffsetCopy::Result; `copy` is set only when that is Written, and `refusal` has text
// only when it is Refused.
int COutputDlg::writeCopy(const std::string& path, const std::string& name, const std::string& folder,
                          std::string& copy, std::string& refusal)
{
    CProgressDlg progress(this, kIdsProcessing);
    progress.setStatus(QString::fromStdString(FillText(PanelText(kIdsProcessingFile), name)));
    progress.show();
    if (progressHook_)
        progressHook_(progress);

    // The copy is written on a worker thread; the window only hears of it through queued calls,
    // one per percent, and its Cancel raises the flag the worker looks at before every block.
    COffsetCopy writer(origin_[0], origin_[1], origin_[2]);
    QEventLoop loop;
    fs::path written;
    COffsetCopy::Result result = COffsetCopy::Failed;
    int lastPercent = -1;
    // Runs on the worker thread, so it must not touch the progress window directly. lastPercent is
    // used by that thread alone and needs no lock.
    const auto report = [&progress, &lastPercent](int position, int upper) {
        if (position < 0) {
            QMetaObject::invokeMethod(
                &progress, [&progress, upper] { progress.setRange(0, upper); }, Qt::QueuedConnection);
            return;
        }
        // Multiplied as long long, since position * 100 would leave the int range beyond
        // 21,474,836 blocks. Block 129 of 257 gives 12900 / 257 = 50; further blocks that also
        // give 50 post nothing, so a long file does not flood the event queue.
        const int percent = static_cast<int>(static_cast<long long>(position) * 100 / std::max(upper, 1));
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        QMetaObject::invokeMethod(
            &progress, [&progress, position] { progress.setPosition(position); }, Qt::QueuedConnection);
    };
    std::thread worker([&] {
        result = writer.write(path, folder, written, report, &progress.cancelFlag());
        // Queued, so a worker that finishes before loop.exec() has started is not missed: the call
        // waits in the queue and ends the loop as soon as it runs.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // The worker uses this function's locals by reference, so it must have ended before they are
    // read or go out of scope. After the join, result, written and the writer's refusal can be
    // read without a lock.
    worker.join();
    QCoreApplication::removePostedEvents(&progress); // progress of a finished copy
    if (result == COffsetCopy::Written)
        copy = written.string();
    refusal = writer.refusal();
    return result;
}

// Sends the whole list in its order, not just the selected entries. Every file is checked before
// the first is sent, so that a bad one further down does not leave the list half sent, and all bad
// files are reported in one go.
void COutputDlg::onOutput()
{
    const std::vector<std::string> all = entries();
    bool failed = false;
    for (const std::string& path : all) {
        switch (checkFile(path)) {
        case FileOk:
            break;
        case FileUnreadable:
            message(kIdsCannotOpen, displayName(path));
            failed = true;
            break;
        case FileWrongFormat:
            message(kIdsWrongFormat, displayName(path));
            failed = true;
            break;
        }
    }
    if (failed) {
        // Nothing was sent: the panel keeps its handed-over files and its state.
        onCancel();
        return;
    }
    // The shifted copies go into a folder of our own, not beside their sources under the name
    // with "_mod": there a copy would overwrite, and after sending delete, a file of the user's
    // that has that name, and a source in a folder we may not write (a hand-over folder, a
    // medium mounted read-only) could not be sent at all. The copy lives only until its job is
    // spooled, so where it stands is seen by nobody.
    platform::PrivateTempFolder folder("dpalder");
    if (!folder.ok() && !all.empty()) {
        message(kIdsCannotOpen, displayName(all.front()));
        done(gui::IDOK);
        return;
    }
    for (const std::string& path : all) {
        const std::string name = displayName(path);
        std::string copy;
        std::string refusal;
        const int written = writeCopy(path, name, folder.path().string(), copy, refusal);
        // This and the two exits below leave without saveList, so the stored list stays as it was.
        // Files sent on earlier passes are not called back.
        if (written == COffsetCopy::Cancelled) {
            done(gui::IDOK);
            return;
        }
        if (written == COffsetCopy::Refused) {
            // A number the shift would change into another one: nothing of this file is sent.
            message(kIdsWrongFormat, name + "\n" + refusal);
            done(gui::IDOK);
            return;
        }
        if (written != COffsetCopy::Written) {
            message(kIdsCannotOpen, name);
            done(gui::IDOK);
            return;
        }
        CFileSendJob job;
        job.queueName = printerName_;
        // Only the last extension is cut off: "part.v2.abc" is sent as "part.v2".
        const std::size_t dot = name.rfind('.');
        job.documentName = dot == std::string::npos ? name : name.substr(0, dot);
        bool stopped = false;
        std::string error;
        // A false result is reported and the loop goes on with the next file. An exception ends
        // the sending, but only after the removals below, so that the copy does not stay behind.
        try {
            if (!job.run(copy))
                message(kIdsOutputFailed);
        } catch (const std::exception& exception) {
            stopped = true;
            error = exception.what();
        }
        std::error_code ignored;
        // Only handed-over files are deleted at their source; files from the operator's own list
        // stay. The error code form of remove keeps a failed removal from throwing.
        if (panel_.pending())
            fs::remove(path, ignored);
        fs::remove(copy, ignored);
        if (stopped) {
            panel_.app().messages().messageBox(this, QString::fromLocal8Bit(error.c_str()), QStringLiteral("DpAlder"),
                                               gui::MB_OK);
            message(kIdsOutputFailedFile, name);
            // Returns without done(), so the dialog stays open with its list after the two
            // messages.
            return;
        }
    }
    // The handed-over sources were deleted above, so their paths must not get into the saved list;
    // saveList then stores an empty one.
    if (panel_.pending()) {
        names_->clear();
        paths_->clear();
    }
    saveList();
    done(gui::IDOK);
}

// Stores working_, not the entries on screen, so additions, deletions and moves made since the
// list was loaded are dropped.
void COutputDlg::onCancel()
{
    panel_.app().settings.setSavedList(working_);
    done(gui::IDCANCEL);
}

// Empties the saved list by way of a dialog that is built but not run. The constructor still loads
// the list, so its messages about a missing queue or missing files can appear. The files
// themselves are not deleted here.
void COutputDlg::discardPending(CPanelDlg& panel)
{
    COutputDlg dialog(panel);
    dialog.names_->clear();
    dialog.paths_->clear();
    dialog.saveList();
}
