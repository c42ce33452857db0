// The persistent form of the milling environment.
#include "core/job/TAVMillingEnv.h"

#include "core/TAVCoreObjectFile.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVWorkModel.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

/// Level of the extension written after the second-edit translation: above 37 the support's
/// depth, fifth and sixth values and its four positions follow; above 38 the model's Z position.
constexpr std::int32_t kExtensionLevel = 39;
// A level of 37 brings neither block, 38 brings the support block alone, and 39 brings the support
// block and the Z position.
constexpr std::int32_t kSupportExtensionLevel = 37;
constexpr std::int32_t kModelZPosLevel = 38;

// The order x, y, z is the stored order that readVec relies on. The first failed write stops the
// rest.
bool writeVec(TAVCoreObjectFile& f, const TPMVec3D& v)
{
    return f.WriteDouble(v.x) && f.WriteDouble(v.y) && f.WriteDouble(v.z);
}

// Components are read straight into v, so a failure at y leaves x already replaced.
bool readVec(TAVCoreObjectFile& f, TPMVec3D& v)
{
    return f.ReadDouble(v.x) && f.ReadDouble(v.y) && f.ReadDouble(v.z);
}

// Flags are stored as 32-bit integers, 0 or 1 when written by the save below. Reading takes any
// non-zero number as true and leaves value untouched when the read fails.
bool readFlag(TAVCoreObjectFile& f, bool& value)
{
    std::int32_t raw = 0;
    if (!f.ReadInt(raw))
        return false;
    value = raw != 0;
    return true;
}

} // namespace

int TAVMillingEnv::ObjectID() const
{
    return TAVObjectIds::kMillingEnv;
}

int TAVMillingEnv::ObjectVersion() const
{
    return TAVObjectIds::kMillingEnvVersion;
}

void TAVMillingEnv::GetScaleRatio(double& x, double& y, double& z) const
{
    x = scaleRatio[0];
    y = scaleRatio[1];
    z = scaleRatio[2];
}

void TAVMillingEnv::GetScaleLength(double& x, double& y, double& z) const
{
    x = scaleLength[0];
    y = scaleLength[1];
    z = scaleLength[2];
}

// Collects the checked numbers with their names and reports the first bad one in list order, so
// the order of the entries decides which name the caller sees. An infinite work radius gives "its
// work radius (inf)" even if a support extent is bad too.
std::string TAVMillingEnv::FirstValueNotFinite() const
{
    std::vector<std::pair<std::string, double>> values{{"scale", scale},
                                                       {"model's temporary radius", modelTempRadius},
                                                       {"work radius", work.radius},
                                                       {"work length", work.length},
                                                       {"work minimum diameter", work.minDiameter},
                                                       {"work minimum length", work.minLength},
                                                       {"left clamp length", work.leftClampLength},
                                                       {"right clamp length", work.rightClampLength},
                                                       {"support size", support.size},
                                                       {"support depth", support.depth},
                                                       {"support position length", support.firstPositionValue}};
    static const char* const kAxes[] = {" X", " Y", " Z"};
    // Goes axis by axis, not quantity by quantity: a bad work size X is reported before a bad
    // scale ratio Y.
    for (int a = 0; a < 3; ++a) {
        const auto i = static_cast<std::size_t>(a);
        values.insert(values.end(), {{std::string("scale ratio") + kAxes[a], scaleRatio[i]},
                                     {std::string("scale length") + kAxes[a], scaleLength[i]},
                                     {std::string("current size") + kAxes[a], currentSize[a]},
                                     {std::string("model move") + kAxes[a], modelMove[a]},
                                     {std::string("second-edit move") + kAxes[a], pp3TransVec[a]},
                                     {std::string("work size") + kAxes[a], work.size[a]},
                                     {std::string("work centre") + kAxes[a], work.center[a]},
                                     {std::string("work minimum size") + kAxes[a], work.minSize[a]}});
    }
    // The four extents share one name, so the message does not tell which of them is bad.
    for (double v : support.values)
        values.emplace_back("support extent", v);
    for (const auto& [name, value] : values) {
        if (!std::isfinite(value)) {
            // The number is not finite here, so %g prints only a short word such as inf or nan,
            // and snprintf cuts off whatever would pass the 32 bytes.
            char number[32];
            std::snprintf(number, sizeof number, "%g", value);
            return "its " + name + " (" + number + ")";
        }
    }
    return {};
}

