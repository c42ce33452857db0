// The CAM job of one process: the surface-model file (targets, the virtual parting plane, the
// bottom, the constraint surfaces and walls as loops), the loop-property file saying what each
// loop is, the cutting-parameter file, and the argument string that hands them to the
// tool-path calculator. A job that cannot be written whole leaves none of its files behind.
#include "kernel/milling/KQWorkbay.h"

#include "kernel/milling/ImsObject.h"
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkPiece.h"
#include "kernel/milling/ZeDuvLoopPropertyFile.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpString.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
/// Names are formed in buffers of 512 bytes.
constexpr std::size_t kMaxPathBytes = 511;
/// The parting plane reaches this far beyond the stock on every side.
constexpr double kPartingMarginMm = 15.0;
/// Millimetres: a virtual parting plane that the process asks for lies this far above its
/// level, so it passes just above the surfaces at that level rather than through them; a
/// hundredth of the 0.001 mm a machine resolves, too little to move a path.
constexpr double kPartingLiftMm = 0.00001;

// Loop properties.
constexpr int kBody = 1;
// With a drive surface this value goes to the drive surface and the bottom gets 2 instead; in the
// other cases it marks the bottom itself, or each of several contour bottoms.
constexpr int kPropertyBottom = 1;
constexpr int kPropertyBottomBeforeDrive = 2;
// Not only model surfaces carry this: the parting plane, the constraint surfaces, the walls and
// the curves of a curve process are recorded with it too.
constexpr int kPropertySurface = 3;

/// A surface made for the job, held while it is written.
class Made {
public:
    // Takes a reference of its own, so the surface lives until the holder goes out of scope, after
    // its loop has been written. Null is accepted and stays null.
    explicit Made(PmGeom* geometry) : g(geometry)
    {
        if (g != nullptr)
            g->ref();
    }
    ~Made()
    {
        if (g != nullptr)
            g->unref();
    }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    // Needed for std::vector<Made>, which moves its elements when it grows. The source is emptied
    // so that its destructor does not give back the reference that has moved on.
    Made(Made&& other) noexcept : g(other.g) { other.g = nullptr; }
    [[nodiscard]] PmGeom* get() const { return g; }

private:
    PmGeom* g;
};

/// Writes the geometry as one loop of the surface-model file: 0, or -1.
int writeLoop(int loop, PmGeom* geometry)
{
    // Null geometry still opens and ends the loop, only without a surface. A caller that records
    // the loop's property afterwards thus has a loop of that number in the surface-model file as
    // well.
    if (im_object__export_loop(loop) != 0)
        return -1;
    if (geometry != nullptr && im_object__export_loop_add_a_surface(geometry) != 0)
        return -1;
    return im_object__export_loop_end_surface();
}

bool isSurfaceGeometry(PmGeom* g)
{
    // A polygon surface is recognised by its type id in addition to the isSurface test, so either
    // one is enough. Null counts as no surface.
    return g != nullptr && (g->isSurface() != 0 || g->isA() == kPmPolygonSurfaceId);
}

double realValue(const KQProfile& p, const char* key, double start = 0.0)
{
    // GetValue's result is dropped on purpose: when it leaves v alone, the caller gets `start`,
    // which is 0 unless stated otherwise.
    double v = start;
    (void)p.GetValue(key, v);
    return v;
}

int intValue(const KQProfile& p, const char* key, int start = 0)
{
    int v = start;
    (void)p.GetValue(key, v);
    return v;
}

/// The distance by which contours are widened for the bottom: one and a half tool diameters,
/// plus the offset value of policy 3.
double contourOffset(const KQProfile& p)
{
    int policy = 0;
    // Without a readable policy the contours are not widened at all, the same as for a policy
    // outside 0 to 3.
    if (p.GetValue("cm_path_surface_contour_offset_policy", policy) != 0)
        return 0.0;
    const double size = realValue(p, "cm_cutter_size");
    switch (policy) {
    case 0:
    case 1:
    case 2:
        return 1.5 * size;
    case 3:
        // With a cutter size of 10 and an offset value of 2 this gives 15 + 2 = 17; policies 0 to
        // 2 give 15 for the same cutter.
        return 1.5 * size + realValue(p, "cm_path_surface_contour_offset_value");
    default:
        return 0.0;
    }
}

