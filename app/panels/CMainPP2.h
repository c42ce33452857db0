// The second workflow step, "what to make": how fine to cut, flat or curved model, cylinder or
// block stock, which sides, and whether the model gets supports, each with a picture. Leaving
// the page with changed answers replaces the job's processes by the default processes of the new
// answers; the user can refuse, and the page then puts the answers back.
#pragma once

#include "app/panels/CPanelPage.h"
#include "app/document/CMillingChoice.h"

#include <memory>

class CStaticFinishPreview;
class QCheckBox;
class QPushButton;
class QRadioButton;
class TAVSupport;

class CMainPP2 : public CPanelPage {
    Q_OBJECT
public:
    enum ControlId {
        kIdFine = 1025,
        kIdQuick = 1026,
        kIdFlat = 1027,
        kIdCurved = 1028,
        kIdHelpDetail = 1029,
        kIdPictureDetail = 1030,
        kIdPictureShape = 1031,
        kIdHelpShape = 1032,
        kIdCylinder = 1033,
        kIdBlock = 1034,
        kIdPictureStock = 1035,
        kIdHelpStock = 1036,
        kIdTopSide = 1037,
        kIdBothSides = 1038,
        kIdSupport = 1039,
        kIdEditSupport = 1168,
        kIdEccentric = 1169,
    };
    /// Picture ids of the answers.
    enum PictureId {
        kPicUnanswered = 167,
        kPicFlat = 184,
        kPicQuick = 185,
        kPicFine = 186,
        kPicCurved = 187,
        kPicBlockTop = 188,
        kPicBlockBoth = 189,
        kPicCylinder = 200,
        kPicBlockBothSupport = 252,
        kPicCylinderSupport = 253,
    };
    /// An eccentric move below this (mm) is no change.
    static constexpr double kEccentricToleranceMm = 0.005;

    explicit CMainPP2(QWidget* parent = nullptr);
    ~CMainPP2() override;

    bool OnSetActive() override;
    bool OnKillActive() override;
    void UpdatePage(bool reset) override;

    /// Matches the controls to the answers (the radios too with `setRadios`), stores the answers
    /// in the document and sets the reachable step; whether the answers are complete.
    bool UpdateControls(bool setRadios);
    /// Whether the answers, the eccentric position or the supports differ from those on entry.
    bool HasChoicesChanged();
    /// Before the document leaves step 2 by other means: asks about the tool paths when the
    /// answers changed; false when the user keeps the old answers.
    virtual bool CommitChoices();
    /// The answers on entry back into the page, the document and the model.
    void RevertChoices();
    void RestoreModelState();
    void UpdateSupportDisplay(const bool* init);
    /// The job has a cutting material (the saved one or the database's first).
    bool EnsureMaterial();

    /// The current and the saved answers.
    CMillingChoice m_Choice;
    CMillingChoice m_SavedChoice;
    /// The model's eccentric offset (Y, Z), as the "Center" sub-panel leaves it and on entry.
    double m_dEccentricY = 0.0;
    double m_dEccentricZ = 0.0;
    double m_dSavedEccentricY = 0.0;
    double m_dSavedEccentricZ = 0.0;
    /// The picture each picture control shows.
    [[nodiscard]] int PictureOf(int pictureControl) const;

private:
    void onDetail(std::int32_t value);
    void onShape(std::int32_t value);
    void onCylinder();
    void onBlock();
    /// The stock answer: 0 cylinder, 1 block.
    void setStock(std::int32_t workShape);
    void onSide(std::int32_t value);
    void onSupport();
    void openSubPanel(const char* name);
    void setChoice(std::int32_t& field, std::int32_t value);
    void readRadios();
    void showPictures();
    void setPicture(int control, int picture);
    void applyMachineDefaults();
    void refuseLeaving();
    [[nodiscard]] bool hasRotaryUnit() const;
    [[nodiscard]] bool isJewelleryOr11() const;

    QRadioButton* m_pFine;
    QRadioButton* m_pQuick;
    QRadioButton* m_pFlat;
    QRadioButton* m_pCurved;
    QRadioButton* m_pCylinder;
    QRadioButton* m_pBlock;
    QRadioButton* m_pTopSide;
    QRadioButton* m_pBothSides;
    QCheckBox* m_pSupport;
    QPushButton* m_pEditSupport;
    QPushButton* m_pEccentric;
    CStaticFinishPreview* m_pPictureDetail;
    CStaticFinishPreview* m_pPictureShape;
    CStaticFinishPreview* m_pPictureStock;
    std::unique_ptr<TAVSupport> m_pSavedSupport;
    bool m_bSavedStockShown = false;
    bool m_bSubPanel = false;
    bool m_bFirstActivation = true;
    std::int32_t m_nSavedStep = 0;
};
