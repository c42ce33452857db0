// The Birch's own registers and those it treats differently from the Cedar.
#include "machine/BirchControlAPI.h"

#include "machine/GivenPointers.h"
#include "machine/RatioWords.h"

#include "platform/LittleEndian.h"

#include <algorithm>

namespace machine {

namespace {

using i32 = std::int32_t;

constexpr const char* kVersion = "V100";
constexpr std::uint32_t kRecordBytes = 16;

std::uint8_t flagByte(i32 value)
{
    return (value & 0xFF) != 0 ? 1 : 0;
}

} // namespace

const char* BirchControlAPI::GetVersion()
{
    return kVersion;
}

bool BirchControlAPI::Set025A(i32 value)
{
    return cedar_.writeByte(0x025A, static_cast<std::uint8_t>(std::clamp(value, 0, 255)));
}

bool BirchControlAPI::Get025E(i32* six)
{
    return cedar_.readWords(0x025E, six, 6);
}
bool BirchControlAPI::Set025F(const i32* six)
{
    return cedar_.writeWords(0x025F, six, 6, /*settle=*/true);
}
bool BirchControlAPI::Get0265(i32* six)
{
    return cedar_.readWords(0x0265, six, 6);
}
i32 BirchControlAPI::Value027C()
{
    return cedar_.valueWord(0x027C);
}
bool BirchControlAPI::Set027D(i32 value)
{
    return cedar_.writeWords(0x027D, &value, 1, /*settle=*/false);
}

bool BirchControlAPI::GetRatio0280(i32* three)
{
    i32 words[6];
    if (!allGiven(three) || !cedar_.readWords(0x0280, words, 6))
        return false;
    ratioValues(words, 3, three);
    return true;
}

bool BirchControlAPI::SetRatio0281(const i32* three)
{
    if (!allGiven(three))
        return false;
    i32 words[6];
    ratioWords(three, 3, words);
    return cedar_.writeWords(0x0281, words, 6, /*settle=*/true);
}

bool BirchControlAPI::readRecord16(std::uint16_t number, BirchRecord16* record)
{
    std::uint8_t raw[kRecordBytes];
    if (!allGiven(record) || controller_.ReadRegisterCount(number, raw, kRecordBytes) != static_cast<int>(kRecordBytes))
        return false;
    for (int i = 0; i < 2; ++i)
        record->words[i] = static_cast<i32>(controller_.deviceWord(platform::loadU32(raw + 4 * i)));
    const auto half = [&](int at) {
        return static_cast<std::int16_t>(controller_.deviceHalf(platform::loadU16(raw + at)));
    };
    record->value = half(8);
    for (int i = 0; i < 3; ++i)
        record->three[i] = half(10 + 2 * i);
    return true;
}

bool BirchControlAPI::GetRecord0327(BirchRecord16* record)
{
    return readRecord16(0x0327, record);
}
bool BirchControlAPI::GetRecord0FFC(BirchRecord16* record)
{
    return readRecord16(0x0FFC, record);
}

bool BirchControlAPI::writeTriple(std::uint16_t number, i32 a, i32 b, i32 c)
{
    // c and b as 16 bits each, then a as a word.
    std::uint8_t record[8];
    platform::storeU16(record, controller_.deviceHalf(static_cast<std::uint16_t>(c)));
    platform::storeU16(record + 2, controller_.deviceHalf(static_cast<std::uint16_t>(b)));
    platform::storeU32(record + 4, controller_.deviceWord(static_cast<std::uint32_t>(a)));
    return cedar_.writeBytes(number, record, sizeof(record), /*settle=*/false);
}

bool BirchControlAPI::Set0350(i32 a, i32 b, i32 c)
{
    return writeTriple(0x0350, a, b, c);
}
bool BirchControlAPI::Set0351(i32 a, i32 b, i32 c)
{
    return writeTriple(0x0351, a, b, c);
}
bool BirchControlAPI::Set0352(i32 a, i32 b, i32 c)
{
    return writeTriple(0x0352, a, b, c);
}
bool BirchControlAPI::Set3469(i32 value)
{
    return cedar_.writeByte(0x3469, flagByte(value));
}

bool BirchControlAPI::Set3501(i32 a, i32 b, i32 c)
{
    const std::int16_t halves[3] = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                    static_cast<std::int16_t>(c)};
    return controller_.WriteHalfWords(0x3501, halves, 3);
}

i32 BirchControlAPI::Value0FFE()
{
    return cedar_.valueByte(0x0FFE);
}

bool BirchControlAPI::Set0FFD(i32 value, i32 flag)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), flagByte(flag)};
    return cedar_.writeBytes(0x0FFD, bytes, 2, /*settle=*/false);
}

bool BirchControlAPI::Do0FFB()
{
    return cedar_.command(0x0FFB) && controller_.WaitSettingDone();
}
i32 BirchControlAPI::Value0FFF()
{
    return cedar_.valueByte(0x0FFF);
}

} // namespace machine
