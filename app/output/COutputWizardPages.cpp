// The output wizard's pages around the start page.
#include "app/output/COutputWizardPages.h"

#include "app/gui/ControlMap.h"
#include "app/machines/CVLRMachine.h"
#include "app/output/QuickOperations.h"
#include "app/document/PanelServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include "platform/CNumber.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Takes the user through everything around the start page: mounting tools, measuring length,
// setting the origin, turning the stock and ending the run. What the pages share lives in the
// sheet: the process index, the restart flag, the origin choice and the list of written files.
// OnInitDialog picks pictures, lists and the default origin and has to run before OnSetActive,
// which reads them and refreshes text and buttons on entry. OnWizardNext and OnWizardBack return a
// sheet index where the machine has to skip a page, and kDefaultMove otherwise.
constexpr const char* kCaption = "切削";
constexpr int kIdsMountInStocker = 42978;
constexpr int kIdsMountInSpindle = 42979;
constexpr int kIdsChangeTool = 61204;
constexpr int kIdsOriginAtcRotary = 42980;
constexpr int kIdsOriginRotaryFirst = 42981;
constexpr int kIdsOriginFlat = 42982;
constexpr int kIdsOriginRotaryLater = 43015;
constexpr int kIdsOriginSurfaceZ = 43048;
constexpr int kIdsOriginBaseZ = 43049;
constexpr int kIdsOriginRotaryCentre = 43082;
constexpr int kIdsOriginFrame = 43083;
constexpr int kIdsOriginTip = 43084;
constexpr int kIdsOriginRotaryClamp = 43085;
constexpr int kIdsOriginTableClamp = 43086;
constexpr int kIdsNextTop = 43008;
constexpr int kIdsNextBottom = 43009;
constexpr int kIdsCutDone = 43013;
constexpr int kIdsFilesWritten = 43194;
constexpr int kIdsNothingWritten = 43195;
constexpr int kListWidth = 360;

QLabel* wrapped(const QString& text, QWidget* parent, int id = -1)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The default of -1 leaves a label without a control id, as for the fixed hints; an id of 0
    // would still be set.
    if (id >= 0)
        gui::setControlId(label, id);
    return label;
}

/// The face the process at `index` cuts (0 top, 1 bottom), 0 past the end.
std::int32_t faceAt(TAVProject* project, std::int32_t index)
{
    // At the end of the job there is no process to ask. The fallback 0 equals the top face, so the
    // second-side page then shows its kIdsNextTop text.
    if (project == nullptr || index < 0 || index >= project->GetProcessNumber())
        return 0;
    return static_cast<std::int32_t>(project->GetProcess(index)->GetCutFace());
}

} // namespace

// ---- Base ----

COutputWizardPage::COutputWizardPage(COutputWizardPS& sheet) :
    CPropertyPage(QString::fromUtf8(kCaption)), m_sheet(sheet), m_picture(this)
{
    // The derived constructors fetch this layout through layout() and cast it to QVBoxLayout
    // without a check, so it has to stay a vertical box. The picture goes in first and therefore
    // sits above whatever they add.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture.Label());
}

// Leaving is never refused here. A page that overrides this has to call it too, or the sheet's
// record of the last active page goes stale.
bool COutputWizardPage::OnKillActive()
{
    m_sheet.NoteLeaving(this);
    return true;
}

// ---- Tools ----

COutputWizardPP1::COutputWizardPP1(COutputWizardPS& sheet) :
    COutputWizardPage(sheet), m_pLabel(wrapped("切削に使用するツールをマガジンにセットしてください。", this, kIdLabel)),
    m_pMagazine(new CToolList(this)), m_pSpindle(new CToolList(this))
{
    // Both lists are built for every machine; OnInitDialog fills and shows one of them and hides
    // the other, depending on the tool changer.
    gui::setControlId(m_pMagazine, kIdMagazineList);
    gui::setControlId(m_pSpindle, kIdSpindleList);
    m_pMagazine->setFixedWidth(kListWidth);
    m_pSpindle->setFixedWidth(kListWidth);
    auto* body = static_cast<QVBoxLayout*>(layout());
    body->addWidget(m_pLabel);
    body->addWidget(m_pMagazine);
    body->addWidget(m_pSpindle);
    body->addWidget(wrapped("（図のように、Lより長くツールを出します。）", this));
    body->addWidget(wrapped("作業のあと、[次へ] をクリックしてください。", this));
}

