// What the drivers loaded into the real Carvona share: finding the visible widgets a user would
// see and pressing them from the event loop, as a user's click arrives.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace driver {

inline QString className(const QObject* object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

/// The visible, enabled widget of type T named `id` under `root`, or null.
template <typename T> T* visible(QWidget* root, const QString& id)
{
    for (T* widget : root->findChildren<T*>(id)) {
        if (widget->isVisible() && widget->isEnabled())
            return widget;
    }
    return nullptr;
}

/// The visible, enabled button under `root` whose text starts with `text`, or null.
inline QAbstractButton* button(QWidget* root, const QString& text)
{
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && b->isEnabled() && b->text().startsWith(text))
            return b;
    }
    return nullptr;
}

/// Clicks `b` from the event loop rather than from the driver's timer: a click that opens a
/// modal window runs that window's loop, and the timer does not fire again inside its own call.
inline void press(QAbstractButton* b)
{
    QTimer::singleShot(0, b, [b] { b->click(); });
}

inline void press(QAction* action)
{
    QTimer::singleShot(0, action, [action] { action->trigger(); });
}

/// Presses the visible, enabled button `id` under `root`; false while there is none.
inline bool pressVisible(QWidget* root, const QString& id)
{
    QAbstractButton* b = visible<QAbstractButton>(root, id);
    if (b == nullptr)
        return false;
    press(b);
    return true;
}

/// All label texts shown under `root`, one line each.
inline QString shownTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text().simplified();
    }
    return texts.join(" | ");
}

} // namespace driver
