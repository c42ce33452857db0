// One machining process of a project: its cutting type, tool and material, the area that
// limits it, its target surfaces and curves, its cutting conditions in parameter blocks, and
// where it stands between CL generation, simulation and optimisation.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpString.h"

class KQCamParameterAux;
class KQCamParameterEscape;
class KQCamParameterFactor;
class KQCamParameterApproach;
class KQCamParameterMilling;
class KQCamParameterTool;
class PmGeom;
class PmList;
class PmParamStr;

/// The target entities of a process: entity numbers with one value each. The capacity grows in
/// steps of 10; entries past the count are 0.
class KQ_EXPORT KQCamSurfaceProperty : public PmObject {
public:
    static constexpr int kTypeId = 6111;

    KQCamSurfaceProperty() = default;
    KQCamSurfaceProperty(const KQCamSurfaceProperty&) = delete;
    KQCamSurfaceProperty& operator=(const KQCamSurfaceProperty&) = delete;

    /// Stores the entry at the count (growing by 10 when full); returns its index.
    int AddTargetSurface(int entity, int value);
    /// Both arrays to length n, the common prefix kept, new elements 0; returns n.
    int Resize(int n);
    /// Removes the first in-use entry of that entity (both arrays shrink by one): 0, or -1.
    int Delete(int entity);
    /// Zeroes every element and the count; the capacity stays.
    void Clear();
    [[nodiscard]] int Count() const { return count; }
    [[nodiscard]] int Capacity() const { return entities.arraySize(); }
    [[nodiscard]] const int* EntityArray() const { return entities.data; }
    [[nodiscard]] int Value(int i) const { return i >= 0 && i < count ? values[i] : 0; }

    int isA() const override { return kTypeId; }
    int savePart(PrFile* file) override;
    /// Fails on a count or byte count that does not fit the chunk.
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

private:
    int count = 0;
    SpArrayI entities;
    SpArrayI values;
};

class KQ_EXPORT KQProfile : public PmObject {
public:
    static constexpr int kTypeId = 6005;

    /// No blocks; the object file's factory makes processes this way before loading them.
    KQProfile() = default;
    ~KQProfile() override;
    // A process holds references: it is copied by duplicate only.
    KQProfile(const KQProfile&) = delete;
    KQProfile& operator=(const KQProfile&) = delete;

    /// Sets the ids, type and name, the CL file name "clf%4.4d.clf" of the id, and fresh blocks,
    /// target lists, optimiser block and result text; returns 0.
    int Create(int parentProjectId, int cuttingType, int processId, const char* name);
    /// Stores the id and renames the CL file by it; the previous id.
    int SetProfileId(int id);
    /// The previous parent project id.
    int ChangeParent(int projectId);
    /// Non-zero makes a removed (negative) id positive, zero makes an effective id negative.
    void SetEffective(int effective);

    [[nodiscard]] const char* GetProfileName() const { return name; }
    void SetProfileName(const char* text) { name = text; }
    [[nodiscard]] const char* GetToolName() const { return toolName; }
    void SetToolName(const char* text) { toolName = text; }
    [[nodiscard]] const char* GetMaterialName() const { return materialName; }
    void SetMaterialName(const char* text) { materialName = text; }
    [[nodiscard]] const char* GetCLFileName() const { return clFileName; }
    [[nodiscard]] int GetProfileId() const { return processId; }
    [[nodiscard]] int GetMillingMode() const { return cuttingType; }
    [[nodiscard]] int GetParentProjectId() const { return parentProjectId; }

