// The process tree.
#include "app/panels/CMainPP3DTreeCtrl.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CMainPP3D.h"
#include "app/panels/CPanelDetail.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/CPanelSetDetail.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVTriModel.h"
#include "core/model/TAVWorkModel.h"
#include "platform/CNumber.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIdsDeleteProcess = 42928;
constexpr int kIdsNameInUse = 42859;
constexpr int kIdsInvalidName = 43090;
// Tolerance in degrees below which RotateModelToProcess takes two processes' cutting angles as
// equal and keeps the model as drawn; 90 and 90.00000001 count as the same angle.
constexpr double kSameAngleDeg = 1e-7;
// Size of one image. A row's icon holds two side by side, a state image and an item image, so it
// measures 32 x 14 pixels; iconSize and applyLooks both build on that.
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 14;

/// Renames through the tree's own hooks: the edit starts only where the tree allows it, and its
/// end goes to the tree, which sets the label itself (the editor never writes the item).
class LabelEditDelegate final : public QStyledItemDelegate {
public:
    // The tree is also the QObject parent, so the delegate is destroyed along with it and m_pTree
    // needs no null check.
    explicit LabelEditDelegate(CMainPP3DTreeCtrl* tree) : QStyledItemDelegate(tree), m_pTree(tree) { }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QTreeWidgetItem* item = itemOf(index);
        // This call does more than ask: OnBeginLabelEdit makes the item's node current and, for a
        // process item, marks an edit as running. Returning no editor is how Qt is told that the
        // row can't be edited.
        if (item == nullptr || !m_pTree->OnBeginLabelEdit(item))
            return nullptr;
        auto* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A cancelled edit (Escape, focus lost without commit) ends with no text.
        connect(this, &QAbstractItemDelegate::closeEditor, editor,
                [this, editor, item](QWidget* closed, QAbstractItemDelegate::EndEditHint hint) {
                    // RevertModelCache is the hint Qt gives when an edit is abandoned. The
                    // IsEditingLabel test keeps an edit that has already ended from being ended a
                    // second time.
                    if (closed == editor && hint == QAbstractItemDelegate::RevertModelCache &&
                        m_pTree->IsEditingLabel())
                        m_pTree->OnEndLabelEdit(item, nullptr);
                });
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        (void)model;
        // Without a line edit the text stays empty, and OnEndLabelEdit takes empty text as "keep
        // the old name".
        auto* line = qobject_cast<QLineEdit*>(editor);
        const QString text = line != nullptr ? line->text() : QString();
        // Nothing is written to the model here. The row's text changes only when OnEndLabelEdit
        // accepts the name and applyLooks reads it back from the process, so a refused name never
        // gets into the item through the editor.
        m_pTree->OnEndLabelEdit(itemOf(index), &text);
    }

private:
    [[nodiscard]] QTreeWidgetItem* itemOf(const QModelIndex& index) const { return m_pTree->itemFromIndex(index); }
    CMainPP3DTreeCtrl* m_pTree;
};

/// Our own images, drawn once: item images 0..22 and state images 2..4.
QPixmap itemImage(int index)
{
    QPixmap image(kImageWidth, kImageHeight);
    // A new QPixmap has undefined content, so it must be filled before anything is painted on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    static const QColor colours[] = {
        Qt::gray,   Qt::darkGreen,        Qt::blue,       Qt::darkBlue,        Qt::darkCyan,    Qt::cyan,
        Qt::black,  QColor(160, 100, 40), Qt::darkYellow, QColor(230, 160, 0), Qt::darkMagenta, Qt::magenta,
        Qt::darkRed};
    // There are 13 colours for 23 images, so the index wraps: image 22 takes colour 22 % 13 = 9,
    // the same orange as image 9. The number drawn on top tells such pairs apart.
    const QColor colour = colours[static_cast<std::size_t>(index) % std::size(colours)];
    painter.setPen(colour.darker());
    painter.setBrush(colour);
    painter.drawRoundedRect(QRect(1, 1, kImageWidth - 3, kImageHeight - 3), 2, 2);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, kImageWidth - 1, kImageHeight - 1), Qt::AlignCenter, QString::number(index));
    return image;
}

QPixmap stateImage(int index)
{
    QPixmap image(kImageWidth, kImageHeight);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The index is the cut mode plus 2, as applyLooks computes it: mode 0 is red, mode 1 blue,
    // mode 2 grey.
    const QColor colour = index == 2 ? QColor(200, 60, 40) : index == 3 ? QColor(40, 120, 200) : QColor(90, 90, 90);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(3, 2, 10, 10));
    return image;
}

// Any 4-axis mode other than 0 counts as rotary. Such a process has no cut-face item and uses
// other pages for its range and its path; see insertProcess and PageKeyOf.
bool isRotary(const TAVProcess& process)
{
    return process.Get4AxisMode() != 0;
}

/// The depth setting of the current region (of the current hole for drilling); 0 when the
/// current index names none, as in a job saved with a stale index.
int depthSetting(const TAVProcess& p)
{
    // Cut mode 2 is drilling. The range test comes before the lookup, so an index of -1 or one
    // equal to the count gives 0 and is never passed on.
    if (p.GetCutMode() == 2) {
        const std::int32_t hole = p.GetCurrentHoleIndex();
        return hole >= 0 && hole < p.GetHoleCount() ? static_cast<int>(p.GetHoleCutDepth(hole)) : 0;
    }
    const std::int32_t region = p.GetCurrentRegionIdx();
    return region >= 0 && region < p.GetRegionCount() ? static_cast<int>(p.GetCutDepth(region)) : 0;
}

} // namespace

