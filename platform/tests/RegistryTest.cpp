// Registry hives as ".reg" text files: values, keys, fallback, tree copy, file format, and
// damaged files that are reported and left alone.
#include "platform/Registry.h"

#include "TestSupport.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace platform {
namespace {

// Drives the registry from both sides of its text file. Some tests store values through setters
// and read them back through getters, often with a second Registry that has to load the file;
// others put raw text in place with writeFile and check how it parses, or compare the saved bytes
// through readFile. Each test gets its own fixture, so no hive text carries over from one test to
// the next. Results come back as a RegistryStatus with data in out-parameters, and lastError()
// holds the detail when a hive cannot be parsed.
const std::string kSettings = "Software\\Velmor Corporation\\Carvona 1.1\\Settings";

// Binary mode keeps CR and NUL bytes, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent folder first, since a hive can be planted here before any save has made it.
// The view is written by its length, so a NUL inside the text reaches the file, and old content is
// replaced. The temporary stream closes at the end of its statement, so the next read sees the
// whole text.
void writeFile(const std::filesystem::path& path, std::string_view text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class RegistryTest : public ::testing::Test {
protected:
    // Declared before registry_ and so built first and destroyed last: the registry never exists
    // without its folders. Both hive paths lie under root().
    test::ScopedDataFolders folders_;
    Registry registry_;
};

TEST_F(RegistryTest, HivesLiveWhereTheEnvironmentSays)
{
    EXPECT_EQ(registry_.hivePath(Hive::CurrentUser), folders_.root() / "config" / "velmor" / "user.reg");
    EXPECT_EQ(registry_.hivePath(Hive::LocalMachine), folders_.root() / "machine" / "machine.reg");
}

// An absent hive file is an ordinary state: lookups give NotFound, not BadHive.
TEST_F(RegistryTest, MissingHiveReadsAsEmpty)
{
    std::uint32_t value = 0;
    EXPECT_EQ(registry_.getDword(Hive::CurrentUser, kSettings, "lang", value), RegistryStatus::NotFound);
    EXPECT_FALSE(registry_.keyExists(Hive::CurrentUser, kSettings));
    // The empty path names the hive's root, which exists even when there is no file.
    EXPECT_TRUE(registry_.keyExists(Hive::CurrentUser, ""));
    // Reading must not create the hive as a side effect.
    EXPECT_FALSE(std::filesystem::exists(registry_.hivePath(Hive::CurrentUser)));
}

// Stores the kinds of data that are hard to keep in a line-based, quoted text format, then reads
// them with a second Registry.
TEST_F(RegistryTest, ValuesRoundTripThroughTheFile)
{
    const std::string system = kSettings + "\\System";
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, system, "lang", 1041), RegistryStatus::Ok);
    // Holds quotes and ends in a backslash. Unless that last backslash is escaped, it would
    // swallow the closing quote on reading.
    ASSERT_EQ(registry_.setString(Hive::CurrentUser, system, "init_dir", "C:\\Data\\\"quoted\"\\"), RegistryStatus::Ok);
    // An empty value name is the key's default value, which the file spells as @ instead of a
    // quoted name.
    ASSERT_EQ(registry_.setString(Hive::CurrentUser, system, "", "default"), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setString(Hive::CurrentUser, system, "name", "\xE5\xB7\xA5\xE5\x85\xB7"), RegistryStatus::Ok);
    // A line break cannot be saved as a \n escape, because the reader refuses that escape as
    // damage; the value must still come back unchanged.
    ASSERT_EQ(registry_.setString(Hive::CurrentUser, system, "two lines", "a\nb"), RegistryStatus::Ok);
    // The pattern wraps at 256, so the bytes are not simply rising: index 36 gives 252 and index
    // 37 gives 259, stored as 3.
    std::vector<std::uint8_t> bytes(100);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(registry_.setBinary(Hive::CurrentUser, system, "blob", bytes), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setBinary(Hive::CurrentUser, system, "empty", {}), RegistryStatus::Ok);