/// "<folder>/<prefix><id in four digits or more>.<extension>", or false when longer than a name
/// may be.
bool jobFileName(const char* folder, const char* prefix, int id, const char* extension, std::string& out)
{
    // The precision pads with zeros but never cuts: id 7 with prefix "sur" and extension "ims"
    // ends in "sur0007.ims", id 12345 in "sur12345.ims". A null folder gives a name that begins
    // with the slash.
    out = platform::formatC("%s/%s%4.4d.%s", folder != nullptr ? folder : "", prefix, id, extension);
    return out.size() <= kMaxPathBytes;
}

int toSpString(bool formed, const std::string& name, SpString& out)
{
    // `name` comes in by reference, so it is read here only after jobFileName, evaluated as an
    // argument of the same call, has filled it. On failure the caller's string keeps its old
    // content.
    if (!formed)
        return -1;
    out = name.c_str();
    return 0;
}

/// What stood under a job-file name before the export began. A failed export removes the file
/// only when the export made or rewrote it: a folder, or an older file it never opened, stays.
class StoodBefore {
public:
    explicit StoodBefore(const std::string& path) : path_(path)
    {
        // The error_code overloads keep the file queries from throwing; a query that fails simply
        // leaves an error value behind.
        std::error_code ec;
        existed_ = std::filesystem::exists(path_, ec);
        if (existed_) {
            time_ = std::filesystem::last_write_time(path_, ec);
            // A folder can stand under the name as well, and file_size has no portable meaning for
            // one, so its size is taken as 0.
            size_ = std::filesystem::is_regular_file(path_, ec) ? std::filesystem::file_size(path_, ec) : 0;
        }
    }

    void removeIfWritten() const
    {
        std::error_code ec;
        // Covers both a name under which nothing was created and a folder of that name; neither is
        // touched.
        if (!std::filesystem::is_regular_file(path_, ec))
            return;
        // Same time and same size as before the export count as "never opened", and the older file
        // stays. `ec` is tested after each query, so a failed query does not pass for a match.
        if (existed_ && std::filesystem::last_write_time(path_, ec) == time_ && !ec &&
            std::filesystem::file_size(path_, ec) == size_ && !ec)
            return;
        std::filesystem::remove(path_, ec);
    }

private:
    // Only a reference: the string given to the constructor must outlive this object and keep its
    // value. In FileOutCamParameter the three names are declared before the array and so are
    // destroyed after it.
    const std::string& path_;
    bool existed_ = false;
    std::filesystem::file_time_type time_{};
    std::uintmax_t size_ = 0;
};

/// Begins both files: 0, or -1 with nothing left open.
int beginJob(const char* geometryFile, const char* propertyFile, const double* matrix,
             ZeDuvLoopPropertyFile& properties)
{
    if (properties.create(propertyFile) != 0)
        return -1;
    // The property file is already open at this point, so a failure here has to close it before
    // returning. The caller therefore calls endJob only after a beginJob that returned 0.
    if (im_object__begin(geometryFile, 2) != 0) {
        (void)properties.close();
        return -1;
    }
    (void)im_object__affine_matrix(matrix);
    (void)im_object__export_model(1, "MODEL");
    (void)im_object__export_body(kBody, "BODY");
    return 0;
}

/// Ends both files: 0 when everything before and both closings went through.
int endJob(bool ok, ZeDuvLoopPropertyFile& properties)
{
    // Both closings run into variables of their own first. Put directly into the && chain, a
    // failure earlier in the chain would skip a closing and leave that file open.
    const bool imsOk = im_object__end() == 0;
    const bool lpiOk = properties.close() == 0;
    return ok && imsOk && lpiOk ? 0 : -1;
}

} // namespace

int KQWorkbay::GetGeometryFileName(const char* folder, int processId, SpString& name)
{
    std::string path;
    return toSpString(jobFileName(folder, "sur", processId, "ims", path), path, name);
}

int KQWorkbay::GetMillingFileName(const char* folder, int processId, SpString& name)
{
    std::string path;
    return toSpString(jobFileName(folder, "cam", processId, "mil", path), path, name);
}