bool COutputWizardPP1::OnInitDialog()
{
    Sheet()->SetWizardButtons(CTSYPropSheet::PSWIZB_NEXT);
    const CMachineConfig& machine = m_sheet.Machine();
    m_nPictureA = machine.machine_id == 14 ? 345 : machine.machine_id == 6 ? 330 : 319;
    m_nPictureB = 314;
    m_picture.Show(m_nPictureA);
    TAVProject* project = m_sheet.Project();
    // Reset before counting, so that a second initialisation does not add to the first. Processes
    // with their output flag off are left out: five processes with two switched off give a total
    // of 3.
    m_sheet.m_nOutputTotal = 0;
    for (std::int32_t i = 0; project != nullptr && i < project->GetProcessNumber(); ++i) {
        if (project->GetProcess(i)->GetOutPutFlag())
            ++m_sheet.m_nOutputTotal;
    }
    if (machine.HasATC()) {
        m_pLabel->setText(LoadQString(kIdsMountInStocker));
        m_pMagazine->setColumnCount(3);
        m_pMagazine->setHeaderLabels({LoadQString(42943), LoadQString(42944), LoadQString(42945)});
        // The widths share out the fixed 360 pixels: 90 for the stock number, 180 for the name and
        // 90 for the length.
        m_pMagazine->setColumnWidth(0, kListWidth / 4);
        m_pMagazine->setColumnWidth(1, kListWidth / 2);
        m_pMagazine->setColumnWidth(2, kListWidth / 4);
        m_pMagazine->headerItem()->setTextAlignment(0, Qt::AlignHCenter);
        m_pMagazine->headerItem()->setTextAlignment(2, Qt::AlignHCenter);
        const CUsedToolList& tools = m_sheet.UsedTools();
        for (std::size_t i = 0; i < tools.rows.size(); ++i)
            m_pMagazine->AddRow(static_cast<int>(i), tools.rows[i].stock_no, tools.rows[i].tool_name,
                                tools.rows[i].length);
        m_pMagazine->show();
        m_pSpindle->hide();
        return true;
    }
    m_pLabel->setText(LoadQString(kIdsMountInSpindle));
    m_pSpindle->setColumnCount(3);
    m_pSpindle->setHeaderLabels({LoadQString(42944), LoadQString(42945), LoadQString(42943)});
    m_pSpindle->setColumnWidth(0, kListWidth * 2 / 3);
    m_pSpindle->setColumnWidth(1, kListWidth / 3);
    // The spindle has no stock number, so the column that comes first in the magazine list is last
    // here and gets no width. Name and length take 240 and 120 pixels.
    m_pSpindle->setColumnWidth(2, 0);
    fillSpindleList();
    m_pSpindle->show();
    m_pMagazine->hide();
    return true;
}

// Shows the tool of the next process to be output. It also moves the sheet's process index, so
// calling it is more than a redraw.
void COutputWizardPP1::fillSpindleList()
{
    // Cleared before the early return, so that a run with no process left shows an empty list and
    // not the previous tool.
    m_pSpindle->clear();
    // Has to come before the index is read: with process 0 switched off and process 1 on, the
    // index becomes 1 and the tool of process 1 is listed. If all the remaining ones are off, the
    // index can reach the process count, which the next check catches.
    m_sheet.SkipDisabledProcesses();
    TAVProject* project = m_sheet.Project();
    if (project == nullptr || m_sheet.m_nProcessIndex >= project->GetProcessNumber())
        return;
    TAVProcess* process = project->GetProcess(m_sheet.m_nProcessIndex);
    m_pSpindle->AddRow(0, 0, process->GetToolName(), m_sheet.Job()->GetToolLength(process));
}

