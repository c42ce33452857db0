#include "cadio/tri/PMAGlib.h"

#include "cadio/CCadConverter.h"
#include "cadio/CTriangleStore.h"
#include "cadio/CadTempFolder.h"
#include "cadio/iges/IgesTranslators.h"
#include "cadio/tri/KqRhinoConvMgr.h"
#include "core/TAVCAMCommon.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "platform/ByteCursor.h"
#include "platform/CNumber.h"
#include "platform/MappedFile.h"
#include "platform/Process.h"
#include "platform/TerminationHandler.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kqtri {

namespace {

constexpr const char* kNodeProgram = "node";
constexpr int kReaderNotThreeDm = 2;
constexpr std::uint32_t kStreamVersion = 1;
// Each surface with its kind: triangles, or a face to tessellate.
constexpr std::uint32_t kStreamVersionWithFaces = 2;
constexpr std::size_t kTriangleBytes = 9 * sizeof(double);
// How often the wait for the reader looks at the cancel flag, and how long a cancelled reader
// gets to end before it is killed.
constexpr std::uint32_t kPollMs = 50;
constexpr std::uint32_t kReaderGraceMs = 300;
// The first bytes of every 3DM file, before its version number.
constexpr char kThreeDmSignature[] = "3D Geometry File Format ";

} // namespace

namespace {

constexpr std::uint32_t kKindTriangles = 0;
constexpr std::uint32_t kKindFace = 1;
// The highest degree a curve or surface of the stream may have.
constexpr std::uint32_t kMostDegree = 15;

/// Reads the stream through one cursor, the first fault kept with where it was met.
class StreamReader {
public:
    StreamReader(const std::uint8_t* data, std::size_t size) : in_(data, size) { }

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    platform::ByteCursor& in() { return in_; }

    bool fault(const std::string& what)
    {
        if (error_.empty())
            error_ = what;
        return false;
    }
    /// `count` doubles into `out`, when so many are left.
    bool doubles(std::uint64_t count, std::vector<double>& out, const char* what)
    {
        if (count > in_.left() / sizeof(double))
            return fault(std::string(what) + " at offset " + std::to_string(in_.offset()) + " claims " +
                         std::to_string(count) + " numbers, more than the stream holds");
        out.resize(static_cast<std::size_t>(count));
        for (double& v : out)
            v = in_.f64();
        return in_.ok() || fault(std::string(what) + " is cut short");
    }
    /// A degree and a count as the stream gives them, checked against what a spline can be.
    bool degreeAndCount(std::uint32_t degree, std::uint64_t count, const char* what)
    {
        if (!in_.ok())
            return fault(std::string(what) + " is cut short");
        if (degree < 1 || degree > kMostDegree || count <= degree)
            return fault(std::string(what) + " at offset " + std::to_string(in_.offset()) + " has degree " +
                         std::to_string(degree) + " and " + std::to_string(count) + " points");
        return true;
    }
    bool curve(NurbsCurveData& c)
    {
        const std::uint32_t degree = in_.u32();
        const std::uint32_t count = in_.u32();
        if (!degreeAndCount(degree, count, "a curve"))
            return false;
        c.degree = static_cast<int>(degree);
        c.count = static_cast<int>(count);
        return doubles(std::uint64_t{count} + degree - 1, c.knots, "a curve's knots") &&
               doubles(4 * std::uint64_t{count}, c.points, "a curve's points");
    }
    bool face(NurbsFace& f)
    {
        NurbsSurfaceData& s = f.surface;
        const std::uint32_t degreeU = in_.u32(), degreeV = in_.u32();
        const std::uint32_t countU = in_.u32(), countV = in_.u32();
        if (!degreeAndCount(degreeU, countU, "a surface") || !degreeAndCount(degreeV, countV, "a surface"))
            return false;
        s.degreeU = static_cast<int>(degreeU);
        s.degreeV = static_cast<int>(degreeV);
        s.countU = static_cast<int>(countU);
        s.countV = static_cast<int>(countV);
        if (!doubles(std::uint64_t{countU} + degreeU - 1, s.knotsU, "a surface's knots") ||
            !doubles(std::uint64_t{countV} + degreeV - 1, s.knotsV, "a surface's knots") ||
            !doubles(4 * std::uint64_t{countU} * countV, s.points, "a surface's points"))
            return false;
        const std::uint32_t loops = in_.u32();
        // Every loop takes 4 bytes at least, every curve 8.
        if (!in_.ok() || loops > in_.left() / 4)
            return fault("a face at offset " + std::to_string(in_.offset()) +
                         " claims more loops than the stream holds");
        f.loops.resize(loops);
        for (std::vector<NurbsCurveData>& curves : f.loops) {
            const std::uint32_t count = in_.u32();
            if (!in_.ok() || count > in_.left() / 8)
                return fault("a loop at offset " + std::to_string(in_.offset()) +
                             " claims more curves than the stream holds");
            curves.resize(count);
            for (NurbsCurveData& c : curves)
                if (!curve(c))
                    return false;
        }
        return true;
    }

private:
    platform::ByteCursor in_;
    std::string error_;
};

} // namespace

