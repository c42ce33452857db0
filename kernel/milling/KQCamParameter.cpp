// Parameter blocks: name tables, index and name access, the packed word of the milling block,
// factor enumeration and the block chunks.
#include "kernel/milling/KQCamParameter.h"

#include "kernel/milling/PaddedText.h"
#include "kernel/model/PrFile.h"

#include "platform/ByteWriter.h"

#include <cstdint>
#include <cstring>

namespace {

struct NameIndex {
    const char* name;
    int index;
};

// Names and their indices, integers first, then reals, for each block class.
constexpr NameIndex kToolInts[] = {
    {"cm_tool_no", 0},    {"cm_tool_length_adjust_no", 1}, {"cm_tool_phai_adjust_no", 2}, {"cm_cooling_style", 3},
    {"cm_cutter_rpm", 7}, {"cm_cutter_position", 8},
};
constexpr NameIndex kToolReals[] = {
    {"cm_cutter_size", 0},  {"cm_cutter_radius", 1}, {"cm_cutter_length", 3}, {"cm_tool_length", 4},
    {"cm_cutter_speed", 5}, {"cm_one_r", 6},         {"cm_one_cut", 7},       {"cm_tool_life", 8},
    {"cm_cutter_edge", 9},  {"cm_shank_diam", 10},   {"cm_shank_length", 11},
};
constexpr NameIndex kApproachInts[] = {
    {"cm_approach_type", 0},
    {"cm_approach_z_position", 1},
    {"cm_approach_start_position", 2},
    {"cm_approach_continue", 3},
};
constexpr NameIndex kApproachReals[] = {
    {"cm_approach_z_x", 0},
    {"cm_approach_z_y", 1},
    {"cm_approach_zh1_length", 2},
    {"cm_approach_zh1_speed", 3},
    {"cm_approach_zh2_length", 4},
    {"cm_approach_zh2_speed", 5},
    {"cm_approach_start_x", 6},
    {"cm_approach_start_y", 7},
    {"cm_approach_normal_length", 8},
    {"cm_approach_circular_radi", 9},
    {"cm_approach_circular_angle", 10},
    {"cm_approach_circular_dist", 11},
    {"cm_approach_speed", 12},
    {"cm_approach_continue_speed_xy", 13},
    {"cm_approach_continue_speed_z", 14},
};
constexpr NameIndex kEscapeInts[] = {
    {"cm_escape_type", 0},
    {"cm_escape_z_position", 1},
    {"cm_escape_end_position", 2},
};
constexpr NameIndex kEscapeReals[] = {
    {"cm_escape_z_x", 0},
    {"cm_escape_z_y", 1},
    {"cm_escape_zh_length", 2},
    {"cm_escape_zh_speed", 3},
    {"cm_escape_end_x", 6},
    {"cm_escape_end_y", 7},
    {"cm_escape_normal_length", 8},
    {"cm_escape_circular_radi", 9},
    {"cm_escape_circular_angle", 10},
    {"cm_escape_circular_dist", 11},
    {"cm_escape_speed", 12},
};
constexpr NameIndex kAuxInts[] = {
    {"pm_undercut_check_mode", 0}, {"kq_profile_version", 1},   {"kq_milling_type", 2},
    {"kq_virtual_parting", 3},     {"kq_optimize_settings", 4}, {"kq_cl_conversion_type", 5},
};
constexpr NameIndex kAuxReals[] = {
    {"pm_area_search_bound_scale", 0}, {"kq_cl_conv_arc_tolerance", 1},  {"kq_cl_conv_arc_max_radius", 2},
    {"kq_cl_conv_arc_min_length", 3},  {"kq_maximum_cutting_height", 4},
};
constexpr NameIndex kMillingInts[] = {
    {"cm_sf_clearance_zflag", 0},
    {"cm_sf_path_type", 1},
    {"cm_sf_path_direction", 2},
    {"cm_sf_drive_path", 3},
    {"cm_sf_transform_flag", 4},
    {"cm_sf_tolerance_flag", 5},
    {"cm_sf_pitch_type", 6},
    {"cm_sf_coordinate_nc", 7},
    {"cm_sf_step_direction", 8},
    {"cm_sf_nokoshi_flag", 9},
    {"cm_sf_rureziion_cl_flag", 10},
    {"cm_sf_auto_pitch_flag", 11},
    {"cm_sf_check_clearance_type", 12},
    {"cm_sf_drive_check_flag", 13},
    {"cm_sf_not_smooth_type", 14},
    {"cm_sf_tan_poi_flag", 15},
    {"cm_sf_use_offset_flag", 16},
    {"cm_sf_shape_check_type", 17},
    {"cm_sf_reset_limit_type", 18},
    {"cm_sf_aming_check_flag", 19},
    {"cm_sf_limit_flag", 20},
    {"cm_sf_offset_flag", 21},
    {"cm_sf_cut_pitch_type", 22},
    {"cm_sf_z_cut_pattern", 22},
    {"cm_sf_wall_cut_pattern", 22},
    {"cm_sf_offset_cutting", 22},
    {"cm_sf_offset_method", 22},
    {"cm_sf_useless_cl_delete_flag", 22},
    {"cm_sf_contour2_flag", 23},
    {"cm_sf_scan_horizontal_flag", 23},
    {"cm_residual_cutting_crossing_pitch_app", 24},
    {"cm_sf_rureziion_flag", 25},
    {"cm_contour_cutting_slant_angle_flag", 26},
    {"pm_contour_offset_flag", 27},
    {"cm_path_surface_contour_offset_flag", 28},
    {"cm_sharp_edge_cutting_flag", 29},
    {"cm_sf_pencil_cutting_z_reps", 30},
    {"cm_sf_443_aux_7", 30},
    {"cm_sf_inclination_split", 31},
    {"cm_sf_443_aux_9", 32},
    {"cm_sf_443_aux_10", 33},
    {"cm_sf_wendholm_cutting_offset_flag", 34},
    {"cm_sf_round_pattern", 34},
    {"kq_use_drive_clip", 35},
    {"kq_scan_line_slope_detect_flag", 36},
    {"cm_path_surface_contour_offset_policy", 37},
    {"pm_area_cut_pattern", 38},
    {"kq_corner_r_mode", 39},
    {"kq_corner_r_cutting_mode", 40},
    {"kq_spiral_approach_mode", 41},
    {"kq_variable_circular_app_radius", 42},
    {"cm_sf_residual_cutting_of_roughing_flag", 43},
    {"kq_corner_r_maximum_load%", 44},
    {"kq_forcing_out_within_a_helical_length_flag", 45},
    {"kq_corner_r_mode_flag", 46},
    {"kq_residual_cutting_direction_policy_flag", 47},
    {"cm_sf_z_residual_cutting_mode", 48},
    {"kq_path_surface_rotation_flag", 49},
    {"kq_use_sf_inclination_angle_flag", 50},
    {"cm_sf_roughing_mode", 54},
    {"cm_sf_helical_above_cl_flag", 56},
    {"cm_sf_pre_corner_cutting_flag", 57},
    {"cm_sf_pre_corner_cutting_reps", 58},
    {"kq_scan_lines_direction_flag", 59},
    {"cm_sf_roughing_cutting_offset_mode", 60},
    {"kq_offset_cutting_slant_angle_flag", 61},
    {"kq_flat_pencil_cutting_maximum_slant_angle_flag", 62},
    {"kq_pre_cut_by_caving_flag", 64},
    {"kq_cvc_wrap_when_closed", 65},
    {"kq_cvc_path_type", 66},
    {"kq_cvc_path_direction", 67},
    {"cm_sf_helical_angle_flag", 68},
    {"kq_residual_cutting_parallel_direction_policy", 69},
};
constexpr NameIndex kMillingReals[] = {
    {"cm_sf_cutter_initial_x", 0},
    {"cm_sf_cutter_initial_y", 1},
    {"cm_sf_cutter_initial_z", 2},
    {"cm_sf_clearance_z", 3},
    {"cm_sf_vector_origin_x", 4},
    {"cm_sf_vector_origin_y", 5},
    {"cm_sf_step_x", 6},
    {"cm_sf_step_y", 7},
    {"cm_sf_pitch_x", 8},
    {"cm_sf_pitch_y", 9},
    {"cm_sf_finishing_allowance", 10},
    {"cm_sf_height", 11},
    {"cm_sf_pitch_length", 12},
    {"cm_sf_pitch_count", 13},
    {"cm_sf_finishing_allowance_of_check_surface", 14},
    {"cm_sf_shape_maximum_z", 15},
    {"cm_sf_shape_minimum_z", 16},
    {"cm_sf_tolerance", 17},
    {"cm_sf_last_cutter", 18},
    {"kq_cvc_roud_trip_vertical_speed", 18},
    {"cm_sf_from_pitch", 19},
    {"cm_sf_to_pitch", 20},
    {"cm_sf_from_step", 21},
    {"cm_sf_to_step", 22},
    {"cm_sf_check_angle_allowance", 23},
    {"cm_sf_check_step_allowance", 24},
    {"cm_sf_minimum_angle_allowance", 25},
    {"cm_sf_minimum_step_allowance", 26},
    {"cm_sf_extend_length", 27},
    {"cm_sf_gap", 28},
    {"cm_sf_base_radi_curvature", 29},
    {"cm_sf_cut_range_start", 30},
    {"cm_sf_cut_range_end", 31},
    {"cm_sf_height_pitch", 32},
    {"cm_sf_base_start_position_x", 33},
    {"cm_sf_base_start_position_y", 34},
    {"cm_sf_connect_speed", 35},
    {"cm_sf_444_aux_1", 36},
    {"cm_sf_444_aux_2", 37},
    {"cm_sf_inclination_angle", 38},
    {"cm_sf_connect_judgment_length", 39},
    {"cm_sf_escape_allowance", 40},
    {"cm_sf_escape_speed", 41},
    {"cm_sf_horizontal_flag", 42},
    {"cm_sf_yuukou_upper_z", 43},
    {"cm_sf_yuukou_bottom_z", 44},
    {"cm_sf_helical_angle", 45},
    {"cm_sf_helical_speed", 46},
    {"cm_sf_minimum_contour_length", 47},
    {"cm_sf_xy_plane_cut_pitch", 48},
    {"cm_sf_xy_plane_cut_pitch_cl", 49},
    {"cm_sf_xy_plane_cut_feed_cl", 50},
    {"cm_sf_minimum_contour_length_cl", 51},
    {"cm_sf_optional_tolerance", 52},
    {"cm_sf_surface_texture", 53},
    {"cm_sf_offset_search_step", 54},
    {"cm_sf_del_minimum_length_cl", 55},
    {"cm_sf_del_front_rear_length_cl", 56},
    {"cm_sf_aming_check_goback_length", 57},
    {"cm_sf_444_aux_3", 58},
    {"cm_sf_444_aux_4", 59},
    {"cm_sf_444_aux_5", 60},
    {"cm_sf_444_aux_6", 61},
    {"cm_sf_444_aux_7", 62},
    {"cm_sf_444_aux_8", 63},
    {"cm_sf_444_aux_9", 64},
    {"cm_sf_rureziion_value", 65},
    {"cm_sf_horizontal_inclination_angle", 66},
    {"cm_sf_round_trip_feed", 67},
    {"cm_sf_444_aux_13", 68},
    {"cm_sf_path_surface_contour_offset_value", 69},
    {"cm_path_surface_contour_offset_value", 69},
    {"cm_sf_pencil_cutting_z_pitch", 70},
    {"cm_sf_last_horizontal_pitch", 71},
    {"cm_sf_helical_length", 72},
    {"cm_sf_helical_approach_radius", 73},
    {"cm_sf_helical_approach_angle", 74},
    {"cm_sf_helical_approach_height", 75},
    {"cm_sf_helical_approach_feed", 76},
    {"cm_sf_allowance_of_connecting_movement", 77},
    {"kq_flat_pencil_approach_clearance", 77},
    {"cm_sf_minimum_circular_approach_radius", 78},
    {"kq_path_surface_rotation_value", 80},
    {"kq_pencil_cutting_detecting_angle", 81},
    {"kq_flat_pencil_cutting_minimum_width", 82},
    {"kq_flat_pencil_cutting_maximum_slant_angle", 83},
    {"kq_scan_line_search_pitch", 84},
    {"cm_sf_residual_cutting_speed_of_roughing", 90},
    {"kq_residual_cutting_speed_of_offset_cutting", 92},
    {"cm_sf_z_residual_cutting_max_horizontal_residue_by_pitch", 96},
    {"cm_sf_z_residual_cutting_max_horizontal_residue_by_plane", 97},
    {"kq_corner_r_radius", 98},
    {"kq_corner_r_minimum_radius", 99},
    {"kq_corner_r_maximum_load", 100},
    {"kq_corner_r_maximum_over_load_pitch", 101},
    {"cm_sf_pre_corner_cutting_speed", 103},
    {"kq_z_residual_cutting_xy_approach_feed_speed", 104},
    {"kq_offset_cutting_minimum_slant_angle", 105},
    {"kq_offset_cutting_maximum_slant_angle", 106},
};
constexpr NameIndex kOptInts[] = {
    {"VERSION", 0},     {"G00-CHECK", 2},  {"SHANK-CHECK", 3}, {"HOLDER-CHECK", 4}, {"AP-CHECK", 5},
    {"ADAPT-CHECK", 6}, {"HOLE-MODE", 7},  {"WARN-MODE", 8},   {"INCH-MODE", 9},    {"MODE", 10},
    {"OPT-MODE", 11},   {"AP1-FLAG", 12},  {"AP2-FLAG", 13},   {"AUTO-CLEAR", 15},  {"AIRCUT-CONN", 16},
    {"FEED-MODE", 17},  {"FEED-TYPE", 18}, {"FEED0", 19},      {"FEED1", 20},       {"FEED2", 21},
    {"FEED3", 22},      {"FEED4", 23},     {"FEED5", 24},      {"FEED6", 25},       {"FEED7", 26},
    {"FEED8", 27},      {"FEED9", 28},     {"CUT-PLANE", 29},  {"AUTO-CL-G00", 30}, {"ESC_FLAG", 31},
};
constexpr NameIndex kOptReals[] = {
    {"DIAM", 0},          {"RADIUS", 1},       {"BOTTOM-DIAM", 2},     {"SHANK-DIAM", 3},    {"SHANK-LEN", 4},
    {"TOOL-LEN", 5},      {"CHUCK-DIAM1", 6},  {"CHUCK-LEN1", 7},      {"CHUCK-DIAM2", 8},   {"CHUCK-LEN2", 9},
    {"CHUCK-DIAM3", 10},  {"CHUCK-LEN3", 11},  {"HOLDER-DIAM", 12},    {"LIFE", 13},         {"LINE-DIV", 14},
    {"ARC-TOL", 15},      {"NOCUT-LEN", 16},   {"SAFETY-DIST", 17},    {"CUT-ZMAX", 18},     {"CUT-ZMIN", 19},
    {"AUTO-CL-XY", 20},   {"AUTO-CL-Z", 21},   {"STEP0", 23},          {"STEP1", 24},        {"STEP2", 25},
    {"STEP3", 26},        {"STEP4", 27},       {"STEP5", 28},          {"STEP6", 29},        {"STEP7", 30},
    {"STEP8", 31},        {"ORIGIN-X", 32},    {"ORIGIN-Y", 33},       {"ORIGIN-Z", 34},     {"CUT-AP", 35},
    {"EDGE", 36},         {"AP1-LEN", 37},     {"AP2-LEN", 38},        {"CHUCK-BDIAM1", 39}, {"CHUCK-TLEN1", 40},
    {"CHUCK-BDIAM2", 41}, {"CHUCK-TLEN2", 42}, {"CHUCK-BDIAM3", 43},   {"CHUCK-TLEN3", 44},  {"HOLDER-BDIAM", 45},
    {"HOLDER-TLEN", 46},  {"HOLDER-LEN", 47},  {"SHANK-REAL_LEN", 48},
};
constexpr const char* kFactorNames[] = {
    "cusp_height",
    "cm_sf_height_pitch",
    "cm_sf_xy_plane_cut_pitch",
    "cm_sf_minimum_contour_length",
    "cm_sf_minimum_contour_length_cl",
    "cm_approach_zh2_length",
    "cm_approach_normal_length",
    "cm_approach_circular_radi",
    "cm_escape_zh_length",
    "cm_sf_xy_plane_cut_feed_cl",
    "cm_sf_helical_speed",
    "cm_sf_connect_speed",
    "cm_sf_round_trip_feed",
    "cm_approach_zh2_speed",
    "cm_approach_zh1_speed",
    "cm_approach_speed",
    "cm_approach_continue_speed_xy",
    "cm_approach_continue_speed_z",
    "cm_escape_speed",
    "cm_sf_xy_plane_cut_pitch_cl",
    "cm_sf_pitch_length",
    "cm_one_r",
    "cm_one_cut",
    "cm_sf_444_aux_3",
    "cm_sf_444_aux_4",
    "cm_sf_detect_pitch",
    "cm_sf_444_aux_7",
    "cm_sf_surface_texture",
    "cm_escape_normal_length",
    "cm_escape_zh_speed",
    "cm_sf_pre_corner_cutting_speed",
    "cm_sf_residual_cutting_speed_of_roughing",
    "kq_residual_cutting_speed_of_offset_cutting",
    "kq_z_residual_cutting_xy_approach_feed_speed",
    "cm_sf_pencil_cutting_z_pitch",
    "kq_cvc_roud_trip_vertical_speed",
    "cm_sf_helical_approach_radius",
    "cm_sf_helical_approach_feed",
    "cm_sf_minimum_circular_approach_radius",
    "kq_scan_line_search_pitch",
    "kq_corner_r_radius",
    "kq_corner_r_minimum_radius",
    "kq_flat_pencil_approach_clearance",
};

// Factor type by real index of the factor names.
constexpr int kFactorTypes[] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, // 0-8 lengths
    1, 1, 1, 1, 1,             // 9-13 speeds
    3,                         // 14
    1, 1, 1, 1,                // 15-18
    2, 2,                      // 19-20 pitches from the cusp height
    0, 0, 0, 0, 0,             // 21-25
    2,                         // 26
    4,                         // 27 surface texture
    1, 1, 1, 1, 1, 1,          // 28-33
    0, 1, 0, 1,                // 34-37
    0, 0, 0, 0, 0,             // 38-42
};
constexpr int kFactorCount = static_cast<int>(sizeof(kFactorNames) / sizeof(kFactorNames[0]));
static_assert(sizeof(kFactorTypes) / sizeof(kFactorTypes[0]) == kFactorCount);

