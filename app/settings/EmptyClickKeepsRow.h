// The editors' lists never lose their row to a click on empty space: a click of either button,
// single or double, where no row is selects the current row again.
#pragma once

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QObject>

#include <functional>

class EmptyClickKeepsRow final : public QObject {
public:
    /// Watches `list`; `current` gives the row to keep (negative: none).
    EmptyClickKeepsRow(QListWidget* list, std::function<int()> current)
        : QObject(list), m_pList(list), m_current(std::move(current))
    {
        list->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_pList->viewport() ||
            (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pList->itemAt(mouse->position().toPoint()) != nullptr)
            return false;
        if (const int row = m_current(); row >= 0)
            m_pList->setCurrentRow(row);
        return true;
    }

private:
    QListWidget* m_pList;
    std::function<int()> m_current;
};
