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
    EmptyClickKeepsRow(QListWidget* list, std::function<int()> current) :
        QObject(list), m_pList(list), m_pViewport(list->viewport()), m_current(std::move(current))
    {
        m_pViewport->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The viewport is compared as it was taken: events still reach the filter while the list
        // is being taken down, when it can no longer be asked for its viewport.
        if (watched != m_pViewport ||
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
    QObject* m_pViewport;
    std::function<int()> m_current;
};
