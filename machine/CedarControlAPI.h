// The Cedar model interface: each operation a register of the Cedar machine, with its size,
// conversion and waits, mapped onto the controller's register operations.
#pragma once

#include "machine/RemoteControlAPI.h"
#include "machine/RemoteController.h"

#include "platform/Clock.h"

namespace machine {

// Presents the registers of the Cedar machine as typed calls, each public operation overriding one
// of the ICedarControlAPI interface. The private helpers below them take a register number and
// move words, bytes or a mixed record, so an operation needs to add little beyond its number,
// count and conversion. Both the operations and the helpers work through one controller, and a
// clock paces the long correction procedures. Most calls report success as a bool and hand values
// back through pointers, while the Value calls return the value itself.
class CedarControlAPI final : public ICedarControlAPI {
public:
    /// `clock` paces the waits of the correction procedures.
    explicit CedarControlAPI(CUSBMillingRemoteController& controller,
                             platform::Clock& clock = platform::systemClock()) :
        controller_(controller),
        clock_(clock)
    {
    }

    const char* GetVersion() override;
    bool SendFile(const char* path, const char* documentName) override;
    bool SendData(const std::uint8_t* data, i32 length) override;
    bool Request4() override;
    bool GetStatusBlock(CedarStatusBlock* block) override;
    // The array parameters named six, three or four are plain pointers, so the compiler does not
    // check their length. The caller must supply as many elements as the name says.
    bool GetDirect0248(i32* first, i32* second) override;
    bool Get0251(i32* six) override;
    bool Get0252(i32* six) override;
    bool Get0253(i32* six) override;
    bool Set0258(i32 value) override;
    // CorrectionRun reads register 0x025B as twelve words: six lower limits, then six upper ones.
    // The upper word of Z is not a position there; the lower limit is subtracted from it first.
    bool Get025B(i32* firstSix, i32* secondSix) override;
    bool Get34F6(i32* six) override;
    bool Get34F7(i32* six) override;
    bool Set0260(const i32* six, i32 number) override;
    bool Set0262(const i32* six, i32 number) override;
    // In CorrectionRun the 0x0263 record is 28 bytes: a 16-bit speed, a zero half-word and six
    // 32-bit axis words.
    bool Set0263(const i32* six, i32 number) override;
    // Register 0x0264 has the same layout as 0x0263, but both half-words are used: CorrectionRun
    // puts the touch speed first and the release speed second.
    bool Set0264(const i32* six, i32 a, i32 b) override;
    // CorrectionRun reads 0x3503 as seven words, a scan result code followed by the six axis
    // positions of the contact.
    bool Get3503(i32* first, i32* six) override;
    bool Clear0291() override;
    bool Do3A10() override;
    bool Switch0270(i32 on) override;
    bool Cancel() override;
    bool Do0273() override;
    bool Set0276Value2() override;
    bool Set0276Value3() override;
    bool Set0276ValueFF() override;
    bool RawSet0279() override;
    // CorrectionRun takes the same arguments: a non-zero answer from abortQuery, which is called
    // with userValue, cancels the run, and the returned code is one that correctionResultName can
    // name.
    i32 ExecuteMagazineCorrection(const char* parameterFile, const char* logFile, i32 kind,
                                  CorrectionAbortQuery abortQuery, i32 userValue, bool clearFirst) override;
    i32 ExecuteRotaryAxisCorrection(const char* parameterFile, const char* logFile, i32 kind,
                                    CorrectionAbortQuery abortQuery, i32 userValue, bool setOriginY, bool resetOriginA,
                                    bool clearFirst) override;
    i32 ExecuteTotalCorrection(const char* parameterFile, const char* logFile, i32 kind,
                               CorrectionAbortQuery abortQuery, i32 userValue, bool setOriginY, bool resetOriginA,
                               bool clearFirstMagazine, bool clearFirstRotary) override;
    bool GetRatio0280(i32* six) override;
    bool SetRatio0281(const i32* six) override;
    bool Get0284(i32* six) override;
    bool Set0285(const i32* six) override;
    bool Do3FFF() override;
    bool Get3FFE(i32* three) override;
    bool Get3FD5(i32* six) override;
    bool Set3FD6(std::int64_t a, std::int64_t b, std::int64_t c) override;
    bool Get3FF8(i32* firstThree, i32* secondThree) override;
    // CorrectionRun fills 0x3FF9 in one write of six words, point P1 in the first three and P2 in
    // the last three, which is the split of the two arrays here.
    bool Set3FF9(const i32* firstThree, const i32* secondThree) override;
    bool Get3FF6(i32* firstThree, i32* secondThree) override;
    bool Set3FF7(const i32* firstThree, const i32* secondThree) override;
    bool Get3FFC(i32* firstThree, i32* secondThree) override;
    bool Set3FFD(const i32* firstThree, const i32* secondThree) override;
    bool Get3FFA(i32* firstThree, i32* secondThree) override;
    bool Set3FFB(const i32* firstThree, const i32* secondThree) override;
    bool Get3FF2(i32* a, i32* b, i32* c) override;
    bool Set3FF3(i32 a, i32 b, i32 c) override;
    bool Get3FF4(i32* a, i32* b, i32* c) override;
    bool Set3FF5(i32 a, i32 b, i32 c) override;
    bool Get3FF0(i32* value) override;
    bool Set3FF1(i32 value) override;
    bool Get3FEE(i32* value) override;
    bool Set3FEF(i32 value) override;
    // The magazine correction's state: CorrectionRun reads 0x3FE6 before a rotary-axis correction,
    // and writes 0 or 1 to 0x3FE7 around its changes to the magazine offsets.
    bool Get3FE6(i32* value) override;
    bool Set3FE7(i32 value) override;
    // The numbers run the other way round from the neighbouring pairs: the read register, 0x3FE9,
    // is one above the write register, 0x3FE8.
    bool Get3FE9(i32* value) override;
    bool Set3FE8(i32 value) override;
    bool Get3FE3(i32* three) override;
    bool Set3FE4(i32 a, i32 b, i32 c) override;
    bool Do3FE2() override;
    bool Get3FE1(i32* three) override;
    i32 Value3A11() override;
    bool Set3A12(i32 value) override;
    bool Set029A(i32 value) override;
    bool Do029B() override;
    i32 ReadText02C0(char* buffer, i32 size) override;
    bool Get02C3(std::int16_t* first, std::int16_t* second) override;
    bool Do02C4() override;
    bool Get02C8(std::int16_t* first, std::int16_t* second) override;
    bool Get0327(i32* value) override;
    bool Do0337() override;
    i32 Value3000() override;
    i32 Value3001() override;
    bool Set3002(i32 value) override;
    bool Get3003(i32* first, i32* second) override;
    bool Set3004(i32 value) override;
    i32 Value3005() override;
    bool Set3006(i32 value) override;
    bool Do3007() override;
    bool Get3008(i32* four, i32 count) override;
    bool Set3FED(i32 value) override;
    bool Do3FE5() override;
    bool Get3A01(i32* value) override;
    i32 GetCommandLanguage() override;
    bool Set3101(i32 value) override;
    bool Get3106(i32* six) override;
    bool Set3107(const i32* six) override;
    bool Get3200(i32* a, i32* b, i32* c) override;
    bool Set3201(i32 a, i32 b, i32 c) override;
    bool Get3202(i32* six) override;
    bool Set3335(const i32* six) override;
    bool GetWorkOffset(i32 number, i32* six) override;
    bool SetWorkOffset(i32 number, const i32* six) override;
    bool GetExtraWorkOffset(i32 number, i32* six) override;
    bool SetExtraWorkOffset(i32 number, const i32* six) override;
    bool Set3469(i32 value) override;
    bool GetIndexed346B(i32 index, i32* value) override;
    bool SetIndexed347B(i32 index, i32 value) override;
    bool Set3500(i32 value) override;
    bool Set3501(i32 a, i32 b) override;
    bool Set3502(i32 a, i32 b, i32 c) override;
    // The index is an offset to the register number: CorrectionRun reads 0x3606 for index 6 and
    // writes 0x3640 to 0x3646 for indexes 0 to 6.
    bool GetIndexed3600(i32 index, i32* three) override;
    bool SetIndexed3640(i32 index, std::int64_t wide, i32 value) override;
    // CorrectionRun sends one byte to 0x3680, 0 to put the held tool back and 6 to pick the one in
    // stocker 6.
    bool Set3680(i32 value) override;
    bool Set3681(i32 value) override;
    bool Get3682(i32* value) override;
    bool Set3683(i32 value) override;
    i32 Value3684() override;
    bool GetPair3684(i32 index, i32* first, i32* second) override;
    bool SetPair36C4(i32 index, i32 first, i32 second) override;
    bool GetList3CFF(i32 index, i32* first, i32* values, i32 capacity) override;
    bool SetList3DFF(i32 index, i32 first, const i32* values, i32 count) override;
    bool GetText3AFF(i32 index, char* buffer, i32 size) override;
    bool SetText3BFF(i32 index, const char* text) override;
    bool GetBits3F00(std::uint8_t** flags, i32 count) override;
    bool GetBits3F01(std::uint8_t** flags, i32 count) override;
    bool Get3F04(i32* value) override;
    bool Get3F02(i32* value) override;
    bool Get3F03(i32* value) override;
    i32 Value02A3() override;
    i32 Value02A4() override;
    i32 Value02A5() override;
    bool Get3504(i32* value) override;
    bool Set3505(i32 value) override;
    bool Get3506(bool* value) override;
    bool Set3507(i32 value) override;
    bool Get3FDC(i32* value) override;
    bool Set3FDD(i32 value) override;
    bool Do3FDA() override;
    bool Do3FD9() override;
    bool Get3FD8(i32* value) override;
    bool Do3FD7() override;
    bool Do3FE0() override;
    bool Set3FDF(i32 value) override;
    bool OpenSimulatorPort(std::uint32_t notifyValue) override;
    bool GetOffsetByType(i32 type, i32* six) override;
    bool SetOffsetByType(i32 type, const i32* six) override;

private:
    // The Birch library runs its own registers through the same helpers.
    friend class BirchControlAPI;

