// The object root, the object file and its identity table: reference counting, chunk checks,
// the record loop with its skip rule, identities and the gzip file itself. The milling
// information stands for a class that a room above the object file adds to its factory.
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/model/MapFile.h"
#include "kernel/model/PmObject.h"
#include "kernel/model/PrFactory.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/model/SfModel.h"
#include "kernel/numeric/KernelNotes.h"

#include "platform/ByteWriter.h"
#include "platform/PrivateTempFolder.h"
#include "platform/ScratchFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// An object that counts its deletions and writes one chunk {7, 8, number, 0}.
struct Probe : PmObject {
    static inline int deleted = 0;
    explicit Probe(int n = 0) : number(n) { }
    ~Probe() override { ++deleted; }
    int isA() const override { return 7; }
    int savePart(PrFile* file) override
    {
        const std::int32_t payload[2] = {number, 0};
        return failSave ? 0 : file->writeChunk(7, 8, payload);
    }
    int number;
    bool failSave = false;
};

std::vector<std::uint8_t> ints(const std::vector<std::int32_t>& values)
{
    platform::ByteWriter w;
    for (std::int32_t v : values)
        w.i32(v);
    return w.take();
}

TEST(PmObject, DeletesItselfOnTheUnrefThatFindsNoHolderLeft)
{
    Probe::deleted = 0;
    (new Probe)->unref(); // never referenced: the first unref deletes it
    EXPECT_EQ(Probe::deleted, 1);

    auto* p = new Probe;
    EXPECT_EQ(p->ref(), p);
    p->ref();
    p->unref();
    EXPECT_EQ(Probe::deleted, 1);
    EXPECT_EQ(p->refCount(), 1);
    p->unref();
    EXPECT_EQ(Probe::deleted, 2);
}

TEST(PmObject, DefaultsReportAClassWithoutItsOwnPersistence)
{
    struct Bare : PmObject { };
    Bare bare;
    testing::internal::CaptureStdout();
    EXPECT_EQ(bare.savePart(nullptr), 0);
    EXPECT_EQ(bare.loadPart(nullptr), 0);
    EXPECT_EQ(bare.duplicate(), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("savePart が定義されていません。"), std::string::npos) << out;
    EXPECT_NE(out.find("loadPart が定義されていません。"), std::string::npos);
    EXPECT_NE(out.find("duplicate が定義されていません。"), std::string::npos);
    EXPECT_EQ(bare.isA(), 1);
    EXPECT_EQ(bare.registerLoad(), 1);
}

TEST(PmObject, LoadCheckReportsAndSkipsAWrongChunk)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        int length; // -1: the id form
        int result;
        const char* message;
        int positionAfter;
    };
    std::vector<std::uint8_t> wrongId = ints({33, 8, 1, 2, 99});
    const Case cases[] = {
        {"id and length match", ints({31, 8, 1, 2}), 8, 1, "", 8},
        {"other id", wrongId, 8, 0, "ERROR : ID (31:33) : LEN (8:8)\n", 16},
        {"other length", ints({31, 4, 1}), 8, 0, "ERROR : ID (31:31) : LEN (8:4)\n", 12},
        {"id form gives the length", ints({31, 12}), -1, 12, "", 8},
        {"id form, other id", wrongId, -1, -1, "ERROR : ID (31:33)\n", 16},
        {"end of file", ints({31}), 8, -1, "ERROR : FileEnd ID (31) POS (0)\n", 4},
        {"end of file, id form", {}, -1, -1, "ERROR : FileEnd ID (31) POS (0)\n", 0},
        {"length past the end stops there", ints({33, 400}), 8, 0, "ERROR : ID (31:33) : LEN (8:400)\n", 8},
        {"negative length skips nothing", ints({33, -16, 5}), -1, -1, "ERROR : ID (31:33)\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrFile file(c.stream);
        Probe probe;
        testing::internal::CaptureStdout();
        const int result = c.length < 0 ? probe.loadCheck(&file, 31) : probe.loadCheck(&file, 31, c.length);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(file.tell(), c.positionAfter);
    }
}

