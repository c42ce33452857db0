// Dialog controls keep their numeric ids: each widget's objectName is its id ("1010"), so code
// and tests find a control by id as the dialogs always have.
#pragma once

#include <QString>
#include <QWidget>

namespace gui {

/// Gives `widget` the id `id` (its objectName becomes the decimal id).
inline void setControlId(QWidget* widget, int id)
{
    widget->setObjectName(QString::number(id));
}

/// The id of `widget`, or -1 when its objectName is not an id.
[[nodiscard]] inline int controlId(const QWidget* widget)
{
    bool ok = false;
    const int id = widget->objectName().toInt(&ok);
    return ok ? id : -1;
}

/// The control `id` of type T below `root`, or null.
template <typename T> [[nodiscard]] T* control(const QWidget* root, int id)
{
    return root->findChild<T*>(QString::number(id));
}

} // namespace gui
