// The frame that a process machines around the model: for a 3-axis process a wall sloped
// outwards around the model area, open at the top, with a rim of one tool radius; for a rotary
// process two end faces about the axis and, when the process stops above the axis, a core.
#pragma once

#include "core/model/TAVModel.h"
#include "math/TPMPntsLine.h"

#include <vector>

class TAVFile;
class TAVProcess;

/// Object id 1004, version 100. Never stored: the data-part operations write and read nothing
/// and return false; a frame is rebuilt from its process. List 1 holds the faces, list 2 the
/// outlines of a rotary frame. The faces also go into the triangle model, the bottom face as
/// the last surface.
class TAVMolderFlask : public TAVModel {
public:
    /// Cyan (red 0, green 255, blue 255), hidden.
    TAVMolderFlask();
    /// Leaves colour and display flag to the base.
    explicit TAVMolderFlask(int objectId);
    /// Copies every field, the process pointer too; the copy draws fresh list names.
    TAVMolderFlask(const TAVMolderFlask& other);
    /// As the copy constructor, and the copy is hidden. A null source copies nothing.
    explicit TAVMolderFlask(const TAVMolderFlask* other);
    TAVMolderFlask& operator=(const TAVMolderFlask& other);
    ~TAVMolderFlask() override;

    [[nodiscard]] int ObjectID() const override;
    [[nodiscard]] int ObjectVersion() const override;
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;

    /// Takes the model area (turned to the process's cutting angle), the model's outer radius
    /// and the region's end height from the job, then builds for the process. Nothing unless
    /// both are given. Needs a current OpenGL context for the lists.
    void SetUpDisplay(TAVFile* document, TAVProcess* process);
    /// Builds the frame for the process from the stored area and radii.
    void SetUpDisplay(TAVProcess* process);

    [[nodiscard]] TPMBox3D GetBaseMinMax() const { return areaBox; }
    /// The extent the tool must reach: the rotary frame's X extent on the axis, the box of the
    /// compiled 3-axis faces, else (0, 0, 0) to (10, 10, 10).
    [[nodiscard]] TPMBox3D GetUnderMinMax() const;
    /// Index of the bottom face's surface (the last one), -1 without surfaces.
    [[nodiscard]] int GetUnderSurfaceIndex() const;
    /// Copies the bottom face's surface; false without surfaces.
    bool GetUnderSurface(TAVTriSurface& surface) const;

protected:
    void SetUp3Axis();
    void SetUp4Axis();
    void CreateTriModel();
    /// Rim faces between the inner and the outer rectangle, kept in front of the bottom face.
    void CreateOffsetLine(const TPMVec3D inner[4], const TPMVec3D outer[4]);

private:
    void copyFields(const TAVMolderFlask& other);

    std::vector<TPMPntsLine> faces;
    TPMBox3D areaBox{TPMVec3D(-10.0, -10.0, -10.0), TPMVec3D(10.0, 10.0, 10.0)};
    TPMBox3D reserveBox;
    TPMBox3D underBox{TPMVec3D(-10.0, -10.0, -10.0), TPMVec3D(10.0, 10.0, 10.0)};
    double outerR = 10.0;
    double innerR = 5.0;
    double areaMinX = -10.0;
    double areaMaxX = 10.0;
    double docOuterR = 0.0;
    double docInnerR = 0.0;
    TAVProcess* processInfo = nullptr;
};
