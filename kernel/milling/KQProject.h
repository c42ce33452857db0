// One machining set-up of a work piece: the stock clamped with one of its faces up and one of
// the top corners as base origin, the ordered processes machined in it, the placement matrices
// between model, stock and work frames, the milling-constraint settings of the four stock
// sides, and a list of extension records (note text, general records, the saved layer table).
#pragma once

#include "kernel/KqExport.h"
#include "kernel/milling/KQProjectParameters.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpString.h"

#include <cstdint>
#include <vector>

class KQAxisLines;
class KQCubicLines;
class KQGeneralParameter;
class KQLayerInfo;
class KQPolyline;
class KQProfile;
class PmBezPatch;
class PmBezSurf;
class PmComposit;
class PmGeom;
class PmList;
class PmParamStr;
class PmSurface;

/// The lists a milling record holds of its own, for `pmListReaches`: a project's extension and
/// process lists, a process's milling area, the milling information's project and work-piece
/// lists.
KQ_EXPORT void kqMillingHeldLists(PmObject* item, std::vector<PmList*>& lists);

class KQ_EXPORT KQProject : public PmObject {
public:
    static constexpr int kTypeId = 6004;

    /// An empty process list, format flag 1, axis length 20, identity matrices.
    KQProject();
    // A project holds references: it is copied by duplicate only.
    KQProject(const KQProject&) = delete;
    KQProject& operator=(const KQProject&) = delete;

    int Create(int projectId, const char* name, int workPieceId);
    /// Copies material, flags, matrices, axes, constraints, offset origin and the extension
    /// list of source; name, ids, processes and layer table stay. Returns this project.
    KQProject* CopyPropertyOnly(const KQProject* source, int unused);

