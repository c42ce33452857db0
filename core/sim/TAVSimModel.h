// The simulated stock of a job: the blank cut along the CL path of one process after another,
// as a height map (3-axis), as rotary shells (rotary axis) or as one multi-segment solid
// (index cutting), so the user sees what the machine will make.
#pragma once

#include "core/TAVPresentableObject.h"
#include "core/model/TAVTriModel.h"
#include "core/sim/Op5Sol4.h"
#include "core/sim/Op5Sol5N.h"
#include "core/sim/SimProcessInfo.h"
#include "math/TPMZMap.h"
#include "math/TPMBox3D.h"
#include "math/TPMMinMax.h"
#include "math/TPMPntsLineGroup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Op5Sol4;
class Op5Sol5N;
class Op5Pol;
class TPMCLPath;
class TPMCylinder;
class TPMZMap;

/// One rotary shell; the name is always empty.
struct SimSolidEntry {
    std::unique_ptr<Op5Sol4> solid;
    std::string name;
    void ReleaseSolid() { solid.reset(); }
};

/// Object id 1005, version 200.
class TAVSimModel : public TAVPresentableObject {
public:
    static constexpr int kObjectId = 1005;
    static constexpr int kObjectVersion = 200;
    /// Exit code given to an optimiser program ended by a cancel.
    static constexpr int kCancelExitCode = -100;

    TAVSimModel();
    explicit TAVSimModel(int axisMode);
    ~TAVSimModel() override;
    /// Copies settings, ranges, flags, names, triangles and wire lines; never the stock, which
    /// one model alone owns.
    TAVSimModel(const TAVSimModel& other);
    TAVSimModel& operator=(const TAVSimModel& other);

    [[nodiscard]] int ObjectID() const override { return kObjectId; }
    [[nodiscard]] int ObjectVersion() const override { return kObjectVersion; }
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;

    // ---- initialisation and cutting ---------------------------------------------------------
    bool InitalBase3AxisModel(const TPMBox3D& box);
    bool InitalBaseIndexModel(const TPMBox3D& box);
    bool NeoInitalBase4AxisModel(const TPMBox3D& box, double radius);
    bool InitalBase4AxisModel(const TPMBox3D& box, double radius);
    /// Cuts the stock along `path` (null: the process's own path). False on failure or cancel.
    bool CuttingMdl(const TPMCLPath* path);
    /// The progress of the running cut, 0 to 1 (shared by all simulated stocks).
    static double GetCalcProgressRatio();

    /// Writes the stock of the current mode (ys4, yso or ys5) to `file`; true also when there is
    /// no stock, false when the file could not be written.
    [[nodiscard]] bool WriteModel(const std::string& file);
    [[nodiscard]] bool ReadModel(const std::string& file);
    /// Writes a CL file; rotary points (x, r, angle) become Cartesian.
    [[nodiscard]] bool WriteClyCL(const TPMCLPath& path, const std::string& file);
    void ClearData();
    void Clear();

    // ---- display lists ---------------------------------------------------------------------
    // All of these need the OpenGL context the lists live in to be current, and must not run
    // while a cut runs on its worker thread.

    /// Compiles the stock into the base display list: the plain blank right after an
    /// initialisation, the cut stock afterwards. With `viewPolygons` the rotary and index faces
    /// also stay in viewTriModel for the view model file. False when there is nothing to draw.
    [[nodiscard]] bool CreateAISObject(const bool& viewPolygons);
    /// Compiles viewTriModel into the base list and wireLines into the wire list (after reading
    /// a view model file). False when a list cannot be made.
    [[nodiscard]] bool CreateViewAISObject();
    /// Deletes the base list and, when it is shown and owned, the wire list.
    void ClearAISObject();
    /// Calls the wire list when it is shown and owned.
    void DisplayWireMdl();

    [[nodiscard]] bool CreateZMapAISObject();
    [[nodiscard]] bool CreateBoxAISObject();
    [[nodiscard]] bool CreateClyAISObject();
    [[nodiscard]] bool CreateClyGroupMapAISObject(bool viewPolygons);
    [[nodiscard]] bool CreateClyMapAISObject();
    [[nodiscard]] bool CreateIndexAISObject(bool viewPolygons);
    /// Compiles viewTriModel into `list` (each triangle once more 0.01 higher when doubled);
    /// true at once when viewTriModel is empty. boundingBox becomes viewTriModel's box.
    [[nodiscard]] bool CreatePolygonAISObject(int list, bool doubled);
    /// Compiles a triangle table into `list` with its stored normals; boundingBox becomes its box.
    [[nodiscard]] bool CreatePolygonAISObject(int list, const Op5Pol& table);
    /// As above, followed by the triangles of `triangles`.
    [[nodiscard]] bool CreatePolygonAISObject(int list, const Op5Pol& table, const TAVTriModel& triangles);
    /// Compiles wireLines into `list`, each polyline as a closed loop.
    [[nodiscard]] bool CreateWireAISObject(int list);
    /// Compiles the lines of `lines` with more than one point, reduced, as closed loops.
    [[nodiscard]] bool CreateWireAISObject(int list, const TPMPntsLineGroup& lines);
    /// wireLines becomes the lines of `lines` with more than one point, reduced.
    [[nodiscard]] bool CreateWire(const TPMPntsLineGroup& lines);
    /// Adds the parts of the index stock outside the work range to viewTriModel.
    void AddOuterWorkPolygon();
    /// Adds the uncut ends of the rotary stock outside the work range to viewTriModel.
    void AddOuterClyPolygon();
    void AddPolygonFromBox(const TPMBox3D& box);
    void AddPolygonFromClynder(const TPMCylinder& cylinder);
    /// One height-map cell as a triangle strip A B C D with its own normal; A (x, y),
    /// B (x + px, y), C (x, y + py), D (x + px, y + py).
    static void DrawQuad(double x, double y, double px, double py, double zA, double zB, double zC, double zD);
    [[nodiscard]] const TPMBox3D& GetBoundingBox() const { return boundingBox; }