// Writes one flat sequence without field names or lengths, so LoadObjectDataPart must read the
// same types in the same order. Every step is chained through ok: after the first false nothing
// more is written and the result is false.
bool TAVMillingEnv::SaveObjectDataPart(TAVCoreObjectFile& f)
{
    // The base part's result is not this part's: a failed write throws, and a false says only
    // that no file is open for writing, which this part's own first write reports too.
    static_cast<void>(TAVObject::SaveObjectDataPart(f));
    // The part writes its own id and version ahead of its values, and the loader checks the id
    // before it changes any member declared here.
    bool ok = f.WriteInt(TAVObjectIds::kMillingEnv) && f.WriteInt(TAVObjectIds::kMillingEnvVersion) &&
              f.WriteInt(detailType) && f.WriteInt(shape) && f.WriteInt(cutFace) && f.WriteInt(workShape) &&
              f.WriteInt(decidede) && f.WriteInt(addSupport) && f.WriteInt(direction) && f.WriteInt(angle) &&
              f.WriteDouble(scale) && f.WriteInt(scaleType);
    for (double v : scaleRatio)
        ok = ok && f.WriteDouble(v);
    for (double v : scaleLength)
        ok = ok && f.WriteDouble(v);
    ok = ok && f.WriteInt(fixRatio) && writeVec(f, currentSize) && f.WriteInt(fileOpend ? 1 : 0) &&
         f.WriteInt(changeModelStatus ? 1 : 0) && f.WriteInt(modelFlag ? 1 : 0) && f.WriteGUID(cuttingMaterial) &&
         f.WriteInt(cuttingMethod) && f.WriteInt(openFileKind) && writeVec(f, modelMove) &&
         f.WriteDouble(modelTempRadius);
    ok = ok && f.WriteInt(work.created ? 1 : 0) && f.WriteInt(work.display ? 1 : 0) && writeVec(f, work.size) &&
         writeVec(f, work.center) && f.WriteDouble(work.radius) && f.WriteDouble(work.length) &&
         writeVec(f, work.minSize) && f.WriteDouble(work.minDiameter) && f.WriteDouble(work.minLength) &&
         f.WriteInt(work.clamp ? 1 : 0) && f.WriteInt(work.clampType) && f.WriteDouble(work.leftClampLength) &&
         f.WriteDouble(work.rightClampLength) && f.WriteInt(work.fourAxis ? 1 : 0);
    // Only the first two extents, left X and right X, stand here with the first position and its
    // value. The depth, the front and back Y extents and all four positions follow in the
    // extension, so the first position is stored twice.
    ok = ok && f.WriteDouble(support.size) && f.WriteDouble(support.values[0]) && f.WriteDouble(support.values[1]) &&
         writeVec(f, support.firstPosition) && f.WriteDouble(support.firstPositionValue);
    // The level comes right before the extension because the reader needs it to know how much
    // follows. Values added to the end of the part need a higher level here and a matching test in
    // the loader.
    ok = ok && f.WriteInt(pp3TransSet ? 1 : 0) && writeVec(f, pp3TransVec) && f.WriteInt(kExtensionLevel);
    ok = ok && f.WriteDouble(support.depth) && f.WriteDouble(support.values[2]) && f.WriteDouble(support.values[3]);
    for (std::size_t i = 0; i < 4; ++i)
        ok = ok && writeVec(f, support.positions[i]) && f.WriteDouble(support.positionValues[i]);
    // The Z position is the last value of the part, and the loader reads it only for a level above
    // 38.
    return ok && f.WriteInt(modelZPos);
}

