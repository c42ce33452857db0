// The CAM job of one process: the argument string and file names, which loops the surface-model
// file gets with which properties (targets, parting plane, bottoms, curves), what is left when
// a job cannot be written, and whether a process has anything to machine.
#include "kernel/milling/ImsObject.h"
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkbay.h"
#include "kernel/milling/ZeDuvLoopPropertyFile.h"
#include "kernel/milling/tests/ImsTestFiles.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpString.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Record = std::tuple<int, int, int>;

/// The facade with its protected exporter reachable.
class Bay : public KQWorkbay {
public:
    using KQWorkbay::ExportSurfaceGeometry;
};

/// A document with a 100 x 60 x 20 stock, one project and processes up to id 7 of the kind.
struct Job {
    // Processes are created until one has id 7, so the files of the job under test end in 0007.
    // The raw pointers are borrowed: Job frees none of them, and they are used only while `bay`
    // lives.
    explicit Job(int kind)
    {
        // The document must exist first, because a workbay without one returns null from
        // GetMillingRoot and the next lines dereference it.
        EXPECT_EQ(bay.NewDocument(), 0);
        milling = bay.GetMillingRoot();
        const double size[3] = {100, 60, 20};
        const double position[3] = {0, 0, -20};
        workPiece = milling->NewWorkPiece("stock", size, position);
        projectId = bay.NewProject("set-up", workPiece, false);
        project = milling->GetProject(projectId);
        // The ids come from the milling root, not from this loop. Only the last process, the one
        // that ends the loop, is kept.
        while (processId < 7)
            processId = milling->NewProfile(kind, "process", projectId);
        process = project->GetProfile(processId);
    }

    Bay bay;
    KQMillingInfo* milling = nullptr;
    int workPiece = 0;
    int projectId = 0;
    KQProject* project = nullptr;
    int processId = 0;
    KQProfile* process = nullptr;
};

// Reads the loop-property file back through its cursor and returns one (first, loopNo, kind) tuple
// per loop, in file order. The start record is a value of the whole file, so it goes out through
// the reference, whether or not there are loops.
std::vector<Record> recordsOf(const fs::path& path, int& startRecord)
{
    std::vector<Record> out;
    ZeDuvLoopPropertyFile f;
    EXPECT_EQ(f.open(path.c_str()), 0);
    startRecord = f.startRecord();
    // top() already stands on the first record, hence the do-while: the record is read before
    // next() moves on, and a non-zero result from next() ends the walk. A file with no loops skips
    // the walk and yields an empty vector.
    if (f.numberOfLoop() > 0 && f.top() == 0)
        do {
            const ZeDuvLoopProperty* p = f.get();
            out.emplace_back(p->first, p->loopNo, p->kind);
        } while (f.next() == 0);
    (void)f.close();
    return out;
}

// Returns bare names without the folder. Directory iteration has no fixed order, so callers
// compare the result only with an empty or one-element list, or look at each name by itself.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename());
    return out;
}

PmLine* line(double x0, double y0, double x1, double y1)
{
    return new PmLine(SpLine3(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0)));
}

/// The first control point of the surface of the loop (as written, placed).
std::vector<double> firstPointOfLoop(int loop)
{
    // An object file must already be open through im_object__begin. An empty vector means that the
    // loop was not found, has no surface, or has one that is neither of the two Bezier kinds,
    // which is why the caller checks for a size of 3 before indexing.
    IMSurfSet* set = im_object__import_loop(1, loop);
    std::vector<double> point;
    if (set != nullptr && set->surfaceCount > 0 && set->surfaces[0] != nullptr) {
        PmGeom* s = set->surfaces[0];
        const double* p = s->isA() == kPmBezPatchId  ? static_cast<PmBezPatch*>(s)->bezierPatchData().getcvp()
                          : s->isA() == kPmBezSurfId ? static_cast<PmBezSurf*>(s)->bezierPatchData().getcvp()
                                                     : nullptr;
        // The three coordinates are copied here because `p` points into the surface, which is
        // released below.
        if (p != nullptr)
            point.assign(p, p + 3);
    }
    if (set != nullptr) {
        // Each imported surface carries a reference that is given back here, before the set that
        // lists them is freed.
        for (int i = 0; i < set->surfaceCount; ++i)
            if (set->surfaces[i] != nullptr)
                set->surfaces[i]->unref();
        im_object__free_surf_set(set);
    }
    return point;
}

} // namespace

