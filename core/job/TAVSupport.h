// The supports of a job: up to four rectangular bars that hold the part to the stock while it is
// machined from both sides, one on each side face of the stock reaching in towards the model.
// The user places and sizes them with the mouse and the support page; an undo copy is kept.
#pragma once

#include "core/model/TAVModel.h"
#include "math/TPMBox3D.h"
#include "math/TPMVec3D.h"

class TAVFile;
class TAVProcess;

/// Object id 1006, version 100. Not stored in the object stream (the data-part operations write
/// and read nothing and return false); its values travel through the milling environment with
/// `GetRetriveData` and `SetRetriveData`.
///
/// Bars: 0 left (on x = leftX, reaching +X), 1 right (on x = rightX, reaching -X), 2 back (on
/// y = backY, reaching -Y), 3 front (on y = frontY, reaching +Y). Rotary jobs use bars 0 and 1.
/// The building operations compile display list 1 (unless display is prohibited) and need a
/// current OpenGL context for it; the triangles are kept either way.
class TAVSupport : public TAVModel {
public:
    /// Bar width and height 5, then `Init`.
    TAVSupport();
    /// The given bar width and height (mm), then `Init`.
    TAVSupport(double size, double depth);
    /// Copies every field; the copy draws fresh list names.
    TAVSupport(const TAVSupport& other);
    TAVSupport& operator=(const TAVSupport& other);
    ~TAVSupport() override;

    [[nodiscard]] int ObjectID() const override;
    [[nodiscard]] int ObjectVersion() const override;
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;

    /// Faces, positions, lengths and boxes back to their defaults, the bars to be placed from
    /// the model at the next document set-up; the undo copy equals the result; hidden. The bar
    /// width and height stay.
    void Init();
    /// Differs from the undo copy.
    [[nodiscard]] bool IsChange() const;
    /// Same width, height (0.005), positions (1e-7) and lengths (0.005).
    [[nodiscard]] bool IsEqual(const TAVSupport& other) const;
    /// Copies width, height, positions, lengths, bar boxes and the display flag.
    void Set(const TAVSupport& other);
    void SetUndoItem();
    /// Back to the undo copy, then rebuilt.
    void Undo();

    /// Width, height, leftX, rightX, frontY, backY, four positions, four lengths.
    void GetRetriveData(double& size, double& depth, double& leftX, double& rightX, double& frontY, double& backY,
                        TPMVec3D pos[4], double length[4]) const;
    /// Stores the values and rebuilds. A width or height below 1e-6 is not stored and asks for
    /// the initial placement at the next document set-up (the height decides).
    void SetRetriveData(const double& size, const double& depth, const double& leftX, const double& rightX,
                        const double& frontY, const double& backY, const TPMVec3D pos[4], const double length[4]);

    /// Places the bars around the target model (sizing them the first time) and the stock,
    /// then builds them. Nothing without a document.
    void SetUpDisplay(TAVFile* document, TAVProcess* process);
    /// Builds the bars; the process is not used. Nothing without a display list name.
    void SetUpDisplay(TAVProcess* process);
    /// Drags the current bar by to - from within the model box (widened by half the bar) on
    /// drag plane 0 (XY), 1 (XZ) or another (YZ). A move that leaves the box changes nothing.
    void SetUpDisplay_OnMove(TAVFile* document, const TPMVec3D& from, const TPMVec3D& to, int dragPlane);
    /// Sets the current bar's reach from the stock centre to `point`, within the model's half
    /// extent, on the bar's own side.
    void SetUpDisplay_OnSize(TAVFile* document, const TPMVec3D& point);
    /// Keeps every bar inside the widened model box after a width or height change.
    void SetUpDisplay_OnSpnSize(TAVFile* document);
    /// Places the current bar at the model centre, at `point`'s height (flag set) or Y, and
    /// reaching to `point`'s X.
    void SetUpDisplay_OnMoveSize(TAVFile* document, const TPMVec3D& point, int flag);
    /// `model` := the bars turned by `angleDeg` about X; the display list is compiled from them.
    void UpdateDisplay(TAVTriModel& model, TAVFile* document, double angleDeg);
    /// Hit test of `point` in the view plane of `viewCode` (0 along Z; 1, 4, 5 along X; 2, 6, 7
    /// along Y; others all axes). Bars mode off: 1 on the support, else -1. Bars mode on: the
    /// first bar hit becomes current, and the result says what a drag changes there (0 or 1 by
    /// how near the bar's inner end the point is, 2 for a bar seen end-on), -1 for no bar.
    int GetInOut(TAVFile* document, const TPMVec3D& point, unsigned viewCode, bool barsMode);
    /// Width and height from the model box.
    void SetInitSupportSize();

    /// The bar the last hit test picked (0 to 3).
    [[nodiscard]] std::int32_t GetCurrentSupport() const { return currentSupport; }
    [[nodiscard]] double GetSupportSize() const { return supportSize; }
    void SetSupportSize(double size) { supportSize = size; }
    [[nodiscard]] double GetSupportDepth() const { return supportDepth; }
    void SetSupportDepth(double depth) { supportDepth = depth; }
    void Set4AxisMode(bool on) { axis4Mode = on; }
    [[nodiscard]] bool IsCreate() const { return create; }

private:
    void copyFields(const TAVSupport& other);
    /// Bar `k` as a rectangular solid into `model`.
    void buildBar(int k, TAVTriModel& model) const;
    /// The target model's display box widened by half the bar width in X and Y and half its
    /// height in Z; false without a target model.
    bool limitBox(const TAVFile& document, TPMBox3D& box) const;

    std::int32_t currentSupport = 0;
    double supportSize = 5.0;
    double supportDepth = 5.0;
    TPMBox3D workBox{TPMVec3D(-10.0, -10.0, -10.0), TPMVec3D(10.0, 10.0, 10.0)};
    double leftX = -10.0;
    double rightX = 10.0;
    double frontY = -10.0;
    double backY = 10.0;
    TPMVec3D supportPos[4];
    double supportLength[4] = {0.0, 0.0, 0.0, 0.0};
    TPMBox3D supportBox[4];
    bool initialSize = true;
    double undoSize = 5.0;
    double undoDepth = 5.0;
    TPMBox3D undoWorkBox;
    double undoLeftX = -10.0;
    double undoRightX = 10.0;
    double undoFrontY = -10.0;
    double undoBackY = 10.0;
    TPMVec3D undoPos[4];
    double undoLength[4] = {0.0, 0.0, 0.0, 0.0};
    TPMBox3D undoBox[4];
    bool axis4Mode = false;
    bool create = false;
};
