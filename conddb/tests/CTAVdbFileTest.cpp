// Database files byte for byte: the header and end marker, records in and out, the version-100
// condition layout, items a newer writer added, Windows-written names, and damaged files.
#include "DbBytes.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "conddb/CTAVdbFile.h"
#include "conddb/TAVdbToolInfo.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace conddb_test;

namespace {

// The five real numbers differ from one another, so two of them written in the wrong order show up
// in a byte comparison. Diameter 6 with tip radius 3 also fits the ball type.
CTAVdbTool makeTool(std::uint32_t n, const std::string& name, std::int32_t userDef)
{
    CTAVdbTool tool;
    tool.m_uuid = testGuid(n);
    tool.m_strName = name;
    tool.m_nLevel = 2;
    tool.m_nUserDef = userDef;
    tool.m_nReferenceTool = 0;
    tool.m_nType = CTAVdbTool::kBall;
    tool.m_nMaterial = 1;
    tool.m_lfDiameter = 6.0;
    tool.m_lfBladeLength = 12.0;
    tool.m_lfTipRadius = 3.0;
    tool.m_lfTipWidth = 0.5;
    tool.m_lfTipAngle = 0.0;
    return tool;
}

// Finds the bytes at any offset, not just at record starts. An empty needle would always be found,
// so callers pass real content.
bool contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Gives a GUID in the form the test files store it, for searching raw file bytes; its text form
// would not be found there.
Bytes guidBytes(const platform::Guid& guid)
{
    return DbBytes().guid(guid).bytes();
}

// Turns the state of the database into text, so that two states can be compared with one string
// comparison. Each call overwrites the same dump.txt in the folder.
std::string dumpOf(const CTAVdbCuttingDB& db, const ScratchDir& dir)
{
    const auto path = dir.path("dump.txt");
    db.DBDump(path.string());
    return readText(path);
}

} // namespace

// Fixes the file layout: tools (id 10) come first, then materials (20), then the user's tool list
// (40), each record closed by a separator. A change to the order or width of a field breaks files
// already written, and this test with them.
TEST(DatabaseFile, UserToolFileIsByteExact)
{
    ScratchDir dir;
    CTAVdbCuttingDB db;
    CTAVdbTool tool = makeTool(1, "Ball 6", /*userDef=*/1);
    db.AddCopyTool(tool, /*addToMyTools=*/true);
    CTAVdbMaterial material;
    material.m_uuid = testGuid(20);
    material.m_strName = "Wax";
    material.m_nLevel = 1;
    material.m_nUserDef = 1;
    material.m_nGuidMatrial = 6;
    material.m_uuidBaseMaterial = testGuid(21);
    db.AddCopyMaterial(material);

    const auto path = dir.path("user_db1.dbt");
    ASSERT_TRUE(db.SaveToolAndMaterial(272, path.string().c_str()));

    DbBytes expected;
    expected.header(100, 272);
    // After the name come level, user flag, reference tool, type and material: 2, 1, 0, 1, 1. The
    // real numbers follow in the order diameter, blade length, tip radius, tip width and tip
    // angle.
    expected.i32(10).guid(tool.m_uuid).str("Ball 6").i32(2).i32(1).i32(0).i32(1).i32(1);
    expected.f64(6.0).f64(12.0).f64(3.0).f64(0.5).f64(0.0).separator();
    expected.i32(20).guid(material.m_uuid).str("Wax").i32(1).i32(1).i32(6).guid(testGuid(21)).separator();
    // This record is here because the tool was added with `addToMyTools` set. It holds just the
    // GUID and relies on the tool record for the rest.
    expected.i32(40).guid(tool.m_uuid).separator();
    expected.endMarker();
    const Bytes actual = readFile(path);
    EXPECT_EQ(actual, expected.bytes());

    // The header is spelled out by hand so that a mistake shared by `DbBytes` and the writer would
    // still show. The magic is "BDVT", 0x64 is version 100, and 0x10 0x01 is 0x0110, or 272, low
    // byte first; the last four bytes are a count of zero.
    const Bytes head{0x42, 0x44, 0x56, 0x54, 0x64, 0, 0, 0, 0x10, 0x01, 0, 0, 0, 0, 0, 0};
    // Sixteen header bytes and a four-byte end marker are the least a file can have; below that
    // the two comparisons would read outside the buffer.
    ASSERT_GE(actual.size(), 20u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), actual.begin()));
    // The end marker spells "TVDB", the magic read backwards.
    EXPECT_EQ(Bytes(actual.end() - 4, actual.end()), (Bytes{0x54, 0x56, 0x44, 0x42}));
}

