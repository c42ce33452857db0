// Qt's dialog service hands on the code a dialog ended with: a wizard's Finish must not read as
// Cancel (the program took a finished first-run wizard for a cancelled one and ended). Its file
// choosers open a default name where the user saved last.
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(QtFileServiceTest, ModalRunAnswersTheCodeTheDialogEndedWith)
{
    constexpr int kWizardFinish = 12325;
    struct Case {
        const char* how;
        std::function<void(QDialog&)> end;
        int expected;
    };
    const Case cases[] = {
        {"OK", [](QDialog& d) { d.done(gui::IDOK); }, gui::IDOK},
        {"Cancel", [](QDialog& d) { d.done(gui::IDCANCEL); }, gui::IDCANCEL},
        {"Finish", [](QDialog& d) { d.done(kWizardFinish); }, kWizardFinish},
        {"accept", [](QDialog& d) { d.accept(); }, gui::IDOK},
        {"close box or Escape", [](QDialog& d) { d.reject(); }, gui::IDCANCEL},
    };
    gui::QtFileService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] { c.end(dialog); });
        EXPECT_EQ(service.runModal(dialog), c.expected);
    }
}

/// Answers the next file chooser that opens: notes the folder it opened in, then accepts it
/// with `answer` (or cancels it when `answer` is empty).
void answerNextChooser(const QString& answer, std::vector<std::string>& openedIn)
{
    QTimer::singleShot(0, [answer, &openedIn] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        openedIn.push_back(QDir(chooser->directory()).absolutePath().toStdString());
        if (answer.isEmpty()) {
            chooser->reject();
            return;
        }
        chooser->selectFile(answer);
        static_cast<QDialog*>(chooser)->accept();
    });
}

TEST(QtFileServiceTest, ADefaultNameOpensWhereTheLastFileWasSaved)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    gui::QtFileService service;
    std::vector<std::string> openedIn;

    QString target = first.filePath("rough1.prn");
    answerNextChooser(target, openedIn);
    ASSERT_TRUE(service.chooseSaveFile(nullptr, QString(), "prn (*.prn)", target));

    // The next command file's bare default name opens in the folder just chosen, and a
    // cancelled chooser leaves that folder as it was.
    QString next = "finish1.prn";
    answerNextChooser(QString(), openedIn);
    EXPECT_FALSE(service.chooseSaveFile(nullptr, QString(), "prn (*.prn)", next));
    next = "finish1.prn";
    answerNextChooser(second.filePath("finish1.prn"), openedIn);
    ASSERT_TRUE(service.chooseSaveFile(nullptr, QString(), "prn (*.prn)", next));
    EXPECT_EQ(next, second.filePath("finish1.prn"));

    // A full path given by the caller still opens where it says.
    QString named = first.filePath("job.tpj");
    answerNextChooser(QString(), openedIn);
    service.chooseSaveFile(nullptr, QString(), "Carvona Files (*.tpj)", named);

    const std::string firstFolder = QDir(first.path()).absolutePath().toStdString();
    ASSERT_EQ(openedIn.size(), 4u);
    EXPECT_EQ(openedIn[1], firstFolder);
    EXPECT_EQ(openedIn[2], firstFolder);
    EXPECT_EQ(openedIn[3], firstFolder);
}

} // namespace
