// Where the program's message boxes stand (over the window the user sees) and which button Enter
// presses.
#include "app/gui/MessageService.h"

#include "app/gui/DialogResult.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/// Shows a box for `parent` and returns its frame's centre, read once it is up.
QPoint boxCentre(gui::MessageService& messages, QWidget* parent)
{
    QPoint centre;
    QTimer::singleShot(0, [&centre] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        centre = box->frameGeometry().center();
        box->accept();
    });
    (void)messages.messageBox(parent, "text", "caption", gui::MB_OK);
    return centre;
}

TEST(QtMessageServiceTest, ABoxForADialogNotYetShownStandsOverTheWindowBehindIt)
{
    gui::QtMessageService messages;
    QWidget main;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    main.setGeometry(screen.center().x() - 200, screen.center().y() - 150, 400, 300);
    main.show();
    QDialog filling(&main); // a dialog that says something while it fills its lists
    const QPoint centre = boxCentre(messages, &filling);
    EXPECT_LT((centre - main.frameGeometry().center()).manhattanLength(), 40)
        << "the box stands at " << centre.x() << "," << centre.y();

    filling.move(main.geometry().topLeft());
    filling.resize(200, 100);
    filling.show();
    const QPoint overShown = boxCentre(messages, &filling);
    EXPECT_LT((overShown - filling.frameGeometry().center()).manhattanLength(), 40) << "a shown dialog keeps it";
}

/// The answer a box gives when the user presses Enter as soon as it is up.
int answerToEnter(gui::MessageService& messages, unsigned type, gui::DefaultButton defaultButton)
{
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
    return messages.messageBox(nullptr, "text", "caption", type, defaultButton);
}

TEST(QtMessageServiceTest, EnterPressesTheNamedDefaultButton)
{
    struct Case {
        const char* name;
        unsigned type;
        gui::DefaultButton defaultButton;
        int expected;
    };
    const Case cases[] = {
        {"Yes/No/Cancel, first", gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION, gui::DefaultButton::First, gui::IDYES},
        {"Yes/No/Cancel, second", gui::MB_YESNOCANCEL, gui::DefaultButton::Second, gui::IDNO},
        {"Yes/No/Cancel, third", gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION, gui::DefaultButton::Third, gui::IDCANCEL},
        {"OK/Cancel, second", gui::MB_OKCANCEL | gui::MB_ICONQUESTION, gui::DefaultButton::Second, gui::IDCANCEL},
        {"Yes/No, second", gui::MB_YESNO, gui::DefaultButton::Second, gui::IDNO},
        {"OK/Cancel, first", gui::MB_OKCANCEL, gui::DefaultButton::First, gui::IDOK},
        // A button the box does not have falls back to the first.
        {"OK/Cancel, third", gui::MB_OKCANCEL, gui::DefaultButton::Third, gui::IDOK},
        {"OK, second", gui::MB_OK, gui::DefaultButton::Second, gui::IDOK},
    };
    gui::QtMessageService messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answerToEnter(messages, c.type, c.defaultButton), c.expected);
    }
}

TEST(QtMessageServiceTest, ABoxOfFewWordsIsAsWideAsItsCaptionWhateverItsIcon)
{
    // A short question under the program's caption: a box narrower than the caption has it cut
    // by the window manager ("Ca… 0"). The icon must not take the room away.
    const QString caption = "Carvona V1.30";
    gui::QtMessageService messages;
    const unsigned icons[] = {0u, gui::MB_ICONWARNING, gui::MB_ICONQUESTION, gui::MB_ICONERROR,
                              gui::MB_ICONINFORMATION};
    for (const unsigned icon : icons) {
        SCOPED_TRACE(icon);
        int width = 0;
        int captionWidth = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            captionWidth = box->fontMetrics().horizontalAdvance(caption);
            box->accept();
        });
        (void)messages.messageBox(nullptr, "OK?", caption, gui::MB_OK | icon);
        EXPECT_GE(width, captionWidth * 5 / 4 + 140);
    }
}

} // namespace
