// The new-process dialog.
#include "app/panels/CNewProcessDialog.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/resources/ProcessKindPictures.h"
#include "app/document/CMachineConfig.h"
#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kIdsNoDrill = 43101;
constexpr int kIdsEmptyName = 43031;
constexpr int kIdsInvalidName = 43090;
constexpr int kIdsNameInUse = 42859;
// Indexed by process kind, so the order must stay roughing, finishing, drilling. The third id does
// not follow the first two, so it cannot be computed from them.
constexpr std::array<int, 3> kStemIds{42857, 42858, 139};

// Null when the document is null, has no file, or the file has no project. The callers then skip
// numbering and the duplicate-name check.
TAVProject* projectOf(const CCarvonaDoc* document)
{
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    return file != nullptr ? file->GetTAVProject() : nullptr;
}

} // namespace

// Builds the controls first, then draws the numbers, because the proposed name needs both the
// stems and the name indexes. The loop index k doubles as the process kind throughout: it selects
// the picture, the radio button, the id, the stem, the numbers and the value given to onKind.
CNewProcessDialog::CNewProcessDialog(CCarvonaDoc* document, QWidget* parent) :
    QDialog(parent), m_pDocument(document), m_pName(new QLineEdit(this)),
    m_pRough(new QRadioButton("荒削り(&R)", this)), m_pFinish(new QRadioButton("仕上げ(&F)", this)),
    m_pDrill(new QRadioButton("穴あけ(&H)", this)), m_pDrillPicture(new QLabel(this))
{
    setWindowTitle("新規工程の追加");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("工程の種類を選んでください。", this), 0, 0, 1, 2);
    auto* roughPicture = new QLabel(this);
    auto* finishPicture = new QLabel(this);
    const std::array<std::pair<QLabel*, int>, 3> pictures{
        {{roughPicture, kIdPictureRough}, {finishPicture, kIdPictureFinish}, {m_pDrillPicture, kIdPictureDrill}}};
    const std::array<QRadioButton*, 3> radios{m_pRough, m_pFinish, m_pDrill};
    const std::array<int, 3> radioIds{kIdRough, kIdFinish, kIdDrill};
    auto* group = new QButtonGroup(this);
    for (std::size_t k = 0; k < 3; ++k) {
        gui::setControlId(pictures[k].first, pictures[k].second);
        pictures[k].first->setPixmap(ProcessKindPicture(static_cast<int>(k)));
        gui::setControlId(radios[k], radioIds[k]);
        group->addButton(radios[k]);
        grid->addWidget(pictures[k].first, 1 + static_cast<int>(k), 0);
        grid->addWidget(radios[k], 1 + static_cast<int>(k), 1);
        // clicked comes only from the user, not from setChecked, so the preselection further down
        // does not run onKind. The lambda takes k by value because it outlives the loop.
        connect(radios[k], &QRadioButton::clicked, this, [this, k] { onKind(static_cast<std::int32_t>(k)); });
    }
    grid->addWidget(new QLabel("この工程の名前を入力してください。", this), 4, 0, 1, 2);
    grid->addWidget(new QLabel("工程の名前(&N):", this), 5, 0);
    gui::setControlId(m_pName, kIdName);
    grid->addWidget(m_pName, 5, 1);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("キャンセル", this);
    gui::setControlId(ok, kIdOk);
    gui::setControlId(cancel, kIdCancel);
    ok->setDefault(true);
    grid->addWidget(ok, 6, 0);
    grid->addWidget(cancel, 6, 1);
    connect(ok, &QPushButton::clicked, this, &CNewProcessDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Opening: the stems, then one number of every kind held while the dialog is open.
    for (std::size_t k = 0; k < 3; ++k)
        m_namePrefixes[k] = LoadString(kStemIds[k]);
    // Numbers are drawn for every kind, not just the preselected one, so that switching the radio
    // button can propose a name without touching the project again. Without a project the indexes
    // stay 0 and the proposals end in 1.
    if (TAVProject* project = projectOf(m_pDocument)) {
        for (std::size_t k = 0; k < 3; ++k) {
            const auto kind = static_cast<TAVProject::ProcType>(k);
            m_fileIndexes[k] = project->GetProcIndex(kind);
            m_nameIndexes[k] = project->GetProcNameIndex(kind);
        }
    }
    // onKind has not run at this point, so the kind, the name and the radio button are brought
    // into agreement by hand.
    m_pRough->setChecked(true);
    m_nKind = 0;
    m_strName = DefaultName(0);
    CMillingChoice choice;
    if (m_pDocument != nullptr)
        m_pDocument->GetMillingChoice(choice);
    // Picture and button are disabled together. Since the button cannot be clicked, m_nKind cannot
    // become 2 for this stock.
    if (choice.work_shape == 0) {
        m_pDrillPicture->setEnabled(false);
        m_pDrill->setEnabled(false);
    }
    m_pName->setText(QString::fromStdString(m_strName));
}

