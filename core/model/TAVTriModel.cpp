// The triangle model: surfaces, the cumulative count list, placement and the model file.
#include "core/model/TAVTriModel.h"

#include "core/model/ModelFileIO.h"
#include "core/engine/IofParallel.h"
#include "platform/ByteCursor.h"
#include "platform/CNumber.h"
#include "platform/Check.h"
#include "platform/MappedFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr std::int32_t kTagFormat = 0;
constexpr std::int32_t kTagCount = 1;
constexpr std::int32_t kTagSurface = 1000;
constexpr std::int32_t kTagTriangle = 1001;
constexpr std::int32_t kTagEnd = 10000;
constexpr char kFormatName[] = "FormatPMModel";
constexpr char kEndName[] = "EndModel";
/// A triangle record on disk: tag and nine doubles.
constexpr std::uint64_t kTriangleRecordBytes = 4 + 9 * 8;

constexpr double kPi = 3.141592653589793;
/// Placement treats a point this close to the origin as the origin.
constexpr double kOriginTolMm = 1e-7;
/// An offset whose squared length is below this is no offset.
constexpr double kZeroOffsetMm2 = 1e-14;
constexpr double kNoInnerRadius2 = 9.999e9;

void mergeTriangle(TPMBox3D& box, const TPMTriangle& t)
{
    box.Merge(t.V0);
    box.Merge(t.V1);
    box.Merge(t.V2);
}

} // namespace

void TAVTriModel::Clear()
{
    m_Surfaces.clear();
    m_TriCountList.Clear();
    m_Box.Initalize();
}

void TAVTriModel::Copy(const TAVTriModel& other)
{
    if (&other != this)
        *this = other;
}

void TAVTriModel::AddTriSurface(const TAVTriSurface& surface)
{
    AddTriSurface(TAVTriSurface(surface));
}

void TAVTriModel::AddTriSurface(TAVTriSurface&& surface)
{
    const int count = surface.GetTriNumber();
    m_TriCountList.Add(m_TriCountList.IsEmpty() ? count : m_TriCountList.GetLast() + count);
    for (const TPMTriangle& t : surface.GetTriangles())
        mergeTriangle(m_Box, t);
    m_Surfaces.push_back(std::move(surface));
}

void TAVTriModel::AddTriMdl(const TAVTriModel& other)
{
    const std::vector<TAVTriSurface> surfaces = other.m_Surfaces; // other may be *this
    m_Surfaces.insert(m_Surfaces.end(), surfaces.begin(), surfaces.end());
    Setting();
}

void TAVTriModel::Setting()
{
    settingAfterRead(GetSurfaceNumber());
}

void TAVTriModel::settingAfterRead(int firstRead)
{
    m_TriCountList.Clear();
    if (m_Surfaces.empty())
        return;
    m_Box.Initalize();
    std::int32_t total = 0;
    for (int k = 0; k < GetSurfaceNumber(); ++k) {
        TAVTriSurface& s = m_Surfaces[static_cast<std::size_t>(k)];
        total += s.GetTriNumber();
        m_TriCountList.Add(total);
        if (k < firstRead)
            s.SettingBox();
        // An empty surface has no extent: its box must not pull the model box to the origin.
        if (!s.IsEmpty())
            m_Box.Merge(s.GetMinMax());
    }
}

TAVTriSurface& TAVTriModel::GetSurface(int s)
{
    CARVONA_CHECK(s >= 0 && s < GetSurfaceNumber(), "surface index out of range");
    return m_Surfaces[static_cast<std::size_t>(s)];
}

const TAVTriSurface& TAVTriModel::GetSurface(int s) const
{
    CARVONA_CHECK(s >= 0 && s < GetSurfaceNumber(), "surface index out of range");
    return m_Surfaces[static_cast<std::size_t>(s)];
}

int TAVTriModel::GetTriNumber() const
{
    return m_TriCountList.IsEmpty() ? 0 : m_TriCountList.GetLast();
}

