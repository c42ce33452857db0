// Reading IGES files: record formats, section counts, parameter fields and the Global section.
#include "iges/entities/IgEntity.h"
#include "iges/entities/IgSurfaceOfRevolution.h"
#include "iges/file/Directory.h"
#include "iges/file/SgIges.h"
#include "iges/tests/IgesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace igestest;

namespace {

// Two lines with a quarter circle between them. Each entity takes two directory records, so their
// sequence numbers are 1, 3 and 5.
IgesBuilder threeLines()
{
    IgesBuilder b;
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;"});
    b.add({100, 0, "100,0.,0.,0.,1.,0.,0.,1.;"});
    b.add({110, 0, "110,1.,0.,0.,1.,1.,0.;"});
    return b;
}

// Reads the class-wide directory as pairs of sequence number and entity type, so it describes the
// file parsed last. The index i counts entities from 0 and is not a sequence number.
std::vector<std::pair<int, int>> directoryTable()
{
    std::vector<std::pair<int, int>> table;
    table.reserve(static_cast<std::size_t>(Directory::numberOfDirectory()));
    for (int i = 0; i < Directory::numberOfDirectory(); ++i)
        table.emplace_back(Directory::getDirectoryTable(i)->sequenceNo(),
                           Directory::getDirectoryTable(i)->entityType());
    return table;
}

} // namespace

