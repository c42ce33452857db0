// The answers and message-box types of the dialogs, numbered as the program has always numbered
// them, so that code written against those numbers keeps its meaning.
#pragma once

namespace gui {

/// Dialog and message-box answers.
enum DialogResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

/// Message-box buttons (low four bits) and icons.
enum MessageBoxType : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
};

/// The button of a message box that Enter presses, counted in the order the buttons stand (Yes,
/// No, Cancel; OK, Cancel). A box whose question would throw away or change work unasked names
/// its Cancel or No button here, so that a stray Enter keeps everything as it was.
enum class DefaultButton : int {
    First = 0,
    Second = 1,
    Third = 2,
};

} // namespace gui
