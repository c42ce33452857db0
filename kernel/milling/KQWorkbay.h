// The milling document as a program uses it: the document root (shape model, status and
// parameter lists, milling data) together with what showing and picking it needs, a display
// model with one picture per entity, the index from entity number to picture, and the
// document's current layer table. Creates, opens and saves the kernel object file, adds
// geometry as entities, builds pictures and display polygons, selects and picks, and measures
// the model's box.
#pragma once

#include "kernel/KqExport.h"

class KQGeneralParameter;
class KQLayerInfo;
class KQMillingInfo;
class KQProfile;
class KQProject;
class KQPictureSearch;
class PmGeom;
class PmList;
class PrRootNode;
class SfDrawModel;
class SfEntity;
class SfModel;
class SfPicture;
class SpString;
class ZeDuvLoopPropertyFile;

class KQ_EXPORT KQWorkbay {
public:
    /// No document yet: every pointer null, every flag 0.
    KQWorkbay();
    KQWorkbay(const KQWorkbay&) = delete;
    KQWorkbay& operator=(const KQWorkbay&) = delete;

    // Document lifecycle.
    /// A fresh root (with its shape model, lists and empty milling data), an empty display
    /// model and picture index and a default layer table with no layers. Returns 0.
    virtual int NewDocument();
    /// Loads the object file into a fresh root and rebuilds layer tables, pictures and work-piece
    /// drawings: 0, or -1 when the file cannot be read (the new empty root stays).
    virtual int OpenDocument(const char* path);
    /// The same, dropping the milling data the file holds.
    virtual int OpenDocumentWithoutMillingInfo(const char* path);
    /// Stores the layer tables into the status list and writes the object file with the preview
    /// (written after the header when `previewLength` is positive): 0, or -1 without a document
    /// (nothing written) or when the write fails.
    virtual int SaveDocument(const char* path, int previewLength, void* preview);

    // Selection and picking.
    /// A new list (owned by the caller) of the visible pictures hit by the ray from p1 through
    /// p2 (3 doubles each), each marked; null when nothing is hit or there is no display model.
    virtual PmList* CollectEntity(double* p1, double* p2, double tolerance, int pixelCount);
    /// Selects the visible pictures the screen rectangle (x1, y1, x2, y2) takes, type 2 or 3
    /// also those it crosses; with keep 0 every picture is deselected first. `screenToModel`
    /// and `view` are 16 doubles each. Returns the number selected.
    virtual int RegionSelectionEntity(int type, int keep, int x1, int y1, int x2, int y2, double* screenToModel,
                                      double* view, double tolerance, int pixelCount);
    /// Deselects the picture of that entity, or every picture for 0. Returns 0.
    virtual int ResetSelection(int entityNo);

    // Entities.
    /// Numbers and appends the entity, sets line colour 14 and, when `buildPicture` is not 0,
    /// makes and indexes its picture: 0, or -1 without document or display model.
    virtual int AddEntity(SfEntity* entity, int buildPicture);
    /// A new entity of the geometry (on `layerNo` when that is 0 or more) added as above:
    /// -1 without document or display model, -2 when no entity is made.
    virtual int AddEntity(PmGeom* geometry, int buildPicture, int layerNo);

    virtual ~KQWorkbay();

    /// The preview bytes of the object file at the path (malloc'ed; the caller frees them), or
    /// null when it has none or is not an object file.
    void* GetPreviewDIB(const char* path);

    /// A new numbered entity of the geometry in the shape model, without colour or picture;
    /// null without document or display model.
    SfEntity* NewEntity(PmGeom* geometry);
    /// The entity's picture, numbered and indexed; null when none is made.
    SfPicture* CreatePicture(SfEntity* entity);
    [[nodiscard]] SfEntity* GetEntity(int entityNo) const;
    [[nodiscard]] SfPicture* GetPicture(int entityNo) const;
    [[nodiscard]] SfModel* GetModelRoot() const;
    /// The milling data root (made on demand), or null without a document.
    KQMillingInfo* GetMillingRoot();
    [[nodiscard]] SfDrawModel* GetDisplayList() const { return display_; }
    [[nodiscard]] KQLayerInfo* GetLayerInfo() const { return layers_; }
    [[nodiscard]] int IsPolygonCreated() const { return polygonsBuilt_; }
    /// Stores 1 for any non-zero argument, else 0; returns the stored value.
    int UseDriveSurface(int use);
    /// A new project of that work piece (0: the current one) with a copy of the document's layer
    /// table; with `takeTable` the document takes the project's visibility back. The new id;
    /// 0 without milling data, the milling root's result when it is 0 or less, -1 when the new
    /// project cannot be found.
    int NewProject(const char* name, int workPieceId, bool takeTable);