// The delete mark lives in memory and must not reach the file as a record of its own: saving skips
// the marked tool, so a reload cannot bring it back.
TEST(DatabaseFile, DeleteMarkedToolLeavesNoTrace)
{
    ScratchDir dir;
    CTAVdbCuttingDB db;
    CTAVdbTool kept = makeTool(1, "Kept", 1);
    CTAVdbTool gone = makeTool(2, "Gone", 1);
    db.AddCopyTool(kept, false);
    db.AddCopyTool(gone, false);
    ASSERT_TRUE(db.DeleteTool(gone.m_uuid));

    const auto path = dir.path("user_db1.dbt");
    ASSERT_TRUE(db.SaveToolAndMaterial(272, path.string().c_str()));
    const Bytes bytes = readFile(path);
    EXPECT_FALSE(contains(bytes, guidBytes(gone.m_uuid)));
    EXPECT_FALSE(contains(bytes, Bytes{'G', 'o', 'n', 'e'}));
    // Shows that the search does find a GUID that is present, without which the two checks above
    // would prove little.
    EXPECT_TRUE(contains(bytes, guidBytes(kept.m_uuid)));

    CTAVdbCuttingDB reloaded;
    ASSERT_TRUE(reloaded.LoadDB(272, path.string()));
    std::vector<TAVdbToolInfo> tools;
    ASSERT_EQ(reloaded.EnumToolInfo(tools), 1);
    EXPECT_EQ(tools[0].m_strName, "Kept");
}

// Version 100 stores two process sets for a condition, so the third one, for drilling, has to come
// out with default values and not with bytes of the next record.
TEST(DatabaseFile, Version100ConditionHasZeroDrillingSet)
{
    CTAVdbCuttingDB db;
    ASSERT_TRUE(db.LoadDB(32, testData("conditions_v100.dbc").string())) << db.GetLastFileErrorText();

    platform::Guid tool;
    platform::Guid wax;
    ASSERT_TRUE(platform::Guid::fromRpcString("3f2504e0-4f89-11d3-9a0c-0305e82c3301", tool));
    ASSERT_TRUE(platform::Guid::fromRpcString("69018d61-a8e2-4cf9-b406-e71b87f48b69", wax));
    CTAVdbCondition condition;
    ASSERT_TRUE(db.LookupCondition(CTAVdbConditionKey(tool, wax), condition));
    EXPECT_EQ(condition.m_aValue[0], (CTAVdbCondition::ConditionValue{300.0, 6500, 1.0, 2.5, 0.3, 0}));
    // The second set has its own feed and steps, which shows that the reader moved on by exactly
    // one set.
    EXPECT_EQ(condition.m_aValue[1], (CTAVdbCondition::ConditionValue{200.0, 6500, 0.5, 0.2, 0.0, 0}));
    EXPECT_EQ(condition.m_aValue[2], CTAVdbCondition::ConditionValue{});

    // Saved again, it is a current file: version 1300, three sets, the header values kept.
    ScratchDir dir;
    const auto path = dir.path("Rowan.dbc");
    // Mode 0 writes kind 32, the same kind the old file was loaded as.
    ASSERT_TRUE(db.SaveCondition(0, path.string().c_str()));
    const Bytes bytes = readFile(path);
    // The four header values come from the old file and have to survive the load and the save.
    // Only this prefix is compared, since records follow it.
    const Bytes head = DbBytes().header(1300, 32, {1, 7, 2, 9}).bytes();
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    CTAVdbCuttingDB reloaded;
    ASSERT_TRUE(reloaded.LoadDB(32, path.string()));
    CTAVdbCondition again;
    ASSERT_TRUE(reloaded.LookupCondition(CTAVdbConditionKey(tool, wax), again));
    EXPECT_EQ(again.m_aValue[1], condition.m_aValue[1]);
}