CMainPP3DTreeCtrl::CMainPP3DTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    gui::setControlId(this, kId);
    setHeaderHidden(true);
    setColumnCount(1);
    // Must match the double-width pixmap made in applyLooks; with a smaller size Qt would shrink
    // both images to fit.
    setIconSize(QSize(2 * kImageWidth, kImageHeight));
    setUniformRowHeights(true);
    // Both triggers end in LabelEditDelegate::createEditor, where the tree can still refuse the
    // edit.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new LabelEditDelegate(this));
    // Two filters are needed because a scroll area gets its mouse events through the viewport,
    // while key presses arrive at the tree itself. eventFilter tells them apart by the watched
    // object.
    installEventFilter(this);
    viewport()->installEventFilter(this);
    connect(this, &QTreeWidget::currentItemChanged, this, &CMainPP3DTreeCtrl::onCurrentItemChanged);
}

CMainPP3DTreeCtrl::~CMainPP3DTreeCtrl()
{
    // The items go with the base class: no selection handling for them.
    m_bUpdating = true;
    // Deleting the items can still change the current item, and the handler would then follow node
    // pointers in the middle of destruction. Cutting the tree's own connection, with the flag
    // above, keeps it from running.
    disconnect(this, nullptr, this, nullptr);
}

void CMainPP3DTreeCtrl::SetOwners(CCarvonaDoc* document, CPanelSet* set, CMainPP3D* page)
{
    m_pDocument = document;
    m_pOwnerSet = set;
    m_pOwnerPage = page;
}

void CMainPP3DTreeCtrl::InitImages()
{
    setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(kItemHeight));
}

TAVFile* CMainPP3DTreeCtrl::job() const
{
    return m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
}

// ---- Labels and images ----

std::string CMainPP3DTreeCtrl::LabelOf(const ProcessTreeNode& node)
{
    // The process is dereferenced unchecked here, in ImageOf and in PageKeyOf, so a node must have
    // one before it is passed in; applyLooks tests this first.
    const TAVProcess& p = *node.process;
    switch (node.kind) {
    case ProcessTreeNode::kProcess:
        return p.GetProcessName();
    case ProcessTreeNode::kCutFace:
        switch (p.GetCutFace()) {
        case 0:
            return LoadString(42865);
        case 1:
            return LoadString(42868);
        case 2:
            return LoadString(42866);
        case 3:
            return LoadString(42867);
        case 4:
            // Face 4 is a free angle, so the label shows the angle itself, padded to five
            // characters: 45 gives "45.00deg" and 7.5 gives " 7.50deg".
            return platform::formatC("%5.2lfdeg", p.GetCutAngle());
        default:
            return "CUT SURF";
        }
    case ProcessTreeNode::kFrame:
        return LoadString(42863);
    case ProcessTreeNode::kCutRange:
        if (p.GetCutRange() == 0)
            return LoadString(42860);
        if (isRotary(p))
            return LoadString(42861);
        // The index counts from 0 and the label from 1, so region 0 of 3 reads "[ 1/ 3]". The
        // rotary case above returns early and shows no counter.
        return platform::formatC("%s[ %d/ %d]", LoadString(42861).c_str(), p.GetCurrentRegionIdx() + 1,
                                 p.GetRegionCount());
    case ProcessTreeNode::kDepth: {
        const int depth = depthSetting(p);
        // Settings 1 and 2 share one label, just as they share image 11 in ImageOf; the two tests
        // have to stay in step.
        return LoadString(depth == 1 || depth == 2 ? 42906 : 42864);
    }
    case ProcessTreeNode::kTool: {
        static const char* const names[] = {"Flat", "Ball", "Radius", "Conical", "Drill"};
        const int type = p.GetToolType();
        return type >= 0 && type < 5 ? names[type] : "";
    }
    case ProcessTreeNode::kPathType:
        // Method 3 splits on its scan angle: at 0 it reads the same as method 2, at any other
        // angle it has its own label. ImageOf makes the same split with images 18 and 20.
        switch (static_cast<int>(p.GetCutMethod())) {
        case 0:
            return LoadString(42873);
        case 1:
            return LoadString(42872);
        case 2:
            return LoadString(42870);
        case 3:
            return LoadString(p.GetScanAngle() == 0 ? 42870 : 42871);
        default:
            return "";
        }
    case ProcessTreeNode::kCondition:
    case ProcessTreeNode::kHoleCondition:
        return LoadString(42862);
    case ProcessTreeNode::kHoles:
        // With no current hole (index -1) and four holes this reads "[ 0/ 4]".
        return platform::formatC("%s[ %d/ %d]", LoadString(141).c_str(), p.GetCurrentHoleIndex() + 1, p.GetHoleCount());
    default:
        return "";
    }
}

