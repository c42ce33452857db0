// The triangle model: surfaces, the cumulative count list, placement and the model file.
#include "core/model/TAVTriModel.h"

#include "core/model/ModelFileIO.h"
#include "platform/Check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

long long TAVTriModel::FirstTriangleNotFinite(TPMVec3D& corner) const
{
    long long triangle = 0;
    for (const TAVTriSurface& surface : m_Surfaces) {
        for (const TPMTriangle& t : surface.GetTriangles()) {
            ++triangle;
            for (int v = 0; v < 3; ++v) {
                if (!std::isfinite(t[v].x) || !std::isfinite(t[v].y) || !std::isfinite(t[v].z)) {
                    corner = t[v];
                    return triangle;
                }
            }
        }
    }
    return 0;
}

std::string TAVTriModel::NotFiniteCorner(const char* what) const
{
    TPMVec3D corner;
    const long long triangle = FirstTriangleNotFinite(corner);
    if (triangle == 0)
        return {};
    char text[200];
    std::snprintf(text, sizeof text, "%s %lld has a corner at (%g, %g, %g), which is no finite point", what, triangle,
                  corner.x, corner.y, corner.z);
    return text;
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

bool TAVTriModel::ReadModel(const char* path)
{
    tavmodel::ByteSource in;
    if (!in.open(path))
        return false;

    std::int32_t tag = 0;
    std::int32_t length = 0;
    // The format record: its name is skipped, not compared.
    if (!in.readInt32(tag) || tag != kTagFormat || !in.readInt32(length) || length < 0 ||
        !in.skip(static_cast<std::uint64_t>(length)))
        return false;
    std::int32_t total = 0;
    if (!in.readInt32(tag) || tag != kTagCount || !in.readInt32(length) || !in.readInt32(total))
        return false;

    Clear();
    TAVTriSurface working;
    while (in.readInt32(tag)) {
        if (tag == kTagTriangle) {
            const std::uint8_t* p = in.take(9 * 8);
            if (p == nullptr)
                break; // a cut-off triangle; its surface was never closed either
            working.AddTriangle(
                TPMVec3D(tavmodel::loadDouble(p), tavmodel::loadDouble(p + 8), tavmodel::loadDouble(p + 16)),
                TPMVec3D(tavmodel::loadDouble(p + 24), tavmodel::loadDouble(p + 32), tavmodel::loadDouble(p + 40)),
                TPMVec3D(tavmodel::loadDouble(p + 48), tavmodel::loadDouble(p + 56), tavmodel::loadDouble(p + 64)));
        } else if (tag == kTagSurface) {
            flushWorkingSurface(working);
            std::int32_t count = 0;
            if (!in.readInt32(count))
                break;
            // The announced count only saves reallocations; never reserve more than the rest
            // of the file can hold.
            const std::uint64_t possible = in.bytesLeft() / kTriangleRecordBytes;
            const auto wanted =
                static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(count, 0)), possible));
            if (working.GetCapcity() < wanted)
                working.Reserve(wanted);
        } else if (tag == kTagEnd) {
            flushWorkingSurface(working);
            break;
        }
        // Any other tag carries nothing; the next four bytes are the next tag.
    }
    settingAfterRead(0);
    return true;
}