template <std::size_t N> void fill(TStringHash<int>& table, const NameIndex (&list)[N])
{
    for (const NameIndex& e : list)
        table.set(e.name, e.index);
}

int lookup(const TStringHash<int>& table, const char* name)
{
    return name ? table.get(name) : -1;
}

constexpr char kCutterName[] = "cm_cutter_name";

// The named bit fields of the milling block's packed word.
enum class Field { CutPitchType, ZCutPattern, WallCutPattern, OffsetCutting, OffsetMethod, UselessClDelete };

struct PackedName {
    const char* name;
    Field field;
};

constexpr PackedName kPackedNames[] = {
    {"cm_sf_cut_pitch_type", Field::CutPitchType},     {"cm_sf_z_cut_pattern", Field::ZCutPattern},
    {"cm_sf_wall_cut_pattern", Field::WallCutPattern}, {"cm_sf_offset_cutting", Field::OffsetCutting},
    {"cm_sf_offset_method", Field::OffsetMethod},      {"cm_sf_useless_cl_delete_flag", Field::UselessClDelete},
};

const PackedName* packedName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const PackedName& p : kPackedNames)
        if (std::strcmp(p.name, name) == 0)
            return &p;
    return nullptr;
}

// A two-bit code 01, 10, 11 for 0, 1, 2 (cut pitch type) or 01, 10 for 0, 1 (offset method).
int readCode(std::uint32_t word, int shift, int highest)
{
    const unsigned code = (word >> shift) & 3u;
    if (code == 0 || static_cast<int>(code) - 1 > highest)
        return 0;
    return static_cast<int>(code) - 1;
}

