// The Cedar registers. Words and half-words travel in the device's byte order (the controller
// converts them); bytes and texts never do.
#include "machine/CedarControlAPI.h"

#include "machine/CorrectionRun.h"
#include "machine/GivenPointers.h"
#include "machine/RatioWords.h"
#include "machine/TextResult.h"

#include "platform/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace machine {

namespace {

using i32 = std::int32_t;

constexpr const char* kVersion = "V051";
constexpr std::uint16_t kCountRegister = 0x3F03;
constexpr std::uint16_t kTextLengthRegister = 0x3F04;
constexpr std::uint16_t kRowsRegister = 0x3F02;
constexpr std::uint16_t kStatusBlockValue = 256;
constexpr std::uint32_t kStatusBlockBytes = 56;
constexpr std::uint32_t kShortStatusBytes = 8;

std::uint8_t clampByte(i32 value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

std::uint8_t lowByte(i32 value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t flagByte(i32 value)
{
    return (value & 0xFF) != 0 ? 1 : 0;
}

bool inRange(i32 value, i32 low, i32 high)
{
    return value >= low && value <= high;
}

std::uint16_t reg(i32 base, i32 offset)
{
    return static_cast<std::uint16_t>(base + offset);
}

} // namespace

bool CedarControlAPI::readWords(std::uint16_t number, i32* words, std::uint32_t count)
{
    return allGiven(words) && controller_.ReadWords(number, words, count);
}

bool CedarControlAPI::writeWords(std::uint16_t number, const i32* words, std::uint32_t count, bool settle)
{
    return allGiven(words) && controller_.WriteWords(number, words, count) &&
           (!settle || controller_.WaitSettingDone());
}

bool CedarControlAPI::readBytes(std::uint16_t number, std::uint8_t* bytes, std::uint32_t count)
{
    return allGiven(bytes) && controller_.ReadRegister(number, bytes, count);
}

bool CedarControlAPI::writeBytes(std::uint16_t number, const std::uint8_t* bytes, std::uint32_t count, bool settle)
{
    return allGiven(bytes) && controller_.WriteRegister(number, bytes, count) &&
           (!settle || controller_.WaitSettingDone());
}

bool CedarControlAPI::writeByte(std::uint16_t number, std::uint8_t byte, bool settle)
{
    return writeBytes(number, &byte, 1, settle);
}

bool CedarControlAPI::command(std::uint16_t number)
{
    return controller_.SendCommand(number);
}

bool CedarControlAPI::writeRecord(std::uint16_t number, const i32* six, std::int16_t a, std::int16_t b)
{
    if (!allGiven(six))
        return false;
    std::uint8_t record[28];
    const auto half = [&](std::int16_t value) { return controller_.deviceHalf(static_cast<std::uint16_t>(value)); };
    platform::storeU16(record, half(a));
    platform::storeU16(record + 2, half(b));
    for (int i = 0; i < 6; ++i)
        platform::storeU32(record + 4 + 4 * i, controller_.deviceWord(static_cast<std::uint32_t>(six[i])));
    return writeBytes(number, record, sizeof(record), /*settle=*/false);
}

i32 CedarControlAPI::valueWord(std::uint16_t number)
{
    i32 value = -1;
    return readWords(number, &value, 1) ? value : -1;
}

i32 CedarControlAPI::valueByte(std::uint16_t number)
{
    std::uint8_t byte = 0;
    return readBytes(number, &byte, 1) ? byte : -1;
}

bool CedarControlAPI::readByte(std::uint16_t number, i32* value)
{
    std::uint8_t byte = 0;
    if (!allGiven(value) || !readBytes(number, &byte, 1))
        return false;
    *value = byte;
    return true;
}

bool CedarControlAPI::countByte(std::uint16_t number, std::uint32_t& count)
{
    std::uint8_t byte = 0;
    if (!readBytes(number, &byte, 1))
        return false;
    count = byte;
    return true;
}

const char* CedarControlAPI::GetVersion()
{
    return kVersion;
}

bool CedarControlAPI::SendFile(const char* path, const char* documentName)
{
    return path != nullptr && controller_.PrintFile(path, documentName);
}

bool CedarControlAPI::SendData(const std::uint8_t* data, i32 length)
{
    return length >= 0 && (length == 0 || data != nullptr) &&
           controller_.SendData(data, static_cast<std::uint32_t>(length));
}

bool CedarControlAPI::Request4()
{
    return controller_.Request4();
}

bool CedarControlAPI::GetStatusBlock(CedarStatusBlock* block)
{
    if (!allGiven(block))
        return false;
    std::uint8_t raw[kStatusBlockBytes] = {};
    const int got = controller_.GetDirect(kStatusBlockValue, raw, kStatusBlockBytes);
    if (got == static_cast<int>(kShortStatusBytes)) {
        // An older machine sends only the status words.
        std::memset(block, 0, sizeof(*block));
        block->status[0] = -1;
        block->status[1] = -1;
        return true;
    }
    if (got != static_cast<int>(kStatusBlockBytes))
        return false;
    const auto word = [&](int at) { return static_cast<i32>(controller_.deviceWord(platform::loadU32(raw + at))); };
    block->status[0] = word(0);
    block->status[1] = word(4);
    for (int i = 0; i < 6; ++i)
        block->positions[i] = word(8 + 4 * i);
    block->word = word(32);
    const std::uint16_t half = platform::loadU16(raw + 36);
    block->half = static_cast<std::int16_t>(controller_.deviceHalf(half));
    std::memcpy(block->rest, raw + 38, sizeof(block->rest));
    return true;
}

bool CedarControlAPI::GetDirect0248(i32* first, i32* second)
{
    std::uint8_t raw[8] = {};
    if (!allGiven(first, second) || controller_.GetDirect(0x0248, raw, sizeof(raw)) != 8)
        return false;
    *first = static_cast<i32>(controller_.deviceWord(platform::loadU32(raw)));
    *second = static_cast<i32>(controller_.deviceWord(platform::loadU32(raw + 4)));
    return true;
}

bool CedarControlAPI::Get0251(i32* six)
{
    return readWords(0x0251, six, 6);
}
bool CedarControlAPI::Get0252(i32* six)
{
    return readWords(0x0252, six, 6);
}
bool CedarControlAPI::Get0253(i32* six)
{
    return readWords(0x0253, six, 6);
}
bool CedarControlAPI::Set0258(i32 value)
{
    return writeByte(0x0258, clampByte(value));
}

bool CedarControlAPI::Get025B(i32* firstSix, i32* secondSix)
{
    i32 words[12];
    if (!allGiven(firstSix, secondSix) || !readWords(0x025B, words, 12))
        return false;
    std::copy_n(words, 6, firstSix);
    std::copy_n(words + 6, 6, secondSix);
    return true;
}

bool CedarControlAPI::Get34F6(i32* six)
{
    return readWords(0x34F6, six, 6);
}
bool CedarControlAPI::Get34F7(i32* six)
{
    return readWords(0x34F7, six, 6);
}
bool CedarControlAPI::Set0260(const i32* six, i32 number)
{
    return writeRecord(0x0260, six, static_cast<std::int16_t>(number), 0);
}
bool CedarControlAPI::Set0262(const i32* six, i32 number)
{
    return writeRecord(0x0262, six, static_cast<std::int16_t>(number), 0);
}
bool CedarControlAPI::Set0263(const i32* six, i32 number)
{
    return writeRecord(0x0263, six, static_cast<std::int16_t>(number), 0);
}

bool CedarControlAPI::Set0264(const i32* six, i32 a, i32 b)
{
    return writeRecord(0x0264, six, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
}

bool CedarControlAPI::Get3503(i32* first, i32* six)
{
    i32 words[7];
    if (!allGiven(first, six) || !readWords(0x3503, words, 7))
        return false;
    *first = words[0];
    std::copy_n(words + 1, 6, six);
    return true;
}

bool CedarControlAPI::Clear0291()
{
    return writeByte(0x0291, 0);
}
bool CedarControlAPI::Do3A10()
{
    return command(0x3A10);
}
bool CedarControlAPI::Switch0270(i32 on)
{
    return command((on & 0xFF) != 0 ? 0x0270 : 0x0271);
}
bool CedarControlAPI::Cancel()
{
    return command(0x0272);
}
bool CedarControlAPI::Do0273()
{
    return command(0x0273);
}
bool CedarControlAPI::Set0276Value2()
{
    return writeByte(0x0276, 2);
}
bool CedarControlAPI::Set0276Value3()
{
    return writeByte(0x0276, 3);
}
bool CedarControlAPI::Set0276ValueFF()
{
    return writeByte(0x0276, 0xFF);
}

bool CedarControlAPI::RawSet0279()
{
    std::uint8_t word[4];
    platform::storeU32(word, controller_.deviceWord(0));
    return controller_.SetUnlocked(0x0279, word, sizeof(word));
}

i32 CedarControlAPI::ExecuteMagazineCorrection(const char* parameterFile, const char* logFile, i32 kind,
                                               CorrectionAbortQuery abortQuery, i32 userValue, bool clearFirst)
{
    return CorrectionRun(controller_, clock_, abortQuery, userValue).magazine(parameterFile, logFile, kind, clearFirst);
}

i32 CedarControlAPI::ExecuteRotaryAxisCorrection(const char* parameterFile, const char* logFile, i32 kind,
                                                 CorrectionAbortQuery abortQuery, i32 userValue, bool setOriginY,
                                                 bool resetOriginA, bool clearFirst)
{
    return CorrectionRun(controller_, clock_, abortQuery, userValue)
        .rotaryAxis(parameterFile, logFile, kind, setOriginY, resetOriginA, clearFirst);
}

i32 CedarControlAPI::ExecuteTotalCorrection(const char* parameterFile, const char* logFile, i32 kind,
                                            CorrectionAbortQuery abortQuery, i32 userValue, bool setOriginY,
                                            bool resetOriginA, bool clearFirstMagazine, bool clearFirstRotary)
{
    return CorrectionRun(controller_, clock_, abortQuery, userValue)
        .total(parameterFile, logFile, kind, setOriginY, resetOriginA, clearFirstMagazine, clearFirstRotary);
}

bool CedarControlAPI::GetRatio0280(i32* six)
{
    i32 words[12];
    if (!allGiven(six) || !readWords(0x0280, words, 12))
        return false;
    ratioValues(words, 6, six);
    return true;
}

bool CedarControlAPI::SetRatio0281(const i32* six)
{
    if (!allGiven(six))
        return false;
    i32 words[12];
    ratioWords(six, 6, words);
    return writeWords(0x0281, words, 12, /*settle=*/true);
}

bool CedarControlAPI::Get0284(i32* six)
{
    return readWords(0x0284, six, 6);
}
bool CedarControlAPI::Set0285(const i32* six)
{
    return writeWords(0x0285, six, 6, true);
}
bool CedarControlAPI::Do3FFF()
{
    return command(0x3FFF);
}
bool CedarControlAPI::Get3FFE(i32* three)
{
    return readWords(0x3FFE, three, 3);
}
bool CedarControlAPI::Get3FD5(i32* six)
{
    return readWords(0x3FD5, six, 6);
}

bool CedarControlAPI::Set3FD6(std::int64_t a, std::int64_t b, std::int64_t c)
{
    i32 words[6];
    const std::int64_t values[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const auto raw = static_cast<std::uint64_t>(values[i]);
        words[2 * i] = static_cast<i32>(static_cast<std::uint32_t>(raw));
        words[2 * i + 1] = static_cast<i32>(static_cast<std::uint32_t>(raw >> 32));
    }
    return writeWords(0x3FD6, words, 6, true);
}

namespace {

template <typename Read> bool splitThrees(Read read, i32* first, i32* second)
{
    i32 words[6];
    if (!allGiven(first, second) || !read(words))
        return false;
    std::copy_n(words, 3, first);
    std::copy_n(words + 3, 3, second);
    return true;
}

} // namespace

#define CEDAR_PAIR_OF_THREES(GET, SET, GETREG, SETREG)                                                                 \
    bool CedarControlAPI::GET(i32* firstThree, i32* secondThree)                                                       \
    {                                                                                                                  \
        return splitThrees([&](i32* words) { return readWords(GETREG, words, 6); }, firstThree, secondThree);          \
    }                                                                                                                  \
    bool CedarControlAPI::SET(const i32* firstThree, const i32* secondThree)                                           \
    {                                                                                                                  \
        if (!allGiven(firstThree, secondThree))                                                                        \
            return false;                                                                                              \
        i32 words[6];                                                                                                  \
        std::copy_n(firstThree, 3, words);                                                                             \
        std::copy_n(secondThree, 3, words + 3);                                                                        \
        return writeWords(SETREG, words, 6, true);                                                                     \
    }
CEDAR_PAIR_OF_THREES(Get3FF8, Set3FF9, 0x3FF8, 0x3FF9)
CEDAR_PAIR_OF_THREES(Get3FF6, Set3FF7, 0x3FF6, 0x3FF7)
CEDAR_PAIR_OF_THREES(Get3FFC, Set3FFD, 0x3FFC, 0x3FFD)
CEDAR_PAIR_OF_THREES(Get3FFA, Set3FFB, 0x3FFA, 0x3FFB)
#undef CEDAR_PAIR_OF_THREES

#define CEDAR_THREE_WORDS(GET, SET, GETREG, SETREG)                                                                    \
    bool CedarControlAPI::GET(i32* a, i32* b, i32* c)                                                                  \
    {                                                                                                                  \
        i32 words[3];                                                                                                  \
        if (!allGiven(a, b, c) || !readWords(GETREG, words, 3))                                                        \
            return false;                                                                                              \
        *a = words[0];                                                                                                 \
        *b = words[1];                                                                                                 \
        *c = words[2];                                                                                                 \
        return true;                                                                                                   \
    }                                                                                                                  \
    bool CedarControlAPI::SET(i32 a, i32 b, i32 c)                                                                     \
    {                                                                                                                  \
        const i32 words[3] = {a, b, c};                                                                                \
        return writeWords(SETREG, words, 3, true);                                                                     \
    }
CEDAR_THREE_WORDS(Get3FF2, Set3FF3, 0x3FF2, 0x3FF3)
CEDAR_THREE_WORDS(Get3FF4, Set3FF5, 0x3FF4, 0x3FF5)
#undef CEDAR_THREE_WORDS

#define CEDAR_ONE_WORD(GET, SET, GETREG, SETREG)                                                                       \
    bool CedarControlAPI::GET(i32* value)                                                                              \
    {                                                                                                                  \
        return readWords(GETREG, value, 1);                                                                            \
    }                                                                                                                  \
    bool CedarControlAPI::SET(i32 value)                                                                               \
    {                                                                                                                  \
        return writeWords(SETREG, &value, 1, true);                                                                    \
    }
CEDAR_ONE_WORD(Get3FF0, Set3FF1, 0x3FF0, 0x3FF1)
CEDAR_ONE_WORD(Get3FEE, Set3FEF, 0x3FEE, 0x3FEF)
CEDAR_ONE_WORD(Get3FE6, Set3FE7, 0x3FE6, 0x3FE7)
CEDAR_ONE_WORD(Get3FE9, Set3FE8, 0x3FE9, 0x3FE8)
CEDAR_ONE_WORD(Get3682, Set3683, 0x3682, 0x3683)
CEDAR_ONE_WORD(Get3FDC, Set3FDD, 0x3FDC, 0x3FDD)
#undef CEDAR_ONE_WORD

bool CedarControlAPI::Get3FE3(i32* three)
{
    return readWords(0x3FE3, three, 3);
}

bool CedarControlAPI::Set3FE4(i32 a, i32 b, i32 c)
{
    const i32 words[3] = {a, b, c};
    return writeWords(0x3FE4, words, 3, true);
}

bool CedarControlAPI::Do3FE2()
{
    return command(0x3FE2);
}
bool CedarControlAPI::Get3FE1(i32* three)
{
    return readWords(0x3FE1, three, 3);
}
i32 CedarControlAPI::Value3A11()
{
    return valueWord(0x3A11);
}
bool CedarControlAPI::Set3A12(i32 value)
{
    return writeWords(0x3A12, &value, 1, true);
}
bool CedarControlAPI::Set029A(i32 value)
{
    return writeByte(0x029A, lowByte(value));
}
bool CedarControlAPI::Do029B()
{
    return command(0x029B);
}

i32 CedarControlAPI::ReadText02C0(char* buffer, i32 size)
{
    std::string text;
    if (!controller_.ReadBulkText(0x02C0, text))
        return -1;
    return returnText(std::string_view(text.c_str()), buffer, size);
}

bool CedarControlAPI::Get02C3(std::int16_t* first, std::int16_t* second)
{
    std::int16_t halves[2];
    if (!allGiven(first, second) || !controller_.ReadHalfWords(0x02C3, halves, 2))
        return false;
    *first = halves[0];
    *second = halves[1];
    return true;
}

bool CedarControlAPI::Do02C4()
{
    return command(0x02C4);
}

bool CedarControlAPI::Get02C8(std::int16_t* first, std::int16_t* second)
{
    std::int16_t halves[2];
    if (!allGiven(first, second) || !controller_.ReadHalfWords(0x02C8, halves, 2))
        return false;
    *first = halves[0];
    *second = halves[1];
    return true;
}

bool CedarControlAPI::Get0327(i32* value)
{
    std::uint8_t record[16];
    if (!allGiven(value) || controller_.ReadRegisterCount(0x0327, record, sizeof(record)) != 16)
        return false;
    *value = static_cast<i32>(controller_.deviceWord(platform::loadU32(record + 4)));
    return true;
}

bool CedarControlAPI::Do0337()
{
    return command(0x0337) && controller_.WaitSettingDone();
}
i32 CedarControlAPI::Value3000()
{
    return valueWord(0x3000);
}
i32 CedarControlAPI::Value3001()
{
    return valueWord(0x3001);
}
bool CedarControlAPI::Set3002(i32 value)
{
    return writeWords(0x3002, &value, 1, false);
}

bool CedarControlAPI::Get3003(i32* first, i32* second)
{
    i32 words[2];
    if (!allGiven(first, second) || !readWords(0x3003, words, 2))
        return false;
    *first = words[0];
    *second = words[1];
    return true;
}

bool CedarControlAPI::Set3004(i32 value)
{
    return writeWords(0x3004, &value, 1, false);
}
i32 CedarControlAPI::Value3005()
{
    return valueByte(0x3005);
}
bool CedarControlAPI::Set3006(i32 value)
{
    return writeByte(0x3006, clampByte(value));
}
bool CedarControlAPI::Do3007()
{
    return command(0x3007);
}

bool CedarControlAPI::Get3008(i32* four, i32 count)
{
    if (!inRange(count, 1, 4) || !allGiven(four))
        return false;
    std::int16_t halves[4];
    if (!controller_.ReadHalfWords(0x3008, halves, static_cast<std::uint32_t>(count)))
        return false;
    std::copy_n(halves, count, four);
    return true;
}

bool CedarControlAPI::Set3FED(i32 value)
{
    return writeByte(0x3FED, flagByte(value));
}
bool CedarControlAPI::Do3FE5()
{
    return command(0x3FE5);
}
bool CedarControlAPI::Get3A01(i32* value)
{
    return readWords(0x3A01, value, 1);
}
i32 CedarControlAPI::GetCommandLanguage()
{
    return valueByte(0x3100);
}
bool CedarControlAPI::Set3101(i32 value)
{
    return writeByte(0x3101, lowByte(value), /*settle=*/true);
}
bool CedarControlAPI::Get3106(i32* six)
{
    return readWords(0x3106, six, 6);
}
bool CedarControlAPI::Set3107(const i32* six)
{
    return writeWords(0x3107, six, 6, true);
}

bool CedarControlAPI::Get3200(i32* a, i32* b, i32* c)
{
    std::uint8_t bytes[3];
    if (!allGiven(a, b, c) || !readBytes(0x3200, bytes, 3))
        return false;
    *a = bytes[0];
    *b = bytes[1];
    *c = bytes[2];
    return true;
}

bool CedarControlAPI::Set3201(i32 a, i32 b, i32 c)
{
    const std::uint8_t bytes[3] = {lowByte(a), lowByte(b), lowByte(c)};
    return writeBytes(0x3201, bytes, 3, true);
}

bool CedarControlAPI::Get3202(i32* six)
{
    return readWords(0x3202, six, 6);
}
bool CedarControlAPI::Set3335(const i32* six)
{
    return writeWords(0x3335, six, 6, true);
}

bool CedarControlAPI::GetWorkOffset(i32 number, i32* six)
{
    return inRange(number, 54, 59) && readWords(reg(0x3203, number - 54), six, 6);
}

bool CedarControlAPI::SetWorkOffset(i32 number, const i32* six)
{
    return inRange(number, 54, 59) && writeWords(reg(0x3336, number - 54), six, 6, true);
}

bool CedarControlAPI::GetExtraWorkOffset(i32 number, i32* six)
{
    return inRange(number, 1, 300) && readWords(reg(0x3209, number - 1), six, 6);
}

bool CedarControlAPI::SetExtraWorkOffset(i32 number, const i32* six)
{
    return inRange(number, 1, 300) && writeWords(reg(0x333C, number - 1), six, 6, true);
}

bool CedarControlAPI::Set3469(i32 value)
{
    return writeByte(0x3469, lowByte(value));
}
bool CedarControlAPI::GetIndexed346B(i32 index, i32* value)
{
    return readWords(reg(0x346B, index), value, 1);
}
bool CedarControlAPI::SetIndexed347B(i32 index, i32 value)
{
    return writeWords(reg(0x347B, index), &value, 1, true);
}

bool CedarControlAPI::Set3500(i32 value)
{
    const std::int16_t half = static_cast<std::int16_t>(value);
    return controller_.WriteHalfWords(0x3500, &half, 1);
}

bool CedarControlAPI::Set3501(i32 a, i32 b)
{
    const std::int16_t halves[2] = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b)};
    return controller_.WriteHalfWords(0x3501, halves, 2);
}

bool CedarControlAPI::Set3502(i32 a, i32 b, i32 c)
{
    const std::int16_t halves[3] = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                    static_cast<std::int16_t>(c)};
    return controller_.WriteHalfWords(0x3502, halves, 3);
}