const TPMTriangle& TAVTriModel::GetTriangle(int i) const
{
    CARVONA_CHECK(i >= 0 && i < GetTriNumber(), "global triangle index out of range");
    // The first surface whose cumulative count exceeds i holds it.
    int lo = 0;
    int hi = m_TriCountList.GetSize() - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (i < m_TriCountList[mid])
            hi = mid;
        else
            lo = mid + 1;
    }
    const int local = lo == 0 ? i : i - m_TriCountList[lo - 1];
    return GetSurface(lo).GetTriangle(local);
}

void TAVTriModel::Transform(const TPMTrsf& trsf)
{
    m_Box.Initalize();
    for (TAVTriSurface& s : m_Surfaces) {
        for (int k = 0; k < s.GetTriNumber(); ++k) {
            TPMTriangle& t = s.GetTriangle(k);
            t.Rotate(trsf);
            mergeTriangle(m_Box, t);
        }
    }
}

void TAVTriModel::TransformIndexCutting(double angleDeg, const TPMVec3D& point)
{
    const double angleRad = angleDeg * kPi / 180.0;
    const TPMVec3D axis(1.0, 0.0, 0.0);
    TPMTrsf trsf;
    const bool made = point.IsEqual(TPMVec3D(0.0, 0.0, 0.0), kOriginTolMm) ? trsf.MakeRotate(axis, angleRad)
                                                                           : trsf.MakeRotate(axis, angleRad, point);
    if (made)
        Transform(trsf);
}

void TAVTriModel::TAVInitalSetting(bool centre, const TPMVec3D& offset, int type)
{
    const TPMBox3D box = m_Box;
    TPMVec3D reference(0.0, 0.0, 0.0);
    if (type == TAVModelOrigin::BOX_REFERENCE)
        reference = centre ? (box.min + box.max) / 2.0 : box.GetCornerPoint(0, 0, 1);
    else if (type == TAVModelOrigin::CENTER_X)
        reference.Set((box.min.x + box.max.x) / 2.0, 0.0, 0.0);
    // KEEP_COORDINATES and unknown values: only the offset moves the model.
    if (offset.Length2() >= kZeroOffsetMm2)
        reference += offset;
    TPMTrsf trsf;
    trsf.Translate(-reference);
    Transform(trsf);
}

void TAVTriModel::GetInOutR(double& inner, double& outer) const
{
    double inner2 = kNoInnerRadius2;
    double outer2 = 0.0;
    for (const TAVTriSurface& s : m_Surfaces) {
        for (const TPMTriangle& t : s.GetTriangles()) {
            for (int v = 0; v < 3; ++v) {
                const TPMVec3D& p = t[v];
                const double r2 = p.y * p.y + p.z * p.z;
                inner2 = std::min(inner2, r2);
                outer2 = std::max(outer2, r2);
            }
        }
    }
    inner = std::sqrt(inner2);
    outer = std::sqrt(outer2);
}

void TAVTriModel::flushWorkingSurface(TAVTriSurface& surface)
{
    if (surface.IsEmpty())
        return;
    surface.SettingBox();
    m_Surfaces.push_back(std::move(surface));
    surface = TAVTriSurface();
}

long long TAVTriModel::FirstTriangleBeyond(double reachMm, TPMVec3D& corner) const
{
    const auto usable = [reachMm](double v) { return std::isfinite(v) && std::fabs(v) <= reachMm; };
    long long triangle = 0;
    for (const TAVTriSurface& surface : m_Surfaces) {
        for (const TPMTriangle& t : surface.GetTriangles()) {
            ++triangle;
            for (int v = 0; v < 3; ++v) {
                if (!usable(t[v].x) || !usable(t[v].y) || !usable(t[v].z)) {
                    corner = t[v];
                    return triangle;
                }
            }
        }
    }
    return 0;
}

long long TAVTriModel::FirstTriangleNotFinite(TPMVec3D& corner) const
{
    return FirstTriangleBeyond(std::numeric_limits<double>::infinity(), corner);
}

std::string TAVTriModel::notFiniteMessage(long long triangle, const TPMVec3D& corner, const char* what)
{
    char text[200];
    std::snprintf(text, sizeof text, "%s %lld has a corner at (%g, %g, %g), which is no finite point", what, triangle,
                  corner.x, corner.y, corner.z);
    return text;
}

