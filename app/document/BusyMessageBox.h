// Message boxes of the main program: the program's caption, the text from the string table or as
// given, inside the busy gate so that drops and open requests wait while a box is up.
#pragma once

#include "app/gui/DialogResult.h"

#include <QString>

#include <functional>

class QWidget;

namespace gui {
class MessageService;
}

/// The caption of the program's boxes.
inline constexpr const char* kProgramCaption = "Carvona V1.30";

/// What shows the program's boxes (the caption, the busy gate): the application object sets it
/// while it runs. Without it no box is shown and every answer is IDCANCEL.
using MessageBoxHandler =
    std::function<int(const QString& text, unsigned type, unsigned helpId, gui::DefaultButton defaultButton)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

/// A box of the program through `messages` over `owner`, under the program's caption; OK, OK and
/// Cancel, Yes and No, and Yes, No and Cancel boxes given no icon show the warning icon. The
/// answer.
int ShowProgramMessage(gui::MessageService& messages, QWidget* owner, const QString& text, unsigned type,
                       gui::DefaultButton defaultButton = gui::DefaultButton::First);

/// Shows `text` with the buttons of `type`, Enter pressing `defaultButton`; the answer (IDOK,
/// IDCANCEL, IDYES, IDNO). The busy gate is held while the box is up and left before returning.
int BusyMessageBox(const QString& text, unsigned type = gui::MB_OK, unsigned helpId = 0,
                   gui::DefaultButton defaultButton = gui::DefaultButton::First);
/// The same with string `stringId`.
int BusyMessageBox(int stringId, unsigned type = gui::MB_OK, unsigned helpId = 0,
                   gui::DefaultButton defaultButton = gui::DefaultButton::First);
/// String `stringId` with OK only.
int MessageBoxById(int stringId);
/// "設定が変わったため、作成済みのツールパスを削除します。" with the buttons of `type`.
int AskDeleteToolPaths(unsigned type);

/// What the user is told when settings could not be written to the hive.
inline constexpr const char* kSettingsNotSavedText =
    "設定を保存できませんでした。設定ファイルに書き込めるか確かめてください。";
/// When `saved` is false, tells the user that the settings were not written (OK, error icon);
/// `saved`.
bool ReportSettingsSaveFailure(bool saved);
