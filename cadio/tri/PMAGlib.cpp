#include "cadio/tri/PMAGlib.h"

#include "cadio/CadTempFolder.h"
#include "cadio/tri/KqRhinoConvMgr.h"
#include "core/TAVCAMCommon.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "platform/ByteCursor.h"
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
constexpr std::size_t kTriangleBytes = 9 * sizeof(double);
// How often the wait for the reader looks at the cancel flag, and how long a cancelled reader
// gets to end before it is killed.
constexpr std::uint32_t kPollMs = 50;
constexpr std::uint32_t kReaderGraceMs = 300;
// The first bytes of every 3DM file, before its version number.
constexpr char kThreeDmSignature[] = "3D Geometry File Format ";

} // namespace

bool PMAGlib::parseStream(const std::uint8_t* data, std::size_t size, KqTriMdl& into, std::string& error)
{
    platform::ByteCursor in(data, size);
    char magic[4] = {};
    if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, "3DMT", 4) != 0) {
        error = "no \"3DMT\" at offset 0";
        return false;
    }
    const std::uint32_t version = in.u32();
    const std::uint32_t surfaces = in.u32();
    if (!in.ok() || version != kStreamVersion) {
        error = "version " + std::to_string(version) + " where 1 was expected";
        return false;
    }
    for (std::uint32_t s = 0; s < surfaces; ++s) {
        const std::size_t at = in.offset();
        const std::uint32_t triangles = in.u32();
        if (!in.ok() || triangles > in.left() / kTriangleBytes) {
            error = "surface " + std::to_string(s + 1) + " at offset " + std::to_string(at) + " claims " +
                    std::to_string(triangles) + " triangles, more than the stream holds";
            return false;
        }
        KqTriSurface surface;
        for (std::uint32_t t = 0; t < triangles; ++t) {
            KqVector3D p[3];
            for (KqVector3D& point : p) {
                point.x = in.f64();
                point.y = in.f64();
                point.z = in.f64();
            }
            surface.AddTriangle(p[0], p[1], p[2]);
        }
        into.Append(std::move(surface));
    }
    if (in.left() != 0) {
        error = std::to_string(in.left()) + " bytes after the last surface";
        return false;
    }
    return true;
}

int PMAGlib::InputRhinoFile(const std::string& path)
{
    read_.Clear();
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
            std::fprintf(stderr, "3DM: %s was not read: the 3DM reader was still at it after %lld s and was stopped; "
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
        read_.Clear();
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
    KqTriMdl& model = KqRhinoConvMgr::Instance().GetTriMdl();
    for (int i = 0; i < read_.GetSurfaceNumber(); ++i)
        model.Append(std::move(read_.GetTriSurface(i)));
    read_.Clear();
    haveRead_ = false;
    TAVCAMCommon::WriteProgressRatio(0.0, 100.0, 80.0);
    return 0;
}

} // namespace kqtri
