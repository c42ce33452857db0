// The contour-line page.
#include "app/panels/CDetailPP9.h"

#include "app/gui/ControlMap.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVProcess.h"

#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// Shows a process's cut type as a two-item list and writes the choice back. Activating the page
// loads the list and switches Apply off; picking an item switches it on. Item 0 pairs with type 4
// and item 1 with type 3, and the load, write and compare steps rely on that pairing.
constexpr int kUpCut = 4;
constexpr int kDownCut = 3;

} // namespace

CDetailPP9::CDetailPP9(CPanelSet* owner, QWidget* parent) :
    CPanelDetail(kDialogId, owner, parent), m_pCutType(new QComboBox(this))
{
    gui::setControlId(m_pCutType, kIdCutType);
    auto* box = new QGroupBox("等高線", this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_pCutType);
    Body()->addWidget(box);
    FixSize();
    // The signal comes from a user's pick, not from setCurrentIndex, so loading the list leaves
    // Apply off.
    connect(m_pCutType, &QComboBox::activated, this, [this] { EnableApply(true); });
}

bool CDetailPP9::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    m_pCutType->clear();
    m_pCutType->addItem(LoadQString(42835));
    m_pCutType->addItem(LoadQString(42836));
    m_pCutType->setCurrentIndex(0);
    return true;
}

bool CDetailPP9::OnSetActive()
{
    (void)LoadFromProcess();
    EnableApply(false);
    return CPanelDetail::OnSetActive();
}

bool CDetailPP9::LoadFromProcess()
{
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    // Type 3 selects item 1; anything else falls to item 0.
    m_pCutType->setCurrentIndex(process->GetCutType() == kDownCut ? 1 : 0);
    return true;
}

void CDetailPP9::WriteToProcess(TAVProcess* process)
{
    // The path goes with each write, even when the type stays the same.
    process->ClearCLPath();
    process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(m_pCutType->currentIndex() == 1 ? kDownCut : kUpCut));
}

void CDetailPP9::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (process == nullptr)
        return;
    const int type = process->GetCutType();
    const int item = m_pCutType->currentIndex();
    // Any other stored type shows as "Up Cut" and is written as one.
    m_bModified =
        (type == kDownCut && item == 0) || (type == kUpCut && item == 1) || (type != kDownCut && type != kUpCut);
}