    bool readWords(std::uint16_t number, i32* words, std::uint32_t count);
    bool writeWords(std::uint16_t number, const i32* words, std::uint32_t count, bool settle);
    bool readBytes(std::uint16_t number, std::uint8_t* bytes, std::uint32_t count);
    bool writeBytes(std::uint16_t number, const std::uint8_t* bytes, std::uint32_t count, bool settle);
    bool writeByte(std::uint16_t number, std::uint8_t byte, bool settle = false);
    bool command(std::uint16_t number);
    // Two 16-bit values and six 32-bit words, the shape of the 28-byte move and scan records.
    // Values wider than 16 bits do not fit a and b.
    bool writeRecord(std::uint16_t number, const i32* six, std::int16_t a, std::int16_t b);
    // The value is the return value itself, so unlike readByte there is no separate success result
    // for the caller to test.
    i32 valueWord(std::uint16_t number);
    i32 valueByte(std::uint16_t number);
    bool readByte(std::uint16_t number, i32* value);
    bool getBits(std::uint16_t table, std::uint8_t** flags, i32 count);
    /// The count or length byte register (0 fails).
    bool countByte(std::uint16_t number, std::uint32_t& count);

    // Both are references and are not owned, so the controller and the clock must outlive this
    // object.
    CUSBMillingRemoteController& controller_;
    platform::Clock& clock_;
};

} // namespace machine