    /// Stores the status and sets the requirement from it; the previous status.
    int SetStatus(int newStatus);
    [[nodiscard]] int GetStatus() const { return status; }
    [[nodiscard]] int RequireCLGenerate() const { return requirement == 1 ? 1 : 0; }
    [[nodiscard]] int RequireSimulation() const { return requirement != 0 ? 1 : 0; }
    [[nodiscard]] int GetRequirement() const { return requirement; }
    int SetRequireCLGenerate();
    /// Simulation becomes due; an optimised status 20 or 21 falls back to 10. The requirement.
    int SetRequireSimulation();
    void SetRecovered(int value) { recovered = value; }
    [[nodiscard]] int GetRecovered() const { return recovered; }
    void SetSimulationResult(int result) { simulationResult = result; }
    /// The stored result; true when it is 0 or more.
    bool GetSimulationResult(int& result) const;
    void SetToolOverHangLength(bool set, double length);
    /// The length; true when one was given.
    bool GetToolOverHangLength(double& length) const;
    int SetOptimizeResultText(const char* text);
    /// The result text while the status is 20, 21 or 22; null otherwise.
    [[nodiscard]] const char* GetOptimizeResultText() const;

    /// Appends a closed polyline of count points (x, y, z each), to a new area unless append is
    /// set; status 1. The polyline, null without points.
    PmGeom* SetMillingArea(int count, const double* points, int append);
    /// Appends a duplicate of the geometry; status 1. The duplicate, null without geometry.
    PmGeom* SetMillingArea(const PmGeom* geometry, int append);
    /// A new area holding duplicates of the list's items in order; status 1.
    void CopyMillingArea(const PmList* list);
    [[nodiscard]] PmList* GetMillingArea() const { return millingArea; }
    /// The first area item, or a new edge curve (owned by the caller) of a surface; null
    /// without an area.
    [[nodiscard]] PmGeom* GetMillingAreaForDrawing() const;
    int ResetMillingArea();
    /// Types other than 0 and 1 are taken as 0; a change sets status 1. The previous type.
    int SetMillingAreaType(int type);
    [[nodiscard]] int GetMillingAreaType() const { return millingAreaType; }

    /// Index of the new entry; -1 before Create.
    int AddTargetSurface(int entity, int value);
    int AddTargetCurve(int entity, int value);
    void ClearTargetSurfaces();
    [[nodiscard]] KQCamSurfaceProperty* GetSurfaceProperty() const { return targetSurfaces; }
    [[nodiscard]] KQCamSurfaceProperty* GetTargetCurveProperty() const { return targetCurves; }

    /// The value from the first of the tool, approach, escape, milling and auxiliary blocks
    /// that knows the name: 0, or -1.
    int GetValue(const char* key, int& value) const;
    int GetValue(const char* key, double& value) const;
    /// Sets the value in the first block that knows the name: 0, or -1; touch 1 then requires
    /// the CL data again.
    int SetValue(const char* key, int value, int touch);
    int SetValue(const char* key, double value, int touch);
    int GetValue(const char*, SpString&) const { return 0; }
    int SetValue(const char*, SpString&, int) { return 0; }
    /// The optimiser block by optimiser key; the status stays.
    int GetOptValue(const char* key, int& value) const;
    int GetOptValue(const char* key, double& value) const;
    int SetOptValue(const char* key, int value, int unused);
    int SetOptValue(const char* key, double value, int unused);

    /// Writes the optimiser parameter file: one line per row of the optimiser's key table,
    /// the file names from the arguments (null for empty). 0; -1 when the file cannot be written
    /// (nothing is then left under the name).
    int FileOutOptimizeParameters(const char* path, const char* inputCl, const char* outputCl, const char* inputSolid,
                                  const char* outputSolid, const char* outputList, const char* interfFile);
    /// Writes the interference check's header file, then its tool file. 0; -1 when the header
    /// file cannot be written; -2 when the tool file cannot be written (the header stays). The
    /// fifth argument is not used.
    int FileOutCltovlParameters(const char* headerPath, const char* toolPath, const char* solid, const char* cl,
                                const char* unused, double safeValue);
    /// Reads optimiser values from "KEY value" lines; other keys and values that do not convert
    /// are passed over; the status stays. 0, or -1 when the file cannot be opened.
    int LoadInitialValueOptParams(const char* path);
    /// The optimiser's fixed switches (G00 check on, approach and escape flags on, ...); 0.
    int SetFixedOptParams();
    /// Shank length (kept with the process), shank diameter and the optimiser's tool length;
    /// the optimiser's shank length follows from them (0 when negative). 0.
    int SetToolData(double toolLength, double shankDiameter, double shankLength, double optToolLength);
    /// The holder's diameter and the three chucks' diameters and lengths (seven values: holder,
    /// chuck 3, chuck 2, chuck 1, each chuck diameter then length); the optimiser's shank length
    /// follows. The first argument is not used. 0.
    int SetHolderData(int unused, const double* holder);

