// The IMS surface-model file: the layout of a one-patch job, arrays and strings, loop
// counters, placement of space points (not of trim curves), surfaces read back, byte-reversed
// files, files that cannot be written whole and damaged files.
#include "kernel/milling/ImsObject.h"

#include "kernel/milling/tests/ImsTestFiles.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/values/SpBox.h"
#include "platform/LittleEndian.h"
#include "platform/PrivateTempFolder.h"
#include "platform/ScratchFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace fs = std::filesystem;
using imstest::bytesOf;
using imstest::Held;
using imstest::hold;
using imstest::word;
using imstest::writeBytes;

namespace {

const int kType[2] = {0, 0};
const int kNavel[2][2] = {{0, 0}, {0, 0}};
const double kKnots[2] = {0, 1};

/// A bilinear patch whose first corner is (x, 2, 3).
Held<PmBezPatch> patch(double x = 1)
{
    const double points[12] = {x, 2, 3, x, 12, 3, x + 10, 2, 3, x + 10, 12, 3};
    return hold(new PmBezPatch(kType, kNavel, 2, 2, points, 1, 1, kKnots, kKnots));
}

Held<PmPolygonSurface> mesh(int triangles)
{
    const double box[6] = {0, 0, 0, 10, 10, 10};
    auto s = hold(new PmPolygonSurface(triangles, box));
    for (int t = 0; t < triangles; ++t) {
        const double xyz[9] = {double(t), 0, 0, t + 1.0, 0, 0, double(t), 1, 0.5};
        EXPECT_EQ(s->AddStlPolygonEx(xyz, nullptr), 0);
    }
    return s;
}

/// Begins a job as the export does: model 1 "MODEL", body 1 "BODY".
void beginJob(const fs::path& path, const double* matrix = nullptr)
{
    ASSERT_EQ(im_object__begin(path.c_str(), 2), 0);
    if (matrix != nullptr) {
        ASSERT_EQ(im_object__affine_matrix(matrix), 0);
    }
    ASSERT_EQ(im_object__export_model(1, "MODEL"), 0);
    ASSERT_EQ(im_object__export_body(1, "BODY"), 0);
}

int writeLoop(int number, const std::vector<PmGeom*>& surfaces)
{
    EXPECT_EQ(im_object__export_loop(number), 0);
    for (PmGeom* s : surfaces)
        EXPECT_EQ(im_object__export_loop_add_a_surface(s), 0);
    return im_object__export_loop_end_surface();
}

const imstest::Chunk* find(const std::vector<imstest::Chunk>& chunks, std::int32_t kind)
{
    for (const auto& c : chunks)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

struct SetDeleter {
    void operator()(IMSurfSet* s) const
    {
        for (int i = 0; i < s->surfaceCount; ++i)
            if (s->surfaces[i] != nullptr)
                s->surfaces[i]->unref();
        im_object__free_surf_set(s);
    }
};
using SurfSet = std::unique_ptr<IMSurfSet, SetDeleter>;

SurfSet importLoop(int body, int loop)
{
    return SurfSet(im_object__import_loop(body, loop));
}

/// Writes a one-patch job where the disk fills after the header: 0 when ending the file
/// reports the failure and takes the file with it.
int endOnAFullDisk(void* context)
{
    const auto& path = *static_cast<const fs::path*>(context);
    auto surface = patch();
    if (im_object__begin(path.c_str(), 2) != 0 || im_object__export_model(1, "MODEL") != 0 ||
        im_object__export_body(1, "BODY") != 0)
        return 10;
    // The records wait in the buffer; they fail when the file is ended.
    if (im_object__export_loop(0) != 0 || im_object__export_loop_add_a_surface(surface.get()) != 0 ||
        im_object__export_loop_end_surface() != 0)
        return 11;
    if (im_object__end() != -1)
        return 12;
    return fs::exists(path) ? 13 : 0;
}

} // namespace

TEST(ImsObject, OnePatchJobLayout)
{
    platform::PrivateTempFolder folder("ims");
    const fs::path path = folder.path() / "sur0001.ims";
    auto surface = patch();
    beginJob(path);
    ASSERT_EQ(writeLoop(0, {surface.get()}), 0);
    ASSERT_EQ(im_object__end(), 0);

    const auto b = bytesOf(path);
    ASSERT_GT(b.size(), 4096u);
    EXPECT_EQ((std::vector<std::uint8_t>(b.begin(), b.begin() + 4)),
              (std::vector<std::uint8_t>{0x66, 0x73, 0x6D, 0x69}));
    EXPECT_EQ(word(b, 8), 4);
    EXPECT_EQ(word(b, 12), 1);
    EXPECT_EQ(word(b, 16), 1);
    EXPECT_EQ(word(b, 20), 0);

    const auto chunks = imstest::walk(b);
    std::vector<std::int32_t> kinds;
    for (const auto& c : chunks) {
        kinds.push_back(c.kind);
        EXPECT_EQ(c.ownOffset, c.offset);
    }
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{2, 2, 2, 201, 103, 1, 3, 102, 3, 1, 1, 101}));
    // Knots of two values, 4 control points of 3 values.
    EXPECT_EQ(chunks[0].count, 2);
    EXPECT_EQ(chunks[2].count, 12);
    EXPECT_EQ(chunks[2].size, 16 + 8 * 12);
    const auto& patchRecord = chunks[3];
    EXPECT_EQ(patchRecord.size, 56);
    EXPECT_EQ(word(b, patchRecord.offset + 16), 2);
    EXPECT_EQ(imstest::half(b, patchRecord.offset + 24), 1);
    EXPECT_EQ(word(b, patchRecord.offset + 28), chunks[0].offset);
    EXPECT_EQ(word(b, patchRecord.offset + 36), chunks[2].offset);
    EXPECT_EQ(word(b, patchRecord.offset + 40), 0); // untrimmed
    std::vector<std::int16_t> tail;
    tail.reserve(6);
    for (int k = 0; k < 6; ++k)
        tail.push_back(imstest::half(b, patchRecord.offset + 44 + 2 * k));
    EXPECT_EQ(tail, (std::vector<std::int16_t>{3, 3, 255, 0, 128, 128}));
    // The loop record points at the patch; names are strings padded to 8.
    EXPECT_EQ(word(b, chunks[4].offset + 24), patchRecord.offset);
    EXPECT_EQ(chunks[6].count, 4);
    EXPECT_EQ(chunks[6].size, 24);
    EXPECT_EQ(std::string(b.begin() + chunks[8].offset + 16, b.begin() + chunks[8].offset + 24),
              std::string("MODEL\0\0\0", 8));
    EXPECT_EQ(chunks[8].size, 24);
    EXPECT_EQ(chunks[10].count, 0); // no working planes
    EXPECT_EQ(chunks[10].size, 16);

    // Directory: model, body, loop, patch; then the count.
    const auto size = static_cast<std::int64_t>(b.size());
    ASSERT_EQ(word(b, size - 4), 4);
    const std::int64_t dir = size - 4 - 32;
    const std::vector<std::pair<std::int64_t, std::int32_t>> expected = {
        {chunks[11].offset, 101}, {chunks[7].offset, 102}, {chunks[4].offset, 103}, {patchRecord.offset, 201}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(word(b, dir + 8 * static_cast<std::int64_t>(k)), expected[k].first);
        EXPECT_EQ(word(b, dir + 8 * static_cast<std::int64_t>(k) + 4), expected[k].second);
    }
}

