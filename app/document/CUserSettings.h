// The per-user configuration of Carvona: length unit, mouse keys of the 3D view, colours,
// tool-path precision, the configured machine with what the machine-information library reports
// for it, and the tool-changer magazine. Kept in HKCU under the product key, seeded from HKLM on
// a first start and taking over the settings of version 1.0.
#pragma once

#include "app/document/CMachineConfig.h"

#include "platform/DynamicLibrary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAtcStock;

/// Packed RGB, red in the lowest byte (0x00BBGGRR).
using COLORREF = std::uint32_t;

/// An id with its name, as the machine-information library lists machines, spindles, tables
/// and rotary units.
struct CTAVIdAndName {
    std::int32_t id = 0;
    std::string name;
};

class CUserSettings {
public:
    static constexpr int kColourCount = 10;
    /// Colour indexes.
    enum ColourIndex : int {
        kModelWire,
        kModelShading,
        kCuttingFrame,
        kBackTop,
        kBackBottom,
        kPath,
        kSimulationResult,
        kSupport,
        kWork,
        kClamp,
    };

    CUserSettings();
    CUserSettings(const CUserSettings& other);
    CUserSettings& operator=(const CUserSettings& other);
    ~CUserSettings();
    /// Copies unit, keys, animation switch, machine, colours, magazine and path precision; the
    /// display rounding, the model-direction switch and the library stay this object's own.
    void Assign(const CUserSettings& other);

    /// Reads everything from HKCU, seeding it from HKLM (and the 1.0 settings) when the user has
    /// none or no machine yet. True only when the settings were configured before this call and
    /// a machine is chosen; false means: run the first-run wizard.
    bool Load();
    /// Writes the settings to HKCU in one step; false when the hive could not be written.
    [[nodiscard]] bool Save();
    /// Sets the output port when `name` is given, then writes it; false when not written.
    [[nodiscard]] bool SaveOutput(const char* name);

    /// Colour `index` (0..9); with `rgb`, red, green and blue as fractions of 255.
    [[nodiscard]] COLORREF GetColor(int index, float* rgb = nullptr) const;
    /// False for an index above 9.
    bool SetColor(unsigned index, COLORREF colour);
    [[nodiscard]] bool IsInitModelDir() const { return init_model_dir == 1; }

    // ---- The configured machine ----

    /// Takes `config` and reloads the machine information with a magazine reset (a magazine
    /// that cannot be saved is told to the user).
    bool SetMachineConfig(const CMachineConfig& config);
    /// Fills the reported part of `machine` from the machine-information library; false when the
    /// library or a needed entry is missing or a query fails (what was read so far stays).
    bool LoadMachineInfo(bool resetMagazine);
    /// Compares with the configured ids; `differences` counts machine, rotary unit, changer,
    /// magazine size (only with a changer) and table; a different spindle only makes it false.
    bool IsSameMachine(const std::int32_t* machineId, const std::int32_t* spindleId, const std::int32_t* rotationId,
                       const std::int32_t* atcId, const std::int32_t* atcStock, const std::int32_t* tableId,
                       int* differences) const;
    /// The machine's X, Y, Z travel (mm).
    void GetStroke(double stroke[3]) const;

    // ---- Size limits of the configured machine (mm) ----
    /// The largest work size X, Y, Z: the travel, narrowed or widened by the rotary unit; 0.
    int GetMaxWorkSize(double& x, double& y, double& z);
    /// A rotary unit is fitted, its Y/Z check is on and it reports a circular limit.
    bool HasRotaryYZLimit();
    /// The size the work must fit in around the rotary axis; false without one.
    bool GetRotaryYZSize(double& size);
    /// The largest model Y and Z for the current sizes `y`, `z`, with Z (`zChanged`) or Y
    /// being edited; false (outputs untouched) without a rotary size.
    bool GetRotaryModelLimit(double y, double z, double& maxY, double& maxZ, bool zChanged);
    /// As GetRotaryModelLimit for the stock, whose sizes round to two decimals a little upwards.
    bool GetRotaryStockLimit(double y, double z, double& maxY, double& maxZ, bool zChanged);
    /// The rotary unit's depth limit; false (and 0) without one.
    bool GetLimitDepth(double& depth);
    /// The post-processor's machine parameters, in the order the post-processor takes them:
    /// Z retract and Y centre in machine steps, feed in mm/s, spindle speeds in rpm.
    void GetPostMachineParameter(bool& endMode, float& zRetractSteps, float& yCentreSteps, float& feedMmPerSec,
                                 bool& spindleRangeMode, int& minSpindle, int& maxSpindle, bool& startMode) const;

    // ---- Machine-information library wrappers: fixed answers when it or the entry is missing ----