// Lets older programs open newer files: after the fields it knows, the reader passes over
// four-byte items until it meets the separator.
TEST(DatabaseFile, ItemsAddedByANewerWriterArePassedOver)
{
    ScratchDir dir;
    DbBytes file;
    file.header(100, 16);
    // A tool whose data part is followed by two items this reader does not know.
    file.i32(10).guid(testGuid(1)).str("Extended").i32(1).i32(0).i32(1).i32(0).i32(0);
    file.f64(3.0).f64(8.0).f64(0.0).f64(0.0).f64(0.0).i32(77).i32(-5).separator();
    // The material is there to prove that reading resumed at the right place. Had the extra items
    // 77 and -5 been left unread, 77 would have been taken for a record id.
    file.material(testGuid(2), "Next", 0, 3);
    file.endMarker();
    const auto path = dir.path("butilin.dbt");
    writeFile(path, file.bytes());

    CTAVdbCuttingDB db;
    ASSERT_TRUE(db.LoadDB(16, path.string())) << db.GetLastFileErrorText();
    CTAVdbTool tool;
    ASSERT_TRUE(db.GetTooInfo(testGuid(1), tool));
    EXPECT_EQ(tool.m_strName, "Extended");
    EXPECT_EQ(tool.m_lfDiameter, 3.0);
    CTAVdbMaterial material;
    ASSERT_TRUE(db.GetMaterialInfo(testGuid(2), material));
    EXPECT_EQ(material.m_nGuidMatrial, 3);
}

// A name is stored with a four-byte length in front that counts the closing zero, so 300
// characters give 301. The length is too large for one byte, which would show a length cut short.
TEST(DatabaseFile, LongNameRoundTripsWithItsLengthItem)
{
    ScratchDir dir;
    CTAVdbCuttingDB db;
    CTAVdbTool tool = makeTool(1, std::string(300, 'x'), 0);
    db.AddCopyTool(tool, false);
    const auto path = dir.path("butilin.dbt");
    // Mode 0 writes the built-in kind 16, which is why the tool above is made with a user flag of
    // 0.
    ASSERT_TRUE(db.SaveToolAndMaterial(0, path.string().c_str()));

    const Bytes bytes = readFile(path);
    // header 16, id 4, GUID 16, then the length item
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_EQ(Bytes(bytes.begin() + 36, bytes.begin() + 40), DbBytes().i32(301).bytes());
    CTAVdbCuttingDB reloaded;
    ASSERT_TRUE(reloaded.LoadDB(16, path.string()));
    CTAVdbTool back;
    ASSERT_TRUE(reloaded.GetTooInfo(tool.m_uuid, back));
    EXPECT_EQ(back.m_strName, tool.m_strName);
}

// Names stored in code page 932 are turned into UTF-8 while loading, so the rest of the program
// sees one encoding. The comparisons need this source file to be compiled as UTF-8.
TEST(DatabaseFile, WindowsWrittenJapaneseNamesOpenIntact)
{
    CTAVdbCuttingDB db;
    ASSERT_TRUE(db.LoadDB(272, testData("user_tools_cp932.dbt").string())) << db.GetLastFileErrorText();
    std::vector<TAVdbToolInfo> tools;
    ASSERT_EQ(db.EnumToolInfo(tools), 2);
    EXPECT_EQ(tools[0].m_strName, "ボールエンドミル");
    // The flag comes from the tool list stored in the same file, not from the tool record.
    EXPECT_EQ(tools[0].m_nMyTool, 1);
    EXPECT_EQ(tools[1].m_strName, "フラット３ｍｍ");
    std::vector<CTAVdbMaterial> materials;
    ASSERT_EQ(db.EnumMaterialInfo(materials), 1);
    EXPECT_EQ(materials[0].m_strName, "自作ワックス");

    // Written back, the names are UTF-8.
    ScratchDir dir;
    const auto path = dir.path("user_db1.dbt");
    ASSERT_TRUE(db.SaveToolAndMaterial(272, path.string().c_str()));
    const Bytes bytes = readFile(path);
    const std::string utf8 = "ボールエンドミル";
    // Searching the raw bytes checks the encoding on disk; a reload alone could also pass if the
    // name had been written back in the old encoding.
    EXPECT_TRUE(contains(bytes, Bytes(utf8.begin(), utf8.end())));
}