// Tells the first mounting from a later tool change. Without a tool changer the restart flag
// decides and not the index, because OnInitDialog may already have moved the index past
// switched-off processes before anything was cut.
bool COutputWizardPP1::OnSetActive()
{
    Sheet()->SetWizardButtons(CTSYPropSheet::PSWIZB_NEXT);
    const bool atc = m_sheet.Machine().HasATC();
    if (atc && m_sheet.m_nProcessIndex == 0) {
        m_picture.Show(m_nPictureA);
    } else if (!atc && !m_sheet.m_bRestart) {
        // Replaces the picture that OnInitDialog showed first, which is the one for machines with
        // a tool changer.
        m_picture.Show(m_nPictureB);
    } else {
        // A tool change: the next process's tool.
        m_pLabel->setText(LoadQString(kIdsChangeTool));
        fillSpindleList();
    }
    return true;
}

int COutputWizardPP1::OnWizardNext()
{
    const CMachineConfig& machine = m_sheet.Machine();
    // These runs have no tool-length page.
    if (!machine.HasATC() || (machine.machine_id == 14 && !m_sheet.m_bFileOnly))
        return m_sheet.IndexOf(COutputWizardPS::kOrigin);
    // Machine 14 in file-only mode also ends up here: its tool-length page has been taken out of
    // the sheet, so the page after this one is already the origin.
    return kDefaultMove;
}

// ---- Tool length ----

COutputWizardPP2::COutputWizardPP2(COutputWizardPS& sheet) : COutputWizardPage(sheet)
{
    auto* body = static_cast<QVBoxLayout*>(layout());
    body->addWidget(wrapped("取り付けたツールの工具長を計測してください。", this));
    body->addWidget(wrapped("作業のあと、[次へ]をクリックしてください。", this));
}

bool COutputWizardPP2::OnInitDialog()
{
    m_picture.Show(318);
    return true;
}

bool COutputWizardPP2::OnSetActive()
{
    Sheet()->SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    m_picture.Label()->show();
    return true;
}

// ---- Origin ----

COutputWizardPP3::COutputWizardPP3(COutputWizardPS& sheet) :
    COutputWizardPage(sheet), m_pText(wrapped("原点を設定してください。", this, kIdText))
{
    auto* body = static_cast<QVBoxLayout*>(layout());
    body->addWidget(m_pText);
    // The order is a contract with kChoiceIds and the origin choice: 0 and 1 are the centre, 2 and
    // 3 the front left corner; even numbers lie on the material surface, odd ones on the base.
    // UpdateOriginText picks its text by this.
    const char* texts[] = {"材料の中心・材料表面", "材料の中心・台座表面", "材料の左手前・材料表面",
                           "材料の左手前・台座表面"};
    for (std::size_t i = 0; i < kChoiceIds.size(); ++i) {
        auto* button = new QRadioButton(texts[i], this);
        gui::setControlId(button, kChoiceIds[i]);
        // Qt emits clicked for a user's click but not for setChecked, so OnChoice can check the
        // button again without calling itself. The index is captured by value, as the loop
        // variable is gone by then.
        connect(button, &QRadioButton::clicked, this, [this, i] { OnChoice(static_cast<std::int32_t>(i)); });
        body->addWidget(button);
        m_pChoices[i] = button;
    }
    // The two centre origins on their own colours: as a band at the button's left edge, since a
    // whole coloured row reads as a second selection beside the checked one.
    m_pChoices[0]->setStyleSheet("QRadioButton { border-left: 12px solid rgb(181, 255, 255); padding-left: 4px; }");
    m_pChoices[1]->setStyleSheet("QRadioButton { border-left: 12px solid rgb(156, 231, 231); padding-left: 4px; }");
    body->addWidget(wrapped("設定したあと、［次へ］をクリックしてください。", this, kIdNote));
}

