// The stock of a job: a block or, for rotary-axis jobs, a cylinder along X, with optional clamps
// at its X ends. Answers the range questions of the rest of the system and draws stock and clamps.
#pragma once

#include "core/model/TAVModel.h"

class TAVFile;

/// Object id 1007, version 100. Not stored in the object stream: the data-part operations write
/// and read nothing and return false; the settings travel through the milling environment.
class TAVWorkModel : public TAVModel {
public:
    /// 1: one clamp at the minimum-X end; 2: clamps at both ends; other values: no clamp zone.
    enum TAV_CLAMP_TYPE : int { TAV_CLAMP_LEFT = 1, TAV_CLAMP_BOTH = 2, TAV_CLAMP_NONE = 3 };
    /// How the stock sits relative to the target model box.
    enum TAV_MODEL_POSITION : int {
        TAV_POSITION_CENTER = 0,
        TAV_POSITION_MODEL_MAX_XY = 1,
        TAV_POSITION_TOP_ABOVE_MODEL = 2,
        TAV_POSITION_TOP_AT_MODEL = 3,
        TAV_POSITION_BOTTOM_AT_MODEL = 4,
    };

    TAVWorkModel();
    /// Copies every setting; the copy draws its own display-list names (clamp lists on demand).
    TAVWorkModel(const TAVWorkModel& other);
    TAVWorkModel& operator=(const TAVWorkModel& other);
    /// Deletes the clamp lists (needs the context they were made in).
    ~TAVWorkModel() override;

    [[nodiscard]] int ObjectID() const override;
    [[nodiscard]] int ObjectVersion() const override;
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;

    const TPMVec3D& GetWorkSize() const { return m_WorkSize; }
    void SetWorkSize(const TPMVec3D& size) { m_WorkSize = size; }
    void SetWorkSize(int axis, double value) { m_WorkSize[axis] = value; }
    const TPMVec3D& GetWorkCenter() const { return m_WorkCenter; }
    void SetWorkCenter(const TPMVec3D& centre) { m_WorkCenter = centre; }
    double GetWorkRadius() const { return m_WorkRadius; }
    double GetCylinderMdlR() const { return m_WorkRadius; }
    void SetWorkRadius(double radius) { m_WorkRadius = radius; }
    double GetWorkLength() const { return m_WorkLength; }
    void SetWorkLength(double length) { m_WorkLength = length; }
    const TPMVec3D& GetMinSize() const { return m_MinSize; }
    void SetMinSize(const TPMVec3D& size) { m_MinSize = size; }
    void SetMinSize(int axis, double value) { m_MinSize[axis] = value; }
    double GetMinDiam() const { return m_MinDiam; }
    void SetMinDiam(double value) { m_MinDiam = value; }
    double GetMinLength() const { return m_MinLength; }
    void SetMinLength(double value) { m_MinLength = value; }
    bool IsClamp() const { return m_IsClamp; }
    void SetIsClamp(bool value) { m_IsClamp = value; }
    int GetWorkClampType() const { return m_ClampType; }
    void SetWorkClampType(int type) { m_ClampType = type; }
    double GetLeftClampLegth() const { return m_LeftClampLegth; }
    double GetRightClampLegth() const { return m_RightClampLegth; }
    double GetClampLegth() const { return m_LeftClampLegth + m_RightClampLegth; }
    int GetAISIndexForClamp() const { return m_AISIndexForClamp; }
    void SetAISIndexForClamp(int index) { m_AISIndexForClamp = index; }
    int GetAISIndexForClamp2() const { return m_AISIndexForClamp2; }
    void SetAISIndexForClamp2(int index) { m_AISIndexForClamp2 = index; }
    bool Is4AxisMode() const { return m_Is4Axis; }
    void SetIs4Axis(bool value) { m_Is4Axis = value; }
    bool IsCreate() const { return m_IsCreate; }
    void ResetIsCreate() { m_IsCreate = false; }
    void SetModelPosition(int position) { m_ModelPosition = position; }
    void SetTargetModelBox(const TPMBox3D& box) { m_TargetModelBox = box; }

    /// Both lengths become 0; type 1 keeps the left length, type 2 both. Set the type first.
    void SetClampLength(double left, double right);
    /// As above with one length for both ends.
    void SetClampLength(double length);

    /// The machinable X range between the clamps.
    void GetWorkXRange(double& min, double& max) const;
    void GetWorkYRange(double& min, double& max) const;
    /// The machinable part of the stock.
    void GetWorkRange(TPMBox3D& box) const;
    /// The whole stock with its clamp zones.
    void GetWorkModelRange(TPMBox3D& box) const;
    /// The clamp's box; false (box untouched) when the clamp type has no such clamp.
    bool GetLeftClampRange(TPMBox3D& box) const;
    bool GetRightClampRange(TPMBox3D& box) const;
    /// True when `x` runs into a clamp zone; `limit` gets the nearest allowed X.
    bool IsCollisionClamp(double x, double& limit) const;
    bool IsCollisionClamp(double x) const;

    /// Empties the size, the display box and the lists; keeps the clamp settings.
    void Init();
    /// Rebuilds the stock and clamp lists, the display turned by `angleDeg` about X. The job
    /// document is not used. Needs a current OpenGL context.
    void UpdateDisplay(TAVFile* document, double angleDeg);
    void SetUpDisplay();
    void DisplayClamp();
    void DisplayClamp2();

private:
    double usedLeftClamp() const;
    double usedRightClamp() const;
    double lengthAlongX() const;
    double halfY() const;
    double halfZ() const;
    void zRange(double& min, double& max) const;
    void blockFaces(const TPMBox3D& box) const;
    void makeSurface(const TPMVec3D corners[4], double height, bool reversed) const;
    void MakeClyTriMdlByBox(const TPMBox3D& box, TAVTriModel& model) const;
    void cylinderOutline(double x0, double x1) const;
    static void rebuildList(int list);

    TPMVec3D m_WorkSize{-1.0, -1.0, -1.0};
    TPMVec3D m_WorkCenter;
    double m_WorkRadius = 0.0;
    double m_WorkLength = 0.0;
    TPMVec3D m_MinSize{-1.0, -1.0, -1.0};
    double m_MinDiam = 0.0;
    double m_MinLength = 0.0;
    bool m_IsClamp = false;
    int m_ClampType = TAV_CLAMP_NONE;
    double m_LeftClampLegth = 0.0;
    double m_RightClampLegth = 0.0;
    int m_AISIndexForClamp = -1;
    int m_AISIndexForClamp2 = -1;
    bool m_Is4Axis = false;
    bool m_IsCreate = false;
    int m_ModelPosition = TAV_POSITION_CENTER;
    TPMBox3D m_TargetModelBox;
    bool m_IsRotate = false;
    TPMTrsf m_DspRotate;
};