    int isA() const override { return kTypeId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    /// A process or extension list that holds the project itself (a ring of references a
    /// damaged file can make) is dropped and the document marked damaged.
    int registerLoad() override;
    PmObject* duplicate() const override;

    [[nodiscard]] const SpString& GetProjectName() const { return projectName; }
    void SetProjectName(const char* name) { projectName = name; }
    [[nodiscard]] int GetProjectId() const { return projectId; }
    [[nodiscard]] int GetWorkPieceId() const { return workPieceId; }
    void SetEffective(int effective);
    int SetMaterial(const char* text);
    [[nodiscard]] const char* GetMaterial() const { return material; }
    void SetMaterialID(int id) { optionInts[1] = id; }
    [[nodiscard]] int GetMaterialID() const { return optionInts[1]; }
    void SetCoordinateNC(int value) { optionInts[0] = value; }
    [[nodiscard]] int GetCoordinateNC() const { return optionInts[0]; }
    /// Stores 1 for non-zero, else 0; the previous flag.
    int SetMillingDirection(int flag);
    [[nodiscard]] int GetMillingDirection() const { return millingDirection; }
    /// The same flag; returns the new value.
    int SetMillingTypeDependedMaterial(int flag);
    [[nodiscard]] int GetMillingTypeDependedMaterial() const { return millingDirection; }
    /// Keeps the low byte; the previous value.
    int SetPolygonSmooth(int value);
    [[nodiscard]] int GetPolygonSmooth() const { return flagBytes[1]; }
    /// Stores the flag and requires new CL data of every process.
    void SetVirtualParting(int flag);
    [[nodiscard]] int IsVirtualParting() const { return virtualParting; }
    int SetNoteString(const char* text);
    int GetNoteString(SpString& text);
    [[nodiscard]] int GetFormatFlag() const { return flagBytes[0]; }

    /// The first item of the extension list that is a list headed by a general record of
    /// that id; for id 0 the first general record itself. Null when none.
    PmObject* GetExtData(int id) const;
    [[nodiscard]] PmList* GetExtensionList() const { return extensionList; }

    // Layer table.
    bool SetLayerTable(const KQLayerInfo* table);
    void GetLayerTable(KQLayerInfo* table);
    bool RollbackLayerTable(const KQLayerInfo* table);
    /// load: the project's table from the saved "__layer__" list (false when there is none);
    /// otherwise the table saved into a new "__layer__" list replacing the old one.
    bool SyncLayerTable(bool load);
    [[nodiscard]] KQLayerInfo* GetLayerTableObject() const { return layerTable; }

    // Processes.
    int AddProfile(KQProfile* process);
    int DuplicateProfile(int sourceId, int newId);
    int DuplicateProfile(const KQProfile* process, int newId);
    int RemoveCurrentPorfile();
    int RevivePorfile(int id);
    int OrderUpCurrentPorfile();
    int OrderDownCurrentPorfile();
    int SetCurrentPorfile(int id) { return currentProfile = id; }
    [[nodiscard]] int GetCurrentPorfile() const { return currentProfile; }
    [[nodiscard]] KQProfile* GetProfile(int id) const;
    /// A new list of the effective processes in order; the caller owns it (no reference).
    [[nodiscard]] PmList* GetProfileList() const;
    [[nodiscard]] PmList* profiles() const { return profileList; }
    void RemoveNotEffectiveProfile();
    int SaveProfileStatus(SpArrayI& statuses) const;
    int RestoreProfileStatus(const SpArrayI& statuses);

    // Placement.
    /// Sets up direction and base corner and places the stock from the work piece's box (size
    /// and minimum corner); 0.
    int SetMillingDirection(int up, int corner, const double* size, const double* position);
    int ChangeWorkSizeAndPosition(const double* size, const double* position);
    const double* SetStockMatrix(const double* m);
    void SetOffsetOrign(const double* origin);
    void GetOffsetOrign(double* origin) const;
    int GetOrigin(double* origin) const;
    [[nodiscard]] const double* GetModelToStock() const { return modelToStock; }
    [[nodiscard]] const double* GetStockToModel() const { return stockToModel; }
    [[nodiscard]] const double* GetModelToWorkMatrix() const { return modelToWork; }
    [[nodiscard]] const double* GetWorkToModelMatrix() const { return workToModel; }
    [[nodiscard]] int GetUpDirection() const { return upDirection; }
    [[nodiscard]] int GetBaseOrigin() const { return baseOrigin; }
    static int SetReverseAxisType(int type);
    static int GetReverseAxisType();
    void SetAxisLength(double length);
    [[nodiscard]] double GetAxisLength() const { return axisLength; }
    /// The drawn work axes, made on first use; the project keeps the reference.
    KQAxisLines* GetAxis();

    // Milling constraint of the four stock sides, in side order.
    [[nodiscard]] int IsSetMillingConstraint() const { return millingConstraint; }
    /// Stores the value, requiring new CL data when it changed; the new value.
    int SetMillingConstraint(int value);
    /// Each side -1 (no wall) or 1, requiring new CL data when a side changed; 4.
    int SetMillingConstraintType(const int* types);
    int GetMillingConstraintType(int* types) const;
    /// Store four values, requiring new CL data when one changed; the constraint flag.
    int SetMillingConstraintRange(const double* values);
    int SetMillingConstraintTaper(const double* values);
    int GetMillingConstraintRange(double* values) const;
    int GetMillingConstraintTaper(double* values) const;
    /// Writes 1 (non-zero argument) or 0 into every side's type, requiring new CL data when one
    /// changed; returns the argument.
    int EnableWallTaper(int enable);
    /// 1 when side 0's type is 1.
    [[nodiscard]] int IsEnableWallTaper() const;
    /// The constraint is on and at least one side has a wall.
    [[nodiscard]] bool IsCreateWall() const;

    // Raised bottom (general record 7, made on first use). The setters return the old value.
    int GetRaisedBottomType();
    int SetRaisedBottomType(int type);
    double GetRaisedBottomHeight();
    double SetRaisedBottomHeight(double height);
    /// A new box (owned by the caller) of that height beyond the bottom face of the box given by
    /// its minimum corner and size, as the up direction sees it; a height of 0 counts as 1.
    KQCubicLines* GetRaisedBottomPreviewData(const double* position, const double* size, double height);

    // Solid mesh (general record 6, made on first use with type 0, 500 divisions, length 0.5).
    int GetSolidMeshType();
    int SetSolidMeshType(int type);
    int GetSolidMeshDivisionNumber();
    int SetSolidMeshDivisionNumber(int count);
    double GetSolidMeshLength();
    double SetSolidMeshLength(double length);
    /// The mesh type; meshSize is the mesh length for a non-zero type, else the larger of
    /// size[0] and size[1] over the division number.
    int GetMeshSize(const double* size, double& meshSize);

    // Positioning holes: a list headed by the information record 101, one record 102 a hole.
    /// 0, or -1 without an extension list or hole list; looks the list up afresh.
    int GetPosHoleInfo(KQPosHoleParameter& info);
    /// The number of holes with the list's cursor on the information record; -1 without a list.
    int GetNumberOfPosHoleItem();
    /// The hole after the list's cursor: 0; -1 at the end or without a list, -2 for an empty
    /// item, -3 for an item that is not a hole.
    int GetPosHoleItem(double* position, double& a, double& b);
    /// Writes the information record, making the list as needed: 0.
    int SetPosHoleInfo(const KQPosHoleParameter& info);
    /// Removes every hole and leaves the information record: 0.
    int ClearAllPosHoleItem();
    /// Adds a hole after the list's cursor (nothing without a list): 0.
    int SetPosHoleItem(const double* position, double a, double b);

    // Surfacing (general record 0).
    /// 0, or -1 without an extension list or surfacing record.
    int GetSurfacingParameter(KQSurfacingParameter& parameter);
    int SetSurfacingParameter(const KQSurfacingParameter& parameter);

    // Light model and lights: a list headed by the model record 201, one record 202 a light.
    /// Makes the list with its model record as needed, then writes the model (when given): 0.
    int SetLightModelParameter(const KQLightModelParameter* parameter);
    /// 0 (nothing written for null), or -1 without a light list.
    int GetLightModelParameter(KQLightModelParameter* parameter);
    /// Finds the light's record or appends a zero one, then writes the light (when given): 0.
    int SetLightParameter(int lightNumber, const KQLightParameter* parameter);
    /// 0 (nothing written for null), or -1 without that light.
    int GetLightParameter(int lightNumber, KQLightParameter* parameter);

    // Surfaces of the stock for the calculation. All are built in the stock frame (the stock
    // from (0, 0, -H) to (W, D, 0)) and returned in model coordinates, new and unreferenced;
    // size and position are the stock's extents and minimum corner along the model axes;
    // margin arrays move the x-minimum, y-minimum, x-maximum, y-maximum edges outward.
    /// (W, D, H) of the stock frame into workSize (left as it was for an unknown up direction
    /// or corner); 0.
    int GetWorkSolidSize(const double* size, const double* position, double* workSize) const;
    /// The plane patch at the bottom (margins may be null).
    PmBezPatch* GetWorkBottomSurface(const double* size, const double* position, const double* margins);
    /// The bottom turned by angleRad about z and grown by offset, trimmed to the stock's
    /// footprint; null when the trimming fails.
    PmSurface* GetWorkBottomSurface(const double* size, const double* position, double angleRad, double offset);
    /// A plane patch at the level (measured from the offset origin's z).
    PmSurface* GetVirtualPartingSurface(double level, const double* size, const double* position,
                                        const double* margins);
    /// The bottom patch shrunk by offset plus range on every side that has a wall.
    PmBezPatch* GetWorkConstraintBottomSurface(const double* size, const double* position, double offset);
    /// The bottom inside the foot of the tapered walls; null when the trimming fails.
    PmBezSurf* GetWorkConstraintBottomSurfaceForFinish(const double* size, const double* position, double offset,
                                                       double angleRad);
    /// The bottom inside the walls with every milling area (polylines, composites) cut out;
    /// null when the trimming fails.
    PmSurface* GetWorkBottomSurfaceWithMultiHole(const double* size, const double* position, double offset,
                                                 PmList* areas, double angleRad);
    /// The bottom bounded by the contour, or (holeFlag) holed by it; null for a contour that is
    /// neither a polyline, a composite nor a surface, or when the trimming fails.
    PmSurface* GetWorkBottomSurfaceWithContour(const double* size, const double* position, PmGeom* contour,
                                               int holeFlag, double offset, double angleRad);
    /// The bottom bounded by the outer curves with one hole per list of inners.
    PmSurface* GetWorkBottomSurfaceWithBezierCurves(const double* size, const double* position, PmList* outer,
                                                    PmList* inners, double offset, double angleRad);
    /// The ring of the four constraint bands at the top, 10 mm beyond the stock; null for an
    /// empty stock or bands that do not fit.
    PmBezSurf* GetMillingConstraintSurface(const double* size, const double* position, double allowance);
    /// The ring when every side has a wall, else one strip patch per wall side extended by
    /// extension beyond the stock; the count stored (room for four).
    int GetMillingConstraintSurfaceVer4(const double* size, const double* position, double allowance, double extension,
                                        PmSurface** surfaces);
    /// One wall patch per wall side, in side order; the count stored (0 for an empty stock or
    /// ranges that do not fit, walls untouched).
    int GetMillingConstraintWallSurface(const double* size, const double* position, PmBezPatch** walls,
                                        double allowance);

    // Preview of the walls and of the milling heights (display geometry owned by the caller).
    using WallPolylineBuilder = PmComposit* (*)(double* outerTop, double* innerTop, double* outerBottom,
                                                double* innerBottom);
    using WallPolygonBuilder = PmComposit* (*)(double* tapers, double* outerTop, double* innerTop, double* outerBottom,
                                               double* innerBottom);
    /// Builders by side mask (bit i: side i has a wall); entry 0 is null.
    static const WallPolylineBuilder wall_preview_polyline[16];
    static const WallPolygonBuilder wall_preview_polygon[16];
    /// Outlines of the walls; null arrays take the project's settings. Never null.
    PmComposit* CreateWallPolyline(const double* size, const double* position, const int* types, const double* ranges,
                                   const double* tapers);
    /// Shaded bands between the stock's outline and the walls. Never null.
    PmComposit* CreateWallPolygonWithNormal(const double* size, const double* position, const int* types,
                                            const double* ranges, const double* tapers);
    static PmComposit* WallPolyline1(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline2(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline3(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline4(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline5(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline6(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline7(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline8(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline9(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline10(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline11(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline12(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline13(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline14(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolyline15(double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon1(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon2(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon3(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon4(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon5(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon6(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon7(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon8(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon9(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon10(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon11(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon12(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon13(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon14(double* t, double* o, double* i, double* ob, double* ib);
    static PmComposit* WallPolygon15(double* t, double* o, double* i, double* ob, double* ib);
    /// A rectangle a margin of factor times the larger of size[0] and size[1] beyond the stock at
    /// each given height (raised by the offset origin's z); null when neither is given.
    PmComposit* CreateMillingHeightPolyline(const double* size, const double* position, const double* top,
                                            const double* bottom, double factor);
    PmComposit* CreateMillingHeightPolygon(const double* size, const double* position, const double* top,
                                           const double* bottom, double factor);

protected:
    ~KQProject() override;

    /// The note text record of that number, appended when missing.
    PmParamStr* FindExtension(int number);
    /// The general record of that id, made with those counts when missing (null when missing
    /// and both counts are 0).
    KQGeneralParameter* FindExtension(int id, int integerCount, int realCount);
    void SimulationRequireAfterThisProfile(KQProfile* process);
    /// New axes (style 1) of the axis length on the work matrix; the caller owns them.
    KQAxisLines* CreateDrawingAxis() const;
    /// Sets the solid-mesh defaults into the record and returns it.
    KQGeneralParameter* InitializeSolidMesh(KQGeneralParameter* record);

    /// The plane patch at z = level - H, grown by the margins (may be null).
    PmBezPatch* GetWorkPlaneSurface(double level, const double* size, const double* position, const double* margins);
    /// The plane patch at z = level - H covering the stock's footprint in a frame turned by
    /// angleRad about z, grown by offset (when positive) and the margins (may be null).
    SpBezPatch GetWorkPlanePatch(double level, const double* size, const double* position, const double* margins,
                                 double angleRad, double offset);
    /// The same for the rectangle of two corners in the stock frame, at the first corner's z.
    SpBezPatch GetWorkPlanePatch(SpCoord3 corner1, SpCoord3 corner2, double angleRad);
    /// That aligned patch trimmed to the footprint grown by the margins; null when the trimming
    /// fails.
    PmBezSurf* GetWorkPlaneSurface(double level, const double* size, const double* position, const double* margins,
                                   double angleRad, double offset);
    PmSurface* GetWorkBottomSurfaceWithBezierCurves(const double* size, const double* position, PmComposit* contour,
                                                    int holeFlag, double offset, double angleRad);
    PmSurface* GetWorkBottomSurfaceWithPolyline(const double* size, const double* position, KQPolyline* contour,
                                                int holeFlag, double offset, double angleRad);
    /// New list of the space curves of the surface's outer boundary.
    PmList* GetOuterLoop(PmSurface* surface);
    /// New list of lists, the space curves of each hole.
    PmList* GetInnerLoops(PmSurface* surface);
    /// Fills the corner arrays of the wall preview (x, y, z for corners 0 to 3 each): 0.
    int CreateWallPreviewPoints(const double* size, const double* position, const int* types, const double* ranges,
                                const double* tapers, double* outerTop, double* innerTop, double* outerBottom,
                                double* innerBottom);

private:
    PmList* extensions();
    void rebuildWork();
    void rebuildAxes();
    void requireAllCL();
    KQGeneralParameter* solidMesh();
    KQGeneralParameter* raisedBottom();
    PmList* lightList();
    /// The four margins of the bottom inside the walls for the inward amounts per side.
    void wallMargins(const double* inwardBySide, double* margins) const;
    /// The bottom bounded by the flattened curves (box: their x0, y0, x1, y1), or with the
    /// holeFlag holed by them in the area inside the bands (shrink) less offset; takes the list.
    PmSurface* contourBottom(const double* size, PmList* curves, const double* box, int holeFlag, bool shrink,
                             double offset, double angleRad);

    SpString projectName;
    SpString material;
    int millingDirection = 0;
    int virtualParting = 0;
    PmList* extensionList = nullptr;
    std::uint8_t flagBytes[4] = {1, 0, 0, 0};
    int optionInts[4] = {0, 0, 0, 0};
    int projectId = 0;
    int workPieceId = 0;
    PmList* profileList = nullptr;
    int currentProfile = 0;
    int upDirection = 0;
    int baseOrigin = 0;
    SpMat44 stockToModel;
    SpMat44 modelToStock;
    double axisLength = 20.0;
    KQAxisLines* axisDrawing = nullptr; // never saved
    int millingConstraint = 0;
    int constraintType[4] = {0, 0, 0, 0};
    double constraintRange[4] = {0, 0, 0, 0};
    double constraintTaper[4] = {0, 0, 0, 0};
    int reservedInts[3] = {0, 0, 0};
    double offsetOrigin[3] = {0, 0, 0};
    SpMat44 modelToWork;
    SpMat44 workToModel;
    int reservedInt = 0;
    PmList* posHoleList = nullptr;
    KQGeneralParameter* solidMeshParam = nullptr;
    KQGeneralParameter* raisedBottomParam = nullptr;
    KQLayerInfo* layerTable = nullptr;
};
