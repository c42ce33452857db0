// The report list with in-place combo editing.
#include "app/controls/CComboListCtrl.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

CInPlaceCombo* g_pInPlaceCombo = nullptr;

/// Lines the drop-down of a combo with `choices` entries shows at most.
int dropDownLines(qsizetype choices)
{
    return choices < 10 ? static_cast<int>(choices) + 10 : 11;
}

} // namespace

// ---- CInPlaceCombo ----

CInPlaceCombo::CInPlaceCombo(QWidget* parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

CInPlaceCombo* CInPlaceCombo::GetInstance()
{
    if (g_pInPlaceCombo == nullptr)
        g_pInPlaceCombo = new CInPlaceCombo(nullptr);
    return g_pInPlaceCombo;
}

void CInPlaceCombo::DeleteInstance()
{
    delete g_pInPlaceCombo;
    g_pInPlaceCombo = nullptr;
}

bool CInPlaceCombo::ShowComboCtrl(const QRect& rect, CComboListCtrl* list, int item, int column,
                                  const QStringList& choices, const QString& defaultText, int selection)
{
    m_pList = list;
    m_nItem = item;
    m_nColumn = column;
    m_bCancelled = false;
    m_choices = choices;
    // An empty cell's previous text is empty, not what the last edit of another cell left.
    if (selection != -1 && selection >= 0 && selection < choices.size())
        m_strPreviousText = choices[selection];
    else
        m_strPreviousText = defaultText;
    if (parentWidget() != list->viewport())
        setParent(list->viewport());
    setFont(list->font());
    clear();
    addItems(m_choices);
    setMaxVisibleItems(dropDownLines(choices.size()));
    setGeometry(rect.left(), rect.top(), rect.width(), std::max(rect.height(), sizeHint().height()));
    setCurrentIndex(selection);
    m_bEditing = true;
    show();
    setFocus(Qt::OtherFocusReason);
    return true;
}

void CInPlaceCombo::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_bCancelled = true;
        focusList();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusList();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void CInPlaceCombo::hidePopup()
{
    QComboBox::hidePopup();
    // A click on an entry closes the drop-down first and sets the entry only afterwards, in the
    // same event: the edit ends once that is done, with the clicked entry.
    if (m_bEditing)
        QTimer::singleShot(0, this, [this] {
            if (m_bEditing)
                focusList();
        });
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || view()->isVisible())
        return; // the drop-down took the focus; the edit goes on
    EndEdit();
}

void CInPlaceCombo::focusList()
{
    if (m_pList != nullptr)
        m_pList->setFocus(Qt::OtherFocusReason);
    EndEdit(); // also when the window is not active and no focus event comes
}

void CInPlaceCombo::EndEdit()
{
    if (!m_bEditing)
        return;
    m_bEditing = false;
    const QString text = m_bCancelled ? m_strPreviousText : currentText();
    const int selected = currentIndex();
    hide();
    if (m_pList != nullptr)
        m_pList->reportComboEdit(m_nItem, m_nColumn, selected, text, m_bCancelled);
}

// ---- CComboListCtrl ----

CComboListCtrl::CComboListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0); // a column may be as narrow as the page makes it
    // The list takes the focus itself when a click hits a cell: a click on empty space must
    // leave the focus where it is.
    setFocusPolicy(Qt::TabFocus);
}

CComboListCtrl::~CComboListCtrl()
{
    CInPlaceCombo::DeleteInstance();
}

void CComboListCtrl::SetComboColumn(int column, bool enable)
{
    const auto found = std::find(m_comboColumns.begin(), m_comboColumns.end(), column);
    if (enable && found == m_comboColumns.end())
        m_comboColumns.push_back(column);
    else if (!enable && found != m_comboColumns.end())
        m_comboColumns.erase(found);
}

bool CComboListCtrl::IsComboColumn(int column) const
{
    return std::find(m_comboColumns.begin(), m_comboColumns.end(), column) != m_comboColumns.end();
}