std::string TAVTriModel::beyondMessage(long long triangle, const TPMVec3D& corner, double reachMm, const char* what)
{
    char text[240];
    std::snprintf(text, sizeof text,
                  "%s %lld has a corner at (%g, %g, %g), beyond the %g mm from the origin that a model may reach", what,
                  triangle, corner.x, corner.y, corner.z, reachMm);
    return text;
}

std::string TAVTriModel::NotFiniteCorner(const char* what) const
{
    TPMVec3D corner;
    const long long triangle = FirstTriangleNotFinite(corner);
    return triangle == 0 ? std::string() : notFiniteMessage(triangle, corner, what);
}

std::string TAVTriModel::CornerBeyond(double reachMm, const char* what) const
{
    TPMVec3D corner;
    const long long triangle = FirstTriangleBeyond(reachMm, corner);
    return triangle == 0 ? std::string() : beyondMessage(triangle, corner, reachMm, what);
}

bool TAVTriModel::WriteModel(const char* path) const
{
    if (m_Surfaces.empty())
        return false;
    tavmodel::ReplacingFile file;
    if (!file.open(path))
        return false;

    auto putInt = [&file](std::int32_t v) {
        tavmodel::storeU32(file.reserve(4), static_cast<std::uint32_t>(v));
        file.commitBytes(4);
    };
    std::int32_t total = 0;
    for (const TAVTriSurface& s : m_Surfaces)
        total += s.GetTriNumber();

    putInt(kTagFormat);
    putInt(static_cast<std::int32_t>(std::strlen(kFormatName)));
    file.append(kFormatName);
    putInt(kTagCount);
    putInt(4);
    putInt(total);
    for (const TAVTriSurface& s : m_Surfaces) {
        putInt(kTagSurface);
        putInt(s.GetTriNumber());
        for (const TPMTriangle& t : s.GetTriangles()) {
            std::uint8_t* p = file.reserve(kTriangleRecordBytes);
            tavmodel::storeU32(p, kTagTriangle);
            p += 4;
            for (int v = 0; v < 3; ++v) {
                tavmodel::storeDouble(p, t[v].x);
                tavmodel::storeDouble(p + 8, t[v].y);
                tavmodel::storeDouble(p + 16, t[v].z);
                p += 24;
            }
            file.commitBytes(kTriangleRecordBytes);
        }
    }
    putInt(kTagEnd);
    putInt(static_cast<std::int32_t>(std::strlen(kEndName)));
    file.append(kEndName);
    return file.commit();
}