// Reads into the members as it goes, so a false return after the id check can leave the object
// partly loaded. The caller must not use the values then.
bool TAVMillingEnv::LoadObjectDataPart(TAVCoreObjectFile& f)
{
    // The base part's result is not this part's: a file cut short fails this part's first read
    // too, and a false says no more than that.
    static_cast<void>(TAVObject::LoadObjectDataPart(f));
    std::int32_t id = 0;
    std::int32_t version = 0;
    // A different id means the stream is not at the start of this part. The version is only kept
    // for the test at the end; an older one does not stop the load.
    if (!f.ReadInt(id) || id != TAVObjectIds::kMillingEnv || !f.ReadInt(version))
        return false;
    bool ok = f.ReadInt(detailType) && f.ReadInt(shape) && f.ReadInt(cutFace) && f.ReadInt(workShape) &&
              f.ReadInt(decidede) && f.ReadInt(addSupport) && f.ReadInt(direction) && f.ReadInt(angle) &&
              f.ReadDouble(scale) && f.ReadInt(scaleType);
    for (double& v : scaleRatio)
        ok = ok && f.ReadDouble(v);
    for (double& v : scaleLength)
        ok = ok && f.ReadDouble(v);
    ok = ok && f.ReadInt(fixRatio) && readVec(f, currentSize) && readFlag(f, fileOpend) &&
         readFlag(f, changeModelStatus) && readFlag(f, modelFlag) && f.ReadGUID(cuttingMaterial) &&
         f.ReadInt(cuttingMethod) && f.ReadInt(openFileKind) && readVec(f, modelMove) && f.ReadDouble(modelTempRadius);
    ok = ok && readFlag(f, work.created) && readFlag(f, work.display) && readVec(f, work.size) &&
         readVec(f, work.center) && f.ReadDouble(work.radius) && f.ReadDouble(work.length) &&
         readVec(f, work.minSize) && f.ReadDouble(work.minDiameter) && f.ReadDouble(work.minLength) &&
         readFlag(f, work.clamp) && f.ReadInt(work.clampType) && f.ReadDouble(work.leftClampLength) &&
         f.ReadDouble(work.rightClampLength) && readFlag(f, work.fourAxis);
    // These values are read at every level, even though the defaults below replace the size and
    // two of the extents for a low level. Skipping them would shift every later read.
    ok = ok && f.ReadDouble(support.size) && f.ReadDouble(support.values[0]) && f.ReadDouble(support.values[1]) &&
         readVec(f, support.firstPosition) && f.ReadDouble(support.firstPositionValue);
    // Stays 0 if the chain has failed before the level is reached, but the ok test returns before
    // it is used.
    std::int32_t level = 0;
    ok = ok && readFlag(f, pp3TransSet) && readVec(f, pp3TransVec) && f.ReadInt(level);
    if (!ok)
        return false;
    if (level > kSupportExtensionLevel) {
        ok = f.ReadDouble(support.depth) && f.ReadDouble(support.values[2]) && f.ReadDouble(support.values[3]);
        for (std::size_t i = 0; i < 4; ++i)
            ok = ok && readVec(f, support.positions[i]) && f.ReadDouble(support.positionValues[i]);
        if (!ok)
            return false;
    } else {
        // Replaces the size and the first two extents just read as well, so that the support is a
        // consistent set: size and depth 5, X and Y each from -10 to 10. firstPosition and
        // firstPositionValue keep what was read.
        support.size = 5.0;
        support.depth = 5.0;
        support.values = {-10.0, 10.0, -10.0, 10.0};
        support.positions.fill(TPMVec3D());
        support.positionValues.fill(0.0);
    }
    // Both the part's version and its level must be high enough. With level 38, for instance, the
    // support block is read but modelZPos keeps the value it had before the load, which is 1 in a
    // new object.
    if (version >= TAVObjectIds::kMillingEnvVersion && level > kModelZPosLevel)
        return f.ReadInt(modelZPos);
    return true;
}

