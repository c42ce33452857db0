// The shading set-up of a kernel document (two colours and sixteen lights, record 0 the ambient
// light) and a stored image (three header words, a 256-entry colour table and a pixel buffer).
// Both are only kept and persisted; nothing in the kernel renders with them.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SfLight.h"

#include <cstdint>
#include <vector>

inline constexpr int kSfRenderId = 122;
inline constexpr int kSfXwdId = 131;

class KQ_EXPORT SfRender : public PmObject {
public:
    static constexpr int kLights = 16;
    static constexpr int kChunkBytes = 56 + kLights * 112;

    /// Grey first colour, black second; an ambient light (0.3, 0.3, 0.3) and a blue directional
    /// light along (-1, -1, -1).
    SfRender();
    SfRender(const SfRender&) = delete;
    SfRender& operator=(const SfRender&) = delete;

    /// 1 when the index lies in 0 .. 15 and the light was copied in, else 0.
    int setLight(int index, const SfLight& light);
    /// Copies the record (record 0 for an index outside 0 .. 15).
    void getLight(SfLight& out, int index) const;
    /// The first colour; the flag byte is the result.
    int firstColor(double& r, double& g, double& b) const;
    int secondColor(double& r, double& g, double& b) const;
    int lightEnabled(int index) const;
    int lightFlag(int index) const;
    /// Record 0 made ambient, other ambient records switched off: 1 when nothing changed.
    int validateLights();

    int isA() const override { return kSfRenderId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    std::uint8_t colorFlag = 0;
    std::uint8_t spare[7] = {};
    double first[3] = {0.5, 0.5, 0.5};
    double second[3] = {0.0, 0.0, 0.0};
    SfLight lights[kLights];

protected:
    ~SfRender() override = default;
};

class KQ_EXPORT SfXwd : public PmObject {
public:
    static constexpr int kFixedBytes = 1556;

    SfXwd() = default;
    SfXwd(const SfXwd&) = delete;
    SfXwd& operator=(const SfXwd&) = delete;

    int isA() const override { return kSfXwdId; }
    int savePart(PrFile* file) override;
    /// 1 when the chunk length agrees with the stored buffer size, else 0 (what was read stays).
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    std::int32_t header[3] = {};
    std::uint16_t colorTable[256][3] = {};
    std::int32_t extra = 0;
    /// The pixel bytes; the buffer size is their count.
    std::vector<std::uint8_t> pixels;

protected:
    ~SfXwd() override = default;
};
