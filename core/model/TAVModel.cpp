// The target model: milling model, load placement, display list and its data part.
#include "core/model/TAVModel.h"

#include "core/TAVCoreObjectFile.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// Keeps a job's triangle mesh as loaded, derives the placed and turned milling mesh from it on
// demand, and draws, measures and saves the result. LoadTavMdl reads and places m_TriMdl;
// GetMillingMdl works on a copy, from which CreateAISObject and GetDspBoundaryInOutR start. The
// display box is shared state: CreateAISObject measures it and the centre and size getters read it
// as it stands, so it has to be measured or loaded first. The data part holds the placement, the
// file name and the measurements, but not the triangles.
constexpr double kNoAngleDeg = 1e-7;
constexpr double kDegenerateNormal = 2e-12;
// Start value for the search of the smallest squared radius. Its root is about 99995, so only
// vertices nearer than that can lower it.
constexpr double kStartMinR2 = 9.999e9;

} // namespace

TAVModel::TAVModel() = default;

TAVModel::TAVModel(const std::uint32_t& color) : TAVPresentableObject(color) { }

// m_MdlWorkSpace is left out on purpose of ownership: with it, the destructors of both objects
// would claim the same file. A new member has to be added here and in operator=.
TAVModel::TAVModel(const TAVModel& other) :
    TAVPresentableObject(other), m_BaseMatrix(other.m_BaseMatrix), m_MoveMatrix(other.m_MoveMatrix),
    m_TempRadius(other.m_TempRadius), m_MdlFileName(other.m_MdlFileName), m_TriMdl(other.m_TriMdl),
    m_DspMinMax(other.m_DspMinMax), m_DspOutR(other.m_DspOutR), m_DspInR(other.m_DspInR),
    m_IsSupport(other.m_IsSupport), m_IsGLRotate(other.m_IsGLRotate), m_GLRotateAngle(other.m_GLRotateAngle),
    m_AdjustModelOriginType(other.m_AdjustModelOriginType)
{
}

TAVModel& TAVModel::operator=(const TAVModel& other)
{
    if (this == &other)
        return *this;
    TAVPresentableObject::operator=(other);
    m_BaseMatrix = other.m_BaseMatrix;
    m_MoveMatrix = other.m_MoveMatrix;
    m_TempRadius = other.m_TempRadius;
    m_MdlFileName = other.m_MdlFileName;
    m_TriMdl = other.m_TriMdl;
    m_DspMinMax = other.m_DspMinMax;
    m_DspOutR = other.m_DspOutR;
    m_DspInR = other.m_DspInR;
    m_IsSupport = other.m_IsSupport;
    m_IsGLRotate = other.m_IsGLRotate;
    m_GLRotateAngle = other.m_GLRotateAngle;
    m_AdjustModelOriginType = other.m_AdjustModelOriginType;
    // The file stays with whoever owned it: the assigned model keeps its own work space, and a
    // file that now lies outside it is no longer deleted by this object.
    return *this;
}

TAVModel::~TAVModel()
{
    if (ownsMdlFile()) {
        // The error_code overload keeps a missing or locked file from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove(m_MdlFileName, ignored);
    }
}

