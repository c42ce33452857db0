// The generic interfaces: thin mappings onto the controller.
#include "machine/RemoteConnectAPI.h"

#include "machine/TextResult.h"

#include "platform/LittleEndian.h"

#include <cstring>

namespace machine {

namespace {

// Both generic interfaces are answered here by forwarding to one controller that the two objects
// hold by reference, so an Open or Close through the connection object also changes what the
// control object talks to. Neither object keeps state of its own: device name, connection and
// register values are asked of the controller on each call. Texts pass through returnText, which
// applies the buffer and size convention, and single numbers through word(). Failures come back as
// false or -1, and no exception or error code is added here.
constexpr const char* kVersion = "V100";

} // namespace

bool readStatus(CRemoteController& controller, std::int32_t* first, std::int32_t* second)
{
    // Both halves come from one reading, so they belong together; two separate reads could mix two
    // machine states.
    const StatusPair pair = controller.ReadStatusPair();
    if (first != nullptr)
        *first = pair.first;
    if (second != nullptr)
        *second = pair.second;
    // The result depends on the pair, not on the pointers: a caller passing two nulls still learns
    // whether the status was answered. A pair of 0 and -1 is stored as it is and gives false.
    return pair.first != -1 && pair.second != -1;
}

const char* CRemoteConnectAPI::GetVersion()
{
    return kVersion;
}

bool CRemoteConnectAPI::Open(const char* deviceName)
{
    return controller_.Open(deviceName != nullptr ? deviceName : "");
}

bool CRemoteConnectAPI::Reopen()
{
    // The name is the one the controller holds at this moment, not one remembered from Open here.
    return controller_.Open(controller_.GetDeviceName());
}

bool CRemoteConnectAPI::IsConnected()
{
    return controller_.current().IsConnected();
}

std::int32_t CRemoteConnectAPI::EnumDevices()
{
    return controller_.EnumDevices();
}

const char* CRemoteConnectAPI::GetDeviceNameAt(std::int32_t index)
{
    return controller_.GetDeviceNameAt(index);
}

std::int32_t CRemoteConnectAPI::GetDeviceName(char* buffer, std::int32_t size)
{
    return returnText(controller_.GetDeviceName(), buffer, size);
}

bool CRemoteConnectAPI::Close()
{
    return controller_.Close();
}

bool CRemoteConnectAPI::GetStatus(std::int32_t* first, std::int32_t* second)
{
    return readStatus(controller_, first, second);
}

const char* CRemoteControlAPI::GetVersion()
{
    return kVersion;
}

bool CRemoteControlAPI::GetStatus(std::int32_t* first, std::int32_t* second)
{
    return readStatus(controller_, first, second);
}

std::int32_t CRemoteControlAPI::ReadStatusBlock(std::int32_t* buffer, std::int32_t bytes)
{
    // A negative count must be refused before the cast below, where -1 would become a huge
    // unsigned size.
    if (buffer == nullptr || bytes < 0)
        return -1;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(bytes));
    const int got = controller_.ReadStatusBlock(raw.data(), static_cast<std::uint32_t>(bytes));
    // The copy happens only for a positive byte count, so a failed or empty read leaves the
    // caller's buffer untouched.
    if (got > 0)
        std::memcpy(buffer, raw.data(), static_cast<std::size_t>(got));
    return got;
}

std::int32_t CRemoteControlAPI::text(std::uint16_t number, char* buffer, std::int32_t size)
{
    std::string value;
    if (!controller_.ReadText(number, value))
        return -1;
    return returnText(value, buffer, size);
}

std::int32_t CRemoteControlAPI::word(std::uint16_t number)
{
    std::int32_t value = -1;
    // A register that really holds -1 gives the same result as a failed read.
    return controller_.ReadWords(number, &value, 1) ? value : -1;
}

std::int32_t CRemoteControlAPI::GetText529(char* buffer, std::int32_t size)
{
    return text(529, buffer, size);
}

std::int32_t CRemoteControlAPI::GetText257(char* buffer, std::int32_t size)
{
    std::string value;
    // This text is read by index, here 0, and so does not go through text() as 529, 512 and 514
    // do.
    if (!controller_.ReadIndexedText(0, value))
        return -1;
    return returnText(value, buffer, size);
}

std::int32_t CRemoteControlAPI::GetText512(char* buffer, std::int32_t size)
{
    return text(512, buffer, size);
}

std::int32_t CRemoteControlAPI::GetText514(char* buffer, std::int32_t size)
{
    return text(514, buffer, size);
}

std::int32_t CRemoteControlAPI::GetValue519()
{
    return word(519);
}

std::int32_t CRemoteControlAPI::GetDeviceId(char* buffer, std::int32_t size)
{
    std::string id;
    if (!controller_.ReadDeviceId(id))
        return -1;
    return returnText(id, buffer, size);
}

std::int32_t CRemoteControlAPI::GetValue560()
{
    return word(560);
}

std::int32_t CRemoteControlAPI::GetValue570()
{
    return word(570);
}

bool CRemoteControlAPI::SetValue575(std::int32_t value)
{
    return controller_.WriteWords(575, &value, 1);
}

bool CRemoteControlAPI::SetValue576(std::int32_t value)
{
    return controller_.WriteWords(576, &value, 1);
}

bool CRemoteControlAPI::SetValue577(std::int32_t value)
{
    return controller_.WriteWords(577, &value, 1);
}

bool CRemoteControlAPI::ClearValue629()
{
    const std::int32_t zero = 0;
    return controller_.WriteWords(629, &zero, 1);
}

bool CRemoteControlAPI::Command628()
{
    return controller_.SendCommand(628);
}

bool CRemoteControlAPI::SetBlock656(std::int32_t a, std::int32_t b, std::int32_t c)
{
    // The machine reads the first three words; the rest of the block stays zero.
    const std::int32_t block[12] = {a, b, c};
    // All 12 words are sent, 48 bytes, not just the three given.
    return controller_.WriteWords(656, block, 12);
}

std::int32_t CRemoteControlAPI::Unsupported(std::int32_t /*a*/, std::int32_t /*b*/)
{
    // Nothing is sent; both arguments are ignored and the answer is the usual failure value.
    return -1;
}

bool CRemoteControlAPI::Command742()
{
    return controller_.SendCommand(742);
}

} // namespace machine