int CMainPP3DTreeCtrl::ImageOf(const ProcessTreeNode& node)
{
    const TAVProcess& p = *node.process;
    switch (node.kind) {
    case ProcessTreeNode::kProcess:
        // The image shows whether the process is switched to output, so the process row has to be
        // refreshed after that flag changes.
        return p.GetOutPutFlag() ? 1 : 0;
    case ProcessTreeNode::kCutFace: {
        const int face = p.GetCutFace();
        // Faces 0 to 3 map to images 2 to 5. Any other value, the free angle 4 included, uses
        // image 2.
        return face >= 0 && face <= 3 ? 2 + face : 2;
    }
    case ProcessTreeNode::kFrame:
        return 7;
    case ProcessTreeNode::kCutRange:
        return p.GetCutRange() == 0 ? 8 : 9;
    case ProcessTreeNode::kDepth: {
        const int depth = depthSetting(p);
        return depth == 1 || depth == 2 ? 11 : 10;
    }
    case ProcessTreeNode::kTool: {
        // Indexed by tool type, and not in rising order: type 2 takes image 16 and type 3 image
        // 15, so the table can't be replaced by 13 + type.
        static const int images[] = {13, 14, 16, 15, 17};
        const int type = p.GetToolType();
        return type >= 0 && type < 5 ? images[type] : 13;
    }
    case ProcessTreeNode::kPathType:
        if (p.GetCutMethod() == 0 || p.GetCutMethod() == 1)
            return 19;
        if (p.GetCutMethod() == 3 && p.GetScanAngle() != 0)
            return 20;
        return 18;
    case ProcessTreeNode::kCondition:
    case ProcessTreeNode::kHoleCondition:
        return 22;
    case ProcessTreeNode::kHoles:
        return 12;
    default:
        return 0;
    }
}

// Gives the key that onCurrentItemChanged hands to the detail set's SetActive. An empty key means
// there is no page for the node: the page already shown then stays, and it isn't asked to let go.
std::string CMainPP3DTreeCtrl::PageKeyOf(const ProcessTreeNode& node)
{
    const TAVProcess& p = *node.process;
    switch (node.kind) {
    case ProcessTreeNode::kProcess:
        return "Mode";
    case ProcessTreeNode::kCutFace:
        return "CutFace";
    case ProcessTreeNode::kFrame:
        return "Frame";
    case ProcessTreeNode::kCutRange:
        return isRotary(p) ? "CutPartR" : "CutPart";
    case ProcessTreeNode::kDepth:
        return "CutHight";
    case ProcessTreeNode::kTool:
        return "Tool";
    case ProcessTreeNode::kPathType:
        // Only modes 0 and 1 get a path item in insertProcess. The test covers a process whose
        // mode has changed since its node was made.
        if (p.GetCutMode() != 0 && p.GetCutMode() != 1)
            return "";
        // Rotary wins over the mode: a rotary process opens "Round" whether its mode is 0 or 1.
        if (isRotary(p))
            return "Round";
        return p.GetCutMode() == 0 ? "Rough" : "Finish";
    case ProcessTreeNode::kCondition:
        return "Condition";
    case ProcessTreeNode::kHoles:
        return "CutPosition";
    case ProcessTreeNode::kHoleCondition:
        return "ConditionHole";
    default:
        return "";
    }
}

// Brings one row in line with its process: text, image numbers and icon. A node keeps existing
// without an item between clearItems and the next build, so having no item is a normal case and is
// skipped.
void CMainPP3DTreeCtrl::applyLooks(ProcessTreeNode& node)
{
    if (node.item == nullptr || node.process == nullptr)
        return;
    const int image = ImageOf(node);
    node.item->setText(0, QString::fromStdString(LabelOf(node)));
    node.item->setData(0, kImageRole, image);
    // The left half is for the state image and the right half for the item image. Rows other than
    // process rows leave the left half transparent, which keeps the item images in one column.
    QPixmap icon(2 * kImageWidth, kImageHeight);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    if (node.kind == ProcessTreeNode::kProcess) {
        // The clamp keeps an unexpected mode within the three state images: mode 1 gives state 3,
        // mode 7 gives 4.
        const int state = 2 + std::clamp<int>(node.process->GetCutMode(), 0, 2);
        node.item->setData(0, kStateImageRole, state);
        painter.drawPixmap(0, 0, stateImage(state));
    }
    painter.drawPixmap(kImageWidth, 0, itemImage(image));
    // The painter has to let go of the pixmap before the icon takes its copy.
    painter.end();
    node.item->setIcon(0, QIcon(icon));
}

// ---- Building ----

QTreeWidgetItem* CMainPP3DTreeCtrl::addItem(QTreeWidgetItem* parent, TAVProcess* process, int kind,
                                            std::vector<ProcessTreeNode*>& made)
{
    // Nodes outlive their items. A rebuild makes new items but finds the old node again by process
    // and kind, so the current node and its expandCode survive.
    ProcessTreeNode* node = FindNode(process, &kind);
    if (node == nullptr) {
        // A process being built for the first time isn't in m_Groups yet, so FindNode can't see
        // its new nodes; they are looked up here.
        for (ProcessTreeNode* fresh : made) {
            if (fresh->kind == kind)
                node = fresh;
        }
    }
    if (node == nullptr) {
        // Each node is allocated on its own, so its address holds when the vector grows. Items,
        // groups, m_pCurrentNode and the owner set all keep that raw address.
        m_Nodes.push_back(std::make_unique<ProcessTreeNode>());
        node = m_Nodes.back().get();
        node->kind = kind;
        node->process = process;
        made.push_back(node);
    }
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    // The item carries the node's address as a plain integer, and the selection and rename
    // handlers cast it back unchecked. A node may therefore be freed only after its item is gone.
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind == ProcessTreeNode::kProcess)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    node->item = item;
    applyLooks(*node);
    return item;
}

