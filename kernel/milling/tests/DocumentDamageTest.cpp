// Structure-aware damage of a whole milling document: the object file is parsed into its records
// and chunks, and one word at a time is changed: every stored identity to name the record that
// holds it, the record that refers to that one, a record of another class, nothing and no record;
// every other word (counts, lengths, indices, the halves of coordinates) to the limits of its
// type. Each damaged document either opens or is refused; it never crashes or hangs, and what
// opens can be drawn, measured and saved.
#include "kernel/milling/KQLayerInfo.h"
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkbay.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/numeric/KernelNotes.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/PmPolyline.h"
#include "kernel/surfaces/tests/TrimLoops.h"
#include "kernel/values/SpBox.h"
#include "platform/LittleEndian.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> inflate(const std::string& path)
{
    PrFile in(path.c_str());
    EXPECT_EQ(in.open(true), 1);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.left()));
    in.read(static_cast<int>(bytes.size()), bytes.data());
    return bytes;
}

void deflate(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    PrFile out(path.c_str());
    ASSERT_EQ(out.open(false), 1);
    ASSERT_EQ(out.write(static_cast<int>(bytes.size()), bytes.data()), static_cast<int>(bytes.size()));
    ASSERT_EQ(out.close(), 1);
}

std::int32_t wordAt(const std::vector<std::uint8_t>& s, std::size_t at)
{
    return platform::loadI32(s.data() + at);
}

/// A word of a chunk's payload: its offset in the stream and its place in the chunk.
struct Word {
    std::size_t at;
    std::size_t index;
};

/// A record of the stream: its type, identity, and the offsets of its chunks' length words and
/// payload words.
struct Record {
    std::int32_t type = 0, identity = 0;
    std::vector<std::size_t> lengths;
    std::vector<Word> payload;
};

/// The records after the header: a record is its head and its chunks, up to and with the chunk
/// that carries the record's own type id, or up to the next record's head.
std::vector<Record> parse(const std::vector<std::uint8_t>& s)
{
    std::vector<Record> records;
    std::size_t at = static_cast<std::size_t>(wordAt(s, 4));
    while (at + 8 <= s.size()) {
        Record r;
        r.type = wordAt(s, at);
        r.identity = wordAt(s, at + 4);
        at += 8;
        for (;;) {
            if (at + 8 > s.size())
                return records;
            const std::int32_t id = wordAt(s, at);
            auto length = static_cast<std::size_t>(static_cast<std::uint32_t>(wordAt(s, at + 4)));
            if (id == KQProject::kTypeId)
                length += 4; // a project's length word counts 4 bytes less than follow it
            if (length > s.size() - at - 8)
                break; // the next record's head (a record of a class that adds no chunk of its own)
            r.lengths.push_back(at + 4);
            at += 8;
            for (std::size_t w = 0; w + 4 <= length; w += 4)
                r.payload.push_back({at + w, w / 4});
            at += length;
            if (id == r.type)
                break;
        }
        records.push_back(r);
    }
    return records;
}

/// A document of every kind of geometry a user's file holds, with layers, a work piece and a
/// project.
void buildDocument(const std::string& path)
{
    KQWorkbay bay;
    bay.NewDocument();
    KQLayerInfo* layers = bay.GetLayerInfo();
    const int body = layers->NewLayer("dxf_body");
    layers->NewLayer(7);
    layers->SetCurrentLayerIndex(body);
    bay.AddEntity(new PmLine(SpCoord3(0, 0, 0), SpCoord3(10, 0, 0)), 0, body);
    bay.AddEntity(new PmPoint(SpCoord3(1, 2, 3)), 0, 7);
    auto* composite = new PmComposit();
    composite->addMember(new PmLine(SpCoord3(0, 0, 0), SpCoord3(0, 5, 0)));
    composite->addMember(new PmLine(SpCoord3(0, 5, 0), SpCoord3(5, 5, 0)));
    bay.AddEntity(composite, 0, body);
    const double vertices[9] = {0, 0, 0, 3, 0, 0, 3, 4, 0};
    bay.AddEntity(new PmPolyline(3, vertices), 0, body);
    const double box[6] = {0, 0, 0, 1, 1, 0};
    auto* mesh = new PmPolygonSurface(2, box);
    const double a[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0}, b[9] = {0, 0, 0, 1, 1, 0, 0, 1, 0};
    mesh->AddStlPolygonEx(a, nullptr);
    mesh->AddStlPolygonEx(b, nullptr);
    bay.AddEntity(mesh, 0, body);
    bay.AddEntity(new PmBezSurf(kqtest::flatPatch(10.0), kqtest::ringFace(0.25, 0.75)), 0, body);
    const double size[3] = {50, 40, 30}, position[3] = {0, 0, 0};
    KQMillingInfo* milling = bay.GetMillingRoot();
    const int piece = milling->NewWorkPiece("stock", size, position);
    milling->SetCurrentWorkPiecId(piece);
    const int project = bay.NewProject("job", piece, true);
    ASSERT_GT(project, 0);
    const int process = milling->NewProfile(1, "rough", project);
    ASSERT_GT(process, 0);
    PmList area;
    area.appendLast(new PmLine(SpCoord3(0, 0, 0), SpCoord3(5, 0, 0)));
    milling->GetProject(project)->GetProfile(process)->CopyMillingArea(&area);
    ASSERT_EQ(milling->GetProject(project)->SetNoteString("clamped on the left"), 0);
    ASSERT_EQ(bay.SaveDocument(path.c_str(), 0, nullptr), 0);
}