TEST(IgesFile, EveryRecordFormatGivesTheSameDirectory)
{
    struct Case {
        const char* name;
        LineEnd lineEnd;
        std::string trailer;
    };
    const Case cases[] = {
        {"LF", LineEnd::Lf, ""},
        {"CR LF with two empty lines after T", LineEnd::CrLf, "\r\n\r\n"},
        {"bare 80-byte records", LineEnd::None, ""},
    };
    const std::vector<std::pair<int, int>> expected = {{1, 110}, {3, 100}, {5, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        IgesBuilder b = threeLines();
        b.lineEnd = c.lineEnd;
        b.trailer = c.trailer;
        // The parsed object stays in scope to the end of the loop body, while the checks below
        // read the class-wide state its parse filled.
        ParsedFile parsed(dir.write("m.igs", b.build()));
        ASSERT_EQ(parsed.code, 0);
        EXPECT_EQ(directoryTable(), expected);
        // With the two empty lines after T the last record is not at the very end of the file, and
        // the pointer must still stand on T.
        EXPECT_TRUE(SgIges::isTerminateSection(SgIges::terminate_section_ptr));
        // The last entity's parameters sit in the last P record, just before T.
        Ref<IgEntity> last(Directory::getDirectory(5)->createEntity());
        ASSERT_TRUE(last);
        EXPECT_EQ(last->getParameters(), 0);
    }
}

TEST(IgesFile, BrokenFilesEndWithTheirCode)
{
    const std::string good = threeLines().build();
    // A file without line ends whose 81st byte is a two-byte character's lead byte.
    IgesBuilder bare = threeLines();
    bare.lineEnd = LineEnd::None;
    std::string noLineEndHigh = bare.build();
    // Without line ends a record is exactly 80 bytes, so index 80 is the first byte of the second
    // record. With line feeds that byte stands at 81, which the first case below overwrites.
    noLineEndHigh[80] = '\x93';
    // 81 bytes are one record and its line feed, so the file now ends with a parameter record.
    std::string lastNotT = good.substr(0, good.size() - 81);
    std::string zeroG = good;
    // The search runs backwards and meets the T in column 73 of the last record. Taking off 72
    // gives the start of that record, where the counts stand in fields of 8: S at 0, G at 8, D at
    // 16 and P at 24.
    const std::size_t t = zeroG.rfind('T', zeroG.size() - 2) - 72;
    zeroG.replace(t + 8, 8, "G      0");
    std::string hugeP = good;
    hugeP.replace(t + 24, 8, "P9999999");
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    // The short files differ in their code: no bytes give 4, like a file that is absent; 60 bytes
    // do not fill one record and give 14; 81 bytes are a whole Start record, so the reader gets as
    // far as missing the T and gives 13.
    const Case cases[] = {
        {"lead byte after the first line end", std::string(good).replace(81, 1, "\x88"), 14},
        {"lead byte at offset 80 without line ends", noLineEndHigh, 14},
        {"last record is not T", lastNotT, 13},
        {"G count 0", zeroG, 15},
        {"P count beyond the file", hugeP, 15},
        {"empty file", "", 4},
        {"60 bytes", good.substr(0, 60), 14},
        {"81 bytes", good.substr(0, 81), 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ParsedFile parsed(dir.write("m.igs", c.bytes));
        EXPECT_EQ(parsed.code, c.code);
    }
    TempDir dir;
    ParsedFile missing(dir.path("absent.igs"));
    EXPECT_EQ(missing.code, 4);
}

TEST(IgesFile, ParameterFields)
{
    // The delimiters are those of the last file parsed.
    SgIges::delim_parameter = ',';
    SgIges::delim_record = ';';
    // The status starts at 7, which none of the calls reports, so a call that fails to set it is
    // noticed.
    int length = 0, status = 7;
    // The D exponent is read like an E. The length 6 counts the characters before the delimiter,
    // and nextParameterPointer takes it to reach the following field.
    EXPECT_DOUBLE_EQ(SgIges::getDoubleParameter("1.0D-3,", length, status), 0.001);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(length, 6);
    status = 7;
    // An empty field is a valid zero with status 0, so only the status tells it from the text
    // below that cannot be read.
    EXPECT_EQ(SgIges::getDoubleParameter(",", length, status), 0.0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(length, 0);
    // 1.0E999 does not fit a double. The result is 0 with status -1, not infinity.
    EXPECT_EQ(SgIges::getDoubleParameter("1.0E999,", length, status), 0.0);
    EXPECT_EQ(status, -1);
    // A field of blanks counts as an empty one.
    EXPECT_EQ(SgIges::getIntegerParameter("   ;", length, status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SgIges::getIntegerParameter(" 42 ,", length, status), 42);
    EXPECT_EQ(SgIges::getIntegerParameter("x,", length, status), 0);
    EXPECT_EQ(status, -1);

    // The length covers the count and the H as well as the text: 1 + 1 + 5 = 7. In the next case
    // the two leading blanks count too: 2 + 2 + 3 = 7.
    const char* text = SgIges::getHollerithParameter("5HHELIX,", length, status);
    EXPECT_STREQ(text, "HELIX");
    EXPECT_EQ(length, 7);
    text = SgIges::getHollerithParameter("  3Habc,", length, status);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(length, 7);
    // A count that runs past the text copies nothing and ends the field at the end.
    const char* shortText = "9Habc";
    // The count asks for 9 characters where 3 are left. The length then covers all 5 characters of
    // the text, which the next pointer check relies on.
    EXPECT_EQ(SgIges::getHollerithParameter(shortText, length, status), nullptr);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(SgIges::nextParameterPointer(shortText, length), shortText + 5);
    // Not a Hollerith string: status unchanged, length the blanks.
    status = 5;
    EXPECT_EQ(SgIges::getHollerithParameter(" 12,", length, status), nullptr);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(length, 1);
    // The next field never starts past the end of the text.
    const char* end = "7";
    // Position end + 1 is the terminating null. Stepping over a delimiter that is not there would
    // go past it.
    EXPECT_EQ(SgIges::nextParameterPointer(end, 1), end + 1);
    EXPECT_EQ(SgIges::nextParameterPointer(end + 1, 0), end + 1);
}

TEST(IgesFile, GlobalSectionDelimitersAndValues)
{
    TempDir dir;
    IgesBuilder b = threeLines();
    ParsedFile plain(dir.write("a.igs", b.build()));
    ASSERT_EQ(plain.code, 0);
    // The Global text begins with two empty fields, which leave both delimiters at their defaults.
    EXPECT_EQ(SgIges::delim_parameter, ',');
    EXPECT_EQ(SgIges::delim_record, ';');
    EXPECT_STREQ(SgIges::file_name, "test.igs");
    EXPECT_EQ(SgIges::unit_flag, 2);
    EXPECT_DOUBLE_EQ(SgIges::resolution, 1.0e-6);
    EXPECT_EQ(SgIges::version, 11);
    EXPECT_STREQ(SgIges::date_of_model_created, "20260101.000000");
    EXPECT_EQ(SgIges::global_parsed, 1);

    // The first field names the semicolon and is already closed by it, and the second names the
    // colon that ends the section.
    b.global = "1H;;1H:;4HTEST;8Hsemi.igs;4HTEST;3H1.0;32;38;6;308;15;4HTEST;1.;1;2HIN;"
               "1;0.01;15H20260101.000000;1.0D-3:";
    // The parameter data has to use the same delimiters as the Global section. The else matters: a
    // comma turned into a semicolon must not become a colon in the same step, so "110,0.;" gives
    // "110;0.:".
    for (Entity& e : b.entities)
        for (char& c : e.params)
            if (c == ',')
                c = ';';
            else if (c == ';')
                c = ':';
    // The first parsed object is still alive here, but the class-wide values are now those of the
    // second file.
    ParsedFile semi(dir.write("b.igs", b.build()));
    ASSERT_EQ(semi.code, 0);
    EXPECT_EQ(SgIges::delim_parameter, ';');
    EXPECT_EQ(SgIges::delim_record, ':');
    EXPECT_STREQ(SgIges::file_name, "semi.igs");
    EXPECT_EQ(SgIges::unit_flag, 1);
    EXPECT_DOUBLE_EQ(SgIges::resolution, 0.001);
    Ref<IgEntity> line(Directory::getDirectory(5)->createEntity());
    EXPECT_EQ(line->getParameters(), 0);
}

TEST(IgesFile, SenderSystemAndSubsetSwitches)
{
    struct Case {
        const char* systemId;
        int uwDirection;
        int shrink;
        int baseLineIsUnit;
    };
    // The last row shows the values for a sender that is not recognised. The rows also run in one
    // process, so a switch changed by one file must be set anew by the next: the direction goes
    // from 0 back to 1 after the second row.
    const Case cases[] = {
        {"SolidWorks 2020", 1, 1, 0},
        {"Nihon UNISYS CADCEUS", 0, 1, 1},
        {"THINKDESIGN 2009", 1, 1, 1},
        {"Some Other CAD", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemId);
        TempDir dir;
        IgesBuilder b = threeLines();
        // The count is worked out from the text, since a wrong one would shift the fields that
        // follow: "SolidWorks 2020" has 15 characters and becomes "15HSolidWorks 2020".
        const std::string id = std::to_string(std::string(c.systemId).size()) + "H" + c.systemId;
        b.global = ",,4HTEST,8Htest.igs," + id + ",3H1.0,32,38,6,308,15;";
        ParsedFile parsed(dir.write("m.igs", b.build()));
        ASSERT_EQ(parsed.code, 0);
        EXPECT_STREQ(SgIges::system_id, c.systemId);
        EXPECT_EQ(IgEntity::srev_uw_direction, c.uwDirection);
        EXPECT_EQ(IgSurfaceOfRevolution::shrink_surface, c.shrink);
        EXPECT_EQ(IgEntity::srev_base_line_is_unit, c.baseLineIsUnit);
    }
    TempDir dir;
    IgesBuilder b = threeLines();
    // Two blanks stand before the number, and more text follows it. The version kept is only
    // "2.0".
    b.start = "JAMA-IS VERSION  2.0 rest of the line";
    ParsedFile parsed(dir.write("m.igs", b.build()));
    ASSERT_EQ(parsed.code, 0);
    EXPECT_EQ(SgIges::iges_subset, 1);
    EXPECT_STREQ(SgIges::jama_is_version, "2.0");
}

TEST(IgesFile, ShiftJisGlobalTextIsDecoded)
{
    TempDir dir;
    IgesBuilder b = threeLines();
    // "テスト" in CP932, six bytes.
    b.global = ",,6H\x83\x65\x83\x58\x83\x67,8Htest.igs;";
    ParsedFile parsed(dir.write("m.igs", b.build()));
    ASSERT_EQ(parsed.code, 0);
    // The count 6 is in bytes of the file, not in characters, so the field is measured before its
    // three characters are decoded.
    EXPECT_STREQ(SgIges::product_id_sender, "テスト");
}
