// The NC-code interpreter over the QCL-1 one: decides the language of the file, reads NC
// blocks (words, modal groups, work offsets, one-shot codes), turns each block into modeling
// objects and runs them; motion and canned cycles follow the block's modal state.
#pragma once

#include "predict/interp/CModelingQueue.h"
#include "predict/interp/CQCL1Plus.h"

#include <cstdint>

namespace predict {

class CNCCode : public CQCL1Plus {
public:
    static constexpr int kErrNumberWithoutAddress = 8;
    static constexpr int kErrAddressWithoutNumber = 9;
    static constexpr int kErrValue = 10;

    enum Language : int { kQCL1 = 0, kNCCode = 1, kUndecided = 2 };

    explicit CNCCode(CMovingHead& head);

    bool DispatchCommand(CStream& stream) override;
    bool Initialize() override;
    bool BeginJob() override;
    bool EndJob() override;
    bool ClearOrigins() override;
    void SetExternalOffset(const Axis6& offset) override;
    Axis6 GetExternalOffset() override { return externalOffset_; }
    void SetWorkOffset(int n, const Axis6& point) override;
    Axis6 GetWorkOffset(int n) override;
    void SetIgnoreFeed(bool ignore) override { ignoreFeed_ = ignore ? 1 : 0; }
    bool JumpToExternalOffset(JumpAxes axes, std::int32_t speed) override;
    bool JumpToWorkOrigin(JumpAxes axes, int n, std::int32_t speed) override;
    bool JumpToFurtherOffset(JumpAxes axes, int n, std::int32_t speed) override;
    bool GetSettings(NCSettings& out) override;
    bool SetSettings(const NCSettings& settings) override;
    bool WriteSettings(CStream& stream) override;
    bool OnEnterCommand(CStream& stream) override;

    /// The default settings record, loaded by every ClearOrigins.
    virtual void LoadDefaultSettings(NCSettings& out);
    /// Called after each reset of the NC state.
    virtual void AfterNCReset() { }

    int language() const { return language_; }
    const std::uint8_t* modal() const { return modal_; }
    CModelingQueue& queue() { return queue_; }

protected:
    void EnterNCState();
    void ApplyWorkOrigin();
    Axis6 WorkOrigin() const;
    void ResetModal();
    bool ReadNCBlock(CStream& s);
    /// Reads the number after an address with `decimals` fraction digits; false on error.
    bool ReadNCNumber(CStream& s, int decimals, bool pointRule, std::int32_t& value, bool& hadPoint);
    bool CheckMPair(int code);
    bool ExecuteNCBlock();
    bool ApplySpindleCode();
    bool ApplyFeedWord();
    bool ApplyMCode();
    bool ExecuteBlock();
    bool ApplyOneShotCodes();
    bool ApplyMotion();
    bool ApplyCannedCycle();
    std::int32_t ToInternal(std::int32_t value) const;
    std::int32_t CuttingFeed() const;
    bool Has(char letter) const { return (addressMask_ & (1u << (letter - 'A'))) != 0; }
    std::int32_t Value(char letter) const { return address_[letter - 'A']; }
    void Consume(char letter) { addressMask_ &= ~(1u << (letter - 'A')); }
    /// When the block has a word for `axis` (0..5: X Y Z A B C), consumes it and gives its value,
    /// linear axes in internal units; false when it has none.
    bool takeAxisWord(int axis, std::int32_t& value);
    bool Jump(const Axis6& base, JumpAxes axes, std::int32_t speed);

    CModelingQueue queue_;
    std::uint8_t modal_[18] = {};
    std::uint8_t present_[100] = {};
    std::int32_t address_[26] = {};
    std::uint32_t addressMask_ = 0;
    int language_ = kUndecided;
    Axis6 externalOffset_;
    Axis6 workOffset_[6];
    std::uint8_t ignoreFeed_ = 0;
    std::uint8_t compensationActive_ = 0;
    std::uint8_t savedSpindleOnMove_ = 0;
    NCSettings settings_;
    std::uint16_t mPairFlags_ = 0;
    bool xHadPoint_ = false;
};

} // namespace predict
