// The parameter text files of a process: the job's parameter file (first line, derived and
// defaulted values, closing entries, the same bytes under a decimal-comma locale, values that
// cannot be read), initial-value files and values derived from factors.
#include "kernel/milling/KQCamParameter.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/model/PrFile.h"
#include "platform/ByteWriter.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns the one reference a Held owns; the object's count decides when it goes.
struct Unref {
    void operator()(const PmObject* p) const { p->unref(); }
};
using Held = std::unique_ptr<KQProfile, Unref>;

// The type is the one thing these tests vary, because it decides which keys the parameter file
// holds.
Held newProfile(int type)
{
    auto* p = new KQProfile;
    p->ref();
    p->Create(1, type, 7, "job");
    return Held(p);
}

// Read as raw bytes, so that two files can be compared exactly, line ends included.
std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// Index of the first line at or after `from` that is exactly `line`, or -1.
int indexOf(const std::vector<std::string>& lines, const std::string& line, int from = 0)
{
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<std::size_t>(i)] == line)
            return i;
    return -1;
}

/// A corner-R roughing process (type 12) with tool diameter 6, spindle speed 1000, xy pitch 3,
/// overload 40 %, contour offset policy 2 and no pre-corner speed.
Held cornerRoughing()
{
    // Both the default test and the locale test build on these values, so changing one here
    // changes the numbers expected there.
    Held p = newProfile(12);
    EXPECT_EQ(p->SetValue("cm_cutter_size", 6.0, 0), 0);
    EXPECT_EQ(p->SetValue("cm_cutter_speed", 1000.0, 0), 0);
    EXPECT_EQ(p->SetValue("cm_sf_xy_plane_cut_pitch", 3.0, 0), 0);
    EXPECT_EQ(p->SetValue("kq_corner_r_maximum_load%", 40, 0), 0);
    EXPECT_EQ(p->SetValue("cm_path_surface_contour_offset_policy", 2, 0), 0);
    EXPECT_EQ(p->SetValue("cm_sf_pre_corner_cutting_speed", 0.0, 0), 0);
    // Cleared after the settings, so that a later status of 1 has to come from writing the file.
    p->SetStatus(0);
    return p;
}

} // namespace

