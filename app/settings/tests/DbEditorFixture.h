// The database editors' test bench: temporary data folders holding the shipped tool file and the
// condition files of three installed machines (Mill-A configured, Mill-B, Mill-C), the
// application's database loaded from them, the running program with boxes and modal dialogs that
// answer from a script and the database editors handed to the document, and a document whose job
// the test makes.
#pragma once

#include "app/gui/ScriptedServices.h"
#include "app/settings/CuttingDBFiles.h"
#include "app/settings/DatabaseEditorDialogs.h"
#include "app/settings/tests/DbTestData.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/tests/AppTestSupport.h"
#include "app/document/tests/ScriptedProgram.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <filesystem>
#include <memory>

namespace app::test {

namespace fs = std::filesystem;

/// A document whose job the test makes.
class EditorDocument : public CCarvonaDoc {
public:
    TAVFile& makeJob()
    {
        m_pTAVFile = std::make_unique<TAVFile>();
        return *m_pTAVFile;
    }
};

class DbEditorTest : public testing::Test {
protected:
    DbEditorTest()
    {
        CUserSettings::SetMachineInfoLibraryName("CarvonaDbEditorMachineInfo.dll");
        app::test::setSampleMill(host.settings.machine);
        writeShippedFiles();
        reload();
        document.SetServices(&messages, &files);
        CCarvonaDoc::SetDatabaseEditors(DatabaseEditorDialogs());
    }
    ~DbEditorTest() override
    {
        CCarvonaDoc::SetDatabaseEditors({});
        host.database = nullptr;
        CUserSettings::SetMachineInfoLibraryName("TAVext.dll");
    }

    /// The shipped files: materials Wax (level 100) and Alu (level 200, type 7); straight
    /// references 2, 4, 6 and 10 mm, a drill of 1 mm, a ball of 3 mm; every tool has a
    /// condition for Wax (feed 100 × diameter) on every machine.
    void writeShippedFiles()
    {
        CTAVdbCuttingDB shipped;
        wax = addMaterial(shipped, "Wax", 4, 100);
        alu = addMaterial(shipped, "Alu", 7, 200);
        const TestTool tools[] = {{"S2", 0, 2.0},   {"S4", 0, 4.0}, {"S6", 0, 6.0},
                                  {"S10", 0, 10.0}, {"D1", 4, 1.0}, {"B3", 1, 3.0, 20.0, 0, 1, 200, 0, 0, 1.5}};
        for (const TestTool& form : tools) {
            const platform::Guid id = addTool(shipped, form);
            addCondition(shipped, id, wax, {100.0 * form.diameter, 5000, 1.0, 1.0, 0.1, 1});
            addCondition(shipped, id, alu, {10.0 * form.diameter, 9000, 0.5, 0.5, 0.1, 1});
        }
        ASSERT_TRUE(GetCommonDataFolder(common));
        ASSERT_TRUE(GetCommonUserFolder(user));
        ASSERT_TRUE(shipped.SaveToolAndMaterial(0, (common + "/butilin.dbt").c_str()));
        for (const char* machine : {"Mill-A", "Mill-B", "Mill-C"})
            ASSERT_TRUE(shipped.SaveCondition(0, (common + "/" + machine + ".dbc").c_str()));
        // The user's tool file starts empty.
        CTAVdbCuttingDB empty;
        ASSERT_TRUE(empty.SaveToolAndMaterial(272, (common + "/user_db1.dbt").c_str()));
    }

    /// The application's database, loaded afresh from the files.
    void reload()
    {
        host.database = nullptr;
        database = std::make_unique<CTAVdbCuttingDB>();
        ASSERT_EQ(LoadCuttingDBFiles(*database, "Mill-A"), DbLoadResult::Loaded);
        host.database = database.get();
    }

    /// Adds a user tool that is a My Tool, with the Wax condition of its diameter.
    platform::Guid addUserTool(const std::string& name, std::int32_t type, double diameter)
    {
        TestTool form{name, type, diameter};
        form.userDef = 1;
        form.reference = 0;
        const platform::Guid id = addTool(*database, form, /*myTool=*/true);
        addCondition(*database, id, wax, {100.0 * diameter, 5000, 1.0, 1.0, 0.1, 1});
        return id;
    }

    [[nodiscard]] std::optional<CTAVdbCondition> condition(CTAVdbCuttingDB& db, const platform::Guid& tool,
                                                           const platform::Guid& material) const
    {
        CTAVdbCondition found;
        if (!db.LookupCondition(CTAVdbConditionKey(tool, material), found))
            return std::nullopt;
        return found;
    }

    [[nodiscard]] std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& box : messages.shown())
            out.push_back(box.text.toStdString());
        return out;
    }

    /// The index of the listed tool named `name`, -1 when none.
    [[nodiscard]] int toolRow(const std::string& name) const
    {
        std::vector<TAVdbToolInfo> tools;
        (void)database->EnumToolInfo(tools);
        for (std::size_t i = 0; i < tools.size(); ++i) {
            if (tools[i].m_strName == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    TempHives hives;
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    ScriptedProgram program{messages, files};
    TestSettingsHost host;
    std::unique_ptr<CTAVdbCuttingDB> database;
    EditorDocument document;
    platform::Guid wax;
    platform::Guid alu;
    std::string common;
    std::string user;
};

} // namespace app::test
