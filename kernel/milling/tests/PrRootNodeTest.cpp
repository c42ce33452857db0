// The kernel document file: header, preview, version and kind checks, damaged and cut files,
// and a whole document (mesh, entities with layers and colours, views, work coordinates, status
// texts) saved, loaded and saved again to the same bytes.
#include "kernel/model/PrRootNode.h"

#include "kernel/milling/KQMillingInfo.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfGroup.h"
#include "kernel/model/SfModel.h"
#include "kernel/model/SfView.h"
#include "kernel/model/SfWorkC.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/tests/TrimLoops.h"
#include "platform/LittleEndian.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

struct Root {
    Root() : r(new PrRootNode()) { r->ref(); }
    ~Root() { r->unref(); }
    PrRootNode* operator->() const { return r; }
    PrRootNode* r;
};

class DocumentFile : public testing::Test {
protected:
    std::string path(const char* name) const { return (folder.path() / name).string(); }

    /// The inflated stream of a file.
    static std::vector<std::uint8_t> inflate(const std::string& p)
    {
        PrFile in(p.c_str());
        EXPECT_EQ(in.open(true), 1);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.left()));
        in.read(static_cast<int>(bytes.size()), bytes.data());
        return bytes;
    }
    /// Writes a stream as a gzip file.
    static void deflate(const std::string& p, const std::vector<std::uint8_t>& bytes)
    {
        PrFile out(p.c_str());
        ASSERT_EQ(out.open(false), 1);
        ASSERT_EQ(out.write(static_cast<int>(bytes.size()), bytes.data()), static_cast<int>(bytes.size()));
        ASSERT_EQ(out.close(), 1);
    }
    static std::int32_t word(const std::vector<std::uint8_t>& s, std::size_t at)
    {
        return platform::loadI32(s.data() + at);
    }

    std::string newDocument(const char* name, int previewLength = 0, const void* preview = nullptr)
    {
        Root root;
        root->checkRoot();
        std::string p = path(name);
        EXPECT_EQ(root->saveToFile(p.c_str(), previewLength, preview), 1);
        return p;
    }

    void TearDown() override { PrRootNode::versionCheckMode(1); }

    platform::PrivateTempFolder folder{"kqdoc"};
};

