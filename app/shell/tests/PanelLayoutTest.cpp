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

TEST(PanelLayoutTest, TheDetailPageShowsItsButtonsAtTheDefaultWindowSize)
{
    // The default window of 1280 x 800 less the menu, tool and status bars leaves the column
    // some 700 pixels: the "Detail" page with its process tree and detail pages fits them, its
    // 適用 and 閉じる in sight without scrolling. A lower column scrolls, the buttons still
    // reachable.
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
    auto showPage = [&](QWidget* page, int height) {
        column->setCurrentWidget(page);
        panel.resize(panel.width(), height);
        panel.resize(panel.WantedWidth(), height);
        panel.show();
        QApplication::processEvents();
    };
    auto* scroll = panel.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    auto inSight = [&](int id) {
        QWidget* button = gui::control<QWidget>(detail, id);
        return scroll->viewport()->rect().contains(QRect(button->mapTo(scroll->viewport(), QPoint()), button->size()));
    };

    constexpr int kDefaultColumnHeight = 700;
    showPage(detail, kDefaultColumnHeight);
    EXPECT_LE(detail->minimumSizeHint().height(), kDefaultColumnHeight);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_TRUE(inSight(CMainPP3D::kIdApply));
    EXPECT_TRUE(inSight(CMainPP3D::kIdClose));

    constexpr int kLowColumnHeight = 500;
    ASSERT_GT(detail->minimumSizeHint().height(), kLowColumnHeight) << "the case needs a page taller than the column";
    showPage(detail, kLowColumnHeight);
    EXPECT_LE(panel.minimumSizeHint().height(), kLowColumnHeight) << "the column does not make the window taller";
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_LE(column->width(), scroll->viewport()->width()) << "the scroll bar covers nothing of the page";
    scroll->ensureWidgetVisible(gui::control<QWidget>(detail, CMainPP3D::kIdClose));
    QApplication::processEvents();
    EXPECT_TRUE(inSight(CMainPP3D::kIdClose));

    // The steps' own pages are shorter: they show whole, with no scroll bar beside them.
    showPage(panel.GetPanelSet()->GetPage("1st"), kDefaultColumnHeight);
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
    const ClampContext clamps{&env.host.settings, &noShift, &gemworks, {}, {}};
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
