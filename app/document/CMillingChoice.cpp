// The default machining region of a process.
#include "app/document/CMillingChoice.h"

#include "app/document/CCarvonaDoc.h"

#include "core/job/TAVFile.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"

#include <algorithm>

namespace {

constexpr std::int32_t kCylindricalStock = 0;
constexpr double kFinishClearanceMm = 0.1;

} // namespace

// Reads the answers, the process's frame and tool values, and the target model, and writes only to
// `region`. Without a frame or a model, the default-constructed boxes supply the numbers.
bool GetDefaultCutRange(const CCarvonaDoc& document, const TAVProcess& process, TAVProcess::TAVPRO_REGION_INFO& region)
{
    CMillingChoice choice;
    document.GetMillingChoice(choice);
    const std::int32_t w = choice.work_shape;
    const std::int32_t c = choice.cut_face;

    TPMBox3D frame;
    if (const TAVMolderFlask* flask = process.GetMolderFlask(); flask != nullptr)
        frame = flask->GetUnderMinMax();
    region.minX = frame.GetMin().x;
    // On a cylinder the four fields hold X start, X end, start angle and end angle: a frame from X
    // 5 to 60 gives minX 5, minY 60, maxX 0 and maxY 360.
    if (w == kCylindricalStock) {
        region.minY = frame.GetMax().x;
        region.maxX = 0.0;
        region.maxY = 360.0;
    } else {
        region.minY = frame.GetMin().y;
        region.maxX = frame.GetMax().x;
        region.maxY = frame.GetMax().y;
    }

    TPMBox3D model;
    const TAVModel* target = document.GetTAVFile() != nullptr ? document.GetTAVFile()->GetModel() : nullptr;
    if (target != nullptr)
        model = target->GetDspMinMax();

    if (w == 1 && c == 1) {
        region.startHeight = model.GetMax().z;
        if (process.GetCutMode() == TAVProcess::CUTMODE_FINISH)
            region.startHeight += process.GetCornerR() + process.GetMargin() + kFinishClearanceMm;
        region.cutDepth = TAVProcess::CUTDEPTH_ZERO;
        const double d = process.GetToolType() == TAVProcess::TOOLTYPE_BALL ? process.GetCornerR() : 0.0;
        // The higher of the model's bottom and the tool's limit wins. With the bottom at -20, a
        // ball of corner radius 3 ends at -3 and other tools at 0; a bottom at 2 ends both at 2.
        region.endHeight = std::max(model.GetMin().z, 0.0 - d);
    } else if (w == kCylindricalStock) {
        double inner = 0.0;
        double outer = 0.0;
        if (target != nullptr)
            target->GetDspInOutR(inner, outer);
        region.startHeight = outer;
        region.endHeight = 0.0;
        region.cutDepth = TAVProcess::CUTDEPTH_BOTTOM;
    } else {
        region.startHeight = model.GetMax().z;
        region.endHeight = model.GetMin().z;
        region.cutDepth = TAVProcess::CUTDEPTH_BOTTOM;
    }
    return true;
}