namespace {

/// Walks a model file's records: `sink.surface()` at each surface record and the end record,
/// `sink.reserve(n)` for a surface record's count and `sink.triangle(p)` with the 72 bytes of
/// each triangle. Empty when the file is a whole model, else why it is refused.
template <class Source, class Sink> std::string walkModelRecords(Source& in, Sink& sink)
{
    std::int32_t tag = 0;
    std::int32_t length = 0;
    // The format record: its name is skipped, not compared.
    if (!in.readInt32(tag) || tag != kTagFormat || !in.readInt32(length) || length < 0 ||
        !in.skip(static_cast<std::uint64_t>(length)))
        return "it does not begin with the format record of a model file";
    std::int32_t total = 0;
    if (!in.readInt32(tag) || tag != kTagCount || !in.readInt32(length) || !in.readInt32(total))
        return "its count record is missing";
    // A model is whole or refused: a file cut short was machined as the part it no longer is.
    const auto cannotHold = [&in](std::int32_t count) {
        return count < 0 || static_cast<std::uint64_t>(count) > in.bytesLeft() / kTriangleRecordBytes;
    };
    if (cannotHold(total))
        return platform::formatC("its count record gives %d triangles, more than its %llu bytes after it "
                                 "can hold",
                                 total, static_cast<unsigned long long>(in.bytesLeft()));

    long long triangles = 0;
    std::int32_t announced = 0; // triangles the open surface record gives
    long long surfaceStart = 0;
    int surfaces = 0; // surface records so far
    bool ended = false;
    const auto surfaceShort = [&]() {
        return triangles - surfaceStart < announced
                   ? platform::formatC("its surface record %d gives %d triangles, but only %lld follow it", surfaces,
                                       announced, triangles - surfaceStart)
                   : std::string();
    };
    while (!ended && in.readInt32(tag)) {
        if (tag == kTagTriangle) {
            const std::uint8_t* p = in.take(9 * 8);
            if (p == nullptr)
                return platform::formatC("it ends inside triangle %lld, cut short", triangles + 1);
            ++triangles;
            sink.triangle(p);
        } else if (tag == kTagSurface) {
            if (std::string why = surfaceShort(); !why.empty())
                return why;
            sink.surface();
            ++surfaces;
            if (!in.readInt32(announced))
                return "it ends inside a surface record, cut short";
            if (cannotHold(announced))
                return platform::formatC("its surface record %d gives %d triangles, more than the %llu "
                                         "bytes after it can hold",
                                         surfaces, announced, static_cast<unsigned long long>(in.bytesLeft()));
            surfaceStart = triangles;
            sink.reserve(announced);
        } else if (tag == kTagEnd) {
            if (std::string why = surfaceShort(); !why.empty())
                return why;
            sink.surface();
            ended = true;
        }
        // Any other tag carries nothing; the next four bytes are the next tag.
    }
    if (!ended)
        return platform::formatC("it ends after %lld of the %d triangles its count record gives, without "
                                 "its end record: it was cut short",
                                 triangles, total);
    if (triangles < total)
        return platform::formatC("it holds %lld triangles, fewer than the %d its count record gives", triangles, total);
    if (!in.readInt32(length) || length < 0 || !in.skip(static_cast<std::uint64_t>(length)))
        return "its end record is cut short";
    if (in.bytesLeft() != 0)
        return platform::formatC("the file goes on for %llu bytes after its end record",
                                 static_cast<unsigned long long>(in.bytesLeft()));
    return {};
}

/// walkModelRecords over the file read in blocks.
template <class Sink> std::string readModelRecords(const char* path, Sink& sink)
{
    tavmodel::ByteSource in;
    if (!in.open(path))
        return "it cannot be opened";
    return walkModelRecords(in, sink);
}

/// The bytes of a mapped file with the reading calls of tavmodel::ByteSource, the same sticky
/// error included; what `take` hands out stays where it is while the mapping lasts.
class MappedSource {
public:
    MappedSource(const std::uint8_t* data, std::size_t size) : cursor_(data, size) { }
    [[nodiscard]] std::uint64_t bytesLeft() const { return cursor_.left(); }
    [[nodiscard]] const std::uint8_t* take(std::size_t n)
    {
        const std::uint8_t* p = cursor_.here();
        return cursor_.skip(n) ? p : nullptr;
    }
    [[nodiscard]] bool skip(std::uint64_t n) { return cursor_.skip(n); }
    [[nodiscard]] bool readInt32(std::int32_t& v)
    {
        const std::int32_t read = cursor_.i32();
        if (!cursor_.ok())
            return false;
        v = read;
        return true;
    }

private:
    platform::ByteCursor cursor_;
};

TPMVec3D loadCorner(const std::uint8_t* p)
{
    return {tavmodel::loadDouble(p), tavmodel::loadDouble(p + 8), tavmodel::loadDouble(p + 16)};
}

} // namespace

bool TAVTriModel::ReadModel(const char* path, std::string* fault)
{
    struct Sink {
        TAVTriModel read;
        TAVTriSurface working;
        void triangle(const std::uint8_t* p)
        {
            working.AddTriangle(loadCorner(p), loadCorner(p + 24), loadCorner(p + 48));
        }
        void surface() { read.flushWorkingSurface(working); }
        void reserve(std::int32_t count)
        {
            if (working.GetCapcity() < count)
                working.Reserve(count);
        }
    } sink;
    if (std::string why = readModelRecords(path, sink); !why.empty()) {
        if (fault != nullptr)
            *fault = why;
        return false;
    }
    sink.read.settingAfterRead(0);
    *this = std::move(sink.read);
    return true;
}

