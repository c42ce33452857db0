// The tool page.
#include "app/panels/CDetailPP5.h"

#include "app/gui/ControlMap.h"
#include "app/gui/ReadOnlyField.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/document/CProcessBuilder.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCarvonaDoc.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kIdsSharedTool = 43058;
constexpr int kIdsThickerTool = 43097;
// Tool type codes as returned by GetToolType() and stored in m_nType. Type 2 makes the corner
// radius row meaningful, type 3 the tip width and tip angle rows.
constexpr int kToolRadius = 2;
constexpr int kToolConical = 3;

} // namespace

// The combo is the one control the user can change here. The grid below it is built from a table
// and made read-only, because its values follow from the tool chosen.
CDetailPP5::CDetailPP5(CPanelSet* owner, QWidget* parent) :
    CPanelDetail(kDialogId, owner, parent), m_pTools(new QComboBox(this))
{
    gui::setControlId(m_pTools, kIdTool);
    Body()->addWidget(new QLabel("この工程で使うツール", this));
    Body()->addWidget(m_pTools);
    auto* grid = new QGridLayout;
    struct Row {
        const char* caption;
        int labelId;
        int editId;
        const char* unit;
        int unitId;
    };
    // An id of 0 means the label is not registered as a control. The corner, tip width and tip
    // angle rows carry ids on caption, edit and unit, since showToolType() enables or greys the
    // whole row by id.
    const Row rows[] = {
        {"ツールタイプ :", 0, kIdType, "", 0},
        {"材質:", 0, kIdMaterial, "", 0},
        {"刃径[d]:", 0, kIdDiameter, "mm", kIdDiameterUnit},
        {"刃長[l]:", kIdLengthLabel, kIdLength, "mm", kIdLengthUnit},
        {"コーナー半径[r]:", kIdCornerLabel, kIdCorner, "mm", kIdCornerUnit},
        {"刃先幅[w]:", kIdTipWidthLabel, kIdTipWidth, "mm", kIdTipWidthUnit},
        {"刃先角度[a]:", kIdTipAngleLabel, kIdTipAngle, "度", kIdTipAngleUnit},
    };
    int row = 0;
    for (const Row& r : rows) {
        auto* label = new QLabel(r.caption, this);
        if (r.labelId != 0)
            gui::setControlId(label, r.labelId);
        auto* edit = new QLineEdit(this);
        gui::setControlId(edit, r.editId);
        gui::setFieldWritable(*edit, false);
        // The ten-character limit is for the numbers; type and material are free text and may be
        // longer.
        if (r.editId != kIdType && r.editId != kIdMaterial)
            edit->setMaxLength(10);
        auto* unit = new QLabel(r.unit, this);
        if (r.unitId != 0)
            gui::setControlId(unit, r.unitId);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
        ++row;
    }
    Body()->addLayout(grid);
    FixSize();
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex() or
    // addItem(). Filling the list in OnSetActive() therefore neither reloads the fields nor
    // enables Apply.
    connect(m_pTools, &QComboBox::activated, this, [this] {
        showSelectedTool();
        EnableApply(true);
    });
}

bool CDetailPP5::OnInitDialog()
{
    return CPanelDetail::OnInitDialog();
}

void CDetailPP5::UpdateUnitLabels()
{
    // Only length units follow the user's setting; the degree label of the tip angle stays as it
    // was built.
    const QString unit = QString::fromStdString(UserLengthFormat().unitText());
    for (int id : {kIdDiameterUnit, kIdLengthUnit, kIdCornerUnit, kIdTipWidthUnit})
        gui::control<QLabel>(this, id)->setText(unit);
}

// Fills the list with the tools offered for this process. False means an empty list: no file, no
// milling environment, no database or a cut mode not handled below. True does not promise any
// entry, as the database's own result is dropped. Callers index the list by combo row, so it must
// come out in the order used when the combo was filled.
bool CDetailPP5::buildToolList(const TAVProcess& process, std::vector<TAVdbToolInfo>& list) const
{
    list.clear();
    const CCarvonaDoc* document = GetDocument();
    const TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    const TAVMillingEnv* env = file != nullptr ? file->GetMilling() : nullptr;
    const CTAVdbCuttingDB* db = panels::conditionDatabase();
    if (env == nullptr || db == nullptr)
        return false;
    const double maxDiameter = panels::configuredMachineCopy().GetToolLimit();
    // Roughing and finishing share one query; drilling has its own, with the same material and
    // diameter limit.
    switch (process.GetCutMode()) {
    case TAVProcess::CUTMODE_ROUGH:
    case TAVProcess::CUTMODE_FINISH:
        (void)db->EnableToolList(env->GetCuttingMaterial(), list, maxDiameter);
        return true;
    case TAVProcess::CUTMODE_DRILL:
        (void)db->EnableToolDrillList(env->GetCuttingMaterial(), list, maxDiameter);
        return true;
    }
    return false;
}