TEST(KQWorkbayExport, ArgumentStringAndFileNames)
{
    platform::PrivateTempFolder folder("job");
    const std::string dir = folder.path().string();
    Job job(1);
    ASSERT_EQ(job.processId, 7);
    const auto surface = imstest::trimmedPatch();
    ASSERT_EQ(job.bay.AddEntity(surface.get(), 0, 0), 0);
    // The argument string is a new char array owned by the caller, so it is held by a unique_ptr
    // for arrays. A null result means that the job was not written.
    std::unique_ptr<char[]> args(job.bay.FileOutCamParameter(dir.c_str(), job.projectId, 7));
    ASSERT_NE(args, nullptr);
    const std::string cl = job.process->GetCLFileName();
    // Four quoted paths separated by single spaces: surface model, parameters, loop properties and
    // the process's own CL file. The quotes keep a folder name with blanks in one argument.
    EXPECT_EQ(std::string(args.get()), "\"" + dir + "/sur0007.ims\" \"" + dir + "/cam0007.mil\" \"" + dir +
                                           "/pro0007.lpi\" \"" + dir + "/" + cl + "\"");
    for (const char* name : {"sur0007.ims", "cam0007.mil", "pro0007.lpi"})
        EXPECT_TRUE(fs::exists(folder.path() / name)) << name;

    SpString name;
    // The number is padded with zeros to at least four digits and never cut: 12345 keeps its five
    // digits, while 12 below becomes 0012.
    EXPECT_EQ(job.bay.GetGeometryFileName("/job", 12345, name), 0);
    EXPECT_STREQ(name, "/job/sur12345.ims");
    EXPECT_EQ(job.bay.GetMillingFileName("/job", 12, name), 0);
    EXPECT_STREQ(name, "/job/cam0012.mil");
    EXPECT_EQ(job.bay.GetCuttingPropertyFileName("/job", 12, name), 0);
    EXPECT_STREQ(name, "/job/pro0012.lpi");
}

TEST(KQWorkbayExport, NothingIsLeftWhenTheJobCannotBeWritten)
{
    platform::PrivateTempFolder folder("job");
    const std::string dir = folder.path().string();
    Job job(1);
    const auto surface = imstest::trimmedPatch();
    ASSERT_EQ(job.bay.AddEntity(surface.get(), 0, 0), 0);
    // Three ways to fail: an unknown process, an unknown project and a folder that does not exist.
    // Each must return null, and the one check after them covers the leftovers of all three.
    EXPECT_EQ(job.bay.FileOutCamParameter(dir.c_str(), job.projectId, 99), nullptr);
    EXPECT_EQ(job.bay.FileOutCamParameter(dir.c_str(), 99, job.processId), nullptr);
    EXPECT_EQ(job.bay.FileOutCamParameter((dir + "/missing").c_str(), job.projectId, job.processId), nullptr);
    EXPECT_TRUE(filesIn(folder.path()).empty());

    // Without its work piece the project has no stock to build the bottom in.
    ASSERT_EQ(job.milling->RemoveWorkPiece(job.workPiece), 0);
    // The exporter is given writable character pointers, so the paths live in named strings whose
    // data() can be passed.
    std::string ims = dir + "/sur.ims";
    std::string lpi = dir + "/pro.lpi";
    // The exporter is called directly through Bay, which makes the protected method public, so
    // this -1 comes from the surface step itself and not from the job around it.
    EXPECT_EQ(job.bay.ExportSurfaceGeometry(job.process, ims.data(), lpi.data(), job.project), -1);
    EXPECT_TRUE(filesIn(folder.path()).empty());
}

