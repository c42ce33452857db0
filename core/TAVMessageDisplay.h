// The core library's debug message output: static operations that append text to one debug
// window per process. The window itself belongs to the program (it installs one at start-up);
// without a window the text is still kept, so nothing here needs a user interface to run.
#pragma once

#include "math/TPMVec3D.h"

#include <string>

/// All operations are static and may be called from any thread. Each first shows the window
/// (when one is installed), then changes the text and scrolls to its last line.
class TAVMessageDisplay {
public:
    /// What the program provides: the debug window "デバックウインドウ" and message boxes.
    class Window {
    public:
        virtual ~Window() = default;
        /// Shows the window without activating it, creating it on first use.
        virtual void show() = 0;
        virtual void setTitle(const std::string& title) = 0;
        /// Replaces the whole text.
        virtual void setText(const std::string& text) = 0;
        virtual void scrollToFirstLine() = 0;
        virtual void scrollToLastLine() = 0;
        /// A message box with an OK button.
        virtual void showMessage(const std::string& text) = 0;
        /// A message box with Yes and No; true for Yes.
        virtual bool askYesNo(const std::string& text) = 0;
    };

    /// Installs the program's window (not owned; null removes it).
    static void SetWindow(Window* window);

    static void SetTitle(const std::string& title);
    static void ClearText();
    /// Appends `text`; with `timeStamp` as "<time> : <text>".
    static void SetText(const std::string& text, bool timeStamp = false);
    static void SetTextD(const std::string& text, bool timeStamp = false);
    /// Appends "<label> : ( x, y, z)" with six decimals, then a line break.
    static void StringPnt(const TPMVec3D& point, const std::string& label);
    /// Appends "<label> : <value>" with six decimals, then a line break.
    static void StringDouble(double value, const std::string& label);
    /// Appends `text` and a line break.
    static void StringD(const std::string& text);
    /// Appends the printf-style formatted text.
    static void Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    /// Appends "<time> : <formatted text>".
    static void TimeFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void FirstLineScroll();
    static void LastLineScroll();
    /// The current local time, "Www Mmm dd hh:mm:ss yyyy".
    [[nodiscard]] static std::string GetTimeString();
    /// 1 when `name` is not empty and holds none of \ / : , ; * ? < > | " and space; else 0,
    /// after telling the user why when `showMessage` is set.
    static int CheckFileName(const std::string& name, bool showMessage);
    /// Asks "上書きしますか？"; 1 for Yes, 0 for No (and when no window can ask).
    static int IsOverwrite(const std::string& name);

    /// The text as it stands (what the window shows).
    [[nodiscard]] static std::string GetText();
};
