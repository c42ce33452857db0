// The view model file of the simulated stock (its triangles and outlines, so a saved job shows
// its last simulation without cutting again) and the gathering of stock triangles for the view.
#include "core/sim/TAVSimModel.h"

#include "core/sim/Op5Pol.h"
#include "core/sim/Op5Sol4.h"
#include "core/sim/SolidBytes.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

#include <cmath>
#include <filesystem>

namespace {

// The file is a run of records, each a 32-bit tag followed by its payload: a marker after a
// section tag, a number after a count tag, doubles after a triangle or point tag. The writer and
// the reader share these values, so changing one makes files already saved unreadable.
constexpr std::int32_t kTagHeader = 0;
constexpr std::int32_t kTagVersion = 9999;
constexpr std::int32_t kVersion = 100;
constexpr std::int32_t kTagSection = 999;
constexpr std::int32_t kTagCount = 1000;
constexpr std::int32_t kTagTriangle = 1001;
constexpr std::int32_t kTagPoint = 1002;
constexpr std::int32_t kTagEnd = 10000;
constexpr std::int32_t kTrianglesBegin = 500, kTrianglesEnd = 501, kLinesBegin = 600, kLinesEnd = 601;
constexpr int kMaxSurfaceTriangles = 32768;
/// Tolerance the outline polylines are reduced by.
constexpr double kWireToleranceMm = 0.0001;

TPMVec3D readPoint(platform::ByteCursor& in)
{
    // Declarators are evaluated left to right, so the coordinates leave the cursor in file order;
    // as arguments of one function call their order would not be fixed. Callers test in.ok()
    // before they use the point.
    const double x = in.f64(), y = in.f64(), z = in.f64();
    return {x, y, z};
}

} // namespace

bool TAVSimModel::WriteViewModel(const std::string& name)
{
    if (viewTriModel.GetSurfaceNumber() == 0 && wireLines.IsEmpty())
        return false;
    const std::string path = (std::filesystem::path(targetDirName) / name).string();
    viewModelFileName = path;
    platform::ByteWriter w;
    w.i32(kTagHeader);
    // The text is stored with its length in front and no terminating zero: 17 is the character
    // count of "FormatTAVSimModel". A changed text needs its number changed too, or the reader
    // looks for the version tag in the wrong place.
    w.i32(17);
    w.bytes("FormatTAVSimModel", 17);
    w.i32(kTagVersion);
    w.i32(kVersion);
    if (viewTriModel.GetSurfaceNumber() > 0) {
        w.i32(kTagSection);
        w.i32(kTrianglesBegin);
        for (int s = 0; s < viewTriModel.GetSurfaceNumber(); ++s) {
            const TAVTriSurface& surface = viewTriModel.GetSurface(s);
            w.i32(kTagCount);
            w.i32(surface.GetTriNumber());
            for (const TPMTriangle& t : surface.GetTriangles()) {
                w.i32(kTagTriangle);
                for (const TPMVec3D* v : {&t.V0, &t.V1, &t.V2}) {
                    w.f64(v->x);
                    w.f64(v->y);
                    w.f64(v->z);
                }
            }
        }
        w.i32(kTagSection);
        w.i32(kTrianglesEnd);
    }
    if (!wireLines.IsEmpty()) {
        w.i32(kTagSection);
        w.i32(kLinesBegin);
        for (int l = 0; l < wireLines.GetElmNumber(); ++l) {
            const TPMPntsLine& line = wireLines.GetElm(l);
            w.i32(kTagCount);
            w.i32(line.GetPointNumber());
            for (int k = 0; k < line.GetPointNumber(); ++k) {
                w.i32(kTagPoint);
                w.f64(line.GetPoint(k).x);
                w.f64(line.GetPoint(k).y);
                w.f64(line.GetPoint(k).z);
            }
        }
        w.i32(kTagSection);
        w.i32(kLinesEnd);
    }
    w.i32(kTagEnd);
    w.i32(8);
    w.bytes("EndModel", 8);
    if (!sim_detail::writeWholeFile(path, w.data()))
        return false;
    writeViewFile = true;
    return true;
}

