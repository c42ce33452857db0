// The material editor: every material of the application's database, new materials made from a
// material type or copied from a listed one, each given the conditions of its base material for
// every tool on every installed machine; user materials deleted; the condition editor opened on
// a material. OK writes the files; Cancel undoes the adds and deletes in the application's
// database and drops the other machines' changes.
#pragma once

#include "app/settings/OtherMachineDBs.h"
#include "conddb/CTAVdbMaterial.h"
#include "conddb/TAVdbToolInfo.h"

#include "platform/Guid.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class CCarvonaDoc;
class QListWidget;

class CTAVDBMaterial : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        kList = 1264,
        kName = 1263,
        kNew = 1166,
        kCopy = 1253,
        kDelete = 1254,
        kConditions = 1255,
        kRegister = 1256,
        kOk = 1,
        kCancel = 2,
    };

    /// Enters the modal section and fills the dialog from the application's database.
    explicit CTAVDBMaterial(CCarvonaDoc* doc, QWidget* parent = nullptr);
    ~CTAVDBMaterial() override;

    void ShowRow(int row);
    void OnNew();
    void OnCopy();
    /// Adds the prepared material with its conditions; false when the name was refused.
    bool OnRegister();
    void OnDelete();
    void OnConditions();
    /// Saves the application's and the other machines' databases and closes; a failed save is
    /// reported and keeps the dialog open.
    void OnOk();
    void OnCancel();
    void reject() override { OnCancel(); }

    [[nodiscard]] QListWidget* List() const { return m_pList; }
    [[nodiscard]] bool IsMaterialNameUsed(const std::string& name) const;

    int m_nMaterials = 0;
    std::vector<CTAVdbMaterial> m_materials;
    int m_nTools = 0;
    std::vector<TAVdbToolInfo> m_tools;
    OtherMachineDBs m_others;
    std::vector<platform::Guid> m_added;
    std::vector<platform::Guid> m_deleted;
    std::int32_t m_nMaterialType = 0;
    int m_nCopySource = -1;
    CCarvonaDoc* m_pDoc;
    bool m_bConditionsChanged = false;
    int m_nCurrent = -1;

private:
    void listMaterials();
    void insertRow(int row);
    void preparing(bool on);
    [[nodiscard]] std::int32_t machineLevel() const;
    void addConditions(CTAVdbCuttingDB& db, const CTAVdbMaterial& added) const;

    QListWidget* m_pList;
};