// Shows the type's text and enables the rows that apply to it: type 2 gives the corner row, type 3
// both tip rows, any other type neither. A type without a text leaves the rows untouched.
void CDetailPP5::showToolType(int type)
{
    std::string text;
    if (!GetToolTypeText(type, text))
        return;
    gui::control<QLineEdit>(this, kIdType)->setText(QString::fromStdString(text));
    const bool corner = type == kToolRadius;
    const bool conical = type == kToolConical;
    for (int id : {kIdCornerLabel, kIdCorner, kIdCornerUnit})
        gui::control<QWidget>(this, id)->setEnabled(corner);
    for (int id : {kIdTipWidthLabel, kIdTipWidth, kIdTipWidthUnit, kIdTipAngleLabel, kIdTipAngle, kIdTipAngleUnit})
        gui::control<QWidget>(this, id)->setEnabled(conical);
}

// Five neighbouring parameters are doubles, so swapped arguments compile without complaint; the
// order is diameter, corner, tip width, tip angle, length.
void CDetailPP5::showValues(const std::string& material, double diameter, double corner, double tipWidth,
                            double tipAngle, double length, int type)
{
    gui::control<QLineEdit>(this, kIdMaterial)->setText(QString::fromStdString(material));
    SetEditLength(kIdDiameter, &diameter);
    SetEditLength(kIdLength, &length);
    SetEditLength(kIdTipWidth, &tipWidth);
    SetEditAngle(kIdTipAngle, &tipAngle);
    // Other tool types show a corner radius of 0 whatever is passed: 1.5 with type 3 appears as 0,
    // with type 2 as 1.5.
    const double shownCorner = type == kToolRadius ? corner : 0.0;
    SetEditLength(kIdCorner, &shownCorner);
}

// Previews the chosen tool from the database values without touching the process; storing is left
// to saveToolToProcess().
void CDetailPP5::showSelectedTool()
{
    const TAVProcess* process = ShownProcess();
    std::vector<TAVdbToolInfo> list;
    const int selected = m_pTools->currentIndex();
    // The order of these tests matters: the process must be known before it is dereferenced, and
    // buildToolList() must have filled the list before its size is compared with the row.
    if (process == nullptr || !buildToolList(*process, list) || selected < 0 ||
        selected >= static_cast<int>(list.size()))
        return;
    const TAVdbToolInfo& tool = list[static_cast<std::size_t>(selected)];
    std::string material;
    (void)GetToolMaterialText(tool.m_nMaterial, material);
    showValues(material, tool.m_lfDiameter, tool.m_lfTipRadius, tool.m_lfTipWidth, tool.m_lfTipAngle,
               tool.m_lfBladeLength, tool.m_nType);
    showToolType(tool.m_nType);
}

bool CDetailPP5::OnSetActive()
{
    TAVProcess* process = ShownProcess();
    if (process != nullptr) {
        // Taken before LoadFromProcess(), which may itself swap the tool, so that warnIfThicker()
        // can still compare with the diameter found on entering the page.
        m_dPreviousDiameter = process->GetToolDia();
        UpdateUnitLabels();
        std::vector<TAVdbToolInfo> list;
        (void)buildToolList(*process, list);
        m_pTools->clear();
        // One item per list entry in the same order is what lets the combo's row number address a
        // freshly built list later on.
        for (const TAVdbToolInfo& tool : list)
            m_pTools->addItem(QString::fromStdString(tool.m_strName));
        (void)LoadFromProcess();
    }
    // Filling the page is no edit by the user, so Apply starts disabled even if a replacement tool
    // was just stored.
    EnableApply(false);
    return CPanelDetail::OnSetActive();
}

// Shows the process's own values first, then looks for its tool in the combo. This can also write
// to the process, when its tool is no longer offered and another one replaces it.
bool CDetailPP5::LoadFromProcess()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    showValues(process->GetToolMaterial(), process->GetToolDia(), process->GetCornerR(), process->GetToolTipWidth(),
               process->GetToolTipAngle(), process->GetToolTipLength(), process->GetToolType());
    // The tool is recognised by its exact name, not by its id. With two equal names the first row
    // is taken.
    const int found = m_pTools->findText(QString::fromStdString(process->GetToolName()), Qt::MatchExactly);
    if (found >= 0) {
        m_pTools->setCurrentIndex(found);
        showToolType(process->GetToolType());
    } else if (m_pTools->count() > 0) {
        // A tool the database no longer offers: the first offered one takes its place.
        m_pTools->setCurrentIndex(0);
        showSelectedTool();
        // The conditions are looked up only if the tool was really stored; the user can refuse the
        // exchange inside saveToolToProcess().
        if (saveToolToProcess(process))
            applyDbConditions(process);
    } else {
        // Nothing offered: the process keeps its own tool, shown as it is.
        m_pTools->setCurrentIndex(-1);
        showToolType(process->GetToolType());
    }
    return true;
}

