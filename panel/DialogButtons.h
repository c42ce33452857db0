// The button row at the foot of the panel's dialogs.
#pragma once

class QBoxLayout;
class QDialog;
class QPushButton;

/// Appends a right-aligned row of "OK" (id 1, the default) and "Cancel" (id 2) to `layout`;
/// the caller connects them.
void addOkCancelRow(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);
