// The process-wide manager of 3DM conversions: the triangle model that a conversion fills and
// the tolerance it tessellates with.
#pragma once

#include "cadio/tri/KqTriMdl.h"

#include <filesystem>

namespace kqtri {

class KqRhinoConvMgr {
public:
    static constexpr double kInitialToleranceMm = 0.01;

    /// The manager, made on first use.
    static KqRhinoConvMgr& Instance();

    /// Empties the triangle model.
    void Clear() { model_.Clear(); }
    KqTriMdl& GetTriMdl() { return model_; }

    /// Chordal tolerance of the next conversion, in mm.
    double m_tolerance = kInitialToleranceMm;

    /// The Node program that reads 3DM files: "read3dm/read3dm.mjs" beside the running program
    /// unless set otherwise.
    [[nodiscard]] const std::filesystem::path& readerScript() const { return readerScript_; }
    void setReaderScript(std::filesystem::path script) { readerScript_ = std::move(script); }

private:
    KqRhinoConvMgr();

    KqTriMdl model_;
    std::filesystem::path readerScript_;
};

} // namespace kqtri