    Registry fresh; // reads the file, not a cache
    std::uint32_t lang = 0;
    EXPECT_EQ(fresh.getDword(Hive::CurrentUser, system, "lang", lang), RegistryStatus::Ok);
    EXPECT_EQ(lang, 1041u);
    std::string text;
    EXPECT_EQ(fresh.getString(Hive::CurrentUser, system, "init_dir", text), RegistryStatus::Ok);
    EXPECT_EQ(text, "C:\\Data\\\"quoted\"\\");
    EXPECT_EQ(fresh.getString(Hive::CurrentUser, system, "", text), RegistryStatus::Ok);
    EXPECT_EQ(text, "default");
    EXPECT_EQ(fresh.getString(Hive::CurrentUser, system, "name", text), RegistryStatus::Ok);
    EXPECT_EQ(text, "\xE5\xB7\xA5\xE5\x85\xB7");
    EXPECT_EQ(fresh.getString(Hive::CurrentUser, system, "two lines", text), RegistryStatus::Ok);
    EXPECT_EQ(text, "a\nb");
    std::vector<std::uint8_t> read;
    EXPECT_EQ(fresh.getBinary(Hive::CurrentUser, system, "blob", read), RegistryStatus::Ok);
    EXPECT_EQ(read, bytes);
    // Starts non-empty so that the check below proves getBinary clears old content when the stored
    // value has no bytes.
    read = {1};
    EXPECT_EQ(fresh.getBinary(Hive::CurrentUser, system, "empty", read), RegistryStatus::Ok);
    EXPECT_TRUE(read.empty());
}

// Pins the saved text byte for byte, so a change in spacing, order, digit case or escaping shows
// up here.
TEST_F(RegistryTest, WritesTheExportFormat)
{
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "Software\\A", "lang", 10), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setString(Hive::CurrentUser, "Software\\A", "path", "C:\\x \"y\""), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setString(Hive::CurrentUser, "Software\\A", "", "d"), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setBinary(Hive::CurrentUser, "Software\\A\\B", "bin", {1, 2, 0xAB}), RegistryStatus::Ok);
    // Values appear in the order they were set, not sorted. Backslashes are doubled inside quoted
    // values but stay single in key paths. The number 10 becomes eight lower-case hex digits,
    // 0000000a. Software holds no values of its own and gets no section; it is implied by the path
    // of its subkey.
    EXPECT_EQ(readFile(registry_.hivePath(Hive::CurrentUser)), "Windows Registry Editor Version 5.00\n"
                                                               "\n"
                                                               "[HKEY_CURRENT_USER\\Software\\A]\n"
                                                               "\"lang\"=dword:0000000a\n"
                                                               "\"path\"=\"C:\\\\x \\\"y\\\"\"\n"
                                                               "@=\"d\"\n"
                                                               "\n"
                                                               "[HKEY_CURRENT_USER\\Software\\A\\B]\n"
                                                               "\"bin\"=hex:01,02,ab\n"
                                                               "\n");
}

// Covers input forms that the writer's expected text above does not show: CRLF line ends, a
// comment line, hex data continued over two lines, a typed hex value, a short root name and a
// section without values.
TEST_F(RegistryTest, ReadsWhatRegeditWrites)
{
    writeFile(registry_.hivePath(Hive::LocalMachine),
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n"
              "; installed defaults\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Velmor Corporation\\Carvona 1.1\\Settings\\System]\r\n"
              "\"lang\"=dword:00000411\r\n"
              "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
              "  16,17\r\n"
              "\"Expand\"=hex(2):25,00,41,00,00,00\r\n"
              "@=\"default\"\r\n"
              "\r\n"
              "[HKLM\\Software\\Other]\r\n");
    std::uint32_t lang = 0;
    // The name is stored as "lang" and asked for as "LANG", in a hive that was loaded from text
    // and not built by setters.
    EXPECT_EQ(registry_.getDword(Hive::LocalMachine, kSettings + "\\System", "LANG", lang), RegistryStatus::Ok)
        << registry_.lastError();
    EXPECT_EQ(lang, 0x411u);
    std::vector<std::uint8_t> blob;
    EXPECT_EQ(registry_.getBinary(Hive::LocalMachine, kSettings + "\\System", "blob", blob), RegistryStatus::Ok);
    // The first line carries 00 to 15 in hex, which is 22 bytes, and the continued line adds 16
    // and 17. A count of 24 ending in 0x17 shows that the backslash joined the lines without
    // losing or adding a byte.
    EXPECT_EQ(blob.size(), 24u);
    EXPECT_EQ(blob.back(), 0x17);
    RegistryValue expand;
    EXPECT_EQ(registry_.getValue(Hive::LocalMachine, kSettings + "\\System", "Expand", expand), RegistryStatus::Ok);
    EXPECT_EQ(expand.type, RegistryType::ExpandString);
    // The type comes from the 2 in hex(2), and getValue hands out the six bytes as they stand in
    // the file, not converted to text.
    EXPECT_EQ(expand.data.size(), 6u);
    // A section with no values still creates its key, and HKLM is accepted as the short form of
    // HKEY_LOCAL_MACHINE.
    EXPECT_TRUE(registry_.keyExists(Hive::LocalMachine, "software\\OTHER"));
}