bool CedarControlAPI::GetIndexed3600(i32 index, i32* three)
{
    return readWords(reg(0x3600, index), three, 3);
}

bool CedarControlAPI::SetIndexed3640(i32 index, std::int64_t wide, i32 value)
{
    const auto raw = static_cast<std::uint64_t>(wide);
    const i32 words[3] = {static_cast<i32>(static_cast<std::uint32_t>(raw)),
                          static_cast<i32>(static_cast<std::uint32_t>(raw >> 32)), value};
    return writeWords(reg(0x3640, index), words, 3, true);
}

bool CedarControlAPI::Set3680(i32 value)
{
    return writeByte(0x3680, lowByte(value));
}
bool CedarControlAPI::Set3681(i32 value)
{
    return writeByte(0x3681, flagByte(value));
}
i32 CedarControlAPI::Value3684()
{
    return valueByte(0x3684);
}

bool CedarControlAPI::GetPair3684(i32 index, i32* first, i32* second)
{
    std::uint8_t bytes[2];
    if (!inRange(index, 1, 64) || !allGiven(first, second) || !readBytes(reg(0x3684, index), bytes, 2))
        return false;
    *first = bytes[0];
    *second = bytes[1];
    return true;
}

bool CedarControlAPI::SetPair36C4(i32 index, i32 first, i32 second)
{
    const std::uint8_t bytes[2] = {lowByte(first), lowByte(second)};
    return inRange(index, 1, 64) && writeBytes(reg(0x36C4, index), bytes, 2, true);
}