// For the built-in materials the name in the file gives way to the one the program holds, so files
// with outdated names still show the current ones.
TEST(DatabaseFile, BuiltinMaterialTakesItsNameFromTheTable)
{
    ScratchDir dir;
    platform::Guid abs;
    // The text mixes upper and lower case hex digits, and the parser has to accept both.
    ASSERT_TRUE(platform::Guid::fromRpcString("851331D2-5828-4f24-80FE-59A43654B4A0", abs));
    platform::Guid acrylic;
    ASSERT_TRUE(platform::Guid::fromRpcString("D849B8B5-EAFE-4e42-8031-3D4879423006", acrylic));
    DbBytes file;
    file.header(100, 16).material(abs, "old name", 0, 10).material(acrylic, "", 0, 13).endMarker();
    const auto path = dir.path("butilin.dbt");
    writeFile(path, file.bytes());

    CTAVdbCuttingDB db;
    ASSERT_TRUE(db.LoadDB(16, path.string()));
    CTAVdbMaterial material;
    ASSERT_TRUE(db.GetMaterialInfo(abs, material));
    EXPECT_EQ(material.m_strName, "ABS");
    ASSERT_TRUE(db.GetMaterialInfo(acrylic, material));
    EXPECT_EQ(material.m_strName, "アクリル");
}

// When the damage comes before a first complete record, the load must fail with the fitting code
// and add nothing. The database already holds a tool, so a load that cleared or altered it would
// be noticed.
TEST(DatabaseFile, DamagedHeadersAndFirstRecordsFailWithACodeAndChangeNothing)
{
    const Bytes goodTool = DbBytes().tool(testGuid(5), "Five", 0, 0, 0, 5.0).bytes();
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
    };
    // The code tells where reading stopped. An empty file fails at the magic, and one cut after a
    // good magic counts as truncated. Inside a record, a number that cannot be read gives
    // `kNumberFailed`, while a GUID or a text gives `kWriteOrTextFailed`. The cut at 50 bytes
    // falls in the first real number: 4 for the id, 16 for the GUID, 9 for the name with its
    // length and 20 for five integers make 49.
    const Case cases[] = {
        {"empty file", {}, CTAVdbFileException::kBadMagic},
        {"wrong magic", DbBytes().raw("BDVX").i32(100).i32(16).i32(0).endMarker().bytes(),
         CTAVdbFileException::kBadMagic},
        {"wrong kind", DbBytes().header(100, 272).endMarker().bytes(), CTAVdbFileException::kWrongKind},
        {"header ends early", DbBytes().raw("BDVT").i32(100).bytes(), CTAVdbFileException::kTruncated},
        {"oversized header count", DbBytes().raw("BDVT").i32(100).i32(16).i32(0x1000FFFF).endMarker().bytes(),
         CTAVdbFileException::kBadCount},
        {"negative header count", DbBytes().raw("BDVT").i32(100).i32(16).i32(-1).endMarker().bytes(),
         CTAVdbFileException::kBadCount},
        {"cut inside a record",
         DbBytes().header(100, 16).append(Bytes(goodTool.begin(), goodTool.begin() + 50)).bytes(),
         CTAVdbFileException::kNumberFailed},
        {"cut inside a GUID", DbBytes().header(100, 16).i32(10).raw("abc").bytes(),
         CTAVdbFileException::kWriteOrTextFailed},
        {"zero text length", DbBytes().header(100, 16).i32(10).guid(testGuid(8)).i32(0).bytes(),
         CTAVdbFileException::kWriteOrTextFailed},
        {"oversized text length",
         DbBytes().header(100, 16).i32(10).guid(testGuid(8)).i32(0x7FFFFFFF).raw("abc").endMarker().bytes(),
         CTAVdbFileException::kWriteOrTextFailed},
    };

    ScratchDir dir;
    CTAVdbCuttingDB db;
    const auto goodPath = dir.path("good.dbt");
    writeFile(goodPath, DbBytes().header(100, 16).tool(testGuid(1), "One", 0, 0, 0, 1.0).endMarker().bytes());
    ASSERT_TRUE(db.LoadDB(16, goodPath.string()));
    // Taken after the good load, so it includes that file's name along with the records.
    const std::string before = dumpOf(db, dir);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir.path("bad.dbt");
        writeFile(path, c.bytes);
        EXPECT_FALSE(db.LoadDB(16, path.string()));
        EXPECT_EQ(db.GetLastFileError(), c.code) << db.GetLastFileErrorText();
        EXPECT_NE(db.GetLastFileErrorText().find("bad.dbt"), std::string::npos) << db.GetLastFileErrorText();
        // Only the remembered file name may differ.
        ASSERT_TRUE(db.LoadDB(16, goodPath.string()));
        EXPECT_EQ(dumpOf(db, dir), before);
    }
}