// The quoted bytes are not valid UTF-8, since 8D cannot start a character, so they have to be
// taken as code page 932. The caller still receives UTF-8, the same text that the round trip test
// stores.
TEST_F(RegistryTest, Cp932HiveTextDecodes)
{
    writeFile(registry_.hivePath(Hive::CurrentUser),
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"tool\"=\"\x8D\x48\x8B\xEF\"\n");
    std::string text;
    EXPECT_EQ(registry_.getString(Hive::CurrentUser, "Software", "tool", text), RegistryStatus::Ok)
        << registry_.lastError();
    EXPECT_EQ(text, "\xE5\xB7\xA5\xE5\x85\xB7");
}

TEST_F(RegistryTest, NamesCompareWithoutCase)
{
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "Software\\Velmor", "Value", 1), RegistryStatus::Ok);
    // Differs from the line before only in case, so it has to overwrite the same value in the same
    // key.
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "SOFTWARE\\velmor", "VALUE", 2), RegistryStatus::Ok);
    std::uint32_t value = 0;
    EXPECT_EQ(registry_.getDword(Hive::CurrentUser, "software\\VELMOR", "value", value), RegistryStatus::Ok);
    EXPECT_EQ(value, 2u);
    std::vector<std::string> names;
    ASSERT_EQ(registry_.subkeys(Hive::CurrentUser, "", names), RegistryStatus::Ok);
    EXPECT_EQ(names, std::vector<std::string>{"Software"}) << "the first spelling stays";
    std::vector<RegistryValue> values;
    ASSERT_EQ(registry_.values(Hive::CurrentUser, "Software\\Velmor", values), RegistryStatus::Ok);
    // A single entry shows that the second write did not add a twin, and its name keeps the
    // spelling of the first write although the data is now 2.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "Value");
}

// Keys and values are listed by different rules: subkeys are sorted, values stay in the order they
// were set.
TEST_F(RegistryTest, EnumeratesSubkeysInOrderAndValuesAsSet)
{
    for (const char* name : {"b", "C", "a"})
        ASSERT_EQ(registry_.createKey(Hive::CurrentUser, std::string("Root\\") + name), RegistryStatus::Ok);
    // A grandchild of Root. It must not appear in the list below, which holds direct children
    // only.
    ASSERT_EQ(registry_.createKey(Hive::CurrentUser, "Root\\a\\deep"), RegistryStatus::Ok);
    std::vector<std::string> names;
    ASSERT_EQ(registry_.subkeys(Hive::CurrentUser, "Root", names), RegistryStatus::Ok);
    // Sorted without regard to case. Plain byte order would put "C" before "a" and "b".
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "C"}));
    for (const char* name : {"z", "y", "x"})
        ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "Root", name, 0), RegistryStatus::Ok);
    std::vector<RegistryValue> values;
    ASSERT_EQ(registry_.values(Hive::CurrentUser, "Root", values), RegistryStatus::Ok);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "z");
    EXPECT_EQ(values[2].name, "x");
    // A missing key is NotFound, which a caller can tell from an existing key without subkeys.
    EXPECT_EQ(registry_.subkeys(Hive::CurrentUser, "Nowhere", names), RegistryStatus::NotFound);
}

