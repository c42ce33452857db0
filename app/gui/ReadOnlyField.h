// Edits that show a value the user cannot change here: read-only, and drawn on the window's face
// colour, as read-only edits have always been drawn, so that they do not invite typing.
#pragma once

class QLineEdit;

namespace gui {

/// Makes `edit` writable, or read-only with the face colour behind its text.
void setFieldWritable(QLineEdit& edit, bool writable);

/// Whether `edit` is read-only and drawn so.
[[nodiscard]] bool looksReadOnly(const QLineEdit& edit);

} // namespace gui
