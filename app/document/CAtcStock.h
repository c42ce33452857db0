// The tool-changer magazine: which of the user's tools sits in which of up to eight places, one
// stock per output port, kept under "\Settings\ATC\<port>". Also the list of the tools a job
// uses with their magazine places, and the columns of the lists that show them.
#pragma once

#include "conddb/TAVdbToolInfo.h"
#include "platform/Guid.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QTreeWidget;
class TAVFile;

class CAtcStock {
public:
    static constexpr std::int32_t kMaxPlaces = 8;
    /// Reset's result when the stock of the old port could not be saved (the switch is made).
    static constexpr std::int32_t kOldStockNotSaved = -1;

    CAtcStock() = default;
    /// Copies port, machine, size and the places in use; the other places stay as they were.
    CAtcStock(const CAtcStock& other);
    CAtcStock& operator=(const CAtcStock& other);

    /// The 1-based place of the first used place holding `tool`, 0 when none.
    [[nodiscard]] std::int32_t FindTool(const platform::Guid& tool) const;
    /// False unless 0 <= index < num_stock.
    bool SetSlot(std::int32_t index, const TAVdbToolInfo& tool);
    /// False unless the index is in range; true only when the place holds a tool.
    bool GetSlot(std::int32_t index, TAVdbToolInfo& tool) const;
    bool ClearSlot(std::int32_t index);

    /// Writes "num_stock" and one GUID text per place; false when the hive was not written.
    [[nodiscard]] bool Save() const;
    /// Reads the stock of `port`: a place is filled only when its GUID is one of the user's
    /// tools within the machine's tool limit.
    bool Load();
    /// Refills the used places from My Tools; places whose tool has gone become empty.
    void Refresh();
    /// Switches to `machineId`, `places` places and `newPort`, saving the current stock first;
    /// 0, or kOldStockNotSaved when that save failed.
    [[nodiscard]] std::int32_t Reset(std::int32_t machineId, std::int32_t places, const std::string& newPort);

    /// The registry key of a port's stock; a '\' in the port name is kept in the one key name.
    [[nodiscard]] static std::string KeyOfPort(const std::string& port);

    std::string port;
    std::int32_t machine_id = 0;
    /// Places in use, 0..8.
    std::int32_t num_stock = 0;
    std::array<TAVdbToolInfo, kMaxPlaces> slots{};

private:
    [[nodiscard]] std::vector<TAVdbToolInfo> myTools() const;
    [[nodiscard]] std::int32_t placesInUse() const;
};

/// One row of the used-tool list.
struct CUsedToolInfo {
    /// 1-based magazine place, 0 when the tool is not in the magazine.
    std::int32_t stock_no = 0;
    platform::Guid tool_id;
    std::string tool_name;
    double length = 0.0; ///< mm
    std::string length_text;
};

struct CUsedToolList {
    std::int32_t count = 0;
    std::vector<CUsedToolInfo> rows;
};

/// One row per tool name of the job's processes that are output, with the tool's place in
/// `stock` and its length as text in the user's unit.
void BuildUsedToolList(CUsedToolList& list, const TAVFile& job, const CAtcStock& stock);
/// The length text of a used tool: "%.0lf" of length + 0.5 in mm, "%.2lf" of length / 25.4 +
/// 0.005 in inch.
[[nodiscard]] std::string UsedToolLengthText(double lengthMm, int unit);

/// The columns of a magazine list: place number, tool name, and the length when asked.
void InsertAtcStockColumns(QTreeWidget* list, bool withLength);
/// The columns of a tool list: tool name, and the length when asked.
void InsertToolColumns(QTreeWidget* list, bool withLength);
