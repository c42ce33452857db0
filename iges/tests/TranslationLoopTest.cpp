// The directory table, the entity registry and the translation loop with its console lines
// and progress.
#include "core/TAVCAMCommon.h"
#include "iges/entities/IgEntity.h"
#include "iges/file/Directory.h"
#include "iges/file/Factory.h"
#include "iges/file/SgIges.h"
#include "iges/tests/IgesTestSupport.h"

#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace igestest;

namespace {

// Builds small IGES files in memory, parses them and checks what the static directory table, the
// entity registry and the translation loop make of them. The recording translator stands in for
// real conversion: the loop calls it per entity, and it appends to the two vectors below, which
// the tests compare with expected sequence numbers and progress values. The vectors, the registry,
// the selection and the interrupter outlive a single test, so the fixture clears the vectors and
// re-registers the recorders, and a test that sets a selection or interrupter takes it back
// itself.
std::vector<int> translated;
std::vector<int> progress_seen;

// The returned 0 is the status that the loop prints at the end of its END line.
int recordingTranslator(IgEntity* entity, double*)
{
    translated.push_back(entity->directorySequenceNumber());
    // Starts negative so that a read which leaves the value alone is not recorded as progress.
    std::int32_t value = -1;
    if (TAVCAMCommon::GetProgressRatio(value) && value >= 0)
        progress_seen.push_back(value);
    return 0;
}

// Entity types the loop meets in these tests, each with the recording translator.
void registerRecorders()
{
    // Types 102 and 999 are left out on purpose: the range test needs entities that end without a
    // translator.
    for (int type : {100, 110, 116})
        Factory::setTranslator(type, 0, recordingTranslator);
}

IgesBuilder lines(int count)
{
    IgesBuilder b;
    // An entry takes two directory lines, so entity i gets sequence number 2 * i + 1; lines(3)
    // yields 1, 3 and 5.
    for (int i = 0; i < count; ++i)
        b.add({110, 0, "110,0.,0.,0.," + std::to_string(i + 1) + ".,0.,0.;"});
    return b;
}

class TranslationLoop : public ::testing::Test {
protected:
    // Each test writes its progress into a block of its own.
    void SetUp() override
    {
        translated.clear();
        progress_seen.clear();
        registerRecorders();
        // The random tag keeps test processes running at the same time from sharing a block or
        // semaphore.
        std::random_device seed;
        const std::string tag = std::to_string(seed()) + "_" + std::to_string(seed());
        blockName = "TAVCommon_Mem_igestest_" + tag;
        semaphoreName = "TAVCommon_SemMem_igestest_" + tag;
        // The names must be set before the block is created, or the test would not run on its own
        // objects.
        TAVCAMCommon::UseObjectNames(blockName, semaphoreName);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    }
    // The block and semaphore are this test's alone: nothing of them stays behind.
    void TearDown() override
    {
        TAVCAMCommon::CloseCommonShareMem();
        platform::SharedMemory::remove(blockName);
        platform::NamedSemaphore::remove(semaphoreName);
    }
    // Kept as members because TearDown needs the same names to remove the objects.
    std::string blockName;
    std::string semaphoreName;
    TempDir dir;
    Ref<SgIgesFile> file{new SgIgesFile()};
};

} // namespace

