/*
 * Feeds single tool comments of a CL file to the parser and checks the text to be written in their
 * place, along with the values taken over from them. A value given in the link file replaces the
 * one in the comment, while a value left open is taken from the comment and can rebuild the tool
 * at once. The parser keeps state between calls: lines that a group lacks are handed out when the
 * next group begins, and the taper's origin line after the three taper lines. The order of the
 * comments within a test therefore matters.
 */
#include "diravu/lib/ToolComments.h"

#include "diravu/lib/ParameterStore.h"
#include "diravu/lib/ToolAssembly.h"

#include <gtest/gtest.h>

namespace tavdiravu {
namespace {

using Values = std::vector<std::pair<const char*, const char*>>;

// A store, a tool and a parser that work on one another. The parser is set up before the
// constructor body fills the store and builds the tool, so it has to see later changes to both,
// and it must stay the last member.
struct CommentFixture {
    explicit CommentFixture(const std::vector<std::pair<const char*, const char*>>& values)
    {
        for (const auto& [key, value] : values)
            parameters.setByKey(key, value);
        tool.build(parameters, 0);
    }
    ParameterStore parameters;
    ToolAssembly tool;
    ToolComments comments{parameters, tool, 0};
};

TEST(ToolComments, DiameterIsTakenOrWrittenBack)
{
    CommentFixture open(Values{});
    ParsedComment parsed = open.comments.parse("F DIAM=6.0000,RADI=1.0000,RADI");
    EXPECT_EQ(parsed.kind, CommentClass::Geometry);
    EXPECT_DOUBLE_EQ(open.parameters.real("DIAM"), 6);
    EXPECT_DOUBLE_EQ(open.parameters.real("RADIUS"), 1);
    // A diameter learnt from a comment is used but does not count as given, so it does not gain
    // the precedence of a link-file value.
    EXPECT_FALSE(open.parameters.given("DIAM"));
    EXPECT_EQ(open.tool.body(0).shape, ToolBody::kCornerRadius); // rebuilt at once
    EXPECT_EQ(parsed.text, "F DIAM=6.0000,RADI=1.0000,RADI");

    CommentFixture set(Values{{"OPT_TOOL_DIAM", "8"}, {"OPT_TOOL_RADI", "1"}, {"OPT_TOOL_CL_INFO", "0"}});
    EXPECT_EQ(set.comments.parse("F DIAM=6.0000,RADI=1.0000,RADI").text, "F DIAM=8.0000,RADI=1.0000,RADI");
    // With the diameter at 8, a radius of 3 is no longer half of it, so the word BALL in the
    // comment becomes RADI.
    CommentFixture flat(Values{{"OPT_TOOL_DIAM", "8"}});
    // The radius the link file left open comes from the comment; the given diameter wins.
    EXPECT_EQ(flat.comments.parse("F DIAM=6.0000,RADI=3.0000,BALL").text, "F DIAM=8.0000,RADI=3.0000,RADI");

    // A radius of 3.5 is more than half the diameter of 6, which no tool can have.
    CommentFixture tooRound(Values{});
    EXPECT_EQ(tooRound.comments.parse("F DIAM=6.0000,RADI=3.5000,RADI").error, 5022);
}

TEST(ToolComments, ValueRewrites)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> values;
        const char* comment;
        const char* written; // "" when the record is dropped
    };
    // A chuck height of 0 drops the line whether the zero stands in the comment or in the link
    // file, and so does a bottom diameter of 0, even with a height given. Rewritten lengths carry
    // three decimals, diameters four and the flute length two, while an untouched value keeps its
    // text, as in LIFE=120M.
    const std::vector<Case> cases = {
        {{}, "F LIFE=UNDEF", "F LIFE=0M"},
        {{{"TOOL_LIFE", "1000000"}}, "F LIFE=120M", "F LIFE=UNDEF"},
        {{}, "F LIFE=120M", "F LIFE=120M"},
        {{}, "F CHUCK-HEIGHT2=0", ""},
        {{{"HOLD_CHUCK2_HEIGHT", "0"}}, "F CHUCK-HEIGHT2=12", ""},
        {{}, "F CHUCK-HEIGHT2=12", "F CHUCK-HEIGHT2=12.000"},
        {{}, "F CELENG=UNDEF", "F CELENG=UNDEF"},
        {{{"TOOL_EDGE_LENG", "12"}}, "F CELENG=20MM", "F CELENG=12.00MM"},
        {{{"TOOL_SHANK_LENG", "30"}}, "F SHANK-LENG=20,DIAM=6", "F SHANK-LENG=30.000,DIAM=6.0000"},
        {{{"HOLD_CHUCK1_ORG_HEIGHT", "5"}}, "F CHUCK-ORG1=4,BOT-DIAM=0", ""},
        {{{"APP_Z_LENG1", "1"}}, "F SOMETHING=1", "F SOMETHING=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        // A new fixture for each case, since parsing may store values that would change the next
        // result.
        CommentFixture f(c.values);
        EXPECT_EQ(f.comments.parse(c.comment).text, c.written);
    }
}

TEST(ToolComments, MissingHolderLinesAreAddedWhenTheNextGroupBegins)
{
    // The link file gives what the line CHUCK-ORG1 needs, but the comments below never bring that
    // line.
    CommentFixture f(Values{{"HOLD_CHUCK1_BOT_DIAM", "15"}, {"HOLD_CHUCK1_ORG_HEIGHT", "5"}});
    (void)f.comments.parse("F CHUCK-LENG1=30,DIAM=20");
    EXPECT_TRUE(f.comments.completeGroups().empty());
    (void)f.comments.parse("F CHUCK-HEIGHT1=40");
    EXPECT_TRUE(f.comments.completeGroups().empty());
    (void)f.comments.parse("F CHUCK-LENG2=30,DIAM=30");
    // CHUCK-LENG2 shows that group 1 is over, so its missing line is due now, with the link file's
    // 5 and 15. It is handed out once: the call after the next comment returns nothing.
    EXPECT_EQ(f.comments.completeGroups(), std::vector<std::string>{"F CHUCK-ORG1=5.000,BOT-DIAM=15.0000"});
    (void)f.comments.parse("F CHUCK-HEIGHT2=10");
    EXPECT_TRUE(f.comments.completeGroups().empty());
}

TEST(ToolComments, TaperLinesAndTheirOrigin)
{
    CommentFixture f(Values{{"OPT_TOOL_DIAM", "6"},
                            {"TOOL_TAPER_DIAM", "10"},
                            {"TOOL_TAPER_ANG", "45"},
                            {"TOOL_TAPER_ORG_HEIGHT", "8"},
                            {"TOOL_TAPER_ORIGIN", "1"}});
    // Origin 1 in the link file means the lower face and is stored as TAPER-REF 0.
    ASSERT_EQ(f.parameters.integer("TAPER-REF"), 0);
    EXPECT_EQ(f.comments.parse("F TAPER-LOC-Z=UNDEF").text, "F TAPER-LOC-Z=8.000");
    EXPECT_EQ(f.comments.parse("F TAPER-DIAM=UNDEF").text, "F TAPER-DIAM=10.0000");
    // Two of the three taper lines have been parsed, and the origin line waits for the third.
    // After that it comes once only.
    EXPECT_FALSE(f.comments.taperOriginLine());
    EXPECT_EQ(f.comments.parse("F TAPER-ANGLE=UNDEF").text, "F TAPER-ANGLE=45.0000");
    EXPECT_EQ(f.comments.taperOriginLine(), "F TAPER-ORIGIN=LOWER");
    EXPECT_FALSE(f.comments.taperOriginLine());

    CommentFixture open(Values{{"OPT_TOOL_DIAM", "6"}});
    EXPECT_EQ(open.comments.parse("F TAPER-ORIGIN=UPPER").text, "F TAPER-ORIGIN=UPPER");
    // With no taper in the link file the comment decides, and UPPER is stored as 1.
    EXPECT_EQ(open.parameters.integer("TAPER-REF"), 1);
}

TEST(ToolComments, ALoweredTaperIsDescribedFromItsLowerFace)
{
    // Measured from the upper face (TOOL_TAPER_ORIGIN 0), the taper 10 wide at 45 degrees on a
    // tool 6 wide begins (10 - 6) / 2 = 2 lower: the first build moves TAPER-Z from 8 to 6.
    CommentFixture f(Values{{"OPT_TOOL_DIAM", "6"},
                            {"TOOL_TAPER_DIAM", "10"},
                            {"TOOL_TAPER_ANG", "45"},
                            {"TOOL_TAPER_ORG_HEIGHT", "8"},
                            {"TOOL_TAPER_ORIGIN", "0"}});
    ASSERT_TRUE(f.tool.taperLowered());
    ASSERT_NEAR(f.parameters.real("TAPER-Z"), 6, 1e-9);
    struct Case {
        const char* comment;
        const char* written;
    };
    // The cases share one fixture on purpose: each parse must leave the reference at 1 and the
    // height at 6 for the next.
    const Case cases[] = {
        {"F TAPER-LOC-Z=UNDEF", "F TAPER-LOC-Z=6.000"},
        {"F TAPER-DIAM=UNDEF", "F TAPER-DIAM=10.0000"},
        {"F TAPER-ANGLE=UNDEF", "F TAPER-ANGLE=45.0000"},
        {"F TAPER-ORIGIN=UPPER", "F TAPER-ORIGIN=LOWER"},
        // A rebuild during the parse does not lower the taper again.
        {"F DIAM=6.0000,FLAT", "F DIAM=6.0000,FLAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(f.comments.parse(c.comment).text, c.written);
        EXPECT_EQ(f.parameters.integer("TAPER-REF"), 1) << "the reference gets its value back";
        EXPECT_NEAR(f.parameters.real("TAPER-Z"), 6, 1e-9);
    }

    // Without the origin line, the one written after the three taper lines names the lower face.
    CommentFixture g(Values{{"OPT_TOOL_DIAM", "6"},
                            {"TOOL_TAPER_DIAM", "10"},
                            {"TOOL_TAPER_ANG", "45"},
                            {"TOOL_TAPER_ORG_HEIGHT", "8"},
                            {"TOOL_TAPER_ORIGIN", "0"}});
    for (const char* comment : {"F TAPER-LOC-Z=UNDEF", "F TAPER-DIAM=UNDEF", "F TAPER-ANGLE=UNDEF"})
        (void)g.comments.parse(comment);
    EXPECT_EQ(g.comments.taperOriginLine(), "F TAPER-ORIGIN=LOWER");

    // A taper that no build lowered keeps its upper face.
    CommentFixture upper(Values{{"OPT_TOOL_DIAM", "6"}, {"TOOL_TAPER_DIAM", "10"}, {"TOOL_TAPER_ORIGIN", "0"}});
    // No taper angle is given, so there is no cone height to lower the taper by. The store's upper
    // face then wins over the LOWER in the comment.
    ASSERT_FALSE(upper.tool.taperLowered());
    EXPECT_EQ(upper.comments.parse("F TAPER-ORIGIN=LOWER").text, "F TAPER-ORIGIN=UPPER");
}

TEST(ToolComments, ClearanceSpindleAndFeed)
{
    CommentFixture f(Values{{"FEED-MODE", "1"}, {"OPT_VARI_100PER_FEED", "800"}});
    // The first CLEAR sets the height and keeps its text; a later one that differs is rewritten to
    // the first, 50.
    EXPECT_EQ(f.comments.parse("F CLEAR=50").text, "F CLEAR=50");
    EXPECT_EQ(f.comments.parse("F CLEAR=70").text, "F CLEAR=50.000");
    (void)f.comments.parse("F DIAM=6,RADI=1");
    // The bottom clearance is the clearance less the corner radius just parsed: 50 - 1 = 49.
    EXPECT_EQ(f.comments.parse("F CLEAR-BOTTOM=0").text, "F CLEAR-BOTTOM=49.000");
    (void)f.comments.parse("F S=12000");
    EXPECT_DOUBLE_EQ(f.comments.spindleSpeed(), 12000);
    // The link file's feed of 800 replaces the 300 in the comment, and feed() reports the replaced
    // value.
    EXPECT_EQ(f.comments.parse("F F=300").text, "F F=800");
    EXPECT_DOUBLE_EQ(f.comments.feed(), 800);
}

} // namespace
} // namespace tavdiravu