int KQWorkbay::GetCuttingPropertyFileName(const char* folder, int processId, SpString& name)
{
    std::string path;
    return toSpString(jobFileName(folder, "pro", processId, "lpi", path), path, name);
}

char* KQWorkbay::FileOutCamParameter(const char* folder, int projectId, int processId)
{
    KQMillingInfo* milling = GetMillingRoot();
    KQProject* project = milling != nullptr ? milling->GetProject(projectId) : nullptr;
    KQProfile* process = project != nullptr ? project->GetProfile(processId) : nullptr;
    if (process == nullptr || folder == nullptr)
        return nullptr;
    std::string geometry;
    std::string parameters;
    std::string properties;
    // The CL file is only named here, not written, but its path obeys the same length limit as the
    // three others.
    const std::string cl = platform::formatC("%s/%s", folder, process->GetCLFileName());
    // All four names are checked before any file is opened, so a name that is too long returns
    // with nothing to remove.
    if (!jobFileName(folder, "sur", processId, "ims", geometry) ||
        !jobFileName(folder, "cam", processId, "mil", parameters) ||
        !jobFileName(folder, "pro", processId, "lpi", properties) || cl.size() > kMaxPathBytes)
        return nullptr;

    // Must be taken before the first export call, since it records the state that removeWritten
    // compares with. Later the snapshots would describe the new files, and a failed job would
    // leave them behind.
    const StoodBefore before[] = {StoodBefore(geometry), StoodBefore(properties), StoodBefore(parameters)};
    const auto removeWritten = [&before] {
        for (const StoodBefore& file : before)
            file.removeIfWritten();
    };
    if (ExportSurfaceGeometry(process, geometry.data(), properties.data(), project) != 0) {
        removeWritten();
        return nullptr;
    }
    // Runs after the geometry export because that one sets "kq_use_drive_clip" on the same
    // process. In the other order the parameters would be written while the process still holds
    // the value of an earlier run.
    if (process->FileOutParameters(parameters.c_str(), project->GetPolygonSmooth(), project->GetMillingDirection()) !=
        0) {
        removeWritten();
        return nullptr;
    }
    // For folder "job" and process 12 the string starts with "job/sur0012.ims" in quotes, then
    // cam0012.mil, pro0012.lpi and the CL file. The quotes keep a folder name with blanks together
    // as one argument.
    const std::string arguments = "\"" + geometry + "\" \"" + parameters + "\" \"" + properties + "\" \"" + cl + "\"";
    char* result = new char[arguments.size() + 1];
    // The extra byte copies the terminating zero along with the text.
    std::memcpy(result, arguments.c_str(), arguments.size() + 1);
    return result;
}

int KQWorkbay::CheckTargetGeometry(KQProfile* process)
{
    if (process == nullptr)
        return 1;
    // Mode 10 is the curve process, here as in ExportSurfaceGeometry. One usable target is enough;
    // targets whose entity is gone or not selectable are passed over.
    if (process->GetMillingMode() == 10) {
        const KQCamSurfaceProperty* targets = process->GetTargetCurveProperty();
        if (targets == nullptr)
            return 2;
        for (int i = 0; i < targets->Count(); ++i) {
            SfEntity* entity = GetEntity(targets->EntityArray()[i]);
            if (entity != nullptr && entity->isSelectable() != 0)
                return 0;
        }
        return 2;
    }
    SfModel* model = GetModelRoot();
    for (PmObject* item : pmListItems<PmObject>(model != nullptr ? model->modelList() : nullptr)) {
        auto* entity = static_cast<SfEntity*>(item);
        if (entity->isSelectable() != 0 && entity->isVisible() != 0 && isSurfaceGeometry(entity->geometry()))
            return 0;
    }
    return 1;
}

