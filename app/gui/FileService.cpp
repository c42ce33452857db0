// Choosers inside the modal gate, and Qt's choosers.
#include "app/gui/FileService.h"

#include "app/gui/DialogResult.h"

#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace gui {

bool FileService::chooseOpenFile(QWidget* parent, const QString& title, const QString& filter, QString& path)
{
    ModalSection section(gate_);
    return openFile(parent, title, filter, path);
}

bool FileService::chooseOpenFiles(QWidget* parent, const QString& title, const QString& filter, const QString& folder,
                                  QStringList& paths)
{
    ModalSection section(gate_);
    return openFiles(parent, title, filter, folder, paths);
}

bool FileService::chooseSaveFile(QWidget* parent, const QString& title, const QString& filter, QString& path)
{
    ModalSection section(gate_);
    return saveFile(parent, title, filter, path);
}

bool FileService::chooseFolder(QWidget* parent, const QString& title, QString& chosen)
{
    ModalSection section(gate_);
    return folder(parent, title, chosen);
}

bool FileService::chooseColor(QWidget* parent, QColor& colour)
{
    ModalSection section(gate_);
    return color(parent, colour);
}

int FileService::runModal(QDialog& dialog)
{
    ModalSection section(gate_);
    return modal(dialog);
}

namespace {

/// Big enough that the chooser's columns (name, size, type, date) show whole at the interface
/// font; Qt's own size cuts them.
constexpr QSize kChooserSize(860, 520);

/// Runs a file or folder chooser starting at `start` (a folder, or a file to select); the
/// chosen paths, empty when it was cancelled.
QStringList choose(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                   QFileDialog::FileMode mode, QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen)
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.resize(dialog.sizeHint().expandedTo(kChooserSize));
    // The detail columns as wide as the rows in sight need; the name takes the rest.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

} // namespace

QString QtFileService::startAt(const QString& start) const
{
    if (lastFolder_.isEmpty() || !QFileInfo(start).isRelative())
        return start;
    return QDir(lastFolder_).filePath(start);
}

void QtFileService::remember(const QStringList& chosen, bool folders)
{
    if (chosen.isEmpty())
        return;
    const QFileInfo first(chosen.front());
    lastFolder_ = folders ? first.absoluteFilePath() : first.absolutePath();
}

bool QtFileService::openFile(QWidget* parent, const QString& title, const QString& filter, QString& path)
{
    const QStringList chosen = choose(parent, title, startAt(path), filter, QFileDialog::ExistingFile);
    remember(chosen, false);
    if (chosen.isEmpty())
        return false;
    path = chosen.front();
    return true;
}

bool QtFileService::openFiles(QWidget* parent, const QString& title, const QString& filter, const QString& folder,
                              QStringList& paths)
{
    const QStringList chosen = choose(parent, title, startAt(folder), filter, QFileDialog::ExistingFiles);
    remember(chosen, false);
    if (chosen.isEmpty())
        return false;
    paths = chosen;
    return true;
}

bool QtFileService::saveFile(QWidget* parent, const QString& title, const QString& filter, QString& path)
{
    const QStringList chosen =
        choose(parent, title, startAt(path), filter, QFileDialog::AnyFile, QFileDialog::AcceptSave);
    remember(chosen, false);
    if (chosen.isEmpty())
        return false;
    path = chosen.front();
    return true;
}

bool QtFileService::folder(QWidget* parent, const QString& title, QString& chosen)
{
    const QStringList folders = choose(parent, title, startAt(chosen), QString(), QFileDialog::Directory);
    remember(folders, true);
    if (folders.isEmpty())
        return false;
    chosen = folders.front();
    return true;
}

bool QtFileService::color(QWidget* parent, QColor& colour)
{
    const QColor chosen = QColorDialog::getColor(colour, parent);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

int QtFileService::modal(QDialog& dialog)
{
    // A dialog ends with the code it was given (a wizard's Finish is neither OK nor Cancel);
    // only Qt's own rejection, by the close box or Escape, reads as Cancel.
    const int result = dialog.exec();
    return result == QDialog::Rejected ? static_cast<int>(IDCANCEL) : result;
}

} // namespace gui
