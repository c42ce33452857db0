// Scripted answers for tests.
#include "app/gui/ScriptedServices.h"

#include "app/gui/DialogResult.h"

namespace gui {

int ScriptedMessageService::show(QWidget* parent, const QString& text, const QString& caption, unsigned type,
                                 DefaultButton defaultButton)
{
    shown_.push_back({text, caption, type, defaultButton, parent});
    if (whileShown_)
        whileShown_();
    if (answers_.empty())
        return (type & MB_TYPEMASK) == MB_YESNO || (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDOK;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool ScriptedFileService::next(const QString& title, QString& path)
{
    titles_.push_back(title);
    offered_.push_back(path);
    if (paths_.empty())
        return false;
    const QString chosen = paths_.front();
    paths_.pop_front();
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

bool ScriptedFileService::openFile(QWidget*, const QString& title, const QString&, QString& path)
{
    return next(title, path);
}

bool ScriptedFileService::openFiles(QWidget*, const QString& title, const QString&, const QString&, QStringList& paths)
{
    QString chosen;
    if (!next(title, chosen))
        return false;
    paths = chosen.split(QLatin1Char('\n'));
    return true;
}

bool ScriptedFileService::saveFile(QWidget*, const QString& title, const QString&, QString& path)
{
    return next(title, path);
}

bool ScriptedFileService::folder(QWidget*, const QString& title, QString& folder)
{
    return next(title, folder);
}

bool ScriptedFileService::color(QWidget*, QColor& colour)
{
    QString name;
    if (!next(QStringLiteral("Color"), name))
        return false;
    colour = QColor(name);
    return true;
}

int ScriptedFileService::modal(QDialog& dialog)
{
    return dialogs_ ? dialogs_(dialog) : IDCANCEL;
}

} // namespace gui
