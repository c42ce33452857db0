// Read-only edits that look read-only.
#include "app/gui/ReadOnlyField.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace gui {

namespace {

QColor faceColour(const QLineEdit& edit)
{
    return QApplication::palette(&edit).color(QPalette::Window);
}

} // namespace

void setFieldWritable(QLineEdit& edit, bool writable)
{
    edit.setReadOnly(!writable);
    if (writable) {
        edit.setPalette(QPalette()); // no colour of its own: the window's again
        return;
    }
    QPalette palette;
    palette.setColor(QPalette::Base, faceColour(edit));
    edit.setPalette(palette);
}

bool looksReadOnly(const QLineEdit& edit)
{
    return edit.isReadOnly() && edit.palette().color(QPalette::Base) == faceColour(edit);
}

} // namespace gui