std::uint32_t writeCode(std::uint32_t word, int shift, int highest, int value)
{
    word &= ~(3u << shift);
    if (value >= 0 && value <= highest)
        word |= static_cast<std::uint32_t>(value + 1) << shift;
    return word;
}

int readFlag(std::uint32_t word, int bit, bool pairedExactly)
{
    if (pairedExactly)
        return ((word >> bit) & 3u) == 1u ? 1 : 0;
    return (word >> bit) & 1u;
}

std::uint32_t writeFlag(std::uint32_t word, int bit, int value)
{
    word &= ~(1u << bit);
    if (value == 1)
        word |= 1u << bit;
    return word;
}

int decode(Field field, std::uint32_t w)
{
    switch (field) {
    case Field::CutPitchType:
        return readCode(w, 28, 2);
    case Field::ZCutPattern:
        return readFlag(w, 26, true);
    case Field::WallCutPattern:
        return readFlag(w, 24, true);
    case Field::OffsetCutting:
        return readFlag(w, 22, false);
    case Field::OffsetMethod:
        return readCode(w, 20, 1);
    case Field::UselessClDelete:
        return readFlag(w, 18, false);
    }
    return 0;
}

std::uint32_t encode(Field field, std::uint32_t w, int value)
{
    switch (field) {
    case Field::CutPitchType:
        return writeCode(w, 28, 2, value);
    case Field::ZCutPattern:
        return writeFlag(w, 26, value);
    case Field::WallCutPattern:
        return writeFlag(w, 24, value);
    case Field::OffsetCutting:
        return writeFlag(w, 22, value);
    case Field::OffsetMethod:
        return writeCode(w, 20, 1, value);
    case Field::UselessClDelete:
        return writeFlag(w, 18, value);
    }
    return w;
}

} // namespace

