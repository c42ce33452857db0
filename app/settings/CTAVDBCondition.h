// The cutting-condition editor: shows the condition the application's database stores for one
// material and one tool (roughing, finishing and drilling values), lets the user edit the
// condition of a pair in which the material or the tool is the user's own, checks and registers
// it, saves the user's files and applies it at once to the open job's processes that cut this
// material with this tool.
#pragma once

#include "app/controls/CComboLabelPair.h"
#include "conddb/CTAVdbCondition.h"
#include "conddb/CTAVdbMaterial.h"
#include "conddb/TAVdbToolInfo.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class CCarvonaDoc;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class CTAVDBCondition : public QDialog {
    Q_OBJECT
public:
    enum Mode : int { kModeFree = 0, kModeMaterialFixed = 1, kModeToolFixed = 2 };
    enum ControlId : int {
        kMaterial = 1041,
        kMaterialText = 1332,
        kTool = 1213,
        kToolText = 1333,
        kSummary = 1282,
        kLock = 1287,
        kEdit = 1292,
        kReset = 1291,
        kRegister = 1,
        kClose = 2,
        // Value fields: roughing, finishing, drilling.
        kFeedRough = 1281,
        kFeedFinish = 1144,
        kFeedDrill = 1288,
        kRevRough = 1140,
        kRevFinish = 1145,
        kRevDrill = 1149,
        kDownRough = 1142,
        kDownFinish = 1147,
        kDownDrill = 1150,
        kOverRough = 1141,
        kOverFinish = 1146,
        kAllowRough = 1143,
        kAllowFinish = 1148,
        kDwell = 1151,
        /// Beside the lock picture: why the values cannot be changed, or how to change them.
        kLockReason = 1297,
    };

    /// `initialIndex`: the material's index in the database's material list (mode 1) or the
    /// tool's in its tool list (mode 2); -1 in mode 0. Enters the modal section and fills the
    /// dialog.
    CTAVDBCondition(CCarvonaDoc* doc, int mode, int initialIndex, QWidget* parent = nullptr);
    ~CTAVDBCondition() override;

    void OnMaterialChanged();
    void OnToolChanged();
    void OnEdit();
    /// Checks, stores, saves and applies the edited values; false when a value was refused.
    bool OnRegister();
    void OnReset();

    /// The selected tool and material (indexes into `m_tools`, `m_materials`), -1 without one.
    [[nodiscard]] int SelectedTool() const;
    [[nodiscard]] int SelectedMaterial() const;

    int m_nTools = 0;
    std::vector<TAVdbToolInfo> m_tools;
    int m_nMaterials = 0;
    std::vector<CTAVdbMaterial> m_materials;
    int m_nShownMaterials = 0;
    std::vector<std::int32_t> m_materialMap;
    int m_nShownTools = 0;
    std::vector<std::int32_t> m_toolMap;
    int m_nInitialIndex;
    int m_nInitialPos = 0;
    int m_nMode;
    bool m_bProcessesChanged = false;
    CCarvonaDoc* m_pDoc;

private:
    void build();
    void fillBoxes();
    void refillTools(const CTAVdbMaterial* material);
    void refillMaterials(const TAVdbToolInfo* tool);
    void lookUpAndShow();
    void show(const CTAVdbCondition& condition);
    void blank();
    void writeSummary();
    void applyLayout();
    void setFieldsWritable(bool writable);
    void setLockReason(const char* text);
    void unlockByMode();
    bool validate();
    bool checkWhole(int id, double low, double high, int unitKind);
    bool checkLength(int id, double low, double high, double limitMm);
    int applyToJob(const CTAVdbConditionKey& key);
    [[nodiscard]] QLineEdit* field(int id) const;
    void setLength(int id, double mm);
    [[nodiscard]] bool isDrill() const;

    CComboLabelPair m_materialPair;
    CComboLabelPair m_toolPair;
    int m_nShownToolIndex = -1;
};
