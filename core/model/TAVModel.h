// The target model of a job: the loaded triangle mesh, its orientation and placement in the
// stock, the milling model derived from it, and its display list. Also the base of the stock,
// the support and the frame.
#pragma once

#include "core/TAVPresentableObject.h"
#include "core/model/TAVModelOrigin.h"
#include "core/model/TAVTriModel.h"
#include "math/TPMBox3D.h"
#include "math/TPMTrsf.h"
#include "math/TPMVec3D.h"

#include <cstdint>
#include <string>

/// Object id 1001, version 200. Data part after the presentable part: int32 1001, int32 200,
/// 16 float64 of the base matrix (columns 0..3, rows 0..3 of `TPMTrsf::GetArrayValue`), 3 float64
/// move vector, float64 temporary radius, string model file name, 6 float64 display box, float64
/// outer and inner radius, int32 support flag, int32 GL rotation flag, float64 GL rotation angle,
/// int32 count of reserved int32 values (0; readers skip them).
///
/// The model owns its model file: the destructor deletes it, but only when it lies inside the
/// job's work-space folder given by `SetMdlWorkSpace`. A path read from a project file or given
/// by a copy's source is never deleted on its own.
class TAVModel : public TAVPresentableObject {
public:
    TAVModel();
    explicit TAVModel(const std::uint32_t& color);
    /// Copies every member; the copy draws fresh display-list names and does not own the model
    /// file (its work space is empty).
    TAVModel(const TAVModel& other);
    TAVModel& operator=(const TAVModel& other);
    ~TAVModel() override;

    [[nodiscard]] int ObjectID() const override;
    [[nodiscard]] int ObjectVersion() const override;
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    /// False on a wrong object id or a short stream.
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;

    /// The mesh transformed by the base matrix, placed by the origin type and, for |angle| not
    /// below 1e-7, turned by `angleDeg` about the X axis. Always true.
    bool GetMillingMdl(TAVTriModel& model, double angleDeg) const;
    /// The load placement: origin types 0 and 2 centre the stored mesh (type 2 in X only).
    void TAVInitalSetting();
    /// Reads the model file into the mesh and places it; 0, or -1 when the file cannot be read.
    [[nodiscard]] int LoadTavMdl(const char* path);
    /// Compiles display list 1 from the milling model and measures the display box and radii.
    /// False for a mesh without surfaces. Needs a current OpenGL context.
    [[nodiscard]] bool CreateAISObject(double angleDeg);
    /// Centre of the display box; false for a mesh without surfaces.
    bool GetBoundaryCenter(double centre[3]) const;
    /// Smallest and largest distance of a milling-model vertex from the display box's centre
    /// line (parallel to X); the display box grows to cover the milling model.
    void GetDspBoundaryInOutR(double& inner, double& outer, double angleDeg);
    /// 0.2 x the smaller of the Y and Z extents, within [5, 10], at most the X and Y extents.
    double GetCalcrateSize() const;
    /// The Z extent of the display box, at most 5.
    double GetInitalSupportHeight() const;
    void SetGLRotate(double angleDeg);
    /// Clears the GL rotation flag and negates the angle; nothing when the flag is clear.
    void ResetGLRotate();
    /// True unless the base matrix is the identity and the move vector is (nearly) zero.
    bool IsTransformMdl() const;

    const TPMTrsf& GetBaseMatrix() const { return m_BaseMatrix; }
    void SetBaseMatrix(const TPMTrsf& matrix) { m_BaseMatrix = matrix; }
    TPMVec3D& GetMoveMatrix() { return m_MoveMatrix; }
    void SetMoveMatrix(const TPMVec3D& move) { m_MoveMatrix = move; }
    double GetTempRadius() const { return m_TempRadius; }
    void SetTempRadius(double radius) { m_TempRadius = radius; }
    const std::string& GetMdlFileName() const { return m_MdlFileName; }
    void SetMdlFileName(const std::string& path) { m_MdlFileName = path; }
    /// The job's work-space folder; only a model file inside it is deleted with the model.
    void SetMdlWorkSpace(const std::string& folder) { m_MdlWorkSpace = folder; }
    const TAVTriModel& GetTriMdl() const { return m_TriMdl; }
    TPMBox3D GetDspMinMax() const { return m_DspMinMax; }
    /// (inner, outer).
    void GetDspInOutR(double& inner, double& outer) const
    {
        inner = m_DspInR;
        outer = m_DspOutR;
    }
    bool IsSupport() const { return m_IsSupport; }
    void SetIsSupport(bool value) { m_IsSupport = value; }
    bool IsGLRotate() const { return m_IsGLRotate; }
    double GetGLRotateAngle() const { return m_GLRotateAngle; }
    void AdjustModelOrigin(TAVModelOrigin::IMPORT_MODEL_ORIGIN type) { m_AdjustModelOriginType = type; }
    TAVModelOrigin::IMPORT_MODEL_ORIGIN GetAdjustModelOriginType() const { return m_AdjustModelOriginType; }

protected:
    /// True when the model file lies inside the work-space folder.
    bool ownsMdlFile() const;

    TPMTrsf m_BaseMatrix;
    TPMVec3D m_MoveMatrix;
    double m_TempRadius = 0.0;
    std::string m_MdlFileName;
    TAVTriModel m_TriMdl;
    TPMBox3D m_DspMinMax;
    double m_DspOutR = 10.0;
    double m_DspInR = 5.0;
    bool m_IsSupport = false;
    bool m_IsGLRotate = false;
    double m_GLRotateAngle = 0.0;
    TAVModelOrigin::IMPORT_MODEL_ORIGIN m_AdjustModelOriginType = TAVModelOrigin::KEEP_COORDINATES;
    std::string m_MdlWorkSpace;
};
