// The tool add/delete dialog and the tool form it shares with the wizard: undo on Cancel, the
// files OK writes on every machine, the refused deletes, a machine without its condition file,
// a failed save, the proposed names and dependent fields, and the registration refusals.
#include "app/settings/CTAVDBTool.h"
#include "app/settings/CTAVDBMyTool.h"
#include "app/gui/ReadOnlyField.h"
#include "app/gui/ControlMap.h"
#include "app/document/CAtcStock.h"
#include "app/settings/tests/DbEditorFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>

namespace app::test {
namespace {

QLineEdit* field(QWidget& w, int id)
{
    return gui::control<QLineEdit>(&w, id);
}

/// New, the type, the diameter; then Register. The new tool's GUID, nil when refused.
platform::Guid registerNew(CTAVDBTool& dialog, int type, const char* diameter)
{
    // Works through the form's own controls, so a registration passes the same checks as one typed
    // by the user. A refusal adds nothing to m_added, which is how the nil GUID comes about.
    CToolSpecEditor& e = dialog.Editor();
    e.Button(CToolSpecEditor::kNew)->click();
    gui::control<QComboBox>(&e, CToolSpecEditor::kType)->setCurrentIndex(type);
    // Called directly because Qt reports no index change when the type is already the one chosen,
    // as it can be for index 0. The diameter is entered afterwards, as the last field before
    // Register.
    e.OnTypeChanged();
    field(e, CToolSpecEditor::kDiameter)->setText(diameter);
    const std::size_t before = dialog.m_added.size();
    e.Button(CToolSpecEditor::kRegister)->click();
    return dialog.m_added.size() > before ? dialog.m_added.back() : platform::Guid();
}

// Gives bare names in a set, since the order in which a directory is listed is not defined.
// Comparing whole sets also catches a file that should not have been written.
std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Deletes and registrations act on the document's database at once, while the dialog is still
// open, so Cancel has to undo them there. U3 remains as a second tool of the user's, because the
// dialog refuses to delete the last one.
TEST_F(DbEditorTest, CancelTakesBackDeletesAndRegistrations)
{
    (void)addUserTool("U3", 0, 3.0);
    const platform::Guid deleted = addUserTool("U5", 0, 5.0);
    {
        CTAVDBTool dialog(&document);
        dialog.Editor().List()->setCurrentRow(toolRow("U5"));
        dialog.Editor().Button(CToolSpecEditor::kDelete)->click();
        ASSERT_EQ(toolRow("U5"), -1);
        // Deleting a tool removes it from the list but leaves its condition stored with a deleted
        // mark. Cancel can therefore bring the condition back by clearing the mark, as checked
        // below.
        EXPECT_TRUE(condition(*database, deleted, wax)->IsDeleted());
        gui::control<QPushButton>(&dialog, CTAVDBTool::kCancel)->click();
        EXPECT_EQ(dialog.result(), gui::IDCANCEL);
    }
    EXPECT_NE(toolRow("U5"), -1);
    EXPECT_TRUE(database->IsMyTool(deleted));
    EXPECT_FALSE(condition(*database, deleted, wax)->IsDeleted());

    platform::Guid added;
    {
        CTAVDBTool dialog(&document);
        added = registerNew(dialog, 0, "3.5");
        ASSERT_FALSE(added.isNil());
        // The condition is derived on registration, before OK is pressed. The feed is compared
        // within 1e-9 because interpolation can leave a rounding error.
        const auto derived = condition(*database, added, wax);
        ASSERT_TRUE(derived.has_value());
        EXPECT_NEAR(derived->m_aValue[0].m_lfFeed, 350.0, 1e-9) << "between the 2 and 4 mm references";
        EXPECT_TRUE(database->IsMyTool(added));
        dialog.OnCancel();
    }
    std::vector<TAVdbToolInfo> tools;
    (void)database->EnumToolInfo(tools);
    EXPECT_TRUE(std::none_of(tools.begin(), tools.end(), [&](const TAVdbToolInfo& t) { return t.m_uuid == added; }));
    EXPECT_FALSE(database->IsMyTool(added));
    // The tool itself is gone, but its derived condition stays behind marked as deleted. Code that
    // walks the conditions has to heed that mark.
    EXPECT_TRUE(condition(*database, added, wax)->IsDeleted());
}

// Follows one registration and one delete through OK to the files on disk and to the magazine. The
// slot is filled before the dialog opens, otherwise finding it empty at the end would prove
// nothing.
TEST_F(DbEditorTest, OkWritesTheUserFilesOfEveryMachineAndEmptiesTheSlotOfADeletedTool)
{
    (void)addUserTool("U3", 0, 3.0);
    const platform::Guid inMagazine = addUserTool("U5", 0, 5.0);
    host.settings.machine.atc_id = 41;
    host.settings.machine.atc_stock = 4;
    CAtcStock stock;
    (void)stock.Reset(3, 4, "port");
    TAVdbToolInfo slot;
    slot.m_uuid = inMagazine;
    slot.m_strName = "U5";
    ASSERT_TRUE(stock.SetSlot(0, slot));
    host.settings.SetAtcStock(stock);

    CTAVDBTool dialog(&document);
    ASSERT_EQ(dialog.Editor().m_others.m_nMachineDBs, 2) << "the two machines not configured";
    const platform::Guid added = registerNew(dialog, 0, "3.5");
    dialog.Editor().List()->setCurrentRow(toolRow("U5"));
    dialog.OnDeleteTool();
    gui::control<QPushButton>(&dialog, CTAVDBTool::kOk)->click();
    EXPECT_EQ(dialog.result(), gui::IDOK);
    // The tools go into one file shared by all machines, the conditions into one file per machine.
    // The configured machine, Mill-A, is written along with the other two.
    EXPECT_EQ(filesIn(user),
              (std::set<std::string>{"user_db1.dbt", "Mill-A_user.dbc", "Mill-B_user.dbc", "Mill-C_user.dbc"}));
    for (const char* machine : {"Mill-B", "Mill-C"}) {
        SCOPED_TRACE(machine);
        // Loaded afresh from disk, so this proves that the derived condition was saved for the
        // other machines and not merely held in the dialog.
        CTAVdbCuttingDB other;
        ASSERT_EQ(LoadCuttingDBFiles(other, machine), DbLoadResult::Loaded);
        EXPECT_TRUE(condition(other, added, wax).has_value());
    }
    TAVdbToolInfo held;
    EXPECT_FALSE(host.settings.AtcStock().GetSlot(0, held)) << "the deleted tool's slot is empty";
}

// U3 may not go although UD is also a tool of the user's: a drill does not count as a remaining
// tool here. UD in turn is held back only while a drilling job needs it, which m_bDrillRequired
// stands for.
TEST_F(DbEditorTest, TheLastMyToolAndTheLastDrillOfADrillingJobStay)
{
    (void)addUserTool("U3", 0, 3.0);
    (void)addUserTool("UD", 4, 1.0);
    CTAVDBTool dialog(&document);
    dialog.Editor().List()->setCurrentRow(toolRow("U3"));
    dialog.OnDeleteTool();
    EXPECT_NE(toolRow("U3"), -1);
    dialog.m_bDrillRequired = true;
    dialog.Editor().List()->setCurrentRow(toolRow("UD"));
    dialog.OnDeleteTool();
    EXPECT_NE(toolRow("UD"), -1);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"マイツールが無くなってしまうため、このツールは削除できません。",
                                        "工程で使えるツールが無くなってしまうため、このツールは削除できません。"}));
    dialog.m_bDrillRequired = false;
    // The refused delete left UD selected, so the same call now succeeds without choosing the row
    // again.
    dialog.OnDeleteTool();
    EXPECT_EQ(toolRow("UD"), -1) << "without a drilling job the last drill may go";
}

