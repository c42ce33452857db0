// The tool page "Tool": the process's tool chosen from the tools the condition database offers
// for the job's material within the machine's tool limit, its type, material and dimensions
// shown; applying copies the tool into the process and takes its cutting values from the
// database again. With a full tool magazine a new tool replaces the old one in every process
// that shares it.
#pragma once

#include "app/panels/CPanelDetail.h"

#include "conddb/TAVdbToolInfo.h"

#include <vector>

class QComboBox;
class QLineEdit;

class CDetailPP5 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 112;
    enum ControlId {
        kIdTool = 1213,
        kIdType = 1078,
        kIdMaterial = 1079,
        kIdDiameter = 1080,
        kIdLength = 1086,
        kIdCorner = 1081,
        kIdTipWidth = 1076,
        kIdTipAngle = 1077,
        kIdDiameterUnit = 1229,
        kIdLengthUnit = 1087,
        kIdCornerUnit = 1088,
        kIdTipWidthUnit = 1089,
        kIdLengthLabel = 1085,
        kIdCornerLabel = 1082,
        kIdTipWidthLabel = 1083,
        kIdTipAngleLabel = 1084,
        kIdTipAngleUnit = 1090,
    };
    /// Tree item kind of the tool, refreshed in the processes that share a replaced tool.
    static constexpr int kTreeKindTool = 5;

    explicit CDetailPP5(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override { return LeaveAsking() && CPanelDetail::OnKillActive(); }
    void OnCuttingDBChanged() override { (void)OnSetActive(); }
    void UpdateUnitLabels() override;

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void OnLeaveWritten(TAVProcess* process) override { warnIfThicker(process); }
    void RefreshModified() override;

private:
    bool buildToolList(const TAVProcess& process, std::vector<TAVdbToolInfo>& list) const;
    void showToolType(int type);
    void showSelectedTool();
    void showValues(const std::string& material, double diameter, double corner, double tipWidth, double tipAngle,
                    double length, int type);
    bool saveToolToProcess(TAVProcess* process);
    void applyDbConditions(TAVProcess* process);
    void warnIfThicker(const TAVProcess* process);

    QComboBox* m_pTools;
    double m_dPreviousDiameter = 0.0;
};
