// The project archive: its byte layout, a save and open round trip, refused versions and
// hostile archives, an atomic save and cancel during an open.
#include "core/job/TAVFile.h"

#include "core/TAVCoreFileIO.h"
#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVTriModel.h"
#include "core/sim/TAVSimModel.h"
#include "core/tests/TestFiles.h"
#include "math/TPMCLPathElm.h"
#include "platform/ScratchFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>

namespace {

using coretest::Bytes;
using coretest::TempDir;
namespace fs = std::filesystem;

// Decodes through zlib, which hands a file without a gzip header through unchanged. The loop ends
// on 0 at the end of the data and on a negative error alike, so a broken stream gives the bytes
// decoded up to that point.
Bytes gunzip(const std::string& path)
{
    Bytes out;
    gzFile in = gzopen(path.c_str(), "rb");
    std::uint8_t buffer[4096];
    int n = 0;
    while ((n = gzread(in, buffer, sizeof buffer)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    gzclose(in);
    return out;
}

// Reads four bytes with the lowest first: 00 10 00 00 gives 4096. The top byte is widened to
// unsigned before the shift, since a byte of 0x80 or more would not fit an int there. Nothing
// checks the range; the caller makes sure that at + 3 lies inside the bytes.
std::int32_t intAt(const Bytes& b, std::size_t at)
{
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
}

/// A job in its own work space with two processes whose YCL and YLK files exist.
struct Job : ::testing::Test {
    // Sets up what the tests later count on: processes "proc0" and "proc1", each with a path of
    // one element and two points at Z = i, and a YLK file of three bytes. The files are written
    // before the process is given their names, because ReadCLPath loads the path from the file.
    Job()
    {
        fs::create_directories(workSpace);
        file.SetTargetWorkSpaceName(workSpace, true);
        for (int i = 0; i < 2; ++i) {
            auto* p = new TAVProcess;
            const std::string stem = "proc" + std::to_string(i);
            TPMCLPath path;
            TPMCLPathElm elm;
            elm.AddPoint(0, 0, i);
            elm.AddPoint(5, 0, i);
            path.AddElm(elm);
            EXPECT_TRUE(path.WriteYCLFormat((workSpace + "/" + stem + ".ycl").c_str()));
            coretest::writeAll(workSpace + "/" + stem + ".ylk", {'Y', 'L', 'K'});
            p->SetYCLFileName(workSpace + "/" + stem + ".ycl");
            p->SetYlkFileName(workSpace + "/" + stem + ".ylk");
            p->SetProcessName(stem);
            // Loads the path into memory. From here on the job holds it independently of the file,
            // which is what lets a later test delete the file while the job still has the path.
            EXPECT_TRUE(p->ReadCLPath());
            file.GetTAVProject()->Append(p);
        }
    }
    /// The files beside the archive, the work space left out.
    std::vector<std::string> besideTheArchive() const
    {
        // The result is sorted because a directory is walked in no fixed order. Comparing it with
        // a one-name list therefore also shows that no temporary file stayed behind.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(archive).parent_path()))
            if (entry.path().filename() != "ws")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The order of the members matters: both paths are built from dir, so it has to come first.
    // Destruction runs the other way round, so the job is gone before its folder.
    TempDir dir;
    std::string workSpace = dir.file("ws");
    std::string archive = dir.file("part.tpj");
    TAVFile file;
};

TEST_F(Job, SavedArchiveHasTheHeaderItemsAndProjectFile)
{
    ASSERT_EQ(file.SaveTAVFile(archive), 0);
    // The project file is an item of the archive but passes through the work space on the way
    // there; a finished save leaves none behind.
    EXPECT_FALSE(fs::exists(workSpace + "/ProjectTAV.prj"));
    EXPECT_EQ(besideTheArchive(), std::vector<std::string>{"part.tpj"});
    const Bytes raw = coretest::readAll(archive);
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(raw[0], 0x1f); // gzip
    const Bytes bytes = gunzip(archive);
    // Four numbers, lowest byte first: 0x5441564A, version 10, 4096 and 1. The same values open
    // the archives built by hand further down. Bytes 16 to 19 are not compared, and the item count
    // follows at 20.
    const Bytes head{0x4A, 0x56, 0x41, 0x54, 0x0A, 0, 0, 0, 0, 0x10, 0, 0, 1, 0, 0, 0};
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), head);
    ASSERT_EQ(intAt(bytes, 20), 5); // project file, then YCL and YLK per process
    // The table begins after six 4-byte numbers. An entry is kind, data size, name length and
    // name, so the three numbers take 12 bytes before the name.
    std::size_t at = 24;
    std::vector<std::pair<std::int32_t, std::string>> table;
    for (int i = 0; i < 5; ++i) {
        const std::int32_t kind = intAt(bytes, at);
        const std::int32_t length = intAt(bytes, at + 8);
        // The stored length counts the closing zero, hence the - 1. For "proc0.ycl" it is 10, and
        // the entry takes 12 + 10 = 22 bytes.
        table.emplace_back(kind, std::string(bytes.begin() + at + 12, bytes.begin() + at + 12 + length - 1));
        at += 12 + length;
    }
    const std::vector<std::pair<std::int32_t, std::string>> expected{
        {10, "ProjectTAV.prj"}, {30, "proc0.ycl"}, {50, "proc0.ylk"}, {30, "proc1.ycl"}, {50, "proc1.ylk"}};
    EXPECT_EQ(table, expected);
    // The first block is the project object file: its header and its end marker.
    EXPECT_EQ(intAt(bytes, at), 10);
    // A data block repeats kind and size and then holds the data, so the project starts 8 bytes
    // in.
    const std::int32_t size = intAt(bytes, at + 4);
    const Bytes project(bytes.begin() + at + 8, bytes.begin() + at + 8 + size);
    // Resembles the archive's own header, but the first byte is 0x5B instead of 0x4A and the
    // fourth number is 2 instead of 1, so the two formats can be told apart.
    const Bytes projectHead{0x5B, 0x56, 0x41, 0x54, 0x0A, 0, 0, 0, 0, 0x10, 0, 0, 2, 0, 0, 0,
                            4,    0,    0,    0,    0,    0, 0, 0, 4, 3,    2, 0, 4, 0, 0, 0};
    EXPECT_EQ(Bytes(project.begin(), project.begin() + 32), projectHead);
    EXPECT_EQ(Bytes(project.end() - 4, project.end()), (Bytes{'T', 'V', 'D', 'B'}));
}

TEST_F(Job, OpenRestoresProcessesPathsAndWorkSpaceNames)
{
    // Set on the second process alone and compared for exact equality after the open, so the value
    // has to come back without rounding and on the right process.
    file.GetTAVProject()->GetProcess(1)->SetZPitch(0.4);
    ASSERT_EQ(file.SaveTAVFile(archive), 0);

    TempDir other;
    TAVFile opened;
    // A separate, empty work space: whatever is found after the open must have come out of the
    // archive and not from the files of the job that saved it.
    opened.SetTargetWorkSpaceName(other.file(""), false);
    ASSERT_EQ(opened.OpeneTAVFile(archive), 0);
    // A finished open leaves the progress at 90, not at 100.
    EXPECT_EQ(opened.GetProgessPos(), 90);
    TAVProject* project = opened.GetTAVProject();
    ASSERT_EQ(project->GetProcessNumber(), 2);
    for (int i = 0; i < 2; ++i) {
        TAVProcess* p = project->GetProcess(i);
        EXPECT_EQ(p->GetProcessName(), "proc" + std::to_string(i));
        ASSERT_NE(p->GetCLPath(), nullptr);
        EXPECT_EQ(p->GetCLPath()->GetSize(), file.GetTAVProject()->GetProcess(i)->GetCLPath()->GetSize());
        EXPECT_EQ(p->GetCLPath()->GetElm(0).GetSize(), 2);
        EXPECT_FALSE(p->IsWriteCLPath());
        // The names were set with the full path of the old work space. After the open they have to
        // point into the new one, or the job would go on using the other job's files.
        EXPECT_EQ(fs::path(p->GetYCLFileName()).parent_path(), fs::path(other.file("")).parent_path());
        EXPECT_TRUE(fs::exists(p->GetYLKFileName()));
    }
    EXPECT_EQ(project->GetProcess(1)->GetZPitch(), 0.4);
    // The extracted project file is needed just while the open reads it, and is gone afterwards.
    EXPECT_FALSE(fs::exists(other.file("ProjectTAV.prj")));
}

TEST_F(Job, UncompressedArchiveOpens)
{
    ASSERT_EQ(file.SaveTAVFile(archive), 0);
    const std::string plain = dir.file("plain.tpj");
    // The same bytes without the gzip wrapping. The open has to take both forms and restore the
    // same two processes.
    coretest::writeAll(plain, gunzip(archive));
    TempDir other;
    TAVFile opened;
    opened.SetTargetWorkSpaceName(other.file(""), false);
    EXPECT_EQ(opened.OpeneTAVFile(plain), 0);
    EXPECT_EQ(opened.GetTAVProject()->GetProcessNumber(), 2);
}

TEST_F(Job, VersionsOutsideThreeToTenAreRefused)
{
    ASSERT_EQ(file.SaveTAVFile(archive), 0);
    Bytes bytes = gunzip(archive);
    // 2 and 11 lie just outside the accepted range, 3 is its lower end and 9 lies inside. The body
    // stays as version 10 wrote it, so this tests the version check and not an older layout.
    for (std::int32_t version : {2, 11, 3, 9}) {
        SCOPED_TRACE(version);
        // Byte 4 is the lowest byte of the version number. The other three are already zero, so
        // changing this one is enough for values below 256.
        bytes[4] = static_cast<std::uint8_t>(version);
        const std::string path = dir.file("v.tpj");
        coretest::writeAll(path, bytes);
        TempDir other;
        TAVFile opened;
        opened.SetTargetWorkSpaceName(other.file(""), false);
        EXPECT_EQ(opened.OpeneTAVFile(path), version == 2 || version == 11 ? -400 : 0);
    }
    TAVFile opened;
    // A file that cannot be found has its own result, -100, distinct from the -400 of a refused
    // version.
    EXPECT_EQ(opened.OpeneTAVFile(dir.file("missing.tpj")), -100);
    EXPECT_TRUE(TAVFile::IsTAVFile(archive));
    EXPECT_FALSE(TAVFile::IsTAVFile(dir.file("missing.tpj")));
}

TEST_F(Job, SaveNeverWritesThroughWhatStandsBesideTheArchive)
{
    // What outside hands can leave beside a project: a link to a user's file, or a user's own
    // file, under the name a temporary archive could have. Neither is written, followed or
    // removed, and the project is a new regular file.
    struct Case {
        const char* what;
        bool link;
    };
    const Case cases[] = {{"a link to a user's file", true}, {"a user's own file", false}};
    const Bytes mine{'m', 'i', 'n', 'e'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second round would start with the archive of the first, and the save
        // would replace a file instead of creating one.
        fs::remove(archive);
        const std::string victim = dir.file("victim");
        coretest::writeAll(victim, mine);
        for (const char* name : {"parttemp", "part.tpj.temp", "part.tpjtemp"}) {
            fs::remove(dir.file(name));
            if (c.link)
                fs::create_symlink(victim, dir.file(name));
            else
                coretest::writeAll(dir.file(name), mine);
        }
        ASSERT_EQ(file.SaveTAVFile(archive), 0);
        EXPECT_EQ(coretest::readAll(victim), mine);
        for (const char* name : {"parttemp", "part.tpj.temp", "part.tpjtemp"}) {
            // A planted link must still be a link and a planted file still a file, so a save that
            // swapped one for the other would show even with the contents unchanged.
            EXPECT_EQ(fs::is_symlink(dir.file(name)), c.link) << name;
            // Reading through a link yields the victim's bytes, so the same comparison serves both
            // cases.
            EXPECT_EQ(coretest::readAll(dir.file(name)), mine) << name;
        }
        // symlink_status does not follow links. A plain status query would also report a regular
        // file for an archive name that is a link to one.
        EXPECT_EQ(fs::symlink_status(archive).type(), fs::file_type::regular);
        TempDir other;
        TAVFile opened;
        opened.SetTargetWorkSpaceName(other.file(""), false);
        EXPECT_EQ(opened.OpeneTAVFile(archive), 0);
        EXPECT_EQ(opened.GetTAVProject()->GetProcessNumber(), 2);
        for (const char* name : {"parttemp", "part.tpj.temp", "part.tpjtemp"})
            fs::remove(dir.file(name));
        fs::remove(victim);
    }
}

// The limited run takes a plain function and one untyped pointer, so the job and the archive name
// travel together in this struct.
struct FullDiskSave {
    TAVFile* file;
    std::string archive;
};

// Turns the result round: a save that fails, as it should here, gives 0, and one that claims
// success gives 1. The test can then expect 0 from the whole run.
int saveOnAFullDisk(void* context)
{
    auto* run = static_cast<FullDiskSave*>(context);
    return run->file->SaveTAVFile(run->archive) != 0 ? 0 : 1;
}

TEST_F(Job, FailedSaveLeavesThePreviousArchive)
{
    // A folder under the archive's name, and a disk that fills while the archive is written.
    const std::string folder = dir.file("folder.tpj");
    fs::create_directories(folder);
    EXPECT_EQ(file.SaveTAVFile(folder), 1);
    EXPECT_TRUE(fs::is_directory(folder));
    // Removed so that the later listing of the archive's folder can expect part.tpj and nothing
    // else.
    fs::remove(folder);

    coretest::writeAll(archive, {'o', 'l', 'd'});
    FullDiskSave run{&file, archive};
    // The limit of 300 is too small for this job's archive, so the write breaks off partway and
    // not at the opening of the file.
    EXPECT_EQ(platform::runWithFileSizeLimit(saveOnAFullDisk, &run, 300), 0) << "the failed save went unnoticed";
    // The old content survives because the archive's name is not touched until the new one is
    // complete. Writing in place would have lost these three bytes at the start.
    EXPECT_EQ(coretest::readAll(archive), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(besideTheArchive(), std::vector<std::string>{"part.tpj"});
    EXPECT_FALSE(fs::exists(workSpace + "/ProjectTAV.prj"));
}

TEST_F(Job, AGoodArchiveIntoAWorkSpaceThatCannotBeWrittenSaysSo)
{
    // The work space lies below a regular file: no folder can be made there, as in a folder
    // the user cannot write. The archive is good; the open says where it failed.
    ASSERT_EQ(file.SaveTAVFile(archive), 0);
    coretest::writeAll(dir.file("plain"), {'x'});
    TAVFile opened;
    opened.SetTargetWorkSpaceName(dir.file("plain") + "/Work", false);
    EXPECT_EQ(opened.OpeneTAVFile(archive), TAVFile::kWorkSpaceNotWritable);
    // The failure leaves the new job empty instead of holding processes whose files could not be
    // put anywhere.
    EXPECT_EQ(opened.GetTAVProject()->GetProcessNumber(), 0);
}

TEST_F(Job, ASaveNeverWritesAProjectLackingAToolPathTheJobShows)
{
    // Another program emptied part of the work space: the second process's path is gone.
    coretest::writeAll(archive, {'o', 'l', 'd'});
    // The process loaded its path in the set-up and still holds it in memory, so the job looks
    // whole. Without a check at saving time the archive would lack the path unnoticed.
    fs::remove(workSpace + "/proc1.ycl");
    EXPECT_EQ(file.SaveTAVFile(archive), TAVFile::kWorkSpaceFileMissing);
    // The fault is the full path of the missing file, so that the user can be told which one it
    // is.
    EXPECT_EQ(file.SaveFault(), workSpace + "/proc1.ycl");
    EXPECT_EQ(coretest::readAll(archive), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(besideTheArchive(), std::vector<std::string>{"part.tpj"});
    EXPECT_FALSE(fs::exists(workSpace + "/ProjectTAV.prj"));
}

TEST_F(Job, CancelDuringExtractionEndsTheOpenWithTheJobUnchanged)
{
    ASSERT_EQ(file.SaveTAVFile(archive), 0);
    // The request is made before the open starts and has to stay pending until the open looks for
    // it. An open that cleared it on entry would run through and return 0.
    file.OnExeCancel();
    EXPECT_EQ(file.OpeneTAVFile(archive), -1);
    // The job that asked for the open keeps its own processes and files: the archive's content may
    // not replace them before the extraction has finished.
    EXPECT_EQ(file.GetTAVProject()->GetProcessNumber(), 2);
    EXPECT_TRUE(fs::exists(workSpace + "/proc0.ycl"));
}

TEST_F(Job, SimulatedStockTravelsWithItsViewFile)
{
    struct Case {
        const char* what;
        bool computedAfresh; // the job asks for a new simulation before saving
        bool garbled;        // the view file is damaged before saving
        bool listed;         // the archive carries the view file
        bool createAfterOpen;
    };
    // Shown stock is archived and comes back. Stock to be computed afresh is not archived, so the
    // opened job asks for a simulation. A damaged view file is still archived, since the save does
    // not judge its content; the open finds it unreadable and asks for a simulation too.
    const Case cases[] = {
        {"shown stock", false, false, true, false},
        {"stock to be computed afresh", true, false, false, true},
        {"unreadable view file", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fetched anew in each round, because the previous round ended by deleting the stock. The
        // getter then has to supply another one.
        TAVSimModel* sim = file.GetSimModel();
        ASSERT_NE(sim, nullptr);
        sim->SetTargetDirName(workSpace);
        TAVTriSurface surface;
        surface.AddTriangle(TPMVec3D(0, 0, 0), TPMVec3D(1, 0, 0), TPMVec3D(0, 1, 0));
        surface.SettingBox();
        if (c.computedAfresh) {
            // Emptying the stock removes its view file; a file written afterwards stays out
            // of the archive while the job still asks for a new simulation.
            sim->GetViewTriModel().AddTriSurface(surface);
            // This first file exists so that there is something to remove: switching the mode on
            // the next line has to delete it.
            ASSERT_TRUE(sim->WriteViewModel("Sim.map"));
            file.SetCreateSimMode(true);
            EXPECT_FALSE(fs::exists(workSpace + "/Sim.map"));
            sim->SetTargetDirName(workSpace);
        }
        sim->GetViewTriModel().AddTriSurface(surface);
        ASSERT_TRUE(sim->WriteViewModel("Sim.map"));
        if (c.garbled)
            coretest::writeAll(workSpace + "/Sim.map", {'b', 'a', 'd'});
        // The round before ends with DeleteSimModel, which leaves the job asking for a new
        // simulation. Without this reset the damaged view file would be kept out of the archive
        // and its case would test nothing.
        if (!c.computedAfresh)
            file.SetCreateSimMode(false);
        ASSERT_EQ(file.SaveTAVFile(archive), 0);

        const Bytes bytes = gunzip(archive);
        std::vector<std::int32_t> kinds;
        // Walks the item table alone, without the data blocks. The view file has kind 40 and
        // stands last when present, so looking at the last kind decides whether it was archived.
        std::size_t at = 24;
        for (std::int32_t i = 0; i < intAt(bytes, 20); ++i) {
            kinds.push_back(intAt(bytes, at));
            at += 12 + static_cast<std::size_t>(intAt(bytes, at + 8));
        }
        EXPECT_EQ(kinds.back() == 40, c.listed);

        TempDir other;
        TAVFile opened;
        opened.SetTargetWorkSpaceName(other.file(""), false);
        ASSERT_EQ(opened.OpeneTAVFile(archive), 0);
        EXPECT_EQ(opened.IsCreateSimModel(), c.createAfterOpen);
        ASSERT_NE(opened.GetSimModel(), nullptr);
        // One surface is the triangle added above. When the simulation is to be run again, the
        // stock has to be empty and not half filled from a bad file.
        EXPECT_EQ(opened.GetSimModel()->GetViewTriModel().GetSurfaceNumber(), c.createAfterOpen ? 0 : 1);
        // The damaged file is extracted like any other item; being unreadable shows in the stock
        // and not in the work space.
        EXPECT_EQ(fs::exists(other.file("Sim.map")), c.listed);
        // Puts the job back for the next round. It also checks that deleting the stock takes its
        // view file along, which would otherwise be archived later.
        file.DeleteSimModel();
        EXPECT_TRUE(file.IsCreateSimModel());
        EXPECT_FALSE(fs::exists(workSpace + "/Sim.map"));
    }
}

TEST_F(Job, ProjectFileWithoutAStockRecordOpensWithANewStock)
{
    // A job saved before the stock was kept: a null third top reference, no 1005 record.
    file.SetSimModel(nullptr);
    ASSERT_EQ(file.SaveTAVProjectFile(workSpace + "/ProjectTAV.prj"), 0);
    TAVFile opened;
    // The same work space as the saving job, since a project file by itself carries names and not
    // the path files they refer to.
    opened.SetTargetWorkSpaceName(workSpace, false);
    ASSERT_EQ(opened.OpenTAVProjectFile(workSpace + "/ProjectTAV.prj"), 0);
    ASSERT_NE(opened.GetSimModel(), nullptr);
    EXPECT_EQ(opened.GetTAVProject()->GetProcessNumber(), 2);
}

/// Builds an archive by hand: header, one table entry per item and its block.
Bytes handArchive(const std::vector<std::pair<std::string, Bytes>>& items, std::int32_t forcedSize = 0)
{
    // Gives each item kind 30. A forcedSize other than 0 replaces the size in the table and in the
    // block alike, so the two agree with each other and just the real data contradicts them. With
    // -5, item "x" becomes 30, -5, 2, "x" and a zero, then 30, -5 and one byte.
    Bytes out = coretest::ints({0x5441564A, 10, 4096, 1, 0, static_cast<std::int32_t>(items.size())});
    for (const auto& [name, data] : items) {
        coretest::appendInt(out, 30);
        coretest::appendInt(out, forcedSize != 0 ? forcedSize : static_cast<std::int32_t>(data.size()));
        coretest::appendInt(out, static_cast<std::int32_t>(name.size() + 1));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    for (const auto& [name, data] : items) {
        coretest::appendInt(out, 30);
        coretest::appendInt(out, forcedSize != 0 ? forcedSize : static_cast<std::int32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

TEST_F(Job, ArchivesWithoutAProjectFileAreRefusedAndNothingIsWritten)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // No entry has a project file, so even the harmless "plain item" has to fail. The item count
    // case is a bare header claiming 2147483647 entries with nothing behind it: memory must not be
    // reserved on the strength of that number.
    const Case cases[] = {
        {"parent folder", handArchive({{"../x", {'x'}}})},
        {"absolute", handArchive({{"/tmp/x", {'x'}}})},
        {"backslash", handArchive({{"..\\x", {'x'}}})},
        {"negative size", handArchive({{"x", {'x'}}}, -5)},
        {"size beyond the stream", handArchive({{"x", {'x'}}}, 1 << 30)},
        {"plain item", handArchive({{"x", {'x'}}})},
        {"item count beyond any job", coretest::ints({0x5441564A, 10, 4096, 1, 0, 0x7FFFFFFF})},
        {"name longer than any file name", handArchive({{std::string(5000, 'x'), {'x'}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("hostile.tpj");
        coretest::writeAll(path, c.bytes);
        // Any failure will do, because the cases break at different steps and need not share a
        // result.
        EXPECT_NE(file.OpeneTAVFile(path), 0);
        // The work space is the folder ws in dir, so "../x" would land exactly here. The next
        // check covers a name cut down to its last part.
        EXPECT_FALSE(fs::exists(dir.file("x")));
        EXPECT_FALSE(fs::exists(workSpace + "/x"));
        EXPECT_FALSE(fs::exists(workSpace + "/.opening"));
        // The same job goes through all the cases, so each refusal must leave it whole for the
        // next.
        ASSERT_EQ(file.GetTAVProject()->GetProcessNumber(), 2);
        EXPECT_NE(file.GetTAVProject()->GetProcess(0)->GetCLPath(), nullptr);
        EXPECT_TRUE(fs::exists(workSpace + "/proc0.ycl"));
        EXPECT_TRUE(fs::exists(workSpace + "/proc1.ylk"));
    }
}

/// One item of an archive as it lies in the stream.
struct Item {
    std::int32_t kind = 0;
    std::string name;
    Bytes data;
};

// Two passes in the order of the stream: the table gives kind and name, then the blocks give the
// data, matched by position. It trusts the numbers it reads and is meant for well-formed archives,
// such as those just saved.
std::vector<Item> parseArchive(const Bytes& bytes)
{
    std::vector<Item> items(static_cast<std::size_t>(intAt(bytes, 20)));
    std::size_t at = 24;
    for (Item& item : items) {
        item.kind = intAt(bytes, at);
        const auto length = static_cast<std::size_t>(intAt(bytes, at + 8));
        item.name.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 12),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + 12 + length - 1));
        at += 12 + length;
    }
    for (Item& item : items) {
        const auto size = static_cast<std::size_t>(intAt(bytes, at + 4));
        item.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
        at += 8 + size;
    }
    return items;
}

// The inverse of parseArchive. Sizes are taken from the data, so a test can change an item and
// still get a consistent archive, with no damage beyond what it intended.
Bytes buildArchive(const std::vector<Item>& items)
{
    Bytes out = coretest::ints({0x5441564A, 10, 4096, 1, 0, static_cast<std::int32_t>(items.size())});
    for (const Item& item : items) {
        coretest::appendInt(out, item.kind);
        coretest::appendInt(out, static_cast<std::int32_t>(item.data.size()));
        coretest::appendInt(out, static_cast<std::int32_t>(item.name.size() + 1));
        out.insert(out.end(), item.name.begin(), item.name.end());
        out.push_back(0);
    }
    for (const Item& item : items) {
        coretest::appendInt(out, item.kind);
        coretest::appendInt(out, static_cast<std::int32_t>(item.data.size()));
        out.insert(out.end(), item.data.begin(), item.data.end());
    }
    return out;
}

/// Where the n-th (1-based) object record of a project file ends: after its end-of-record value.
std::size_t endOfRecord(const Bytes& project, int n)
{
    // The bytes are searched for this value without decoding the records, so the project must hold
    // at least n of them, and the same four bytes inside a record would be counted too. For this
    // job n = 4 ends the settings and n = 6 the second process.
    const Bytes mark{0x0F, 0x0F, 0x0F, 0x0F};
    auto at = project.begin() + 40; // past the header and the four top references
    for (int i = 0; i < n; ++i)
        at = std::search(at, project.end(), mark.begin(), mark.end()) + 4;
    return static_cast<std::size_t>(at - project.begin());
}

using What = TAVFile::LeftOut::What;

std::vector<std::pair<What, std::string>> leftOut(const TAVFile& file)
{
    // Leaves out the reason, so that the expected lists need just the kind of loss and the name.
    std::vector<std::pair<What, std::string>> out;
    for (const TAVFile::LeftOut& entry : file.GetOpenLeftOut())
        out.emplace_back(entry.what, entry.name);
    return out;
}

TEST_F(Job, DamagedArchivesOpenWithWhatCouldBeRead)
{
    // A third process, so that a record can be lost after two.
    auto* third = new TAVProcess;
    // This process has no path or YLK file, so it adds a record to the project but no item to the
    // archive. The last block therefore remains proc1.ylk.
    third->SetProcessName("proc2");
    file.GetTAVProject()->Append(third);
    ASSERT_EQ(file.SaveTAVFile(archive), 0);
    const Bytes plain = gunzip(archive);
    const std::vector<Item> saved = parseArchive(plain);
    ASSERT_EQ(saved.front().name, "ProjectTAV.prj");
    const Bytes& project = saved.front().data;
    // Records: environment, list, stock, settings, then the three processes.
    Bytes unknownAfterTwo(project.begin(), project.begin() + static_cast<std::ptrdiff_t>(endOfRecord(project, 6)));
    // An id that no reader knows, followed by a zero. The project ends here, so the third
    // process's record is missing as well and is reported as process 3.
    coretest::appendInt(unknownAfterTwo, 99);
    coretest::appendInt(unknownAfterTwo, 0);
    Bytes badEndOfRecord = project;
    // The fifth record is the first process. The last byte of its end value changes from 0x0F to
    // 0x7F while the data before it stays whole, so nothing may be lost or reported.
    badEndOfRecord[endOfRecord(project, 5) - 1] = 0x7F;

    // Works on a copy of the saved items, so the cases do not build on each other's damage.
    auto with = [&](auto change) {
        std::vector<Item> items = saved;
        change(items);
        return buildArchive(items);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int processes;
        std::vector<std::pair<What, std::string>> leftOut;
    };
    Bytes truncated = plain;
    // The block holds three bytes of data and one is left, so its stated size runs past the end of
    // the stream.
    truncated.resize(truncated.size() - 2); // inside the last block, proc1.ylk
    const Case cases[] = {
        {"model file damaged",
         with([](std::vector<Item>& items) {
             // Goes in second place, behind the project file, which stays the first item.
             items.insert(items.begin() + 1, Item{20, "model.mdl", {'b', 'a', 'd'}});
         }),
         3,
         {{What::Model, "model.mdl"}}},
        {"unknown record id after two processes",
         with([&](std::vector<Item>& items) { items[0].data = unknownAfterTwo; }),
         2,
         {{What::Records, "ProjectTAV.prj"}, {What::Object, "process 3 of the list"}}},
        {"end of record value wrong", with([&](std::vector<Item>& items) { items[0].data = badEndOfRecord; }), 3, {}},
        {"hostile item name",
         with([](std::vector<Item>& items) {
             items.push_back(Item{30, "../evil.ycl", {'e', 'v', 'i', 'l'}});
         }),
         3,
         {{What::Item, "../evil.ycl"}}},
        {"unknown item kind",
         with([](std::vector<Item>& items) {
             // A kind from outside the known set: the item has to be reported and its 5000 bytes
             // must not become a file.
             items.push_back(Item{99, "newer.bin", Bytes(5000, 7)});
         }),
         3,
         {{What::Item, "newer.bin"}}},
        {"item name taken twice",
         with([](std::vector<Item>& items) {
             // The second item of that name is reported. Taking it would put one byte in place of
             // the first process's tool path.
             items.push_back(Item{30, "proc0.ycl", {'x'}});
         }),
         3,
         {{What::Item, "proc0.ycl"}}},
        {"item truncated", truncated, 3, {{What::Item, "proc1.ylk"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The damaged archive and the work space share an otherwise empty folder, so a file that
        // escapes from the work space shows in the listing below.
        TempDir other;
        const std::string damaged = other.file("damaged.tpj");
        coretest::writeAll(damaged, c.bytes);
        const std::string ws = other.file("ws");
        fs::create_directories(ws);
        TAVFile opened;
        opened.SetTargetWorkSpaceName(ws, false);
        // Damage to single items does not fail the open: the result is 0, and the list of what was
        // left out tells the user what is missing.
        ASSERT_EQ(opened.OpeneTAVFile(damaged), 0);
        EXPECT_EQ(opened.GetTAVProject()->GetProcessNumber(), c.processes);
        EXPECT_EQ(leftOut(opened), c.leftOut);
        // The original job has no model, and the one planted model is damaged, so there is none in
        // any case.
        EXPECT_EQ(opened.GetModel(), nullptr);
        ASSERT_NE(opened.GetMilling(), nullptr);
        ASSERT_NE(opened.GetCoreSetting(), nullptr);
        // Nothing beside the work space, and nothing in it that the job does not own.
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(other.file("")))
            beside.push_back(entry.path().filename().string());
        std::sort(beside.begin(), beside.end());
        EXPECT_EQ(beside, (std::vector<std::string>{"damaged.tpj", "ws"}));
        EXPECT_FALSE(fs::exists(ws + "/newer.bin"));

        // Saved again, the job opens cleanly.
        const std::string resaved = other.file("resaved.tpj");
        // The save succeeds even where proc1.ylk was lost: a missing YLK file is left out, whereas
        // a missing tool path stops the save.
        ASSERT_EQ(opened.SaveTAVFile(resaved), 0);
        TempDir third;
        TAVFile again;
        again.SetTargetWorkSpaceName(third.file(""), false);
        ASSERT_EQ(again.OpeneTAVFile(resaved), 0);
        // The losses are not carried on: the new archive describes just what the job still has,
        // and opening it reports nothing.
        EXPECT_TRUE(again.GetOpenLeftOut().empty());
        EXPECT_EQ(again.GetTAVProject()->GetProcessNumber(), c.processes);
    }
}

TEST_F(Job, ProjectFileWhoseTopReferenceIsUnknownOpensWithANewEnvironment)
{
    // Found by mutating a saved archive: the first top reference is 99, which no record has.
    // Discarding what was read once freed the processes twice.
    TempDir other;
    TAVFile opened;
    opened.SetTargetWorkSpaceName(other.file(""), false);
    ASSERT_EQ(opened.OpeneTAVFile(std::string(CORE_JOB_TESTDATA) + "/top-reference-99.tpj"), 0);
    // The missing environment is the sole entry, and the job gets a new one in its place instead
    // of failing to open.
    EXPECT_EQ(leftOut(opened), (std::vector<std::pair<What, std::string>>{{What::Object, "milling environment"}}));
    ASSERT_NE(opened.GetMilling(), nullptr);
}

TEST_F(Job, ExtractionStopsAtItsBoundAndUnknownKindsAreNeverWritten)
{
    // 64 MiB of zeros as an item of a kind no version writes: a few hundred kilobytes packed.
    const std::string bomb = dir.file("bomb.tpj");
    {
        // The 1 asks zlib for its fastest level, which is still enough to shrink a run of zeros
        // far below 1 MiB.
        gzFile out = gzopen(bomb.c_str(), "wb1");
        const Bytes head = handArchive({}); // the header with no item, then ours
        Bytes table(head.begin(), head.end() - 4);
        coretest::appendInt(table, 1);
        // Kind, a size of 67108864 bytes, and a name length of 6 for "zeros" with its closing
        // zero.
        for (std::int32_t v : {99, 64 << 20, 6})
            coretest::appendInt(table, v);
        table.insert(table.end(), {'z', 'e', 'r', 'o', 's', 0});
        for (std::int32_t v : {99, 64 << 20})
            coretest::appendInt(table, v);
        gzwrite(out, table.data(), static_cast<unsigned>(table.size()));
        // Written as 64 pieces of 1 MiB, which add up to the stated size without holding all of it
        // in memory.
        const Bytes zeros(1 << 20, 0);
        for (int i = 0; i < 64; ++i)
            gzwrite(out, zeros.data(), static_cast<unsigned>(zeros.size()));
        gzclose(out);
    }
    EXPECT_LT(fs::file_size(bomb), 1u << 20);
    // Without a project file the open fails; the point is that nothing was written.
    EXPECT_NE(file.OpeneTAVFile(bomb), 0);
    // The list is filled even though the open fails, so the caller can still see what was skipped.
    EXPECT_EQ(leftOut(file), (std::vector<std::pair<What, std::string>>{{What::Item, "zeros"}}));
    EXPECT_FALSE(fs::exists(workSpace + "/zeros"));
    EXPECT_FALSE(fs::exists(workSpace + "/.opening"));

    // A job file larger than the bound is refused as a whole, and the job stays.
    coretest::writeAll(workSpace + "/proc0.ycl", Bytes(300000, 1));
    // The save packs the file as it lies in the work space. Its 300000 bytes are no tool path, but
    // the process still holds the one loaded in the set-up.
    ASSERT_EQ(file.SaveTAVFile(archive), 0);
    TempDir other;
    TAVFile bounded;
    bounded.SetTargetWorkSpaceName(other.file(""), false);
    bounded.SetExtractionLimit(200000);
    EXPECT_EQ(bounded.OpeneTAVFile(archive), TAVFile::kExtractionFailed);
    EXPECT_EQ(bounded.GetTAVProject()->GetProcessNumber(), 0);
    EXPECT_FALSE(fs::exists(other.file(".opening")));
    // 0 lifts the bound of 200000. The same object then opens the same archive, so the refusal
    // left no state behind that blocks a second try.
    bounded.SetExtractionLimit(0);
    EXPECT_EQ(bounded.OpeneTAVFile(archive), 0);
}

TEST_F(Job, SavingNeverFollowsALinkInTheWorkSpace)
{
    // A job with a model whose file in the work space is then replaced by a link.
    TAVTriSurface surface;
    surface.AddTriangle(TPMVec3D(0, 0, 0), TPMVec3D(10, 0, 0), TPMVec3D(0, 10, 0));
    surface.SettingBox();
    TAVTriModel triangle;
    triangle.AddTriSurface(surface);
    ASSERT_TRUE(triangle.WriteModel((workSpace + "/model.mdl").c_str()));
    ASSERT_EQ(file.OpenTavMdlFile(workSpace + "/model.mdl", true), 0);

    const std::string outside = dir.file("outside.txt");
    coretest::writeAll(outside, {'m', 'i', 'n', 'e'});
    // The project file's, the model's and a link file's names in the work space link to it.
    for (const char* name : {"ProjectTAV.prj", "model.mdl", "proc0.ylk"}) {
        // A link cannot be created under a name that is taken, so the old file goes first. For
        // ProjectTAV.prj there is none yet, and remove then simply does nothing.
        fs::remove(workSpace + "/" + name);
        fs::create_symlink(outside, workSpace + "/" + name);
    }
    // The model the job shows is no longer in the work space: no project is written without it.
    EXPECT_EQ(file.SaveTAVFile(archive), TAVFile::kWorkSpaceFileMissing);
    // A link under the model's name counts as a missing file, although reading through it would
    // have worked. Otherwise the outside file would have been packed as the model.
    EXPECT_EQ(file.SaveFault(), workSpace + "/model.mdl");
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(coretest::readAll(outside), (Bytes{'m', 'i', 'n', 'e'}));
    // With the model back, the save leaves the other links out.
    fs::remove(workSpace + "/model.mdl");
    ASSERT_TRUE(triangle.WriteModel((workSpace + "/model.mdl").c_str()));
    fs::remove(workSpace + "/ProjectTAV.prj");
    // The link is laid again, whatever the refused save left under this name, so that the
    // successful save meets it too.
    fs::create_symlink(outside, workSpace + "/ProjectTAV.prj");
    ASSERT_EQ(file.SaveTAVFile(archive), 0);
    EXPECT_EQ(coretest::readAll(outside), (Bytes{'m', 'i', 'n', 'e'}));
    for (const Item& item : parseArchive(gunzip(archive))) {
        SCOPED_TRACE(item.name);
        // The YLK link is dropped without stopping the save. The next check looks at the data of
        // each item, so the outside text may not travel under another name either.
        EXPECT_NE(item.name, "proc0.ylk");
        EXPECT_NE(item.data, (Bytes{'m', 'i', 'n', 'e'}));
    }
    TempDir other;
    TAVFile opened;
    opened.SetTargetWorkSpaceName(other.file(""), false);
    EXPECT_EQ(opened.OpeneTAVFile(archive), 0);
    // An item left out while saving is no loss while opening: the archive is complete in itself.
    EXPECT_TRUE(opened.GetOpenLeftOut().empty());
}

TEST_F(Job, TheProjectFileInTheWorkSpaceIsReplacedNeverWrittenThrough)
{
    // A hard link planted under the project file's name shares the user's file: opened and
    // emptied in place, the save wrote the job over it.
    const std::string outside = dir.file("outside.txt");
    coretest::writeAll(outside, {'m', 'i', 'n', 'e'});
    // A hard link is an ordinary regular file to a status query, so a check for links does not
    // catch it. What protects the other file is giving the name a new file instead of writing into
    // the existing one.
    fs::create_hard_link(outside, workSpace + "/ProjectTAV.prj");
    ASSERT_EQ(file.SaveTAVFile(archive), 0);
    EXPECT_EQ(coretest::readAll(outside), (Bytes{'m', 'i', 'n', 'e'}));
    std::vector<std::string> left;
    // Matches by the beginning of the name, so that a temporary file with something added to it is
    // caught as well.
    for (const auto& entry : fs::directory_iterator(workSpace))
        if (entry.path().filename().string().starts_with("ProjectTAV.prj"))
            left.push_back(entry.path().filename().string());
    // The message is evaluated just when the check fails, and then the list has a first element.
    EXPECT_TRUE(left.empty()) << left.front();
    TempDir other;
    TAVFile opened;
    opened.SetTargetWorkSpaceName(other.file(""), false);
    EXPECT_EQ(opened.OpeneTAVFile(archive), 0);
    EXPECT_EQ(opened.GetTAVProject()->GetProcessNumber(), 2);
}

TEST_F(Job, NumbersThatAreNoNumbersAreRefusedNamingTheItem)
{
    struct Case {
        const char* what;
        bool modelCorner; // else a scale ratio of the environment
        What item;
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"a corner of the archived model", true, What::Model, "model.mdl",
         "the model file is refused: triangle 2 has a corner at ("},
        {"a scale ratio", false, What::Object, "milling environment",
         "its scale ratio Y (inf) is no finite number; a new one is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A job of its own for each case, without processes, so the bad number is the one thing
        // that can be reported.
        TAVFile job;
        job.SetTargetWorkSpaceName(workSpace, true);
        TAVTriSurface surface;
        surface.AddTriangle(TPMVec3D(0, 0, 0), TPMVec3D(10, 0, 0), TPMVec3D(0, 10, 0));
        // The second triangle carries the bad value in the Y of its second corner; the report
        // counts from 1 and calls it triangle 2. In the other case the same corner is at 5 and the
        // model is good.
        surface.AddTriangle(TPMVec3D(0, 0, 0), TPMVec3D(10, c.modelCorner ? std::nan("") : 5.0, 0), TPMVec3D(0, 10, 0));
        surface.SettingBox();
        TAVTriModel model;
        model.AddTriSurface(surface);
        ASSERT_TRUE(model.WriteModel((workSpace + "/model.mdl").c_str()));
        ASSERT_EQ(job.OpenTavMdlFile(workSpace + "/model.mdl", true), 0);
        if (!c.modelCorner)
            job.GetMilling()->SetScaleRatio(1, std::numeric_limits<double>::infinity());
        // Neither bad number stops the steps up to and including the save, so it is the open that
        // has to find them.
        ASSERT_EQ(job.SaveTAVFile(archive), 0);

        TempDir other;
        TAVFile opened;
        opened.SetTargetWorkSpaceName(other.file(""), false);
        ASSERT_EQ(opened.OpeneTAVFile(archive), 0);
        ASSERT_EQ(opened.GetOpenLeftOut().size(), 1u);
        EXPECT_EQ(opened.GetOpenLeftOut()[0].what, c.item);
        EXPECT_EQ(opened.GetOpenLeftOut()[0].name, c.name);
        // Tests whether the reason starts with the expected text. The coordinates that follow the
        // bracket are left open.
        EXPECT_EQ(opened.GetOpenLeftOut()[0].reason.rfind(c.reason, 0), 0u) << opened.GetOpenLeftOut()[0].reason;
        EXPECT_EQ(opened.GetModel() == nullptr, c.modelCorner);
        // Index 1 is the Y ratio. 100 is expected both times: in the first case it was not
        // changed, in the second the infinite value went with the refused environment.
        EXPECT_EQ(opened.GetMilling()->GetScaleRatio(1), 100.0);
    }
}

TEST(TAVFileValues, WorkSpaceNamesAndAreas)
{
    TAVFile file;
    // Without a work space set, the name comes back as it was given.
    EXPECT_EQ(file.GetFullFileName("a.ycl"), "a.ycl");
    // Both kinds of separator end a folder, whatever the platform the test runs on.
    EXPECT_EQ(TAVFile::GetFileName("C:\\jobs\\a.ycl"), "a.ycl");
    EXPECT_EQ(TAVFile::GetFileName("/ws/b.ylk"), "b.ylk");
    EXPECT_EQ(file.SetFileState(4), 0);
    // The return value is the state before the call: 0 at first, then the 4 that was just set.
    EXPECT_EQ(file.SetFileState(5), 4);
    EXPECT_FALSE(file.IsChangeSupport());
    EXPECT_EQ(file.GetToleranceInVeiwScale(0.05), 0.05);
    file.SetViewScale(50.0f);
    // At a view scale of 50 the tolerance is halved, from 0.2 to 0.1; before a scale was set it
    // came back unchanged.
    EXPECT_DOUBLE_EQ(file.GetToleranceInVeiwScale(0.2), 0.1);
    // Four different widths show which side each one moves: 1 lowers X to -1, 2 raises X to 12, 3
    // raises Y to 13 and 4 lowers Y to -4. Z comes back as 0 at both ends, although the box is 5
    // high.
    const TPMBox2D range = TAVFile::GetSupportXYRange(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(10, 10, 5)), 1, 2, 3, 4);
    EXPECT_EQ(range.min, TPMVec3D(-1, -4, 0));
    EXPECT_EQ(range.max, TPMVec3D(12, 13, 0));
}

} // namespace

namespace {

TEST(TAVFileMachine, MachineNameComesFromTheInformationLibrary)
{
    TAVFile file;
    ASSERT_TRUE(file.CheckLoadDLL());
    std::int32_t ids[50] = {};
    // The first enabled machine of the built-in table, asked through the job's settings.
    using EnumFunction = std::int32_t (*)(std::int32_t, std::int32_t*);
    // The test loads the library itself to learn an id that exists, so it does not depend on a
    // fixed machine number.
    platform::DynamicLibrary library;
    ASSERT_TRUE(library.load("TAVext.dll"));
    // The lookup goes by name alone and cannot check the signature, so the function type has to
    // match the exported one exactly.
    const auto enumMachine = library.function<EnumFunction>("EnumMachine");
    ASSERT_NE(enumMachine, nullptr);
    // At least one machine must be listed, or ids[0] would still be its initial zero and the
    // lookup below would prove nothing.
    ASSERT_GT(enumMachine(50, ids), 0);
    file.GetCoreSetting()->SetMachineData(ids[0], -1, -1, -1, -1, 0);
    std::string name;
    EXPECT_TRUE(file.GetMachineName(name));
    EXPECT_FALSE(name.empty());
    // An id that the table does not contain: the lookup has to say so by returning false, even
    // though the same job found a name just before.
    file.GetCoreSetting()->SetMachineData(-12345, -1, -1, -1, -1, 0);
    EXPECT_FALSE(file.GetMachineName(name));
}

} // namespace
