// The interfaces a control library hands out through its exports: the connection interface, the
// generic control interface and the Cedar model interface, each operation in its slot order.
// Callers never create, copy or free these objects; the pointers stay valid while the library
// is loaded. Results: bool, or a 32-bit int with -1 for failure. A text comes back into
// (buffer, size): the result is its length plus one; a null buffer only asks for that; a size
// below it gives -1 and copies nothing.
#pragma once

#include <cstdint>

/// The status block of GET value 256 (56 bytes), words in host order.
struct CedarStatusBlock {
    // The fields lie without gaps: status at byte 0, positions at 8, word at 32, half at 36 and
    // rest at 38, which ends at 56. Reordering or widening a field shifts all that follow it.
    std::int32_t status[2];
    std::int32_t positions[6];
    std::int32_t word;
    std::int16_t half;
    std::uint8_t rest[18];
};
// Catches a change of the total size at build time, but not two fields of equal size being
// swapped.
static_assert(sizeof(CedarStatusBlock) == 56);

/// Asked by a correction procedure whether to stop: non-zero stops it. Gets the caller's value.
using CorrectionAbortQuery = std::int32_t (*)(std::int32_t userValue);

// Callers reach these methods by their position in the virtual table, so the declaration order is
// part of the binary contract. Inserting, removing or reordering a method makes a caller built
// against the old order call the wrong one.
class IRemoteConnectAPI {
public:
    virtual const char* GetVersion() = 0;
    virtual bool Open(const char* deviceName) = 0;
    virtual bool Reopen() = 0;
    virtual bool IsConnected() = 0;
    virtual std::int32_t EnumDevices() = 0;
    virtual const char* GetDeviceNameAt(std::int32_t index) = 0;
    virtual std::int32_t GetDeviceName(char* buffer, std::int32_t size) = 0;
    virtual bool Close() = 0;
    // The implementation in RemoteConnectAPI.cpp accepts null for either place and returns false
    // when either half is -1.
    virtual bool GetStatus(std::int32_t* first, std::int32_t* second) = 0;

protected:
    // Protected, so deleting through an interface pointer does not compile, and not virtual, so it
    // takes no slot in the table.
    ~IRemoteConnectAPI() = default;
};

// Slot order is binding here as well. The numbers in these names are decimal, while those in the
// Cedar and Birch interfaces are hexadecimal: 529 here would be 0211 there.
class IRemoteControlAPI {
public:
    virtual const char* GetVersion() = 0;
    virtual bool GetStatus(std::int32_t* first, std::int32_t* second) = 0;
    // The size counts bytes, not ints: a whole CedarStatusBlock takes 56, which is 14 ints. The
    // result is the number of bytes read.
    virtual std::int32_t ReadStatusBlock(std::int32_t* buffer, std::int32_t bytes) = 0;
    // As an example of the text convention, a text of 4 characters gives 5; a buffer of size 5
    // holds it, and one of size 4 gives -1.
    virtual std::int32_t GetText529(char* buffer, std::int32_t size) = 0;
    virtual std::int32_t GetText257(char* buffer, std::int32_t size) = 0;
    virtual std::int32_t GetText512(char* buffer, std::int32_t size) = 0;
    virtual std::int32_t GetText514(char* buffer, std::int32_t size) = 0;
    virtual std::int32_t GetValue519() = 0;
    virtual std::int32_t GetDeviceId(char* buffer, std::int32_t size) = 0;
    virtual std::int32_t GetValue560() = 0;
    virtual std::int32_t GetValue570() = 0;
    virtual bool SetValue575(std::int32_t value) = 0;
    virtual bool SetValue576(std::int32_t value) = 0;
    virtual bool SetValue577(std::int32_t value) = 0;
    virtual bool ClearValue629() = 0;
    virtual bool Command628() = 0;
    // Sets the first three words of a 12-word block; the other nine go out as zero.
    virtual bool SetBlock656(std::int32_t a, std::int32_t b, std::int32_t c) = 0;
    // Keeps its slot although it does nothing but return -1; without it Command742 would move up
    // by one.
    virtual std::int32_t Unsupported(std::int32_t a, std::int32_t b) = 0;
    virtual bool Command742() = 0;

protected:
    ~IRemoteControlAPI() = default;
};