bool TAVSimModel::ReadViewModel(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!sim_detail::readWholeFile(path, bytes))
        return false;
    // A file that cannot be read leaves the current view alone. From here on the old view is gone,
    // so a bad header returns false with both containers empty.
    viewTriModel.Clear();
    wireLines.Clear();
    viewModelFileName = path;
    platform::ByteCursor in(bytes.data(), bytes.size());
    const std::int32_t tag = in.i32();
    const std::int32_t length = in.i32();
    // The length comes from the file, so its sign and the bytes left are checked before it sizes a
    // vector. The name is then only skipped, not compared.
    if (!in.ok() || tag != kTagHeader || length < 0 || std::size_t(length) > in.left())
        return false;
    std::vector<std::uint8_t> name(static_cast<std::size_t>(length));
    in.bytes(name.data(), name.size());
    const std::int32_t versionTag = in.i32();
    const std::int32_t version = in.i32();
    if (!in.ok() || versionTag != kTagVersion || version != kVersion)
        return false;

    enum class Section { None, Triangles, Lines } section = Section::None;
    TAVTriSurface surface;
    TPMPntsLine line;
    // A surface has no end record of its own: it is complete when the next count, the end marker
    // or the end of the data is met. The first count finds nothing pending, and the test keeps
    // that empty surface out of the model.
    auto flushSurface = [&] {
        if (surface.GetTriNumber() > 0)
            viewTriModel.AddTriSurface(surface);
        surface.Clear();
    };
    auto flushLine = [&] {
        if (line.GetPointNumber() > 0)
            wireLines.AddElm(line);
        line = TPMPntsLine();
    };
    // Each pass consumes at least the four bytes of a tag, so the loop ends on any input; an
    // unknown tag is simply passed over.
    while (in.left() >= 4) {
        const std::int32_t t = in.i32();
        if (t == kTagEnd)
            break;
        if (t == kTagSection) {
            const std::int32_t marker = in.i32();
            if (!in.ok())
                break;
            if (marker == kTrianglesBegin) {
                section = Section::Triangles;
            } else if (marker == kLinesBegin) {
                section = Section::Lines;
            } else if (marker == kTrianglesEnd) {
                flushSurface();
                viewTriModel.Setting();
                section = Section::None;
            } else if (marker == kLinesEnd) {
                flushLine();
                section = Section::None;
            } else {
                section = Section::None;
            }
        } else if (t == kTagCount) {
            if (section == Section::Triangles) {
                flushSurface();
                // The count only sizes the reservation; the triangles themselves are counted by
                // their records. With 760 bytes left, a count of 10 is reserved, while 11 is
                // ignored and the surface grows as triangles arrive.
                const std::int32_t n = in.i32();
                // Reserve only what the bytes left can hold (76 bytes per triangle record).
                if (n > 0 && std::size_t(n) <= in.left() / 76)
                    surface.Reserve(n);
            } else if (section == Section::Lines) {
                // Points carry their own tag, so the count is not needed, but it must be consumed
                // or it would be taken for the next tag.
                flushLine();
                (void)in.i32();
            }
        } else if (t == kTagTriangle) {
            const TPMVec3D a = readPoint(in), b = readPoint(in), c = readPoint(in);
            if (!in.ok())
                break;
            surface.AddTriangle(a, b, c);
        } else if (t == kTagPoint) {
            const TPMVec3D p = readPoint(in);
            if (!in.ok())
                break;
            line.AddPoint(p);
        }
    }
    // A file that ends inside a section still keeps what it held.
    if (surface.GetTriNumber() > 0) {
        flushSurface();
        viewTriModel.Setting();
    }
    flushLine();
    return true;
}

bool TAVSimModel::CreateViewPolygon(const Op5Pol* table)
{
    // A null table keeps the view already there, whereas an empty table succeeds and leaves an
    // empty view.
    if (!table)
        return false;
    viewTriModel.Clear();
    TAVTriSurface surface;
    for (int i = 0; i < table->count; ++i) {
        const Op5Triangle& t = table->at(i);
        surface.AddTriangle(TPMVec3D(t.p[0].x, t.p[0].y, t.p[0].z), TPMVec3D(t.p[1].x, t.p[1].y, t.p[1].z),
                            TPMVec3D(t.p[2].x, t.p[2].y, t.p[2].z));
        // The test follows the add, so a surface closes on passing the limit: 40000 triangles
        // become surfaces of 32769 and 7231.
        if (surface.GetTriNumber() > kMaxSurfaceTriangles) {
            viewTriModel.AddTriSurface(surface);
            surface.Clear();
        }
    }
    if (surface.GetTriNumber() > 0)
        viewTriModel.AddTriSurface(surface);
    viewTriModel.Setting();
    return true;
}

bool TAVSimModel::CreatePolygonMergeClyData(Op5Pol& table)
{
    if (cylGroup.empty() || !cylGroup.front().solid)
        return false;
    // The first solid has no predecessor in the loop to fit it; each later one is fitted there,
    // before its cells are tested or bound the shell outside it.
    cylGroup.front().solid->FitCore();
    const int step = 300 * viewDetail;
    for (std::size_t i = 0; i < cylGroup.size(); ++i) {
        Op5Sol4* shell = cylGroup[i].solid.get();
        if (!shell || !shell->hasCells())
            continue;
        // A shell whose triangles do not fit the table would leave a hole in the drawn stock
        // that looks like material cut away: the stock is then not drawn at all.
        int made = 0;
        // The last solid has no neighbour, so its full polygon is made; the others are drawn as
        // the shell between themselves and the next. The final true appends, so one table collects
        // the triangles of all shells.
        if (i + 1 == cylGroup.size()) {
            made = shell->CreatePolygon(table, step, true);
        } else {
            Op5Sol4* next = cylGroup[i + 1].solid.get();
            if (next)
                next->FitCore();
            if (next && next->hasCells())
                made = shell->CreateShellPolygon(table, *next, step, true);
            else
                made = shell->CreatePolygon(table, step, true);
        }
        // On false the table may still hold triangles of earlier shells, so it must not be taken
        // for the whole stock.
        if (made == 0)
            return false;
    }
    return true;
}

bool TAVSimModel::CreateMergeWireObject()
{
    wireLines.Clear();
    if (cylGroup.empty())
        return true;
    const Op5Sol4* first = cylGroup.front().solid.get();
    // pitchY is the angle in radians between rows, so n is about one per ten rows of a full turn:
    // a pitch of 0.01 gives int(62.83) + 1 = 63. The first solid sets n for all of them, and the
    // pitch test also prevents a division by zero.
    const int n = (boundingBox.IsEmpty() || !first || first->header.pitchY <= 0.0f)
                      ? 100
                      : int(6.283184 / (10.0 * first->header.pitchY)) + 1;
    for (const SimSolidEntry& entry : cylGroup) {
        if (!entry.solid || !entry.solid->hasCells())
            continue;
        Op5LineList list;
        entry.solid->CreateWire(n, list);
        for (const Op5Line& l : list.lines) {
            if (l.count <= 1)
                continue;
            TPMPntsLine line;
            for (int k = 0; k < l.count; ++k)
                line.AddPoint(l.points[std::size_t(k)].x, l.points[std::size_t(k)].y, l.points[std::size_t(k)].z);
            line.RureziionByTol(kWireToleranceMm);
            wireLines.AddElm(line);
        }
    }
    return true;
}
