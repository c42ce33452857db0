// The link-file reader: significant lines, tokens, sections, items and plural data.
#include "core/engine/InvLinkFile.h"
#include "core/engine/IofLogFile.h"
#include "LinkFileTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using linkfiletest::readText;
using linkfiletest::ScratchFolder;
using linkfiletest::writeText;

namespace {

using Tokens = std::vector<std::string>;

class IofLinkFileTest : public ::testing::Test {
protected:
    // A reader opened on a file holding `text`.
    InvLinkFile& open(const std::string& text)
    {
        writeText(folder.file("in.ylk"), text);
        reader = std::make_unique<InvLinkFile>(folder.file("in.ylk").c_str());
        // EXPECT, not ASSERT: the ASSERT macros return without a value, which a function returning
        // a reference cannot do.
        EXPECT_TRUE(reader->Open());
        return *reader;
    }

    // Every token of the next significant line.
    Tokens tokensOfNextLine(IofLinkFile& r)
    {
        char buffer[256];
        int length = 0;
        EXPECT_EQ(r.ReadLine(buffer, sizeof buffer, length), 0);
        // The tokens are cut from the current line, so the text from ReadLine has to be set before
        // the first GetNextToken. The length bounds the copy.
        r.SetCurrentLine(std::string(buffer, static_cast<std::size_t>(length)));
        Tokens tokens;
        std::string token;
        while (r.GetNextToken(token) == 0)
            tokens.push_back(token);
        return tokens;
    }