TEST_F(DocumentFile, NewDocumentHeaderAndRootRecord)
{
    const auto s = inflate(newDocument("new.kq"));
    ASSERT_GE(s.size(), 256u + 48);
    EXPECT_EQ(s[0], 'D');
    EXPECT_EQ(s[1], '0');
    EXPECT_EQ(s[2], 'Q');
    EXPECT_EQ(s[3], 'K');
    const std::int32_t rootId = word(s, 12);
    const std::int32_t expected[10] = {0x4B513044, 256, 80, rootId, 11, 0, 0, 0, word(s, 32), 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(word(s, 4 * i), expected[i]) << "header word " << i;
    // Root, model, its list, group list, template, view manager, its view set and list, work
    // coordinate manager, its system, state and list, status list, parameter list, milling
    // root with its project and work-piece lists.
    EXPECT_EQ(word(s, 32), 17);
    EXPECT_GT(static_cast<std::uint32_t>(rootId), 0x00BFFFFFu);
    // The root's record: head, then its chunk {80, 32, six identities, 0, 0}.
    EXPECT_EQ(word(s, 256), 80);
    EXPECT_EQ(word(s, 260), rootId);
    EXPECT_EQ(word(s, 264), 80);
    EXPECT_EQ(word(s, 268), 32);
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(static_cast<std::uint32_t>(word(s, 272 + 4 * i)), 0x00BFFFFFu) << "identity " << i;
    EXPECT_EQ(word(s, 296), 0);
    EXPECT_EQ(word(s, 300), 0);
}

TEST_F(DocumentFile, PreviewFollowsTheHeader)
{
    std::vector<std::uint8_t> preview(1000);
    for (std::size_t i = 0; i < preview.size(); ++i)
        preview[i] = static_cast<std::uint8_t>(i * 7);
    const std::string p = newDocument("preview.kq", 1000, preview.data());
    const auto s = inflate(p);
    EXPECT_EQ(word(s, 4), 1256);
    EXPECT_EQ(word(s, 20), 1000);
    EXPECT_EQ(word(s, 1256), 80);

    Root root;
    void* back = root->GetPrevirewDIB(p.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(static_cast<std::uint8_t*>(back), static_cast<std::uint8_t*>(back) + 1000),
              preview);
    std::free(back);
    EXPECT_EQ(root->GetHeader(5), 1000);
    EXPECT_EQ(Root()->GetPrevirewDIB(newDocument("none.kq").c_str()), nullptr);

    Root loaded;
    EXPECT_EQ(loaded->loadFromFile(p.c_str()), PrRootNode::kLoaded);
    EXPECT_NE(loaded->getModel(), nullptr);
}

TEST_F(DocumentFile, KindAndVersionChecks)
{
    auto s = inflate(newDocument("doc.kq"));

    platform::storeI32(s.data() + 16, 12);
    deflate(path("newer.kq"), s);
    CaptureStdout();
    EXPECT_EQ(Root()->loadFromFile(path("newer.kq").c_str()), PrRootNode::kLoadFailed);
    EXPECT_EQ(GetCapturedStdout(), "PART_VERSION ERROR : PART=12 MODULE=11\n");
    PrRootNode::versionCheckMode(0);
    EXPECT_EQ(Root()->loadFromFile(path("newer.kq").c_str()), PrRootNode::kLoaded);
    PrRootNode::versionCheckMode(1);

    platform::storeI32(s.data() + 16, 11);
    platform::storeI32(s.data(), 0x12345678);
    deflate(path("other.kq"), s);
    CaptureStdout();
    EXPECT_EQ(Root()->loadFromFile(path("other.kq").c_str()), PrRootNode::kLoadFailed);
    EXPECT_EQ(GetCapturedStdout(), "ERROR : MAGIC=12345678 ID=50\n");
    EXPECT_EQ(Root()->LoadFileHeader(path("other.kq").c_str()), -1);
    EXPECT_EQ(Root()->loadFromFile(path("missing.kq").c_str()), PrRootNode::kLoadFailed);

    Root root;
    EXPECT_EQ(root->SetHeader(8, 3), -1);
    EXPECT_EQ(root->SetHeader(9, 5), 5);
    EXPECT_EQ(root->GetHeader(9), 5);
    EXPECT_EQ(root->GetHeader(64), -1);
}

TEST_F(DocumentFile, DamagedAndCutFilesAreNotReportedAsLoaded)
{
    const auto s = inflate(newDocument("doc.kq"));

    // A root chunk of length 28: the root's loadPart refuses it and the reading stops.
    auto bad = s;
    platform::storeI32(bad.data() + 268, 28);
    deflate(path("root28.kq"), bad);
    {
        Root root;
        CaptureStdout();
        EXPECT_EQ(root->loadFromFile(path("root28.kq").c_str()), PrRootNode::kLoadPartial);
        GetCapturedStdout();
        EXPECT_EQ(root->getModel(), nullptr);
    }
    // The stream cut in the middle of a record (the model's chunk).
    const std::vector<std::uint8_t> cut(s.begin(), s.begin() + 256 + 48 + 20);
    deflate(path("cut.kq"), cut);
    {
        Root root;
        CaptureStdout();
        EXPECT_EQ(root->loadFromFile(path("cut.kq").c_str()), PrRootNode::kLoadPartial);
        GetCapturedStdout();
    }
    // The gzip file itself cut short.
    {
        std::string bytes;
        {
            std::FILE* f = std::fopen(path("doc.kq").c_str(), "rb");
            ASSERT_NE(f, nullptr);
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                bytes.append(buf, n);
            std::fclose(f);
        }
        std::FILE* f = std::fopen(path("short.kq").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size() * 2 / 3, f);
        std::fclose(f);
        Root root;
        CaptureStdout();
        EXPECT_EQ(root->loadFromFile(path("short.kq").c_str()), PrRootNode::kLoadPartial);
        GetCapturedStdout();
    }
}

TEST_F(DocumentFile, StatusTextsAndMillingInformation)
{
    Root root;
    EXPECT_EQ(root->setParamStr("a", 3), 0); // no status list yet
    root->checkRoot();
    EXPECT_EQ(root->setParamStr("first", 3), 1);
    EXPECT_EQ(root->setParamStr("second", 3), 1);
    EXPECT_EQ(root->setParamStr("other", 4), 1);
    EXPECT_EQ(root->getStatus()->countItem(), 2);
    auto* p = dynamic_cast<PmParamStr*>(root->getParamData(PmParamStr::kTypeId, 3));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getString(), "second");

    const std::string file = path("status.kq");
    ASSERT_EQ(root->saveToFile(file.c_str(), 0, nullptr), 1);
    Root loaded;
    EXPECT_EQ(loaded->loadFromFileWithoutMillingInfo(file.c_str()), PrRootNode::kLoaded);
    auto* q = dynamic_cast<PmParamStr*>(loaded->getParamData(PmParamStr::kTypeId, 4));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->getString(), "other");
    KQMillingInfo* info = loaded->GetMillingInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(loaded->GetMillingInfo(), info);
}