TEST_F(RegistryTest, DeletesKeysWithSubkeysAndValues)
{
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "A\\B\\C", "v", 1), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "A", "keep", 1), RegistryStatus::Ok);
    // Removing the last value of a key does not remove the key, as the keyExists check below
    // shows.
    EXPECT_EQ(registry_.deleteValue(Hive::CurrentUser, "A\\B\\C", "v"), RegistryStatus::Ok);
    EXPECT_EQ(registry_.deleteValue(Hive::CurrentUser, "A\\B\\C", "v"), RegistryStatus::NotFound);
    EXPECT_TRUE(registry_.keyExists(Hive::CurrentUser, "A\\B\\C"));
    // Takes the whole subtree, C included, and finds it despite the other case. The parent A stays
    // with its own value.
    EXPECT_EQ(registry_.deleteKey(Hive::CurrentUser, "a\\b"), RegistryStatus::Ok);
    EXPECT_FALSE(registry_.keyExists(Hive::CurrentUser, "A\\B\\C"));
    EXPECT_FALSE(registry_.keyExists(Hive::CurrentUser, "A\\B"));
    EXPECT_TRUE(registry_.keyExists(Hive::CurrentUser, "A"));
    EXPECT_EQ(registry_.deleteKey(Hive::CurrentUser, "A\\B"), RegistryStatus::NotFound);
    // The root of a hive cannot be deleted, so an empty path cannot wipe the hive by accident.
    EXPECT_EQ(registry_.deleteKey(Hive::CurrentUser, ""), RegistryStatus::InvalidArgument);
}

// A typed getter does not convert: the string "12" is not offered as the number 12.
TEST_F(RegistryTest, TypedReadsCheckTheType)
{
    ASSERT_EQ(registry_.setString(Hive::CurrentUser, "K", "text", "12"), RegistryStatus::Ok);
    std::uint32_t number = 5;
    EXPECT_EQ(registry_.getDword(Hive::CurrentUser, "K", "text", number), RegistryStatus::WrongType);
    // On WrongType the caller's variable keeps its value, so a default set beforehand survives the
    // failed read.
    EXPECT_EQ(number, 5u);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(registry_.getBinary(Hive::CurrentUser, "K", "text", bytes), RegistryStatus::WrongType);
}

TEST_F(RegistryTest, BadNamesAreRefused)
{
    // The path holds two separators in a row, that is, an empty key name between A and B.
    EXPECT_EQ(registry_.setDword(Hive::CurrentUser, "A\\\\B", "v", 1), RegistryStatus::InvalidArgument);
    // A line break in a key or value name would split its line in the hive file.
    EXPECT_EQ(registry_.setDword(Hive::CurrentUser, "A\nB", "v", 1), RegistryStatus::InvalidArgument);
    EXPECT_EQ(registry_.setDword(Hive::CurrentUser, "A", "v\nw", 1), RegistryStatus::InvalidArgument);
    // The names are refused before anything is saved, so three failed writes leave no hive file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(registry_.hivePath(Hive::CurrentUser)));
    // Leading and trailing separators are tolerated, as RegOpenKeyEx does.
    EXPECT_EQ(registry_.setDword(Hive::CurrentUser, "\\A\\", "v", 1), RegistryStatus::Ok);
    EXPECT_TRUE(registry_.keyExists(Hive::CurrentUser, "A"));
}

// The find functions take no hive: they ask the user hive first and the machine hive only when the
// user hive lacks the value.
TEST_F(RegistryTest, ReadsFallBackFromUserToMachine)
{
    ASSERT_EQ(registry_.setDword(Hive::LocalMachine, kSettings, "both", 1), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setDword(Hive::LocalMachine, kSettings, "machine", 2), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, kSettings, "both", 3), RegistryStatus::Ok);
    std::uint32_t value = 0;
    RegistryValue found;
    // Starts as the machine hive so that the check below fails if findValue does not set it.
    Hive from = Hive::LocalMachine;
    EXPECT_EQ(registry_.findValue(kSettings, "both", found, &from), RegistryStatus::Ok);
    EXPECT_EQ(from, Hive::CurrentUser);
    // Present in the machine hive only, so the value 2 can only come from the fallback.
    EXPECT_EQ(registry_.findDword(kSettings, "machine", value), RegistryStatus::Ok);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(registry_.findDword(kSettings, "neither", value), RegistryStatus::NotFound);
}

