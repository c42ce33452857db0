// The Birch model interface: the registers it shares with the Cedar go through the Cedar
// interface over the same controller; the Birch's own and the differing ones are here.
#pragma once

#include "machine/CedarControlAPI.h"
#include "machine/RemoteControlAPI.h"
#include "machine/RemoteController.h"

namespace machine {

class BirchControlAPI final : public IBirchControlAPI {
public:
    explicit BirchControlAPI(CUSBMillingRemoteController& controller) : controller_(controller), cedar_(controller) { }

    const char* GetVersion() override;
    bool SendFile(const char* path, const char* documentName) override { return cedar_.SendFile(path, documentName); }
    bool SendData(const std::uint8_t* data, i32 length) override { return cedar_.SendData(data, length); }
    bool Request4() override { return cedar_.Request4(); }
    bool GetStatusBlock(CedarStatusBlock* block) override { return cedar_.GetStatusBlock(block); }
    bool GetDirect0248(i32* first, i32* second) override { return cedar_.GetDirect0248(first, second); }
    bool Get0251(i32* six) override { return cedar_.Get0251(six); }
    bool Get0253(i32* six) override { return cedar_.Get0253(six); }
    bool Set0258(i32 value) override { return cedar_.Set0258(value); }
    bool Set025A(i32 value) override;
    bool Get025B(i32* firstSix, i32* secondSix) override { return cedar_.Get025B(firstSix, secondSix); }
    bool Get025E(i32* six) override;
    bool Set025F(const i32* six) override;
    bool Get0265(i32* six) override;
    bool Set0260(const i32* six, i32 number) override { return cedar_.Set0260(six, number); }
    bool Set0262(const i32* six, i32 number) override { return cedar_.Set0262(six, number); }
    bool Set0263(const i32* six, i32 number) override { return cedar_.Set0263(six, number); }
    bool Set0264(const i32* six, i32 a, i32 b) override { return cedar_.Set0264(six, a, b); }
    bool Switch0270(i32 on) override { return cedar_.Switch0270(on); }
    bool Cancel() override { return cedar_.Cancel(); }
    bool Do0273() override { return cedar_.Do0273(); }
    bool Set0276Value2() override { return cedar_.Set0276Value2(); }
    bool Set0276Value3() override { return cedar_.Set0276Value3(); }
    bool Set0276ValueFF() override { return cedar_.Set0276ValueFF(); }
    bool RawSet0279() override { return cedar_.RawSet0279(); }
    i32 Value027C() override;
    bool Set027D(i32 value) override;
    bool GetRatio0280(i32* three) override;
    bool SetRatio0281(const i32* three) override;
    bool Set029A(i32 value) override { return cedar_.Set029A(value); }
    bool Do029B() override { return cedar_.Do029B(); }
    i32 ReadText02C0(char* buffer, i32 size) override { return cedar_.ReadText02C0(buffer, size); }
    bool Get02C3(std::int16_t* first, std::int16_t* second) override { return cedar_.Get02C3(first, second); }
    bool Do02C4() override { return cedar_.Do02C4(); }
    bool Get02C8(std::int16_t* first, std::int16_t* second) override { return cedar_.Get02C8(first, second); }
    bool GetRecord0327(BirchRecord16* record) override;
    bool Do0337() override { return cedar_.Do0337(); }
    bool Set0350(i32 a, i32 b, i32 c) override;
    bool Set0351(i32 a, i32 b, i32 c) override;
    bool Set0352(i32 a, i32 b, i32 c) override;
    i32 Value3000() override { return cedar_.Value3000(); }
    i32 Value3001() override { return cedar_.Value3001(); }
    bool Set3002(i32 value) override { return cedar_.Set3002(value); }
    bool Get3003(i32* first, i32* second) override { return cedar_.Get3003(first, second); }
    bool Set3004(i32 value) override { return cedar_.Set3004(value); }
    i32 Value3005() override { return cedar_.Value3005(); }
    bool Set3006(i32 value) override { return cedar_.Set3006(value); }
    i32 GetCommandLanguage() override { return cedar_.GetCommandLanguage(); }
    bool Set3101(i32 value) override { return cedar_.Set3101(value); }
    bool Get3106(i32* six) override { return cedar_.Get3106(six); }
    bool Set3107(const i32* six) override { return cedar_.Set3107(six); }
    bool Get3200(i32* a, i32* b, i32* c) override { return cedar_.Get3200(a, b, c); }
    bool Set3201(i32 a, i32 b, i32 c) override { return cedar_.Set3201(a, b, c); }
    bool Get3202(i32* six) override { return cedar_.Get3202(six); }
    bool Set3335(const i32* six) override { return cedar_.Set3335(six); }
    bool GetWorkOffset(i32 number, i32* six) override { return cedar_.GetWorkOffset(number, six); }
    bool SetWorkOffset(i32 number, const i32* six) override { return cedar_.SetWorkOffset(number, six); }
    bool GetExtraWorkOffset(i32 number, i32* six) override { return cedar_.GetExtraWorkOffset(number, six); }
    bool SetExtraWorkOffset(i32 number, const i32* six) override { return cedar_.SetExtraWorkOffset(number, six); }
    bool Set3469(i32 value) override;
    bool GetIndexed346B(i32 index, i32* value) override { return cedar_.GetIndexed346B(index, value); }
    bool SetIndexed347B(i32 index, i32 value) override { return cedar_.SetIndexed347B(index, value); }
    bool Set3500(i32 value) override { return cedar_.Set3500(value); }
    bool Set3501(i32 a, i32 b, i32 c) override;
    i32 Value0FFE() override;
    bool Set0FFD(i32 value, i32 flag) override;
    bool GetRecord0FFC(BirchRecord16* record) override;
    bool Do0FFB() override;
    i32 Value0FFF() override;
    bool OpenSimulatorPort(std::uint32_t notifyValue) override { return cedar_.OpenSimulatorPort(notifyValue); }

private:
    bool readRecord16(std::uint16_t number, BirchRecord16* record);
    bool writeTriple(std::uint16_t number, i32 a, i32 b, i32 c);

    CUSBMillingRemoteController& controller_;
    CedarControlAPI cedar_;
};

} // namespace machine
