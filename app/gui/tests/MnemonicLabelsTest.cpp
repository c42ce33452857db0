// Mnemonic marks of labels: a label leads to the control beside it, or shows no mark.
#include "app/gui/MnemonicLabels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace gui {
namespace {

TEST(MnemonicLabelsTest, OnlyTheParenthesisedMarkCounts)
{
    const struct {
        const char* text;
        bool marked;
        const char* plain;
    } cases[] = {
        {"X(&X):", true, "X:"},
        {"スピンドルユニット(&S) :", true, "スピンドルユニット :"},
        {"ストック数 (&O):", true, "ストック数 :"},
        {"開始角(&1)", true, "開始角"},
        {"穴の数（&H）:", true, "穴の数:"},
        {"R&D 工房", false, "R&D 工房"}, // a name with an '&' in it
        {"C:/work/a&b (&)/x.stl", false, "C:/work/a&b (&)/x.stl"},
        {"mm", false, "mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hasMnemonicMark(QString::fromUtf8(c.text)), c.marked);
        EXPECT_EQ(withoutMnemonicMark(QString::fromUtf8(c.text)), QString::fromUtf8(c.plain));
    }
}

// One dialog with the ways the program lays labels out: a grid row with an edit, a grid row
// whose neighbour is only a unit label, a form row, a box row with a check box after a
// stretch-free spacing, a label alone, and a label with a name in it.
TEST(MnemonicLabelsTest, ShownLabelsLeadToTheirControlOrLoseTheMark)
{
    MnemonicLabels::install();
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    auto* sizeLabel = new QLabel("X(&X):");
    auto* sizeEdit = new QLineEdit;
    grid->addWidget(sizeLabel, 0, 0);
    grid->addWidget(sizeEdit, 0, 1);
    auto* unitOnly = new QLabel("Z(&Z):");
    grid->addWidget(unitOnly, 1, 0);
    grid->addWidget(new QLabel("mm"), 1, 2);
    column->addLayout(grid);
    auto* form = new QFormLayout;
    auto* combo = new QComboBox;
    auto* formLabel = new QLabel("プリンタ名(&N) :");
    form->addRow(formLabel, combo);
    column->addLayout(form);
    auto* row = new QHBoxLayout;
    auto* boxLabel = new QLabel("回転軸ユニット(&R)");
    auto* check = new QCheckBox("使う");
    row->addWidget(boxLabel);
    row->addSpacing(8);
    row->addWidget(check);
    column->addLayout(row);
    auto* alone = new QLabel("ストック数 (&O):");
    column->addWidget(alone);
    auto* name = new QLabel("R&D 工房");
    column->addWidget(name);
    dialog.show();
    QApplication::processEvents();

    EXPECT_EQ(sizeLabel->buddy(), sizeEdit);
    EXPECT_EQ(sizeLabel->text(), "X(&X):") << "a real mnemonic keeps its mark";
    EXPECT_EQ(formLabel->buddy(), combo);
    EXPECT_EQ(boxLabel->buddy(), check);
    EXPECT_EQ(unitOnly->buddy(), nullptr);
    EXPECT_EQ(unitOnly->text(), "Z:") << "a unit label takes no focus";
    EXPECT_EQ(alone->text(), QString::fromUtf8("ストック数 :")) << "the last item has nothing after it";
    EXPECT_EQ(name->text(), "R&D 工房");

    // The mnemonic works: Alt+X puts the focus into the edit.
    QApplication::setActiveWindow(&dialog);
    combo->setFocus();
    QTest::keyClick(&dialog, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(sizeEdit->hasFocus());
}

} // namespace
} // namespace gui
