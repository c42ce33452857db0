// The process-name page.
#include "app/panels/CDetailPP1.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/resources/ProcessKindPictures.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace {

constexpr int kIdsInvalidName = 43090;
constexpr int kIdsNameInUse = 42859;
constexpr int kIdsEmptyName = 43031;
// Indexed by cut mode 0 to 2, in step with the bitmaps below: mode 1 takes text 42858 and
// kBitmapFinish.
constexpr std::array<int, 3> kKindTexts{42857, 42858, 139};
constexpr std::array<int, 3> kKindBitmaps{kBitmapRough, kBitmapFinish, kBitmapDrill};

} // namespace

CDetailPP1::CDetailPP1(CPanelSet* owner, QWidget* parent) :
    CPanelDetail(kDialogId, owner, parent), m_pKindPicture(new QLabel(this)), m_pKindText(new QLabel(this)),
    m_pName(new QLineEdit(this))
{
    gui::setControlId(m_pKindPicture, kIdKindPicture);
    gui::setControlId(m_pKindText, kIdKindText);
    gui::setControlId(m_pName, kIdName);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("工程の種類 :", this), 0, 0);
    grid->addWidget(m_pKindPicture, 0, 1);
    grid->addWidget(m_pKindText, 0, 2);
    grid->addWidget(new QLabel("工程名 :", this), 1, 0);
    grid->addWidget(m_pName, 1, 1, 1, 2);
    Body()->addLayout(grid);
    FixSize();
    connect(m_pName, &QLineEdit::textChanged, this, [this] { onNameChanged(); });
}

bool CDetailPP1::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    // A first text until OnSetActive shows the kind of the actual process.
    m_pKindText->setText(LoadQString(kKindTexts[0]));
    return true;
}

// Shows the current process, and refuses activation when there is none.
bool CDetailPP1::OnSetActive()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    const int mode = process->GetCutMode();
    // The range check protects the array access; for another mode the picture and text stay as
    // they were.
    if (mode >= 0 && mode <= 2) {
        const auto k = static_cast<std::size_t>(mode);
        m_pKindText->setText(LoadQString(kKindTexts[k]));
        m_pKindPicture->setPixmap(ProcessKindPicture(mode));
        m_pKindPicture->setProperty("bitmapId", kKindBitmaps[k]);
    }
    m_pName->setText(QString::fromStdString(process->GetProcessName()));
    // Comes after setText, which has fired onNameChanged, so the page starts with Apply off.
    EnableApply(false);
    return true;
}

// Apply follows the difference from the stored name rather than the mere act of typing: typing the
// old name back turns it off again.
void CDetailPP1::onNameChanged()
{
    TAVProcess* process = LeavingProcess();
    if (process != nullptr)
        EnableApply(m_pName->text().toStdString() != process->GetProcessName());
}

// Checks the characters first, then uniqueness. It does not test for an empty name with a message
// of its own; callers run CheckNameNotEmpty afterwards.
bool CDetailPP1::ValidateName(TAVProcess* process)
{
    const std::string name = m_pName->text().toStdString();
    if (!IsValidFileName(name)) {
        (void)BusyMessageBox(kIdsInvalidName, gui::MB_OK | gui::MB_ICONWARNING);
        return false;
    }
    TAVFile* file = GetDocument() != nullptr ? GetDocument()->GetTAVFile() : nullptr;
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    // Without a project there are no other names to collide with, so the name passes.
    if (project == nullptr)
        return true;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        const TAVProcess* other = project->GetProcess(i);
        // The process itself is skipped, so keeping its own name is no collision. The comparison
        // is exact: "Rough" and "rough" count as different names.
        if (other != nullptr && other != process && other->GetProcessName() == name) {
            (void)BusyMessageBox(kIdsNameInUse, gui::MB_OK | gui::MB_ICONWARNING);
            // Putting the old name back fires onNameChanged.
            if (process != nullptr)
                m_pName->setText(QString::fromStdString(process->GetProcessName()));
            return false;
        }
    }
    return true;
}

bool CDetailPP1::CheckNameNotEmpty()
{
    if (!m_pName->text().isEmpty())
        return true;
    (void)BusyMessageBox(kIdsEmptyName, gui::MB_OK | gui::MB_ICONWARNING);
    return false;
}

// The name is stored after both checks have passed; a failure returns false with the process
// unchanged.
bool CDetailPP1::OnApply()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr || !ValidateName(process) || !CheckNameNotEmpty())
        return false;
    process->SetProcessName(m_pName->text().toStdString());
    m_bModified = false;
    EnableApply(false);
    return CPanelDetail::OnApply();
}

// Decides whether the page may be left. An unchanged name goes straight through, while a changed
// one must be valid before the user is even asked whether to keep it.
bool CDetailPP1::OnKillActive()
{
    // While the process item is current the page is left without a question, and the modified flag
    // is dropped.
    if (Owner() != nullptr && Owner()->IsProcessItemCurrent()) {
        m_bModified = false;
        return true;
    }
    TAVProcess* process = LeavingProcess();
    if (process != nullptr) {
        // Worked out afresh from the text, so the answer does not depend on an earlier flag value.
        m_bModified = m_pName->text().toStdString() != process->GetProcessName();
        if (m_bModified) {
            if (!ValidateName(process))
                return false;
            switch (AskLeaveQuestion(process, /*pathPage=*/false)) {
            case gui::IDYES:
                // The empty name is refused after Yes and not before the question, so No remains a
                // way out for a user who has cleared the edit.
                if (!CheckNameNotEmpty())
                    return false;
                process->SetProcessName(m_pName->text().toStdString());
                m_bModified = false;
                (void)CPanelDetail::OnApply();
                break;
            case gui::IDNO:
                m_bModified = false;
                // Restores the stored name, so the rejected text does not remain in the edit.
                m_pName->setText(QString::fromStdString(process->GetProcessName()));
                break;
            // Any answer other than Yes or No keeps the user on the page with the typed text
            // intact.
            default:
                return false;
            }
        }
    }
    // Reached after Yes, after No and when nothing had changed, but not when leaving was refused
    // or the process item is current.
    if (Owner() != nullptr)
        Owner()->RefreshCurrentSubItem(0);
    return true;
}