bool CedarControlAPI::GetList3CFF(i32 index, i32* first, i32* values, i32 capacity)
{
    std::uint32_t n = 0;
    if (!inRange(index, 1, 256) || !allGiven(first) || (capacity > 0 && !allGiven(values)) ||
        !countByte(kCountRegister, n))
        return false;
    std::vector<i32> words(n + 1, 0);
    if (!readWords(reg(0x3CFF, index), words.data(), n + 1))
        return false;
    *first = words[0];
    const std::uint32_t copied = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(std::max(capacity, 0)));
    std::copy_n(words.begin() + 1, copied, values);
    return true;
}

bool CedarControlAPI::SetList3DFF(i32 index, i32 first, const i32* values, i32 count)
{
    std::uint32_t n = 0;
    if (!inRange(index, 1, 256) || (count > 0 && !allGiven(values)) || !countByte(kCountRegister, n))
        return false;
    std::vector<i32> words(n + 1, 0);
    words[0] = first;
    const std::uint32_t given = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(std::max(count, 0)));
    std::copy_n(values, given, words.begin() + 1);
    return writeWords(reg(0x3DFF, index), words.data(), n + 1, true);
}

bool CedarControlAPI::GetText3AFF(i32 index, char* buffer, i32 size)
{
    std::uint32_t n = 0;
    if (!inRange(index, 1, 256) || !allGiven(buffer) || !countByte(kTextLengthRegister, n))
        return false;
    std::vector<std::uint8_t> bytes(n + 1, 0);
    if (!readBytes(reg(0x3AFF, index), bytes.data(), n))
        return false;
    const auto* chars = reinterpret_cast<const char*>(bytes.data());
    return returnText(std::string_view(chars, strnlen(chars, n)), buffer, size) > 0;
}