TEST(ImsObject, TrianglesEmptyLoopsAndTwoSurfacesInALoop)
{
    platform::PrivateTempFolder folder("ims");
    const fs::path path = folder.path() / "sur.ims";
    auto triangles = mesh(3);
    auto first = patch(1);
    auto second = patch(5);
    beginJob(path);
    ASSERT_EQ(writeLoop(0, {triangles.get()}), 0);
    ASSERT_EQ(writeLoop(1, {}), 0);
    ASSERT_EQ(writeLoop(2, {first.get(), second.get()}), 0);
    ASSERT_EQ(im_object__end(), 0);

    const auto b = bytesOf(path);
    EXPECT_EQ(word(b, 16), 4); // entries: triangles, empty, two patches
    EXPECT_EQ(word(b, 20), 1);
    const auto chunks = imstest::walk(b);
    const imstest::Chunk* triangleRecord = find(chunks, 301);
    ASSERT_NE(triangleRecord, nullptr);
    EXPECT_EQ(word(b, triangleRecord->offset + 16), 3);
    // The int array of three offsets: 32 bytes, its fourth word 1.
    const imstest::Chunk& offsets = *(triangleRecord - 1);
    ASSERT_EQ(offsets.kind, 1);
    EXPECT_EQ(offsets.size, 32);
    EXPECT_EQ(word(b, offsets.offset + 28), 1);

    ASSERT_EQ(im_object__begin(path.c_str(), 1), 0);
    {
        SurfSet meshSet = importLoop(1, 0);
        ASSERT_TRUE(meshSet);
        ASSERT_EQ(meshSet->surfaceCount, 1);
        ASSERT_EQ(meshSet->surfaces[0]->isA(), kPmPolygonSurfaceId);
        EXPECT_EQ(static_cast<PmPolygonSurface*>(meshSet->surfaces[0])->NumberOfPolygon(), 3);

        SurfSet empty = importLoop(1, 1);
        ASSERT_TRUE(empty);
        ASSERT_EQ(empty->surfaceCount, 1);
        EXPECT_EQ(empty->surfaces[0], nullptr);

        SurfSet two = importLoop(1, 2);
        ASSERT_TRUE(two);
        ASSERT_EQ(two->surfaceCount, 2);
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(two->surfaces[i], nullptr);
            ASSERT_EQ(two->surfaces[i]->isA(), kPmBezPatchId);
            EXPECT_EQ(static_cast<PmBezPatch*>(two->surfaces[i])->bezierPatchData().getcvp()[0], i == 0 ? 1 : 5);
        }
        EXPECT_EQ(importLoop(1, 3), nullptr);
        EXPECT_EQ(importLoop(2, 0), nullptr);
    }
    static int delivered;
    delivered = 0;
    im_object__import_use_registration([](void* s) {
        ++delivered;
        static_cast<PmGeom*>(s)->unref();
    });
    im_object__import_loop_all();
    EXPECT_EQ(delivered, 3);
    im_object__import_use_registration(nullptr);
    EXPECT_EQ(im_object__end(), 0);
}