TEST(PrHash, ResolveMakesEachIdentityOnceAndRefusesAnotherClass)
{
    PrHash table(PrHash::kDocumentBuckets);
    EXPECT_EQ(table.resolve(0, KQMillingInfo::kTypeId), nullptr);
    EXPECT_EQ(table.count(), 0);

    PmObject* a = table.resolve(0x00C00010, KQMillingInfo::kTypeId);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->isA(), KQMillingInfo::kTypeId);
    EXPECT_EQ(table.resolve(0x00C00010, KQMillingInfo::kTypeId), a);
    // The table holds the object while loading: a holder that takes and drops the only
    // other reference (an entity whose record comes twice) does not delete it.
    EXPECT_EQ(a->refCount(), 1);
    a->ref();
    a->unref();
    EXPECT_EQ(table.resolve(0x00C00010, KQMillingInfo::kTypeId), a);
    EXPECT_EQ(a->isA(), KQMillingInfo::kTypeId);

    // First met as a list, then asked for as an entity list: none, with a note.
    (void)kernelNotes().take();
    testing::internal::CaptureStdout();
    EXPECT_EQ(table.resolve(0x00C00010, 113), nullptr);
    EXPECT_EQ(table.checkId(0x00C00010, 113), -1);
    EXPECT_EQ(table.checkId(0x00C00010, KQMillingInfo::kTypeId), 1);
    EXPECT_EQ(table.checkId(0x00C00020, 113), 1);
    EXPECT_EQ(table.checkId(0, 113), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::vector<std::string> notes = kernelNotes().take();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("PrHash::resolve"), std::string::npos);

    // A class the factory does not make: none, with the factory's message at every resolve.
    testing::internal::CaptureStdout();
    EXPECT_EQ(table.resolve(0x00C00030, 1361), nullptr);
    EXPECT_EQ(table.resolve(0x00C00030, 1361), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR : PrPtr::newObject id=1361\nERROR : PrPtr::newObject id=1361\n");
    EXPECT_EQ(table.checkId(0x00C00030, 4), -2);
    table.releaseUnreferenced();
}

TEST(PrHash, IdentitiesOfAnyFormResolveToOneObjectEach)
{
    // Our own counted identities, a far counted one met before the near ones made room for it,
    // identities off the step, and ones that collide in the low bits.
    std::vector<std::uint32_t> identities = {0x00C00000u + 16u * 5000u, 0x00C00001u, 0xFFFFFFF0u, 0x12345678u,
                                             0x00BFFFFFu + 1u};
    for (std::uint32_t k = 1; k <= 6000; ++k)
        identities.push_back(0x00C00000u + 16u * k);
    for (std::uint32_t k = 1; k <= 500; ++k)
        identities.push_back(0x40000000u + k * 0x10000u);
    PrHash table(PrHash::kDocumentBuckets);
    std::vector<PmObject*> first;
    first.reserve(identities.size());
    for (std::uint32_t id : identities)
        first.push_back(table.resolve(id, KQMillingInfo::kTypeId));
    EXPECT_EQ(table.count(), static_cast<int>(identities.size()) - 1); // 5000 came twice
    for (std::size_t i = 0; i < identities.size(); ++i) {
        ASSERT_NE(first[i], nullptr) << i;
        EXPECT_EQ(table.resolve(identities[i], KQMillingInfo::kTypeId), first[i]) << i;
    }
    EXPECT_EQ(first[0], first[5 + 4999]);
    table.releaseUnreferenced();
}

