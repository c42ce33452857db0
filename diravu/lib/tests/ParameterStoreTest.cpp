/*
 * Checks how values get into a ParameterStore, which of them are refused, and what derive() and
 * check() make of the rest. Values arrive from the link file, the ccm file beside it, the file
 * arguments and KEY=VALUE overrides; derive() then works out the mode values and check() looks for
 * faults. Because check() also fills in and corrects values, the tests of settled values read them
 * only after calling it. The file tests work in a temporary folder, where ParameterCheck adds the
 * input files that check() wants to find before it judges the values.
 */
#include "diravu/lib/ParameterStore.h"

#include "diravu/lib/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavdiravu {
namespace {

namespace fs = std::filesystem;

class ParameterFiles : public ::testing::Test {
protected:
    void SetUp() override { folder_ = tavdiravu::testfiles::freshFolder("tavdiravu-param-"); }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path write(const std::string& name, const std::string& text)
    {
        fs::path path = folder_ / name;
        // Binary mode matters for the case with CR LF lines, whose bytes must reach the reader
        // unchanged.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path folder_;
    ParameterStore store_;
};

TEST_F(ParameterFiles, LinkFileLinesCountOnlyInsideTheFourSections)
{
    struct Case {
        const char* text;
        bool diameterSet;
    };
    const Case cases[] = {
        {"SECTION TOOL\nOPT_TOOL_DIAM 6.0\nENDSECTION\n", true},
        {"SECTION TOOL\nOPT_TOOL_DIAM=6.0\nENDSECTION\n", true},
        {"SECTION PRECISION\nOPT_TOOL_DIAM 6.0\nENDSECTION\n", false},
        {"SECTION TOOL\nDIAM 6.0\nENDSECTION\n", false},
        {"OPT_TOOL_DIAM 6.0\n", false},                                    // header, outside any section
        {"SECTION TOOL\nENDSECTION\nOPT_TOOL_DIAM 6.0\n", false},          // after the section closed
        {"SECTION TOOL\n#OPT_TOOL_DIAM 6.0\nENDSECTION\n", false},         // comment
        {"SECTION OPTIMIZE\r\nOPT_TOOL_DIAM 6.0\r\nENDSECTION\r\n", true}, // CR LF lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share one store. Without this, a diameter read in one case would still count
        // as given in the next.
        store_.clear();
        ASSERT_TRUE(store_.readFile(write("job.ylk", c.text), /*plain=*/false));
        // DIAM and OPT_TOOL_DIAM are two names for one value: the link file accepts only the long
        // one, but either can be used to read it back.
        EXPECT_EQ(store_.given("DIAM"), c.diameterSet);
        if (c.diameterSet) {
            EXPECT_DOUBLE_EQ(store_.real("OPT_TOOL_DIAM"), 6.0);
        }
    }
}

TEST_F(ParameterFiles, CcmBesideTheLinkFileIsReadWholeAndMissingFilesAreReported)
{
    const fs::path ylk = write("job.ylk", "SECTION TOOL\nOPT_TOOL_DIAM 6\nENDSECTION\n");
    // The name is the link file's with the extension replaced. The file has no SECTION line, and
    // its stray ENDSECTION does not stop the reading, so CCM_FORCE after it is still found.
    write("job.ccm", "OPT_TOOL_RADI 1.5\nENDSECTION\nCCM_FORCE 20\n");
    ASSERT_TRUE(store_.readFile(ylk, /*plain=*/false));
    store_.readCcmFile(ylk.string());
    EXPECT_DOUBLE_EQ(store_.real("RADIUS"), 1.5);
    EXPECT_DOUBLE_EQ(store_.real("CCM_FORCE"), 20);

    EXPECT_FALSE(store_.readFile(folder_ / "none.ylk", /*plain=*/false));
    store_.readCcmFile("a.y"); // too short to carry an extension: nothing to read, no fault
}

TEST(ParameterStore, ValuesAreStoredByTypeWithTheSpecialKeys)
{
    struct Case {
        const char* key;
        const char* value;
        const char* readKey;
        double expected; // integers and doubles
        bool given;
    };
    // Two keys swap 0 and 1 on the way in: TOOL_TAPER_ORIGIN 1 is stored as TAPER-REF 0, and
    // OPT_G00_MODE does the same but keeps 2. A refused value leaves its parameter not given and
    // reading 0.
    const Case cases[] = {
        {"TOOL_TAPER_ORIGIN", "1", "TAPER-REF", 0, true},
        {"TOOL_TAPER_ORIGIN", "0", "TAPER-REF", 1, true},
        {"OPT_G00_MODE", "1", "AUTO-CL-G00", 0, true},
        {"OPT_G00_MODE", "0", "AUTO-CL-G00", 1, true},
        {"OPT_G00_MODE", "2", "AUTO-CL-G00", 2, true},
        {"OPT_TOOL_EDGE_NUM", "3", "NUM-EDGE", 0, false}, // not a key
        {"TOOL_EDGE_NUM", "3", "NUM-EDGE", 3, true},
        {"TOOL_EDGE_NUM", "abc", "NUM-EDGE", 0, false},
        {"TOOL_EDGE_NUM", "UNDEF", "NUM-EDGE", 0, false},
        {"TOOL_LIFE", "UNDEFINED", "LIFE", 0, false},
        {"TOOL_LIFE", "12.5", "LIFE", 12.5, true},
        {"NUM-EDGE", "3", "NUM-EDGE", 0, false}, // short keys are not accepted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        ParameterStore store;
        store.setByKey(c.key, c.value);
        EXPECT_EQ(store.given(c.readKey), c.given);
        const ParameterRow* row = findByAnyKey(c.readKey);
        const double stored = row->type == ParameterType::Integer ? store.integer(c.readKey) : store.real(c.readKey);
        EXPECT_DOUBLE_EQ(stored, c.expected);
    }

    ParameterStore store;
    store.setByKey("SOLID-COMMENT", "\"part A\"");
    EXPECT_EQ(store.text("SOLID-COMMENT"), "part A");
    // Quotes with nothing between them set nothing, so the earlier text stays.
    store.setByKey("SOLID-COMMENT", "\"\"");
    EXPECT_EQ(store.text("SOLID-COMMENT"), "part A");
}

TEST(ParameterStore, OverridesFollowTheFileRules)
{
    ParameterStore store;
    store.setByKey("FEED-MODE", "1");
    store.setByKey("OPT_TOOL_DIAM", "6");
    // An argument counts only as KEY=VALUE with a known key and a usable value. UNDEF leaves the 6
    // set above, OPT_TOOL_RADI 2 lacks the equals sign, and the empty argument ends the list
    // before OPT_TOOL_RADI=1.
    const std::vector<std::string> arguments = {
        "out.ys3", "FEED-MODE=2",    "OPT_TOOL_DIAM=UNDEF", "NO_SUCH_KEY=4", "OPT_TOOL_RADI 2", "SOLID-COMMENT=a b",
        "",        "OPT_TOOL_RADI=1"};
    store.applyOverrides(arguments);
    EXPECT_EQ(store.integer("FEED-MODE"), 2);
    EXPECT_DOUBLE_EQ(store.real("DIAM"), 6);
    EXPECT_EQ(store.text("SOLID-COMMENT"), "a b");
    EXPECT_FALSE(store.given("RADIUS")); // after the empty argument
}

TEST(ParameterStore, FileArgumentsStopAtTheFirstEmptyOneAndNameTheListFile)
{
    ParameterStore store;
    store.setFileArguments("/w/in.ycl", "/w/in.ys3", "/w/run/Opt.ycl", "/w/out.ys3");
    EXPECT_EQ(store.text("OUTPUT-SOLID"), "/w/out.ys3");
    EXPECT_EQ(store.text("OUTPUT-LIST"), "/w/run/Opt.lst");

    ParameterStore partial;
    // The empty second path ends the assignment: the first path is kept, the two good ones after
    // it are dropped, and so no list file name is derived either.
    partial.setFileArguments("/w/in.ycl", "", "/w/Opt.ycl", "/w/out.ys3");
    EXPECT_TRUE(partial.given("INPUT-CL"));
    EXPECT_FALSE(partial.given("OUTPUT-CL"));
    EXPECT_FALSE(partial.given("OUTPUT-LIST"));
}

class ParameterCheck : public ParameterFiles {
protected:
    // A store whose files exist, so that only the values under test decide the check.
    ParameterStore& ready()
    {
        // For check() it is enough that the input files exist, so empty ones do. The outputs are
        // named but not created.
        store_.setFileArguments(write("in.ycl", "").string(), write("in.ys3", "").string(),
                                (folder_ / "Opt.ycl").string(), (folder_ / "out.ys3").string());
        return store_;
    }
};

TEST_F(ParameterCheck, VariableFeedBandsAreCompleted)
{
    ParameterStore& store = ready();
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{{"OPT_VARI_FEED", "1"},
                                                                                     {"OPT_VARI_SUBJECT", "0"},
                                                                                     {"TOOL_EDGE_LENG", "10"},
                                                                                     {"TOOL_LENGTH", "50"},
                                                                                     {"OPT_VARI_FEED1", "400"},
                                                                                     {"OPT_VARI_FEED2", "800"},
                                                                                     {"OPT_VARI_STEP1", "30"}})
        store.setByKey(key, value);
    // OPT_VARI_FEED 1 with subject 0 gives FEED-MODE 12; the DerivedModes test has subject 1 and
    // gets 2.
    store.derive();
    EXPECT_EQ(store.integer("FEED-MODE"), 12);
    EXPECT_GE(store.integer("MODE"), 1);
    ASSERT_FALSE(store.check());
    // OPT_VARI_STEP1 is read back as STEP0. With only two feeds and one step given, the last feed,
    // 800, runs on through FEED9 and the open steps become 100.
    EXPECT_DOUBLE_EQ(store.real("STEP0"), 30);
    for (int band = 2; band <= 9; ++band)
        EXPECT_DOUBLE_EQ(store.real("FEED" + std::to_string(band)), 800) << band;
    for (int band = 1; band <= 8; ++band)
        EXPECT_DOUBLE_EQ(store.real("STEP" + std::to_string(band)), 100) << band;
}

TEST_F(ParameterCheck, DerivedModes)
{
    ParameterStore& store = ready();
    store.setByKey("OPT_AIRCUT_FLAG", "1");
    store.setByKey("OPT_COMP_FLAG", "1");
    store.setByKey("OPT_COR_SLOW_FLAG", "1");
    store.setByKey("OPT_COR_SLOW_MODE", "2");
    store.setByKey("OPT_COR_CON_FLAG", "1");
    store.setByKey("OPT_VARI_FEED", "1");
    store.setByKey("OPT_VARI_SUBJECT", "1");
    store.setByKey("OPT_VARI_OUTER_FEED_FLAG", "1");
    store.derive();
    EXPECT_EQ(store.integer("MODE"), 2);
    EXPECT_EQ(store.integer("CLARC-MODE"), 1);
    EXPECT_EQ(store.integer("SLOW-MOD"), 35);
    EXPECT_EQ(store.integer("FEED-MODE"), 2);
    // The flag is set without an outer feed, so the 110 is supplied by derive().
    EXPECT_DOUBLE_EQ(store.real("OUTER-FEED"), 110);

    ParameterStore plain;
    plain.derive();
    EXPECT_EQ(plain.integer("MODE"), 0);
    EXPECT_EQ(plain.integer("FEED-MODE"), 0);
}

TEST_F(ParameterCheck, FailuresCarryTheirCodes)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> values;
        int code;
    };
    // The FEED-MODE 2 cases build on each other and show the order of the checks: no edge length
    // gives 5024, lengths without a second feed give 5032, and a complete band with a step of 130
    // gives 5041. Of the size checks, a radius of 3.5 on a diameter of 6 is more than half and
    // gives 5022, while exactly 3 passes; an edge of 20 and a shank of 40 on a tool 50 long give
    // 5023.
    const std::vector<Case> cases = {
        {{}, 0},
        {{{"OPT_TOOL_DIAM", "6"}, {"OPT_TOOL_RADI", "3.5"}}, 5022},
        {{{"OPT_TOOL_DIAM", "6"}, {"OPT_TOOL_RADI", "3"}}, 0},
        {{{"TOOL_EDGE_LENG", "20"}, {"TOOL_SHANK_LENG", "40"}, {"TOOL_LENGTH", "50"}}, 5023},
        {{{"OPT_AIRCUT_FLAG", "2"}, {"OPT_APP_SAFETY_DIST", "0.001"}}, 5011},
        {{{"FEED-MODE", "2"}}, 5024},
        {{{"FEED-MODE", "2"}, {"TOOL_EDGE_LENG", "10"}, {"TOOL_LENGTH", "50"}}, 5032},
        {{{"FEED-MODE", "2"},
          {"TOOL_EDGE_LENG", "10"},
          {"TOOL_LENGTH", "50"},
          {"OPT_VARI_FEED1", "1"},
          {"OPT_VARI_STEP1", "30"}},
         5032},
        {{{"FEED-MODE", "2"},
          {"TOOL_EDGE_LENG", "10"},
          {"TOOL_LENGTH", "50"},
          {"OPT_VARI_FEED1", "1"},
          {"OPT_VARI_FEED2", "1"},
          {"OPT_VARI_STEP1", "130"}},
         5041},
        {{{"FEED-MODE", "1"}}, 5051},
        {{{"OPT_CHECK_DEPTH", "1"}}, 5024},
        {{{"OPT_CHECK_G00", "3"}}, 5032},
        {{{"CUT-ZMAX", "1"}, {"CUT-ZMIN", "2"}}, 5026},
        {{{"FEED-MODE", "3"}, {"TOOL_EDGE_LENG", "10"}, {"TOOL_LENGTH", "50"}}, 5072},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Emptying the store drops the file arguments too, so ready() has to come after it in each
        // round.
        store_.clear();
        ParameterStore& store = ready();
        for (const auto& [key, value] : cases[i].values)
            store.setByKey(key, value);
        store.derive();
        // The same values again as overrides, which come after the derived ones.
        std::vector<std::string> overrides;
        // FEED-MODE is among the values derive() works out, and it comes to 0 in a store with
        // nothing set, so the table's own FEED-MODE is given again before check() sees it.
        for (const auto& [key, value] : cases[i].values)
            overrides.push_back(std::string(key) + "=" + value);
        store.applyOverrides(overrides);
        EXPECT_EQ(store.check().code, cases[i].code);
    }
}