    // General parameter records of the root's parameter list.
    /// The first record of that id and sub-id, or null.
    [[nodiscard]] KQGeneralParameter* GetGeneralParameter(int id, int subId) const;
    /// Puts the record in place of the one with its id and sub-id and returns that one (its
    /// reference now the caller's), or appends it and returns null.
    KQGeneralParameter* SetGeneralParameter(KQGeneralParameter* record);

    // Display polygons.
    /// Display polygons of every entity at a chord resolution of `factor` times the model box's
    /// diagonal: 0, or -1 when the shape model has no entity list.
    int BuildPolygon(double factor);
    /// The entity's display polygon at the resolution of the last `BuildPolygon`: 0, or -2 when
    /// the entity has no picture.
    int RebuildPolygon(SfEntity* entity);

    /// Fills xmin, ymin, zmin, xmax, ymax, zmax of the visible, effective entities (boxes under
    /// 0.0001 on every axis left out) and returns how many contributed; with `useCache` the box
    /// and count of the last computation when there is one. -1 without an entity list.
    int GetBoundary(double* box, bool useCache);

    // Layer tables.
    /// The document's table takes the visibility of that project's table (id > 0) or of the
    /// current work piece's (id <= 0).
    void ChangeCurrentLayer(int projectId);
    /// Makes the table the document's and hands it to the work pieces and their projects.
    void ReplaceLayerInfo(KQLayerInfo* table);
    /// Gives the table to the current project, else the current work piece (that call's
    /// result; false when nothing is current); the document's table takes a full copy.
    bool SetLayerInfo(KQLayerInfo* table);

    // The CAM job of one process for the tool-path calculator.
    /// Writes the job's surface-model, parameter and loop-property files of the process into
    /// the folder and returns the argument string naming them and the process's CL file, each
    /// path quoted, separated by blanks: geometry, parameters, loop properties, CL file (a new
    /// array; release it with delete[]). Null, with none of the three files left, when the
    /// project or process does not exist, the project has no work piece, a path would be longer
    /// than 511 bytes or a file cannot be written.
    char* FileOutCamParameter(const char* folder, int projectId, int processId);
    /// "<folder>/sur<id>.ims", "<folder>/cam<id>.mil", "<folder>/pro<id>.lpi" with the process
    /// id in at least four digits; 0.
    int GetGeometryFileName(const char* folder, int processId, SpString& name);
    int GetMillingFileName(const char* folder, int processId, SpString& name);
    int GetCuttingPropertyFileName(const char* folder, int processId, SpString& name);
    /// 0 when the process has something to machine; 1 a surface process without a selectable,
    /// visible surface; 2 a curve process without an existing, selectable target curve.
    int CheckTargetGeometry(KQProfile* process);

protected:
    /// The surface-model and loop-property files of a surface process (a curve process goes to
    /// `ExportCurveGeometry`): 0, or -1 without the work piece or when a file cannot be
    /// written.
    int ExportSurfaceGeometry(KQProfile* process, char* geometryFile, char* propertyFile, KQProject* project);
    /// The same for a curve process: one loop per target curve, numbered by its entity; -1
    /// also for an empty target list.
    int ExportCurveGeometry(KQProfile* process, char* geometryFile, char* propertyFile, KQProject* project);
    /// Writes every surface inside the composite, depth first, each as a loop of its own with
    /// the next loop number, recorded with property 3; anything else writes nothing. 0, or -1
    /// when a loop cannot be written.
    int FileOutComposite(int& loop, PmGeom* geometry, ZeDuvLoopPropertyFile& properties);

    int BuildPicture();
    int BuildMillingPicture();
    int CreateTrianglePolygon(SfEntity* entity);
    int CheckLayerTable();
    int SaveLayerTable();
    int ScanLayerNo();

private:
    int openWith(const char* path, bool withMillingInfo);
    void replaceDisplay();
    void replaceIndex();
    void replaceLayers(KQLayerInfo* table);
    /// The picture made of the entity and entered in the index, or null when none is made.
    SfPicture* pictureOf(SfEntity* entity);

    PrRootNode* root_ = nullptr;
    SfDrawModel* display_ = nullptr;
    KQPictureSearch* index_ = nullptr;
    int polygonsBuilt_ = 0;
    double polygonResolution_ = 0.0;
    int useDriveSurface_ = 0;
    KQLayerInfo* layers_ = nullptr;
    bool boundaryCached_ = false;
    double cachedBox_[6] = {};
    int cachedCount_ = 0;
};