bool COutputWizardPP3::isJewellery() const
{
    return panels::isOneOf(m_sheet.Machine().machine_id, {9, 10, 11});
}

bool COutputWizardPP3::OnInitDialog()
{
    // The default for each branch that does not set its own number, including both rotaryPicture
    // cases.
    m_sheet.m_nOriginChoice = 0;
    m_pChoices[0]->setChecked(true);
    const CMachineConfig& machine = m_sheet.Machine();
    // Shows the first `count` buttons and hides the rest: 4 offers all origins, 2 just the two at
    // the centre, 0 none where the machine dictates the origin.
    const auto showButtons = [this](int count) {
        for (std::size_t i = 0; i < m_pChoices.size(); ++i)
            m_pChoices[i]->setVisible(static_cast<int>(i) < count);
    };
    // The rotary-unit pictures: block or cylinder stock.
    const auto rotaryPicture = [this, &machine, &showButtons] {
        showButtons(0);
        // Without a document the choice keeps its initial values, and the picture follows from
        // those.
        CMillingChoice choice;
        if (m_sheet.Document() != nullptr)
            m_sheet.Document()->GetMillingChoice(choice);
        const bool block = choice.work_shape == 1;
        const bool atc14 = machine.HasATC() && machine.machine_id == 14;
        // Block stock gives 347 on machine 14 with a tool changer and 317 elsewhere; other stock
        // gives 346 and 315.
        m_picture.Show(block ? (atc14 ? 347 : 317) : (atc14 ? 346 : 315));
    };
    // OnSetActive tests the same conditions in the same order to choose the text. A case added or
    // moved here has to be changed there too, or picture and text describe different origins.
    if (isJewellery()) {
        showButtons(0);
        if (machine.IsTableId11or13()) {
            m_picture.Show(324);
            // The fixed origins are numbered 6 to 10, outside the four buttons. That is why the
            // code reading the choice checks for 0 to 3 before it indexes m_pChoices.
            m_sheet.m_nOriginChoice = 8;
        } else if (machine.IsRotaryId6or22() || machine.IsRotaryId13or26() || machine.IsRotaryId19or36()) {
            m_picture.Show(323);
            m_sheet.m_nOriginChoice = 6;
        } else if (machine.IsRotaryId7or9or23()) {
            m_picture.Show(322);
            m_sheet.m_nOriginChoice = 9;
        } else if (machine.rotation_id == 8 || machine.rotation_id == 10 || machine.rotation_id == 24) {
            m_picture.Show(326);
            m_sheet.m_nOriginChoice = 10;
        } else if (machine.IsRotaryId11or25()) {
            m_picture.Show(325);
            m_sheet.m_nOriginChoice = 7;
        } else if (machine.IsRotaryId21()) {
            rotaryPicture();
        } else {
            m_picture.Show(311);
            showButtons(2);
        }
    } else if (machine.HasRotaryUnit()) {
        rotaryPicture();
    } else {
        m_picture.Show(311);
        showButtons(4);
    }
    return true;
}

// The number indexes the buttons unchecked, so callers have to pass 0 to 3, as the four button
// connections do.
void COutputWizardPP3::OnChoice(std::int32_t choice)
{
    m_sheet.m_nOriginChoice = choice;
    m_pChoices[static_cast<std::size_t>(choice)]->setChecked(true);
}

void COutputWizardPP3::UpdateOriginText()
{
    if (!m_sheet.m_bRestart) {
        m_pText->setText(LoadQString(kIdsOriginFlat));
        return;
    }
    // Only Z is set again: the XY origin stays where it was.
    for (QRadioButton* button : m_pChoices)
        button->setEnabled(false);
    // The one origin chosen at the start stays selectable. With choice 2, the corner on the
    // material surface, that button alone is enabled and the text asks for Z on the surface; with
    // choice 3 it asks for Z on the base.
    const std::int32_t choice = m_sheet.m_nOriginChoice;
    if (choice >= 0 && choice < 4)
        m_pChoices[static_cast<std::size_t>(choice)]->setEnabled(true);
    m_pText->setText(LoadQString(choice == 0 || choice == 2 ? kIdsOriginSurfaceZ : kIdsOriginBaseZ));
}