TEST_F(DocumentFile, WholeDocumentRoundTripsToTheSameBytes)
{
    const std::string first = path("first.kq"), second = path("second.kq");
    {
        Root root;
        root->checkRoot();
        SfModel* model = root->getModel();
        // Two triangles sharing an edge.
        const double box[6] = {0, 0, 0, 1, 1, 0};
        auto* mesh = new PmPolygonSurface(2, box);
        const double a[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0}, b[9] = {0, 0, 0, 1, 1, 0, 0, 1, 0};
        ASSERT_EQ(mesh->AddStlPolygonEx(a, nullptr), 0);
        ASSERT_EQ(mesh->AddStlPolygonEx(b, nullptr), 0);
        struct Attr {
            int layer, colour;
        } const attrs[3] = {{1, 7}, {12, 3}, {300, 250}};
        for (int i = 0; i < 3; ++i) {
            SfEntity* e = model->newEntity();
            e->geometry(i == 0 ? static_cast<PmGeom*>(mesh) : static_cast<PmGeom*>(mesh->duplicate()));
            e->layerNo(attrs[i].layer);
            e->lineColor(attrs[i].colour);
            ASSERT_EQ(model->addList(e), 0);
        }
        // A flat trimmed surface: counter-clockwise outer square, clockwise square hole.
        SfEntity* face = model->newEntity();
        face->geometry(new PmBezSurf(kqtest::flatPatch(10.0), kqtest::ringFace(0.25, 0.75)));
        face->lineColor(5);
        ASSERT_EQ(model->addList(face), 0);
        model->groupList()->newGroup("holes");
        model->getSfEntity(2)->group(1);
        root->getWorkCMg()->current()->move(SpCoord3(10, 20, 30));
        root->getView()->setCurrentView(static_cast<SfView*>(root->getView()->viewList()->topItem()));
        root->getView()->currentView()->layoutName("plan");
        root->setParamStr("job", 7);
        ASSERT_EQ(root->saveToFile(first.c_str(), 0, nullptr), 1);
    }
    Root loaded;
    ASSERT_EQ(loaded->loadFromFile(first.c_str()), PrRootNode::kLoaded);
    SfModel* model = loaded->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->lastEntityNo(), 4u);
    auto* trimmed = dynamic_cast<PmBezSurf*>(model->getSfEntity(4)->geometry());
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->GetNumberOfLoops(), 2);
    EXPECT_EQ(model->getSfEntity(4)->lineColor(), 5);
    const std::array<std::array<int, 2>, 3> attrs = {{{1, 7}, {12, 3}, {300, 250}}};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        SfEntity* e = model->getSfEntity(n);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->entityNo(), n);
        EXPECT_EQ(e->layerNo(), attrs[n - 1][0]);
        EXPECT_EQ(e->lineColor(), attrs[n - 1][1]);
        auto* mesh = dynamic_cast<PmPolygonSurface*>(e->geometry());
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetVertexCount(), 4);
        EXPECT_EQ(mesh->NumberOfPolygon(), 2);
    }
    EXPECT_EQ(model->getSfEntity(2)->group(), 1);
    ASSERT_NE(model->groupList()->findGroup("holes"), nullptr);
    EXPECT_EQ(model->groupList()->findGroup("holes")->number(), 1);
    SpCoord3 origin(0, 0, 0);
    loaded->getWorkCMg()->current()->workToModel(origin);
    EXPECT_DOUBLE_EQ(origin.pz, 30.0);
    EXPECT_STREQ(loaded->getView()->currentView()->layoutName(), "plan");

    // A loaded document saves to the bytes it was read from, except that a mesh's vertex
    // capacity is now the number of its vertices (3n when made for n triangles): saving what
    // was loaded from that again gives the same bytes.
    ASSERT_EQ(loaded->saveToFile(second.c_str(), 0, nullptr), 1);
    Root reloaded;
    ASSERT_EQ(reloaded->loadFromFile(second.c_str()), PrRootNode::kLoaded);
    const std::string third = path("third.kq");
    ASSERT_EQ(reloaded->saveToFile(third.c_str(), 0, nullptr), 1);
    EXPECT_EQ(inflate(third), inflate(second));
    const auto before = inflate(first), again = inflate(second);
    ASSERT_EQ(again.size(), before.size());
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < again.size(); ++i)
        if (again[i] != before[i])
            differ.push_back(i);
    EXPECT_EQ(differ.size(), 3u); // one byte of each of the three meshes' vertex capacity
    for (std::size_t at : differ)
        EXPECT_EQ(word(again, at), 4);
}

