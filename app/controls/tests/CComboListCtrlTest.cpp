// The list with in-place combo editing, driven by real mouse and key events in a shown window:
// which clicks open the combo, and how each way of ending the edit is reported.
#include "app/controls/CComboListCtrl.h"

#include "app/controls/CComboLabelPair.h"
#include "app/gui/ControlMap.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Ended {
    int item;
    int column;
    int selected;
    QString text;
    bool cancelled;
};

class CComboListCtrlTest : public testing::Test {
protected:
    CComboListCtrlTest()
    {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        list = new CComboListCtrl(&window);
        layout->addWidget(other);
        layout->addWidget(list);
        list->setColumnCount(3);
        list->setHeaderLabels({"Name", "Tool", "Narrow"});
        for (const char* name : {"Rough", "Finish", "Drill"})
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{name, "Beta", "x"}));
        list->setColumnWidth(0, 80);
        list->setColumnWidth(1, 80);
        list->setColumnWidth(2, 9);
        list->SetComboColumn(1, true);
        list->SetComboColumn(2, true);
        QObject::connect(list, &CComboListCtrl::choicesRequested, [this](int item, int column, QStringList* choices) {
            requests.push_back({item, column});
            *choices = {"Alpha", "Beta", "Gamma"};
        });
        QObject::connect(list, &CComboListCtrl::comboEditEnded,
                         [this](int item, int column, int selected, const QString& text, bool cancelled) {
                             ended.push_back({item, column, selected, text, cancelled});
                         });
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }

    QPoint cell(int item, int column) const { return list->visualRect(list->model()->index(item, column)).center(); }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at);
    }
    static CInPlaceCombo* combo() { return CInPlaceCombo::GetInstance(); }

    std::vector<std::pair<int, int>> requests;
    std::vector<Ended> ended;
    // Last, so that it goes first: an open combo reports its end while the window is taken down.
    QWidget window;
    QLineEdit* other = nullptr;
    CComboListCtrl* list = nullptr;
};

TEST_F(CComboListCtrlTest, ClickOnEmptySpaceDoesNothing)
{
    list->setCurrentItem(list->topLevelItem(0));
    other->setFocus();
    const QPoint belowRows(20, list->viewport()->height() - 5);
    const QPoint rightOfColumns(list->viewport()->width() - 5, cell(1, 0).y());
    for (const QPoint at : {belowRows, rightOfColumns}) {
        click(at);
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        EXPECT_EQ(QApplication::focusWidget(), other);
    }
    EXPECT_TRUE(requests.empty());
}

TEST_F(CComboListCtrlTest, HitTestFindsTheCellIncludingItsRightEdge)
{
    int item = -1;
    int column = -1;
    ASSERT_TRUE(list->HitTestEx(cell(2, 1), item, column));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(column, 1);
    const QRect first = list->visualRect(list->model()->index(1, 0));
    ASSERT_TRUE(list->HitTestEx(QPoint(first.left() + 80, first.center().y()), item, column));
    EXPECT_EQ(column, 0);
}

TEST_F(CComboListCtrlTest, ModifiedClicksSelectWithoutTheCombo)
{
    click(cell(0, 0));
    click(cell(2, 1), Qt::ControlModifier);
    EXPECT_EQ(list->selectedItems().size(), 2);
    click(cell(1, 1), Qt::ShiftModifier);
    EXPECT_GE(list->selectedItems().size(), 2);
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(combo()->isEditing());
}

TEST_F(CComboListCtrlTest, ComboOpensOnComboColumnsWideEnough)
{
    click(cell(1, 0));
    EXPECT_TRUE(requests.empty()); // not a combo column
    click(cell(1, 2));
    EXPECT_FALSE(combo()->isEditing()); // asked, but the column is narrower than 10 pixels
    click(cell(1, 1));
    ASSERT_TRUE(combo()->isEditing());
    EXPECT_EQ(requests.back(), std::make_pair(1, 1));
    EXPECT_EQ(combo()->currentText(), "Beta"); // the cell's text is selected
    EXPECT_EQ(combo()->previousText(), "Beta");
    EXPECT_EQ(combo()->geometry().left(), list->visualRect(list->model()->index(1, 1)).left());
    EXPECT_EQ(QApplication::focusWidget(), combo());
}