    // Declared before the reader, so it is destroyed after it: the reader is gone by the time the
    // folder is deleted.
    ScratchFolder folder;
    std::unique_ptr<InvLinkFile> reader;
};

TEST_F(IofLinkFileTest, CommentsBlankLinesAndBlanksOnlyGiveEndOfFile)
{
    // One ReadLine call has to pass over all four lines. The last one shows that tabs and blanks
    // may stand before the comment sign.
    InvLinkFile& r = open("# comment\n\n   \n\t  # indented comment\r\n");
    char buffer[256];
    // Starts at -1, so the zero checked below must have been stored by ReadLine.
    int length = -1;
    EXPECT_EQ(r.ReadLine(buffer, sizeof buffer, length), 1);
    EXPECT_EQ(length, 0);
}

TEST_F(IofLinkFileTest, SplitsLinesIntoTokens)
{
    struct Case {
        const char* line;
        Tokens tokens;
    };
    // Blanks separate tokens, and blanks inside quotes do not. The quotes stay in the token, and
    // text right after a closing quote still belongs to it: "a b"x is one token, y the next. A
    // carriage return before the line end is dropped.
    const Case cases[] = {
        {"  KEY   value  ", {"KEY", "value"}},
        {"KEY \"two words\" c", {"KEY", "\"two words\"", "c"}},
        {"KEY\t5.0", {"KEY\t5.0"}}, // a tab is part of the token
        {"TOOL_NAME \"a b\"x y", {"TOOL_NAME", "\"a b\"x", "y"}},
        {"CRLF line\r", {"CRLF", "line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        InvLinkFile& r = open(std::string(c.line) + "\n");
        EXPECT_EQ(tokensOfNextLine(r), c.tokens);
    }
}

TEST_F(IofLinkFileTest, LastLineWithoutLineEndIsReadThenEndOfFile)
{
    InvLinkFile& r = open("FIRST\r\nLAST");
    EXPECT_EQ(tokensOfNextLine(r), Tokens{"FIRST"});
    EXPECT_EQ(tokensOfNextLine(r), Tokens{"LAST"});
    char buffer[256];
    int length = 0;
    EXPECT_EQ(r.ReadLine(buffer, sizeof buffer, length), 1);
}

TEST_F(IofLinkFileTest, LongLineIsAReadErrorUntilReopened)
{
    // The buffer has 256 bytes, so 255 characters plus the terminator is the longest line that
    // fits and 256 is the first that does not.
    const std::string fits(255, 'A');
    const std::string tooLong(256, 'B');
    InvLinkFile& r = open(fits + "\r\n" + tooLong + "\nENDSECTION\n");
    IofLogFile log(folder.file("calc.log").c_str());
    ASSERT_TRUE(log.Open());
    r.m_log.Attach(&log);

    EXPECT_EQ(tokensOfNextLine(r), Tokens{fits}); // 255 characters and a CR still fit
    // The -2 of the failed ReadLine comes out of SkipSection unchanged. The ENDSECTION behind the
    // long line is not reached.
    EXPECT_EQ(r.SkipSection("SECTION"), -2);
    EXPECT_EQ(r.SkipSection("SECTION"), -2); // the failure sticks
    // readText opens the file on its own, so text still held in the stream's buffer would be
    // missing from it.
    log.Stream().flush();
    EXPECT_NE(readText(folder.file("calc.log"))
                  .find("### IofLinkFile::ReadLine : LinkFile read error\n"
                        "### IofLinkFile::SkipSection : error status = -2\n"),
              std::string::npos);

    ASSERT_TRUE(r.Open()); // back to the start, state cleared
    EXPECT_EQ(tokensOfNextLine(r), Tokens{fits});
}

TEST_F(IofLinkFileTest, SkipSectionStopsOnlyAtTheExactEndWord)
{
    // Neither a longer word nor lower case counts as the end word. The search consumes the
    // ENDSECTION line, so the next read gives NEXT; a further search meets the end of the file and
    // returns 1.
    InvLinkFile& r = open("ENDSECTIONX\nendsection\nITEM 1\nENDSECTION\nNEXT\n");
    EXPECT_EQ(r.SkipSection("SECTION"), 0);
    EXPECT_EQ(tokensOfNextLine(r), Tokens{"NEXT"});
    EXPECT_EQ(r.SkipSection("SECTION"), 1);
}

TEST_F(IofLinkFileTest, OperationsFailWhileNotOpen)
{
    // The file exists, so each -1 below comes from the missing Open() call and not from a missing
    // file.
    writeText(folder.file("in.ylk"), "HEADER\n");
    InvLinkFile r(folder.file("in.ylk").c_str());
    Tokens tokens;
    unsigned char plural = 0;
    char buffer[256];
    int length = 0;
    EXPECT_EQ(r.ReadLine(buffer, sizeof buffer, length), -1);
    EXPECT_EQ(r.ReadNextSection("HEADER SECTION", tokens), -1);
    EXPECT_EQ(r.ReadNextItem("SECTION", plural, tokens), -1);
    EXPECT_EQ(r.ReadNextPluralData(tokens), -1);
    EXPECT_EQ(r.SkipSection("SECTION"), -1);

    InvLinkFile missing(folder.file("missing.ylk").c_str());
    EXPECT_FALSE(missing.Open());
}

TEST_F(IofLinkFileTest, ReadsSectionsItemsAndPluralData)
{
    // The MODEL value holds an unquoted blank. In the HEADER block it comes back as one token
    // without its trailing blanks; the same key in the SECTION block is split into a and b.
    InvLinkFile& r = open("HEADER\n"
                          "  MODEL         /tmp/my model.mdl  \n"
                          "ENDHEADER\n"
                          "\n"
                          "SECTION CUTENTITY\n"
                          "   CUTMODE                      3060\n"
                          "    PURAL CUT_ORIGIN\n"
                          "    1.000000 0.000000 0.000000 0.000000\n"
                          "    ENDPURAL\n"
                          "   MODEL a b\n"
                          "   ENDHEADER\n"
                          "ENDSECTION\n");
    Tokens tokens;
    unsigned char plural = 0;

    ASSERT_EQ(r.ReadNextSection("HEADER SECTION", tokens), 0);
    EXPECT_EQ(tokens, Tokens{"HEADER"});
    // The vector is emptied between successful reads, so every comparison sees the words of one
    // line, whether or not the reader empties it itself.
    tokens.clear();
    ASSERT_EQ(r.ReadNextItem("HEADER", plural, tokens), 0);
    EXPECT_EQ(tokens, (Tokens{"MODEL", "/tmp/my model.mdl"}));
    tokens.clear();
    // Status 1 means that the block's end line was read. The next section search goes on behind
    // it.
    EXPECT_EQ(r.ReadNextItem("HEADER", plural, tokens), 1);

    ASSERT_EQ(r.ReadNextSection("HEADER SECTION", tokens), 0);
    EXPECT_EQ(tokens, (Tokens{"SECTION", "CUTENTITY"}));
    tokens.clear();
    ASSERT_EQ(r.ReadNextItem("SECTION", plural, tokens), 0);
    EXPECT_EQ(tokens, (Tokens{"CUTMODE", "3060"}));
    EXPECT_EQ(plural, 0);
    tokens.clear();
    ASSERT_EQ(r.ReadNextItem("SECTION", plural, tokens), 0);
    // The word PURAL is not handed out: the item's name becomes the first token and the flag tells
    // the caller to read the data lines next. Those end with status 1 at ENDPURAL, after which
    // items of the same section follow.
    EXPECT_EQ(tokens, Tokens{"CUT_ORIGIN"});
    EXPECT_EQ(plural, 1);
    tokens.clear();
    ASSERT_EQ(r.ReadNextPluralData(tokens), 0);
    EXPECT_EQ(tokens.size(), 4u);
    tokens.clear();
    EXPECT_EQ(r.ReadNextPluralData(tokens), 1);
    // Outside a HEADER block MODEL is an ordinary item, and only ENDSECTION ends a SECTION.
    ASSERT_EQ(r.ReadNextItem("SECTION", plural, tokens), 0);
    EXPECT_EQ(tokens, (Tokens{"MODEL", "a", "b"}));
    tokens.clear();
    ASSERT_EQ(r.ReadNextItem("SECTION", plural, tokens), 0);
    EXPECT_EQ(tokens, Tokens{"ENDHEADER"});
    tokens.clear();
    EXPECT_EQ(r.ReadNextItem("SECTION", plural, tokens), 1);
    EXPECT_EQ(r.ReadNextSection("HEADER SECTION", tokens), 1);
}

TEST_F(IofLinkFileTest, SectionSearchWithoutEndLinesAndWithoutWords)
{
    InvLinkFile& r = open("SECTION A\n  X 1\nSECTION B\n");
    Tokens tokens;
    // An empty word list is refused with -2, but unlike a read error this does not stick: the next
    // call still finds SECTION A.
    EXPECT_EQ(r.ReadNextSection("", tokens), -2);
    ASSERT_EQ(r.ReadNextSection("HEADER SECTION", tokens), 0);
    EXPECT_EQ(tokens, (Tokens{"SECTION", "A"}));
    tokens.clear();
    // No ENDSECTION is needed to move on: the search passes over the leftover item X 1 and stops
    // at the next line that starts with a wanted word.
    ASSERT_EQ(r.ReadNextSection("HEADER SECTION", tokens), 0);
    EXPECT_EQ(tokens, (Tokens{"SECTION", "B"}));
    EXPECT_EQ(r.ReadNextSection("HEADER SECTION", tokens), 1);
}

TEST(IofRemoveQuotesTest, RemovesEveryQuote)
{
    // A writable array, since the quotes are removed in place. Four quotes go, the two in the
    // middle included.
    char text[] = "\"C:/a b/\"model\".mdl\"";
    IofRemoveQuotes(text);
    EXPECT_STREQ(text, "C:/a b/model.mdl");
}

} // namespace