// The held index counts from 0 while names count from 1: an index of 0 gives the stem followed by
// 1, an index of 4 the stem followed by 5. `kind` indexes the arrays unchecked and must be 0, 1 or
// 2.
std::string CNewProcessDialog::DefaultName(std::int32_t kind) const
{
    const auto k = static_cast<std::size_t>(kind);
    return m_namePrefixes[k] + std::to_string(m_nameIndexes[k] + 1);
}

// Changing the kind replaces whatever is in the name field, including a name the user typed.
// Clicking the kind that is already chosen leaves the typed name alone, which is why the
// comparison comes before m_nKind is updated.
void CNewProcessDialog::onKind(std::int32_t kind)
{
    if (m_nKind != kind) {
        m_strName = DefaultName(kind);
        m_pName->setText(QString::fromStdString(m_strName));
    }
    m_nKind = kind;
}

// Asks the cutting database for drills that suit the job's material within the machine's tool
// limit. A missing host, database, file or milling environment counts as no drills, so OnOK then
// refuses drilling.
bool CNewProcessDialog::hasDrills() const
{
    SettingsHost* host = GetSettingsHost();
    CTAVdbCuttingDB* db = host != nullptr ? host->CuttingDB() : nullptr;
    const TAVFile* file = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    if (db == nullptr || file == nullptr || file->GetMilling() == nullptr)
        return false;
    const CUserSettings* settings = host->Settings();
    // Without settings a default machine supplies the tool limit.
    const CMachineConfig machine = settings != nullptr ? settings->machine : CMachineConfig{};
    std::vector<TAVdbToolInfo> drills;
    // Both conditions count: a query that succeeds with an empty list is still no drills.
    return db->EnableToolDrillList(file->GetMilling()->GetCuttingMaterial(), drills, machine.GetToolLimit()) &&
           !drills.empty();
}

void CNewProcessDialog::OnOK()
{
    // The text is taken over before the checks, exactly as typed and without trimming, so
    // GetProcessName already returns it after a refusal.
    m_strName = m_pName->text().toStdString();
    // The drill query runs only for kind 2; the other kinds get no tool check here.
    if (m_nKind == 2 && !hasDrills()) {
        (void)BusyMessageBox(kIdsNoDrill, gui::MB_OK | gui::MB_ICONWARNING);
        return;
    }
    if (m_strName.empty()) {
        (void)BusyMessageBox(kIdsEmptyName, gui::MB_OK | gui::MB_ICONWARNING);
        return;
    }
    if (!IsValidFileName(m_strName)) {
        (void)BusyMessageBox(kIdsInvalidName, gui::MB_OK | gui::MB_ICONWARNING);
        return;
    }
    TAVProject* project = projectOf(m_pDocument);
    if (project != nullptr) {
        // The name is compared with the processes of all kinds, and the match is exact, so names
        // that differ only in case are both accepted.
        for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
            const TAVProcess* process = project->GetProcess(i);
            if (process != nullptr && process->GetProcessName() == m_strName) {
                (void)BusyMessageBox(kIdsNameInUse, gui::MB_OK | gui::MB_ICONWARNING);
                return;
            }
        }
        // Numbers go back only after the last check. A refusal keeps the dialog open, and
        // returning them earlier would give them back again at the next OK. With finishing chosen,
        // kinds 0 and 2 are decremented in the project and in the copies here, and kind 1 keeps
        // its numbers even if the user typed a different name.
        for (std::size_t k = 0; k < 3; ++k) {
            if (static_cast<std::int32_t>(k) == m_nKind)
                continue;
            const auto kind = static_cast<TAVProject::ProcType>(k);
            project->DecrementProcIndex(kind);
            project->DecrementProcNameIndex(kind);
            --m_fileIndexes[k];
            --m_nameIndexes[k];
        }
    }
    done(gui::IDOK);
}