// Builds the rows of one process. In modes 0 and 1 the frame item hangs below the cut face, or
// directly below the process when it is rotary and has no face item. Mode 2 gets a flat list with
// holes in place of range and path. Any other mode gets just the process row. The process row has
// to be added first, because FindProcessNode takes the first node of a group.
void CMainPP3DTreeCtrl::insertProcess(TAVProcess* process)
{
    std::vector<ProcessTreeNode*> made;
    QTreeWidgetItem* top = addItem(nullptr, process, ProcessTreeNode::kProcess, made);
    const int mode = process->GetCutMode();
    if (mode == 0 || mode == 1) {
        if (!isRotary(*process)) {
            QTreeWidgetItem* face = addItem(top, process, ProcessTreeNode::kCutFace, made);
            addItem(face, process, ProcessTreeNode::kFrame, made);
        } else {
            addItem(top, process, ProcessTreeNode::kFrame, made);
        }
        for (const int kind : {ProcessTreeNode::kCutRange, ProcessTreeNode::kDepth, ProcessTreeNode::kTool,
                               ProcessTreeNode::kPathType, ProcessTreeNode::kCondition})
            addItem(top, process, kind, made);
    } else if (mode == 2) {
        for (const int kind : {ProcessTreeNode::kCutFace, ProcessTreeNode::kHoles, ProcessTreeNode::kDepth,
                               ProcessTreeNode::kTool, ProcessTreeNode::kHoleCondition})
            addItem(top, process, kind, made);
    }
    // Only newly made nodes are listed, so a plain rebuild adds no group. If the cut mode has
    // changed, the kinds that are new to the process go into a further group; FindProcessNode
    // still answers from the earlier one, which starts with the process node.
    if (!made.empty())
        m_Groups.push_back(ProcessNodeGroup{process, made});
}

// Deletes the rows but keeps the nodes. Their item pointers are reset because clear() has
// destroyed what they point to. The flag is put back to its earlier value, not to false, since
// RebuildTree calls this with it already set.
void CMainPP3DTreeCtrl::clearItems()
{
    const bool updating = m_bUpdating;
    m_bUpdating = true;
    clear();
    for (auto& node : m_Nodes)
        node->item = nullptr;
    m_bUpdating = updating;
}

// Unlike clearItems this forgets the nodes too, along with how rows were expanded. The items go
// first because they carry node addresses, and the owner set must drop its two pointers as well,
// since they would otherwise name freed nodes.
void CMainPP3DTreeCtrl::ClearTree()
{
    clearItems();
    m_Groups.clear();
    m_Nodes.clear();
    m_pCurrentNode = nullptr;
    if (m_pOwnerSet != nullptr) {
        m_pOwnerSet->SetCurrentItem(nullptr);
        m_pOwnerSet->SetCurrentSubItem(nullptr);
    }
}

void CMainPP3DTreeCtrl::dropGroupsOfGoneProcesses(const TAVProject& project)
{
    // A process deleted behind the tree's back (its address may even come back for a new one)
    // keeps no node: its nodes would count as groups and could be matched again.
    const auto inProject = [&](const TAVProcess* process) {
        for (std::int32_t i = 0; i < project.GetProcessNumber(); ++i) {
            if (project.GetProcess(i) == process)
                return true;
        }
        return false;
    };
    std::vector<ProcessTreeNode*> gone;
    std::erase_if(m_Groups, [&](const ProcessNodeGroup& group) {
        if (inProject(group.process))
            return false;
        gone.insert(gone.end(), group.nodes.begin(), group.nodes.end());
        return true;
    });
    if (gone.empty())
        return;
    // Takes an untyped pointer so that the owner set's items can be tested as well. A null pointer
    // is never in the list, so an empty selection isn't touched.
    const auto isGone = [&](const void* node) { return std::find(gone.begin(), gone.end(), node) != gone.end(); };
    if (isGone(m_pCurrentNode))
        m_pCurrentNode = nullptr;
    if (m_pOwnerSet != nullptr) {
        if (isGone(m_pOwnerSet->GetCurrentItem()))
            m_pOwnerSet->SetCurrentItem(nullptr);
        if (isGone(m_pOwnerSet->GetCurrentSubItem()))
            m_pOwnerSet->SetCurrentSubItem(nullptr);
    }
    // The nodes are freed last, once the groups, the current node and the owner set have let go of
    // them. The test compares addresses only, so it doesn't matter that some nodes are already
    // destroyed while the vector is being swept.
    std::erase_if(m_Nodes, [&](const std::unique_ptr<ProcessTreeNode>& node) { return isGone(node.get()); });
}