bool PMAGlib::parseStream(const std::uint8_t* data, std::size_t size, std::vector<ThreeDmSurface>& into,
                          std::string& error)
{
    StreamReader reader(data, size);
    platform::ByteCursor& in = reader.in();
    char magic[4] = {};
    if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, "3DMT", 4) != 0) {
        error = "no \"3DMT\" at offset 0";
        return false;
    }
    const std::uint32_t version = in.u32();
    const std::uint32_t surfaces = in.u32();
    if (!in.ok() || (version != kStreamVersion && version != kStreamVersionWithFaces)) {
        error = "version " + std::to_string(version) + " where 1 or 2 was expected";
        return false;
    }
    for (std::uint32_t s = 0; s < surfaces; ++s) {
        const std::size_t at = in.offset();
        const std::uint32_t kind = version == kStreamVersion ? kKindTriangles : in.u32();
        ThreeDmSurface surface;
        if (kind == kKindFace && in.ok()) {
            surface.isFace = true;
            if (!reader.face(surface.face)) {
                error = "surface " + std::to_string(s + 1) + " at offset " + std::to_string(at) + ": " + reader.error();
                return false;
            }
            into.push_back(std::move(surface));
            continue;
        }
        if (!in.ok() || kind != kKindTriangles) {
            error = "surface " + std::to_string(s + 1) + " at offset " + std::to_string(at) + " is of kind " +
                    std::to_string(kind) + " where 0 or 1 was expected";
            return false;
        }
        const std::uint32_t triangles = in.u32();
        if (!in.ok() || triangles > in.left() / kTriangleBytes) {
            error = "surface " + std::to_string(s + 1) + " at offset " + std::to_string(at) + " claims " +
                    std::to_string(triangles) + " triangles, more than the stream holds";
            return false;
        }
        for (std::uint32_t t = 0; t < triangles; ++t) {
            KqVector3D p[3];
            for (KqVector3D& point : p) {
                point.x = in.f64();
                point.y = in.f64();
                point.z = in.f64();
            }
            surface.mesh.AddTriangle(p[0], p[1], p[2]);
        }
        into.push_back(std::move(surface));
    }
    if (in.left() != 0) {
        error = std::to_string(in.left()) + " bytes after the last surface";
        return false;
    }
    return true;
}

bool PMAGlib::parseStream(const std::uint8_t* data, std::size_t size, KqTriMdl& into, std::string& error)
{
    std::vector<ThreeDmSurface> surfaces;
    if (!parseStream(data, size, surfaces, error))
        return false;
    for (ThreeDmSurface& surface : surfaces)
        if (!surface.isFace)
            into.Append(std::move(surface.mesh));
    return true;
}