// Set copies from the model into this object and Get copies back into the model; the work and
// support pairs below run the same way. Call the Set methods before saving and the Get methods
// after loading, since only the copies kept here are stored.
void TAVMillingEnv::SetModelEdtMethod(TAVModel* model)
{
    if (model == nullptr)
        return;
    // Despite the getter's name, the result is held as a vector, the model's move, and not as a
    // matrix.
    modelMove = model->GetMoveMatrix();
    modelTempRadius = model->GetTempRadius();
}

void TAVMillingEnv::GetModelEdtMethod(TAVModel* model) const
{
    if (model == nullptr)
        return;
    model->SetMoveMatrix(modelMove);
    model->SetTempRadius(modelTempRadius);
}

void TAVMillingEnv::SetWorkMethod(TAVWorkModel* workModel)
{
    if (workModel == nullptr) {
        // The other settings stay as they were, so they can still be saved and given back to a
        // later work model.
        work.created = false;
        return;
    }
    // A full snapshot: every field of WorkValues is replaced, so no setting of an earlier work
    // model remains.
    work.created = workModel->IsCreate();
    work.display = workModel->IsDisplay();
    work.size = workModel->GetWorkSize();
    work.center = workModel->GetWorkCenter();
    work.radius = workModel->GetWorkRadius();
    work.length = workModel->GetWorkLength();
    work.minSize = workModel->GetMinSize();
    work.minDiameter = workModel->GetMinDiam();
    work.minLength = workModel->GetMinLength();
    work.clamp = workModel->IsClamp();
    work.clampType = workModel->GetWorkClampType();
    work.leftClampLength = workModel->GetLeftClampLegth();
    work.rightClampLength = workModel->GetRightClampLegth();
    work.fourAxis = workModel->Is4AxisMode();
}

// The created flag is not passed on, so a caller that needs it must read it from GetWorkValues.
void TAVMillingEnv::GetWorkMethod(TAVWorkModel* workModel) const
{
    if (workModel == nullptr)
        return;
    workModel->SetIsDisplay(work.display);
    workModel->SetWorkSize(work.size);
    workModel->SetWorkCenter(work.center);
    workModel->SetWorkRadius(work.radius);
    workModel->SetWorkLength(work.length);
    workModel->SetMinSize(work.minSize);
    workModel->SetMinDiam(work.minDiameter);
    workModel->SetMinLength(work.minLength);
    workModel->SetIsClamp(work.clamp);
    // The clamp type has to be set before the lengths, because it decides which of them the work
    // model keeps. In the other order the lengths would be judged by the previous type.
    workModel->SetWorkClampType(work.clampType);
    // The work model keeps only the lengths its clamp type uses.
    workModel->SetClampLength(work.leftClampLength, work.rightClampLength);
    workModel->SetIs4Axis(work.fourAxis);
}

// Fills the kept values through references and two array pointers, each with room for exactly four
// entries.
void TAVMillingEnv::SetSupportMethod(TAVSupport* supportModel)
{
    if (supportModel == nullptr)
        return;
    // The four extents come in the order left X, right X, front Y, back Y: the third to sixth
    // values of the stored form.
    supportModel->GetRetriveData(support.size, support.depth, support.values[0], support.values[1], support.values[2],
                                 support.values[3], support.positions.data(), support.positionValues.data());
    // Keeps the separate copy equal to entry 0, since it is stored on its own ahead of the
    // extension. Code that changes positions[0] by another way has to update this copy too.
    support.firstPosition = support.positions[0];
    support.firstPositionValue = support.positionValues[0];
}

bool TAVMillingEnv::GetSupportMethod(TAVSupport* supportModel) const
{
    if (supportModel == nullptr)
        return false;
    // Only a work shape of 0 switches 4-axis mode on; an unanswered question (-1) switches it off.
    // The mode is set before the placement is handed over.
    supportModel->Set4AxisMode(workShape == 0);
    supportModel->SetRetriveData(support.size, support.depth, support.values[0], support.values[1], support.values[2],
                                 support.values[3], support.positions.data(), support.positionValues.data());
    return true;
}
