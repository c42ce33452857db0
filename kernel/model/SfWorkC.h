// Where a kernel document is worked on: work coordinate systems (a pair of inverse matrices
// between work and model coordinates, with their display of axes, frame and grid), their
// display settings and the manager holding the current one and named ones.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <cstdint>

class PmComposit;
class PmList;
class PmParamStr;

inline constexpr int kSfWorkCStatId = 123;
inline constexpr int kSfWorkCId = 161;
inline constexpr int kSfWorkCMgId = 162;

class KQ_EXPORT SfWorkCStat : public PmObject {
public:
    SfWorkCStat() = default;

    int isA() const override { return kSfWorkCStatId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    SpCoord3 axisLength() const { return axes; }
    SpCoord3 frameSize() const { return frame; }
    SpCoord3 gridPitch() const { return pitch; }
    int showAxes() const { return flags[0]; }
    int showFrame() const { return flags[1]; }
    int showGrid() const { return flags[2]; }
    void setAxisLength(double l) { axes.set(l, l, l); }
    void setFrameSize(double x, double y, double z) { frame.set(x, y, z); }
    void setGridPitch(double p) { pitch.set(p, p, p); }

    /// Snaps a point in work coordinates to the grid: x and y to the nearest pitch, z to 0;
    /// 1, or 0 (point unchanged) when the pitch's x or y is below 1e-6.
    int snapToGrid(SpCoord3& p) const;

private:
    SpCoord3 axes{20, 20, 20};
    SpCoord3 frame{200, 200, 200};
    SpCoord3 pitch{5, 5, 5};
    std::uint8_t flags[8] = {1, 1, 1, 0, 1, 1, 0, 0};
};

class KQ_EXPORT SfWorkC : public PmObject {
public:
    /// Identity matrices, not ok, no name.
    SfWorkC() = default;
    /// `modelToWork` = m, `workToModel` its inverse; ok.
    explicit SfWorkC(const SpMat44& m);
    /// The frame of three points (origin, towards x, on the positive y side) as `modelToWork`;
    /// not ok when the points are in line.
    SfWorkC(const SpCoord3& origin, const SpCoord3& px, const SpCoord3& pp);

    int isA() const override { return kSfWorkCId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    /// Puts the origin of `workToModel` at p.
    virtual void move(const SpCoord3& p);
    /// `modelToWork` concatenated with the rotation about an axis.
    virtual void rotate(double angle, int axis);
    /// `workToModel` = m (keeping its origin when `withOrigin` is 0).
    virtual void setMatrix(const SpMat44& m, int withOrigin);

    void name(const char* text);
    const char* name() const;
    void workToModel(SpCoord3& p) const { p.affineConvert(&toModel); }
    void modelToWork(SpCoord3& p) const { p.affineConvert(&toWork); }
    void workToModelVector(SpCoord3& v) const { v.affineConvertVector(&toModel); }
    void modelToWorkVector(SpCoord3& v) const { v.affineConvertVector(&toWork); }
    const SpMat44& workToModel() const { return toModel; }
    const SpMat44& modelToWork() const { return toWork; }
    SpCoord3 normalVector() const;
    int isOk() const { return ok; }
    /// Unit vectors of the work axes X, Y, Z in model coordinates.
    void getWorkDirAxis(SpCoord3* out) const;
    /// Axis arrows, frame and grid as the display state asks, in model coordinates; a new
    /// composite without reference.
    PmComposit* createDrawingGeom(const SfWorkCStat* state) const;

protected:
    ~SfWorkC() override;

private:
    SpMat44 toModel;
    SpMat44 toWork;
    std::uint8_t ok = 0;
    std::uint8_t spare[3] = {};
    PmParamStr* nameText = nullptr;
};

class KQ_EXPORT SfWorkCMg : public PmObject {
public:
    SfWorkCMg() = default;

    int isA() const override { return kSfWorkCMgId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    /// Makes a default display state and an empty list when missing.
    void setupWork();
    SfWorkC* current() const { return currentSystem; }
    void setCurrent(SfWorkC* system);
    SfWorkCStat* state() const { return stat; }
    int appendLast(SfWorkC* system);
    int removeByName(const char* name);
    int setCurrentByName(const char* name);
    int contains(SfWorkC* system);

protected:
    ~SfWorkCMg() override;

private:
    SfWorkC* find(const char* name);
    SfWorkC* currentSystem = nullptr;
    SfWorkCStat* stat = nullptr;
    PmList* list = nullptr;
    std::int32_t word = 0;
};