TEST(ImsObject, PlacementMovesSpacePointsButNotTrimCurves)
{
    platform::PrivateTempFolder folder("ims");
    const fs::path path = folder.path() / "sur.ims";
    const double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    auto trimmed = imstest::trimmedPatch(1, 2, 3);
    const double curvePoints[6] = {1, 2, 3, 4, 5, 6};
    auto curve = hold(new PmBezier(2, 1, kKnots, curvePoints, 0));
    auto point = hold(new PmPoint(SpCoord3(0, 0, 0)));
    beginJob(path, shift);
    ASSERT_EQ(writeLoop(0, {trimmed.get()}), 0);
    ASSERT_EQ(writeLoop(1, {curve.get()}), 0);
    EXPECT_EQ(writeLoop(2, {point.get()}), -1); // a kind the file cannot carry
    ASSERT_EQ(im_object__end(), 0);

    const auto b = bytesOf(path);
    const auto chunks = imstest::walk(b);
    const imstest::Chunk* patchRecord = find(chunks, 201);
    ASSERT_NE(patchRecord, nullptr);
    const std::int64_t points = word(b, patchRecord->offset + 36);
    EXPECT_EQ(imstest::real(b, points + 16), 11);
    EXPECT_EQ(imstest::real(b, points + 24), 2);
    EXPECT_EQ(imstest::real(b, points + 32), 3);
    // The trim curve (the first curve record) is written as it is.
    const imstest::Chunk* trimCurve = find(chunks, 204);
    ASSERT_NE(trimCurve, nullptr);
    EXPECT_EQ(imstest::real(b, word(b, trimCurve->offset + 28) + 16), 0.1);
    EXPECT_NE(find(chunks, 202), nullptr);
    EXPECT_NE(find(chunks, 203), nullptr);
    // The curve of loop 1 is a composite of one member.
    const imstest::Chunk* composite = find(chunks, 205);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(word(b, composite->offset + 16), 1);

    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        if (reversed)
            writeBytes(path, imstest::byteReversed(b));
        ASSERT_EQ(im_object__begin(path.c_str(), 1), 0);
        SurfSet surf = importLoop(1, 0);
        ASSERT_TRUE(surf);
        ASSERT_EQ(surf->surfaces[0]->isA(), kPmBezSurfId);
        auto* s = static_cast<PmBezSurf*>(surf->surfaces[0]);
        EXPECT_EQ(s->bezierPatchData().getcvp()[0], 11);
        EXPECT_EQ(s->umesh(), 3);
        ASSERT_EQ(s->GetNumberOfLoops(), 1);
        PmList* loops = s->getFace()->curveList();
        ASSERT_EQ(loops->top(), 1);
        auto* loop = static_cast<PmLoop*>(loops->item());
        EXPECT_EQ(loop->loopDirection(), 1);
        ASSERT_EQ(loop->curveList()->top(), 1);
        EXPECT_EQ(static_cast<PmBezier*>(loop->curveList()->item())->bezierData().getcvp()[0], 0.1);

        SurfSet curves = importLoop(1, 1);
        ASSERT_TRUE(curves);
        ASSERT_NE(curves->surfaces[0], nullptr);
        ASSERT_EQ(curves->surfaces[0]->isComposit(), 1);
        auto* c = static_cast<PmComposit*>(curves->surfaces[0]);
        ASSERT_EQ(c->memberCount(), 1);
        ASSERT_EQ(c->memberList()->top(), 1);
        EXPECT_EQ(static_cast<PmBezier*>(c->memberList()->item())->bezierData().getcvp()[0], 11);

        SurfSet refused = importLoop(1, 2);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->surfaces[0], nullptr);
        EXPECT_EQ(im_object__end(), 0);
    }
}