// Makes the rows anew in the project's process order and selects the same node again if it still
// has a row, otherwise the first process. With no project or no process it returns at once and
// leaves rows and nodes untouched, so a caller that empties the project has to remove the rows
// itself.
void CMainPP3DTreeCtrl::RebuildTree()
{
    TAVFile* file = job();
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    if (project == nullptr || project->GetProcessNumber() < 1)
        return;
    dropGroupsOfGoneProcesses(*project);
    // Read after the groups of gone processes are dropped, so it is either null or a node that
    // still exists.
    ProcessTreeNode* remembered = m_pCurrentNode;
    m_bUpdating = true;
    clearItems();
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        if (TAVProcess* process = project->GetProcess(i))
            insertProcess(process);
    }
    // Process and cut-face items open or close by how they were last selected.
    for (const ProcessNodeGroup& group : m_Groups) {
        for (ProcessTreeNode* node : group.nodes) {
            if (node->item == nullptr ||
                (node->kind != ProcessTreeNode::kProcess && node->kind != ProcessTreeNode::kCutFace))
                continue;
            // expandCode is the cause of the node's last selection, stored by
            // onCurrentItemChanged. New rows start collapsed, so with any other code the row
            // simply stays closed.
            if (node->expandCode == 1)
                node->item->setExpanded(false);
            else if (node->expandCode == 2)
                node->item->setExpanded(true);
        }
    }
    // The selection below is a notified one: the page of the item shows, and a page whose
    // item is selected again lets go without asking.
    m_bUpdating = false;
    m_pCurrentNode = remembered;
    bool kept = false;
    for (const ProcessNodeGroup& group : m_Groups) {
        // A remembered node can exist and yet have no row, for instance a path node whose process
        // has become a drilling one. It then counts as lost and the first process is selected. The
        // pointer is followed only after it was found in a group, so null never gets that far.
        if (std::find(group.nodes.begin(), group.nodes.end(), remembered) != group.nodes.end())
            kept = remembered->item != nullptr;
    }
    if (kept) {
        if (m_pOwnerSet != nullptr)
            m_pOwnerSet->SetCurrentItem(remembered);
        setCurrentItem(remembered->item);
    } else if (!m_Groups.empty() && !m_Groups.front().nodes.empty()) {
        // The node is made current before the row is selected, so the handler sees the same node
        // as left and entered and RotateModelToProcess does nothing. A caller that needs the model
        // turned does it afterwards, as DeleteCurrentProcess does.
        m_pCurrentNode = m_Groups.front().nodes.front();
        if (m_pOwnerSet != nullptr)
            m_pOwnerSet->SetCurrentItem(m_pCurrentNode);
        setCurrentItem(m_pCurrentNode->item);
    } else {
        m_pCurrentNode = nullptr;
    }
}

// Moves the highlight without the handler's page change and drawing. A null node clears the
// current row.
void CMainPP3DTreeCtrl::selectNodeQuietly(ProcessTreeNode* node)
{
    const bool updating = m_bUpdating;
    m_bUpdating = true;
    setCurrentItem(node != nullptr ? node->item : nullptr);
    m_bUpdating = updating;
}

// Works only on rows that exist: a process just added needs RebuildTree first, otherwise the call
// has no effect.
void CMainPP3DTreeCtrl::SelectProcess(TAVProcess* process)
{
    ProcessTreeNode* node = FindProcessNode(process);
    if (node == nullptr || node->item == nullptr)
        return;
    m_pCurrentNode = node;
    setCurrentItem(node->item);
    // Qt sends no notice when the row was current already, so the owner set is told here as well.
    if (m_pOwnerSet != nullptr)
        m_pOwnerSet->SetCurrentItem(node);
}

void CMainPP3DTreeCtrl::UpdateItem(ProcessTreeNode* node, bool withProcessItem)
{
    if (node == nullptr)
        return;
    // With withProcessItem the process's own row is redrawn too, for a setting such as the cut
    // mode that also shows in its state image.
    applyLooks(*node);
    if (withProcessItem) {
        if (ProcessTreeNode* own = FindProcessNode(node->process))
            applyLooks(*own);
    }
}

void CMainPP3DTreeCtrl::UpdateCurrentItem(bool withProcessItem)
{
    UpdateItem(m_pCurrentNode, withProcessItem);
}

// Relies on insertProcess adding the process node first, so the front of the group is the process
// row.
ProcessTreeNode* CMainPP3DTreeCtrl::FindProcessNode(TAVProcess* process) const
{
    for (const ProcessNodeGroup& group : m_Groups) {
        if (group.process == process && !group.nodes.empty())
            return group.nodes.front();
    }
    return nullptr;
}

ProcessTreeNode* CMainPP3DTreeCtrl::FindNode(TAVProcess* process, const int* kind) const
{
    for (const ProcessNodeGroup& group : m_Groups) {
        for (ProcessTreeNode* node : group.nodes) {
            if (node->process == process && node->kind == *kind)
                return node;
        }
    }
    return nullptr;
}

// ---- Selection ----

bool CMainPP3DTreeCtrl::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (watched == viewport())
            m_nPendingCause = kByMouse;
        break;
    case QEvent::KeyPress:
        if (watched == this)
            m_nPendingCause = kByKeyboard;
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        m_nPendingCause = kByProgram;
        break;
    default:
        break;
    }
    return QTreeWidget::eventFilter(watched, event);
}

