// Message boxes of the main program: the program's caption, the text from the string table or as
// given, inside the busy gate so that drops and open requests wait.
#pragma once

#include "app/gui/DialogResult.h"

#include <QString>

/// Shows `text` with the buttons of `type`; the answer (IDOK, IDCANCEL, IDYES, IDNO).
int BusyMessageBox(const QString& text, unsigned type = gui::MB_OK, unsigned helpId = 0);
/// The same with string `stringId`.
int BusyMessageBox(int stringId, unsigned type = gui::MB_OK, unsigned helpId = 0);