    [[nodiscard]] KQCamParameterTool* GetToolBlock() const { return tool; }
    [[nodiscard]] KQCamParameterApproach* GetApproachBlock() const { return approach; }
    [[nodiscard]] KQCamParameterEscape* GetEscapeBlock() const { return escape; }
    [[nodiscard]] KQCamParameterMilling* GetMillingBlock() const { return milling; }
    [[nodiscard]] KQCamParameterAux* GetAuxBlock() const { return aux; }
    [[nodiscard]] KQCamParameterMilling* GetOptimizeBlock() const { return optimizer; }

    /// Replaces the six blocks by duplicates of other's; nothing else changes.
    void CopyParams(const KQProfile& other);
    /// Drops what depends on the model: area and its type, targets, result text.
    void CutOutForTemplate();

    int GetCuttingDirectionState() const;
    int GetCuttingDirectionProperty() const;

    // The parameter text files of a CAM job.
    /// Writes the job's cutting-parameter file: one line per key of the cutting type's table,
    /// in table order, with the values derived or defaulted on the way (those defaults are
    /// stored back with touch 1, so the status may become 1); then the contour offset, the
    /// polygon smoothing and the up-cut flag. 0; -1 when the file cannot be written or a value
    /// cannot be read (no file is left); -2 for a cutting type without a key table (the file
    /// stays empty).
    int FileOutParameters(const char* path, int polygonSmooth, int millingDirection);
    /// Sets the values named by the lines "key value" of an initial-value file on the blocks
    /// directly (the status stays); unknown keys and values that do not convert are passed
    /// over. 0, or -1 when the file cannot be opened.
    int LoadInitialFile(const char* path);
    /// Sets every value whose factor is in use from its ratio: times the tool diameter, the
    /// spindle speed, the pitch of the cusp height, or `reference` (surface texture, kept
    /// within 0.001..0.5). Returns 0.
    int LoadFactorParameter(KQCamParameterFactor* factors, double reference);
    /// The same for the feed and approach values only (texture factors passed over), set with
    /// `touch`; each value set is appended to text as "name=value" (value "%7.3lf" without
    /// leading blanks), pairs separated by a blank. The number of values set.
    int LoadFactorParameterEx(KQCamParameterFactor* factors, SpString& text, int touch);

    int isA() const override { return kTypeId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    /// A milling area that holds the process itself (a ring of references a damaged file can
    /// make) is dropped and the document marked damaged.
    int registerLoad() override;
    /// A copy of names, ids, type and every kept object, with a fresh result text and the
    /// state of a new process (requirement 1, status 0).
    PmObject* duplicate() const override;

private:
    void renameClFile();

    SpString name;
    SpString clFileName;
    SpString toolName;
    SpString materialName;
    int processId = 0;
    int cuttingType = 0;
    int parentProjectId = 0;
    int requirement = 1;
    int status = 0;
    int recovered = 0;
    int simulationResult = -1;
    int millingAreaType = 0;
    PmList* millingArea = nullptr;
    KQCamParameterTool* tool = nullptr;
    KQCamParameterApproach* approach = nullptr;
    KQCamParameterEscape* escape = nullptr;
    KQCamParameterMilling* milling = nullptr;
    KQCamParameterAux* aux = nullptr;
    KQCamSurfaceProperty* targetSurfaces = nullptr;
    KQCamSurfaceProperty* targetCurves = nullptr;
    KQCamParameterMilling* optimizer = nullptr;
    PmParamStr* resultText = nullptr;
    int toolOverhangSet = 0;
    double toolOverhangLength = 0.0;
};