void CMainPP3DTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    // While a name is edited the editor has the keys; a key reaching the tree then ends nothing.
    if (m_bLabelEdit) {
        event->ignore();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CMainPP3DTreeCtrl::focusInEvent(QFocusEvent* event)
{
    if (m_pDocument != nullptr)
        m_pDocument->m_bDetailTreeFocused = true;
    QTreeWidget::focusInEvent(event);
}

void CMainPP3DTreeCtrl::focusOutEvent(QFocusEvent* event)
{
    if (m_pDocument != nullptr)
        m_pDocument->m_bDetailTreeFocused = false;
    QTreeWidget::focusOutEvent(event);
}

void CMainPP3DTreeCtrl::onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    (void)previous;
    // The cause is taken and reset even when the notice is then ignored, so a quiet selection
    // can't leave it behind for a later one.
    const int cause = m_nPendingCause;
    m_nPendingCause = kByProgram;
    if (m_bUpdating)
        return;
    ProcessTreeNode* before = m_pCurrentNode;
    // While the handler runs, the set's sub item is the node being left. RotateModelToProcess
    // reads it to compare angles, and it becomes the current node only at the end.
    if (m_pOwnerSet != nullptr)
        m_pOwnerSet->SetCurrentSubItem(before);
    auto* node = current != nullptr ? reinterpret_cast<ProcessTreeNode*>(current->data(0, kNodeRole).value<quintptr>())
                                    : nullptr;
    m_pCurrentNode = node;
    if (node == nullptr) {
        if (m_pOwnerSet != nullptr)
            m_pOwnerSet->SetCurrentSubItem(nullptr);
        return;
    }
    node->expandCode = cause;
    if (m_pOwnerSet != nullptr)
        m_pOwnerSet->SetCurrentItem(node);
    // Relies on kProcess being the lowest and kHoleCondition the highest kind. A kind added
    // outside that range would be dropped here as no selection.
    if (node->kind < ProcessTreeNode::kProcess || node->kind > ProcessTreeNode::kHoleCondition) {
        m_pCurrentNode = nullptr;
        if (m_pOwnerSet != nullptr) {
            m_pOwnerSet->SetCurrentItem(nullptr);
            m_pOwnerSet->SetCurrentSubItem(nullptr);
        }
        return;
    }
    const bool processItem = node->kind == ProcessTreeNode::kProcess;
    const std::string key = PageKeyOf(*node);
    CPanelSetDetail* details = m_pOwnerPage != nullptr ? m_pOwnerPage->GetDetailSet() : nullptr;
    bool endsOnProcessItem = processItem;
    // The owner set already names the new node at this point, so a page being opened can find its
    // item there. A false result means the change didn't go through.
    if (details != nullptr && !key.empty() && !details->SetActive(key)) {
        // The shown page kept the user: back to the item being left, without another round.
        m_pCurrentNode = before;
        if (m_pOwnerSet != nullptr)
            m_pOwnerSet->SetCurrentItem(before);
        selectNodeQuietly(before);
        // A click selects its item only after this notice: the highlight comes back once the
        // click is done, unless the tree moved on meanwhile.
        QTimer::singleShot(0, this, [this, before] {
            // The node may have been freed by the time this runs, so its address is compared with
            // m_pCurrentNode before it is followed. Passing the tree as context drops the call if
            // the tree is destroyed first.
            if (before != nullptr && before == m_pCurrentNode && before->item != nullptr &&
                currentItem() == before->item && !before->item->isSelected())
                selectNodeQuietly(before);
        });
        endsOnProcessItem = before != nullptr && before->kind == ProcessTreeNode::kProcess;
    }
    // The process display is drawn only if the row asked for and the row ended on are both process
    // rows. If a click on a process is refused and the selection returns to a tool row, the
    // display is erased.
    showSelection(m_pCurrentNode, processItem && endsOnProcessItem);
    if (m_pOwnerSet != nullptr)
        m_pOwnerSet->SetCurrentSubItem(m_pCurrentNode);
}

// Draws the scene for a node: first the project's display, then the model turned to the process's
// angle, then supports and work model at that same angle. The views are redrawn once, after all of
// it.
void CMainPP3DTreeCtrl::showSelection(ProcessTreeNode* node, bool processItems)
{
    TAVFile* file = job();
    if (node == nullptr || node->process == nullptr || file == nullptr || m_pDocument == nullptr)
        return;
    TAVProject* project = file->GetTAVProject();
    m_pDocument->WithViewContext([&] {
        if (project != nullptr) {
            project->SetDisplayMolderFlask(node->process);
            if (processItems)
                project->SetDisplay(node->process);
            else
                project->Erase();
        }
    });
    const bool force = false;
    // Not forced, so moving between rows of one process doesn't build the model again.
    RotateModelToProcess(&force);
    CMillingChoice choice;
    m_pDocument->GetMillingChoice(choice);
    const double angle = node->process->GetCuttingOptAngle();
    m_pDocument->WithViewContext([&] {
        // Supports are drawn only when the milling choice asks for them and the job has some.
        if (choice.add_support == 1 && file->GetSupport() != nullptr) {
            file->GetSupport()->SetUpDisplay(file, node->process);
            TAVTriModel triangles;
            file->GetSupport()->UpdateDisplay(triangles, file, angle);
            triangles.Clear();
        }
        if (file->GetWorkModel() != nullptr)
            file->GetWorkModel()->UpdateDisplay(file, angle);
    });
    m_pDocument->RedrawViews();
}

