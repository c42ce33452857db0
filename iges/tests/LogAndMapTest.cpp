// The translation log, the entity statistics and the layer and colour maps.
#include "iges/entities/IgEntity.h"
#include "iges/file/Directory.h"
#include "iges/file/Factory.h"
#include "iges/file/SgIgesCount.h"
#include "iges/file/SgResult.h"
#include "iges/file/UtIntegerMap.h"
#include "iges/tests/IgesFixture.h"
#include "iges/tests/IgesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace igestest;

namespace {

// Returns the whole file as text. A file that cannot be opened gives an empty string, so a missing
// log shows up as a failed comparison.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two independent lines, a circle and a group of the two lines.
IgesBuilder linesArcAndGroup()
{
    // The sequence numbers are 1, 3, 5 and 7. The two lines keep subordinate 0 although the group
    // lists them, so they are handled once on their own and once more as members.
    IgesBuilder b;
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;"});
    b.add({110, 0, "110,1.,0.,0.,1.,1.,0.;"});
    b.add({100, 0, "100,0.,0.,0.,1.,0.,1.,0.;"});
    b.add({402, 7, "402,2,1,3;"});
    return b;
}

// Reports two errors in one translation. The log line is expected to show the second, result 9 at
// level 2, and not the warning 7.
int warnThenFail(IgEntity*, double*)
{
    SgResult::warnningError(7);
    SgResult::faitalError(9);
    return 9;
}

// Translates a group's members inside the group's own translation.
int translateMembers(IgEntity*, double*)
{
    // The sequences 1 and 3 repeat the group's own list. Each translate call here runs while the
    // group's is still open, and that is what puts its log line one tab deeper.
    for (int sequence : {1, 3}) {
        Ref<IgEntity> member(IgEntity::createInstanceFromDirectorySequence(sequence));
        member->translate(nullptr);
    }
    return 0;
}

// Reports no error, so its line shows result 0 and level 0.
int succeed(IgEntity*, double*)
{
    return 0;
}

} // namespace

TEST(TranslationLog, LinesCarryDepthResultAndLevel)
{
    TempDir dir;
    Ref<SgIgesFile> file(new SgIgesFile());
    ASSERT_EQ(parseBuilt(dir, linesArcAndGroup(), file), 0);
    // Translators are registered per type and form. These replace the real work, so the log
    // depends only on what the three functions above report.
    Factory::setTranslator(110, 0, succeed);
    Factory::setTranslator(100, 0, warnThenFail);
    Factory::setTranslator(402, 7, translateMembers);

    // Without log settings nothing is written anywhere.
    const std::string log = dir.path("igeslog.1");
    // The log settings are class-wide and outlast a test, so both are turned off explicitly before
    // the silent pass.
    SgResult::log_message_out = 0;
    SgResult::log_file_out = 0;
    testing::internal::CaptureStdout();
    file->translate(0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("<<END"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(log));

    SgResult::fileoutLogMessage(log.c_str());
    testing::internal::CaptureStdout();
    // The same parsed file is translated a second time, now with the log file set, which shows
    // that a pass leaves the file ready for another.
    file->translate(0, 0);
    testing::internal::GetCapturedStdout();
    SgResult::completeTranslateAllEntity();
    // Six lines come from four entities: 1 and 3 appear at the top and again, indented, before the
    // line of the group that holds them.
    EXPECT_EQ(readAll(log), "<<END DIR [1] Type(110) Result (0) Error level (0)\n"
                            "<<END DIR [3] Type(110) Result (0) Error level (0)\n"
                            "<<END DIR [5] Type(100) Result (9) Error level (2)\n"
                            "\t<<END DIR [1] Type(110) Result (0) Error level (0)\n"
                            "\t<<END DIR [3] Type(110) Result (0) Error level (0)\n"
                            "<<END DIR [7] Type(402) Result (0) Error level (0)\n");
    // Removes the log file from the disk. The flag is then cleared so that later tests in this
    // process do not write to it.
    SgResult::remove();
    EXPECT_FALSE(std::filesystem::exists(log));
    SgResult::log_file_out = 0;
    EXPECT_EQ(SgResult::depth(), 0);

    (void)igesNotes().take();
    // No translation is open here, so this completion has nothing to match. It leaves a note
    // instead of taking the depth below 0.
    SgResult::completeTranslate();
    EXPECT_EQ(igestest::notesText(), "Woops !! Stack under flow\n");
}

TEST(TranslationLog, NestingBeyondTheStackIsNeitherStoredNorUnbalanced)
{
    SgResult::printLogMessage(1);
    SgResult::startTranslateAllEntity();
    (void)igesNotes().take();
    testing::internal::CaptureStdout();
    // The stack stores 50 results, so the last two of the 52 starts do not fit. Their completions
    // must still be matched to them; otherwise the second loop would close two stored results too
    // early and end in an underflow.
    for (int i = 0; i < 52; ++i)
        SgResult::startTranslate(i + 1);
    for (int i = 0; i < 52; ++i)
        SgResult::completeTranslate();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = igestest::notesText();
    SgResult::printLogMessage(0);
    // Said once for the pass, not for every translation that did not fit.
    EXPECT_EQ(err, "Woops !! Stack over flow\n");
    // The 50 stored results are logged innermost first; the outermost has no tab.
    const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    // Searching from position 0 only tests whether the line starts with this text. The outermost
    // translation was started with sequence 1 and closes last.
    EXPECT_EQ(last.rfind("<<END DIR [1] Type(", 0), 0u) << last;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 50);
    EXPECT_EQ(SgResult::depth(), 0);
}