bool CedarControlAPI::SetText3BFF(i32 index, const char* text)
{
    std::uint32_t n = 0;
    if (!inRange(index, 1, 256) || text == nullptr || !countByte(kTextLengthRegister, n) || n == 0)
        return false;
    std::vector<std::uint8_t> bytes(n, 0);
    std::memcpy(bytes.data(), text, std::min<std::size_t>(std::strlen(text), n - 1));
    return writeBytes(reg(0x3BFF, index), bytes.data(), n, true);
}

bool CedarControlAPI::getBits(std::uint16_t table, std::uint8_t** flags, i32 count)
{
    std::uint32_t rows = 0;
    std::uint32_t bitsPerRow = 0;
    if (count > 0 && (!allGiven(flags) || std::any_of(flags, flags + count, [](std::uint8_t* flag) { return !flag; })))
        return false;
    if (!countByte(kRowsRegister, rows) || !countByte(kCountRegister, bitsPerRow))
        return false;
    std::vector<std::uint8_t> bits((rows * bitsPerRow + 7) / 8 + 1, 0);
    if (!readBytes(table, bits.data(), (rows * bitsPerRow + 7) / 8))
        return false;
    const std::uint32_t stored = std::min<std::uint32_t>(rows, static_cast<std::uint32_t>(std::max(count, 0)));
    for (std::uint32_t row = 0; row < stored; ++row) {
        const std::uint32_t bit = row * bitsPerRow;
        *flags[row] = bitsPerRow == 0 ? 0 : (bits[bit / 8] >> (bit % 8)) & 1;
    }
    return true;
}