TEST(ImsObject, OpenFailures)
{
    platform::PrivateTempFolder folder("ims");
    const fs::path path = folder.path() / "sur.ims";
    EXPECT_EQ(im_object__begin(path.c_str(), 3), -1);
    EXPECT_EQ(im_object__begin((folder.path() / "none" / "x.ims").c_str(), 2), -1);
    EXPECT_EQ(im_object__begin(path.c_str(), 1), -1); // missing
    EXPECT_EQ(im_object__export_working_plane(1, "P", 0, nullptr), -1);

    auto surface = patch();
    beginJob(path);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(im_object__export_working_plane(1, "TOP", 7, identity), 0);
    ASSERT_EQ(writeLoop(0, {surface.get()}), 0);
    ASSERT_EQ(im_object__end(), 0);
    auto b = bytesOf(path);
    EXPECT_NE(find(imstest::walk(b), 104), nullptr);

    // A file begun again before it was ended is not left behind as if it were whole.
    const fs::path abandoned = folder.path() / "abandoned.ims";
    beginJob(abandoned);
    ASSERT_EQ(writeLoop(0, {surface.get()}), 0);
    ASSERT_EQ(im_object__begin(path.c_str(), 1), 0);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_EQ(im_object__end(), 0);

    fs::path full = folder.path() / "full.ims";
    EXPECT_EQ(platform::runWithFileSizeLimit(endOnAFullDisk, &full, 4096), 0);

    auto other = b;
    other[0] = 'x';
    writeBytes(path, other);
    EXPECT_EQ(im_object__begin(path.c_str(), 1), -2);
    auto unfinished = b;
    unfinished[12] = 0; // the completion marker of a version 4 file
    writeBytes(path, unfinished);
    EXPECT_EQ(im_object__begin(path.c_str(), 1), -3);
}