// One reference of the object file changed: a composite's member list names the composite
// itself, or the composite that holds it. Read as it stands, the composite would be walked
// without end when the document is drawn; the document is refused as damaged instead.
TEST_F(DocumentFile, CompositeAmongItsOwnMembersIsRefusedAsDamaged)
{
    const std::string file = path("composite.kq");
    std::int32_t outerId = 0, innerId = 0;
    {
        Root root;
        root->checkRoot();
        SfModel* model = root->getModel();
        auto* inner = new PmComposit();
        inner->addMember(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
        inner->addMember(new PmLine(SpCoord3(1, 0, 0), SpCoord3(1, 1, 0)));
        auto* outer = new PmComposit();
        outer->addMember(inner);
        SfEntity* e = model->newEntity();
        e->geometry(outer);
        ASSERT_EQ(model->addList(e), 0);
        ASSERT_EQ(root->saveToFile(file.c_str(), 0, nullptr), 1);
    }
    Root intact;
    ASSERT_EQ(intact->loadFromFile(file.c_str()), PrRootNode::kLoaded);
    const auto s = inflate(file);
    // The composites' records have {1221, id} heads; the outer list's one member pair
    // {1221, id of the inner composite} follows its chunk head {4, 8}. The inner list's first
    // pair names a line.
    std::vector<std::size_t> heads;
    std::size_t outerPair = 0, linePair = 0;
    for (std::size_t at = 264; at + 8 <= s.size(); at += 4) {
        const bool listPair = word(s, at - 8) == PmList::kTypeId;
        if (word(s, at) == kPmComposit && word(s, at + 4) > 0x00BFFFFF)
            (listPair ? outerPair : heads.emplace_back()) = at;
        if (word(s, at) == kPmLineId && listPair && linePair == 0)
            linePair = at;
    }
    ASSERT_EQ(heads.size(), 2u);
    outerId = word(s, heads[0] + 4);
    innerId = word(s, heads[1] + 4);
    ASSERT_EQ(word(s, outerPair + 4), innerId);
    ASSERT_NE(outerPair, 0u);
    ASSERT_NE(linePair, 0u);
    struct Case {
        const char* what;
        std::size_t pair;
        std::int32_t identity;
    } const cases[] = {
        {"the outer composite names itself", outerPair, outerId},
        {"the inner composite names itself", linePair, innerId},
        {"the inner composite names the outer one", linePair, outerId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = s;
        platform::storeI32(bad.data() + c.pair, kPmComposit);
        platform::storeI32(bad.data() + c.pair + 4, c.identity);
        deflate(path("ring.kq"), bad);
        Root root;
        EXPECT_EQ(root->loadFromFile(path("ring.kq").c_str()), PrRootNode::kLoadFailed);
    }
}

// Composites nested inside one another without end would be walked by recursion (a damaged file
// can chain a hundred thousand in a few megabytes): a chain deeper than a file may hold is refused
// as damaged, one within it opens.
TEST_F(DocumentFile, CompositesNestedTooDeepAreRefusedAsDamaged)
{
    for (const int depth : {PmComposit::kMaxLoadedNesting, PmComposit::kMaxLoadedNesting + 2}) {
        SCOPED_TRACE(depth);
        const std::string file = path("nested.kq");
        {
            Root root;
            root->checkRoot();
            PmGeom* chain = new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0));
            for (int i = 0; i < depth; ++i) {
                auto* outer = new PmComposit();
                ASSERT_EQ(outer->addMember(chain), 0);
                chain = outer;
            }
            SfEntity* e = root->getModel()->newEntity();
            e->geometry(chain);
            ASSERT_EQ(root->getModel()->addList(e), 0);
            ASSERT_EQ(root->saveToFile(file.c_str(), 0, nullptr), 1);
        }
        Root loaded;
        EXPECT_EQ(loaded->loadFromFile(file.c_str()),
                  depth - 1 > PmComposit::kMaxLoadedNesting ? PrRootNode::kLoadFailed : PrRootNode::kLoaded);
    }
}