TEST(EntityStatistics, GroupMembersAreCountedAgainBelowTheGroup)
{
    TempDir dir;
    Ref<SgIgesFile> file(new SgIgesFile());
    ASSERT_EQ(parseBuilt(dir, linesArcAndGroup(), file), 0);
    // This counter is class-wide, so it is reset before counting to keep an earlier test's value
    // out.
    SgIgesCount::matrix_count = 0;
    SgIgesCount root;
    root.countAll();
    const std::string path = dir.path("count.txt");
    std::FILE* out = std::fopen(path.c_str(), "w");
    testing::internal::CaptureStdout();
    root.print(out);
    std::fclose(out);
    // The total goes to standard output and the table to the file. Four entities at the top and
    // the group's two members counted again give 6.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CUR 6\n");
    EXPECT_EQ(root.getTotal(), 6);
    // Entities of equal type and form share one row, in the order in which they first appear. The
    // members have their own table, indented below the group's row, with a total of 2.
    EXPECT_EQ(readAll(path), "\t Type (110) Form (   0) ---> (  2) :Line\n"
                             "\t Type (100) Form (   0) ---> (  1) :Circular Arc\n"
                             "\t Type (402) Form (   7) ---> (  1) :Group Without Back Pointers Associativity\n"
                             "\t\t\t Type (110) Form (   0) ---> (  2) :Line\n"
                             "\t\t\t ------ Total count .... 2\n"
                             "\t ------ Total count .... 4\n"
                             "----------------------------------------------\n"
                             " Total count .... 6\n");
}

TEST(EntityStatistics, AGroupContainingItselfIsCountedOnce)
{
    TempDir dir;
    IgesBuilder b;
    // Sequence 1 is the group itself, so following its members without a check for this would
    // never end.
    b.add({402, 7, "402,2,1,3;"});
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;"});
    Ref<SgIgesFile> file(new SgIgesFile());
    ASSERT_EQ(parseBuilt(dir, b, file), 0);
    SgIgesCount::matrix_count = 0;
    SgIgesCount root;
    root.countAll();
    testing::internal::CaptureStdout();
    // Only the total on standard output is compared, so the table is thrown away.
    std::FILE* sink = std::fopen("/dev/null", "w");
    root.print(sink);
    std::fclose(sink);
    // 402 + 110 at the top, the group's members 402 and 110 once below it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CUR 4\n");
}

// 30 groups, each holding the next one twice: counted below every holder, the members would
// number 2^29. The count stops at its budget and says so once.
TEST(EntityStatistics, MembersSharedAtEveryLevelAreCountedUpToTheBudget)
{
    constexpr int kLevels = 30;
    TempDir dir;
    IgesBuilder b;
    // k runs from 0 to 28 and makes 29 groups with the sequences 1 to 57. Group k is 2k + 1 and
    // names 2k + 3 twice; the last names 59, the line added after the loop.
    for (int k = 0; k + 1 < kLevels; ++k) {
        const std::string next = std::to_string(2 * k + 3);
        Entity group{402, 7, "402,2," + next + "," + next + ";"};
        // Only the first group is independent. The others are members, so the count at the top
        // level is 1.
        group.subordinate = k == 0 ? 0 : 2;
        b.add(group);
    }
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;", 0, 2});
    Ref<SgIgesFile> file(new SgIgesFile());
    ASSERT_EQ(parseBuilt(dir, b, file), 0);
    SgIgesCount::matrix_count = 0;
    SgIgesCount root;
    (void)igesNotes().take();
    // Earlier notes were taken just before, so the text compared below comes from this count
    // alone.
    root.countAll();
    const std::string console = igestest::notesText();
    const long long budget = IgEntity::nestedTranslationBudget();
    EXPECT_EQ(console,
              "IGES: the statistics leave out group members beyond the first " + std::to_string(budget) + "\n");
    testing::internal::CaptureStdout();
    std::FILE* sink = std::fopen("/dev/null", "w");
    root.print(sink);
    std::fclose(sink);
    // The budget limits the members only. The 1 added to it is the first group, counted at the top
    // level.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CUR " + std::to_string(budget + 1) + "\n");
}