bool COutputWizardPP3::OnSetActive()
{
    const CMachineConfig& machine = m_sheet.Machine();
    // Outside the machines of isJewellery, a tool changer gets one fixed text, whether or not the
    // run was restarted. The others get a different text once the run has been restarted.
    const auto rotaryText = [this, &machine] {
        if (!isJewellery() && machine.HasATC())
            m_pText->setText(LoadQString(kIdsOriginAtcRotary));
        else
            m_pText->setText(LoadQString(m_sheet.m_bRestart ? kIdsOriginRotaryLater : kIdsOriginRotaryFirst));
    };
    if (!isJewellery()) {
        if (machine.HasRotaryUnit())
            rotaryText();
        else
            UpdateOriginText();
    } else if (machine.IsTableId11or13()) {
        m_pText->setText(LoadQString(kIdsOriginTableClamp));
    } else if (machine.IsRotaryId6or22() || machine.IsRotaryId13or26() || machine.IsRotaryId19or36()) {
        m_pText->setText(LoadQString(kIdsOriginRotaryCentre));
    } else if (machine.IsRotaryId7or9or23()) {
        m_pText->setText(LoadQString(kIdsOriginFrame));
    } else if (machine.rotation_id == 8 || machine.rotation_id == 10 || machine.rotation_id == 24) {
        m_pText->setText(LoadQString(kIdsOriginTip));
    } else if (machine.IsRotaryId11or25()) {
        m_pText->setText(LoadQString(kIdsOriginRotaryClamp));
    } else if (machine.IsRotaryId21()) {
        rotaryText();
    } else {
        UpdateOriginText();
    }
    // Brings the buttons back in line with the shared choice on each entry; the fixed origins 6 to
    // 10 have no button to check.
    const std::int32_t choice = m_sheet.m_nOriginChoice;
    if (choice >= 0 && choice < 4)
        m_pChoices[static_cast<std::size_t>(choice)]->setChecked(true);
    // In file-only mode without a tool changer the run opens on this page, so there is nothing to
    // go back to.
    const bool firstPage = m_sheet.m_bFileOnly && !machine.HasATC();
    Sheet()->SetWizardButtons(firstPage ? CTSYPropSheet::PSWIZB_NEXT
                                        : CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    return true;
}

// The counterpart of the tool page's OnWizardNext: where the tool-length page was skipped on the
// way forward, it is skipped on the way back.
int COutputWizardPP3::OnWizardBack()
{
    const CMachineConfig& machine = m_sheet.Machine();
    if (!machine.HasATC() || machine.machine_id == 14)
        return m_sheet.IndexOf(COutputWizardPS::kTools);
    return kDefaultMove;
}

// ---- Second side ----

COutputWizardPP5::COutputWizardPP5(COutputWizardPS& sheet) :
    COutputWizardPage(sheet),
    m_pText(wrapped("一面目の切削が終了しました。\n二面目の切削の準備を行ってください。", this, kIdText))
{
    auto* body = static_cast<QVBoxLayout*>(layout());
    body->addWidget(m_pText);
    body->addWidget(wrapped("準備ができたら、［次へ］をクリックしてください。", this));
    body->addWidget(wrapped("※材料の固定や位置合わせにピンを使うときは、\n    穴をあけます。\n    "
                            "そのときは、［穴あけ］をクリックしてください。",
                            this));
    auto* drill = new QPushButton("穴あけ", this);
    gui::setControlId(drill, kIdDrill);
    body->addWidget(drill, 0, Qt::AlignRight);
    connect(drill, &QPushButton::clicked, this, &COutputWizardPP5::OnDrill);
}

void COutputWizardPP5::OnDrill()
{
    if (!cedarReady())
        return;
    // Hands over the wizard's origin choice, so the holes refer to the same origin as the cut. The
    // result is dropped: whatever the outcome, the wizard stays on this page.
    CMakeHoleOperation operation(m_sheet.Document(), this);
    (void)operation.Run(/*fromWizard=*/true, m_sheet.m_nOriginChoice);
}

bool COutputWizardPP5::OnInitDialog()
{
    m_picture.Show(312);
    return true;
}

bool COutputWizardPP5::OnSetActive()
{
    // Declines to become active, since with file output there is no stock to turn during the run.
    if (m_sheet.m_bFileOnly)
        return false;
    Sheet()->SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    // The process index already points at the process still to come, so its face is the one to
    // turn up next.
    const std::int32_t face = faceAt(m_sheet.Project(), m_sheet.m_nProcessIndex);
    m_pText->setText(LoadQString(face == 1 ? kIdsNextBottom : kIdsNextTop));
    return true;
}

bool COutputWizardPP5::cedarReady()
{
    // Other machines pass without being contacted; only a name containing "Cedar" leads to a
    // connection attempt.
    if (m_sheet.Machine().machine_name.find("Cedar") == std::string::npos)
        return true;
    const std::int32_t connected = m_sheet.Facade().Connect("");
    // Readiness is asked only after Connect has returned 0; the && skips the query when the
    // connection failed.
    return connected == 0 && m_sheet.Facade().CheckReadyForOutput();
}

int COutputWizardPP5::OnWizardNext()
{
    if (!cedarReady())
        return kStay;
    // With a rotary unit the run goes straight on to the start page. Otherwise it returns to the
    // tool page, so that tool and origin are gone through again for the turned stock.
    const COutputWizardPS::PagePosition next =
        m_sheet.Machine().HasRotaryUnit() ? COutputWizardPS::kStart : COutputWizardPS::kTools;
    (void)Sheet()->SetActivePage(m_sheet.IndexOf(next));
    // SetActivePage has already changed the page; a default move on top of it would go one page
    // too far.
    return kStay;
}

// ---- Finish ----

COutputWizardPP6::COutputWizardPP6(COutputWizardPS& sheet) :
    COutputWizardPage(sheet),
    m_pText(wrapped("切削が終わりました。\n材料を取り外し、切削くずを取り除いてください。", this, kIdText))
{
    auto* body = static_cast<QVBoxLayout*>(layout());
    body->addWidget(m_pText);
    body->addWidget(wrapped("［完了］をクリックしてください。", this));
}

bool COutputWizardPP6::OnInitDialog()
{
    m_picture.Show(316);
    return true;
}

bool COutputWizardPP6::OnSetActive()
{
    Sheet()->SetWizardButtons(CTSYPropSheet::PSWIZB_FINISH);
    if (QPushButton* cancel = Sheet()->CancelButton())
        cancel->setEnabled(false);
    // Files written for the user are no finished cut: the page says which were written.
    if (m_sheet.m_bFileOnly || m_sheet.Settings().IsFileOutput(-1)) {
        // One name per line, in the order written: files "a" and "b" give "a", a line break, then
        // "b". An empty result selects the text for nothing written.
        std::string names;
        for (const std::string& file : m_sheet.m_writtenFiles)
            names += (names.empty() ? "" : "\n") + file;
        // The names are passed as an argument and not as part of the format, so a percent sign in
        // a file name is printed as it is.
        m_pText->setText(names.empty() ? LoadQString(kIdsNothingWritten)
                                       : QString::fromStdString(
                                             platform::formatC(LoadString(kIdsFilesWritten).c_str(), names.c_str())));
        return true;
    }
    const CMachineConfig& machine = m_sheet.Machine();
    // With a tool changer or a rotary unit the text from the constructor stays.
    if (!machine.HasATC() && !machine.HasRotaryUnit())
        m_pText->setText(LoadQString(kIdsCutDone));
    return true;
}