TEST(KQProfileText, CornerRoughingFileWithDefaultsStoredBack)
{
    platform::PrivateTempFolder folder("mil");
    const fs::path path = folder.path() / "cam0007.mil";
    Held p = cornerRoughing();
    ASSERT_EQ(p->FileOutParameters(path.c_str(), 1, 0), 0);
    const auto lines = linesOf(textOf(path));
    ASSERT_FALSE(lines.empty());
    // Type 12 is written as cutting type 2, so the type in the file is not always the type of the
    // process.
    EXPECT_EQ(lines.front(), "cm_sf_cutting_type   2");
    EXPECT_EQ(lines[1], "cm_cutter_size   6.000000");
    // The speed was set to 0, and the file gives six tenths of the spindle speed instead: 0.6 *
    // 1000 = 600. The checks below show that the value is also stored in the process, which then
    // needs its CL data again.
    EXPECT_NE(indexOf(lines, "cm_sf_pre_corner_cutting_speed    600.000000"), -1);
    double stored = 0;
    ASSERT_EQ(p->GetValue("cm_sf_pre_corner_cutting_speed", stored), 0);
    EXPECT_EQ(stored, 600.0);
    EXPECT_EQ(p->GetStatus(), 1);
    // 3/6 + (1 - 3/6) * 0.6 + 0.01
    EXPECT_NE(indexOf(lines, "kq_corner_r_maximum_load   0.810000"), -1);
    EXPECT_NE(indexOf(lines, "kq_corner_r_maximum_over_load_pitch   0.100000"), -1);
    // The closing entries have to be the very last lines, in this order. The offset value is half
    // the diameter plus a small addition: 6 / 2 + 0.002 = 3.002.
    const std::vector<std::string> closing(lines.end() - 3, lines.end());
    EXPECT_EQ(closing, (std::vector<std::string>{"cm_path_surface_contour_offset_value   3.002000",
                                                 "kq_polygon_smooth_style    1", "cm_sf_upcut_flag    0"}));
    for (const auto& line : lines)
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

TEST(KQProfileText, SameBytesUnderADecimalCommaLocale)
{
    platform::PrivateTempFolder folder("mil");
    // Both processes come from the same helper, so a differing byte can only come from the locale.
    Held plain = cornerRoughing();
    ASSERT_EQ(plain->FileOutParameters((folder.path() / "c.mil").c_str(), 0, 1), 0);
    // Copied into a string, because the buffer setlocale returns may be overwritten by the next
    // call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing (locales-all)";
    Held german = cornerRoughing();
    // The result is kept and asserted after the locale is restored. A failed assertion leaves the
    // test at once, and the tests after it would then run under the German locale.
    const int result = german->FileOutParameters((folder.path() / "de.mil").c_str(), 0, 1);
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(result, 0);
    EXPECT_EQ(textOf(folder.path() / "de.mil"), textOf(folder.path() / "c.mil"));
}

TEST(KQProfileText, RulesOfSingleKeys)
{
    // Each case fills a new process through set and then names the lines its file must hold; other
    // lines may stand between them.
    struct Case {
        const char* name;
        int type;
        std::function<void(KQProfile&)> set;
        std::vector<std::string> lines; // expected in this order (not necessarily adjacent)
    };
    const std::vector<Case> cases = {
        {"roughing offset mode out of range",
         2,
         [](KQProfile& p) {
             // Roughing mode 5 is written as mode 1, with the 5 moved to the offset mode. The
             // offset key's own value, 3, follows as a second line, so the order of the two
             // matters.
             p.SetValue("cm_sf_roughing_mode", 5, 0);
             p.SetValue("cm_sf_roughing_cutting_offset_mode", 3, 0);
         },
         {"cm_sf_roughing_mode   1", "cm_sf_roughing_cutting_offset_mode   5",
          "cm_sf_roughing_cutting_offset_mode   3"}},
        {"a speed of exactly 10 stays",
         2,
         [](KQProfile& p) {
             p.SetValue("cm_cutter_speed", 1000.0, 0);
             // The limit is 10 and belongs to the values that stay: 10.0 is written as it is,
             // while 9.99 is below it and gives way to the spindle speed of 1000.
             p.SetValue("cm_approach_continue_speed_z", 10.0, 0);
             p.SetValue("cm_approach_continue_speed_xy", 9.99, 0);
         },
         {"cm_approach_continue_speed_xy    1000.000000", "cm_approach_continue_speed_z    10.000000"}},
        {"overload percentage below 0 keeps the stored load",
         12,
         [](KQProfile& p) {
             // Diameter and pitch are the ones from which the other test derives a load of 0.81,
             // so it is the negative percentage that makes the stored 0.7 go out.
             p.SetValue("cm_cutter_size", 6.0, 0);
             p.SetValue("cm_sf_xy_plane_cut_pitch", 3.0, 0);
             p.SetValue("kq_corner_r_maximum_load%", -1, 0);
             p.SetValue("kq_corner_r_maximum_load", 0.7, 0);
         },
         {"kq_corner_r_maximum_load   0.700000"}},
        {"approach of type 1 also sets the escape and residual approach",
         1,
         [](KQProfile& p) {
             // Three values feed several keys: the 2 also becomes the escape type and the residual
             // approach pattern, 1.5 the residual length, and 4.0 both the residual radius and the
             // minimum circular radius.
             p.SetValue("cm_approach_type", 2, 0);
             p.SetValue("cm_approach_normal_length", 1.5, 0);
             p.SetValue("cm_approach_circular_radi", 4.0, 0);
         },
         {"cm_escape_type   2", "kq_z_residual_cutting_approach_pattern   2",
          "kq_z_residual_cutting_tangential_or_normal_length_of_approach   1.500000",
          "kq_z_residual_cutting_circular_radius_of_approach   4.000000", "cm_approach_type   2",
          "cm_sf_minimum_circular_approach_radius   4.000000"}},
        {"pencil cutting of type 10 sets its cut range",
         10,
         [](KQProfile& p) {
             // The cut range starts at repeats times height pitch, 3 * 2.0 = 6, and ends at 0.
             p.SetValue("cm_sf_pencil_cutting_z_reps", 3, 0);
             p.SetValue("cm_sf_height_pitch", 2.0, 0);
             // Set to something other than 0 to show that the file gives 0 for it in this kind of
             // cutting.
             p.SetValue("cm_sf_finishing_allowance_of_check_surface", 0.3, 0);
         },
         {"cm_sf_cutting_type   10", "cm_sf_finishing_allowance_of_check_surface   0.000000",
          "cm_sf_pencil_cutting_z_reps   3", "cm_sf_cut_range_start    6.000000", "cm_sf_cut_range_end   0.000000"}},
        {"tool numbers of type 5 and the shape minimum from the valid bottom",
         5,
         [](KQProfile& p) {
             p.SetValue("cm_tool_no", 4, 0);
             p.SetValue("cm_tool_length_adjust_no", 9, 0);
             // The shape minimum is placed 0.01 below this bottom: -5.0 - 0.01 = -5.01.
             p.SetValue("cm_sf_yuukou_bottom_z", -5.0, 0);
         },
         {"cm_tool_no   4", "cm_tool_length_adjust_no   9", "cm_sf_shape_minimum_z   -5.010000"}},
        {"inclination of type 6 without its own angle", 6, [](KQProfile&) {}, {"cm_sf_inclination_angle   90.000000"}},
        {"type 11 runs as 4; the up-cut flag from the milling type",
         11,
         [](KQProfile& p) { p.SetValue("kq_milling_type", 1, 0); },
         {"cm_sf_cutting_type   4", "cm_sf_upcut_flag    1"}},
    };
    platform::PrivateTempFolder folder("mil");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same path, so each file replaces the one before it, but the
        // process is new each time.
        Held p = newProfile(c.type);
        c.set(*p);
        const fs::path path = folder.path() / "cam.mil";
        ASSERT_EQ(p->FileOutParameters(path.c_str(), 0, 0), 0);
        const auto lines = linesOf(textOf(path));
        int at = 0;
        for (const std::string& expected : c.lines) {
            // The search goes on from the line just found and not from the top, which is what
            // makes the order of the expected lines count.
            at = indexOf(lines, expected, at);
            ASSERT_NE(at, -1) << "missing or out of order: " << expected;
        }
    }
}

