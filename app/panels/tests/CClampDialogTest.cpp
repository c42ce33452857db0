#include "app/panels/CClampDialog.h"

#include "app/document/CUserSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

#include <optional>

namespace {

struct Harness {
    CUserSettings settings;
    bool noShift = true;
    bool gemworks = true;
    std::optional<CMachineConfig> committed;
    /// The rotary unit the window was told of after the commit; -1 untold.
    int shownRotary = -1;

    Harness(int machineId, int table, int rotary)
    {
        settings.machine.machine_id = machineId;
        settings.machine.table_id = table;
        settings.machine.rotation_id = rotary;
    }
    ClampContext Context()
    {
        ClampContext c;
        c.settings = &settings;
        c.appNoShift = &noShift;
        c.gemworks = &gemworks;
        c.commit = [this](const CUserSettings& s) {
            committed = s.machine;
            return true;
        };
        c.showMachine = [this] { shownRotary = committed ? committed->rotation_id : settings.machine.rotation_id; };
        return c;
    }
};

} // namespace

TEST(CClampDialog, ChoiceFollowsTheConfiguredTableAndRotaryUnit)
{
    struct Case {
        bool willow;
        int table, rotary, choice;
    };
    const Case cases[] = {
        {false, 12, 99, 0}, {false, 12, 21, 1}, {false, 12, 22, 7}, {false, 12, 36, 8},
        {false, 13, 0, 6},  {false, 5, 21, 0},  {true, 11, 6, 6},   {true, 10, 6, 0},
        {true, 10, 13, 7},  {true, 10, 99, 8},  {true, 10, 11, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CClampDialog::ChoiceFor(c.willow, c.table, c.rotary), c.choice)
            << c.willow << " " << c.table << " " << c.rotary;
}

TEST(CClampDialog, HawthornOnTheTableForcesTheCentreOrigin)
{
    Harness h(11, 12, 99);
    h.noShift = true;
    CHawthornClamp dialog(h.Context());
    EXPECT_TRUE(dialog.Radio(0)->isChecked());
    EXPECT_EQ(dialog.Radio(0)->text(), "なし（テーブル）");
    EXPECT_TRUE(dialog.CentreOrigin()->isChecked());
    EXPECT_FALSE(dialog.CentreOrigin()->isEnabled());
    // Another type frees the box, the modelling unit locks it again.
    dialog.Radio(3)->click();
    EXPECT_TRUE(dialog.CentreOrigin()->isEnabled());
    dialog.Radio(1)->click();
    EXPECT_FALSE(dialog.CentreOrigin()->isEnabled());
    // The Hawthorn dialog never touches the gemworks flag.
    EXPECT_TRUE(h.gemworks);
}

TEST(CClampDialog, ConfirmingTheOpeningChoiceKeepsTheMachine)
{
    {
        // Hawthorn stores the centre box only for choices above 1.
        Harness h(11, 12, 99);
        CHawthornClamp dialog(h.Context());
        dialog.accept();
        EXPECT_FALSE(dialog.Changed());
        EXPECT_FALSE(h.committed);
        EXPECT_TRUE(h.noShift);
    }
    {
        Harness h(11, 12, 23);
        CHawthornClamp dialog(h.Context());
        dialog.CentreOrigin()->setChecked(true);
        dialog.accept();
        EXPECT_FALSE(h.committed);
        EXPECT_FALSE(h.noShift);
    }
    {
        // Willow always stores it, and clears the gemworks flag on opening.
        Harness h(10, 10, 7);
        h.noShift = false;
        CWillowClamp dialog(h.Context());
        EXPECT_FALSE(h.gemworks);
        EXPECT_TRUE(dialog.Radio(1)->isChecked());
        dialog.CentreOrigin()->setChecked(false);
        dialog.accept();
        EXPECT_FALSE(h.committed);
        EXPECT_EQ(h.shownRotary, -1) << "nothing changed, nothing to show";
        EXPECT_TRUE(h.noShift);
    }
}

TEST(CClampDialog, AnotherTypeRewritesTheMachine)
{
    struct Case {
        bool willow;
        int machine, table, rotary, pick;
        int wantMachine, wantTable, wantRotary;
    };
    const Case cases[] = {
        {true, 10, 10, 6, 6, 10, 11, 0},   {true, 3, 10, 6, 7, 9, 10, 13}, {false, 11, 12, 0, 2, 11, 12, 26},
        {false, 11, 12, 0, 7, 11, 12, 22}, // the tube: a rotary unit where there was none
        {false, 4, 12, 0, 6, 11, 13, 0},
    };
    for (const Case& c : cases) {
        Harness h(c.machine, c.table, c.rotary);
        std::unique_ptr<CClampDialog> dialog;
        if (c.willow)
            dialog = std::make_unique<CWillowClamp>(h.Context());
        else
            dialog = std::make_unique<CHawthornClamp>(h.Context());
        dialog->Radio(c.pick)->click();
        dialog->accept();
        EXPECT_TRUE(dialog->Changed());
        ASSERT_TRUE(h.committed);
        EXPECT_EQ(h.committed->machine_id, c.wantMachine);
        EXPECT_EQ(h.committed->table_id, c.wantTable);
        EXPECT_EQ(h.committed->rotation_id, c.wantRotary);
        EXPECT_EQ(h.shownRotary, c.wantRotary) << "the status bar shows the unit in force";
        // The application's own settings change only through the commit.
        EXPECT_EQ(h.settings.machine.table_id, c.table);
    }
}