// The tables are filled when the library loads, before anything can ask them.
TStringHash<int> KQCamParameterTool::integer_syombol_table;
TStringHash<int> KQCamParameterTool::real_syombol_table;
TStringHash<int> KQCamParameterApproach::integer_syombol_table;
TStringHash<int> KQCamParameterApproach::real_syombol_table;
TStringHash<int> KQCamParameterEscape::integer_syombol_table;
TStringHash<int> KQCamParameterEscape::real_syombol_table;
TStringHash<int> KQCamParameterMilling::integer_syombol_table;
TStringHash<int> KQCamParameterMilling::real_syombol_table;
TStringHash<int> KQCamParameterMilling::opt_integer_syombol_table;
TStringHash<int> KQCamParameterMilling::opt_real_syombol_table;
TStringHash<int> KQCamParameterAux::integer_syombol_table;
TStringHash<int> KQCamParameterAux::real_syombol_table;
TStringHash<int> KQCamParameterFactor::integer_syombol_table;
TStringHash<int> KQCamParameterFactor::real_syombol_table;

namespace {

struct TableInitializer {
    TableInitializer()
    {
        fill(KQCamParameterTool::integer_syombol_table, kToolInts);
        fill(KQCamParameterTool::real_syombol_table, kToolReals);
        fill(KQCamParameterApproach::integer_syombol_table, kApproachInts);
        fill(KQCamParameterApproach::real_syombol_table, kApproachReals);
        fill(KQCamParameterEscape::integer_syombol_table, kEscapeInts);
        fill(KQCamParameterEscape::real_syombol_table, kEscapeReals);
        fill(KQCamParameterMilling::integer_syombol_table, kMillingInts);
        fill(KQCamParameterMilling::real_syombol_table, kMillingReals);
        fill(KQCamParameterMilling::opt_integer_syombol_table, kOptInts);
        fill(KQCamParameterMilling::opt_real_syombol_table, kOptReals);
        fill(KQCamParameterAux::integer_syombol_table, kAuxInts);
        fill(KQCamParameterAux::real_syombol_table, kAuxReals);
        for (int i = 0; i < kFactorCount; ++i) {
            KQCamParameterFactor::real_syombol_table.set(kFactorNames[i], i);
            KQCamParameterFactor::integer_syombol_table.set(kFactorNames[i], i + 1);
        }
    }
};

const TableInitializer tableInitializer;

} // namespace