// One reference changed: an entity's second or auxiliary list names the model's list that holds
// the entity. The ring of references would keep the whole model alive after the document goes;
// the document is refused as damaged instead.
TEST_F(DocumentFile, EntityWhoseListHoldsItIsRefusedAsDamaged)
{
    const std::string file = path("entity.kq");
    {
        Root root;
        root->checkRoot();
        SfEntity* e = root->getModel()->newEntity();
        e->geometry(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
        ASSERT_EQ(root->getModel()->addList(e), 0);
        ASSERT_EQ(root->saveToFile(file.c_str(), 0, nullptr), 1);
    }
    const auto s = inflate(file);
    // The entity's chunk {111, length, geometry class, number, construction number, geometry,
    // second list, auxiliary list, ...}; the model list's member pair {111, entity}.
    std::size_t chunk = 0, listPair = 0;
    for (std::size_t at = 264; at + 12 <= s.size(); at += 4) {
        if (word(s, at) == kSfEntityId && word(s, at - 8) == PmList::kTypeId)
            listPair = at;
        else if (word(s, at) == kSfEntityId && word(s, at + 8) == kPmLineId && chunk == 0)
            chunk = at;
    }
    ASSERT_NE(chunk, 0u);
    ASSERT_NE(listPair, 0u);
    std::int32_t modelList = 0;
    for (std::size_t at = 256; at + 8 <= s.size(); at += 4)
        if (word(s, at) == PmList::kTypeId && word(s, at + 8) == PmList::kTypeId && word(s, at + 16) == kSfEntityId &&
            static_cast<std::size_t>(at + 16) == listPair)
            modelList = word(s, at + 4);
    ASSERT_NE(modelList, 0);
    for (const std::size_t field : {chunk + 24, chunk + 28}) {
        SCOPED_TRACE(field == chunk + 24 ? "second list" : "auxiliary list");
        auto bad = s;
        platform::storeI32(bad.data() + field, modelList);
        deflate(path("ring.kq"), bad);
        Root root;
        EXPECT_EQ(root->loadFromFile(path("ring.kq").c_str()), PrRootNode::kLoadFailed);
    }
}

TEST_F(DocumentFile, EntitySavedWithoutGeometryIsDroppedOnLoad)
{
    const std::string file = path("nogeom.kq");
    {
        Root root;
        root->checkRoot();
        SfModel* model = root->getModel();
        for (int i = 0; i < 2; ++i)
            model->addList(model->newEntity());
        const double box[6] = {0, 0, 0, 1, 1, 0};
        model->getSfEntity(1)->geometry(new PmPolygonSurface(1, box));
        ASSERT_EQ(root->saveToFile(file.c_str(), 0, nullptr), 1);
    }
    Root loaded;
    CaptureStdout();
    ASSERT_EQ(loaded->loadFromFile(file.c_str()), PrRootNode::kLoaded);
    EXPECT_EQ(GetCapturedStdout(), "ERROR (SfModel) : Entity.No.2\n");
    EXPECT_NE(loaded->getModel()->getSfEntity(1), nullptr);
    EXPECT_EQ(loaded->getModel()->getSfEntity(2), nullptr);
    EXPECT_EQ(loaded->getModel()->modelList()->countItem(), 1);
}

TEST_F(DocumentFile, ARecordThatCannotBeWrittenFailsTheSave)
{
    Root root;
    root->checkRoot();
    // The entity table is never stored: its record cannot be written.
    root->getStatus()->appendLast(new SfEntityTable());
    CaptureStdout();
    EXPECT_EQ(root->saveToFile(path("failed.kq").c_str(), 0, nullptr), 0);
    GetCapturedStdout();
}

TEST_F(DocumentFile, DamagedEntityNumbersAndListItemsAreDropped)
{
    const std::string file = path("numbers.kq");
    {
        Root root;
        root->checkRoot();
        SfModel* model = root->getModel();
        const double box[6] = {0, 0, 0, 1, 1, 0};
        for (int i = 0; i < 3; ++i) {
            SfEntity* e = model->newEntity();
            e->geometry(new PmPolygonSurface(1, box));
            model->addList(e);
        }
        ASSERT_EQ(root->saveToFile(file.c_str(), 0, nullptr), 1);
    }
    auto s = inflate(file);
    // Entity chunks {111, 52, geometry class, entityNo, ...}: the second claims a number far
    // beyond the model's, the third the first one's number.
    std::vector<std::size_t> entities;
    for (std::size_t at = 256; at + 16 <= s.size(); at += 4)
        if (word(s, at) == 111 && word(s, at + 4) == 52 && word(s, at + 8) == 6205)
            entities.push_back(at);
    ASSERT_EQ(entities.size(), 3u);
    platform::storeI32(s.data() + entities[1] + 12, 0x7FFFFFFF);
    platform::storeI32(s.data() + entities[2] + 12, 1);
    deflate(path("damaged.kq"), s);
    Root loaded;
    CaptureStdout();
    EXPECT_EQ(loaded->loadFromFile(path("damaged.kq").c_str()), PrRootNode::kLoaded);
    const std::string said = GetCapturedStdout();
    EXPECT_NE(said.find("ERROR (SfModel) : Entity.No.2147483647"), std::string::npos);
    SfModel* model = loaded->getModel();
    EXPECT_EQ(model->modelList()->countItem(), 1);
    EXPECT_EQ(model->entityTable()->blockCount(), 1);
    EXPECT_NE(model->getSfEntity(1), nullptr);
    EXPECT_EQ(model->countGroup(), 1);
}

} // namespace