TEST_F(ParameterCheck, MissingFilesNameTheirPath)
{
    ParameterStore store;
    // Naming no file at all gives the same 5001 as naming one that is missing.
    EXPECT_EQ(store.check().code, 5001);
    store.setFileArguments((folder_ / "none.ycl").string(), (folder_ / "none.ys3").string(), "o.ycl", "o.ys3");
    const ParameterError noCl = store.check();
    EXPECT_EQ(noCl.code, 5001);
    EXPECT_EQ(noCl.path, (folder_ / "none.ycl").string());
    // The input CL is looked for before the solid, so once it exists the same check goes on to
    // name the solid.
    store.setText("INPUT-CL", write("in.ycl", "").string());
    EXPECT_EQ(store.check().path, (folder_ / "none.ys3").string());
}

TEST_F(ParameterCheck, SettledValues)
{
    ParameterStore& store = ready();
    store.setByKey("APP_Z_LENG1", "5");
    store.setByKey("APP_Z_LENG2", "5");
    store.setByKey("APP_Z_RATE2", "0.5");
    store.setByKey("OPT_CUT_TOL", "0.2");
    store.setByKey("TOOL_EDGE_NUM", "0");
    // There is no derive() here: check() alone makes the changes read below, such as raising the
    // edge count from 0 to 1.
    ASSERT_FALSE(store.check());
    EXPECT_DOUBLE_EQ(store.real("AP1-LEN"), 0);
    EXPECT_DOUBLE_EQ(store.real("AP2-LEN"), 5);
    EXPECT_DOUBLE_EQ(store.real("AP2-FEED"), 100);
    EXPECT_FALSE(store.given("CUT-TOL")); // run mode 0 ignores the tolerance
    EXPECT_EQ(store.integer("NUM-EDGE"), 1);
    EXPECT_EQ(store.integer("ROTATION"), 1);
}

} // namespace
} // namespace tavdiravu