TEST_F(CComboListCtrlTest, EachWayOfEndingIsReportedOnce)
{
    const struct {
        const char* name;
        std::function<void(CComboListCtrlTest&)> end;
        const char* text;
        bool cancelled;
    } cases[] = {
        {"escape", [](CComboListCtrlTest&) { QTest::keyClick(combo(), Qt::Key_Escape); }, "Beta", true},
        {"enter", [](CComboListCtrlTest&) { QTest::keyClick(combo(), Qt::Key_Return); }, "Gamma", false},
        {"close-up",
         [](CComboListCtrlTest&) {
             combo()->showPopup();
             combo()->hidePopup();
             QCoreApplication::processEvents();
         },
         "Gamma", false},
        {"click elsewhere", [this](CComboListCtrlTest&) { other->setFocus(Qt::MouseFocusReason); }, "Gamma", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ended.clear();
        // A drop-down that opened and closed may have taken the window's activation with it.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        click(cell(2, 1));
        ASSERT_TRUE(combo()->isEditing());
        combo()->setCurrentIndex(2);
        c.end(*this);
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].item, 2);
        EXPECT_EQ(ended[0].column, 1);
        EXPECT_EQ(ended[0].selected, 2);
        EXPECT_EQ(ended[0].text, c.text);
        EXPECT_EQ(ended[0].cancelled, c.cancelled);
        EXPECT_FALSE(combo()->isVisible());
        other->setFocus();
        EXPECT_EQ(ended.size(), 1u);
    }
}

TEST_F(CComboListCtrlTest, AnEntryClickedInTheOpenListIsTheChoice)
{
    // The drop-down closes before it sets the clicked entry: the choice is the clicked one, not
    // the one shown when the list opened.
    click(cell(0, 1));
    ASSERT_TRUE(combo()->isEditing());
    ASSERT_EQ(combo()->currentIndex(), 1);
    combo()->showPopup();
    QAbstractItemView* popup = combo()->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup->window()));
    QTest::qWait(QApplication::doubleClickInterval() + 50); // a release this soon is the opening click's
    const QPoint gamma = popup->visualRect(popup->model()->index(2, 0)).center();
    QTest::mouseMove(popup->viewport(), gamma);
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, gamma);
    for (int wait = 0; wait < 100 && ended.empty(); ++wait)
        QTest::qWait(10);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].item, 0);
    EXPECT_EQ(ended[0].selected, 2);
    EXPECT_EQ(ended[0].text, "Gamma");
    EXPECT_FALSE(ended[0].cancelled);
    EXPECT_FALSE(combo()->isVisible());
}

TEST_F(CComboListCtrlTest, CancelledEditOfAnEmptyCellGivesAnEmptyText)
{
    click(cell(2, 1));
    QTest::keyClick(combo(), Qt::Key_Escape);
    list->topLevelItem(0)->setText(1, "");
    click(cell(0, 1));
    ASSERT_TRUE(combo()->isEditing());
    combo()->setCurrentIndex(1);
    QTest::keyClick(combo(), Qt::Key_Escape);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1].text, "");
    EXPECT_TRUE(ended[1].cancelled);
}

TEST_F(CComboListCtrlTest, ColumnSetsAddOnceAndRemove)
{
    list->SetComboColumn(1, true);
    list->SetComboColumn(1, false);
    EXPECT_FALSE(list->IsComboColumn(1));
    EXPECT_TRUE(list->IsComboColumn(2));
    EXPECT_EQ(list->ShowInPlaceCombo(0, 7, {"a"}, "a", 0), nullptr);
}

TEST(CComboLabelPairTest, StaticShowsTheChoiceWhenNotEditable)
{
    QWidget dialog;
    auto* box = new QComboBox(&dialog);
    auto* text = new QLabel(&dialog);
    gui::setControlId(box, 1010);
    gui::setControlId(text, 1011);
    CComboLabelPair pair;
    pair.Init(&dialog, 1010, 1011);
    EXPECT_TRUE(text->isHidden());
    pair.AddString("ストレート");
    pair.AddString("ボール");
    pair.SetCurSel(1);
    pair.SetEditable(false);
    EXPECT_EQ(text->text(), "ボール");
    EXPECT_FALSE(text->isHidden());
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(pair.GetCurSel(), 1);
    pair.SetEditable(true);
    EXPECT_TRUE(text->isHidden());
    EXPECT_FALSE(box->isHidden());
    pair.ResetContent();
    EXPECT_EQ(pair.GetCurSel(), -1);
}

} // namespace
