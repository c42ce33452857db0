// Loading and saving the condition database's files.
#include "app/settings/CuttingDBFiles.h"

#include "app/document/BusyMessageBox.h"
#include "app/document/CMachineConfig.h"
#include "app/document/AppRoutines.h"
#include "conddb/CTAVdbCuttingDB.h"

namespace {

constexpr const char* kUserToolFile = "/user_db1.dbt";

DbSaveResult noUserFolder()
{
    return {false, "User", "ユーザーフォルダーを作成できません。"};
}

DbSaveResult written(bool ok, const CTAVdbCuttingDB& db, const std::string& file)
{
    if (ok)
        return {};
    return {false, file, db.GetLastFileErrorText()};
}

} // namespace

bool LoadUserCuttingFiles(CTAVdbCuttingDB& db, const std::string& machineName)
{
    std::string folder;
    bool loaded =
        GetCommonUserFolder(folder) && db.LoadDB(CTAVdbCuttingDB::kUserToolsAndMaterials, folder + kUserToolFile);
    if (!loaded) {
        loaded =
            GetCommonDataFolder(folder) && db.LoadDB(CTAVdbCuttingDB::kUserToolsAndMaterials, folder + kUserToolFile);
    }
    if (!loaded)
        return false;
    (void)db.LoadDB(CTAVdbCuttingDB::kUserConditions, folder + "/" + machineName + "_user.dbc");
    return true;
}

DbLoadResult LoadCuttingDBFiles(CTAVdbCuttingDB& db, const std::string& machineName)
{
    std::string common;
    if (!GetCommonDataFolder(common))
        return DbLoadResult::MachineFileMissing;
    (void)db.LoadDB(CTAVdbCuttingDB::kBuiltinToolsAndMaterials, common + "/butilin.dbt");
    if (!db.LoadDB(CTAVdbCuttingDB::kBuiltinConditions, common + "/" + machineName + ".dbc"))
        return DbLoadResult::MachineFileMissing;
    return LoadUserCuttingFiles(db, machineName) ? DbLoadResult::Loaded : DbLoadResult::UserFilesMissing;
}

DbSaveResult SaveUserCuttingDB(CTAVdbCuttingDB& db, const CMachineConfig& machine, int mode)
{
    std::string folder;
    if (!GetCommonUserFolder(folder))
        return noUserFolder();
    const std::string tools = folder + kUserToolFile;
    DbSaveResult result =
        written(db.SaveToolAndMaterial(CTAVdbCuttingDB::kUserToolsAndMaterials, tools.c_str()), db, tools);
    if (!result.ok || mode != 0 || machine.machine_id == 0)
        return result;
    return SaveMachineConditions(db, machine.machine_name);
}

DbSaveResult SaveMachineConditions(CTAVdbCuttingDB& db, const std::string& machineName)
{
    if (machineName.empty())
        return {false, "_user.dbc", "切削機の名前がありません。"};
    std::string folder;
    if (!GetCommonUserFolder(folder))
        return noUserFolder();
    const std::string conditions = folder + "/" + machineName + "_user.dbc";
    return written(db.SaveCondition(CTAVdbCuttingDB::kUserConditions, conditions.c_str()), db, conditions);
}

std::string MachineDBFailureText(const CTAVdbCuttingDB& db)
{
    std::string text = "Internal error code = 1,Not found Machine DB File";
    if (!db.GetLastFileErrorText().empty())
        text += "\n" + db.GetLastFileErrorText();
    return text;
}

std::string SaveFailureText(const DbSaveResult& result)
{
    return "切削条件データベースを保存できませんでした。\n" + result.file + "\n" + result.reason;
}

bool ReportSaveFailure(const DbSaveResult& result)
{
    if (!result.ok)
        (void)BusyMessageBox(QString::fromStdString(SaveFailureText(result)), gui::MB_OK | gui::MB_ICONERROR);
    return result.ok;
}
