// The parameters of one drilling canned cycle. Z, R, step, dwell, radius and correction are kept
// at single precision, as the command files carry them.
#pragma once

#include "math/TPMVec3D.h"

#include <cstdint>

class TPMCannedCycle {
public:
    std::int32_t level = 0;
    std::int32_t cycleMode = 0;
    std::int32_t count = 1;
    std::int32_t suppleInfo = 0;
    std::int32_t correctFlag = 0;
    std::int32_t reserved = 0;
    float zValue = 0.0f;
    float rValue = 0.0f;
    float step = 0.0f;
    float dwellTime = 0.0f;
    float radius = 0.0f;
    float correctValue = 0.0f;
    double startX = 0.0;
    double startY = 0.0;
    double startZ = 0.0;

    TPMCannedCycle() = default;
    TPMCannedCycle(const TPMCannedCycle&) = default;
    TPMCannedCycle& operator=(const TPMCannedCycle&) = default;
    ~TPMCannedCycle() = default;

    /// Sets every field in one call; the start point is widened from float to double.
    void SetCannedCycle(std::int32_t level_, std::int32_t mode, std::int32_t count_, std::int32_t suppleInfo_,
                        std::int32_t correctFlag_, float correctVal, float z, float r, float step_, float dwell,
                        float rad, float startX_, float startY_, float startZ_);

    void SetLevel(std::int32_t v) { level = v; }
    std::int32_t GetLevel() const { return level; }
    std::int32_t GetCycleMode() const { return cycleMode; }
    void SetCount(std::int32_t v) { count = v; }
    std::int32_t GetCount() const { return count; }
    std::int32_t GetSuppleInfo() const { return suppleInfo; }
    std::int32_t GetCorrectFlg() const { return correctFlag; }

    void SetZValue(float v) { zValue = v; }
    float GetZVal() const { return zValue; }
    void SetRValue(float v) { rValue = v; }
    float GetRVal() const { return rValue; }
    void SetStep(float v) { step = v; }
    float GetStep() const { return step; }
    void SetDwelTime(float v) { dwellTime = v; }
    float GetDwelTime() const { return dwellTime; }
    void SetRad(float v) { radius = v; }
    float GetRad() const { return radius; }
    void SetCorrectVal(float v) { correctValue = v; }
    float GetCorrectVal() const { return correctValue; }

    void SetStartPoint(const TPMVec3D& p)
    {
        startX = p.x;
        startY = p.y;
        startZ = p.z;
    }
    TPMVec3D GetStartPoint() const { return TPMVec3D(startX, startY, startZ); }
    /// Depth of the cycle: |Z value - start z|.
    float GetLength() const;
};