/// Opens the document and, when it opens, uses all of it.
void openAndUse(const std::string& path, const std::string& again)
{
    KQWorkbay bay;
    if (bay.OpenDocument(path.c_str()) != 0)
        return;
    SfModel* model = bay.GetModelRoot();
    if (model != nullptr) {
        for (SfEntity* entity : pmListItems<SfEntity>(model->modelList())) {
            PmGeom* g = entity->geometry();
            if (g == nullptr)
                continue;
            SpBox bounds;
            (void)g->getBoundary(bounds);
            (void)g->length();
            if (PmGeom* drawn = g->drawingGeom()) {
                drawn->ref();
                drawn->unref();
            }
        }
    }
    (void)bay.SaveDocument(again.c_str(), 0, nullptr);
}

// One reference changed: a project's extension or process list, or a process's milling area,
// names the list that holds the project or process. The ring of references would outlive the
// document; the document is refused as damaged instead.
TEST(DocumentDamage, ListsHoldingTheirOwnerAreRefused)
{
    platform::PrivateTempFolder folder("damage");
    const std::string path = (folder.path() / "doc.tvm").string();
    const std::string bad = (folder.path() / "bad.tvm").string();
    buildDocument(path);
    const std::vector<std::uint8_t> stream = inflate(path);
    const std::vector<Record> records = parse(stream);
    std::map<std::int32_t, std::int32_t> holder; // identity -> the list record that holds it
    std::set<std::int32_t> lists;
    for (const Record& r : records) {
        if (r.type != PmList::kTypeId)
            continue;
        lists.insert(r.identity);
        for (const Word& w : r.payload)
            if (w.index % 2 == 1)
                holder.emplace(wordAt(stream, w.at), r.identity);
    }
    int rings = 0;
    for (const Record& r : records) {
        if (r.type != KQProject::kTypeId && r.type != KQProfile::kTypeId)
            continue;
        const auto list = holder.find(r.identity);
        ASSERT_NE(list, holder.end());
        for (const Word& w : r.payload) {
            if (!lists.contains(wordAt(stream, w.at)))
                continue;
            SCOPED_TRACE(testing::Message() << "record " << r.type << ", word " << w.index);
            std::vector<std::uint8_t> damaged = stream;
            platform::storeI32(damaged.data() + w.at, list->second);
            deflate(bad, damaged);
            testing::internal::CaptureStdout();
            {
                KQWorkbay bay;
                EXPECT_NE(bay.OpenDocument(bad.c_str()), 0);
            }
            (void)testing::internal::GetCapturedStdout();
            EXPECT_FALSE(kernelNotes().take().empty());
            ++rings;
        }
    }
    EXPECT_EQ(rings, 3); // the project's two lists, the process's milling area
}

// The records are shared out over a few parts, each its own test, so that each part stays well
// within a test's time under the sanitizers.
constexpr int kDamageParts = 3;

class EveryWordChanged : public testing::TestWithParam<int> { };

TEST_P(EveryWordChanged, OpensOrIsRefused)
{
    const int part = GetParam();
    platform::PrivateTempFolder folder("damage");
    const std::string path = (folder.path() / "doc.tvm").string();
    const std::string bad = (folder.path() / "bad.tvm").string();
    const std::string again = (folder.path() / "again.tvm").string();
    buildDocument(path);
    const std::vector<std::uint8_t> stream = inflate(path);
    const std::vector<Record> records = parse(stream);
    ASSERT_GT(records.size(), 20u);

    std::set<std::int32_t> identities;
    std::map<std::int32_t, std::int32_t> referrer; // identity -> a record that names it
    for (const Record& r : records)
        identities.insert(r.identity);
    for (const Record& r : records)
        for (const Word& w : r.payload)
            if (identities.contains(wordAt(stream, w.at)))
                referrer.emplace(wordAt(stream, w.at), r.identity);
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

    int variants = 0;
    auto tryWith = [&](std::size_t at, std::int32_t value) {
        if (wordAt(stream, at) == value)
            return;
        SCOPED_TRACE(testing::Message() << "word at " << at << " = " << value);
        std::vector<std::uint8_t> damaged = stream;
        platform::storeI32(damaged.data() + at, value);
        deflate(bad, damaged);
        testing::internal::CaptureStdout();
        openAndUse(bad, again);
        (void)testing::internal::GetCapturedStdout();
        (void)kernelNotes().take();
        ++variants;
    };
    for (std::size_t k = static_cast<std::size_t>(part); k < records.size(); k += kDamageParts) {
        const Record& r = records[k];
        SCOPED_TRACE(testing::Message() << "record " << r.type << " " << r.identity);
        const auto parent = referrer.find(r.identity);
        for (const auto& [at, index] : r.payload) {
            const std::int32_t word = wordAt(stream, at);
            if (identities.contains(word)) {
                // A reference: to itself, to its ancestor, to a record of another class, to none.
                tryWith(at, r.identity);
                if (parent != referrer.end())
                    tryWith(at, parent->second);
                for (const Record& other : records)
                    if (other.type != r.type && other.identity != word) {
                        tryWith(at, other.identity);
                        break;
                    }
                tryWith(at, 0);
                tryWith(at, word + 16);
            } else if (index < 12 || index % 4 == 1) {
                // Counts, kinds and indices lead a chunk; further on every other double's high
                // half (a coordinate made huge, negative huge or not a number).
                for (std::int32_t value : {kMax, kMin, -1, word == 0 ? 1 : 0})
                    tryWith(at, value);
            }
        }
        for (std::size_t at : r.lengths)
            for (std::int32_t value : {kMax, -1, wordAt(stream, at) + 4, wordAt(stream, at) - 4})
                tryWith(at, value);
        if (HasFatalFailure())
            return;
    }
    RecordProperty("variants", variants);
    EXPECT_GT(variants, 300);
}

INSTANTIATE_TEST_SUITE_P(DocumentDamage, EveryWordChanged, testing::Range(0, kDamageParts));

} // namespace
