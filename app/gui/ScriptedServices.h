// Test doubles of the message and chooser services: answers come from a script, every box is
// recorded with its exact text, caption and type, and the modal gate is held as in the program.
#pragma once

#include "app/gui/FileService.h"
#include "app/gui/MessageService.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace gui {

class ScriptedMessageService final : public MessageService {
public:
    struct Shown {
        QString text;
        QString caption;
        unsigned type = 0;
        DefaultButton defaultButton = DefaultButton::First;
        /// The window the box was shown over.
        QWidget* parent = nullptr;
    };
    using MessageService::MessageService;

    /// The next boxes answer these, in order; when the script is empty a box answers IDOK
    /// (IDYES for Yes/No types).
    void script(std::initializer_list<int> answers) { answers_.insert(answers_.end(), answers); }
    /// Called while each box is up (with the gate held), e.g. to try a drop meanwhile.
    void whileShown(std::function<void()> action) { whileShown_ = std::move(action); }
    [[nodiscard]] const std::vector<Shown>& shown() const { return shown_; }

protected:
    int show(QWidget* parent, const QString& text, const QString& caption, unsigned type,
             DefaultButton defaultButton) override;

private:
    std::deque<int> answers_;
    std::vector<Shown> shown_;
    std::function<void()> whileShown_;
};

class ScriptedFileService final : public FileService {
public:
    using FileService::FileService;

    /// The next choosers return these paths in order; an empty path means Cancel. A colour
    /// chooser takes its answer from the same script, as a colour name ("#ff8000"); a chooser
    /// of several files takes one entry with the paths separated by line feeds.
    void script(std::initializer_list<QString> paths) { paths_.insert(paths_.end(), paths); }
    /// The next modal dialogs are handed to `answer`, which returns their result.
    void scriptDialogs(std::function<int(QDialog&)> answer) { dialogs_ = std::move(answer); }
    [[nodiscard]] const std::vector<QString>& titles() const { return titles_; }
    /// The path each chooser started from (a save chooser's proposed name), in order.
    [[nodiscard]] const std::vector<QString>& offered() const { return offered_; }

protected:
    bool openFile(QWidget* parent, const QString& title, const QString& filter, QString& path) override;
    bool openFiles(QWidget* parent, const QString& title, const QString& filter, const QString& folder,
                   QStringList& paths) override;
    bool saveFile(QWidget* parent, const QString& title, const QString& filter, QString& path) override;
    bool folder(QWidget* parent, const QString& title, QString& folder) override;
    bool color(QWidget* parent, QColor& colour) override;
    int modal(QDialog& dialog) override;

private:
    bool next(const QString& title, QString& path);
    std::deque<QString> paths_;
    std::vector<QString> titles_;
    std::function<int(QDialog&)> dialogs_;
    std::vector<QString> offered_;
};

} // namespace gui