/// The Cedar machine's registers by number. Six-int records are arrays of six; "three ints"
/// records arrays of three.
class ICedarControlAPI {
public:
    using i32 = std::int32_t;
    virtual const char* GetVersion() = 0;
    virtual bool SendFile(const char* path, const char* documentName) = 0;
    // The length is a signed count of bytes, so a caller holding a size_t must check that it fits.
    virtual bool SendData(const std::uint8_t* data, i32 length) = 0;
    virtual bool Request4() = 0;
    virtual bool GetStatusBlock(CedarStatusBlock* block) = 0;
    virtual bool GetDirect0248(i32* first, i32* second) = 0;
    // The caller provides room for six ints, 24 bytes; the pointer type does not carry that
    // length, so a shorter array is not noticed by the compiler.
    virtual bool Get0251(i32* six) = 0;
    virtual bool Get0252(i32* six) = 0;
    virtual bool Get0253(i32* six) = 0;
    virtual bool Set0258(i32 value) = 0;
    // Two separate places of six ints each, not one array of twelve.
    virtual bool Get025B(i32* firstSix, i32* secondSix) = 0;
    virtual bool Get34F6(i32* six) = 0;
    virtual bool Get34F7(i32* six) = 0;
    virtual bool Set0260(const i32* six, i32 number) = 0;
    virtual bool Set0262(const i32* six, i32 number) = 0;
    virtual bool Set0263(const i32* six, i32 number) = 0;
    virtual bool Set0264(const i32* six, i32 a, i32 b) = 0;
    // The first place takes a single int and the second six; both have the same type, so swapping
    // them compiles.
    virtual bool Get3503(i32* first, i32* six) = 0;
    virtual bool Clear0291() = 0;
    virtual bool Do3A10() = 0;
    virtual bool Switch0270(i32 on) = 0;
    virtual bool Cancel() = 0;
    virtual bool Do0273() = 0;
    // This and the next two methods name one register with three fixed values, so the caller
    // passes none.
    virtual bool Set0276Value2() = 0;
    virtual bool Set0276Value3() = 0;
    virtual bool Set0276ValueFF() = 0;
    virtual bool RawSet0279() = 0;
    // Runs on the caller's thread and comes back only when the correction has ended. In
    // CorrectionResult 0 means success and other values name a reason, so the result must not be
    // tested like the bool of the other methods.
    virtual i32 ExecuteMagazineCorrection(const char* parameterFile, const char* logFile, i32 kind,
                                          CorrectionAbortQuery abortQuery, i32 userValue, bool clearFirst) = 0;
    // The three flags at the end are all bool and easily swapped: origin Y, origin A, then
    // clearing first.
    virtual i32 ExecuteRotaryAxisCorrection(const char* parameterFile, const char* logFile, i32 kind,
                                            CorrectionAbortQuery abortQuery, i32 userValue, bool setOriginY,
                                            bool resetOriginA, bool clearFirst) = 0;
    // Does both corrections in a row, which is why the clear flag comes twice, magazine before
    // rotary. The origin flags belong to the rotary part, as in ExecuteRotaryAxisCorrection.
    virtual i32 ExecuteTotalCorrection(const char* parameterFile, const char* logFile, i32 kind,
                                       CorrectionAbortQuery abortQuery, i32 userValue, bool setOriginY,
                                       bool resetOriginA, bool clearFirstMagazine, bool clearFirstRotary) = 0;
    // Values are offsets from one in millionths, as RatioWords.h describes: 500 stands for 1000500
    // / 1000000, and 0 for a ratio of exactly one. Six values travel as twelve words, numerators
    // first.
    virtual bool GetRatio0280(i32* six) = 0;
    virtual bool SetRatio0281(const i32* six) = 0;
    virtual bool Get0284(i32* six) = 0;
    virtual bool Set0285(const i32* six) = 0;
    virtual bool Do3FFF() = 0;
    virtual bool Get3FFE(i32* three) = 0;
    virtual bool Get3FD5(i32* six) = 0;
    // The arguments are 64 bits wide. A product of two i32 values must be widened before the
    // multiplication, because converting at the call comes after the overflow.
    virtual bool Set3FD6(std::int64_t a, std::int64_t b, std::int64_t c) = 0;
    virtual bool Get3FF8(i32* firstThree, i32* secondThree) = 0;
    virtual bool Set3FF9(const i32* firstThree, const i32* secondThree) = 0;
    virtual bool Get3FF6(i32* firstThree, i32* secondThree) = 0;
    virtual bool Set3FF7(const i32* firstThree, const i32* secondThree) = 0;
    virtual bool Get3FFC(i32* firstThree, i32* secondThree) = 0;
    virtual bool Set3FFD(const i32* firstThree, const i32* secondThree) = 0;
    virtual bool Get3FFA(i32* firstThree, i32* secondThree) = 0;
    virtual bool Set3FFB(const i32* firstThree, const i32* secondThree) = 0;
    virtual bool Get3FF2(i32* a, i32* b, i32* c) = 0;
    virtual bool Set3FF3(i32 a, i32 b, i32 c) = 0;
    virtual bool Get3FF4(i32* a, i32* b, i32* c) = 0;
    virtual bool Set3FF5(i32 a, i32 b, i32 c) = 0;
    virtual bool Get3FF0(i32* value) = 0;
    virtual bool Set3FF1(i32 value) = 0;
    virtual bool Get3FEE(i32* value) = 0;
    virtual bool Set3FEF(i32 value) = 0;
    virtual bool Get3FE6(i32* value) = 0;
    virtual bool Set3FE7(i32 value) = 0;
    virtual bool Get3FE9(i32* value) = 0;
    virtual bool Set3FE8(i32 value) = 0;
    virtual bool Get3FE3(i32* three) = 0;
    // Takes the three values one by one, while the getter before it fills one array.
    virtual bool Set3FE4(i32 a, i32 b, i32 c) = 0;
    virtual bool Do3FE2() = 0;
    virtual bool Get3FE1(i32* three) = 0;
    // The value is itself the result, so a register holding -1 looks like a failure. The Get
    // methods with an out-place keep the two apart.
    virtual i32 Value3A11() = 0;
    virtual bool Set3A12(i32 value) = 0;
    virtual bool Set029A(i32 value) = 0;
    virtual bool Do029B() = 0;
    virtual i32 ReadText02C0(char* buffer, i32 size) = 0;
    // These places are 16 bits wide, unlike the i32 places of most getters.
    virtual bool Get02C3(std::int16_t* first, std::int16_t* second) = 0;
    virtual bool Do02C4() = 0;
    virtual bool Get02C8(std::int16_t* first, std::int16_t* second) = 0;
    virtual bool Get0327(i32* value) = 0;
    virtual bool Do0337() = 0;
    virtual i32 Value3000() = 0;
    virtual i32 Value3001() = 0;
    virtual bool Set3002(i32 value) = 0;
    virtual bool Get3003(i32* first, i32* second) = 0;
    virtual bool Set3004(i32 value) = 0;
    virtual i32 Value3005() = 0;
    virtual bool Set3006(i32 value) = 0;
    virtual bool Do3007() = 0;
    virtual bool Get3008(i32* four, i32 count) = 0;
    virtual bool Set3FED(i32 value) = 0;
    virtual bool Do3FE5() = 0;
    virtual bool Get3A01(i32* value) = 0;
    virtual i32 GetCommandLanguage() = 0;
    virtual bool Set3101(i32 value) = 0;
    virtual bool Get3106(i32* six) = 0;
    virtual bool Set3107(const i32* six) = 0;
    virtual bool Get3200(i32* a, i32* b, i32* c) = 0;
    virtual bool Set3201(i32 a, i32 b, i32 c) = 0;
    virtual bool Get3202(i32* six) = 0;
    virtual bool Set3335(const i32* six) = 0;
    virtual bool GetWorkOffset(i32 number, i32* six) = 0;
    virtual bool SetWorkOffset(i32 number, const i32* six) = 0;
    virtual bool GetExtraWorkOffset(i32 number, i32* six) = 0;
    virtual bool SetExtraWorkOffset(i32 number, const i32* six) = 0;
    virtual bool Set3469(i32 value) = 0;
    virtual bool GetIndexed346B(i32 index, i32* value) = 0;
    // Reading and writing use different register numbers, 346B and 347B, but the same kind of
    // index. An index out of range is refused before anything goes to the machine.
    virtual bool SetIndexed347B(i32 index, i32 value) = 0;
    virtual bool Set3500(i32 value) = 0;
    virtual bool Set3501(i32 a, i32 b) = 0;
    virtual bool Set3502(i32 a, i32 b, i32 c) = 0;
    virtual bool GetIndexed3600(i32 index, i32* three) = 0;
    // One 64-bit and one 32-bit value make 96 bits, the size of the three ints that GetIndexed3600
    // gives.
    virtual bool SetIndexed3640(i32 index, std::int64_t wide, i32 value) = 0;
    virtual bool Set3680(i32 value) = 0;
    virtual bool Set3681(i32 value) = 0;
    virtual bool Get3682(i32* value) = 0;
    virtual bool Set3683(i32 value) = 0;
    virtual i32 Value3684() = 0;
    virtual bool GetPair3684(i32 index, i32* first, i32* second) = 0;
    virtual bool SetPair36C4(i32 index, i32 first, i32 second) = 0;
    // The capacity is the room in values, counted in ints; the separate first value is not part of
    // that array.
    virtual bool GetList3CFF(i32 index, i32* first, i32* values, i32 capacity) = 0;
    virtual bool SetList3DFF(i32 index, i32 first, const i32* values, i32 count) = 0;
    // Returns bool, not the length plus one, so the result cannot tell how large a buffer is
    // needed.
    virtual bool GetText3AFF(i32 index, char* buffer, i32 size) = 0;
    virtual bool SetText3BFF(i32 index, const char* text) = 0;
    // Takes a pointer to pointers, so a flat byte array cannot be passed directly.
    virtual bool GetBits3F00(std::uint8_t** flags, i32 count) = 0;
    virtual bool GetBits3F01(std::uint8_t** flags, i32 count) = 0;
    virtual bool Get3F04(i32* value) = 0;
    virtual bool Get3F02(i32* value) = 0;
    virtual bool Get3F03(i32* value) = 0;
    virtual i32 Value02A3() = 0;
    virtual i32 Value02A4() = 0;
    virtual i32 Value02A5() = 0;
    virtual bool Get3504(i32* value) = 0;
    virtual bool Set3505(i32 value) = 0;
    // The place is a bool, although the matching setter takes an i32; an i32 variable cannot be
    // used here.
    virtual bool Get3506(bool* value) = 0;
    virtual bool Set3507(i32 value) = 0;
    virtual bool Get3FDC(i32* value) = 0;
    virtual bool Set3FDD(i32 value) = 0;
    virtual bool Do3FDA() = 0;
    virtual bool Do3FD9() = 0;
    virtual bool Get3FD8(i32* value) = 0;
    virtual bool Do3FD7() = 0;
    virtual bool Do3FE0() = 0;
    virtual bool Set3FDF(i32 value) = 0;
    virtual bool OpenSimulatorPort(std::uint32_t notifyValue) = 0;
    virtual bool GetOffsetByType(i32 type, i32* six) = 0;
    // The last slot. A method added after it leaves the earlier positions as they are, while one
    // added higher up shifts those below it.
    virtual bool SetOffsetByType(i32 type, const i32* six) = 0;

protected:
    ~ICedarControlAPI() = default;
};

