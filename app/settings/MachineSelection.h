// Turning a found machine into a machine record, and the summary text of a record: shared by
// the first-run wizard and the settings sheet.
#pragma once

#include "app/machines/CVLRMachine.h"
#include "app/document/CMachineConfig.h"

#include <QString>

#include <string>

class CUserSettings;

/// Fills `config` from `info`: `queries` answers the library questions and `facade` what the
/// attached machine reports; the application's `live` settings take the printer as their output
/// first, so that the connect picks that printer (the settings sheet puts it back afterwards).
/// Lists the library leaves empty leave their ids as they were.
void FillMachineConfig(CVLRMachine& facade, CUserSettings& queries, CUserSettings* live, const CVLRMachineInfo& info,
                       CMachineConfig& config);

/// The queue the machine of `info` is reached through: its printer, none for a machine that
/// takes its command files in a folder.
[[nodiscard]] std::string MachineOutputName(CUserSettings& queries, const CVLRMachineInfo& info);

/// The lines naming the model, table, spindle unit (when `spindle` is not empty), mounted
/// options and printer (when `printer` is not empty), each ended by "\r\n".
[[nodiscard]] QString FormatMachineSummary(const CMachineConfig& config, const std::string& printer,
                                           const std::string& spindle = {});