// Unlike damage at the start, damage further on keeps the records read before it, even when
// `LoadDB` returns false. A caller must therefore not take false to mean that the database is
// unchanged, and true does not mean that the whole file was read.
TEST(DatabaseFile, RecordsBeforeAnUnknownOrDamagedRecordStillLoad)
{
    const Bytes five = DbBytes().tool(testGuid(5), "Five", 0, 0, 0, 5.0).bytes();
    const Bytes six = DbBytes().tool(testGuid(6), "Six", 0, 0, 0, 6.0).bytes();
    const Bytes seven = DbBytes().tool(testGuid(7), "Seven", 0, 0, 0, 7.0).bytes();
    // Takes tool 6 without its id and without its separator, then adds 1001 items of value 1. The
    // reader passes over 1000 of them and gives up on the separator; the one left over is read as
    // a record id, which is why this case reports id 1.
    Bytes separatorNeverComes = DbBytes().i32(10).append(Bytes(six.begin() + 4, six.end() - 4)).bytes();
    for (int i = 0; i < 1001; ++i)
        separatorNeverComes.insert(separatorNeverComes.end(), {1, 0, 0, 0});
    struct Case {
        const char* what;
        Bytes bytes;
        bool loaded;                     // what LoadDB returns
        std::vector<std::uint32_t> kept; // the tools in the database afterwards
        bool leftOut;                    // something was reported as not read
        std::int32_t unknownId;
    };
    // A cut inside a record's fields makes the load fail, while a missing separator or end marker
    // does not, since the fields before it are complete. Cutting tool 7 at 40 bytes lands among
    // its integers, so tools 5 and 6 stay and tool 7 is dropped.
    const Case cases[] = {
        // A newer version's record between a tool and a material: only the tool loads.
        {"tool, unknown id 99, material",
         DbBytes()
             .header(100, 16)
             .append(five)
             .i32(99)
             .i32(1)
             .separator()
             .material(testGuid(9), "M", 0, 1)
             .endMarker()
             .bytes(),
         true,
         {5},
         true,
         99},
        {"cut in the middle of the third record",
         DbBytes().header(100, 16).append(five).append(six).append(Bytes(seven.begin(), seven.begin() + 40)).bytes(),
         false,
         {5, 6},
         true,
         0},
        {"no end marker", DbBytes().header(100, 16).append(five).bytes(), true, {5}, true, 0},
        {"cut before a separator",
         DbBytes().header(100, 16).append(Bytes(five.begin(), five.end() - 4)).bytes(),
         true,
         {5},
         true,
         0},
        // After 1000 items without the separator the record stands; what follows is no record.
        {"separator missing",
         DbBytes().header(100, 16).append(five).append(separatorNeverComes).bytes(),
         true,
         {5, 6},
         true,
         1},
        {"whole file", DbBytes().header(100, 16).append(five).append(six).endMarker().bytes(), true, {5, 6}, false, 0},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTAVdbCuttingDB db;
        const auto path = dir.path("newer.dbt");
        writeFile(path, c.bytes);
        EXPECT_EQ(db.LoadDB(16, path.string()), c.loaded) << db.GetLastFileErrorText();
        std::vector<std::uint32_t> kept;
        // The range covers each tool GUID used in the cases, so a tool that should have been
        // dropped is noticed as well as one that is missing.
        for (std::uint32_t n = 1; n < 10; ++n) {
            CTAVdbTool tool;
            if (db.GetTooInfo(testGuid(n), tool))
                kept.push_back(n);
        }
        EXPECT_EQ(kept, c.kept);
        // Has to be an assertion that stops the test, because the lines below dereference the
        // optional.
        ASSERT_EQ(db.GetLastLoadLeftOut().has_value(), c.leftOut);
        if (c.leftOut) {
            EXPECT_EQ(db.GetLastLoadLeftOut()->recordId, c.unknownId);
            EXPECT_NE(db.GetLastLoadLeftOut()->message.find("newer.dbt"), std::string::npos);
            // Zero stands for no unknown id, as with a cut file; the message then has no id to
            // name.
            if (c.unknownId != 0) {
                EXPECT_NE(db.GetLastLoadLeftOut()->message.find("id " + std::to_string(c.unknownId)),
                          std::string::npos);
            }
        }
    }
}