TEST(KQWorkbayExport, FailuresAfterTheSurfaceFilesWereWrittenLeaveNothing)
{
    struct Case {
        const char* what;
        int kind;
        const char* onFullDisk; // a job file that lands on a device refusing every write
    };
    // The first row fails because of its cutting type alone. The others use kind 1, which exports
    // normally elsewhere in these tests, so the full device is the only reason for their failure.
    const Case cases[] = {
        {"cutting type without a key table", 8, nullptr},
        {"loop-property file cannot be finished", 1, "pro0007.lpi"},
        {"parameter file cannot be written", 1, "cam0007.mil"},
        {"surface-model file cannot be written", 1, "sur0007.ims"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::PrivateTempFolder folder("job");
        Job job(c.kind);
        const auto surface = imstest::trimmedPatch();
        ASSERT_EQ(job.bay.AddEntity(surface.get(), 0, 0), 0);
        // On Linux /dev/full can be opened, but writes to it fail with "no space left". The link
        // therefore lets the export open its file and fail only when data is written or flushed, a
        // later point than a missing folder would reach.
        if (c.onFullDisk != nullptr)
            fs::create_symlink("/dev/full", folder.path() / c.onFullDisk);
        // The process id is taken from the job, and the link names above rely on it being 7. With
        // another id the links would stand under names the export never opens.
        EXPECT_EQ(job.bay.FileOutCamParameter(folder.path().c_str(), job.projectId, job.processId), nullptr);
        // No job file is left; the link to the device that stood under a name may stay.
        for (const fs::path& left : filesIn(folder.path()))
            EXPECT_EQ(left, c.onFullDisk != nullptr ? fs::path(c.onFullDisk) : fs::path()) << left;
    }

    // A folder path through a regular file.
    platform::PrivateTempFolder folder("job");
    Job job(1);
    const auto surface = imstest::trimmedPatch();
    ASSERT_EQ(job.bay.AddEntity(surface.get(), 0, 0), 0);
    // "plain" is a regular file, so a path such as plain/sur0007.ims cannot be opened. The file
    // itself must survive, as the single name left in the folder shows.
    std::ofstream(folder.path() / "plain") << "x";
    EXPECT_EQ(job.bay.FileOutCamParameter((folder.path() / "plain").c_str(), job.projectId, job.processId), nullptr);
    EXPECT_EQ(filesIn(folder.path()), std::vector<fs::path>{"plain"});
}

TEST(KQWorkbayExport, AFailedExportRemovesOnlyWhatItWrote)
{
    // A folder stands under the loop-property file's name, so the job cannot begin; the surface
    // file of an earlier run under its own name was never opened. Both stay as they were.
    platform::PrivateTempFolder folder("job");
    const std::string dir = folder.path().string();
    Job job(1);
    const auto surface = imstest::trimmedPatch();
    ASSERT_EQ(job.bay.AddEntity(surface.get(), 0, 0), 0);
    // A directory cannot be opened as a file for writing, so the loop-property file fails at its
    // opening.
    fs::create_directory(folder.path() / "pro0007.lpi");
    std::ofstream(folder.path() / "sur0007.ims") << "an earlier job";
    EXPECT_EQ(job.bay.FileOutCamParameter(dir.c_str(), job.projectId, job.processId), nullptr);
    EXPECT_TRUE(fs::is_directory(folder.path() / "pro0007.lpi"));
    // Reading the text back shows that the old surface file was neither deleted nor truncated; a
    // check for existence alone would miss an emptied file.
    std::ifstream earlier(folder.path() / "sur0007.ims");
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "an earlier job");
    EXPECT_FALSE(fs::exists(folder.path() / "cam0007.mil"));
}

TEST(KQWorkbayExport, FolderWithoutWritePermissionGivesNothing)
{
    platform::PrivateTempFolder folder("job");
    const fs::path locked = folder.path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // The mode bits do not stop root, so a probe file finds out whether the restriction works for
    // this user. If the probe opens, the test could prove nothing and is skipped.
    if (std::ofstream(locked / "probe")) {
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "this user writes into folders without write permission (root)";
    }
    Job job(1);
    const auto surface = imstest::trimmedPatch();
    ASSERT_EQ(job.bay.AddEntity(surface.get(), 0, 0), 0);
    EXPECT_EQ(job.bay.FileOutCamParameter(locked.c_str(), job.projectId, job.processId), nullptr);
    EXPECT_TRUE(filesIn(locked).empty());
    // Full access is given back at the end so that the restricted mode cannot hinder removal of
    // the folder.
    fs::permissions(locked, fs::perms::owner_all);
}