/// The Birch's 16-byte record (0x0327, 0x0FFC), every field in host order.
struct BirchRecord16 {
    // The layout has no gaps: words at byte 0, value at 8 and three at 10, ending at 16.
    std::int32_t words[2];
    std::int16_t value;
    std::int16_t three[3];
};
// Holds the record to its 16 bytes, so a widened field stops the build.
static_assert(sizeof(BirchRecord16) == 16);

/// The Birch machine's registers by number, in the Birch library's slot order.
class IBirchControlAPI {
public:
    using i32 = std::int32_t;
    virtual const char* GetVersion() = 0;
    virtual bool SendFile(const char* path, const char* documentName) = 0;
    virtual bool SendData(const std::uint8_t* data, i32 length) = 0;
    virtual bool Request4() = 0;
    virtual bool GetStatusBlock(CedarStatusBlock* block) = 0;
    virtual bool GetDirect0248(i32* first, i32* second) = 0;
    virtual bool Get0251(i32* six) = 0;
    // The tables part here: the first seven slots match the Cedar's, but the Cedar has Get0252 in
    // this place. A pointer to one interface must therefore never be used as the other.
    virtual bool Get0253(i32* six) = 0;
    virtual bool Set0258(i32 value) = 0;
    virtual bool Set025A(i32 value) = 0;
    virtual bool Get025B(i32* firstSix, i32* secondSix) = 0;
    virtual bool Get025E(i32* six) = 0;
    virtual bool Set025F(const i32* six) = 0;
    virtual bool Get0265(i32* six) = 0;
    virtual bool Set0260(const i32* six, i32 number) = 0;
    virtual bool Set0262(const i32* six, i32 number) = 0;
    virtual bool Set0263(const i32* six, i32 number) = 0;
    virtual bool Set0264(const i32* six, i32 a, i32 b) = 0;
    virtual bool Switch0270(i32 on) = 0;
    virtual bool Cancel() = 0;
    virtual bool Do0273() = 0;
    virtual bool Set0276Value2() = 0;
    virtual bool Set0276Value3() = 0;
    virtual bool Set0276ValueFF() = 0;
    virtual bool RawSet0279() = 0;
    virtual i32 Value027C() = 0;
    virtual bool Set027D(i32 value) = 0;
    // Three ratios here, where the Cedar method of the same name fills six; the unit is the same.
    virtual bool GetRatio0280(i32* three) = 0;
    virtual bool SetRatio0281(const i32* three) = 0;
    virtual bool Set029A(i32 value) = 0;
    virtual bool Do029B() = 0;
    virtual i32 ReadText02C0(char* buffer, i32 size) = 0;
    virtual bool Get02C3(std::int16_t* first, std::int16_t* second) = 0;
    virtual bool Do02C4() = 0;
    virtual bool Get02C8(std::int16_t* first, std::int16_t* second) = 0;
    // The Cedar reads a single int under this number; here the caller gives room for the whole
    // 16-byte record.
    virtual bool GetRecord0327(BirchRecord16* record) = 0;
    virtual bool Do0337() = 0;
    virtual bool Set0350(i32 a, i32 b, i32 c) = 0;
    virtual bool Set0351(i32 a, i32 b, i32 c) = 0;
    virtual bool Set0352(i32 a, i32 b, i32 c) = 0;
    virtual i32 Value3000() = 0;
    virtual i32 Value3001() = 0;
    virtual bool Set3002(i32 value) = 0;
    virtual bool Get3003(i32* first, i32* second) = 0;
    virtual bool Set3004(i32 value) = 0;
    virtual i32 Value3005() = 0;
    virtual bool Set3006(i32 value) = 0;
    virtual i32 GetCommandLanguage() = 0;
    virtual bool Set3101(i32 value) = 0;
    virtual bool Get3106(i32* six) = 0;
    virtual bool Set3107(const i32* six) = 0;
    virtual bool Get3200(i32* a, i32* b, i32* c) = 0;
    virtual bool Set3201(i32 a, i32 b, i32 c) = 0;
    virtual bool Get3202(i32* six) = 0;
    virtual bool Set3335(const i32* six) = 0;
    virtual bool GetWorkOffset(i32 number, i32* six) = 0;
    virtual bool SetWorkOffset(i32 number, const i32* six) = 0;
    virtual bool GetExtraWorkOffset(i32 number, i32* six) = 0;
    virtual bool SetExtraWorkOffset(i32 number, const i32* six) = 0;
    virtual bool Set3469(i32 value) = 0;
    virtual bool GetIndexed346B(i32 index, i32* value) = 0;
    virtual bool SetIndexed347B(i32 index, i32 value) = 0;
    virtual bool Set3500(i32 value) = 0;
    // Takes three values, while the Cedar method of the same name takes two.
    virtual bool Set3501(i32 a, i32 b, i32 c) = 0;
    virtual i32 Value0FFE() = 0;
    virtual bool Set0FFD(i32 value, i32 flag) = 0;
    virtual bool GetRecord0FFC(BirchRecord16* record) = 0;
    virtual bool Do0FFB() = 0;
    virtual i32 Value0FFF() = 0;
    // The last slot here, whereas the Cedar has two more methods after its own.
    virtual bool OpenSimulatorPort(std::uint32_t notifyValue) = 0;

protected:
    // Protected for the same reason as in the other interfaces: the library owns the object, and
    // callers must not delete it.
    ~IBirchControlAPI() = default;
};

extern "C" {
/// The exports of a control library; CedarControlAPI exports GetCedarControlAPI, BirchControlAPI
/// GetBirchControlAPI.
using GetRemoteConnectAPIFunction = IRemoteConnectAPI* (*)();
using GetRemoteControlAPIFunction = IRemoteControlAPI* (*)();
using GetCedarControlAPIFunction = ICedarControlAPI* (*)();
using GetBirchControlAPIFunction = IBirchControlAPI* (*)();
}
