// The process tree of the "Detail" panel: the job's processes in project order, under each one
// item per group of settings. Selecting an item shows its detail page and what the 3D view shows
// of the process; a process name can be edited in place; the panel deletes and moves processes
// through it. Nodes outlive a rebuild, so the current item and the way each item was last
// selected survive it.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCarvonaDoc;
class CMainPP3D;
class CPanelSet;
class TAVProcess;

/// One item of the tree.
struct ProcessTreeNode {
    /// Item kinds.
    enum Kind : int {
        kProcess = 0,
        kCutFace = 1,
        kFrame = 2,
        kCutRange = 3,
        kDepth = 4,
        kTool = 5,
        kPathType = 6,
        kCondition = 7,
        kHoles = 8,
        kHoleCondition = 9,
    };
    int kind = kProcess;
    TAVProcess* process = nullptr;
    QTreeWidgetItem* item = nullptr;
    /// How the item was last selected: 0 by the program, 1 by the mouse, 2 by the keyboard; 1
    /// for a new node. A rebuild collapses (1), expands (2) or leaves (0) process and cut-face
    /// items by it.
    int expandCode = 1;
};

/// The nodes made for one process.
struct ProcessNodeGroup {
    TAVProcess* process = nullptr;
    std::vector<ProcessTreeNode*> nodes;
};

class CMainPP3DTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kId = 1051;
    static constexpr int kItemHeight = 18;
    /// Item data: the node, the item image and the state image.
    static constexpr int kNodeRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kStateImageRole = Qt::UserRole + 2;
    /// Selection causes.
    static constexpr int kByProgram = 0;
    static constexpr int kByMouse = 1;
    static constexpr int kByKeyboard = 2;

    explicit CMainPP3DTreeCtrl(QWidget* parent = nullptr);
    ~CMainPP3DTreeCtrl() override;

    /// Document, main panel set and Detail panel.
    void SetOwners(CCarvonaDoc* document, CPanelSet* set, CMainPP3D* page);
    /// Makes the item and state images (16 x 14).
    void InitImages();
    /// Frees every node and item; the set's current item and item being left are cleared.
    void ClearTree();
    /// All items again from the job's project; nothing without a job or processes.
    void RebuildTree();
    /// Selects the process's own item; nothing for null or a process without one.
    void SelectProcess(TAVProcess* process);
    /// The node's label and image again (kinds 2, 7 and 9 keep theirs); with `withProcessItem`
    /// also the name, output image and kind image of its process's own item.
    void UpdateItem(ProcessTreeNode* node, bool withProcessItem);
    void UpdateCurrentItem(bool withProcessItem);
    [[nodiscard]] ProcessTreeNode* FindProcessNode(TAVProcess* process) const;
    [[nodiscard]] ProcessTreeNode* FindNode(TAVProcess* process, const int* kind) const;
    /// With question 42928; whether the project changed.
    bool DeleteCurrentProcess();
    bool MoveCurrentProcessUp();
    bool MoveCurrentProcessDown();
    /// Turns the model to the current process's cutting angle (unless the item being left is of
    /// a process at the same angle, without `force`).
    void RotateModelToProcess(const bool* force);
    void ShowModelForProcess(TAVProcess* process);
    /// Model, shown support and stock at `angleDeg`.
    void UpdateModelDisplay(const double* angleDeg);

    [[nodiscard]] ProcessTreeNode* CurrentNode() const { return m_pCurrentNode; }
    [[nodiscard]] const std::vector<ProcessNodeGroup>& Groups() const { return m_Groups; }
    [[nodiscard]] bool IsEditingLabel() const { return m_bLabelEdit; }
    /// The label and images a node gets, by the table of kinds.
    [[nodiscard]] static std::string LabelOf(const ProcessTreeNode& node);
    [[nodiscard]] static int ImageOf(const ProcessTreeNode& node);
    /// The detail page a node leads to; empty for none.
    [[nodiscard]] static std::string PageKeyOf(const ProcessTreeNode& node);

    /// The label edit's start and end (the item delegate calls them): whether the edit may
    /// start; the end takes the edited text, or null for a cancelled edit.
    bool OnBeginLabelEdit(QTreeWidgetItem* item);
    void OnEndLabelEdit(QTreeWidgetItem* item, const QString* text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    /// A refused rename: 1 invalid characters, 2 name in use; the message comes once the edit
    /// has ended, then the label is the process's name again.
    void postRenameRefused(int reason, TAVProcess* process);
    void onRenameRefused(int reason, TAVProcess* process);
    QTreeWidgetItem* addItem(QTreeWidgetItem* parent, TAVProcess* process, int kind,
                             std::vector<ProcessTreeNode*>& made);
    void insertProcess(TAVProcess* process);
    void applyLooks(ProcessTreeNode& node);
    void selectNodeQuietly(ProcessTreeNode* node);
    void clearItems();
    void dropGroupsOfGoneProcesses(const class TAVProject& project);
    void showSelection(ProcessTreeNode* node, bool processItems);
    [[nodiscard]] class TAVFile* job() const;

    CCarvonaDoc* m_pDocument = nullptr;
    CPanelSet* m_pOwnerSet = nullptr;
    CMainPP3D* m_pOwnerPage = nullptr;
    bool m_bLabelEdit = false;
    ProcessTreeNode* m_pCurrentNode = nullptr;
    std::vector<ProcessNodeGroup> m_Groups;
    std::vector<std::unique_ptr<ProcessTreeNode>> m_Nodes;
    bool m_bUpdating = false;
    /// The cause of the selection change under way, noted from the last press on the tree.
    int m_nPendingCause = kByProgram;
};
