// The control libraries' way of returning a text into a caller's (buffer, size).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace machine {

/// The text's length plus one; with a null buffer only that; -1, copying nothing, when `size` is
/// below it; else the text and its NUL are copied.
inline std::int32_t returnText(std::string_view text, char* buffer, std::int32_t size)
{
    const auto needed = static_cast<std::int32_t>(text.size() + 1);
    if (buffer == nullptr)
        return needed;
    if (size < needed)
        return -1;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return needed;
}

} // namespace machine