bool CedarControlAPI::GetBits3F00(std::uint8_t** flags, i32 count)
{
    return getBits(0x3F00, flags, count);
}
bool CedarControlAPI::GetBits3F01(std::uint8_t** flags, i32 count)
{
    return getBits(0x3F01, flags, count);
}
bool CedarControlAPI::Get3F04(i32* value)
{
    return readByte(0x3F04, value);
}
bool CedarControlAPI::Get3F02(i32* value)
{
    return readByte(0x3F02, value);
}
bool CedarControlAPI::Get3F03(i32* value)
{
    return readByte(0x3F03, value);
}
i32 CedarControlAPI::Value02A3()
{
    return valueWord(0x02A3);
}
i32 CedarControlAPI::Value02A4()
{
    return valueWord(0x02A4);
}
i32 CedarControlAPI::Value02A5()
{
    return valueWord(0x02A5);
}
bool CedarControlAPI::Get3504(i32* value)
{
    return readByte(0x3504, value);
}
bool CedarControlAPI::Set3505(i32 value)
{
    return writeByte(0x3505, lowByte(value));
}

bool CedarControlAPI::Get3506(bool* value)
{
    i32 byte = 0;
    if (!allGiven(value) || !readByte(0x3506, &byte))
        return false;
    *value = byte != 0;
    return true;
}