int KQWorkbay::FileOutComposite(int& loop, PmGeom* geometry, ZeDuvLoopPropertyFile& properties)
{
    if (geometry == nullptr || geometry->isComposit() == 0)
        return 0;
    int result = 0;
    // Started at loop 4 with a surface, a nested composite of two surfaces and another surface,
    // this writes loops 4, 5, 6 and 7 and leaves `loop` at 8, the next free number for the caller.
    for (PmObject* item : pmListItems<PmObject>(static_cast<PmComposit*>(geometry)->memberList())) {
        auto* member = static_cast<PmGeom*>(item);
        if (member == nullptr)
            continue;
        if (member->isComposit() != 0) {
            // The nested call shares the same counter, so numbers stay unique across all depths. A
            // failure is remembered while the remaining members are still written.
            if (FileOutComposite(loop, member, properties) != 0)
                result = -1;
        } else if (isSurfaceGeometry(member)) {
            if (writeLoop(loop, member) != 0 || properties.loopProperty(kBody, loop, kPropertySurface) != 0)
                result = -1;
            // Advances after a failed write too, so a number is not used twice.
            ++loop;
        }
    }
    return result;
}

int KQWorkbay::ExportSurfaceGeometry(KQProfile* process, char* geometryFile, char* propertyFile, KQProject* project)
{
    if (process == nullptr || project == nullptr)
        return -1;
    if (process->GetMillingMode() == 10)
        return ExportCurveGeometry(process, geometryFile, propertyFile, project);
    // The stock is the frame of every auxiliary surface: without a work piece there is no job.
    KQMillingInfo* milling = GetMillingRoot();
    KQWorkPiece* workPiece = milling != nullptr ? milling->GetWorkPiece(project->GetWorkPieceId()) : nullptr;
    if (workPiece == nullptr)
        return -1;
    double size[3] = {};
    double position[3] = {};
    workPiece->GetSize(size);
    workPiece->GetPosition(position);

    ZeDuvLoopPropertyFile properties;
    if (beginJob(geometryFile, propertyFile, project->GetWorkToModelMatrix(), properties) != 0)
        return -1;
    // From here on both files are open. Errors are therefore collected in `ok` instead of
    // returning, and the single way out is endJob, which closes both files and turns `ok` into the
    // result.
    bool ok = true;
    const auto write = [&](int loop, PmGeom* surface) {
        if (writeLoop(loop, surface) != 0)
            ok = false;
    };
    const auto record = [&](int result) {
        if (result != 0)
            ok = false;
    };

    // Target surfaces: every selectable surface of the model, and the surfaces inside
    // selectable composites.
    int loop = 0;
    SfModel* model = GetModelRoot();
    for (PmObject* item : pmListItems<PmObject>(model != nullptr ? model->modelList() : nullptr)) {
        auto* entity = static_cast<SfEntity*>(item);
        if (entity->isSelectable() == 0)
            continue;
        PmGeom* g = entity->geometry();
        if (isSurfaceGeometry(g)) {
            write(loop, g);
            record(properties.loopProperty(kBody, loop, kPropertySurface));
            ++loop;
        } else if (g != nullptr && g->isComposit() != 0) {
            // Advances `loop` by the number of surfaces found inside; a composite without any
            // leaves it unchanged.
            record(FileOutComposite(loop, g, properties));
        }
    }

    // The virtual parting plane, below the cutting range by the allowance unless the process
    // asks for it just above.
    const int kind = process->GetMillingMode();
    const bool bandKind = kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 11;
    // These five kinds take their lower level from "cm_sf_yuukou_bottom_z", the others from the
    // end of the cutting range.
    double level = realValue(*process, bandKind ? "cm_sf_yuukou_bottom_z" : "cm_sf_cut_range_end");
    // Of the band kinds only 6 gets a parting plane by default; the others get one only when
    // "kq_virtual_parting" is set.
    bool writeParting = !bandKind || kind == 6;
    if (intValue(*process, "kq_virtual_parting") != 0) {
        level += kPartingLiftMm;
        writeParting = true;
    } else {
        // The larger allowance counts: with a level of -20 and allowances of 0.3 and 0.2 the plane
        // lies at -20 - (0.3 + 0.5) = -20.8.
        level -= std::max(realValue(*process, "cm_sf_finishing_allowance"),
                          realValue(*process, "cm_sf_finishing_allowance_of_check_surface")) +
                 0.5;
        if (kind == 5)
            level -= realValue(*process, "cm_sf_last_cutter") + 0.4;
    }
    if (writeParting) {
        const double margins[4] = {kPartingMarginMm, kPartingMarginMm, kPartingMarginMm, kPartingMarginMm};
        const Made parting(project->GetVirtualPartingSurface(level, size, position, margins));
        write(loop, parting.get());
        record(properties.loopProperty(kBody, loop, kPropertySurface));
        ++loop;
    }

    const int bottomLoop = loop;
    // Shares its number with the first wall loop, since `loop` moves on by one only. The two never
    // meet: a drive surface is made only when the project creates no walls.
    const int driveLoop = loop + 1;
    ++loop;
    double checkAllowance = 0.0;
    // Stays 0 for every kind but 6. The parameter is in degrees, so 90 becomes about 1.5708.
    const double rotation = kind == 6 ? realValue(*process, "kq_path_surface_rotation_value") * kDegreesToRadians : 0.0;

    PmList* area = process->GetMillingArea();
    // An empty area list is treated like none at all, so the bottom is then chosen by the wall
    // setting.
    const bool hasArea = area != nullptr && area->countItem() > 0;
    const auto plainBottom = [&] { return project->GetWorkBottomSurface(size, position, nullptr); };
    PmGeom* bottomMade = nullptr;
    PmGeom* driveMade = nullptr;
    bool contourBottoms = false;
    // Area type 1 makes a single bottom from the whole list; the other types make one bottom per
    // list item in the branch below.
    if (hasArea && process->GetMillingAreaType() == 1) {
        double radius = realValue(*process, kind == 5 ? "cm_sf_last_cutter" : "cm_cutter_size");
        if (kind != 5) {
            if (kind == 2 || kind == 12) {
                checkAllowance = realValue(*process, "cm_sf_finishing_allowance_of_check_surface");
                // For a cutter size of 10 and an allowance of 0.3 the radius is 5 - 0.3 = 4.7; the
                // other kinds get 5 + 0.5 = 5.5, and kind 5 uses "cm_sf_last_cutter" unhalved.
                radius = radius / 2 - checkAllowance;
            } else {
                radius = radius / 2 + 0.5;
            }
        }
        bottomMade = project->GetWorkBottomSurfaceWithMultiHole(size, position, radius, area, rotation);
        // When no bottom with holes can be made, the plain one takes its place, so the job still
        // has a bottom loop.
        if (bottomMade == nullptr)
            bottomMade = plainBottom();
    } else if (hasArea) {
        // These bottoms are written right here, numbered from bottomLoop + 1. The flag keeps the
        // common code further down from writing another one under bottomLoop.
        contourBottoms = true;
        bool first = true;
        for (PmObject* item : pmListItems<PmObject>(area)) {
            PmSurface* contour = project->GetWorkBottomSurfaceWithContour(size, position, static_cast<PmGeom*>(item),
                                                                          process->GetMillingAreaType(),
                                                                          contourOffset(*process), rotation);
            const Made bottom(contour != nullptr ? static_cast<PmGeom*>(contour) : plainBottom());
            write(loop, bottom.get());
            // Only the first contour bottom is recorded as the start loop; the rest are ordinary
            // loops with the same property.
            record(first ? properties.startLoop(kBody, loop, kPropertyBottom)
                         : properties.loopProperty(kBody, loop, kPropertyBottom));
            first = false;
            ++loop;
        }
    } else if (project->IsCreateWall()) {
        checkAllowance = realValue(*process, "cm_sf_finishing_allowance_of_check_surface");
        if (kind == 2) {
            // The distance is negative: an allowance of 0.3 and a cutter size of 10 give -10.3.
            // Kind 12 passes 0 instead.
            bottomMade = project->GetWorkConstraintBottomSurface(
                size, position, -(checkAllowance + realValue(*process, "cm_cutter_size")));
        } else if (kind == 12) {
            bottomMade = project->GetWorkConstraintBottomSurface(size, position, 0.0);
        } else {
            const double radius =
                kind == 5 ? realValue(*process, "cm_sf_last_cutter") : realValue(*process, "cm_cutter_size") / 2;
            // A cutter size of 10 gives a radius of 5 and so a distance of 6.
            bottomMade = project->GetWorkConstraintBottomSurfaceForFinish(size, position, 1.2 * radius, rotation);
        }
    } else {
        const double offset = contourOffset(*process);
        bottomMade = project->GetWorkBottomSurface(size, position, rotation, offset);
        // Reached only without milling areas and without walls, and only kinds 1 and 2 can have a
        // drive surface. It is a second bottom, widened by the contour offset on all four sides.
        if (useDriveSurface_ != 0 && (kind == 1 || kind == 2)) {
            const double margins[4] = {offset, offset, offset, offset};
            driveMade = project->GetWorkBottomSurface(size, position, margins);
        }
    }
    const Made bottom(bottomMade);
    const Made drive(driveMade);

    // Cleared first on every run, because the value stays on the process: without this, a job
    // without a drive surface would keep the 1 of an earlier one.
    record(process->SetValue("kq_use_drive_clip", 0, 1));
    if (!contourBottoms) {
        if (drive.get() != nullptr) {
            record(process->SetValue("kq_use_drive_clip", 1, 1));
            write(bottomLoop, bottom.get());
            // With a drive surface the start loop is still the bottom, but under the property for
            // a bottom before the drive; the drive surface then takes the plain bottom property.
            record(properties.startLoop(kBody, bottomLoop, kPropertyBottomBeforeDrive));
            write(driveLoop, drive.get());
            record(properties.loopProperty(kBody, driveLoop, kPropertyBottom));
        } else {
            write(bottomLoop, bottom.get());
            record(properties.startLoop(kBody, bottomLoop, kPropertyBottom));
        }
    }

    if (project->IsCreateWall()) {
        // Starts as all nulls, like `walls` below, so a slot that is not filled is skipped when
        // the loops are written.
        PmSurface* constraints[4] = {};
        (void)project->GetMillingConstraintSurfaceVer4(size, position, checkAllowance, contourOffset(*process),
                                                       constraints);
        PmBezPatch* walls[4] = {};
        (void)project->GetMillingConstraintWallSurface(size, position, walls, checkAllowance);
        // Every surface is held before the first is written, so each one has its reference given
        // back whatever happens to the writes.
        std::vector<Made> held;
        for (PmGeom* g : constraints)
            held.emplace_back(g);
        for (PmGeom* g : walls)
            held.emplace_back(g);
        for (const Made& surface : held) {
            if (surface.get() == nullptr)
                continue;
            write(loop, surface.get());
            record(properties.loopProperty(kBody, loop, kPropertySurface));
            ++loop;
        }
    }
    return endJob(ok, properties);
}