TEST(PrHash, RegistrationGivesSmallDistinctIdentitiesSpreadOverTheBuckets)
{
    PrHash table(PrHash::kDocumentBuckets);
    std::vector<Probe> probes(3000);
    for (Probe& p : probes)
        table.registerObject(&p);
    table.registerObject(&probes[0]);
    table.registerObject(nullptr);
    EXPECT_EQ(table.count(), 3000);
    EXPECT_EQ(table.identityOf(&probes[0]), 0x00C00010u);
    EXPECT_EQ(table.identityOf(&probes[2999]), 0x00C00000u + 16u * 3000u);
    EXPECT_EQ(table.identityOf(nullptr), 0u);
    Probe stranger;
    EXPECT_EQ(table.identityOf(&stranger), 0u);
}

TEST(PrHash, SaveWritesEachRecordOnceAndReportsEveryFailure)
{
    PrHash table(PrHash::kDocumentBuckets);
    Probe first(1), failing(2), third(3);
    failing.failSave = true;
    for (Probe* p : {&first, &failing, &third})
        table.registerObject(p);

    platform::PrivateTempFolder folder("kqsave");
    const std::string path = (folder.path() / "probe.kq").string();
    PrFile file(path.c_str());
    ASSERT_EQ(file.open(false), 1);
    EXPECT_EQ(table.saveObject(&file, &first), 1);
    const int afterFirst = file.tell();
    EXPECT_EQ(table.saveObject(&file, &first), 1); // already written: nothing more
    EXPECT_EQ(file.tell(), afterFirst);
    EXPECT_EQ(afterFirst, 24);
    Probe stranger;
    EXPECT_EQ(table.saveObject(&file, &stranger), 0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(table.saveAll(&file), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR PrHash::saveAll C00020 : 7\n");
    EXPECT_EQ(table.saveAll(&file), 1); // nothing pending any more
    EXPECT_EQ(file.close(), 1);

    // The stream, inflated: record 1, the failed record's head, record 3.
    PrFile back(path.c_str());
    ASSERT_EQ(back.open(true), 1);
    std::vector<std::int32_t> words;
    for (std::int32_t v; back.readInt(v);)
        words.push_back(v);
    const std::vector<std::int32_t> expected = {7, 0x00C00010, 7, 8, 1, 0, 7, 0x00C00020, 7, 0x00C00030, 7, 8, 3, 0};
    EXPECT_EQ(words, expected);
}

TEST(PrHash, RecordLoopSkipsRecordsItCannotMakeAndStopsAtAFailedLoad)
{
    const std::int32_t info = KQMillingInfo::kTypeId;
    // A display record (1361) with two chunks, a record of no chunk of its own (1361 again,
    // ended by the next record head), then two milling roots (six margins, seven numbers).
    std::vector<std::int32_t> words = {
        1361, 0x00C00010, 1002, 8, 0, 0, 1361, 4, 0, //
        1361, 0x00C00020, 1002, 0,                   //
    };
    for (std::int32_t identity : {0x00C00030, 0x00C00040}) {
        words.insert(words.end(), {info, identity, info, KQMillingInfo::kChunkLength});
        words.insert(words.end(), KQMillingInfo::kChunkLength / 4, 0);
    }
    const std::vector<std::uint8_t> stream = ints(words);
    PrHash table(PrHash::kDocumentBuckets);
    PrFile file(stream);
    testing::internal::CaptureStdout();
    EXPECT_EQ(table.loadRecords(&file), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR : PrPtr::newObject id=1361\nERROR : PrPtr::newObject id=1361\n");
    EXPECT_EQ(file.left(), 0);
    EXPECT_EQ(table.checkId(0x00C00040, info), 1);
    table.releaseUnreferenced();

    // A record whose object fails to read its chunks ends the reading.
    const std::vector<std::uint8_t> broken = ints({info, 0x00C00030, 1, 0, info, 0x00C00040, info, 0});
    PrHash second(PrHash::kDocumentBuckets);
    PrFile brokenFile(broken);
    testing::internal::CaptureStdout();
    EXPECT_EQ(second.loadRecords(&brokenFile), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR : ID (6001:1) : LEN (76:0)\n");
    EXPECT_EQ(brokenFile.tell(), 16);
    second.releaseUnreferenced();
}

TEST(PrHash, ARecordReadTwiceReleasesOnlyWhatItHeld)
{
    // A model record twice, naming another entity list the second time: the second read lets
    // go of the first list, which the table still hands out.
    const std::vector<std::uint8_t> stream = ints({
        101, 0x00C00020, 101, 24, 0x00C00030, 0, 0, 0, 0, 0, //
        101, 0x00C00020, 101, 24, 0x00C00040, 0, 0, 0, 0, 0, //
    });
    PrHash table(PrHash::kDocumentBuckets);
    PmObject::hash_entity = &table;
    table.ref();
    PrFile file(stream);
    EXPECT_EQ(table.loadRecords(&file), 2);
    PmObject* first = table.resolve(0x00C00030, 113);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->refCount(), 1); // the table's hold only
    auto* model = static_cast<SfModel*>(table.resolve(0x00C00020, 101));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->modelList(), table.resolve(0x00C00040, 113));
    table.releaseUnreferenced();
    PmObject::hash_entity = nullptr;
}

TEST(PrHash, SkipRuleStopsAtItsOwnChunkOrTheNextRecordHead)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        int result;
        int positionAfter;
    };
    const Case cases[] = {
        {"own chunk last", ints({1002, 4, 0, 1361, 0, 4, 0x00C00010}), 1, 20},
        {"next record head", ints({1002, 0, 4, 0x00C00010}), 1, 8},
        {"end of file", ints({1002, 0, 5}), 0, 12},
        {"length past the end", ints({1002, 1000, 1}), 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrFile file(c.stream);
        EXPECT_EQ(PrHash::skipRecord(&file, 1361), c.result);
        EXPECT_EQ(file.tell(), c.positionAfter);
    }
}

TEST(PrHash, AddSetObjectAndResolveInto)
{
    PrHash table(PrHash::kDocumentBuckets);
    auto* root = static_cast<KQMillingInfo*>(PrFactory::make(6001)->ref());
    table.add(0x00C00100, KQMillingInfo::kTypeId, root);
    EXPECT_EQ(table.resolve(0x00C00100, KQMillingInfo::kTypeId), root);
    EXPECT_EQ(table.setObject(0, 4, root), 0);
    PmObject* other = PrFactory::make(6001)->ref();
    EXPECT_EQ(table.setObject(0x00C00100, KQMillingInfo::kTypeId, other), 1);
    EXPECT_EQ(table.resolve(0x00C00100, KQMillingInfo::kTypeId), other);
    EXPECT_EQ(table.count(), 1);

    PmObject* slot = root->ref();
    table.resolveInto(slot, 0x00C00100, KQMillingInfo::kTypeId);
    EXPECT_EQ(slot, other);
    EXPECT_EQ(root->refCount(), 1);
    EXPECT_EQ(other->refCount(), 3); // the test's, the slot's and the table's since setObject
    table.resolveInto(slot, 0, KQMillingInfo::kTypeId);
    EXPECT_EQ(slot, nullptr);
    table.releaseUnreferenced();
    EXPECT_EQ(other->refCount(), 1);
    root->unref();
    other->unref();
}

TEST(PrHash, ReleaseUnreferencedDeletesOnlyOrphansTheFactoryMade)
{
    PrHash table(PrHash::kDocumentBuckets);
    PmObject* orphan = table.resolve(0x00C00010, KQMillingInfo::kTypeId);
    PmObject* held = table.resolve(0x00C00020, KQMillingInfo::kTypeId)->ref();
    Probe::deleted = 0;
    Probe given;
    table.add(0x00C00030, 7, &given);
    ASSERT_NE(orphan, nullptr);
    table.releaseUnreferenced(); // the orphan goes (the sanitizer build sees a leak otherwise)
    EXPECT_EQ(held->refCount(), 1);
    held->unref();
    EXPECT_EQ(Probe::deleted, 0); // what the caller gave is the caller's
}

TEST(PrFile, WritesAGzipStreamUnderItsNameOnlyWhenClosed)
{
    platform::PrivateTempFolder folder("kqfile");
    const std::string path = (folder.path() / "doc.kq").string();
    PrFile file(path.c_str());
    EXPECT_EQ(file.tell(), -1);
    EXPECT_EQ(file.writeInt(1), 0);
    EXPECT_EQ(file.close(), 1);
    ASSERT_EQ(file.open(false), 1);
    EXPECT_EQ(file.open(false), 0); // already open: stays open
    EXPECT_EQ(file.isWriting(), 1);
    const std::uint8_t magic[4] = {'D', '0', 'Q', 'K'};
    EXPECT_EQ(file.write(4, magic), 4);
    EXPECT_EQ(file.write(0, nullptr), 1);
    EXPECT_EQ(file.writeDouble(2.5), 8);
    std::vector<std::uint8_t> filler(300000, 0x5A); // more than one buffer's worth
    EXPECT_EQ(file.writeChunk(9, static_cast<int>(filler.size()), filler.data()), 1);
    EXPECT_EQ(file.tell(), 12 + 8 + 300000);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(file.close(), 1);
    ASSERT_TRUE(std::filesystem::exists(path));

    // The file is gzip: its first bytes are the gzip magic, and zlib inflates it.
    std::ifstream raw(path, std::ios::binary);
    EXPECT_EQ(raw.get(), 0x1F);
    EXPECT_EQ(raw.get(), 0x8B);

    PrFile back(path.c_str());
    EXPECT_EQ(back.readMagic(), 0x4B513044);
    ASSERT_EQ(back.open(true), 1);
    EXPECT_EQ(back.left(), 12 + 8 + 300000);
    EXPECT_EQ(back.seek(4, 0), 1);
    double d = 0;
    EXPECT_TRUE(back.readDouble(d));
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(back.seek(-8, 1), 1);
    EXPECT_EQ(back.tell(), 4);
    EXPECT_EQ(back.seek(-5, 1), 0);
    EXPECT_EQ(back.seek(400000, 0), 0);
    EXPECT_EQ(back.tell(), 4);
    EXPECT_EQ(back.readPartVersion(), 300000); // bytes 16..19: the chunk's length
    EXPECT_EQ(back.tell(), 4);
    std::uint8_t tail[8];
    EXPECT_EQ(back.seek(-4, 0), 0);
    back.seek(12 + 8 + 299996, 0);
    EXPECT_EQ(back.read(8, tail), 4);
    EXPECT_EQ(back.read(8, tail), 0);
}

TEST(PrFile, AFailedOpenLeavesStatusZeroAndNothingBehind)
{
    platform::PrivateTempFolder folder("kqfail");
    const std::string missing = (folder.path() / "none.kq").string();
    PrFile reader(missing.c_str());
    EXPECT_EQ(reader.open(true), 0);
    EXPECT_EQ(reader.status(), 0);
    EXPECT_EQ(reader.readMagic(), 0);

    const std::string noFolder = (folder.path() / "no" / "doc.kq").string();
    PrFile writer(noFolder.c_str());
    EXPECT_EQ(writer.open(false), 0);
    EXPECT_EQ(writer.writeInt(1), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              0);
}

// Saves 1 MB of incompressible bytes over the file at `path` on a disk that is full after a few
// kilobytes: the save must fail and leave the previous file as it was.
int saveOnAFullDisk(void* path)
{
    PrFile file(static_cast<const std::string*>(path)->c_str());
    if (file.open(false) != 1)
        return 10;
    std::vector<std::uint8_t> noise(1 << 20);
    std::uint32_t x = 12345;
    for (std::uint8_t& b : noise)
        b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    file.write(static_cast<int>(noise.size()), noise.data());
    return file.close() == 0 && file.status() == 0 ? 0 : 11;
}

TEST(PrFile, ASaveThatRunsOutOfDiskLeavesThePreviousFile)
{
    platform::PrivateTempFolder folder("kqfull");
    const std::string path = (folder.path() / "doc.kq").string();
    {
        PrFile before(path.c_str());
        ASSERT_EQ(before.open(false), 1);
        before.writeInt(0x4B513044);
        ASSERT_EQ(before.close(), 1);
    }
    std::string target = path;
    EXPECT_EQ(platform::runWithFileSizeLimit(saveOnAFullDisk, &target, 16384), 0) << "the failed write went unnoticed";
    PrFile after(path.c_str());
    EXPECT_EQ(after.readMagic(), 0x4B513044);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);
}