TEST_F(DbEditorTest, AConditionFileThatDoesNotLoadIsNamedWithWhatIsWrong)
{
    // The machine's condition file stands there but cannot be used: the message keeps its text
    // and says which file is wrong and how, rather than that it was not found. A value that is
    // no number is a damaged record, not a condition to cut with.
    const std::string file = common + "/Mill-C.dbc";
    std::string shipped;
    {
        std::ifstream in(file, std::ios::binary);
        // Stream buffer iterators copy the raw bytes. Formatted reading would skip those that look
        // like white space, and the restored file would differ.
        shipped.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Makes sure that the file reaches past bytes 12 to 15, which one case overwrites, and that
    // half of it is still more than nothing.
    ASSERT_GT(shipped.size(), 24u);
    // One way to damage the file, with a piece of the message it must cause. The lambdas capture
    // nothing and so convert to plain function pointers, which is why both the path and the good
    // bytes are passed in.
    struct Case {
        const char* name;
        void (*make)(const std::string& file, const std::string& shipped);
        const char* fault;
    };
    const Case cases[] = {
        {"empty",
         [](const std::string& f, const std::string&) { std::ofstream(f, std::ios::binary | std::ios::trunc); },
         "expected the magic"},
        {"cut short",
         [](const std::string& f, const std::string& bytes) {
             std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
         },
         "offset"},
        {"a negative count",
         [](const std::string& f, const std::string& bytes) {
             std::string damaged = bytes;
             // Four bytes of 0xff read as a signed 32-bit number give -1, the count that the
             // message quotes.
             damaged.replace(12, 4, std::string(4, '\xff'));
             std::ofstream(f, std::ios::binary | std::ios::trunc) << damaged;
         },
         "header item count -1"},
        {"a folder",
         [](const std::string& f, const std::string&) {
             // The file has to go first, since a folder cannot be created under a name that a file
             // already holds.
             fs::remove(f);
             fs::create_directory(f);
         },
         "is not a regular file (it is a folder)"},
        {"a value that is no number",
         [](const std::string& f, const std::string&) {
             // Goes through the database's own load and save, so the file is well formed except
             // for one feed. Neither a size nor a header check would notice it, only a check of
             // the value itself.
             CTAVdbCuttingDB db;
             ASSERT_TRUE(db.LoadDB(CTAVdbCuttingDB::kBuiltinConditions, f));
             std::optional<CTAVdbCondition> first;
             db.ForEachCondition([&](const CTAVdbCondition& c) {
                 if (!first)
                     first = c;
             });
             ASSERT_TRUE(first.has_value());
             first->m_aValue[CTAVdbCondition::kRoughing].m_lfFeed = std::numeric_limits<double>::quiet_NaN();
             ASSERT_TRUE(db.ReplaceCondition(first->m_aKey, *first));
             ASSERT_TRUE(db.SaveCondition(0, f.c_str()));
         },
         "expected a finite 8-byte real, found NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a folder in the file's place, and remove_all clears
        // either kind. The good bytes are then written back, and the unnamed stream closes at the
        // end of its statement, before make touches the file.
        fs::remove_all(file);
        std::ofstream(file, std::ios::binary) << shipped;
        c.make(file, shipped);
        CTAVdbCuttingDB db;
        // A damaged file gives the same result as an absent one. The cause can be told only from
        // the failure text, which must begin with the fixed wording and the path.
        EXPECT_EQ(LoadCuttingDBFiles(db, "Mill-C"), DbLoadResult::MachineFileMissing);
        const std::string text = MachineDBFailureText(db);
        EXPECT_EQ(text.rfind("Internal error code = 1,Not found Machine DB File\n\"" + file + "\"", 0), 0u) << text;
        EXPECT_NE(text.find(c.fault), std::string::npos) << text;
    }
    fs::remove_all(file);
}

// When a machine's shipped conditions cannot be loaded, its user file must not be rewritten,
// because the user's conditions would be lost. The file is removed before the dialog is built, as
// the constructor loads the other machines and shows the message.
TEST_F(DbEditorTest, AMachineWithoutItsConditionFileKeepsItsUserFile)
{
    fs::remove(common + "/Mill-C.dbc");
    const std::string kept = user + "/Mill-C_user.dbc";
    {
        std::ofstream out(kept, std::ios::binary);
        // Plain text instead of a real condition file: any attempt to save this machine would
        // change it, which the comparison at the end would reveal.
        out << "the user's own conditions";
    }
    (void)addUserTool("U3", 0, 3.0);
    CTAVDBTool dialog(&document);
    EXPECT_EQ(texts(), std::vector<std::string>{"Internal error code = 1,Not found Machine DB File\n\"" + common +
                                                "/Mill-C.dbc\": cannot be opened for reading"});
    // Only Mill-B is left of the two other machines. Saving goes on for it, and OK still closes
    // the dialog.
    EXPECT_EQ(dialog.Editor().m_others.m_nMachineDBs, 1);
    (void)registerNew(dialog, 0, "3.5");
    dialog.OnSaveAndClose();
    EXPECT_EQ(dialog.result(), gui::IDOK);
    EXPECT_EQ(fileText(kept), "the user's own conditions");
    EXPECT_TRUE(fs::exists(user + "/Mill-B_user.dbc"));
}

// A folder under the file's name makes the write fail whatever rights the test runs with, which a
// write-protected file would not do for a privileged user.
TEST_F(DbEditorTest, AFailedSaveIsReportedAndTheDialogStays)
{
    // Something that is not a file stands where the user's tool file must go.
    fs::create_directory(user + "/user_db1.dbt");
    CTAVDBTool dialog(&document);
    const platform::Guid added = registerNew(dialog, 0, "3.5");
    dialog.OnSaveAndClose();
    // The result is still the initial 0, since neither OK nor Cancel has finished the dialog. The
    // user can put things right and save again with the registration intact.
    EXPECT_EQ(dialog.result(), 0) << "still open";
    ASSERT_FALSE(texts().empty());
    EXPECT_NE(texts().back().find("保存できませんでした"), std::string::npos);
    EXPECT_NE(texts().back().find("user_db1.dbt"), std::string::npos);
    EXPECT_TRUE(database->IsMyTool(added)) << "nothing lost";
}

TEST_F(DbEditorTest, TheFormProposesNamesAndKeepsDependentFields)
{
    (void)addUserTool("新規ツール-1", 0, 3.0);
    (void)addUserTool("新規ツール-3", 0, 3.5);
    (void)addUserTool("コピー～S2", 0, 2.0);
    CTAVDBTool dialog(&document);
    CToolSpecEditor& e = dialog.Editor();
    dialog.resize(700, 800);
    dialog.show();
    e.List()->setCurrentRow(toolRow("S2"));
    e.Button(CToolSpecEditor::kCopy)->click();
    // The name with one prefix is taken, so the form puts the prefix in front once more instead of
    // adding a number.
    EXPECT_EQ(field(e, CToolSpecEditor::kName)->text().toStdString(), "コピー～コピー～S2");
    e.ReturnToViewing(true);

    e.Button(CToolSpecEditor::kNew)->click();
    // Numbers 1 and 3 are in use, and the proposal is the lowest free one, not one more than the
    // highest.
    EXPECT_EQ(field(e, CToolSpecEditor::kName)->text().toStdString(), "新規ツール-2");
    gui::control<QComboBox>(&e, CToolSpecEditor::kType)->setCurrentIndex(3);
    e.OnTypeChanged();
    // The cone's height follows from its radius less half the tip and from the angle to the axis:
    // (6 - 0.2) / 2 = 2.9, and 2.9 / tan 30° = 5.02.
    EXPECT_EQ(field(e, CToolSpecEditor::kBladeLength)->text(), "5.02") << "Ø6, tip 0.2, 30°";
    gui::control<QComboBox>(&e, CToolSpecEditor::kType)->setCurrentIndex(1);
    e.OnTypeChanged();
    field(e, CToolSpecEditor::kDiameter)->setText("4.5");
    // Setting the text alone is enough: half of 4.5 is 2.25, and no handler is called by hand
    // here.
    EXPECT_EQ(field(e, CToolSpecEditor::kCornerRadius)->text(), "2.25") << "a ball's radius follows";
    e.ReturnToViewing(true);

    e.List()->setCurrentRow(2);
    QWidget* viewport = e.List()->viewport();
    // Aims 3 pixels above the bottom edge, below the last row. This needs the dialog shown at the
    // size set above, so that the list has a real height and empty space under its rows.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
    EXPECT_EQ(e.List()->currentRow(), 2) << "a click on empty space keeps the row";
}

TEST_F(DbEditorTest, FieldsThatOnlyShowAToolLookReadOnly)
{
    CTAVDBTool tools(&document);
    CToolSpecEditor& e = tools.Editor();
    tools.show();
    e.List()->setCurrentRow(0); // a tool shipped with the database
    for (int id : {CToolSpecEditor::kName, CToolSpecEditor::kDiameter, CToolSpecEditor::kBladeLength}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(gui::looksReadOnly(*field(e, id)));
    }
    e.Button(CToolSpecEditor::kNew)->click();
    for (int id : {CToolSpecEditor::kName, CToolSpecEditor::kDiameter, CToolSpecEditor::kBladeLength}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(field(e, id)->isReadOnly()) << "a new tool is typed in";
        EXPECT_FALSE(gui::looksReadOnly(*field(e, id)));
    }
    e.ReturnToViewing(true);

    CTAVDBMyTool mine;
    // This dialog is not shown, so its fields are set up by calling the initialisation directly.
    mine.OnInitDialog();
    for (int id : {CTAVDBMyTool::kName, CTAVDBMyTool::kDiameter, CTAVDBMyTool::kBladeLength}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(gui::looksReadOnly(*gui::control<QLineEdit>(&mine, id)));
    }
}

// One attempt to register. A null blade, corner or angle leaves that field as the form filled it,
// and a null message means that the registration must succeed. Unit 0 is mm and unit 1 is inch.
struct Refusal {
    const char* what;
    int unit;
    int type;
    const char* name;
    const char* diameter;
    const char* blade;
    const char* corner;
    const char* angle;
    const char* message;
};

TEST_F(DbEditorTest, RegistrationRefusalsNameTheRangeInTheUsersUnit)
{
    // The values sit just outside a limit. For a 6 mm radius tool the corner may reach 2.99, so
    // 3.00 fails, and a 6 mm ball needs a blade of at least its radius, so 2.99 fails. In inches
    // the limits appear with four decimals. The last row shows that names are compared with regard
    // to case: s2 is accepted beside S2.
    const Refusal cases[] = {
        {"diameter", 0, 0, "t", "0.099", "10", nullptr, nullptr, "0.10 から 6.00 (mm) の範囲を入力してください。"},
        {"radius", 0, 2, "t", "6", "10", "3.00", nullptr, "0.01 から 2.99 (mm) の範囲を入力してください。"},
        {"radius in inch", 1, 2, "t", "0.2362", "1", "0.118", nullptr,
         "0.0004 から 0.1178 (inch) の範囲を入力してください。"},
        {"ball blade", 0, 1, "t", "6", "2.99", nullptr, nullptr, "3.00 から 100.00 (mm) の範囲を入力してください。"},
        {"conical angle", 0, 3, "t", "6", nullptr, nullptr, "1.5", "1.67 から 89.80 (度) の範囲を入力してください。"},
        {"no name", 0, 0, "", "3", "10", nullptr, nullptr, "ツール名を入力してください。"},
        {"a name in use", 0, 0, "S2", "3", "10", nullptr, nullptr, "このツール名はすでに使用されています。"},
        {"the name differs in case only", 0, 0, "s2", "3", "10", nullptr, nullptr, nullptr},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the dialog is built, so that its fields and limits are in this unit from the
        // start.
        host.settings.unit = c.unit;
        // The boxes of earlier cases stay in the list, so each case compares against the count it
        // started with.
        const std::size_t shown = messages.shown().size();
        CTAVDBTool dialog(&document);
        CToolSpecEditor& e = dialog.Editor();
        e.Button(CToolSpecEditor::kNew)->click();
        gui::control<QComboBox>(&e, CToolSpecEditor::kType)->setCurrentIndex(c.type);
        e.OnTypeChanged();
        // Entered after the type has been handled, and a blade, corner or angle given by the case
        // comes after the diameter, so that a value worked out from the diameter does not replace
        // it.
        field(e, CToolSpecEditor::kName)->setText(QString::fromUtf8(c.name));
        field(e, CToolSpecEditor::kDiameter)->setText(c.diameter);
        if (c.blade != nullptr)
            field(e, CToolSpecEditor::kBladeLength)->setText(c.blade);
        if (c.corner != nullptr)
            field(e, CToolSpecEditor::kCornerRadius)->setText(c.corner);
        if (c.angle != nullptr)
            field(e, CToolSpecEditor::kTipAngle)->setText(c.angle);
        const bool registered = e.OnRegister();
        if (c.message == nullptr) {
            EXPECT_TRUE(registered);
            EXPECT_EQ(messages.shown().size(), shown);
        } else {
            EXPECT_FALSE(registered);
            ASSERT_EQ(messages.shown().size(), shown + 1);
            EXPECT_EQ(messages.shown().back().text.toStdString(), c.message);
            EXPECT_TRUE(dialog.m_added.empty());
        }
        // Takes back what an accepted case registered, so that the database the cases share stays
        // as it was.
        dialog.OnCancel();
    }
}

} // namespace
} // namespace app::test
