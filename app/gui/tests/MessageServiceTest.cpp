// Where the program's message boxes stand: over the window the user sees.
#include "app/gui/MessageService.h"

#include "app/gui/DialogResult.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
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

} // namespace