TEST(PrFile, ASaveNamedAtADeviceLeavesItInPlace)
{
    // A link to the null device stands for the device itself, which an unprivileged test cannot
    // make: the save follows the name to what it is. The rename replaced the node by a file.
    platform::PrivateTempFolder folder("kqdevice");
    const std::filesystem::path device = folder.path() / "null";
    std::filesystem::create_symlink("/dev/null", device);
    PrFile file(device.c_str());
    EXPECT_EQ(file.open(false), 0);
    file.writeInt(0x4B513044);
    (void)file.close();
    EXPECT_TRUE(std::filesystem::is_character_file(device));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);
}

TEST(PrFile, ASaveUnwoundByAnExceptionLeavesThePreviousFile)
{
    platform::PrivateTempFolder folder("kqthrow");
    const std::string path = (folder.path() / "doc.kq").string();
    const auto saveAndThrow = [&](std::int32_t first) {
        PrFile file(path.c_str());
        ASSERT_EQ(file.open(false), 1);
        file.writeInt(first);
        throw std::runtime_error("save cut short");
    };
    EXPECT_THROW(saveAndThrow(1), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a cut save came into place";
    {
        PrFile before(path.c_str());
        ASSERT_EQ(before.open(false), 1);
        before.writeInt(0x4B513044);
    } // closed by its end alone: the save stands
    EXPECT_THROW(saveAndThrow(2), std::runtime_error);
    PrFile after(path.c_str());
    EXPECT_EQ(after.readMagic(), 0x4B513044);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
              1);
}