bool CComboListCtrl::HitTestEx(const QPoint& point, int& item, int& column) const
{
    QTreeWidgetItem* row = itemAt(point);
    if (row == nullptr || columnCount() == 0)
        return false;
    if (!visualItemRect(row).contains(point))
        return false;
    const int rowIndex = indexOfTopLevelItem(row);
    for (int col = 0; col < columnCount(); ++col) {
        const int left = visualRect(indexFromItem(row, col)).left();
        const int right = left + columnWidth(col); // both edges belong to the column
        if (point.x() >= left && point.x() <= right) {
            item = rowIndex;
            column = col;
            return true;
        }
    }
    return false;
}

QString CComboListCtrl::cellText(int item, int column) const
{
    const QTreeWidgetItem* row = topLevelItem(item);
    return row != nullptr ? row->text(column) : QString();
}

void CComboListCtrl::mousePressEvent(QMouseEvent* event)
{
    int item = -1;
    int column = -1;
    if (!HitTestEx(event->position().toPoint(), item, column)) {
        event->accept(); // empty space: no selection change, no focus
        return;
    }
    setFocus(Qt::MouseFocusReason);
    QTreeWidget::mousePressEvent(event);
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    const QString text = cellText(item, column);
    QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr || currentItem() != row || !IsComboColumn(column))
        return;
    QStringList choices;
    Q_EMIT choicesRequested(item, column, &choices);
    if (CInPlaceCombo* combo = ShowInPlaceCombo(item, column, choices, text, -1)) {
        const int match = combo->findText(text, Qt::MatchStartsWith);
        if (match >= 0)
            combo->setCurrentIndex(match);
    }
}

CInPlaceCombo* CComboListCtrl::ShowInPlaceCombo(int item, int column, const QStringList& choices,
                                                const QString& defaultText, int selection)
{
    QTreeWidgetItem* row = topLevelItem(item);
    if (row == nullptr)
        return nullptr;
    scrollToItem(row);
    if (column < 0 || column >= columnCount() || columnWidth(column) < kMinComboColumnWidth)
        return nullptr;
    QRect rect = visualItemRect(row);
    rect.setRight(std::min(rect.right(), viewport()->rect().right()));
    ScrollToColumn(column, rect);
    CInPlaceCombo* combo = CInPlaceCombo::GetInstance();
    combo->ShowComboCtrl(rect, this, item, column, choices, defaultText, selection);
    return combo;
}

void CComboListCtrl::ScrollToColumn(int column, QRect& rect)
{
    int offset = 0;
    for (int col = 0; col < column; ++col)
        offset += columnWidth(col);
    const int width = columnWidth(column);
    const QRect client = viewport()->rect();
    const int left = rect.left() + offset;
    int scroll = 0;
    if (left >= client.left() && left <= client.right() + 1)
        scroll = left + width > client.right() + 1 ? left + width - (client.right() + 1) : 0;
    else
        scroll = left;
    if (scroll != 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + scroll);
    rect = QRect(rect.left() + offset - scroll, rect.top(), width, rect.height());
}

void CComboListCtrl::scrollContentsBy(int dx, int dy)
{
    CInPlaceCombo* combo = g_pInPlaceCombo;
    if (combo != nullptr && combo->isEditing() && combo->parentWidget() == viewport()) {
        setFocus(Qt::OtherFocusReason); // ends the edit before the cells move
        combo->EndEdit();
    }
    QTreeWidget::scrollContentsBy(dx, dy);
}

bool CComboListCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() &&
        std::find(m_readOnlyColumns.begin(), m_readOnlyColumns.end(), index.column()) != m_readOnlyColumns.end())
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

void CComboListCtrl::commitData(QWidget* editor)
{
    QTreeWidget::commitData(editor);
    const QModelIndex index = currentIndex();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        Q_EMIT labelEditEnded(index.row(), index.column(), line->text());
}

void CComboListCtrl::reportComboEdit(int item, int column, int selectedIndex, const QString& text, bool cancelled)
{
    Q_EMIT comboEditEnded(item, column, selectedIndex, text, cancelled);
}
