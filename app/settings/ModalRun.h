// Runs a dialog of the settings and database editors modally through the application's dialog
// service, so that tests answer it from a script; without an application, Qt's own loop.
#pragma once

class QDialog;

/// The dialog's result (IDOK, IDCANCEL).
int RunModalDialog(QDialog& dialog);
