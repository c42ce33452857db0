// Reading the job's target model and turning it for index cutting.
#include "core/job/TAVJobModel.h"

#include <cmath>

namespace {
/// Angles closer than this to 0 (degrees) leave the model unturned.
constexpr double kAngleToleranceDeg = 1e-7;
} // namespace

std::int32_t TAVJobModel::LoadTavMdl(const std::string& path)
{
    TAVTriModel read;
    if (!read.ReadModel(path.c_str())) {
        triModel.Clear();
        return -1;
    }
    triModel = std::move(read);
    return 0;
}

bool TAVJobModel::GetMillingMdl(TAVTriModel& out, double angleDeg) const
{
    out.Clear();
    out.Copy(triModel);
    if (std::fabs(angleDeg) >= kAngleToleranceDeg)
        out.TransformIndexCutting(angleDeg, TPMVec3D());
    return true;
}
