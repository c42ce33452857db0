// The pages of the output wizard around the start page: the tools to mount (magazine or
// spindle), the tool length, the origin, the preparation of the second side, and the end.
#pragma once

#include "app/output/COutputWizardPS.h"
#include "app/settings/CTSYPropSheet.h"

#include <cstdint>

class CToolList;
class QLabel;
class QRadioButton;

/// The base of the wizard's pages: the sheet and the picture.
class COutputWizardPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kIdPicture = 1220;

    explicit COutputWizardPage(COutputWizardPS& sheet);
    bool OnKillActive() override;
    [[nodiscard]] int PictureId() const { return m_picture.Id(); }

protected:
    COutputWizardPS& m_sheet;
    CWizardPicture m_picture;
};

/// The tools: in the magazine with a tool changer, else the next one in the spindle.
class COutputWizardPP1 : public COutputWizardPage {
    Q_OBJECT
public:
    enum ControlId { kIdMagazineList = 1336, kIdSpindleList = 1337, kIdLabel = 1359 };

    explicit COutputWizardPP1(COutputWizardPS& sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;

private:
    void fillSpindleList();

    QLabel* m_pLabel;
    CToolList* m_pMagazine;
    CToolList* m_pSpindle;
    int m_nPictureA = 319;
    int m_nPictureB = 314;
};

/// Measuring the mounted tool's length.
class COutputWizardPP2 : public COutputWizardPage {
    Q_OBJECT
public:
    explicit COutputWizardPP2(COutputWizardPS& sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
};

/// Where the user sets the origin; on flat stock, which of four origins.
class COutputWizardPP3 : public COutputWizardPage {
    Q_OBJECT
public:
    enum ControlId {
        kIdText = 1360,
        kIdNote = 1370,
        kIdCentreSurface = 1366,
        kIdCentreBase = 1367,
        kIdCornerSurface = 1368,
        kIdCornerBase = 1151,
    };
    /// The buttons in origin-choice order (0 to 3).
    static constexpr std::array<int, 4> kChoiceIds{kIdCentreSurface, kIdCentreBase, kIdCornerSurface, kIdCornerBase};

    explicit COutputWizardPP3(COutputWizardPS& sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardBack() override;
    /// The text for flat work: before the first process, or only Z again after it.
    void UpdateOriginText();
    void OnChoice(std::int32_t choice);

private:
    [[nodiscard]] bool isJewellery() const;
    QLabel* m_pText;
    std::array<QRadioButton*, 4> m_pChoices{};
};

/// Turning the stock over for the other face.
class COutputWizardPP5 : public COutputWizardPage {
    Q_OBJECT
public:
    enum ControlId { kIdText = 1371, kIdDrill = 1003 };

    explicit COutputWizardPP5(COutputWizardPS& sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;
    /// Pin holes for turning the stock over, with the wizard's origin; on the Cedar only when the
    /// machine answers and is ready.
    void OnDrill();

private:
    [[nodiscard]] bool cedarReady();
    QLabel* m_pText;
};

/// The end of the run.
class COutputWizardPP6 : public COutputWizardPage {
    Q_OBJECT
public:
    enum ControlId { kIdText = 1373 };

    explicit COutputWizardPP6(COutputWizardPS& sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    QLabel* m_pText;
};