// Block ---------------------------------------------------------------------------------------

KQCamParameterBlock::KQCamParameterBlock(int integerCount, int realCount) : ints(integerCount), reals(realCount) { }

KQCamParameterBlock::KQCamParameterBlock(const KQCamParameterBlock& other) :
    PmObject(&other), ints(other.ints), reals(other.reals)
{
}

KQCamParameterBlock& KQCamParameterBlock::operator=(const KQCamParameterBlock& other)
{
    ints = other.ints;
    reals = other.reals;
    return *this;
}

int KQCamParameterBlock::GetParameterType(const char* name) const
{
    if (GetIntegerBlockIndex(name) >= 0)
        return 1;
    if (GetRealBlockIndex(name) >= 0)
        return 2;
    return -1;
}

int KQCamParameterBlock::GetParameter(const char* name, double& value) const
{
    return GetParameter(GetRealBlockIndex(name), value);
}

int KQCamParameterBlock::GetParameter(int index, double& value) const
{
    if (index < 0 || index >= reals.arraySize())
        return -1;
    value = reals[index];
    return 0;
}

int KQCamParameterBlock::GetParameter(const char* name, int& value) const
{
    return GetParameter(GetIntegerBlockIndex(name), value);
}

int KQCamParameterBlock::GetParameter(int index, int& value) const
{
    if (index < 0 || index >= ints.arraySize())
        return -1;
    value = ints[index];
    return 0;
}

