// Text of the debug window and the static operations that append to it.
#include "core/TAVMessageDisplay.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

// Keeps one process-wide debug text and mirrors it to an optional window. The text operations
// format their arguments first and then pass through append, which adds to the stored text and
// sends the window the whole of it. One mutex guards both the text and the window pointer and
// stays locked during window calls. A Window implementation must therefore not call back into an
// operation that takes this lock, because std::mutex is not recursive.
struct Display {
    std::mutex mutex;
    TAVMessageDisplay::Window* window = nullptr;
    std::string text;
};

Display& display()
{
    // Built on first use, so output from another file's static initialiser already finds a
    // constructed mutex and text.
    static Display instance;
    return instance;
}

std::string vformat(const char* format, va_list args)
{
    // Measuring consumes a va_list, so the first pass works on a copy and leaves args for the
    // second. For "%d" with 42 the first pass yields 2 and the buffer gets 3 bytes, one for the
    // terminator.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Covers both an empty result and a formatting error; either one appends nothing.
    if (length <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

void append(const std::string& more)
{
    Display& d = display();
    std::lock_guard lock(d.mutex);
    // The text grows even without a window. Since the whole text is sent each time, a window
    // installed later shows the earlier output at the next append.
    d.text += more;
    if (d.window != nullptr) {
        d.window->show();
        d.window->setText(d.text);
        d.window->scrollToLastLine();
    }
}

std::string stamped(const std::string& text)
{
    return TAVMessageDisplay::GetTimeString() + " : " + text;
}

} // namespace

void TAVMessageDisplay::SetWindow(Window* window)
{
    Display& d = display();
    std::lock_guard lock(d.mutex);
    // Taking the lock means that once SetWindow(nullptr) returns, no other thread is still inside
    // a call on the old window, so its owner can then destroy it.
    d.window = window;
}

void TAVMessageDisplay::SetTitle(const std::string& title)
{
    Display& d = display();
    std::lock_guard lock(d.mutex);
    // The title is not stored: one set while no window is installed is lost.
    if (d.window != nullptr) {
        d.window->show();
        d.window->setTitle(title);
    }
}

void TAVMessageDisplay::ClearText()
{
    Display& d = display();
    std::lock_guard lock(d.mutex);
    d.text.clear();
    if (d.window != nullptr) {
        d.window->show();
        d.window->setText(d.text);
    }
}

void TAVMessageDisplay::SetText(const std::string& text, bool timeStamp)
{
    // Adds to the existing text despite the name, and adds no line break; callers supply their
    // own.
    append(timeStamp ? stamped(text) : text);
}

void TAVMessageDisplay::SetTextD(const std::string& text, bool timeStamp)
{
    SetText(text, timeStamp);
}

void TAVMessageDisplay::StringPnt(const TPMVec3D& point, const std::string& label)
{
    append(format("%s : ( %lf, %lf, %lf)", label.c_str(), point.x, point.y, point.z) + "\n");
}

void TAVMessageDisplay::StringDouble(double value, const std::string& label)
{
    append(format("%s : %lf", label.c_str(), value) + "\n");
}

void TAVMessageDisplay::StringD(const std::string& text)
{
    append(text + "\n");
}

void TAVMessageDisplay::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string text = vformat(fmt, args);
    va_end(args);
    append(text);
}

void TAVMessageDisplay::TimeFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string text = vformat(fmt, args);
    va_end(args);
    append(stamped(text));
}

void TAVMessageDisplay::FirstLineScroll()
{
    Display& d = display();
    std::lock_guard lock(d.mutex);
    if (d.window != nullptr) {
        d.window->show();
        d.window->scrollToFirstLine();
    }
}

void TAVMessageDisplay::LastLineScroll()
{
    Display& d = display();
    std::lock_guard lock(d.mutex);
    if (d.window != nullptr) {
        d.window->show();
        d.window->scrollToLastLine();
    }
}

std::string TAVMessageDisplay::GetTimeString()
{
    // std::localtime shares one buffer across threads.
    static std::mutex timeMutex;
    const std::time_t now = std::time(nullptr);
    char buffer[64] = {};
    // Held until strftime has finished, because local points into the shared buffer. If the
    // conversion fails, the zeroed buffer gives an empty string.
    std::lock_guard lock(timeMutex);
    if (const std::tm* local = std::localtime(&now))
        std::strftime(buffer, sizeof buffer, "%a %b %d %H:%M:%S %Y", local);
    return buffer;
}

int TAVMessageDisplay::CheckFileName(const std::string& name, bool showMessage)
{
    constexpr std::string_view kForbidden = "\\/:,;*?<>|\" ";
    const char* complaint = nullptr;
    if (name.empty())
        complaint = "ファイル名を入力して下さい。";
    else if (name.find_first_of(kForbidden) != std::string::npos)
        complaint = "ファイル名には次の文字は使えません。\n        \\ / : , ; + ?  < > | ｽﾍﾟｰｽ";
    if (complaint == nullptr)
        return 1;
    if (showMessage) {
        Display& d = display();
        std::lock_guard lock(d.mutex);
        if (d.window != nullptr)
            d.window->showMessage(complaint);
    }
    return 0;
}

int TAVMessageDisplay::IsOverwrite(const std::string& /*name*/)
{
    Display& d = display();
    std::lock_guard lock(d.mutex);
    // The lock is held while the question is open, so other threads' output waits for the answer.
    return d.window != nullptr && d.window->askYesNo("上書きしますか？") ? 1 : 0;
}

std::string TAVMessageDisplay::GetText()
{
    Display& d = display();
    std::lock_guard lock(d.mutex);
    return d.text;
}