// Each record is (first, loopNo, kind). In these rows the surface and the parting plane have kind
// 3 and the bottoms have kind 1. The expected start record is one more than the loop number of the
// first or reserved bottom: bottom 2 gives 3, bottom 1 gives 2, and in the last row the reserved
// number 2 gives 3 although four records follow.
TEST(KQWorkbayExport, LoopsOfSurfaceProcesses)
{
    struct Case {
        const char* name;
        int kind;
        int virtualParting;
        int contours; // closed milling-area contours (area type 0)
        std::vector<Record> records;
        int startRecord;
    };
    const Case cases[] = {
        {"surface, parting plane, bottom", 1, 0, 0, {{1, 0, 3}, {1, 1, 3}, {1, 2, 1}}, 3},
        {"a band kind writes no parting plane", 4, 0, 0, {{1, 0, 3}, {1, 1, 1}}, 2},
        {"unless asked for it", 4, 1, 0, {{1, 0, 3}, {1, 1, 3}, {1, 2, 1}}, 3},
        {"two contours give two bottoms after the reserved one",
         1,
         0,
         2,
         {{1, 0, 3}, {1, 1, 3}, {1, 3, 1}, {1, 4, 1}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::PrivateTempFolder folder("job");
        Job job(c.kind);
        const auto surface = imstest::trimmedPatch(10, 10, 0);
        ASSERT_EQ(job.bay.AddEntity(surface.get(), 0, 0), 0);
        job.process->SetValue("kq_virtual_parting", c.virtualParting, 0);
        // The level of the parting plane: the valid bottom for the band kinds, else the end of the
        // cutting range.
        job.process->SetValue(c.kind == 4 ? "cm_sf_yuukou_bottom_z" : "cm_sf_cut_range_end", -7.0, 0);
        // Square k starts at x = 10 + 40k, giving x from 10 to 30 and then 50 to 70, with y from
        // 10 to 30. The squares do not touch and both lie within the 100 x 60 stock. The fifth
        // point repeats the first to close the contour.
        for (int k = 0; k < c.contours; ++k) {
            const double x = 10 + 40 * k;
            const double square[15] = {x, 10, 0, x + 20, 10, 0, x + 20, 30, 0, x, 30, 0, x, 10, 0};
            // The last argument is 0 for the first contour and 1 for the second. The two bottoms
            // expected, loops 3 and 4, show that the second call does not replace the first
            // contour.
            ASSERT_NE(job.process->SetMillingArea(5, square, k > 0 ? 1 : 0), nullptr);
        }
        std::unique_ptr<char[]> args(job.bay.FileOutCamParameter(folder.path().c_str(), job.projectId, job.processId));
        ASSERT_NE(args, nullptr);
        int start = 0;
        EXPECT_EQ(recordsOf(folder.path() / "pro0007.lpi", start), c.records);
        EXPECT_EQ(start, c.startRecord);
        // Starting from -1 makes sure that the 0 checked below was stored by GetValue. The export
        // itself leaves this value at 0 in every row.
        int useDriveClip = -1;
        EXPECT_EQ(job.process->GetValue("kq_use_drive_clip", useDriveClip), 0);
        EXPECT_EQ(useDriveClip, 0);

        if (c.virtualParting != 0) {
            // The plane lies 0.00001 above that level.
            const double margins[4] = {15, 15, 15, 15};
            // Size and position repeat the stock set up in Job; they must stay equal to it for the
            // rebuilt plane to match the exported one.
            const double size[3] = {100, 60, 20};
            const double position[3] = {0, 0, -20};
            // The level asked for is -7 + 0.00001 = -6.99999. Only the row with kind 4 and the
            // parting request gets here, so -7 was stored as the valid bottom.
            PmSurface* plane = job.project->GetVirtualPartingSurface(-7.0 + 0.00001, size, position, margins);
            ASSERT_NE(plane, nullptr);
            const imstest::Held<PmGeom> expected = imstest::hold<PmGeom>(plane);
            const double* p = static_cast<PmBezPatch*>(expected.get())->bezierPatchData().getcvp();
            const double* m = job.project->GetWorkToModelMatrix();
            // The file is opened for reading only after the export has returned. Loop 1 is the
            // parting plane, as the record {1, 1, 3} of this row says.
            ASSERT_EQ(im_object__begin((folder.path() / "sur0007.ims").c_str(), 1), 0);
            const std::vector<double> written = firstPointOfLoop(1);
            EXPECT_EQ(im_object__end(), 0);
            ASSERT_EQ(written.size(), 3u);
            // The file holds placed geometry, so the expected point is first taken from work to
            // model coordinates. Points are row vectors: z' = x*m[2] + y*m[6] + z*m[10] + m[14],
            // with the translation in the last row. Only the height is compared.
            EXPECT_DOUBLE_EQ(written[2], p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]);
        }
    }
}

TEST(KQWorkbayExport, CurveProcessWritesLoopsNumberedByEntity)
{
    platform::PrivateTempFolder folder("job");
    Job job(10);
    // Entities are numbered in the order they are added, so number k is the line at x = k for 1 to
    // 8, and number 9 is the circle. The target numbers 5 and 9 below thus select one line and the
    // circle.
    for (int k = 1; k <= 9; ++k) {
        PmGeom* g = k == 9 ? static_cast<PmGeom*>(new PmCircle(SpCircle3(SpCoord3(50, 30, 0), 5, SpCoord3(0, 0, 1))))
                           : line(k, 0, k, 10);
        ASSERT_EQ(job.bay.AddEntity(g, 0, 0), 0);
    }
    // For this curve process the answer is 2 while no target curve is chosen, even though the
    // model already holds nine curves. It becomes 0 once curves are named.
    EXPECT_EQ(job.bay.CheckTargetGeometry(job.process), 2);
    job.process->AddTargetCurve(5, 0);
    job.process->AddTargetCurve(9, 0);
    EXPECT_EQ(job.bay.CheckTargetGeometry(job.process), 0);
    std::unique_ptr<char[]> args(job.bay.FileOutCamParameter(folder.path().c_str(), job.projectId, job.processId));
    ASSERT_NE(args, nullptr);
    int start = -1;
    // The loop numbers are the entity numbers 5 and 9, not a running count, and there is no
    // parting plane or bottom. The start record is 0, and the initial -1 shows that it was really
    // read.
    EXPECT_EQ(recordsOf(folder.path() / "pro0007.lpi", start), (std::vector<Record>{{1, 5, 3}, {1, 9, 3}}));
    EXPECT_EQ(start, 0);
    ASSERT_EQ(im_object__begin((folder.path() / "sur0007.ims").c_str(), 1), 0);
    for (int loop : {5, 9}) {
        SCOPED_TRACE(loop);
        IMSurfSet* set = im_object__import_loop(1, loop);
        ASSERT_NE(set, nullptr);
        ASSERT_NE(set->surfaces[0], nullptr);
        EXPECT_EQ(set->surfaces[0]->isComposit(), 1); // a curve travels as a composite of one
        set->surfaces[0]->unref();
        im_object__free_surf_set(set);
    }
    EXPECT_EQ(im_object__end(), 0);
}

// A surface process of kind 2 reports 1 while it has no surface to cut and 0 once it has one. The
// model grows step by step: a line, then a patch inside a composite, then a patch as an entity of
// its own; only the last changes the answer.
TEST(KQWorkbayExport, CheckTargetGeometryOfSurfaceProcesses)
{
    Job job(2);
    ASSERT_EQ(job.bay.AddEntity(line(0, 0, 10, 0), 0, 0), 0);
    EXPECT_EQ(job.bay.CheckTargetGeometry(job.process), 1);
    const auto inside = imstest::trimmedPatch();
    auto* composite = new PmComposit();
    composite->addMember(inside.get());
    ASSERT_EQ(job.bay.AddEntity(composite, 0, 0), 0);
    EXPECT_EQ(job.bay.CheckTargetGeometry(job.process), 1); // only surfaces of the model count
    const auto surface = imstest::trimmedPatch();
    ASSERT_EQ(job.bay.AddEntity(surface.get(), 0, 0), 0);
    EXPECT_EQ(job.bay.CheckTargetGeometry(job.process), 0);
}
