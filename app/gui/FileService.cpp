// Choosers inside the modal gate, and Qt's choosers.
#include "app/gui/FileService.h"

#include "app/gui/DialogResult.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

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

bool QtFileService::openFile(QWidget* parent, const QString& title, const QString& filter, QString& path)
{
    const QString chosen = QFileDialog::getOpenFileName(parent, title, path, filter);
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

bool QtFileService::openFiles(QWidget* parent, const QString& title, const QString& filter, const QString& folder,
                              QStringList& paths)
{
    const QStringList chosen = QFileDialog::getOpenFileNames(parent, title, folder, filter);
    if (chosen.isEmpty())
        return false;
    paths = chosen;
    return true;
}

bool QtFileService::saveFile(QWidget* parent, const QString& title, const QString& filter, QString& path)
{
    const QString chosen = QFileDialog::getSaveFileName(parent, title, path, filter);
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

bool QtFileService::folder(QWidget* parent, const QString& title, QString& chosen)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, title, chosen);
    if (folder.isEmpty())
        return false;
    chosen = folder;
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
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace gui