// The kind and size of the file are checked before its content is used. Without that, opening a
// FIFO could block for good and reading /dev/zero would never reach an end.
TEST(DatabaseFile, OnlyARegularFileOfADatabasesSizeIsRead)
{
    // A FIFO is refused without waiting for a writer, a device without being read, and a file
    // larger than any database without being loaded; each fails with the open code and says
    // what the file is.
    ScratchDir dir;
    const auto fifo = dir.path("user.dbc");
    {
        platform::Process make;
        ASSERT_TRUE(make.start("/usr/bin/mkfifo", {fifo.string()})) << make.error();
        // The FIFO must exist before the loads begin; otherwise its case would fail as a missing
        // file and test nothing new.
        ASSERT_EQ(make.wait(10000), platform::Process::WaitResult::Exited);
    }
    const auto huge = dir.path("huge.dbt");
    {
        // The unnamed stream is closed at the end of this statement, so the file exists when its
        // size is changed on the next line.
        std::ofstream(huge).put('B');
        // One byte over the limit is the smallest size that must be refused: 268435456 + 1.
        std::filesystem::resize_file(huge, CTAVdbFile::kMaxFileBytes + 1); // sparse: nothing written
    }
    struct Case {
        const char* what;
        std::filesystem::path path;
        const char* says;
    };
    const Case cases[] = {
        {"missing", dir.path("none.dbt"), "cannot be opened"},
        {"a folder", dir.root(), "it is a folder"},
        {"a FIFO", fifo, "it is a FIFO"},
        {"a device", "/dev/zero", "it is a device"},
        {"larger than any database", huge, "is larger than the 268435456 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTAVdbCuttingDB db;
        EXPECT_FALSE(db.LoadDB(16, c.path.string()));
        // One code covers all five cases, so the text is what tells the user them apart.
        EXPECT_EQ(db.GetLastFileError(), CTAVdbFileException::kOpenFailed);
        EXPECT_NE(db.GetLastFileErrorText().find(c.says), std::string::npos) << db.GetLastFileErrorText();
        EXPECT_NE(db.GetLastFileErrorText().find(c.path.string()), std::string::npos) << db.GetLastFileErrorText();
    }
}

// A save writes to a temporary file beside the target and renames it at the end, so a failed save
// leaves the old target as it was.
TEST(DatabaseFile, SaveReplacesTheFileOnlyWhenComplete)
{
    ScratchDir dir;
    CTAVdbCuttingDB db;
    CTAVdbTool tool = makeTool(1, "T", 0);
    db.AddCopyTool(tool, false);

    // A longer file already there is replaced whole, not overwritten in place.
    const auto path = dir.path("butilin.dbt");
    writeFile(path, Bytes(5000, 0xAB));
    // What a save killed before its rename left: no process has a number beyond the system's
    // largest, so its writer is gone. The next save removes it.
    long largestPid = 0;
    // If the file cannot be read the value stays 0, and the assertion stops the test before a
    // misleading name is built from it.
    std::ifstream("/proc/sys/kernel/pid_max") >> largestPid;
    ASSERT_GT(largestPid, 0);
    // The leftover's name carries the target's name, the writer's process number and a counter.
    // The next save takes the process number from it to tell a dead writer from one still at work.
    const auto left = dir.path(".butilin.dbt.saving." + std::to_string(largestPid + 1) + ".0");
    writeFile(left, Bytes(3000, 0xCD));
    ASSERT_TRUE(db.SaveToolAndMaterial(0, path.string().c_str()));
    EXPECT_FALSE(std::filesystem::exists(left));
    CTAVdbCuttingDB reloaded;
    ASSERT_TRUE(reloaded.LoadDB(16, path.string())) << reloaded.GetLastFileErrorText();
    // The old content was 5000 bytes, so a smaller file shows that none of its tail was left
    // behind.
    EXPECT_LT(std::filesystem::file_size(path), 5000u);

    // A target that cannot be replaced: the save fails and leaves no temporary file behind.
    const auto blocked = dir.path("blocked.dbt");
    std::filesystem::create_directory(blocked);
    // With a file inside, the folder cannot be removed or replaced by a rename, so the save has to
    // fail at its last step, after the temporary file was written.
    writeFile(blocked / "inside", Bytes{1});
    EXPECT_FALSE(db.SaveToolAndMaterial(0, blocked.string().c_str()));
    EXPECT_EQ(db.GetLastFileError(), CTAVdbFileException::kWriteOrTextFailed);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    int entries = 0;
    // The iterator does not go down into blocked.dbt, so the file inside it is not counted. A
    // temporary file left behind would make three.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.root()))
        ++entries;
    EXPECT_EQ(entries, 2); // butilin.dbt and blocked.dbt

    // A folder that does not exist.
    EXPECT_FALSE(db.SaveCondition(0, dir.path("missing/x.dbc").string().c_str()));
    EXPECT_EQ(db.GetLastFileError(), CTAVdbFileException::kCreateFailed);
    // No remembered name.
    EXPECT_FALSE(CTAVdbCuttingDB().SaveCondition(288));
}

// Checks the order of the tests in `SetToolType` as well as their results, since one geometry can
// fit two types.
TEST(ToolInfo, SetToolTypeFromGeometry)
{
    struct Case {
        double diameter;
        double tipRadius;
        double tipAngle;
        std::int32_t type;
    };
    // With diameter 6, tip radius 3 is exactly half and gives a ball, while 1 gives a corner
    // radius. The two rows with 30 degrees repeat the ball and flat shapes and must still come out
    // tapered.
    const Case cases[] = {
        {6.0, 3.0, 0.0, CTAVdbTool::kBall},     {6.0, 1.0, 0.0, CTAVdbTool::kCornerRadius},
        {6.0, 0.0, 0.0, CTAVdbTool::kFlat},     {6.0, 3.0, 30.0, CTAVdbTool::kTapered},
        {6.0, 0.0, 30.0, CTAVdbTool::kTapered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.diameter << " " << c.tipRadius << " " << c.tipAngle);
        TAVdbToolInfo info;
        info.m_lfDiameter = c.diameter;
        info.m_lfTipRadius = c.tipRadius;
        info.m_lfTipAngle = c.tipAngle;
        info.SetToolType();
        EXPECT_EQ(info.m_nType, c.type);
    }
}
