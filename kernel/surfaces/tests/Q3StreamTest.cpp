// The geometry stream file: header handling, record layout, reading back into a document and
// damaged files.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrRootNode.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/model/SfPicture.h"
#include "kernel/model/tests/ConicTestKit.h"
#include "kernel/model/SfCompCurveSet.h"
#include "kernel/model/PmComposit.h"
#include "kernel/surfaces/PmContour.h"
#include "kernel/surfaces/Q3Stream.h"
#include "platform/LittleEndian.h"
#include "platform/ScratchFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kqtest::held;

// Each test gets its own scratch directory and a fresh document root. Tests write a stream into
// the directory, patch its bytes through bytes() and put() where needed, and read it back into
// root through readAll().
class Q3StreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name both go into the directory name, so tests running side
        // by side in several processes do not overwrite or delete each other's files.
        dir = fs::temp_directory_path() / ("q3stream-" + std::to_string(platform::currentProcessId()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        root = held(new PrRootNode());
        root->checkRootModel();
    }
    void TearDown() override
    {
        root->unref();
        fs::remove_all(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    // A file that cannot be opened yields an empty vector, not an error, so callers check the size
    // before they index into the result.
    static std::vector<std::uint8_t> bytes(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void put(const std::string& p, const std::vector<std::uint8_t>& b)
    {
        // Truncation matters when a damaged copy is shorter than the file it replaces: without it
        // the old tail would stay and the size would not change.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Reads until the stream reports its end. readEntity returns null both for a record that gives
    // no entity and at the end; only kind -2 ends the loop, other nulls are skipped.
    std::vector<SfEntity*> readAll(const std::string& p, int& lastKind)
    {
        Q3GeomStream in(p.c_str(), 0);
        EXPECT_EQ(in.status(), 0);
        std::vector<SfEntity*> out;
        for (;;) {
            // Cleared before the call so that the check for -2 sees what this call reported and
            // not a value the caller passed in.
            lastKind = 0;
            SfEntity* e = in.readEntity(root, &lastKind);
            if (e == nullptr) {
                if (lastKind == -2)
                    break;
                continue;
            }
            out.push_back(e);
        }
        return out;
    }

    fs::path dir;
    PrRootNode* root = nullptr;
};

TEST_F(Q3StreamTest, HeaderOfANewStreamAndItsClosing)
{
    const std::string p = path("empty.q3");
    {
        // Mode 1 opens for writing and mode 0, used further down, for reading. The inner scope
        // ends the stream's life, so the bytes are examined only after it has let go of the file.
        Q3GeomStream out(p.c_str(), 1);
        ASSERT_EQ(out.status(), 0);
    }
    // Destroyed without close: the header still says it is being written.
    auto b = bytes(p);
    // The header is 8 leading bytes plus the 256 bytes that the word at offset 8 states: 8 + 256 =
    // 264. Records start at that offset, which the other tests rely on.
    ASSERT_EQ(b.size(), 264u);
    // The string built here stops at the first zero byte, so it proves only the magic and its
    // terminator; the loop below checks that the bytes up to offset 7 are zero too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Q3+");
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(b[static_cast<std::size_t>(i)], 0);
    EXPECT_EQ(platform::loadI32(b.data() + 8), 256);
    // The word at offset 16 is the being-written mark: 1 until close() and 0 afterwards. A reader
    // that finds it set reports status 1, as checked two lines down.
    EXPECT_EQ(platform::loadI32(b.data() + 8 + 8), 1);
    EXPECT_EQ(platform::loadI32(b.data() + 8 + 16), 100);
    EXPECT_EQ(Q3GeomStream(p.c_str(), 0).status(), 1);
    {
        Q3GeomStream out(p.c_str(), 1);
        out.close();
        // Closing twice must do no harm: the size stays 264 and the mark stays 0.
        out.close();
    }
    b = bytes(p);
    ASSERT_EQ(b.size(), 264u);
    EXPECT_EQ(platform::loadI32(b.data() + 8 + 8), 0);
    EXPECT_EQ(Q3GeomStream(p.c_str(), 0).status(), 0);

    // Another fifth byte passes; a short file, a wrong magic, a missing file do not.
    b[4] = 'x';
    put(p, b);
    EXPECT_EQ(Q3GeomStream(p.c_str(), 0).status(), 0);
    b[2] = '-';
    put(p, b);
    EXPECT_EQ(Q3GeomStream(p.c_str(), 0).status(), -3);
    // One byte less than a header. The wrong magic is still in place, yet the status is -2 and not
    // -3, so the length is judged before the magic.
    b.resize(263);
    put(p, b);
    Q3GeomStream shortFile(p.c_str(), 0);
    EXPECT_EQ(shortFile.status(), -2);
    int length = 0, kind = 0;
    // A stream that failed to open can still be asked for a record head; it answers 0.
    EXPECT_EQ(shortFile.readHead(&length, &kind), 0);
    EXPECT_EQ(Q3GeomStream(path("none.q3").c_str(), 0).status(), -4);
    // The parent directory "no" does not exist, so the file cannot be created. Failure to open for
    // writing is -1, while a missing file opened for reading is -4.
    EXPECT_EQ(Q3GeomStream((dir / "no" / "such.q3").string().c_str(), 1).status(), -1);
}

TEST_F(Q3StreamTest, LineRecordLayout)
{
    const std::string p = path("line.q3");
    SfEntity* e = held(root->getModel()->newEntity());
    e->geometry(new PmLine(SpCoord3(1, 2, 3), SpCoord3(4, 5, 6)));
    e->lineColor(3);
    // The record keeps one byte of the layer number: 258 & 0xFF = 2, which is what the byte at
    // offset 2 of the attributes is compared with.
    e->layerNo(2 + 256);
    e->penNo(4);
    {
        Q3GeomStream out(p.c_str(), 1);
        EXPECT_EQ(out.writeEntity(e, 9), 1);
        out.close();
    }
    const auto b = bytes(p);
    // A line record takes 72 bytes: 8 for the head (length, then kind), 16 for the attributes and
    // 6 doubles of 8 bytes for the two end points.
    ASSERT_EQ(b.size(), 264u + 72u);
    const std::uint8_t* r = b.data() + 264;
    EXPECT_EQ(platform::loadI32(r), 72);
    EXPECT_EQ(platform::loadI32(r + 4), 202);
    EXPECT_EQ(r[8 + 0], 3);
    EXPECT_EQ(r[8 + 2], 2);
    EXPECT_EQ(r[8 + 3], 4);
    // The second argument of writeEntity ends up in attribute byte 8.
    EXPECT_EQ(r[8 + 8], 9);
    EXPECT_EQ(platform::loadDouble(r + 8 + 16), 1.0);
    // The sixth coordinate starts 8 + 16 + 40 = 64 bytes into the record and fills its last 8
    // bytes, so this also shows that no padding lies between the coordinates.
    EXPECT_EQ(platform::loadDouble(r + 8 + 16 + 40), 6.0);
    e->unref();
}

TEST_F(Q3StreamTest, EveryCurveKindReadsBack)
{
    const double knots[3] = {0, 1, 2};
    // Two segments of three control points each. The joint (2, 0, 0) is stored twice, as the last
    // point of the first segment and the first of the second, which makes 3 * 3 * 2 = 18 numbers.
    const double points[3 * 3 * 2] = {0, 0, 0, 1, 1, 0, 2, 0, 0, 2, 0, 0, 3, -1, 0, 4, 0, 1};
    PmGeom* geometries[] = {
        new PmPoint(SpCoord3(1, 2, 3)),
        new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 1, 1)),
        new PmCircle(SpCoord3(1, 0, 0), 2.0, SpCoord3(0, 0, 1)),
        new PmArc(SpCoord3(0, 1, 0), 3.0, SpCoord3(0, 0, 1), 0.5, 2.0),
        new PmEllipse(SpCoord3(0, 0, 1), 5.0, 2.0, 0.3, SpCoord3(0, 0, 1)),
        new PmEllArc(SpCoord3(0, 0, 1), 5.0, 2.0, 0.3, SpCoord3(0, 0, 1), 0.25, 1.5),
        new PmBezier(3, 2, knots, points, 0),
    };
    // Each entity is released right after it is written. The extra reference keeps its geometry
    // alive until the comparison with what was read back.
    for (PmGeom* g : geometries)
        g->ref();
    const std::string p = path("kinds.q3");
    {
        Q3GeomStream out(p.c_str(), 1);
        for (PmGeom* g : geometries) {
            SfEntity* e = held(root->getModel()->newEntity());
            e->geometry(g);
            e->lineStyle(2);
            out.writeEntity(e, 0);
            e->unref();
        }
        out.close();
    }
    int kind = 0;
    const auto read = readAll(p, kind);
    EXPECT_EQ(kind, -2);
    ASSERT_EQ(read.size(), std::size(geometries));
    for (std::size_t i = 0; i < read.size(); ++i) {
        PmGeom* back = read[i]->geometry();
        ASSERT_NE(back, nullptr);
        // Records are compared by index, so this depends on the reader giving entities back in the
        // order they were written. The type is checked first, then the numbers through flatRecord.
        EXPECT_EQ(back->isA(), geometries[i]->isA()) << i;
        EXPECT_EQ(kqtest::flatRecord(back), kqtest::flatRecord(geometries[i])) << i;
        EXPECT_EQ(read[i]->lineStyle(), 2);
        EXPECT_GT(read[i]->entityNo(), 0);
    }
    for (PmGeom* g : geometries)
        g->unref();
}

TEST_F(Q3StreamTest, CompositesWriteTheirMembersAndDamagedRecordsFailCleanly)
{
    const std::string p = path("members.q3");
    auto* comp = held(new PmComposit());
    comp->setMemberList(new PmList());
    comp->addMember(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    comp->addMember(new PmPoint(SpCoord3(5, 5, 5)));
    {
        Q3GeomStream out(p.c_str(), 1);
        // Here a bare geometry is written, with no entity around it.
        EXPECT_EQ(out.writeGeometry(comp), 1);
        out.close();
    }
    const auto good = bytes(p);
    // Only the members appear in the file: 72 bytes for the line and 8 + 16 + 24 = 48 for the
    // point. The composite itself leaves no record, and kind 201 is found in the second head.
    ASSERT_EQ(good.size(), 264u + 72u + 48u);
    EXPECT_EQ(platform::loadI32(good.data() + 264 + 72 + 4), 201);
    comp->unref();

    // Each damage: where, the word written there, and whether the first record still reads.
    const struct {
        // Byte offset in the whole file. Both offsets used, 264 and 264 + 72 = 336, are the length
        // words of the two records.
        std::size_t at;
        std::int32_t value;
        // The line comes first, so damage to its record leaves nothing to read, while damage to
        // the point's record still leaves one entity.
        int entitiesBefore;
    } damage[] = {
        {264, 1 << 30, 0},    // length beyond the end of the file
        {264, -5, 0},         // negative length
        {264, 4, 0},          // length below the record head
        {264, 8 + 16 + 8, 0}, // line record too short for its kind
        {264 + 72, 1000, 1},  // second record runs past the end
    };
    for (const auto& d : damage) {
        // Every case starts from the undamaged bytes, so the damages do not add up.
        auto b = good;
        platform::storeI32(b.data() + d.at, d.value);
        put(p, b);
        int kind = 0;
        const auto read = readAll(p, kind);
        EXPECT_EQ(kind, -2);
        EXPECT_EQ(static_cast<int>(read.size()), d.entitiesBefore) << d.at << " " << d.value;
    }
    // A Bezier record whose counts promise more than it holds.
    auto b = good;
    b.resize(264);
    // Length 32 covers the head (8), zeroed attributes (16) and two count words (8), with kind
    // 207. The length agrees with the file, so only the counts are at odds with the data.
    const std::uint8_t bez[] = {32, 0, 0, 0, 207, 0, 0, 0};
    b.insert(b.end(), bez, bez + 8);
    b.insert(b.end(), 16, 0);
    // The first count has all bits set: -1 when taken as signed, 4294967295 as unsigned. No entity
    // may come out of the record under either reading.
    const std::uint8_t counts[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    b.insert(b.end(), counts, counts + 8);
    put(p, b);
    int kind = 0;
    EXPECT_TRUE(readAll(p, kind).empty());
    EXPECT_EQ(kind, -2);
}

TEST_F(Q3StreamTest, MachiningContourReadsBackWithItsCurveSet)
{
    SpMat44 unit;
    auto* contour = new PmCompCurveContourQ3(unit, unit);
    // The middle member runs backwards: reading normalises the chain.
    contour->addMember(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    // Taken as a path the chain is (0,0), (10,0), (10,5), (0,5), but this line is given from
    // (10,5) to (10,0), against the direction of its neighbours.
    contour->addMember(new PmLine(SpCoord3(10, 5, 0), SpCoord3(10, 0, 0)));
    contour->addMember(new PmLine(SpCoord3(10, 5, 0), SpCoord3(0, 5, 0)));
    SfEntity* e = held(root->getModel()->newEntity());
    e->geometry(contour);
    const std::string p = path("contour.q3");
    {
        Q3GeomStream out(p.c_str(), 1);
        out.writeEntity(e, 0);
        out.close();
    }
    e->unref();
    auto b = bytes(p);
    // The machining attributes as another writer leaves them in the contour's record.
    std::uint8_t* record = b.data() + 264 + 8 + 16;
    // This byte switches on the building of a curve set while reading. The values stored next are
    // spread over that set.
    record[14] = 1;
    const double values[4] = {120.0, -2.0, 4.0, -6.0};
    for (int i = 0; i < 4; ++i)
        platform::storeDouble(record + 352 + 8 * i, values[i]);
    put(p, b);
    std::vector<int> kinds;
    // The walk moves on by each record's own length and so lands on the next head only if the
    // lengths add up. The contour's record, kind 301, comes first and is followed by one line
    // record per member.
    for (std::size_t at = 264; at + 8 <= b.size(); at += static_cast<std::size_t>(platform::loadI32(b.data() + at)))
        kinds.push_back(platform::loadI32(b.data() + at + 4));
    EXPECT_EQ(kinds, (std::vector<int>{301, 202, 202, 202}));

    int kind = 0;
    const auto read = readAll(p, kind);
    // Four records give a single entity: the three line records are taken up as members of the
    // contour and do not become entities of their own.
    ASSERT_EQ(read.size(), 1u);
    auto* back = dynamic_cast<PmCompCurveContourQ3*>(read[0]->geometry());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->memberCount(), 3);
    // The list works through a cursor counted from 0: current(1) selects the middle member, whose
    // start is now (10, 0, 0), the end it was written with.
    back->memberList()->current(1);
    kqtest::expectNear(static_cast<PmGeom*>(back->memberList()->item())->startP(), SpCoord3(10, 0, 0));
    // The flag was 1 in the file but reads 0 here, because the curve set has taken over its
    // meaning.
    EXPECT_EQ(back->attributeByte2(), 0);
    ASSERT_NE(read[0]->getAux(), nullptr);
    auto* set = dynamic_cast<SfCompCurveSet*>(read[0]->getAux()->searchItem(kSfCompCurveSetId));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->elementCount(), 3);
    // The set holds the stored value less 90 degrees: 120 - 90 = 30. The next test fits the same
    // rule with 45 - 90 = -45.
    EXPECT_EQ(set->elements()[2].sectionAngle, 30.0);
    EXPECT_EQ(set->elements()[2].sectionSpec, 2);
    EXPECT_EQ(set->contourZ(), -2.0);
    EXPECT_EQ(set->rangeTop(), 4.0);
    EXPECT_EQ(set->rangeBottom(), -6.0);
    // A second attach finds the set already there.
    Q3GeomStream again(p.c_str(), 0);
    // The same pointer must come back, which shows that attaching again neither replaces nor
    // duplicates the set on the entity.
    EXPECT_EQ(again.attachCurveSet(root, read[0]->entityNo()), set);
}

TEST_F(Q3StreamTest, MachiningAttributesWrittenByTheKernelReadBack)
{
    SpMat44 unit;
    auto* contour = new PmCompCurveContourQ3(unit, unit);
    contour->addMember(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)));
    contour->addMember(new PmLine(SpCoord3(10, 0, 0), SpCoord3(10, 5, 0)));
    contour->addMember(new PmLine(SpCoord3(10, 5, 0), SpCoord3(0, 0, 0)));
    contour->attributeByte1(3);
    contour->attributeByte2(1);
    // Four different values, so a swap between fields would show. All can be held exactly in
    // binary, which permits the exact comparison after reading.
    const double values[4] = {45.0, -1.5, 2.25, -7.0};
    contour->attributeValue1(values[0]);
    contour->attributeValue2(values[1]);
    contour->attributeValue3(values[2]);
    contour->attributeValue4(values[3]);
    SfEntity* e = held(root->getModel()->newEntity());
    e->geometry(contour);
    const std::string p = path("attributes.q3");
    {
        Q3GeomStream out(p.c_str(), 1);
        out.writeEntity(e, 0);
        out.close();
    }
    e->unref();
    int kind = 0;
    const auto read = readAll(p, kind);
    ASSERT_EQ(read.size(), 1u);
    auto* back = dynamic_cast<PmCompCurveContourQ3*>(read[0]->geometry());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->attributeByte1(), 3);
    EXPECT_EQ((std::vector<double>{back->attributeValue1(), back->attributeValue2(), back->attributeValue3(),
                                   back->attributeValue4()}),
              std::vector<double>(values, values + 4));
    // The section flag is taken over by the contour's curve set: every member gets the angle.
    EXPECT_EQ(back->attributeByte2(), 0);
    ASSERT_NE(read[0]->getAux(), nullptr);
    auto* set = dynamic_cast<SfCompCurveSet*>(read[0]->getAux()->searchItem(kSfCompCurveSetId));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->elementCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(set->elements()[i].sectionAngle, -45.0);
    EXPECT_EQ(set->contourZ(), -1.5);
}

TEST_F(Q3StreamTest, PictureAttributesGoIntoTheNextRecord)
{
    SfEntity* e = held(root->getModel()->newEntity());
    e->geometry(new PmPoint(SpCoord3(1, 1, 1)));
    e->lineColor(6);
    e->lineStyle(2);
    e->layerNo(300);
    e->penNo(9);
    e->fillColor(4);
    e->fillStyle(3);
    auto* picture = held(new SfPicture(e));
    picture->select(1);
    Q3GeomStream out(path("picture.q3").c_str(), 1);
    // Nothing is read from the file here: the attributes are looked at in the stream's own block.
    EXPECT_EQ(out.takePictureAttributes(picture), 1);
    // Layer 300 is cut to its low byte, 300 & 0xFF = 44. Byte 3, where writeEntity puts the pen
    // number, stays 0 although the entity has pen 9. The last byte is 1 after select(1).
    const std::uint8_t want[9] = {6, 2, 300 & 0xFF, 0, 4, 3, 0, 0, 1};
    EXPECT_EQ(std::vector<std::uint8_t>(out.attributeBlock(), out.attributeBlock() + 9),
              std::vector<std::uint8_t>(want, want + 9));
    picture->unref();
    e->unref();
}

} // namespace
