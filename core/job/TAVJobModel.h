// The job's target model as far as the job file needs it: the triangle model read from a model
// file, its file name and its origin type. It is placed as read (unit transform, no move), so its
// milling form at an angle is its triangles turned about X. The displayable target model with its
// placement and display lists replaces it once the model subsystem provides one.
#pragma once

#include "core/model/TAVTriModel.h"

#include <cstdint>
#include <string>

class TAVJobModel {
public:
    /// Reads the triangle model file at `path`; 0 on success, -1 when it cannot be read (the
    /// model is then empty).
    [[nodiscard]] std::int32_t LoadTavMdl(const std::string& path);
    [[nodiscard]] const TAVTriModel& GetTriMdl() const { return triModel; }
    /// Clears `out`, copies the triangles and turns them by `angleDeg` about X (when it differs
    /// from 0 by at least 1e-7). Returns true.
    bool GetMillingMdl(TAVTriModel& out, double angleDeg) const;
    /// False: the model stays where it was read.
    [[nodiscard]] bool IsTransformMdl() const { return false; }
    void SetMdlFileName(const std::string& name) { fileName = name; }
    [[nodiscard]] const std::string& GetMdlFileName() const { return fileName; }
    void AdjustModelOrigin(std::int32_t type) { originType = type; }
    [[nodiscard]] std::int32_t GetAdjustModelOriginType() const { return originType; }
    /// Whether the document adds a support under the model.
    [[nodiscard]] bool IsSupport() const { return support; }
    void SetIsSupport(bool value) { support = value; }

private:
    TAVTriModel triModel;
    std::string fileName;
    std::int32_t originType = 0;
    bool support = false;
};