TEST(MapFile, BlocksMoveAndAreNeverShared)
{
    static_assert(!std::is_copy_constructible_v<MapFile>);
    static_assert(!std::is_copy_assignable_v<MapFile>);
    Probe::deleted = 0;
    MapFile a;
    ASSERT_EQ(a.mapMemory(64), 0);
    a.setOwned(new Probe);
    char* block = a.mapPointer();
    MapFile b(std::move(a));
    EXPECT_EQ(a.mapPointer(), nullptr); // NOLINT(bugprone-use-after-move): the moved-from state is under test
    EXPECT_EQ(b.mapPointer(), block);
    EXPECT_EQ(b.size(), 64u);
    MapFile c;
    c = std::move(b);
    EXPECT_EQ(c.mapPointer(), block);
    EXPECT_EQ(Probe::deleted, 0);
    EXPECT_EQ(c.unmap(), 0);
    EXPECT_EQ(c.mapPointer(), nullptr);
    EXPECT_EQ(Probe::deleted, 1);
}

TEST(PrFactory, MakesTheMillingRootAndNothingForUnknownIds)
{
    for (int id : {1, 80, 81, 82, 1211, 1361, 6201, 6202, 6206, 0, -1}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(PrFactory::makes(id));
        EXPECT_EQ(PrFactory::make(id), nullptr);
    }
    PmObject* info = PrFactory::make(6001);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->isA(), 6001);
    info->unref();
}

} // namespace
