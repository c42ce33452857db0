// The kill-focus notification of the panels' edits: a focus-out filter that calls the page's
// handler, and optionally selects the whole text when the edit gets the focus.
#pragma once

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <utility>

namespace panels {

class EditFocusFilter : public QObject {
public:
    /// Installs itself on `edit`, which owns it.
    EditFocusFilter(QLineEdit* edit, std::function<void()> onFocusOut, bool selectOnFocusIn) :
        QObject(edit), m_edit(edit), m_onFocusOut(std::move(onFocusOut)), m_selectOnFocusIn(selectOnFocusIn)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && m_selectOnFocusIn)
            QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->selectAll(); });
        else if (event->type() == QEvent::FocusOut)
            m_onFocusOut();
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* m_edit;
    std::function<void()> m_onFocusOut;
    bool m_selectOnFocusIn;
};

} // namespace panels
