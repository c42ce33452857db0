// Spindle driver base: the on/enabled state word with its small stack of saved states, the
// speed override and the commanded speed. The ramp that reaches a speed belongs to the
// concrete driver.
#pragma once

#include <cstdint>

namespace predict {

class CSpindleDriver {
public:
    static constexpr std::uint32_t kOn = 1;
    static constexpr std::uint32_t kEnabled = 2;

    virtual ~CSpindleDriver() = default;

    virtual void GetRange(std::int32_t& minimumRpm, std::int32_t& maximumRpm) const = 0;
    virtual bool IsChangingSpeed() const = 0;
    virtual std::int32_t GetSpeed() const = 0;
    virtual bool Enable() = 0;
    virtual void Disable() = 0;
    virtual bool CheckMeters(int) { return true; }
    virtual bool SetTarget(std::int32_t rpm) = 0;

    /// Resets the state to enabled and off at the minimum speed with a 100 % override.
    bool Initialize();
    /// Switches off for rpm <= 0; otherwise sets the clamped speed (with the override) and
    /// switches on.
    bool SetSpindle(std::int32_t rpm);
    /// Changes the commanded speed; a turning spindle follows it at once.
    void SetSpindleSpeed(std::int32_t rpm);

    bool isOn() const { return (state & kOn) != 0; }
    bool isEnabled() const { return (state & kEnabled) != 0; }

    std::uint32_t state = kEnabled;
    std::uint8_t spare[3] = {0, 0, 0};
    std::uint8_t depth = 0;
    std::int16_t overridePercent = 100;
    std::int32_t setSpeed = 0;
    std::int32_t savedSpeed = 0;

protected:
    std::int32_t Clamp(std::int32_t rpm) const;
};

} // namespace predict