TEST(IntegerMap, MapFiles)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::pair<int, int>> mapped;
    };
    // In the first row -2 finds the pair for 2, 3 has no pair and stays, and 300 is cut to the
    // limit. INCRE applies only to numbers without a pair: 3 gives 103, 200 gives 300 and is cut
    // to 255, but 1 stays 10. Without LIMIT a number with no pair gives 0. UNDEF gives 9 even for
    // 500, beyond the limit.
    const Case cases[] = {
        {"pairs and a limit", "LIMIT 255\n1 10\n2 20\n", {{1, 10}, {-2, 20}, {3, 3}, {300, 255}}},
        {"increment", "LIMIT 255\n1 10\n2 20\nINCRE 100\n", {{1, 10}, {3, 103}, {200, 255}}},
        {"no limit", "5 50\n", {{5, 50}, {6, 0}}},
        {"undefined value", "UNDEF 9\nLIMIT 100\n", {{1, 9}, {50, 9}, {500, 9}}},
        {"zero, ignored and comment lines", "LIMIT 99\n0 12\n7 0\n# 7 8\n-3 4\n", {{0, 12}, {7, 7}, {3, 3}}},
        {"later pair wins, tabs and CR LF", "LIMIT\t99\r\n4 40\r\n4\t44\r\n", {{4, 44}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        UtIntegerMap map;
        ASSERT_EQ(map.readMapFile(dir.write("map", c.text).c_str()), 0);
        for (const auto& [from, to] : c.mapped)
            EXPECT_EQ(map.mappedNo(from), to) << from;
    }
    UtIntegerMap unread;
    // A map that has read no file returns the number as it is, with its sign.
    EXPECT_EQ(unread.mappedNo(-5), -5);
    EXPECT_EQ(unread.readMapFile("/nonexistent/map"), -1);
}

TEST(IntegerMap, EntityLayerAndColourThroughTheMaps)
{
    TempDir dir;
    IgesBuilder b;
    Entity line{110, 0, "110,0.,0.,0.,1.,0.,0.;"};
    line.level = 3;
    line.color = 4;
    b.add(line);
    Ref<SgIgesFile> file(new SgIgesFile());
    ASSERT_EQ(parseBuilt(dir, b, file), 0);
    // The entity is created before any map is read, yet the later checks see the maps through it:
    // the lookup happens at each call, not when the entity is made.
    Ref<IgEntity> entity(Directory::getDirectory(1)->createEntity());
    EXPECT_EQ(entity->getLayerNo(), 3);
    // Without maps the values for a failed entity are fixed: layer 255 and colour 7, whatever the
    // entity carries.
    EXPECT_EQ(entity->getLayerNoOnError(), 255);
    EXPECT_EQ(entity->getColorNoOnError(), 7);
    // The ERROR line sets the layer for failed entities, so 255 becomes 200. The colour map has no
    // such line, and the colour on error is then the mapped 8.
    ASSERT_EQ(file->layerMapFile(dir.write("layerMap", "LIMIT 255\n3 30\nERROR 200\n").c_str()), 0);
    ASSERT_EQ(file->colorMapFile(dir.write("colorMap", "LIMIT 255\n4 8\n").c_str()), 0);
    EXPECT_EQ(entity->getLayerNo(), 30);
    EXPECT_EQ(entity->getLayerNoOnError(), 200);
    EXPECT_EQ(entity->getColorNo(), 8);
    EXPECT_EQ(entity->getColorNoOnError(), 8);
    // A failed read also drops the map read before: the pointer is null and layer 3 is no longer
    // turned into 30.
    EXPECT_EQ(file->layerMapFile(dir.path("absent").c_str()), -1);
    EXPECT_EQ(SgIges::layer_map, nullptr);
    EXPECT_EQ(entity->getLayerNo(), 3);
    EXPECT_EQ(file->colorMapFile(dir.path("absent").c_str()), -1);
}