int KQCamParameterBlock::SetParameter(const char* name, double value)
{
    return SetParameter(GetRealBlockIndex(name), value);
}

int KQCamParameterBlock::SetParameter(int index, double value)
{
    if (index < 0 || index >= reals.arraySize())
        return -1;
    reals[index] = value;
    return 0;
}

int KQCamParameterBlock::SetParameter(const char* name, int value)
{
    return SetParameter(GetIntegerBlockIndex(name), value);
}

int KQCamParameterBlock::SetParameter(int index, int value)
{
    if (index < 0 || index >= ints.arraySize())
        return -1;
    ints[index] = value;
    return 0;
}

int KQCamParameterBlock::GetIntegerBlockIndex(const char*) const
{
    return -1;
}
int KQCamParameterBlock::GetRealBlockIndex(const char*) const
{
    return -1;
}

int KQCamParameterBlock::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(4 * ints.arraySize());
    for (int i = 0; i < ints.arraySize(); ++i)
        w.i32(ints[i]);
    w.i32(8 * reals.arraySize());
    for (int i = 0; i < reals.arraySize(); ++i)
        w.f64(reals[i]);
    return file->writeChunk(kBlockChunkId, static_cast<int>(w.size()), w.data().data()) ? 1 : 0;
}

int KQCamParameterBlock::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kBlockChunkId);
    if (length < 0 || length > file->left())
        return 0;
    const std::int64_t end = file->tell() + static_cast<std::int64_t>(length);
    // Both byte counts and their values must lie inside the chunk.
    auto leftInChunk = [&] { return end - file->tell(); };
    std::int32_t count = 0;
    if (leftInChunk() < 4 || !file->readInt(count) || count > leftInChunk())
        return 0;
    SpArrayI newInts(ints);
    if (count > 0) {
        newInts.resize(count / 4);
        for (int i = 0; i < count / 4; ++i) {
            std::int32_t v = 0;
            file->readInt(v);
            newInts[i] = v;
        }
        file->skip(count % 4);
    }
    if (leftInChunk() < 4 || !file->readInt(count) || count > leftInChunk())
        return 0;
    SpArrayD newReals(reals);
    if (count > 0) {
        newReals.resize(count / 8);
        for (int i = 0; i < count / 8; ++i) {
            double v = 0.0;
            file->readDouble(v);
            newReals[i] = v;
        }
        file->skip(count % 8);
    }
    file->skip(leftInChunk());
    ints = newInts;
    reals = newReals;
    return 1;
}