// Copies a key with its own values and its subkeys, then repeats the copy with and without
// overwrite to show when the user's changes survive.
TEST_F(RegistryTest, CopyTreeSeedsTheUserHiveOnce)
{
    ASSERT_EQ(registry_.setDword(Hive::LocalMachine, kSettings + "\\System", "unit", 0), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setString(Hive::LocalMachine, kSettings + "\\Value", "cutting_material", "{X}"),
              RegistryStatus::Ok);
    ASSERT_EQ(registry_.setDword(Hive::LocalMachine, kSettings, "top", 7), RegistryStatus::Ok);

    ASSERT_EQ(registry_.copyTree(Hive::LocalMachine, kSettings, Hive::CurrentUser, kSettings, /*overwrite=*/false),
              RegistryStatus::Ok);
    // Starts at 9 because the stored value is 0: a read that left the variable alone would
    // otherwise pass.
    std::uint32_t unit = 9;
    EXPECT_EQ(registry_.getDword(Hive::CurrentUser, kSettings + "\\System", "unit", unit), RegistryStatus::Ok);
    EXPECT_EQ(unit, 0u);
    std::string material;
    EXPECT_EQ(registry_.getString(Hive::CurrentUser, kSettings + "\\Value", "cutting_material", material),
              RegistryStatus::Ok);
    EXPECT_EQ(material, "{X}");

    // The user changes a value; a second seeding without overwrite leaves the existing tree.
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, kSettings + "\\System", "unit", 1), RegistryStatus::Ok);
    // Skipping the copy because the destination exists counts as success, so the status alone does
    // not tell whether anything was copied.
    ASSERT_EQ(registry_.copyTree(Hive::LocalMachine, kSettings, Hive::CurrentUser, kSettings, false),
              RegistryStatus::Ok);
    EXPECT_EQ(registry_.getDword(Hive::CurrentUser, kSettings + "\\System", "unit", unit), RegistryStatus::Ok);
    EXPECT_EQ(unit, 1u);
    // With overwrite the machine's values win.
    ASSERT_EQ(registry_.copyTree(Hive::LocalMachine, kSettings, Hive::CurrentUser, kSettings, true),
              RegistryStatus::Ok);
    EXPECT_EQ(registry_.getDword(Hive::CurrentUser, kSettings + "\\System", "unit", unit), RegistryStatus::Ok);
    EXPECT_EQ(unit, 0u);
    // A missing source is an error even though the destination is free.
    EXPECT_EQ(registry_.copyTree(Hive::LocalMachine, "Missing", Hive::CurrentUser, "X", false),
              RegistryStatus::NotFound);
}

// The existence test is made once, on the destination key itself, and decides for the whole tree.
// There is no merge key by key.
TEST_F(RegistryTest, CopyTreeWithoutOverwriteLeavesAnExistingDestinationAlone)
{
    ASSERT_EQ(registry_.setDword(Hive::LocalMachine, "S\\Old", "v", 1), RegistryStatus::Ok);
    ASSERT_EQ(registry_.setDword(Hive::LocalMachine, "S\\New", "v", 2), RegistryStatus::Ok);
    // Creating D\Old also creates D, and that alone is enough to stop the copy of S into D.
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "D\\Old", "mine", 3), RegistryStatus::Ok);
    ASSERT_EQ(registry_.copyTree(Hive::LocalMachine, "S", Hive::CurrentUser, "D", false), RegistryStatus::Ok);
    EXPECT_FALSE(registry_.keyExists(Hive::CurrentUser, "D\\New")) << "D existed: nothing is copied";
    std::uint32_t value = 0;
    // The source has S\Old with a value v; the user's D\Old must not gain it.
    EXPECT_EQ(registry_.getDword(Hive::CurrentUser, "D\\Old", "v", value), RegistryStatus::NotFound);
    // D exists but D\Sub does not. Only the destination key counts, not its parent, so this time
    // both subkeys are copied.
    ASSERT_EQ(registry_.copyTree(Hive::LocalMachine, "S", Hive::CurrentUser, "D\\Sub", false), RegistryStatus::Ok);
    EXPECT_EQ(registry_.getDword(Hive::CurrentUser, "D\\Sub\\New", "v", value), RegistryStatus::Ok);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(registry_.getDword(Hive::CurrentUser, "D\\Sub\\Old", "v", value), RegistryStatus::Ok);
    EXPECT_EQ(value, 1u);
}