TEST(ImsObject, DamagedFilesEndCleanly)
{
    platform::PrivateTempFolder folder("ims");
    const fs::path path = folder.path() / "sur.ims";
    auto trimmed = imstest::trimmedPatch(1, 2, 3);
    auto triangles = mesh(2);
    const double curvePoints[6] = {1, 2, 3, 4, 5, 6};
    auto curve = hold(new PmBezier(2, 1, kKnots, curvePoints, 0));
    beginJob(path);
    ASSERT_EQ(writeLoop(0, {trimmed.get()}), 0);
    ASSERT_EQ(writeLoop(1, {triangles.get(), curve.get()}), 0);
    ASSERT_EQ(im_object__end(), 0);
    const auto good = bytesOf(path);

    // Body numbers below 1, written into every loop record, find their loops.
    for (const std::int32_t body : {0, -7, INT_MIN}) {
        SCOPED_TRACE(body);
        auto b = good;
        for (const imstest::Chunk& c : imstest::walk(good))
            if (c.kind == 103)
                platform::storeI32(b.data() + c.offset + 16, body);
        writeBytes(path, b);
        ASSERT_EQ(im_object__begin(path.c_str(), 1), 0);
        {
            SurfSet patchLoop = importLoop(body, 0);
            ASSERT_TRUE(patchLoop);
            EXPECT_EQ(patchLoop->surfaceCount, 1);
            EXPECT_NE(patchLoop->surfaces[0], nullptr);
            SurfSet meshLoop = importLoop(body, 1);
            ASSERT_TRUE(meshLoop);
            EXPECT_EQ(meshLoop->surfaceCount, 2);
            EXPECT_FALSE(importLoop(1, 0));
        }
        EXPECT_EQ(im_object__end(), 0);
    }

    im_object__import_use_registration([](void* s) { static_cast<PmGeom*>(s)->unref(); });
    std::mt19937 random(61);
    for (int round = 0; round < 300; ++round) {
        auto b = good;
        if (round % 3 == 0) {
            b.resize(std::uniform_int_distribution<std::size_t>(0, good.size() - 1)(random));
        } else {
            // Damage a few bytes past the header, the trailing count kept.
            for (int k = 0; k < 4; ++k)
                b[std::uniform_int_distribution<std::size_t>(4096, good.size() - 5)(random)] =
                    static_cast<std::uint8_t>(random());
        }
        writeBytes(path, b);
        if (im_object__begin(path.c_str(), 1) != 0)
            continue;
        im_object__import_loop_all();
        for (int loop = 0; loop < 2; ++loop)
            (void)importLoop(1, loop);
        EXPECT_EQ(im_object__end(), 0);
    }
    im_object__import_use_registration(nullptr);
}

namespace {

/// The most that any double of the damage fixture holds: every corner, knot and curve point
/// lies in [0, kFixtureReach].
constexpr double kFixtureReach = 13.0;

/// Reads every loop of the file at path as the import does; each surface handed out must lie
/// in what the file's arrays hold. Returns how many surfaces were read.
int importAllWithin(const fs::path& path)
{
    if (im_object__begin(path.c_str(), 1) != 0)
        return 0;
    static int surfaces;
    surfaces = 0;
    im_object__import_use_registration([](void* s) {
        auto* geometry = static_cast<PmGeom*>(s);
        SpBox box;
        if (geometry->getBoundary(box) == 0) {
            for (int k = 0; k < 6; ++k)
                EXPECT_TRUE(box[k] >= -1e-9 && box[k] <= kFixtureReach) << "type " << geometry->isA();
        }
        ++surfaces;
        geometry->unref();
    });
    im_object__import_loop_all();
    for (int loop = 0; loop < 3; ++loop)
        (void)importLoop(1, loop);
    im_object__import_use_registration(nullptr);
    EXPECT_EQ(im_object__end(), 0);
    return surfaces;
}

} // namespace