// Tool ----------------------------------------------------------------------------------------

KQCamParameterTool::KQCamParameterTool() : KQCamParameterBlock(15, 26) { }

int KQCamParameterTool::GetParameterType(const char* name) const
{
    if (name && std::strcmp(name, kCutterName) == 0)
        return 3;
    return KQCamParameterBlock::GetParameterType(name);
}

int KQCamParameterTool::GetIntegerBlockIndex(const char* name) const
{
    return lookup(integer_syombol_table, name);
}
int KQCamParameterTool::GetRealBlockIndex(const char* name) const
{
    return lookup(real_syombol_table, name);
}

int KQCamParameterTool::savePart(PrFile* file)
{
    platform::ByteWriter w;
    kq::putPaddedText(w, toolName);
    const int base = KQCamParameterBlock::savePart(file);
    return base && file->writeChunk(kTypeId, static_cast<int>(w.size()), w.data().data()) ? 1 : 0;
}

int KQCamParameterTool::loadPart(PrFile* file)
{
    if (!KQCamParameterBlock::loadPart(file))
        return 0;
    const int length = loadCheck(file, kTypeId);
    if (length < 0 || length > file->left())
        return 0;
    const std::int64_t end = file->tell() + static_cast<std::int64_t>(length);
    int used = 0;
    if (!kq::readPaddedText(file, toolName, length, used))
        return 0;
    file->skip(end - file->tell());
    return 1;
}

// Approach, escape, auxiliary -----------------------------------------------------------------

int KQCamParameterApproach::GetIntegerBlockIndex(const char* name) const
{
    return lookup(integer_syombol_table, name);
}
int KQCamParameterApproach::GetRealBlockIndex(const char* name) const
{
    return lookup(real_syombol_table, name);
}
int KQCamParameterEscape::GetIntegerBlockIndex(const char* name) const
{
    return lookup(integer_syombol_table, name);
}
int KQCamParameterEscape::GetRealBlockIndex(const char* name) const
{
    return lookup(real_syombol_table, name);
}
int KQCamParameterAux::GetIntegerBlockIndex(const char* name) const
{
    return lookup(integer_syombol_table, name);
}
int KQCamParameterAux::GetRealBlockIndex(const char* name) const
{
    return lookup(real_syombol_table, name);
}

