// The tool list and the tool form that the tool add/delete dialog and the My
// Tools page of the first-run wizard share: lists the database's tools, shows one read-only,
// prepares a new tool from defaults (New) or from a listed tool (Copy), keeps the dependent
// fields consistent while the user types, and registers the prepared tool with cutting
// conditions derived for it on this machine and every other installed one.
#pragma once

#include "app/controls/CComboLabelPair.h"
#include "app/settings/OtherMachineDBs.h"
#include "app/settings/ToolConditionDeriver.h"
#include "conddb/CTAVdbMaterial.h"
#include "conddb/TAVdbToolInfo.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CTAVdbCuttingDB;
class CUserSettings;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
struct LengthFormat;

class CToolSpecEditor : public QWidget {
    Q_OBJECT
public:
    using Host = ToolConditionDeriver::Host;

    enum ControlId : int {
        kList = 1164,
        kName = 1346,
        kPicture = 1257,
        kType = 1261,
        kTypeText = 1078,
        kMaterial = 1041,
        kMaterialText = 1327,
        kDiameter = 1080,
        kBladeLength = 1086,
        kCornerRadius = 1081,
        kTipWidth = 1076,
        kTipAngle = 1077,
        kRegister = 1256,
        kNew = 1166,
        kCopy = 1253,
        kDelete = 1254,
        kGroup = 1252,
        kDiameterUnit = 1229,
        kBladeUnit = 1088,
        kCornerUnit = 1087,
        kTipWidthUnit = 1089,
        kCornerLabel = 1082,
        kTipWidthLabel = 1083,
        kTipAngleLabel = 1084,
        kTipAngleUnit = 1090,
    };

    explicit CToolSpecEditor(Host host, QWidget* parent = nullptr);
    ~CToolSpecEditor() override;

    /// Fills the list and the boxes from the application's database.
    void InitForm();
    /// Shows row `row` read-only; nothing for a negative row.
    void ShowTool(int row);
    void ApplyTypeRules(int type);
    void OnTypeChanged();
    void UpdateBallRadius();
    void UpdateConicalBladeLength();
    void OnNew();
    void OnCopy();
    void PrepareNew();
    void PrepareCopy(int row);
    /// Registers the prepared tool; false when it was refused (the user has been told why).
    bool OnRegister();
    [[nodiscard]] bool IsToolNameUsed(const std::string& name) const;
    bool ValidateSpec();
    void AddTool();
    void InsertToolRow(int row);
    void UpdateCopyButton(int row);
    /// Lists the database's tools into `m_tools` again (the rows stay).
    void ListTools();
    /// Back to viewing the last tool: Register disabled; New, Copy, Delete (when `withDelete`)
    /// and the list enabled; a prepared form is dropped.
    void ReturnToViewing(bool withDelete);
    /// Removes row `row` and selects the one before it (row 0 after the first).
    void RemoveRowAndSelectPrevious(int row);
    /// Delete-marks the tool of row `row`, its conditions on every machine and its My Tool
    /// entry, lists the tools again and selects the row before; its GUID.
    platform::Guid DeleteToolOfRow(int row);
    /// Revives the tools of `deleted` (with conditions and My Tool entries), then delete-marks
    /// those of `added`, in the application's database; lists the tools again.
    void TakeBack(const std::vector<platform::Guid>& deleted, const std::vector<platform::Guid>& added);
    /// The configured machine's tool-diameter limit (mm), read afresh.
    [[nodiscard]] double ToolLimit() const;
    /// Greys the rows whose tool is beyond the limit.
    void RefreshRowColours();

    [[nodiscard]] QListWidget* List() const { return m_pList; }
    [[nodiscard]] QPushButton* Button(int id) const;
    [[nodiscard]] static CTAVdbCuttingDB* Database();
    [[nodiscard]] static CUserSettings* Settings();

    std::vector<TAVdbToolInfo> m_tools;
    int m_nTools = 0;
    std::vector<CTAVdbMaterial> m_materials;
    int m_nMaterials = 0;
    int m_nCurrent = -1;
    int m_nCopySource = -1;
    bool m_bNewTool = false;
    OtherMachineDBs m_others;

    /// The tool dialog's Conditions button, which follows Copy; null on the wizard page.
    QPushButton* m_pConditions = nullptr;
    /// Called with each tool registered.
    std::function<void(const platform::Guid&)> m_onToolAdded;
    /// Called when New or Copy prepares the form, and when a registration passed the checks.
    std::function<void()> m_onPrepare;
    std::function<void()> m_onRegistered;

private:
    /// The row sign of a My Tools row: blank when ticked, the no-entry sign when not.
    [[nodiscard]] static QIcon myToolIcon(const QListWidgetItem& item);
    void buildForm();
    [[nodiscard]] LengthFormat lengthFormat() const;
    [[nodiscard]] double readLength(int id, bool round) const;
    void setLength(int id, double mm);
    [[nodiscard]] double tipAngle() const;
    [[nodiscard]] QLineEdit* edit(int id) const;
    void enable(std::initializer_list<int> ids, bool on);
    void setWritable(std::initializer_list<int> ids, bool writable);
    [[nodiscard]] int selectedType() const;
    void showPicture(int type);
    void numberChanged(int id, bool angle);

    Host m_host;
    QListWidget* m_pList = nullptr;
    QLabel* m_pPicture = nullptr;
    CComboLabelPair m_typePair;
    CComboLabelPair m_materialPair;
};
