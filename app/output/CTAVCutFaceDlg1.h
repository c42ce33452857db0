// The facing job's parameters: material, tool, circling direction, the depth to remove and the
// size of the area. Only tools and materials that suit each other and the configured machine
// are offered; the cutting condition comes from the condition database and the values are
// checked against the machine's strokes and kept in the registry.
#pragma once

#include "conddb/CTAVdbCondition.h"
#include "conddb/CTAVdbMaterial.h"
#include "conddb/TAVdbToolInfo.h"

#include <QDialog>

#include <string>
#include <vector>

class CCarvonaDoc;
class QComboBox;
class QLineEdit;

/// The material and tool lists both quick-operation dialogs share: materials up to the
/// machine's level, tools up to the tool limit and at least the material's level, each list
/// following a change in the other.
class QuickToolChoice {
public:
    QuickToolChoice(QComboBox* materialList, QComboBox* toolList) :
        m_pMaterials(materialList), m_pToolList(toolList) { }

    /// Which tool is chosen when the stored one is not listed: the largest tool of the first of
    /// `types` that has a listed tool within `limit` (below it when `strict`).
    struct DefaultRule {
        std::vector<int> types{0, 1, 2, 3};
        double limit = -1.0; ///< below 0: the machine's tool limit
        bool strict = false;
    };

    /// Fills both lists with the stored keys selected; false without a condition database.
    bool InitLists(const std::string& materialKey, const std::string& toolKey, const DefaultRule& rule);
    /// The same with the facing rule: types 0 to 3 within the machine's tool limit.
    bool InitLists(const std::string& materialKey, const std::string& toolKey);
    void OnMaterialChanged();
    void OnToolChanged();
    /// The row of the default tool; -1 for none.
    [[nodiscard]] static int DefaultToolRow(const std::vector<TAVdbToolInfo>& tools, const std::vector<int>& rows,
                                            const DefaultRule& rule);

    /// The user's "\Settings\Value" key of the quick operations' values, the machine-wide
    /// settings copied to the user first when the user has none yet.
    [[nodiscard]] static std::string ValueKey();
    /// The configured machine's tool limit (0 without settings).
    [[nodiscard]] static double ToolLimit();
    /// Message 43055 with the tool limit and the unit.
    static void ReportNoUsableTool(double limit);
    /// Loads the materials and the user's tools within the tool limit (every kind when
    /// `allKinds`); shows 43055 and gives false when no tool is usable.
    bool LoadChoices(bool allKinds);

    std::vector<TAVdbToolInfo> m_tools;
    TAVdbToolInfo m_tool;
    std::vector<CTAVdbMaterial> m_materials;
    CTAVdbMaterial m_material;
    std::vector<int> m_materialRows; ///< list row -> index in m_materials
    std::vector<int> m_toolRows;     ///< list row -> index in m_tools

private:
    void fillMaterials(int maxLevel, const platform::Guid* keep);
    void fillTools(int minLevel, const platform::Guid* keep);

    QComboBox* m_pMaterials;
    QComboBox* m_pToolList;
};

class CTAVCutFaceDlg1 : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kIdMaterial = 1212,
        kIdTool = 1213,
        kIdDirection = 1214,
        kIdDepth = 1236,
        kIdX = 1140,
        kIdY = 1143,
        kIdPicture = 1232,
    };

    explicit CTAVCutFaceDlg1(CCarvonaDoc* document, QWidget* parent = nullptr);
    ~CTAVCutFaceDlg1() override;
    CTAVCutFaceDlg1(const CTAVCutFaceDlg1&) = delete;
    CTAVCutFaceDlg1& operator=(const CTAVCutFaceDlg1&) = delete;

    /// Reads the lists and the stored values; false (the dialog cancelled) when the machine can
    /// use none of the My Tools or there is no condition database.
    bool OnInitDialog();
    /// OnInitDialog, then the dialog through the application's modal runner.
    int DoModal();
    /// OK: the condition looked up, the values checked and stored.
    void accept() override;

    /// 0 when the values (mm) fit the strokes, else the id of the first field out of range.
    [[nodiscard]] static int CheckValues(double depth, double x, double y, const double stroke[3]);

    std::string m_strMaterialKey, m_strToolKey;
    int m_nDirection = 0;
    double m_dSizeX = 0.0, m_dSizeY = 0.0, m_dDepth = 0.0;
    CTAVdbCondition::ConditionValue m_condition;

    QComboBox* m_pMaterial;
    QComboBox* m_pTool;
    QComboBox* m_pDirection;
    QLineEdit* m_pDepth;
    QLineEdit* m_pX;
    QLineEdit* m_pY;
    QuickToolChoice m_choice;

private:
    void readRegistry();
    void writeRegistry() const;
    bool Validate();
    double editMm(const QLineEdit* edit) const;

    CCarvonaDoc* m_pDocument;
};
