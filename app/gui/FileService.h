// File and folder choosers and modal dialogs through injected services, as message boxes are:
// the program shows Qt's, tests answer from a script. Each holds the modal gate while it is up.
#pragma once

#include "app/gui/ModalGate.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace gui {

class FileService {
public:
    explicit FileService(ModalGate* gate = nullptr) : gate_(gate) { }
    virtual ~FileService() = default;
    void setGate(ModalGate* gate) { gate_ = gate; }

    /// Asks for an existing file; `filter` is Qt's ("STL Files (*.stl);;All Files (*)"). True
    /// and the path when the user chose one.
    bool chooseOpenFile(QWidget* parent, const QString& title, const QString& filter, QString& path);
    /// Asks for one or more existing files, starting in `folder`; true and their paths when the
    /// user chose some.
    bool chooseOpenFiles(QWidget* parent, const QString& title, const QString& filter, const QString& folder,
                         QStringList& paths);
    /// Asks for a file to write, starting from `path`; true and the path when chosen.
    bool chooseSaveFile(QWidget* parent, const QString& title, const QString& filter, QString& path);
    /// Asks for a folder; true and its path when the user chose one (`folder` unchanged on cancel).
    bool chooseFolder(QWidget* parent, const QString& title, QString& folder);
    /// Asks for a colour, starting from `colour`; true and the colour when chosen.
    bool chooseColor(QWidget* parent, QColor& colour);
    /// Runs `dialog` modally; returns the code it ended with (IDOK, IDCANCEL, a wizard's
    /// Finish), IDCANCEL when it was closed without one.
    int runModal(QDialog& dialog);

protected:
    virtual bool openFile(QWidget* parent, const QString& title, const QString& filter, QString& path) = 0;
    virtual bool openFiles(QWidget* parent, const QString& title, const QString& filter, const QString& folder,
                           QStringList& paths) = 0;
    virtual bool saveFile(QWidget* parent, const QString& title, const QString& filter, QString& path) = 0;
    virtual bool folder(QWidget* parent, const QString& title, QString& folder) = 0;
    virtual bool color(QWidget* parent, QColor& colour) = 0;
    virtual int modal(QDialog& dialog) = 0;

private:
    ModalGate* gate_;
};

/// Qt's own choosers and QDialog::exec.
class QtFileService final : public FileService {
public:
    using FileService::FileService;

protected:
    bool openFile(QWidget* parent, const QString& title, const QString& filter, QString& path) override;
    bool openFiles(QWidget* parent, const QString& title, const QString& filter, const QString& folder,
                   QStringList& paths) override;
    bool saveFile(QWidget* parent, const QString& title, const QString& filter, QString& path) override;
    bool folder(QWidget* parent, const QString& title, QString& folder) override;
    bool color(QWidget* parent, QColor& colour) override;
    int modal(QDialog& dialog) override;

private:
    /// Where a chooser given `start` opens: a bare file name (the next command file's default
    /// name, say) goes into the folder a chooser was last accepted in, as the system's choosers
    /// keep it, not into the folder the program was started from.
    QString startAt(const QString& start) const;
    /// Keeps the folder of what a chooser answered (the folder itself for a folder chooser).
    void remember(const QStringList& chosen, bool folders);

    QString lastFolder_;
};

} // namespace gui