TEST(EntityRegistry, HashIndexAndNames)
{
    struct Case {
        int type, form, index;
    };
    // The last two cases pin the index for negative arguments and for the largest 32-bit type,
    // where type plus form (2147483647 + 99) no longer fits a signed int.
    for (const Case& c : {Case{110, 0, 41}, Case{402, 16, 33}, Case{-1, -5, 176}, Case{2147483647, 99, 63}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Factory::makeIndex(c.type, c.form), c.index);
    }
    // Form 5007 has no name of its own here: one registry entry answers for the forms from 5001
    // up.
    const Factory* associativity = Factory::lookup(402, 5007);
    ASSERT_NE(associativity, nullptr);
    EXPECT_STREQ(associativity->entityName(), "Associativity Instance 5001~");
    EXPECT_STREQ(Factory::lookup(406, 16)->entityName(), "Drawing Size");
    EXPECT_STREQ(Factory::lookup(106, 33)->entityName(), "Section Entity From 33");
    EXPECT_STREQ(Factory::lookup(132, 0)->entityName(), "Conect Point");
    EXPECT_EQ(Factory::lookup(999, 0), nullptr);

    testing::internal::CaptureStdout();
    // Type 999 has no registry entry, as the lookup above shows, so the call can only print its
    // message.
    Factory::setAfterTranslate(999, 0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Must be called before Factory::setTranslator()\n");
}

TEST_F(TranslationLoop, DirectoryTableFollowsTheDCount)
{
    ASSERT_EQ(parseBuilt(dir, lines(3), file), 0);
    EXPECT_EQ(Directory::numberOfDirectory(), 3);
    // Even numbers are the second line of an entry and never name one.
    EXPECT_EQ(Directory::getDirectory(2), nullptr);
    ASSERT_NE(Directory::getDirectory(1), nullptr);
    // Sequence number s sits in slot (s - 1) / 2: 1 is slot 0 and 5 is slot 2, while 7 would be
    // slot 3, past the three entries.
    EXPECT_EQ(Directory::getDirectory(1), Directory::getDirectoryTable(0));
    EXPECT_EQ(Directory::getDirectory(5)->entityType(), 110);
    EXPECT_EQ(Directory::getDirectory(7), nullptr);
    EXPECT_EQ(Directory::getDirectory(-3), nullptr);
    EXPECT_STREQ(Directory::getDirectory(3)->entityLabel(), "LABEL   ");
}

TEST_F(TranslationLoop, ProgressIsWrittenEveryTenEntries)
{
    ASSERT_EQ(parseBuilt(dir, lines(25), file), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(file->translate(0, 0), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(translated.size(), 25u);
    // Only entries 0, 10 and 20 yield a value, and the values fit index * 90 / 25: 0, 36 and 72.
    EXPECT_EQ(progress_seen, (std::vector<int>{0, 36, 72}));
}

TEST_F(TranslationLoop, RangeConsoleLinesAndSkippedEntries)
{
    IgesBuilder b = lines(2);
    b.add({100, 0, "100,0.,0.,0.,1.,0.,1.,0.;", 0, /*subordinate=*/1});
    b.add({102, 0, "102,2,1,3;"});
    b.add({116, 0, "116,1.,2.,3.,0;"});
    b.add({999, 0, "999,1;"});
    b.add({110, 0, "110,0.,0.,0.,9.,0.,0.;"});
    ASSERT_EQ(parseBuilt(dir, b, file), 0);

    testing::internal::CaptureStdout();
    file->translate(0, 0);
    const std::string all = testing::internal::GetCapturedStdout();
    // The subordinate circle (5) is skipped; the composite (7) prints no line of its own and,
    // having no translator here, ends with 2005 like the unknown type 999.
    EXPECT_EQ(translated, (std::vector<int>{1, 3, 9, 13}));
    EXPECT_EQ(all, "STA LIN 1\nEND LIN 1 0\nSTA LIN 3\nEND LIN 3 0\n"
                   "STA POI 9\nEND POI 9 0\nSTA 999(0) 11\nEND 999(0) 11 2005\n"
                   "STA LIN 13\nEND LIN 13 0\n");

    translated.clear();
    testing::internal::CaptureStdout();
    // The arguments are one-based positions among the targets, both ends included, not sequence
    // numbers; 7 and 11 are visited too but have no recorder. The earlier 0, 0 means no limit.
    file->translate(3, 5);
    testing::internal::GetCapturedStdout();
    // Targets: 1, 3, 7, 9, 11, 13; the third to fifth are 7, 9 and 11.
    EXPECT_EQ(translated, (std::vector<int>{9}));
}

TEST_F(TranslationLoop, ParameterRecordsOutsideThePSectionGive2000)
{
    IgesBuilder b = lines(1);
    // Point the entry past the P section.
    std::string text = b.build();
    const std::size_t d = text.find("D      1");
    // The section letter stands in column 73, so 64 characters back is column 9, the entry's
    // parameter pointer. The new text is also 8 wide, which keeps the later columns in place.
    text.replace(d - 64, 8, "      99");
    ParsedFile parsed(dir.write("far.igs", text));
    // Parsing still succeeds; the bad pointer only shows when the entity is created.
    ASSERT_EQ(parsed.code, 0);
    EXPECT_EQ(Directory::getDirectory(1)->createEntity(), nullptr);
    EXPECT_EQ(Directory::getLastErrorStatic(), 2000);
}

// Numbers that are no finite double refuse their entity: read as 0 they would put it where it
// never was. The first such field is named; entities with good numbers are made as before.
TEST_F(TranslationLoop, EntitiesWithNumbersThatAreNoFiniteValuesAreRefusedWith2002)
{
    IgesBuilder b;
    b.add({110, 0, "110,NaN,0.,0.,1.,0.,0.;"});                                     // 1
    b.add({100, 0, "100,0.,0.,0.,1.0D400,0.,0.,5.;"});                              // 3
    // Two fields are bad here, and only the first, -inf, is expected in the report.
    b.add({110, 0, "110,0.,-inf,0.,1.,1.E999,0.;"});                                // 5
    b.add({126, 0, "126,1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,nan,0.,0.,1.,1.,0.,0.,1.;"}); // 7
    // A D exponent is read like E, and a number too small for a double becomes 0, which is finite
    // and therefore accepted.
    b.add({110, 0, "110,0.,0.,0.,1.D2,1.E-400,0.;"});                               // 9: 100 and 0
    ParsedFile parsed(dir.write("numbers.igs", b.build()));
    ASSERT_EQ(parsed.code, 0);
    // The reported text is the field as written in the file, letter case included.
    const std::map<int, std::string> expected = {{1, "NaN"}, {3, "1.0D400"}, {5, "-inf"}, {7, "nan"}};
    for (const auto& [sequence, field] : expected) {
        SCOPED_TRACE(field);
        EXPECT_EQ(Directory::getDirectory(sequence)->createEntity(), nullptr);
        EXPECT_EQ(Directory::getLastErrorStatic(), 2002);
    }
    Ref<IgEntity> good(Directory::getDirectory(9)->createEntity());
    ASSERT_NE(good.get(), nullptr);
    EXPECT_EQ(Directory::refusedNumbers(), expected);
    // A new file starts without refusals.
    ParsedFile clean(dir.write("clean.igs", lines(1).build()));
    EXPECT_TRUE(Directory::refusedNumbers().empty());
}

// An entity placed by a matrix that was refused for a number is refused too, as is a matrix
// composed with such a matrix: left untransformed they would lie where they never were.
TEST_F(TranslationLoop, EntitiesPlacedByARefusedMatrixAreRefusedWith2002)
{
    IgesBuilder b;
    b.add({124, 0, "124,1.,0.,0.,NaN,0.,1.,0.,0.,0.,0.,1.,0.;"});   // 1
    b.add({124, 0, "124,1.,0.,0.,5.,0.,1.,0.,0.,0.,0.,1.,0.;", 1}); // 3: composed with 1
    b.add({124, 0, "124,1.,0.,0.,5.,0.,1.,0.,0.,0.,0.,1.,0.;"});    // 5
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;", 1});                   // 7
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;", 3});                   // 9
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;", 5});                   // 11
    ParsedFile parsed(dir.write("matrices.igs", b.build()));
    ASSERT_EQ(parsed.code, 0);
    // The lines come before matrix 3, and matrix 1 is never created directly, so the refusal has
    // to travel up from the matrices while a line is being created.
    for (const int sequence : {7, 9, 3}) {
        SCOPED_TRACE(sequence);
        EXPECT_EQ(Directory::getDirectory(sequence)->createEntity(), nullptr);
        EXPECT_EQ(Directory::getLastErrorStatic(), 2002);
    }
    const std::map<int, std::string> expected = {{1, "NaN"},
                                                 {3, "NaN (its matrix DIR [1])"},
                                                 {7, "NaN (its matrix DIR [1])"},
                                                 {9, "NaN (its matrix DIR [1]) (its matrix DIR [3])"}};
    EXPECT_EQ(Directory::refusedNumbers(), expected);
    Ref<IgEntity> placed(Directory::getDirectory(11)->createEntity());
    ASSERT_NE(placed.get(), nullptr);
    // A successful creation resets the 2002 left by the refusals above.
    EXPECT_EQ(Directory::getLastErrorStatic(), 0);
    const double* m = placed->getMatrix();
    ASSERT_NE(m, nullptr);
    // Element 12 holds the x translation, the fourth number of the 124 record.
    EXPECT_EQ(m[12], 5.0);
}

TEST_F(TranslationLoop, SelectionAndInterrupt)
{
    ASSERT_EQ(parseBuilt(dir, lines(4), file), 0);
    SgIges::specifiedDirectory(3);
    // Selects 7 and everything after it, in addition to the single entry 3; of 1, 3, 5 and 7 that
    // leaves 3 and 7.
    SgIges::specifiedDirectoryToEnd(7);
    testing::internal::CaptureStdout();
    file->translate(0, 0);
    testing::internal::GetCapturedStdout();
    // The selection is static; left in place it would keep entry 1 out of the interrupt run below.
    SgIges::clearSelection();
    EXPECT_EQ(translated, (std::vector<int>{3, 7}));

    translated.clear();
    // A nonzero result stops the loop after the first STA line and before the translator runs, yet
    // translate still returns 0.
    SgIges::interrupter([] { return 1; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(file->translate(0, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "STA LIN 1\n");
    // Without this reset, later translations in the same process would stop at their first entity.
    SgIges::interrupter(nullptr);
    EXPECT_TRUE(translated.empty());
}
