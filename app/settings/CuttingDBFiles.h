// The condition database's files on disk: the shared built-in files, the machine's own condition
// file and the user's tool, material and condition files, loaded into a database and written
// back from it, with the file and the reason when a write fails.
#pragma once

#include <string>

class CTAVdbCuttingDB;
class CMachineConfig;

/// How loading a machine's database went.
enum class DbLoadResult {
    Loaded,
    /// The machine's own condition file is missing: the user's files were not read.
    MachineFileMissing,
    /// Neither the User folder nor the shared folder has the user's tool and material file.
    UserFilesMissing,
};

/// Which file a write could not make, and why.
struct DbSaveResult {
    bool ok = true;
    std::string file;
    std::string reason;
};

/// Loads the user's tool and material file (User folder, else the shared folder) and the
/// machine's user condition file from the same folder; false when neither folder has the tools.
bool LoadUserCuttingFiles(CTAVdbCuttingDB& db, const std::string& machineName);
/// Loads "butilin.dbt", "<machine>.dbc", then the user's files of the machine.
[[nodiscard]] DbLoadResult LoadCuttingDBFiles(CTAVdbCuttingDB& db, const std::string& machineName);
/// Writes the tools and materials with the user's tool list to "user_db1.dbt" in the User
/// folder; with `mode` 0 and a configured machine, then its conditions to "<machine>_user.dbc".
[[nodiscard]] DbSaveResult SaveUserCuttingDB(CTAVdbCuttingDB& db, const CMachineConfig& machine, int mode);
/// Writes the database's conditions to "<machineName>_user.dbc" in the User folder.
[[nodiscard]] DbSaveResult SaveMachineConditions(CTAVdbCuttingDB& db, const std::string& machineName);
/// The message shown when the machine's condition file did not load: "Internal error code =
/// 1,Not found Machine DB File", then on a line of its own the file and what was wrong with it
/// (missing, a folder, empty, cut short, a damaged record), as the database's last load gave it.
[[nodiscard]] std::string MachineDBFailureText(const CTAVdbCuttingDB& db);
/// The message shown for a failed write: what could not be saved, the file and the reason.
[[nodiscard]] std::string SaveFailureText(const DbSaveResult& result);
/// Shows the failure of `result` in a busy message box; answers `result.ok`.
bool ReportSaveFailure(const DbSaveResult& result);