bool TAVModel::ownsMdlFile() const
{
    if (m_MdlWorkSpace.empty() || m_MdlFileName.empty())
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(fs::path(m_MdlWorkSpace), error);
    if (error)
        return false;
    const fs::path file = fs::weakly_canonical(fs::path(m_MdlFileName), error);
    if (error)
        return false;
    // Comparing path elements rather than text keeps sibling folders apart: for folder /jobs/a,
    // the file /jobs/a/m gives "m" and is owned, while /jobs/ab/m gives "../ab/m" and is not.
    // Different roots give an empty path, and the folder itself gives ".".
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

int TAVModel::ObjectID() const
{
    return TAVObjectIds::kModel;
}

int TAVModel::ObjectVersion() const
{
    return TAVObjectIds::kModelVersion;
}

// The order of steps matters: the base matrix can shift the box, so centring follows it, and the
// turn comes last so that it runs about the origin of the placed mesh. The move vector takes
// effect only for BOX_REFERENCE. The stored mesh stays unchanged.
bool TAVModel::GetMillingMdl(TAVTriModel& model, double angleDeg) const
{
    model.Clear();
    model.Copy(m_TriMdl);
    model.Transform(m_BaseMatrix);
    if (m_AdjustModelOriginType == TAVModelOrigin::BOX_REFERENCE)
        model.TAVInitalSetting(/*centre=*/true, m_MoveMatrix, TAVModelOrigin::BOX_REFERENCE);
    if (std::fabs(angleDeg) >= kNoAngleDeg)
        model.TransformIndexCutting(angleDeg, TPMVec3D(0.0, 0.0, 0.0));
    return true;
}

// Changes the stored mesh itself. The offset is zero because GetMillingMdl brings in the move
// vector later, on its copy.
void TAVModel::TAVInitalSetting()
{
    if (m_AdjustModelOriginType == TAVModelOrigin::BOX_REFERENCE || m_AdjustModelOriginType == TAVModelOrigin::CENTER_X)
        m_TriMdl.TAVInitalSetting(/*centre=*/true, TPMVec3D(), m_AdjustModelOriginType);
}

// The origin type must be set before this call, as the placement is applied here. The old mesh is
// cleared first, so a failed read does not bring it back. The display box and radii keep their
// former values until CreateAISObject runs.
int TAVModel::LoadTavMdl(const char* path)
{
    m_TriMdl.Clear();
    if (!m_TriMdl.ReadModel(path))
        return -1;
    TAVInitalSetting();
    return 0;
}

bool TAVModel::CreateAISObject(double angleDeg)
{
    if (m_TriMdl.IsEmpty())
        return false;
    TAVTriModel milling;
    GetMillingMdl(milling, angleDeg);
    m_DspMinMax.Initalize();
    double minR2 = kStartMinR2;
    double maxR2 = 0.0;
    glNewList(static_cast<GLuint>(GetAISIndex()), GL_COMPILE);
    for (int s = 0; s < milling.GetSurfaceNumber(); ++s) {
        for (const TPMTriangle& t : milling.GetSurface(s).GetTriangles()) {
            TPMVec3D n = t.GetNorVec();
            // Tested before glBegin, so a triangle without a usable normal neither divides by zero
            // nor counts towards the box and radii.
            const double length = n.Length();
            if (length < kDegenerateNormal)
                continue;
            n /= length;
            glBegin(GL_TRIANGLES);
            glNormal3f(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
            for (const TPMVec3D& v : {t.V0, t.V1, t.V2}) {
                glVertex3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
                m_DspMinMax.Merge(v);
                // Squared distance from the X axis: the vertex (7, 3, 4) gives 25, hence a radius
                // of 5. Roots are taken once, after the loop.
                const double r2 = v.y * v.y + v.z * v.z;
                minR2 = std::min(minR2, r2);
                maxR2 = std::max(maxR2, r2);
            }
            glEnd();
        }
    }
    glEndList();
    m_DspInR = std::sqrt(minR2);
    m_DspOutR = std::sqrt(maxR2);
    return true;
}

bool TAVModel::GetBoundaryCenter(double centre[3]) const
{
    if (m_TriMdl.IsEmpty())
        return false;
    const TPMVec3D c = (m_DspMinMax.GetMin() + m_DspMinMax.GetMax()) * 0.5;
    centre[0] = c.x;
    centre[1] = c.y;
    centre[2] = c.z;
    return true;
}

// For an empty mesh both outputs are left untouched, so the caller must set them beforehand.
void TAVModel::GetDspBoundaryInOutR(double& inner, double& outer, double angleDeg)
{
    if (m_TriMdl.IsEmpty())
        return;
    TAVTriModel milling;
    GetMillingMdl(milling, angleDeg);
    // The centre line is fixed before the loop, because merging vertices below can grow the box. A
    // later call then measures from the centre of the grown box.
    const double cy = (m_DspMinMax.GetMin().y + m_DspMinMax.GetMax().y) / 2.0;
    const double cz = (m_DspMinMax.GetMin().z + m_DspMinMax.GetMax().z) / 2.0;
    double minR2 = kStartMinR2;
    double maxR2 = 0.0;
    for (int s = 0; s < milling.GetSurfaceNumber(); ++s)
        for (const TPMTriangle& t : milling.GetSurface(s).GetTriangles())
            for (const TPMVec3D& v : {t.V0, t.V1, t.V2}) {
                m_DspMinMax.Merge(v);
                const double r2 = (v.y - cy) * (v.y - cy) + (v.z - cz) * (v.z - cz);
                minR2 = std::min(minR2, r2);
                maxR2 = std::max(maxR2, r2);
            }
    inner = std::sqrt(minR2);
    outer = std::sqrt(maxR2);
}

double TAVModel::GetCalcrateSize() const
{
    const TPMVec3D extent = m_DspMinMax.GetMax() - m_DspMinMax.GetMin();
    // Extents of 100, 40 and 30 in X, Y and Z give 0.2 x 30 = 6. The limit by X and Y follows the
    // clamp, so a model 3 long in X gives 3, below the lower bound of 5.
    const double s = std::clamp(0.2 * std::min(extent.z, extent.y), 5.0, 10.0);
    return std::min({s, extent.x, extent.y});
}

double TAVModel::GetInitalSupportHeight() const
{
    return std::min(m_DspMinMax.GetMax().z - m_DspMinMax.GetMin().z, 5.0);
}

void TAVModel::SetGLRotate(double angleDeg)
{
    m_GLRotateAngle = angleDeg;
    m_IsGLRotate = std::fabs(angleDeg) >= kNoAngleDeg;
}

// After SetGLRotate(30) this leaves the angle at -30 with the flag clear. The early return keeps a
// second call from flipping the sign back.
void TAVModel::ResetGLRotate()
{
    if (!m_IsGLRotate)
        return;
    m_IsGLRotate = false;
    m_GLRotateAngle = -m_GLRotateAngle;
}

bool TAVModel::IsTransformMdl() const
{
    // The limit applies to the squared length, so a move shorter than 1e-7 counts as none.
    return !(m_BaseMatrix.IsEqualUnit() && m_MoveMatrix.Length2() < 1e-14);
}

bool TAVModel::SaveObjectDataPart(TAVCoreObjectFile& file)
{
    // The base part's result is not this part's: a failed write throws, and a false says only
    // that no file is open for writing, which this part's own first write reports too.
    static_cast<void>(TAVPresentableObject::SaveObjectDataPart(file));
    // Writes the constants rather than the virtual ObjectID(), so a derived class still stores the
    // id that LoadObjectDataPart checks for. Once a write fails, ok stops the ones after it.
    bool ok = file.WriteInt(TAVObjectIds::kModel) && file.WriteInt(TAVObjectIds::kModelVersion);
    for (int col = 0; ok && col < 4; ++col)
        for (int row = 0; ok && row < 4; ++row)
            ok = file.WriteDouble(m_BaseMatrix.GetArrayValue(row, col));
    const TPMVec3D& lo = m_DspMinMax.GetMin();
    const TPMVec3D& hi = m_DspMinMax.GetMax();
    return ok && file.WriteDouble(m_MoveMatrix.x) && file.WriteDouble(m_MoveMatrix.y) &&
           file.WriteDouble(m_MoveMatrix.z) && file.WriteDouble(m_TempRadius) && file.WriteString(m_MdlFileName) &&
           file.WriteDouble(lo.x) && file.WriteDouble(lo.y) && file.WriteDouble(lo.z) && file.WriteDouble(hi.x) &&
           file.WriteDouble(hi.y) && file.WriteDouble(hi.z) && file.WriteDouble(m_DspOutR) &&
           file.WriteDouble(m_DspInR) && file.WriteInt(m_IsSupport ? 1 : 0) && file.WriteInt(m_IsGLRotate ? 1 : 0) &&
           file.WriteDouble(m_GLRotateAngle) && file.WriteInt(0);
}

// Members are assigned as their values arrive, so a false result can leave the model partly
// overwritten. Reads must follow the order of SaveObjectDataPart exactly. The mesh is not restored
// here.
bool TAVModel::LoadObjectDataPart(TAVCoreObjectFile& file)
{
    // The base part's result is not this part's: a file cut short fails this part's first read
    // too, and a false says no more than that.
    static_cast<void>(TAVPresentableObject::LoadObjectDataPart(file));
    std::int32_t id = 0;
    std::int32_t version = 0;
    if (!file.ReadInt(id) || id != TAVObjectIds::kModel || !file.ReadInt(version))
        return false;
    // Filled in file order, column by column: index 7 is column 1, row 3.
    double matrix[16];
    for (double& value : matrix)
        if (!file.ReadDouble(value))
            return false;
    m_BaseMatrix.SetMatrix(matrix);
    TPMVec3D move;
    double tempRadius = 0.0;
    std::string name;
    if (!file.ReadDouble(move.x) || !file.ReadDouble(move.y) || !file.ReadDouble(move.z) ||
        !file.ReadDouble(tempRadius) || !file.ReadString(name))
        return false;
    m_MoveMatrix = move;
    m_TempRadius = tempRadius;
    // A path read from a project is never deleted by this object on its own; the job document
    // re-bases it onto its work space and tells the model about that folder.
    m_MdlFileName = name;
    TPMVec3D& lo = m_DspMinMax.GetMin();
    TPMVec3D& hi = m_DspMinMax.GetMax();
    if (!file.ReadDouble(lo.x) || !file.ReadDouble(lo.y) || !file.ReadDouble(lo.z) || !file.ReadDouble(hi.x) ||
        !file.ReadDouble(hi.y) || !file.ReadDouble(hi.z) || !file.ReadDouble(m_DspOutR) || !file.ReadDouble(m_DspInR))
        return false;
    std::int32_t flag = 0;
    if (!file.ReadInt(flag))
        return false;
    m_IsSupport = flag != 0;
    if (!file.ReadInt(flag))
        return false;
    m_IsGLRotate = flag != 0;
    std::int32_t reserved = 0;
    if (!file.ReadDouble(m_GLRotateAngle) || !file.ReadInt(reserved))
        return false;
    // Skips as many integers as the stored count says; a count of zero or less skips nothing.
    for (std::int32_t value = 0; reserved > 0; --reserved)
        if (!file.ReadInt(value))
            return false;
    return true;
}