// ---- Model display ----

void CMainPP3DTreeCtrl::RotateModelToProcess(const bool* force)
{
    if (m_pOwnerSet == nullptr || m_pCurrentNode == nullptr || m_pCurrentNode->process == nullptr)
        return;
    const bool forced = force != nullptr && *force;
    const auto* leaving = static_cast<const ProcessTreeNode*>(m_pOwnerSet->GetCurrentSubItem());
    if (!forced && leaving != nullptr) {
        if (leaving == m_pCurrentNode || leaving->process == m_pCurrentNode->process || leaving->process == nullptr ||
            std::fabs(leaving->process->GetCuttingOptAngle() - m_pCurrentNode->process->GetCuttingOptAngle()) <
                kSameAngleDeg)
            return;
    }
    TAVFile* file = job();
    if (file == nullptr || file->GetModel() == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The document isn't tested again: job() returns a file only when there is a document.
    const double angle = m_pCurrentNode->process->GetCuttingOptAngle();
    // False only for a model without surfaces, which leaves nothing to draw.
    m_pDocument->WithViewContext([&] { (void)file->GetModel()->CreateAISObject(angle); });
    QApplication::restoreOverrideCursor();
}

// Builds the model for the given process without comparing angles, for cases where the selection
// handler saw no change.
void CMainPP3DTreeCtrl::ShowModelForProcess(TAVProcess* process)
{
    TAVFile* file = job();
    if (process == nullptr || m_pOwnerSet == nullptr || file == nullptr || file->GetModel() == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double angle = process->GetCuttingOptAngle();
    // False only for a model without surfaces, which leaves nothing to draw.
    m_pDocument->WithViewContext([&] { (void)file->GetModel()->CreateAISObject(angle); });
    QApplication::restoreOverrideCursor();
}

// Draws model, supports and work model at one angle that needs no process behind it. Supports are
// refreshed only if they are on display, so this doesn't bring them up. The views aren't redrawn
// here; that is left to the caller.
void CMainPP3DTreeCtrl::UpdateModelDisplay(const double* angleDeg)
{
    TAVFile* file = job();
    if (m_pOwnerSet == nullptr || file == nullptr || angleDeg == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pDocument->WithViewContext([&] {
        // False only for a model without surfaces, which leaves nothing to draw.
        if (file->GetModel() != nullptr)
            (void)file->GetModel()->CreateAISObject(*angleDeg);
        if (file->GetSupport() != nullptr && file->GetSupport()->IsDisplay()) {
            TAVTriModel triangles;
            file->GetSupport()->UpdateDisplay(triangles, file, *angleDeg);
            triangles.Clear();
        }
        if (file->GetWorkModel() != nullptr)
            file->GetWorkModel()->UpdateDisplay(file, *angleDeg);
    });
    QApplication::restoreOverrideCursor();
}

// ---- Delete and move ----

bool CMainPP3DTreeCtrl::DeleteCurrentProcess()
{
    TAVFile* file = job();
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    if (m_pDocument == nullptr || m_pCurrentNode == nullptr || m_pCurrentNode->process == nullptr ||
        project == nullptr || project->GetProcessNumber() < 1 || m_Groups.empty())
        return false;
    if (BusyMessageBox(kIdsDeleteProcess, gui::MB_OKCANCEL | gui::MB_ICONQUESTION) != gui::IDOK)
        return false;
    TAVProcess* process = m_pCurrentNode->process;
    const auto group =
        std::find_if(m_Groups.begin(), m_Groups.end(), [&](const ProcessNodeGroup& g) { return g.process == process; });
    if (group == m_Groups.end())
        return false;
    // Counted before the group goes, because it decides below whether another process is left to
    // show.
    const std::size_t groupsBefore = m_Groups.size();
    m_bUpdating = true;
    if (ProcessTreeNode* own = FindProcessNode(process); own != nullptr && own->item != nullptr) {
        // Deleting the process row also deletes the rows below it, so the group's item pointers
        // are cleared with it. The flag is set because Qt moves the current row during the
        // deletion, and the handler must not act on that.
        delete own->item;
        for (ProcessTreeNode* node : group->nodes)
            node->item = nullptr;
    }
    m_bUpdating = false;
    // A copy, because erasing the group destroys its node list while the addresses are still
    // needed to free the nodes.
    const std::vector<ProcessTreeNode*> gone = group->nodes;
    m_Groups.erase(group);
    std::erase_if(m_Nodes, [&](const std::unique_ptr<ProcessTreeNode>& node) {
        return std::find(gone.begin(), gone.end(), node.get()) != gone.end();
    });
    project->Remove(process);
    m_pCurrentNode = nullptr;
    if (m_pOwnerSet != nullptr) {
        m_pOwnerSet->SetCurrentItem(nullptr);
        m_pOwnerSet->SetCurrentSubItem(nullptr);
    }
    RebuildTree();
    if (groupsBefore >= 2) {
        // RebuildTree has selected the first process without turning the model, so the model is
        // built here for the angle of that process.
        ShowModelForProcess(m_pOwnerSet != nullptr ? m_pOwnerSet->GetCurrentProcess() : nullptr);
    } else {
        const double zero = 0.0;
        // The last process is gone and no angle is left to follow, so the model goes back to 0
        // degrees.
        UpdateModelDisplay(&zero);
    }
    // With no process left the counters behind process numbers and names are reset, and the blank
    // page replaces the one that showed the deleted process.
    if (m_Groups.empty()) {
        project->ResetAllProcIndex();
        project->ResetAllProcNameIndex();
        if (m_pOwnerPage != nullptr && m_pOwnerPage->GetDetailSet() != nullptr)
            (void)m_pOwnerPage->GetDetailSet()->SetActive("Blank");
    }
    m_pDocument->RedrawViews();
    return true;
}

bool CMainPP3DTreeCtrl::MoveCurrentProcessUp()
{
    TAVFile* file = job();
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    if (m_pDocument == nullptr || m_pCurrentNode == nullptr || m_pCurrentNode->process == nullptr ||
        project == nullptr || project->GetProcessNumber() < 1)
        return false;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        if (project->GetProcess(i) == m_pCurrentNode->process) {
            // The first process can't go higher: false is returned, and neither the project nor
            // the tree is touched.
            if (i < 1)
                return false;
            project->InsertBefor(i, m_pCurrentNode->process);
            // The nodes are reused, so the moved process keeps its current row and its expanded
            // state in the new order.
            RebuildTree();
            return true;
        }
    }
    return false;
}

bool CMainPP3DTreeCtrl::MoveCurrentProcessDown()
{
    TAVFile* file = job();
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    if (m_pDocument == nullptr || m_pCurrentNode == nullptr || m_pCurrentNode->process == nullptr ||
        project == nullptr || project->GetProcessNumber() < 1)
        return false;
    const std::int32_t count = project->GetProcessNumber();
    for (std::int32_t i = 0; i < count; ++i) {
        if (project->GetProcess(i) == m_pCurrentNode->process) {
            // The last process can't go lower: with three processes, index 2 >= 3 - 1 ends the
            // call.
            if (i >= count - 1)
                return false;
            project->InsertAfter(i, m_pCurrentNode->process);
            RebuildTree();
            return true;
        }
    }
    return false;
}

// ---- Rename in place ----

bool CMainPP3DTreeCtrl::OnBeginLabelEdit(QTreeWidgetItem* item)
{
    auto* node = reinterpret_cast<ProcessTreeNode*>(item->data(0, kNodeRole).value<quintptr>());
    m_pCurrentNode = node;
    if (m_pOwnerSet != nullptr)
        m_pOwnerSet->SetCurrentItem(node);
    if (node == nullptr || node->kind != ProcessTreeNode::kProcess)
        return false;
    m_bLabelEdit = true;
    return true;
}

void CMainPP3DTreeCtrl::OnEndLabelEdit(QTreeWidgetItem* item, const QString* text)
{
    // Cleared before any early return; if it stayed set, the tree would go on ignoring the
    // keyboard.
    m_bLabelEdit = false;
    auto* node =
        item != nullptr ? reinterpret_cast<ProcessTreeNode*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
    if (node == nullptr)
        return;
    m_pCurrentNode = node;
    // Null text means the edit was cancelled. Empty text is treated the same way: the old name
    // stays and no message appears.
    if (text == nullptr || text->isEmpty() || node->process == nullptr)
        return;
    const std::string name = text->toStdString();
    if (!IsValidFileName(name)) {
        postRenameRefused(1, node->process);
        return;
    }
    if (TAVProject* project = job() != nullptr ? job()->GetTAVProject() : nullptr) {
        for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
            const TAVProcess* other = project->GetProcess(i);
            // The process itself is left out of the comparison, so confirming an unchanged name is
            // accepted. The match is exact: "Rough1" and "rough1" count as different names.
            if (other != nullptr && other != node->process && other->GetProcessName() == name) {
                postRenameRefused(2, node->process);
                return;
            }
        }
    }
    // The process has to be renamed first, because applyLooks takes the row's text from it.
    node->process->SetProcessName(name);
    applyLooks(*node);
    CPanelSetDetail* details = m_pOwnerPage != nullptr ? m_pOwnerPage->GetDetailSet() : nullptr;
    // The "Mode" page belongs to the process row, so when it is shown it is activated again after
    // the rename.
    if (details != nullptr && details->GetActiveKey() == "Mode")
        (void)details->GetActivePage()->OnSetActive();
}

// A refusal is found while the editor is still handing over its text. A message box opened there
// would run its own event loop inside that call, so it waits in the event queue instead.
void CMainPP3DTreeCtrl::postRenameRefused(int reason, TAVProcess* process)
{
    // Shown once the edit has ended, as a queued call to the tree itself.
    QMetaObject::invokeMethod(
        this, [this, reason, process] { onRenameRefused(reason, process); }, Qt::QueuedConnection);
}

void CMainPP3DTreeCtrl::onRenameRefused(int reason, TAVProcess* process)
{
    (void)BusyMessageBox(reason == 1 ? kIdsInvalidName : kIdsNameInUse, gui::MB_OK | gui::MB_ICONWARNING);
    // Puts the process's stored name back on the row, since the refused one was never given to the
    // process.
    if (m_pCurrentNode != nullptr && m_pCurrentNode->item != nullptr && process != nullptr)
        m_pCurrentNode->item->setText(0, QString::fromStdString(process->GetProcessName()));
}
