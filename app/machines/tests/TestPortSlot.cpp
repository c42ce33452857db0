// A port library with portslot's eight functions over a scripted device.
#include "app/machines/tests/TestPortSlot.h"

#include "machine/portslot/portslot.h"

#include <cstring>

namespace {

// The one state behind every export. Opening and closing leave the recorded calls in place, so
// they pile up from case to case until `reset()` replaces the whole object.
PortSlotTestState g_state;

} // namespace

// C linkage keeps the plain function name as the symbol, which a lookup by name needs; default
// visibility exports it even in a build that hides symbols.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

TEST_EXPORT PortSlotTestState* PortSlotTestStateOf()
{
    return &g_state;
}

TEST_EXPORT std::int32_t Open(const char* name, std::uint32_t, std::uint32_t, void*, std::uint32_t, std::uint32_t,
                              void*)
{
    // Recorded before the result is given, so a refused open is listed too.
    g_state.opened.emplace_back(name);
    return g_state.openResult;
}

TEST_EXPORT std::int32_t Read(void*, std::uint32_t, std::uint32_t* read, portslot::Overlapped*)
{
    *read = 0;
    return 0;
}

TEST_EXPORT std::int32_t Write(const void* data, std::uint32_t bytes, std::uint32_t* written,
                               portslot::Overlapped* overlapped)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Stored before the refusal test, which makes the list's size this write's 1-based number.
    // With `refuseWrite` = 2 the second write is recorded and then fails; the default 0 matches no
    // write, as the size is at least 1 here.
    g_state.writes.emplace_back(p, p + bytes);
    if (g_state.writes.size() == g_state.refuseWrite) {
        *written = 0;
        if (overlapped != nullptr)
            *overlapped = {};
        return 0;
    }
    *written = bytes;
    if (overlapped != nullptr)
        *overlapped = {0, bytes};
    return 1;
}

TEST_EXPORT std::int32_t DevIoCtl(std::uint32_t code, const void* input, std::uint32_t inputBytes, void* output,
                                  std::uint32_t outputBytes, std::uint32_t* returned, portslot::Overlapped*)
{
    const auto* p = static_cast<const std::uint8_t*>(input);
    g_state.ioctls.push_back({code, std::vector<std::uint8_t>(p, p + inputBytes)});
    *returned = 0;
    // A request without room for a reply succeeds once recorded, and `answer` is not asked.
    if (output == nullptr || outputBytes == 0)
        return 1;
    // The empty check must come first: calling an unset `std::function` throws.
    if (!g_state.answer ||
        !g_state.answer(g_state.ioctls.back().input, static_cast<std::uint8_t*>(output), outputBytes))
        return 0;
    *returned = outputBytes;
    return 1;
}

TEST_EXPORT std::int32_t ReadSlot(void* buffer, std::uint32_t size, std::uint32_t* returned, portslot::Overlapped*,
                                  std::uint32_t slot, std::uint32_t index)
{
    *returned = 0;
    // The end may touch the mailbox's end: 168 bytes from address 4 reach 172 and pass, 169 fail.
    if (slot != 0 || index + size > sizeof g_state.mailbox)
        return 0;
    std::memcpy(buffer, g_state.mailbox + index, size);
    *returned = size;
    return 1;
}

TEST_EXPORT std::int32_t WriteSlot(const void* data, std::uint32_t length, std::uint32_t* written,
                                   portslot::Overlapped*, std::uint32_t slot, std::uint32_t index)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Writes that are refused below are recorded as well.
    g_state.slotWrites.push_back({slot, index, std::vector<std::uint8_t>(p, p + length)});
    if (slot != 0 || index + length > sizeof g_state.mailbox)
        return 0;
    std::memcpy(g_state.mailbox + index, data, length);
    if (written != nullptr)
        *written = length;
    // Writing address 0 starts the command, so parameters must already be there or come in the
    // same write. `command` works on the mailbox in place, and its reply overwrites them from
    // address 4.
    if (index == 0) {
        if (g_state.command)
            g_state.command(g_state.mailbox[0], g_state.mailbox + 4);
        // A zero first byte shows the command as taken; `stuck` leaves the code standing.
        if (!g_state.stuck)
            g_state.mailbox[0] = 0;
    }
    return 1;
}

TEST_EXPORT std::int32_t StatusSlot(void*, std::uint32_t, std::uint32_t*, portslot::Overlapped*, std::uint32_t)
{
    return 0;
}

TEST_EXPORT std::int32_t VersionSlot(void*, std::uint32_t, std::uint32_t*, portslot::Overlapped*)
{
    return 0;
}

TEST_EXPORT std::int32_t Close()
{
    ++g_state.closes;
    return 1;
}
