// Machine record filling and its summary.
#include "app/settings/MachineSelection.h"

#include "app/document/CUserSettings.h"
#include "app/resources/StringTable.h"

namespace {

constexpr const char* kSpindleUnitLabel = "スピンドルユニット";

} // namespace

void FillMachineConfig(CVLRMachine& facade, CUserSettings& queries, CUserSettings* live, const CVLRMachineInfo& info,
                       CMachineConfig& config)
{
    config.machine_name = info.displayName;
    config.machine_id = info.id;
    config.output = MachineOutputName(queries, info);
    if (live != nullptr)
        live->machine.output = config.output;
    (void)facade.Connect(info.modelName);
    config.option_set = queries.GetMachineOption(config.machine_id);

    config.rotation_id = queries.GetRotationUnitOption(config.machine_id);
    if (std::int32_t mounted = config.rotation_id; facade.GetMountedClamp(mounted))
        config.rotation_id = mounted;
    bool cylinder = false;
    double stroke[3] = {};
    double further = 0.0;
    std::string name;
    (void)queries.GetRotationUnitInfoEx(config.rotation_id, name, cylinder, stroke, further);
    config.rotation_name = name;
    if (!facade.HasRotaryAxisUnit())
        config.rotation_id = 0;

    config.atc_id = queries.GetATCOption(config.machine_id);
    std::int32_t count = 0;
    std::vector<std::int32_t> sizes;
    name.clear();
    (void)queries.GetATCInfo(config.atc_id, name, count, sizes);
    config.atc_name = name;
    if (!sizes.empty())
        config.atc_stock = sizes.front();
    if (!facade.HasATC())
        config.atc_id = 0;

    const std::int32_t table = facade.GetTableId(config.machine_id);
    config.table_id = table < 0 ? 1 : table;
    name.clear();
    if (queries.GetTableName(config.table_id, name))
        config.table_name = name;
}

std::string MachineOutputName(CUserSettings& queries, const CVLRMachineInfo& info)
{
    // The file-output machines are listed under each Hazel queue as well, but they are given
    // their files in a folder: no queue is theirs.
    return queries.IsFileOutput(info.id) ? std::string() : info.printerName;
}

QString FormatMachineSummary(const CMachineConfig& config, const std::string& printer, const std::string& spindle)
{
    const QString separator = LoadQString(42974);
    const QString end = QStringLiteral("\r\n");
    QString text = LoadQString(42972) + separator + QString::fromStdString(config.machine_name) + end;
    text += LoadQString(43029) + separator + QString::fromStdString(config.table_name) + end;
    if (!spindle.empty())
        text += QString::fromUtf8(kSpindleUnitLabel) + separator + QString::fromStdString(spindle) + end;
    int number = 0;
    if (config.rotation_id != 0) {
        text += LoadQString(42971) + QString::number(++number) + separator + LoadQString(42900) + "(" +
                QString::fromStdString(config.rotation_name) + ")" + end;
    }
    if (config.atc_id != 0) {
        text += LoadQString(42971) + QString::number(++number) + separator + LoadQString(42901) + "(" +
                QString::fromStdString(config.atc_name) + ")" + end;
    }
    if (!printer.empty())
        text += LoadQString(42973) + separator + QString::fromStdString(printer) + end;
    return text;
}