namespace {

/// The first triangle (1 up, 0 for none) of some triangles with a corner that is no finite
/// number, and the first with a corner beyond the reach (which a corner that is no number is
/// too), each with that corner; the triangles after the first that is not finite are not looked
/// at, as the read model's NotFiniteCorner and CornerBeyond look at them.
struct CornerFaults {
    long long notFinite = 0;
    long long beyond = 0;
    TPMVec3D notFiniteCorner;
    TPMVec3D beyondCorner;

    /// Looks at the triangle numbered `triangle` (1 up) at `p`; false once one was not finite.
    bool look(long long triangle, const std::uint8_t* p, double reach)
    {
        if (notFinite != 0)
            return false;
        for (int v = 0; v < 3; ++v) {
            const TPMVec3D c = loadCorner(p + 24 * v);
            if (beyond == 0 && !(std::fabs(c.x) <= reach && std::fabs(c.y) <= reach && std::fabs(c.z) <= reach)) {
                beyond = triangle;
                beyondCorner = c;
            }
            if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
                notFinite = triangle;
                notFiniteCorner = c;
                return false;
            }
        }
        return true;
    }
};

/// Why the walk of a model file's records refused it (empty when it did not), and the faults of
/// its corners.
struct MappedCheck {
    std::string why;
    CornerFaults faults;
};

/// CheckModelFile on the mapped file: the records walked in order for where the triangles lie,
/// their corners looked at on the cores in pieces, the first fault of the pieces in order kept.
/// Nothing where the file cannot be mapped or changed while it was read.
std::optional<MappedCheck> checkMappedModelFile(const char* path, double reach)
{
    platform::MappedFile file;
    if (!file.open(path) || file.size() == 0)
        return std::nullopt;
    struct Sink {
        std::vector<const std::uint8_t*> triangles;
        void triangle(const std::uint8_t* p) { triangles.push_back(p); }
        void surface() { }
        void reserve(std::int32_t) { }
    } sink;
    // Room for as many triangles as the file could hold: it grows no more during the walk.
    sink.triangles.reserve(file.size() / kTriangleRecordBytes);
    MappedSource in(file.data(), file.size());
    MappedCheck checked{walkModelRecords(in, sink), {}};
    if (checked.why.empty()) {
        constexpr int kGrain = 8192;
        const int count = static_cast<int>(sink.triangles.size());
        std::vector<CornerFaults> pieces(static_cast<std::size_t>((count + kGrain - 1) / kGrain));
        IofParallelFor(IofThreadCount(0, static_cast<int>(pieces.size())), count, kGrain, [&](int b, int e) {
            CornerFaults& piece = pieces[static_cast<std::size_t>(b / kGrain)];
            for (int t = b; t < e && piece.look(t + 1LL, sink.triangles[static_cast<std::size_t>(t)], reach); ++t) { }
        });
        CornerFaults& first = checked.faults;
        for (const CornerFaults& piece : pieces) {
            if (first.beyond == 0 && piece.beyond != 0) {
                first.beyond = piece.beyond;
                first.beyondCorner = piece.beyondCorner;
            }
            if (piece.notFinite != 0) {
                first.notFinite = piece.notFinite;
                first.notFiniteCorner = piece.notFiniteCorner;
                break;
            }
        }
    }
    if (file.changed())
        return std::nullopt;
    return checked;
}

} // namespace

std::string TAVTriModel::CheckModelFile(const char* path, double reachMm)
{
    // As ReadModel, NotFiniteCorner and CornerBeyond would say it, without keeping the triangles.
    std::optional<MappedCheck> checked = checkMappedModelFile(path, reachMm);
    if (!checked) {
        struct Sink {
            double reach = 0;
            long long triangles = 0;
            CornerFaults faults;
            void triangle(const std::uint8_t* p) { (void)faults.look(++triangles, p, reach); }
            void surface() { }
            void reserve(std::int32_t) { }
        } sink;
        sink.reach = reachMm;
        checked = MappedCheck{readModelRecords(path, sink), sink.faults};
    }
    if (!checked->why.empty())
        return checked->why;
    const CornerFaults& faults = checked->faults;
    if (faults.notFinite != 0)
        return notFiniteMessage(faults.notFinite, faults.notFiniteCorner, "triangle");
    if (faults.beyond != 0)
        return beyondMessage(faults.beyond, faults.beyondCorner, reachMm, "triangle");
    return {};
}
