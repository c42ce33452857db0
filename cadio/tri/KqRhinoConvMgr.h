// The process-wide manager of 3DM conversions: the triangle model that a conversion fills and
// the tolerance it tessellates with.
#pragma once

#include "cadio/tri/KqTriMdl.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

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
    /// What the last conversion said of faces it could not trim or left out: a retry that has
    /// the same to say does not say it again.
    std::string lastFacesNote;

    /// The Node program that reads 3DM files: "read3dm/read3dm.mjs" beside the running program
    /// unless set otherwise.
    [[nodiscard]] const std::filesystem::path& readerScript() const { return readerScript_; }
    void setReaderScript(std::filesystem::path script) { readerScript_ = std::move(script); }

    /// How long the reader may take for a file of `fileBytes`: a fixed time and more for each
    /// megabyte. A damaged file can keep the reader's library busy without end; past this it is
    /// stopped and the import fails, saying so.
    [[nodiscard]] std::chrono::milliseconds readerTimeLimit(std::uintmax_t fileBytes) const;
    /// The fixed part of the limit (20 s unless set otherwise).
    void setReaderTimeBase(std::chrono::milliseconds base) { readerTimeBase_ = base; }

private:
    KqRhinoConvMgr();

    std::chrono::milliseconds readerTimeBase_{20000};

    KqTriMdl model_;
    std::filesystem::path readerScript_;
};

} // namespace kqtri