// Stores the selected tool in the process and, when the magazine is full, in the processes sharing
// the old tool. Each false return comes before the first giveTool() call, so after a refusal none
// of them has received the new tool.
bool CDetailPP5::saveToolToProcess(TAVProcess* process)
{
    std::vector<TAVdbToolInfo> list;
    const int selected = m_pTools->currentIndex();
    if (!buildToolList(*process, list) || selected < 0 || selected >= static_cast<int>(list.size()))
        return false;
    TAVdbToolInfo tool = list[static_cast<std::size_t>(selected)];
    tool.m_strName = m_pTools->currentText().toStdString();
    std::string material;
    (void)GetToolMaterialText(tool.m_nMaterial, material);
    // An existing path was calculated for the old tool, so it is dropped before the new tool goes
    // in.
    const auto giveTool = [&](TAVProcess* target) {
        if (target->GetCLPath() != nullptr)
            target->ClearCLPath();
        target->SetToolInfo(tool);
        target->SetToolMaterial(material);
    };

    CCarvonaDoc* document = GetDocument();
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    const CMachineConfig machine = panels::configuredMachineCopy();
    std::vector<platform::Guid> used;
    const std::int32_t distinct = project != nullptr ? project->GetToolNumberInAllProcess(used) : 0;
    const bool alreadyUsed = std::find(used.begin(), used.end(), tool.m_uuid) != used.end();
    // With 4 slots, 4 distinct tools in use and a fifth chosen, changing one process alone could
    // leave 5 tools in the job. A tool already in use, a free slot or a machine without a changer
    // needs no such exchange.
    if (project != nullptr && machine.HasATC() && distinct >= machine.atc_stock && !alreadyUsed) {
        // The magazine is full: the new tool must take the old one's slot in every process.
        std::vector<TAVProcess*> sharers;
        for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
            TAVProcess* other = project->GetProcess(i);
            // Sharers are found by the old tool's id, so they must be collected before giveTool()
            // changes the shown process. Without sharers the old tool simply drops out and the
            // number of tools does not grow.
            if (other != nullptr && other != process && other->GetToolID() == process->GetToolID())
                sharers.push_back(other);
        }
        if (!sharers.empty()) {
            if (BusyMessageBox(kIdsSharedTool, gui::MB_YESNO | gui::MB_ICONQUESTION) != gui::IDYES)
                return false;
            const auto withPath =
                std::find_if(sharers.begin(), sharers.end(), [](TAVProcess* p) { return p->GetCLPath() != nullptr; });
            // One question covers the whole group. It names the shown process if that has a path,
            // otherwise the first sharer with one.
            if (process->GetCLPath() != nullptr || withPath != sharers.end()) {
                TAVProcess* asked = process->GetCLPath() != nullptr ? process : *withPath;
                if (document->ConfirmClearPaths(asked, false) == gui::IDNO)
                    return false;
            }
            const int kind = kTreeKindTool;
            for (TAVProcess* other : sharers) {
                giveTool(other);
                applyDbConditions(other);
                if (Owner() != nullptr)
                    Owner()->RefreshSubItem(other, &kind);
            }
        }
    }
    // The shown process gets its tool here in both cases. Its cutting conditions are left to the
    // caller, while the sharers received theirs in the loop above.
    giveTool(process);
    return true;
}

void CDetailPP5::applyDbConditions(TAVProcess* process)
{
    // Without a condition for the tool and material the process keeps its values.
    (void)CProcessBuilder(GetDocument()).ApplyDbCondition(process);
}

void CDetailPP5::warnIfThicker(const TAVProcess* process)
{
    const int mode = process->GetCutMode();
    if ((mode == 0 || mode == 1) && m_dPreviousDiameter < process->GetToolDia())
        (void)BusyMessageBox(kIdsThickerTool, gui::MB_OK);
}

bool CDetailPP5::OnApply()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    // After a refusal the page is reloaded from the process, so the fields do not go on showing a
    // tool that was not stored.
    if (!saveToolToProcess(process)) {
        (void)LoadFromProcess();
        m_bModified = false;
        EnableApply(false);
        return false;
    }
    applyDbConditions(process);
    m_bModified = false;
    EnableApply(false);
    // The message comes after storing and offers OK alone; it informs and cannot cancel the
    // change.
    warnIfThicker(process);
    return CPanelDetail::OnApply();
}

// Does the storing for the route that does not go through OnApply(); the thickness warning for it
// sits in OnLeaveWritten().
void CDetailPP5::WriteToProcess(TAVProcess* process)
{
    (void)saveToolToProcess(process);
    applyDbConditions(process);
}

void CDetailPP5::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (process == nullptr)
        return;
    const std::string name = process->GetToolName();
    // A change means that a row is selected and its name differs from the process's tool name. A
    // process with an empty tool name never counts as changed.
    m_bModified = m_pTools->currentIndex() >= 0 && m_pTools->currentText().toStdString() != name && !name.empty();
}
