// The last dialog of a quick operation, once its path is built: how to prepare the machine, the
// tool and its place in the tool magazine, where the origin lies, and whether to save the
// command file instead of sending it. Facing and drilling use twin forms of it.
#pragma once

#include "conddb/TAVdbToolInfo.h"

#include <QColor>
#include <QDialog>

class CAtcStock;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CQuickStartDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kIdText = 1271,
        kIdToFile = 1250,
        kIdMagazine = 1009,
        kIdTools = 1164,
    };
    /// What the two forms differ in.
    struct Form {
        const char* caption;
        const char* startText;
        int startId, cancelId;
        int centreId, cornerId;
        QColor centreColour;
        int pictureId, bitmap;
        bool transparentPicture;
    };

    CQuickStartDlg(const Form& form, QWidget* parent);

    /// Instruction, origin choice and the tool list with its magazine place; always true.
    bool OnInitDialog();
    /// OnInitDialog, then the dialog through the application's modal runner.
    int DoModal();
    /// The tool's place in `stock`: "未設定" and the start button off when it has none.
    void UpdateToolStock(const CAtcStock& stock);
    /// The magazine editor; the list follows every change and the settings' magazine after it.
    void OnMagazine();
    void accept() override;

    bool m_bOutputToFile = false;
    TAVdbToolInfo m_tool;
    int m_nOriginMode = 0; ///< 0 centre, 1 left front

    QLabel* m_pText;
    QRadioButton* m_pCentre;
    QRadioButton* m_pCorner;
    QCheckBox* m_pToFile;
    QPushButton* m_pMagazine;
    QPushButton* m_pStart;
    QTreeWidget* m_pTools;

protected:
    [[nodiscard]] virtual int InstructionId() const = 0;
    /// Which origin radios the user may change.
    virtual void EnableOrigins() { }
};

/// Facing.
class CTAVCutFaceDlg2 : public CQuickStartDlg {
    Q_OBJECT
public:
    static constexpr int kIdStart = 1150;
    static constexpr int kIdCancel = 1248;
    static constexpr int kIdCentre = 1366;
    static constexpr int kIdCorner = 1379;

    explicit CTAVCutFaceDlg2(QWidget* parent = nullptr);

protected:
    [[nodiscard]] int InstructionId() const override;
};

/// Pin-hole drilling; from the output wizard the wizard's origin holds.
class CTAVMakeHoleStartDlg : public CQuickStartDlg {
    Q_OBJECT
public:
    static constexpr int kIdCentre = 1389;
    static constexpr int kIdCorner = 1390;

    explicit CTAVMakeHoleStartDlg(QWidget* parent = nullptr);

    bool m_bFromWizard = false;

protected:
    [[nodiscard]] int InstructionId() const override;
    void EnableOrigins() override;
};

/// The pictures of the two forms (251 facing, 294 drilling): where the origin goes.
[[nodiscard]] QImage QuickStartPicture(int id);