// Milling -------------------------------------------------------------------------------------

int KQCamParameterMilling::GetIntegerBlockIndex(const char* name) const
{
    return lookup(integer_syombol_table, name);
}
int KQCamParameterMilling::GetRealBlockIndex(const char* name) const
{
    return lookup(real_syombol_table, name);
}

int KQCamParameterMilling::GetParameter(const char* name, int& value) const
{
    const PackedName* packed = packedName(name);
    if (packed == nullptr)
        return KQCamParameterBlock::GetParameter(name, value);
    int word = 0;
    if (KQCamParameterBlock::GetParameter(kPackedIndex, word) != 0)
        return -1;
    value = decode(packed->field, static_cast<std::uint32_t>(word));
    return 0;
}

int KQCamParameterMilling::SetParameter(const char* name, int value)
{
    const PackedName* packed = packedName(name);
    if (packed == nullptr)
        return KQCamParameterBlock::SetParameter(name, value);
    int word = 0;
    if (KQCamParameterBlock::GetParameter(kPackedIndex, word) != 0)
        return -1;
    return KQCamParameterBlock::SetParameter(
        kPackedIndex, static_cast<int>(encode(packed->field, static_cast<std::uint32_t>(word), value)));
}

int KQCamParameterMilling::loadPart(PrFile* file)
{
    if (!KQCamParameterBlock::loadPart(file))
        return 0;
    if (ints.arraySize() < kIntegerCount)
        ints.resize(kIntegerCount);
    if (reals.arraySize() < kRealCount)
        reals.resize(kRealCount);
    return 1;
}

int KQCamParameterMilling::GetOptParameterType(const char* name) const
{
    if (GetOptIntegerBlockIndex(name) >= 0)
        return 1;
    if (GetOptRealBlockIndex(name) >= 0)
        return 2;
    return -1;
}

int KQCamParameterMilling::GetOptIntegerBlockIndex(const char* name) const
{
    return lookup(opt_integer_syombol_table, name);
}
int KQCamParameterMilling::GetOptRealBlockIndex(const char* name) const
{
    return lookup(opt_real_syombol_table, name);
}

int KQCamParameterMilling::GetOptParameter(const char* name, double& value) const
{
    return KQCamParameterBlock::GetParameter(GetOptRealBlockIndex(name), value);
}

int KQCamParameterMilling::GetOptParameter(const char* name, int& value) const
{
    return KQCamParameterBlock::GetParameter(GetOptIntegerBlockIndex(name), value);
}

int KQCamParameterMilling::SetOptParameter(const char* name, double value)
{
    return KQCamParameterBlock::SetParameter(GetOptRealBlockIndex(name), value);
}

int KQCamParameterMilling::SetOptParameter(const char* name, int value)
{
    return KQCamParameterBlock::SetParameter(GetOptIntegerBlockIndex(name), value);
}

// Factor --------------------------------------------------------------------------------------

int KQCamParameterFactor::GetIntegerBlockIndex(const char* name) const
{
    return lookup(integer_syombol_table, name);
}
int KQCamParameterFactor::GetRealBlockIndex(const char* name) const
{
    return lookup(real_syombol_table, name);
}

int KQCamParameterFactor::SetFactor(const char* name, double ratio)
{
    SetParameter(name, 1);
    SetParameter(name, ratio);
    return 0;
}

int KQCamParameterFactor::GetFactor(const char* name, double& ratio) const
{
    int flag = 0;
    if (GetParameter(name, flag) != 0 || flag == 0)
        return -1;
    return GetParameter(name, ratio);
}

int KQCamParameterFactor::GetFactorType(const char* name) const
{
    const int index = GetRealBlockIndex(name);
    return index >= 0 && index < kFactorCount ? kFactorTypes[index] : -1;
}

double KQCamParameterFactor::GetCuspHeight() const
{
    double ratio = 0.0;
    GetParameter(0, ratio);
    return ratio != 0.0 ? ratio : 0.01;
}

int KQCamParameterFactor::InitializeSequential()
{
    cursor = 0;
    return 0;
}

const char* KQCamParameterFactor::GetNextFactorName()
{
    if (cursor < 0)
        return nullptr;
    while (++cursor < kFactorCount) {
        int flag = 0;
        if (GetParameter(cursor + 1, flag) == 0 && flag != 0)
            return kFactorNames[cursor];
    }
    cursor = -1;
    return nullptr;
}
