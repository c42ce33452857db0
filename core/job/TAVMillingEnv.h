// The job-wide cutting environment: the answers of the model set-up questions, scale and
// direction of the imported model, the cutting material, and the placement of the target model,
// the stock, the support and the second-edit translation, which live here because the model
// objects themselves are not stored in the project object file.
#pragma once

#include "core/TAVObject.h"
#include "math/TPMVec3D.h"
#include "platform/Guid.h"

#include <array>
#include <string>
#include <cstdint>

class TAVCoreObjectFile;
class TAVModel;
class TAVSupport;
class TAVWorkModel;

/// Object id 1008, version 1300. Copies copy every member.
class TAVMillingEnv : public TAVObject {
public:
    /// The stock's settings as the work model reports them.
    struct WorkValues {
        bool created = false;
        bool display = false;
        TPMVec3D size{-1.0, -1.0, -1.0};
        TPMVec3D center;
        double radius = 0.0;
        double length = 0.0;
        TPMVec3D minSize{-1.0, -1.0, -1.0};
        double minDiameter = 0.0;
        double minLength = 0.0;
        bool clamp = false;
        std::int32_t clampType = 3;
        double leftClampLength = 0.0;
        double rightClampLength = 0.0;
        bool fourAxis = false;
    };
    /// The support's settings: size, depth, four further values (third to sixth), four
    /// positions with a value each, and a copy of the first position and its value.
    struct SupportValues {
        double size = -1.0;
        double depth = -1.0;
        std::array<double, 4> values{}; // third, fourth, fifth, sixth
        std::array<TPMVec3D, 4> positions{};
        std::array<double, 4> positionValues{};
        TPMVec3D firstPosition;
        double firstPositionValue = 0.0;
    };

    TAVMillingEnv() = default;
    TAVMillingEnv(const TAVMillingEnv&) = default;
    TAVMillingEnv& operator=(const TAVMillingEnv&) = default;

    /// The first stored number that is not finite, as "its scale ratio Y (nan)"; empty when
    /// every one is. A job of such numbers shows a model of no size and places it nowhere.
    [[nodiscard]] std::string FirstValueNotFinite() const;

    [[nodiscard]] int ObjectID() const override;
    [[nodiscard]] int ObjectVersion() const override;
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    /// Needs the id 1008. A part without the support extension (level 37 or lower) loads the
    /// support defaults: size and depth 5, third and fifth -10, fourth and sixth 10, positions 0.
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;

    // Questionnaire answers, -1 = not answered.
    void EnqSetDetailType(std::int32_t v) { detailType = v; }
    [[nodiscard]] std::int32_t EnqGetDetailType() const { return detailType; }
    void EnqSetShape(std::int32_t v) { shape = v; }
    [[nodiscard]] std::int32_t EnqGetShape() const { return shape; }
    void EnqSetCutFace(std::int32_t v) { cutFace = v; }
    [[nodiscard]] std::int32_t EnqGetCutFace() const { return cutFace; }
    void EnqSetWorkShape(std::int32_t v) { workShape = v; }
    [[nodiscard]] std::int32_t EnqGetWorkShape() const { return workShape; }
    void EnqSetDecidede(std::int32_t v) { decidede = v; }
    [[nodiscard]] std::int32_t EnqGetDecidede() const { return decidede; }
    void EnqSetAddSupport(std::int32_t v) { addSupport = v; }
    [[nodiscard]] std::int32_t EnqGetAddSupport() const { return addSupport; }