bool CedarControlAPI::Set3507(i32 value)
{
    return writeByte(0x3507, flagByte(value));
}
bool CedarControlAPI::Do3FDA()
{
    return command(0x3FDA);
}
bool CedarControlAPI::Do3FD9()
{
    return command(0x3FD9);
}
bool CedarControlAPI::Get3FD8(i32* value)
{
    return readByte(0x3FD8, value);
}
bool CedarControlAPI::Do3FD7()
{
    return command(0x3FD7);
}
bool CedarControlAPI::Do3FE0()
{
    return command(0x3FE0);
}

bool CedarControlAPI::Set3FDF(i32 value)
{
    const std::int16_t half = static_cast<std::int16_t>(value);
    return controller_.WriteHalfWords(0x3FDF, &half, 1);
}

bool CedarControlAPI::OpenSimulatorPort(std::uint32_t notifyValue)
{
    return controller_.OpenSimulator(notifyValue);
}

bool CedarControlAPI::GetOffsetByType(i32 type, i32* six)
{
    switch (type) {
    case 1:
        return readWords(0x3106, six, 6);
    case 2:
        return readWords(0x3202, six, 6);
    default:
        return inRange(type, 3, 8) && GetWorkOffset(type + 51, six);
    }
}

bool CedarControlAPI::SetOffsetByType(i32 type, const i32* six)
{
    switch (type) {
    case 1:
        return Set3107(six);
    case 2:
        return Set3335(six);
    default:
        return inRange(type, 3, 8) && SetWorkOffset(type + 51, six);
    }
}

} // namespace machine