    // ---- view model file -------------------------------------------------------------------
    [[nodiscard]] bool WriteViewModel(const std::string& name);
    [[nodiscard]] bool ReadViewModel(const std::string& path);
    /// Copies a triangle table into viewTriModel (surfaces of at most 32769 triangles).
    [[nodiscard]] bool CreateViewPolygon(const Op5Pol* table);
    /// Triangles of every rotary shell appended into one table. False when there is no first
    /// shell, or a shell's triangles do not fit the table.
    [[nodiscard]] bool CreatePolygonMergeClyData(Op5Pol& table);
    /// Wire lines of the rotary shells into wireLines.
    [[nodiscard]] bool CreateMergeWireObject();

    // ---- settings ---------------------------------------------------------------------------
    void SetProcessInfo(SimProcessInfo* process) { processInfo = process; }
    void SetTargetDirName(const std::string& dir) { targetDirName = dir; }
    void SetMdlMaxR(double r) { mdlMaxR = r; }
    void SetIndexWorkRange(const TPMBox3D& work, const TPMBox3D& stock)
    {
        indexWorkRange = work;
        indexStockRange = stock;
    }
    void Set4AxisWorkRange(const TPMMinMax& work, const TPMMinMax& stock)
    {
        axisWorkRange = work;
        axisStockRange = stock;
    }
    void SetViewDetail(int detail) { viewDetail = detail < 1 ? 1 : detail; }
    void SetWireMdlIndex(int index) { wireMdlIndex = index; }
    [[nodiscard]] int GetAxisMode() const { return axisMode; }
    [[nodiscard]] bool IsWriteViewFile() const { return writeViewFile; }
    [[nodiscard]] const std::string& GetViewModelFileName() const { return viewModelFileName; }
    [[nodiscard]] bool Executing() const { return executing; }
    [[nodiscard]] bool GetWireMdlViewMode() const { return wireMdlViewMode; }
    [[nodiscard]] int GetWireMdlIndex() const { return wireMdlIndex; }

    // Stock access for callers and tests.
    [[nodiscard]] TPMZMap* GetZMap() const { return zMap.get(); }
    [[nodiscard]] Op5Sol5N* GetIndexSolid() const { return indexSolid.get(); }
    [[nodiscard]] const std::vector<SimSolidEntry>& GetCylGroup() const { return cylGroup; }
    [[nodiscard]] TAVTriModel& GetViewTriModel() { return viewTriModel; }
    [[nodiscard]] TPMPntsLineGroup& GetWireLines() { return wireLines; }
    /// Threads used by the height-map cut (0: all cores).
    void SetCuttingThreads(int threads) { cuttingThreads = threads; }
    /// Folder the optimiser programs are started from (default: beside the running program).
    void SetProgramFolder(const std::string& folder) { programFolderName = folder; }

private:
    bool MakeYSOBaseModel(const TPMBox3D& box, TPMZMap& map) const;
    bool CuttingZMapMdl(const TPMCLPath& path);
    bool CuttingIndexMdl();
    bool MakeIndexYso3Map(const std::string& source, const std::string& target, const double m[16]);
    bool CuttingIndexMode(const std::string& input, const std::string& output);
    bool MergeMdl(const std::string& cutSolid);
    bool NeoCuttingCylMdl(const TPMCLPath& path);
    /// Starts an optimiser program and polls it; false when it cannot start or was cancelled
    /// (then it is ended with the cancel code). Each progress percentage the program reports on
    /// the progress channel goes to `onProgress`.
    bool runOptimiser(const std::string& program, const std::vector<std::string>& arguments, bool& cancelled,
                      const std::function<void(int)>& onProgress = {});
    void ClearCyGroupData();
    std::string workFile(const std::string& name) const;
    void pathMatrix(double m[16]) const;
    void copyValues(const TAVSimModel& other);

    std::unique_ptr<TPMZMap> zMap;
    std::unique_ptr<Op5Sol4> cylSolid;
    std::unique_ptr<Op5Sol5N> indexSolid;
    SimProcessInfo* processInfo = nullptr;
    std::string targetDirName;
    TPMBox3D boundingBox;
    bool writeViewFile = false;
    std::vector<SimSolidEntry> cylGroup;
    double mdlMaxR = 0.0;
    TPMBox3D indexWorkRange;
    TPMBox3D indexStockRange;
    TPMMinMax axisWorkRange;
    TPMMinMax axisStockRange;
    double stockRadius = 0.0;
    int wireMdlIndex = -1;
    bool wireMdlViewMode = false;
    int viewDetail = 1;
    TAVTriModel viewTriModel;
    TPMPntsLineGroup wireLines;
    std::string viewModelFileName;
    bool executing = false;
    bool baseInitialised = false;
    int axisMode = 3;
    int cuttingThreads = 0;
    std::string programFolderName;
};