int PMAGlib::InputRhinoFile(const std::string& path)
{
    read_.clear();
    haveRead_ = false;
    // A file that is not there is the user's to know of, not a fault of the import; one that
    // does not start as every 3DM file starts needs no reader to be refused.
    char head[sizeof kThreeDmSignature - 1] = {};
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
        const std::size_t got = std::fread(head, 1, sizeof head, probe);
        std::fclose(probe);
        if (got != sizeof head || std::memcmp(head, kThreeDmSignature, sizeof head) != 0) {
            std::fprintf(stderr, "%s is not a 3DM file\n", path.c_str());
            return kReaderNotThreeDm;
        }
    } else {
        std::fprintf(stderr, "3DM: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return -1;
    }
    const std::filesystem::path script = KqRhinoConvMgr::Instance().readerScript();
    std::error_code failed;
    if (!std::filesystem::is_regular_file(script, failed)) {
        std::fprintf(stderr, "3DM import unavailable: no 3DM reader at %s\n", script.c_str());
        return -1;
    }
    const std::filesystem::path stream = CadTempFolder::path() / "read3dm.out";
    platform::Process reader;
    if (!reader.start(kNodeProgram, {script.string(), path, stream.string()})) {
        std::fprintf(stderr, "3DM import unavailable: %s\n", reader.error().c_str());
        return -1;
    }
    platform::setTerminationChild(reader.pid());
    TAVCAMCommon::WriteProgressRatio(0.0, 100.0, 10.0);
    std::error_code unsized;
    const std::uintmax_t fileBytes = std::filesystem::file_size(path, unsized);
    const std::chrono::milliseconds limit = KqRhinoConvMgr::Instance().readerTimeLimit(unsized ? 0 : fileBytes);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (reader.wait(kPollMs) == platform::Process::WaitResult::Timeout) {
        if (PmInterrupt::IsStop()) {
            reader.terminateGracefully(-1, kReaderGraceMs);
            platform::setTerminationChild(0);
            std::fprintf(stderr, "3DM import cancelled\n");
            return -1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            reader.terminateGracefully(-1, kReaderGraceMs);
            platform::setTerminationChild(0);
            std::fprintf(stderr,
                         "3DM: %s was not read: the 3DM reader was still at it after %lld s and was stopped; "
                         "the file is damaged or more than it can read\n",
                         path.c_str(), static_cast<long long>((limit.count() + 999) / 1000));
            return -1;
        }
    }
    platform::setTerminationChild(0);
    // The reader has said on the console why it refused or failed the file.
    const int code = reader.exitCode();
    if (code == kReaderNotThreeDm)
        return kReaderNotThreeDm;
    if (code != 0) {
        std::fprintf(stderr, "3DM: %s was not read: the 3DM reader ended with %d\n", path.c_str(), code);
        return -1;
    }
    platform::MappedFile mapped;
    std::string error;
    const bool parsed = mapped.open(stream) && parseStream(mapped.data(), mapped.size(), read_, error);
    mapped.close();
    std::filesystem::remove(stream, failed);
    if (!parsed) {
        std::fprintf(stderr, "3DM import unavailable: the 3DM reader's output %s: %s\n", stream.c_str(),
                     error.empty() ? mapped.error().c_str() : error.c_str());
        read_.clear();
        return -1;
    }
    TAVCAMCommon::WriteProgressRatio(0.0, 100.0, 60.0);
    haveRead_ = true;
    return 0;
}

int PMAGlib::Doit()
{
    if (!haveRead_)
        return -1;
    KqRhinoConvMgr& manager = KqRhinoConvMgr::Instance();
    KqTriMdl& model = manager.GetTriMdl();
    // The faces go through the IGES conversion's trimming and tessellation, into this model.
    IgesConversion& state = igesConversion();
    state.reset();
    state.toleranceMm = manager.m_tolerance;
    state.requestedToleranceMm = manager.m_tolerance;
    state.polygonSink = [&model](SpPolyg3v_list* polygons) { return appendPolygons(polygons, model); };
    for (ThreeDmSurface& surface : read_) {
        if (PmInterrupt::IsStop())
            break;
        if (surface.isFace)
            (void)tessellateNurbsFace(surface.face);
        else
            model.Append(std::move(surface.mesh));
    }
    state.polygonSink = nullptr;
    read_.clear();
    haveRead_ = false;
    if (PmInterrupt::IsStop())
        return -1;
    if (state.modelBeyondTolerance) {
        CCadConverter::reportToleranceBelowModel(platform::formatC("%g", manager.m_tolerance), state.modelExtentMm,
                                                 state.modelExtentMm / kMostExtentPerTolerance);
        return -1;
    }
    if (const std::string note = igesFacesLeftOutNote(state); !note.empty() && note != manager.lastFacesNote) {
        std::fprintf(stderr, "3DM: %s\n", note.c_str());
        manager.lastFacesNote = note;
    }
    TAVCAMCommon::WriteProgressRatio(0.0, 100.0, 80.0);
    return 0;
}

} // namespace kqtri