    std::int32_t GetMachineIdFromName(const std::string& name);       ///< -1 when missing
    std::int32_t GetMachineIdFromDriverName(const std::string& name); ///< -1 when missing
    bool GetMachineName(std::int32_t machineId, std::string& name);
    std::int32_t GetMachineOption(std::int32_t machineId);
    std::int32_t GetATCOption(std::int32_t atcId);
    /// The entry's result; `sizes` receives the `count` magazine sizes offered (at most 10).
    std::int32_t GetATCInfo(std::int32_t atcId, std::string& name, std::int32_t& count,
                            std::vector<std::int32_t>& sizes);
    std::int32_t GetRotationUnitOption(std::int32_t unitId);
    std::int32_t GetRotationUnitInfoEx(std::int32_t unitId, std::string& name, bool& cylinderStock, double stroke[3],
                                       double& furtherValue);
    std::int32_t GetTableStroke(std::int32_t tableId, std::int32_t rotationId, std::int32_t atcId, double stroke[3],
                                double& furtherValue);
    bool GetTableName(std::int32_t tableId, std::string& name);
    /// `machineId` -1 asks about the configured machine.
    bool IsFileOutput(std::int32_t machineId);
    /// The machines the library knows, (id, name) in its order; 0 and `list` untouched without it.
    int EnumMachine(std::vector<CTAVIdAndName>& list);
    int EnumSpindle(std::int32_t machineId, std::int32_t option, std::vector<CTAVIdAndName>& list);
    int EnumTable(std::int32_t machineId, std::vector<CTAVIdAndName>& list);
    int EnumRotationUnit(std::int32_t machineId, std::vector<CTAVIdAndName>& list);
    int EnumTableIds(std::int32_t machineId, std::vector<std::int32_t>& ids);
    int EnumFileOutputMachines(std::vector<std::int32_t>& ids);

    // ---- The magazine ----

    /// Switches the magazine to the configured machine, magazine size and port; false when the
    /// stock of the old port could not be saved.
    [[nodiscard]] bool ResetAtcStock();
    /// A copy of the magazine; false (and `stock` untouched) without a tool changer.
    bool GetAtcStock(CAtcStock& stock) const;
    void SetAtcStock(const CAtcStock& stock);
    /// Refreshes the magazine's tools from My Tools.
    void RefreshAtcStock();
    [[nodiscard]] const CAtcStock& AtcStock() const { return *magazine; }

    /// The Windows name of the machine-information library the wrappers load ("TAVext.dll");
    /// tests load one of their own.
    static void SetMachineInfoLibraryName(std::string name);
    [[nodiscard]] static const std::string& MachineInfoLibraryName();

    std::int32_t unit = 0;
    std::int32_t key_rotate = 3;
    std::int32_t key_pan = 2;
    std::int32_t key_zoom = 1; // Shift: with 3 it would share Shift+Ctrl with rotate and never zoom
    std::int32_t animation_view = 0;
    CMachineConfig machine;
    COLORREF colours[kColourCount] = {};
    std::int32_t path_display_rounding = 0;
    std::int32_t init_model_dir = 0;
    std::unique_ptr<CAtcStock> magazine;
    /// 0 fine, 1 standard, 2 coarse.
    std::int32_t path_precision = 2;

private:
    struct RotarySize {
        bool circular = false;
        double zLimit = 0.0;
        double yLimit = 0.0;
        double size = 0.0;
    };
    /// The machine-information library's size of the configured rotary unit; false without a
    /// unit, library or entry, or when the query fails.
    bool queryRotarySize(RotarySize& out);
    bool rotaryLimit(double y, double z, double& maxY, double& maxZ, bool zChanged, double cutBias);
    /// The configured table's stroke with no rotary unit, within the machine's own travel;
    /// false when the library, its entry or the query fails.
    bool machineTableStroke(double stroke[3]);

    /// The library, loaded now when it is not yet (a failed load is tried again next time).
    platform::DynamicLibrary* library();
    template <typename Fn> Fn entry(const char* name)
    {
        platform::DynamicLibrary* lib = library();
        return lib != nullptr ? lib->function<Fn>(name) : nullptr;
    }

    std::unique_ptr<platform::DynamicLibrary> ext_library;
};

/// The registry key of the settings: "Software\Velmor Corporation\Carvona 1.1\Settings".
[[nodiscard]] std::string SettingsKey();

/// "TOOLDIAM_RATE_COLCHECK" under "\Settings\Value" as a number ('.' or ','); 1.0 when missing.
[[nodiscard]] double GetToolDiamRateColCheck();

/// The process-wide both-sides cutting-depth flag: set (never cleared) by a settings load that
/// finds it on, saved with the settings.
void SetBothSidesDepthFlag();
[[nodiscard]] int GetBothSidesDepthFlag();