TEST(KQProfileText, WriteFailures)
{
    platform::PrivateTempFolder folder("mil");
    Held other = newProfile(8); // no key table
    const fs::path path = folder.path() / "cam.mil";
    // The file is opened before the missing key table is noticed, so this failure leaves an empty
    // file behind. A caller cannot take an existing file as a sign of success.
    EXPECT_EQ(other->FileOutParameters(path.c_str(), 0, 0), -2);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    Held p = newProfile(2);
    EXPECT_EQ(p->FileOutParameters((folder.path() / "none" / "cam.mil").c_str(), 0, 0), -1);

    // An approach block of one value of each kind, as a shorter block read from a document
    // leaves it: the approach heights cannot be read, and no file is left with holes in it.
    platform::ByteWriter w;
    // The length covers two size words, one integer and one real: 8 + 4 + 8 = 20. The 4 and the 8
    // are the byte sizes of the integer and real parts.
    for (int word : {6100, 8 + 4 + 8, 4, 0, 8})
        w.i32(word);
    w.f64(0.0);
    PrFile chunk(w.take());
    ASSERT_EQ(p->GetApproachBlock()->loadPart(&chunk), 1);
    // Confirms the premise of the next check: the block really has shrunk to one real value, so
    // indexes above 0 have nothing to read.
    ASSERT_EQ(p->GetApproachBlock()->realCount(), 1);
    const fs::path holes = folder.path() / "holes.mil";
    // Unlike the case of the missing key table, a value that cannot be read gives -1 and removes
    // the file.
    EXPECT_EQ(p->FileOutParameters(holes.c_str(), 0, 0), -1);
    EXPECT_FALSE(fs::exists(holes));
}