    void SetDirection(std::int32_t v) { direction = v; }
    [[nodiscard]] std::int32_t GetDirection() const { return direction; }
    /// The model's turn about Z: 0, 1, 2, 3 for 0, 90, 180, 270 degrees.
    void SetAngle(std::int32_t v) { angle = v; }
    [[nodiscard]] std::int32_t GetAngle() const { return angle; }
    void SetScale(double v) { scale = v; }
    [[nodiscard]] double GetScale() const { return scale; }
    void SetScaleType(std::int32_t v) { scaleType = v; }
    [[nodiscard]] std::int32_t GetScaleType() const { return scaleType; }
    void SetScaleRatio(double x, double y, double z) { scaleRatio = {x, y, z}; }
    void SetScaleRatio(int axis, double v) { scaleRatio.at(static_cast<std::size_t>(axis)) = v; }
    void GetScaleRatio(double& x, double& y, double& z) const;
    [[nodiscard]] double GetScaleRatio(int axis) const { return scaleRatio.at(static_cast<std::size_t>(axis)); }
    void SetScaleLength(double x, double y, double z) { scaleLength = {x, y, z}; }
    void SetScaleLength(int axis, double v) { scaleLength.at(static_cast<std::size_t>(axis)) = v; }
    void GetScaleLength(double& x, double& y, double& z) const;
    [[nodiscard]] double GetScaleLength(int axis) const { return scaleLength.at(static_cast<std::size_t>(axis)); }
    void SetFixRatio(std::int32_t v) { fixRatio = v; }
    [[nodiscard]] std::int32_t GetFixRatio() const { return fixRatio; }
    void SetCurrentSize(const TPMVec3D& v) { currentSize = v; }
    [[nodiscard]] TPMVec3D GetCurrentSize() const { return currentSize; }
    void SetFileOpend(bool v) { fileOpend = v; }
    [[nodiscard]] bool IsFileOpend() const { return fileOpend; }
    void ChangeModelStatus(bool v) { changeModelStatus = v; }
    [[nodiscard]] bool IsChangeModelStatus() const { return changeModelStatus; }
    void SetCuttingMaterial(const platform::Guid& v) { cuttingMaterial = v; }
    [[nodiscard]] const platform::Guid& GetCuttingMaterial() const { return cuttingMaterial; }
    [[nodiscard]] bool IsEqualCuttingMaterial(const platform::Guid& v) const { return v == cuttingMaterial; }
    void SetCuttingMethod(std::int32_t v) { cuttingMethod = v; }
    [[nodiscard]] std::int32_t GetCuttingMethod() const { return cuttingMethod; }
    void SetOpenFileKind(std::int32_t v) { openFileKind = v; }
    [[nodiscard]] std::int32_t GetOpenFileKind() const { return openFileKind; }
    void SetModelZPos(std::int32_t v) { modelZPos = v; }
    [[nodiscard]] std::int32_t GetModelZPos() const { return modelZPos; }
    void SetWorkCenter(const TPMVec3D& v) { work.center = v; }
    /// Stores the second-edit translation and marks it set.
    void SetPP3TransVec(const TPMVec3D& v)
    {
        pp3TransVec = v;
        pp3TransSet = true;
    }
    [[nodiscard]] TPMVec3D GetPP3TransVec() const { return pp3TransVec; }

    /// Takes over the target model's move vector and temporary radius; gives them back. Null
    /// does nothing.
    void SetModelEdtMethod(TAVModel* model);
    void GetModelEdtMethod(TAVModel* model) const;
    /// Takes over the work model's settings; null clears the created flag only.
    void SetWorkMethod(TAVWorkModel* workModel);
    /// Gives the work model the kept settings (display flag, sizes, clamp, 4-axis flag; the
    /// clamp lengths by the clamp type), not the created flag. Null does nothing.
    void GetWorkMethod(TAVWorkModel* workModel) const;
    /// Takes over the support's placement (size, depth, the four extents, positions and
    /// lengths); the first position and length are also kept apart. Null does nothing.
    void SetSupportMethod(TAVSupport* support);
    /// Gives the support the kept placement, in 4-axis mode when the stock is a cylinder (work
    /// shape 0); false for null.
    bool GetSupportMethod(TAVSupport* support) const;
    [[nodiscard]] const WorkValues& GetWorkValues() const { return work; }
    void SetWorkValues(const WorkValues& v) { work = v; }
    [[nodiscard]] const SupportValues& GetSupportValues() const { return support; }
    void SetSupportValues(const SupportValues& v) { support = v; }

private:
    std::int32_t detailType = -1;
    std::int32_t shape = -1;
    std::int32_t cutFace = -1;
    std::int32_t workShape = -1;
    std::int32_t decidede = -1;
    std::int32_t addSupport = -1;
    std::int32_t direction = 0;
    std::int32_t angle = 0;
    double scale = 0.0;
    std::int32_t scaleType = 0;
    std::array<double, 3> scaleRatio{100.0, 100.0, 100.0};
    std::array<double, 3> scaleLength{100.0, 100.0, 100.0};
    std::int32_t fixRatio = 0;
    TPMVec3D currentSize;
    bool fileOpend = false;
    bool changeModelStatus = true;
    bool modelFlag = false;
    platform::Guid cuttingMaterial;
    std::int32_t cuttingMethod = 0;
    std::int32_t openFileKind = -1;
    std::int32_t modelZPos = 1;
    TPMVec3D modelMove;
    double modelTempRadius = 0.0;
    WorkValues work;
    SupportValues support;
    bool pp3TransSet = false;
    TPMVec3D pp3TransVec;
};
