// Every page of the panel column shown whole in the column the main window gives them: no
// answer or label cut, no picture over a text.
#include "app/shell/CMainPanel.h"

#include "app/gui/ControlMap.h"
#include "app/machines/CCuttingProgressDlg.h"
#include "app/document/CTAVProgressDlg.h"
#include "app/document/CCalcProgressDialog.h"
#include "app/panels/CClampDialog.h"
#include "app/panels/CConvTolDialog.h"
#include "app/panels/CMainPP3D.h"
#include "app/panels/CNewProcessDialog.h"
#include "app/panels/CPanelSet.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/gui/tests/LayoutCheck.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

/// Shows every page of every stack below `root` in turn (stacks within stacks too) and checks
/// what is shown; the number of pages shown.
int checkEveryStackedPage(QWidget* root, QWidget* window)
{
    int shown = 0;
    for (QStackedWidget* stack : root->findChildren<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        for (int index = 0; index < stack->count(); ++index) {
            SCOPED_TRACE(app::test::describe(stack->widget(index)));
            stack->setCurrentIndex(index);
            QApplication::processEvents();
            app::test::expectTidyLayout(window);
            shown += 1 + checkEveryStackedPage(stack->widget(index), window);
        }
    }
    for (QWidget* child : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QStackedWidget*>(child) == nullptr)
            shown += checkEveryStackedPage(child, window);
    }
    return shown;
}

TEST(PanelLayoutTest, EveryPageShowsWholeInTheColumn)
{
    for (const bool rotary : {false, true}) {
        SCOPED_TRACE(rotary ? "rotary unit" : "table");
        app::test::ProgramRig env;
        CTAVdbCuttingDB db;
        env.host.database = &db;
        CMachineConfig& machine = env.host.settings.machine;
        machine.machine_id = 1;
        machine.tool_limit = 10.0;
        if (rotary) {
            machine.rotation_id = 2;
            machine.cylinder_stock = true;
        }
        app::test::PanelDocument document;
        document.makeModelJob(env.hives.root());
        CMainPanel panel(&document);
        (void)panel.OnInitialUpdate({});
        panel.resize(panel.WantedWidth(), 1000 - 100);
        panel.show();
        EXPECT_EQ(checkEveryStackedPage(&panel, &panel), 8) << "the eight pages of the column";
    }
}

TEST(PanelLayoutTest, APageTallerThanTheColumnScrollsInItAndKeepsItsButtonsReachable)
{
    // A screen 800 pixels high less the title, menu, tool and status bars: the "Detail" page
    // with its process tree and detail pages is taller, and its Close button is the only way
    // back to the steps.
    constexpr int kColumnHeight = 700;
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    env.host.database = &db;
    env.host.settings.machine.machine_id = 1;
    env.host.settings.machine.tool_limit = 10.0;
    app::test::PanelDocument document;
    document.makeModelJob(env.hives.root());
    CMainPanel panel(&document);
    (void)panel.OnInitialUpdate({});
    auto* column = gui::control<QStackedWidget>(&panel, CMainPanel::kPageHostId);
    QWidget* detail = panel.GetPanelSet()->GetPage("Detail");
    ASSERT_GT(detail->minimumSizeHint().height(), kColumnHeight) << "the case needs a page taller than the column";
    auto showPage = [&](QWidget* page) {
        column->setCurrentWidget(page);
        panel.resize(panel.width(), kColumnHeight);
        panel.resize(panel.WantedWidth(), kColumnHeight);
        panel.show();
        QApplication::processEvents();
    };

    showPage(detail);
    EXPECT_LE(panel.minimumSizeHint().height(), kColumnHeight) << "the column does not make the window taller";
    auto* scroll = panel.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_LE(column->width(), scroll->viewport()->width()) << "the scroll bar covers nothing of the page";
    QWidget* close = gui::control<QWidget>(detail, CMainPP3D::kIdClose);
    scroll->ensureWidgetVisible(close);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(close->mapTo(scroll->viewport(), QPoint()), close->size())));

    // The steps' own pages are shorter: they show whole, with no scroll bar beside them.
    showPage(panel.GetPanelSet()->GetPage("1st"));
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(panel.width(), column->width() + CMainPanel::kMarginWidth);
}

TEST(PanelLayoutTest, TheSmallDialogsShowWhole)
{
    app::test::ProgramRig env;
    env.host.settings.machine.machine_id = 1;
    app::test::PanelDocument document;
    document.makeModelJob(env.hives.root());
    bool noShift = true;
    bool gemworks = false;
    const ClampContext clamps{&env.host.settings, &noShift, &gemworks, {}};
    CNewProcessDialog newProcess(&document);
    CConvTolDialog tolerance;
    CWillowClamp willow(clamps);
    CHawthornClamp hawthorn(clamps);
    CCalcProgressDialog calculation;
    CCuttingProgressDlg sending;
    (void)sending.OnInitDialog();
    CTAVProgressDlg progress;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&newProcess, &tolerance, &willow, &hawthorn, &calculation,
                                                           &sending, &progress}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        dialog->show();
        QApplication::processEvents();
        app::test::expectTidyLayout(dialog);
        dialog->hide();
    }
}

} // namespace