TEST(KQProfileText, InitialValueFile)
{
    platform::PrivateTempFolder folder("ini");
    const fs::path path = folder.path() / "init.txt";
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before it is loaded. Each line tries one irregular form, among them leading blanks, a CRLF
    // end, an empty line and a word after the value.
    std::ofstream(path, std::ios::binary) << "cm_cutter_size abc\n"
                                          << "  cm_cutter_speed   1200.5\r\n"
                                          << "\n"
                                          << "cm_cutter_name Ball End\n"
                                          << "unknown_key 3\n"
                                          << "cm_tool_no 12 extra\n"
                                          << std::string(300, 'x') << "\n";
    Held p = newProfile(2);
    // A start value other than 0 shows that "abc" leaves the old value in place and does not store
    // a 0.
    p->SetValue("cm_cutter_size", 6.0, 0);
    p->SetStatus(0);
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Remembered here and checked after the locale is restored, for the same reason as the load
    // result.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const int result = p->LoadInitialFile(path.c_str());
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_TRUE(german);
    ASSERT_EQ(result, 0);
    double size = 0;
    double speed = 0;
    int toolNo = 0;
    p->GetValue("cm_cutter_size", size);
    p->GetValue("cm_cutter_speed", speed);
    p->GetValue("cm_tool_no", toolNo);
    EXPECT_EQ(size, 6.0);
    // The decimal point has to be read as one although the locale expects a comma; stopping at the
    // point would give 1200.
    EXPECT_EQ(speed, 1200.5);
    EXPECT_EQ(toolNo, 12);
    // A text value ends at the first blank, so "Ball End" is stored as "Ball".
    EXPECT_STREQ(p->GetToolBlock()->GetToolName(), "Ball");
    EXPECT_EQ(p->GetStatus(), 0);
    EXPECT_EQ(p->LoadInitialFile((folder.path() / "missing.txt").c_str()), -1);
}

TEST(KQProfileText, FactorsGiveValues)
{
    Held p = newProfile(2);
    p->SetValue("cm_cutter_size", 6.0, 0);
    p->SetValue("cm_cutter_speed", 1000.0, 0);
    p->SetStatus(0);
    KQCamParameterFactor factors;
    // With radius 3 the root is that of 9 - 2.99 * 2.99 = 0.0599, about 0.24474, and twice that is
    // 0.48949.
    factors.SetFactor("cm_sf_pitch_length", 1.0);     // pitch of the cusp height 0.01
    factors.SetFactor("cm_approach_zh2_length", 0.5); // times the diameter
    factors.SetFactor("cm_sf_helical_speed", 0.5);    // times the speed
    factors.SetFactor("cm_sf_surface_texture", 0.0);  // texture of ratio 0: passed over
    // The factor of 0 is no error: the call still returns 0 and the other three are applied.
    ASSERT_EQ(p->LoadFactorParameter(&factors, 0.2), 0);
    double v = 0;
    p->GetValue("cm_sf_pitch_length", v);
    EXPECT_EQ(v, 0.489); // 2 sqrt(9 - 2.99^2) rounded to three decimals
    p->GetValue("cm_approach_zh2_length", v);
    EXPECT_EQ(v, 3.0);
    p->GetValue("cm_sf_helical_speed", v);
    EXPECT_EQ(v, 500.0);
    // Values that come from factors reset the status, in contrast to those from an initial-value
    // file.
    EXPECT_EQ(p->GetStatus(), 1);

    KQCamParameterFactor texture;
    texture.SetFactor("cm_sf_surface_texture", 10.0);
    ASSERT_EQ(p->LoadFactorParameter(&texture, 0.2), 0);
    p->GetValue("cm_sf_surface_texture", v);
    EXPECT_EQ(v, 0.5); // at most 0.5

    // A new process, so that the speed of 500 and the pitch found below cannot be left over from
    // the factors applied above.
    Held q = newProfile(2);
    q->SetValue("cm_cutter_speed", 1000.0, 0);
    KQCamParameterFactor reported;
    reported.SetFactor("cm_sf_helical_speed", 0.5);
    reported.SetFactor("cm_sf_pitch_length", 1.0); // not a reported factor
    SpString text;
    // One of the two factors is reported, and the call returns 1. The text gives the resulting
    // value with three decimals, not the factor: 0.5 * 1000 = 500.000.
    EXPECT_EQ(q->LoadFactorParameterEx(&reported, text, 0), 1);
    EXPECT_STREQ(text, "cm_sf_helical_speed=500.000");
    q->GetValue("cm_sf_helical_speed", v);
    EXPECT_EQ(v, 500.0);
    q->GetValue("cm_sf_pitch_length", v);
    // The pitch factor is missing from the process as well as from the text, so this call does not
    // apply it silently.
    EXPECT_EQ(v, 0.0);
}