int KQWorkbay::ExportCurveGeometry(KQProfile* process, char* geometryFile, char* propertyFile, KQProject* project)
{
    if (process == nullptr || project == nullptr)
        return -1;
    const KQCamSurfaceProperty* targets = process->GetTargetCurveProperty();
    // An empty list is refused before beginJob, so no file is opened for it.
    if (targets == nullptr || targets->Count() == 0)
        return -1;
    // The curves are lifted by the check-surface allowance along the model's z.
    SpMat44 placement(project->GetWorkToModelMatrix());
    SpMat44 lift;
    // Only this one element of `lift` is set: an allowance of 0.3 puts 0.3 there. The combined
    // matrix then replaces the plain work-to-model matrix that a surface job hands to beginJob.
    lift.setData(3, 2, realValue(*process, "cm_sf_finishing_allowance_of_check_surface"));
    placement.concat(lift);
    double matrix[16];
    placement.getMatrix(matrix);

    ZeDuvLoopPropertyFile properties;
    if (beginJob(geometryFile, propertyFile, matrix, properties) != 0)
        return -1;
    bool ok = true;
    for (int i = 0; i < targets->Count(); ++i) {
        const int entityNo = targets->EntityArray()[i];
        // A zero entry names no entity. It is skipped, like a target that is gone, not selectable
        // or without geometry, and the job does not fail for it.
        if (entityNo == 0)
            continue;
        SfEntity* entity = GetEntity(entityNo);
        if (entity == nullptr || entity->isSelectable() == 0 || entity->geometry() == nullptr)
            continue;
        // The entity number doubles as the loop number, so the loops need not be consecutive, and
        // a loop can be traced back to its curve.
        if (writeLoop(entityNo, entity->geometry()) != 0 ||
            properties.loopProperty(kBody, entityNo, kPropertySurface) != 0)
            ok = false;
    }
    return endJob(ok, properties);
}