// A batch collects changes without touching a hive until apply is called, and the hive is chosen
// only there.
TEST_F(RegistryTest, BatchSavesOnce)
{
    RegistryBatch batch;
    for (int i = 0; i < 50; ++i)
        batch.setDword(kSettings, "v" + std::to_string(i), static_cast<std::uint32_t>(i));
    // Deletes a value that was set earlier in the same batch, which works only if the steps are
    // applied in order: 50 values set and one removed leave 49.
    batch.deleteValue(kSettings, "v3");
    // Deleting something absent does not fail a batch, whereas deleteValue and deleteKey called
    // directly return NotFound.
    batch.deleteValue(kSettings, "absent");
    batch.deleteKey("absent");
    ASSERT_EQ(registry_.apply(Hive::CurrentUser, batch), RegistryStatus::Ok) << registry_.lastError();
    std::vector<RegistryValue> values;
    ASSERT_EQ(registry_.values(Hive::CurrentUser, kSettings, values), RegistryStatus::Ok);
    EXPECT_EQ(values.size(), 49u);
}

TEST_F(RegistryTest, SaveLeavesNoTemporaryFiles)
{
    // What a save killed before its rename left is removed by the next save.
    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "K", "v", 1), RegistryStatus::Ok);
    // The leftover's name carries a process id from goneProcessId(). Its text has no header line,
    // so it would be refused if it were ever read as a hive.
    writeFile(registry_.hivePath(Hive::CurrentUser).string() + ".saving." + std::to_string(test::goneProcessId()) +
                  ".0",
              "[HKEY_CURRENT_USER\\K]\n");
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "K", "v", static_cast<std::uint32_t>(i)), RegistryStatus::Ok);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(registry_.hivePath(Hive::CurrentUser).parent_path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order, so the names are sorted before comparing. The lock
    // file is expected to stay beside the hive.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"user.reg", "user.reg.lock"}));
    // Read and write for the owner only, mode 0600. The mask drops bits outside the nine
    // permission bits and the set-id and sticky bits do not take part.
    EXPECT_EQ(std::filesystem::status(registry_.hivePath(Hive::CurrentUser)).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(RegistryTest, DamagedHiveIsReportedAndLeftAlone)
{
    // One kind of damage: the hive text, the line number counted from 1 that the error must name,
    // and a fragment its message must contain.
    struct Case {
        const char* name;
        std::string_view text;
        int line;
        const char* what;
    };
    using namespace std::string_view_literals;
    const Case kCases[] = {
        {"bad dword", "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"lang\"=dword:zz\n", 4,
         "bad DWORD"},
        {"no header", "[HKEY_CURRENT_USER\\K]\n", 1, "header"},
        {"unterminated", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"open\n", 3, "closing"},
        {"wrong root", "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\K]\n", 2, "not under"},
        {"value first", "Windows Registry Editor Version 5.00\n\"a\"=dword:1\n", 2, "before the first"},
        {"bad hex", "Windows Registry Editor Version 5.00\r\n[HKCU\\K]\r\n\"b\"=hex:01,\\\r\n  0g\r\n", 3, "bad byte"},
        {"garbage", "Windows Registry Editor Version 5.00\n[HKCU\\K]\nlang=1\n", 3, "expected"},
        {"truncated key", "Windows Registry Editor Version 5.00\n[HKCU\\K\n", 2, "must end"},
        {"bad escape", "Windows Registry Editor Version 5.00\n[HKCU\\K]\n\"a\"=\"x\\n\"\n", 3, "escape"},
        {"utf-16", "\xFF\xFE[\0", 1, "UTF-16"},
        {"nul", "Windows Registry Editor Version 5.00\n[HKCU\\K]\n\"a\"=\"x\0y\"\n"sv, 3, "a NUL byte"},
        {"cr only", "Windows Registry Editor Version 5.00\r[HKCU\\K]\r\"lang\"=dword:1\r", 1, "CR alone"},
        {"stray backslash", "Windows Registry Editor Version 5.00\n[HKCU\\K]\n\"lang\"=dword:1\\\n\"b\"=dword:2\n", 3,
         "bad DWORD"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path hive = registry_.hivePath(Hive::CurrentUser);
        writeFile(hive, c.text);
        const std::string before = readFile(hive);
        // Errors begin their position as path:line:, for example the hive path followed by ":4:"
        // for "bad dword".
        const std::string where = hive.string() + ":" + std::to_string(c.line) + ":";
        // A new object for each case, so neither a parsed hive nor an error text from the case
        // before can satisfy the checks.
        Registry registry;
        std::uint32_t value = 0;
        EXPECT_EQ(registry.getDword(Hive::CurrentUser, "K", "lang", value), RegistryStatus::BadHive);
        EXPECT_NE(registry.lastError().find(where), std::string::npos) << registry.lastError();
        EXPECT_NE(registry.lastError().find(c.what), std::string::npos) << registry.lastError();
        // A save rewrites the hive from what was parsed, so writing after a failed parse would
        // lose the rest of the user's settings. Setting and deleting are therefore refused, with
        // the same position in the error.
        EXPECT_EQ(registry.setDword(Hive::CurrentUser, "K", "other", 1), RegistryStatus::BadHive);
        EXPECT_NE(registry.lastError().find(where), std::string::npos) << registry.lastError();
        EXPECT_EQ(registry.deleteKey(Hive::CurrentUser, "K"), RegistryStatus::BadHive);
        // Damage is not treated as a missing value: the lookup stops with BadHive and does not
        // fall back to the machine hive, which would hide the problem.
        EXPECT_EQ(registry.findDword("K", "lang", value), RegistryStatus::BadHive);
        EXPECT_EQ(readFile(hive), before) << "the damaged file is never written over";
    }
}

// Goes through the three outcomes: no hive, a good hive and a damaged one. All three return Ok, so
// a caller learns from kept whether a file was moved.
TEST_F(RegistryTest, ADamagedHiveIsSetAsideUnderANameOfItsOwn)
{
    const std::filesystem::path hive = registry_.hivePath(Hive::CurrentUser);
    std::filesystem::path kept;
    std::string reason;
    EXPECT_EQ(registry_.setAsideDamaged(Hive::CurrentUser, kept, reason), RegistryStatus::Ok);
    EXPECT_TRUE(kept.empty()) << "no hive: nothing to set aside";

    ASSERT_EQ(registry_.setDword(Hive::CurrentUser, "K", "lang", 1041), RegistryStatus::Ok);
    const std::string good = readFile(hive);
    EXPECT_EQ(registry_.setAsideDamaged(Hive::CurrentUser, kept, reason), RegistryStatus::Ok);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(readFile(hive), good) << "a good hive stays";

    // The second round damages the new hive that the first round ended with. Since .damaged.1 is
    // already taken, the file has to go to .damaged.2.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::string damaged =
            "Windows Registry Editor Version 5.00\n[HKCU\\K]\n\"a\"=\"open " + std::to_string(round) + "\n";
        writeFile(hive, damaged);
        ASSERT_EQ(registry_.setAsideDamaged(Hive::CurrentUser, kept, reason), RegistryStatus::Ok);
        EXPECT_EQ(kept, hive.string() + ".damaged." + std::to_string(round)) << "an earlier one is kept too";
        EXPECT_EQ(readFile(kept), damaged);
        EXPECT_NE(reason.find(hive.string() + ":3: quoted text without its closing"), std::string::npos) << reason;
        EXPECT_FALSE(std::filesystem::exists(hive));
        std::uint32_t value = 0;
        // The same registry_ object has to notice that the file is gone and return to the empty
        // state, with NotFound in place of BadHive.
        EXPECT_EQ(registry_.getDword(Hive::CurrentUser, "K", "lang", value), RegistryStatus::NotFound);
        EXPECT_EQ(registry_.setDword(Hive::CurrentUser, "K", "lang", 1033), RegistryStatus::Ok) << "a new hive starts";
    }
}

TEST_F(RegistryTest, WhatAHiveHoldsIsBoundedAndWrittenInItsOwnSize)
{
    const std::filesystem::path hive = registry_.hivePath(Hive::CurrentUser);
    // Builds a hive with a single section whose key lies the given number of levels deep, each
    // level named k, holding one value v = 1.
    const auto chain = [](int levels) {
        std::string path = "[HKEY_CURRENT_USER";
        for (int i = 0; i < levels; ++i)
            path += "\\k";
        return "Windows Registry Editor Version 5.00\n\n" + path + "]\n\"v\"=dword:00000001\n\n";
    };
    {
        SCOPED_TRACE("a key 20,000 levels deep");
        // The reader has to refuse the depth by itself with an error that gives both the depth
        // found and the limit.
        writeFile(hive, chain(20000));
        Registry registry;
        std::uint32_t value = 0;
        EXPECT_EQ(registry.getDword(Hive::CurrentUser, "K", "lang", value), RegistryStatus::BadHive);
        EXPECT_NE(registry.lastError().find("20000 levels deep, more than the 512"), std::string::npos)
            << registry.lastError();
    }
    {
        // Each level's section used to be written with its whole path: 500 levels grew a
        // kilobyte into a quarter of a megabyte at the next save.
        SCOPED_TRACE("a key 500 levels deep");
        const std::string deep = chain(500);
        writeFile(hive, deep);
        Registry registry;
        ASSERT_EQ(registry.setDword(Hive::CurrentUser, "Other", "x", 2), RegistryStatus::Ok);
        // chain(500) is 1,078 bytes and the section added for Other takes 46, so 200 bytes of
        // growth is ample, while one section per level would go far beyond it.
        EXPECT_LT(readFile(hive).size(), deep.size() + 200);
        // Starts with one level and the loop adds 499, which gives the 500 levels of the file.
        std::string path = "k";
        for (int i = 1; i < 500; ++i)
            path += "\\k";
        std::uint32_t value = 0;
        EXPECT_EQ(registry.getDword(Hive::CurrentUser, path, "v", value), RegistryStatus::Ok);
        EXPECT_EQ(value, 1u);
    }
    {
        SCOPED_TRACE("a hive larger than any settings file");
        std::ofstream(hive, std::ios::binary) << "Windows Registry Editor Version 5.00\n";
        // Grows the file to 67,108,865 bytes, one more than the limit of 64 MiB, so the bound is
        // tested at its edge. The stream above has closed by then, so its header is already in the
        // file.
        std::filesystem::resize_file(hive, (std::uintmax_t{64} << 20) + 1);
        Registry registry;
        std::uint32_t value = 0;
        EXPECT_EQ(registry.getDword(Hive::CurrentUser, "K", "lang", value), RegistryStatus::BadHive);
        EXPECT_NE(registry.lastError().find("larger than the 67108864 bytes"), std::string::npos)
            << registry.lastError();
    }
    {
        // 200,000 sibling keys, listed from the last to the first: each is found or added in a
        // logarithm of their number, where a sorted array moved all the others each time.
        SCOPED_TRACE("200,000 sibling keys");
        std::string text = "Windows Registry Editor Version 5.00\n\n";
        // Counts from 199999 down to 0. The value is one digit from 0 to 9, which reads the same
        // in decimal and hex and also shows that a DWORD may have fewer than eight digits.
        for (int i = 200000; i-- > 0;)
            text +=
                "[HKEY_CURRENT_USER\\S\\k" + std::to_string(i) + "]\n\"v\"=dword:" + std::to_string(i % 10) + "\n\n";
        writeFile(hive, text);
        Registry registry;
        std::vector<std::string> names;
        ASSERT_EQ(registry.subkeys(Hive::CurrentUser, "S", names), RegistryStatus::Ok);
        EXPECT_EQ(names.size(), 200000u);
        // Samples 201 keys, from 0 to 199400. The step of 997 runs through all ten last digits,
        // and 99 is a value no key holds, so a read that changes nothing is caught.
        for (int i = 0; i < 200000; i += 997) {
            std::uint32_t value = 99;
            ASSERT_EQ(registry.getDword(Hive::CurrentUser, "S\\K" + std::to_string(i), "v", value), RegistryStatus::Ok);
            EXPECT_EQ(value, static_cast<std::uint32_t>(i % 10));
        }
    }
}

// Four threads add 50 distinct names each to one key. Loading, changing and saving must act as one
// step across objects, or a save based on an older load would drop names written in between,
// leaving fewer than 200.
TEST_F(RegistryTest, ThreadsWritingTogetherLoseNothing)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Each thread has its own Registry, so the threads share the hive file and not an
            // object.
            Registry registry;
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(registry.setDword(Hive::CurrentUser, "K", "t" + std::to_string(t) + "_" + std::to_string(i),
                                            static_cast<std::uint32_t>(i)),
                          RegistryStatus::Ok);
        });
    // All writers must have finished before the count, and a std::thread destroyed while still
    // joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    std::vector<RegistryValue> values;
    ASSERT_EQ(registry_.values(Hive::CurrentUser, "K", values), RegistryStatus::Ok);
    EXPECT_EQ(values.size(), 200u);
}

} // namespace
} // namespace platform
