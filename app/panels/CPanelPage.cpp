// The page base of the workflow panel.
#include "app/panels/CPanelPage.h"

#include "app/controls/CMainPanelButton.h"
#include "app/gui/ControlMap.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/CuttingTimePrediction.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/CCarvonaDoc.h"

#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// Both arrays run parallel to kStepButtonIds and kStepPageNames: entry i belongs to step i. The
// bitmap ids are not in ascending order, so keep the sequence.
constexpr std::array<int, 5> kStepBitmaps{137, 140, 141, 138, 139};
constexpr std::array<int, 5> kStepCaptions{42824, 42825, 42826, 42827, 42828};

} // namespace

// The body layout starts without a parent and is handed to the outer layout below, under the step
// buttons when there are any. The buttons get their pictures and captions later, in OnInitDialog.
CPanelPage::CPanelPage(QWidget* parent, bool stepButtons) :
    gui::Page(parent), m_bStepButtons(stepButtons), m_pBody(new QVBoxLayout)
{
    auto* layout = new QVBoxLayout(this);
    if (m_bStepButtons) {
        for (std::size_t i = 0; i < kStepButtonIds.size(); ++i) {
            auto* button = new CMainPanelButton(this);
            gui::setControlId(button, kStepButtonIds[i]);
            button->setMinimumHeight(28);
            const char* page = kStepPageNames[i];
            // The panel set is tested at the click, not here, so it may be assigned after
            // construction.
            connect(button, &QPushButton::clicked, this, [this, page] {
                if (m_pPanelSet != nullptr)
                    (void)m_pPanelSet->SetActiveStep(page);
            });
            layout->addWidget(button);
            m_stepButtons[i] = button;
        }
        layout->addSpacing(8);
    }
    layout->addLayout(m_pBody);
    // Takes up the spare height, so buttons and controls stay at the top.
    layout->addStretch(1);
}

bool CPanelPage::OnInitDialog()
{
    const std::uint32_t ref = kBackgroundColorRef;
    QPalette palette = this->palette();
    // The colour has red in the lowest byte, then green, then blue: 0x0000FF is pure red, where
    // QColor's own hexadecimal form would read it as blue.
    palette.setColor(QPalette::Window, QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                                              static_cast<int>((ref >> 16) & 0xFF)));
    setPalette(palette);
    setAutoFillBackground(true);
    for (std::size_t i = 0; i < m_stepButtons.size(); ++i) {
        // Pages built without step buttons have null entries here.
        if (m_stepButtons[i] != nullptr)
            (void)m_stepButtons[i]->LoadBitmaps(kStepBitmaps[i], kStepCaptions[i]);
    }
    return true;
}

bool CPanelPage::OnSetActive()
{
    m_bCommitted = true;
    EnableStepButtons();
    return true;
}

// The step index works as a count: 3 enables buttons 0, 1 and 2 and disables the rest. Without a
// document it is 0 and every button is off.
void CPanelPage::EnableStepButtons()
{
    const std::int32_t reachable = m_pDocument != nullptr ? m_pDocument->GetStepIndex() : 0;
    for (std::size_t i = 0; i < kStepButtonIds.size(); ++i) {
        if (auto* button = gui::control<QWidget>(this, kStepButtonIds[i]))
            button->setEnabled(static_cast<std::int32_t>(i) < reachable);
    }
}

// There is one slot, so a second save overwrites the first. RestoreStepIndex writes it back
// without refreshing the buttons.
void CPanelPage::SaveStepIndex()
{
    if (m_pDocument != nullptr)
        m_nSavedStepIndex = m_pDocument->GetStepIndex();
}

void CPanelPage::RestoreStepIndex()
{
    if (m_pDocument != nullptr)
        m_pDocument->SetStepIndex(m_nSavedStepIndex);
}

void CPanelPage::SetEditLength(int id, const double& mm)
{
    auto* edit = gui::control<QLineEdit>(this, id);
    if (edit == nullptr)
        return;
    edit->setText(QString::fromStdString(UserLengthFormat().format(mm, /*convert=*/true)));
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

// Unlike the detail pages, nothing remembers the value written, so an untouched field gives back
// what it shows: 12.3456 mm shown as 12.35 is read as 12.35. A missing edit reads as 0.
double CPanelPage::GetEditLength(int id, const bool& toUnitPlaces)
{
    auto* edit = gui::control<QLineEdit>(this, id);
    return edit != nullptr ? UserLengthFormat().parse(edit->text().toStdString(), toUnitPlaces) : 0.0;
}

// A missing document is passed on as a null file, and the callee's result is returned unchanged.
int CPanelPage::PredictCuttingTime()
{
    return panels::PredictJobCuttingTime(m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr,
                                         panels::appSettings());
}