// Structure-aware damage: every word of every chunk head, record and offset list, and of the
// directory, is set to the limits of its type, to 0 and its neighbours, and, where it holds an
// offset, to the chunk itself, to a chunk of another kind and past the file. Each file is read
// or refused; nothing read reaches past the arrays it names.
TEST(ImsObject, EveryWordChangedReadsOrIsRefused)
{
    platform::PrivateTempFolder folder("ims");
    const fs::path path = folder.path() / "sur.ims";
    const fs::path bad = folder.path() / "bad.ims";
    auto trimmed = imstest::trimmedPatch(1, 2, 3);
    auto triangles = mesh(2);
    const double curvePoints[6] = {1, 2, 3, 4, 5, 6};
    auto curve = hold(new PmBezier(2, 1, kKnots, curvePoints, 0));
    auto plain = patch(1);
    beginJob(path);
    ASSERT_EQ(writeLoop(0, {trimmed.get()}), 0);
    ASSERT_EQ(writeLoop(1, {triangles.get(), curve.get()}), 0);
    ASSERT_EQ(writeLoop(2, {plain.get()}), 0);
    ASSERT_EQ(im_object__end(), 0);
    const auto good = bytesOf(path);
    ASSERT_EQ(importAllWithin(path), 4);

    const std::vector<imstest::Chunk> chunks = imstest::walk(good);
    std::set<std::int32_t> offsets;
    for (const auto& c : chunks)
        offsets.insert(static_cast<std::int32_t>(c.offset));
    const auto size = static_cast<std::int64_t>(good.size());
    const std::int32_t fileSize = static_cast<std::int32_t>(size);

    int variants = 0;
    auto tryWith = [&](std::int64_t at, std::int32_t value) {
        if (word(good, at) == value)
            return;
        SCOPED_TRACE(testing::Message() << "word at " << at << " = " << value);
        auto b = good;
        platform::storeI32(b.data() + at, value);
        writeBytes(bad, b);
        (void)importAllWithin(bad);
        ++variants;
    };
    auto damageWord = [&](std::int64_t at, std::int32_t kind) {
        const std::int32_t was = word(good, at);
        if (offsets.contains(was)) {
            for (const auto& other : chunks)
                if (other.kind != kind && other.offset != was) {
                    tryWith(at, static_cast<std::int32_t>(other.offset));
                    break;
                }
            tryWith(at, was + 4);
            tryWith(at, fileSize - 8);
            tryWith(at, fileSize);
        }
        for (std::int32_t value : {INT_MAX, INT_MIN, -1, 0, 1, was + 1, was - 1, 0x7FFF7FFF, -0x7FFF8000})
            tryWith(at, value);
    };
    for (const imstest::Chunk& c : chunks) {
        SCOPED_TRACE(testing::Message() << "chunk " << c.kind << " at " << c.offset);
        for (int k = 0; k < 4; ++k)
            damageWord(c.offset + 4 * k, c.kind);
        if (c.kind == 2 || c.kind == 3)
            continue; // coordinates and text: no structure
        for (std::int64_t at = c.offset + 16; at + 4 <= c.offset + c.size; at += 4) {
            damageWord(at, c.kind);
            // A record's field naming its own chunk.
            tryWith(at, static_cast<std::int32_t>(c.offset));
        }
        if (HasFatalFailure())
            return;
    }
    for (std::int64_t at = size - 4 - 8 * word(good, size - 4); at < size; at += 4)
        damageWord(at, 0);
    EXPECT_GT(variants, 500);
}

// A patch record whose point counts multiply past 64 bits: 2^30 x 2^30 points of 16 x 1
// patches wrap to none at all, and its knots name an array long enough for 16 spans. The
// patch is refused, not built from an empty array.
TEST(ImsObject, PatchCountsWhoseProductWrapsAreRefused)
{
    platform::PrivateTempFolder folder("ims");
    const fs::path path = folder.path() / "sur.ims";
    double points[27];
    for (int i = 0; i < 27; ++i)
        points[i] = i % 3 == 2 ? 0.0 : i / 3;
    auto surface = hold(new PmBezPatch(kType, kNavel, 3, 3, points, 1, 1, kKnots, kKnots));
    beginJob(path);
    ASSERT_EQ(writeLoop(0, {surface.get()}), 0);
    ASSERT_EQ(im_object__end(), 0);
    auto b = bytesOf(path);
    const auto chunks = imstest::walk(b);
    const imstest::Chunk* record = find(chunks, 201);
    ASSERT_NE(record, nullptr);
    const std::int64_t at = record->offset;
    platform::storeI32(b.data() + at + 16, 1 << 30);
    platform::storeI32(b.data() + at + 20, 1 << 30);
    platform::storeU16(b.data() + at + 24, 16);
    platform::storeU16(b.data() + at + 26, 1);
    platform::storeI32(b.data() + at + 28, word(b, at + 36)); // u knots: the 27 point values
    writeBytes(path, b);
    ASSERT_EQ(im_object__begin(path.c_str(), 1), 0);
    {
        SurfSet set = importLoop(1, 0);
        ASSERT_TRUE(set);
        ASSERT_EQ(set->surfaceCount, 1);
        EXPECT_EQ(set->surfaces[0], nullptr);
    }
    EXPECT_EQ(im_object__end(), 0);
}
