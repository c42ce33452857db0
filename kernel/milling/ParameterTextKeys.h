// The key tables of the parameter file, one per cutting type, in file order: every table
// holds the tool keys, types 7 and 10 after the cutting type itself, then keys of its own;
// type 12 continues the table of type 2 with its corner keys.
#pragma once

#include <span>

namespace kqparamtext {

// Fifteen keys common to the cutting types. KeyTable has no field for them, so code that walks a
// type's whole table has to take them from here, before the type's own keys. An entry added or
// moved here shifts the place of what follows in each cutting type's table.
inline constexpr const char* kToolKeys[] = {
    "cm_cutter_size", "cm_cutter_radius", "cm_cutter_position", "cm_cutter_length", "cm_tool_length",
    "cm_one_r", "cm_one_cut", "cm_cutter_edge", "cm_cutter_rpm", "cm_cutter_speed", "cm_tool_life",
    "cm_tool_no", "cm_tool_length_adjust_no", "cm_tool_phai_adjust_no", "cm_cooling_style",
};

// 48 keys. The first eight are the same as in kType2Keys; from the ninth on, cm_sf_connect_speed
// here and cm_sf_xy_plane_cut_pitch there, the two part. The keys ending in _cl are strings of
// their own: cm_sf_xy_plane_cut_pitch_cl is not the cm_sf_xy_plane_cut_pitch of type 2. The
// maximum slant angle comes before its flag, the reverse of the order in kType11Keys.
inline constexpr const char* kType1Keys[] = {
    "cm_sf_drive_path", "cm_sf_cut_range_start", "cm_sf_cut_range_end", "cm_sf_cut_pitch_type",
    "cm_sf_height_pitch", "cm_sf_clearance_z", "cm_sf_shape_minimum_z", "cm_sf_z_cut_pattern",
    "cm_sf_connect_speed", "cm_sf_finishing_allowance_of_check_surface", "cm_sf_wall_cut_pattern",
    "pm_undercut_check_mode", "cm_sf_surface_texture", "cm_sf_minimum_angle_allowance",
    "cm_sf_minimum_step_allowance", "cm_sf_use_offset_flag", "pm_area_search_bound_scale",
    "cm_sf_rureziion_flag", "cm_sf_rureziion_value", "cm_approach_zh1_length", "cm_approach_zh1_speed",
    "cm_approach_zh2_length", "cm_approach_zh2_speed", "cm_approach_type", "cm_approach_circular_radi",
    "cm_sf_helical_length", "cm_approach_speed", "cm_escape_zh_length", "cm_escape_zh_speed",
    "cm_sf_offset_cutting", "cm_sf_xy_plane_cut_pitch_cl", "cm_sf_xy_plane_cut_feed_cl",
    "cm_sf_minimum_contour_length_cl", "pm_contour_offset_flag", "cm_approach_continue",
    "cm_approach_continue_speed_xy", "cm_approach_continue_speed_z", "cm_sf_coordinate_nc",
    "cm_sf_cutter_initial_x", "cm_sf_cutter_initial_y", "cm_sf_cutter_initial_z",
    "cm_path_surface_contour_offset_flag", "cm_sf_horizontal_inclination_angle",
    "cm_sf_z_residual_cutting_mode", "kq_offset_cutting_maximum_slant_angle",
    "kq_offset_cutting_slant_angle_flag", "cm_sf_helical_speed", "cm_sf_minimum_circular_approach_radius",
};

// 54 keys, used by two cutting types: type 2 takes them alone, type 12 takes them followed by
// kCornerKeys. A change here therefore changes both, and a key appended at the end moves the
// corner keys of type 12 back by one. cm_sf_helical_angle_flag stands last, far from
// cm_sf_helical_angle, so related keys are not necessarily neighbours.
inline constexpr const char* kType2Keys[] = {
    "cm_sf_drive_path", "cm_sf_cut_range_start", "cm_sf_cut_range_end", "cm_sf_cut_pitch_type",
    "cm_sf_height_pitch", "cm_sf_clearance_z", "cm_sf_shape_minimum_z", "cm_sf_z_cut_pattern",
    "cm_sf_xy_plane_cut_pitch", "cm_sf_finishing_allowance_of_check_surface", "cm_sf_wall_cut_pattern",
    "pm_undercut_check_mode", "cm_sf_minimum_contour_length", "cm_sf_surface_texture",
    "cm_sf_minimum_angle_allowance", "cm_sf_minimum_step_allowance", "cm_sf_use_offset_flag",
    "pm_area_search_bound_scale", "cm_sf_rureziion_flag", "cm_sf_rureziion_value", "cm_approach_zh1_length",
    "cm_approach_zh1_speed", "cm_approach_zh2_length", "cm_approach_zh2_speed", "cm_sf_helical_angle",
    "cm_sf_helical_speed", "cm_escape_zh_length", "cm_escape_zh_speed", "cm_approach_type",
    "cm_approach_circular_radi", "cm_approach_normal_length", "cm_approach_speed", "cm_sf_coordinate_nc",
    "cm_sf_cutter_initial_x", "cm_sf_cutter_initial_y", "cm_sf_cutter_initial_z",
    "cm_path_surface_contour_offset_flag", "cm_sf_pre_corner_cutting_flag", "cm_sf_pre_corner_cutting_reps",
    "cm_sf_z_residual_cutting_mode", "cm_sf_roughing_mode", "cm_sf_roughing_cutting_offset_mode",
    "cm_sf_residual_cutting_of_roughing_flag", "cm_sf_z_residual_cutting_max_horizontal_residue_by_pitch",
    "cm_sf_z_residual_cutting_max_horizontal_residue_by_plane", "kq_pre_cut_by_caving_flag",
    "cm_sf_pre_corner_cutting_speed", "cm_sf_residual_cutting_speed_of_roughing",
    "kq_z_residual_cutting_xy_approach_feed_speed", "kq_residual_cutting_speed_of_offset_cutting",
    "cm_approach_continue_speed_xy", "cm_approach_continue_speed_z",
    "kq_forcing_out_within_a_helical_length_flag", "cm_sf_helical_angle_flag",
};

// 48 keys. The first seven, up to cm_sf_to_pitch, are shared with types 6 and 7; then the cut
// range comes before cm_sf_pitch_type, where those two go straight on to the pitch type. The
// contour offset has a flag and a value here but no policy key, unlike types 4, 5, 7 and 11.
inline constexpr const char* kType3Keys[] = {
    "cm_sf_drive_path", "cm_sf_path_type", "cm_sf_step_direction", "cm_sf_from_step", "cm_sf_to_step",
    "cm_sf_from_pitch", "cm_sf_to_pitch", "cm_sf_cut_range_start", "cm_sf_cut_range_end",
    "cm_sf_pitch_type", "cm_sf_height", "cm_sf_pitch_length", "cm_sf_pitch_count", "cm_sf_clearance_z",
    "cm_sf_shape_minimum_z", "cm_sf_finishing_allowance_of_check_surface", "pm_area_cut_pattern",
    "cm_sf_surface_texture", "cm_sf_check_angle_allowance", "cm_sf_check_step_allowance",
    "cm_sf_minimum_angle_allowance", "cm_sf_minimum_step_allowance", "cm_sf_shape_check_type",
    "cm_sf_use_offset_flag", "cm_sf_rureziion_flag", "cm_sf_rureziion_value", "cm_approach_zh1_length",
    "cm_approach_zh1_speed", "cm_approach_zh2_length", "cm_approach_zh2_speed", "cm_approach_type",
    "cm_sf_helical_approach_radius", "cm_sf_helical_approach_angle", "cm_sf_helical_approach_height",
    "cm_sf_helical_approach_feed", "cm_escape_zh_length", "cm_escape_zh_speed",
    "cm_sf_minimum_circular_approach_radius", "cm_approach_continue", "cm_approach_continue_speed_xy",
    "cm_approach_continue_speed_z", "cm_sf_coordinate_nc", "cm_sf_cutter_initial_x",
    "cm_sf_cutter_initial_y", "cm_sf_cutter_initial_z", "cm_path_surface_contour_offset_flag",
    "cm_path_surface_contour_offset_value", "gui_path_surface_offset_contour_mode",
};

// 38 keys. The first 37, up to cm_sf_pencil_cutting_z_pitch, are repeated in the same order in
// kType11Keys, which puts four more before the closing cm_sf_allowance_of_connecting_movement. The
// two arrays are separate, so a change to the common part has to be made in both.
inline constexpr const char* kType4Keys[] = {
    "cm_sf_drive_path", "cm_sf_cut_range_start", "cm_sf_cut_range_end", "cm_sf_yuukou_upper_z",
    "cm_sf_yuukou_bottom_z", "cm_sf_clearance_z", "cm_sf_shape_minimum_z",
    "cm_sf_finishing_allowance_of_check_surface", "cm_sf_surface_texture", "cm_sf_minimum_angle_allowance",
    "cm_sf_minimum_step_allowance", "cm_sf_use_offset_flag", "cm_sf_444_aux_4", "cm_sf_rureziion_flag",
    "cm_sf_rureziion_value", "pm_undercut_check_mode", "cm_approach_zh1_length", "cm_approach_zh1_speed",
    "cm_approach_zh2_length", "cm_approach_zh2_speed", "cm_approach_type", "cm_approach_circular_radi",
    "cm_approach_speed", "cm_escape_zh_length", "cm_escape_zh_speed", "cm_approach_continue",
    "cm_approach_continue_speed_xy", "cm_approach_continue_speed_z", "cm_sf_coordinate_nc",
    "cm_sf_cutter_initial_x", "cm_sf_cutter_initial_y", "cm_sf_cutter_initial_z",
    "cm_path_surface_contour_offset_flag", "cm_path_surface_contour_offset_value",
    "cm_path_surface_contour_offset_policy", "cm_sf_pencil_cutting_z_reps", "cm_sf_pencil_cutting_z_pitch",
    "cm_sf_allowance_of_connecting_movement",
};

// 49 keys. The numbered cm_sf_444_aux keys do not run in numeric order: 5, 7, 9 and 3 stand
// together, while 4 and 6 follow later, after cm_sf_last_cutter. Sorting them would break the file
// order that the table records.
inline constexpr const char* kType5Keys[] = {
    "cm_sf_drive_path", "cm_sf_cut_range_start", "cm_sf_cut_range_end", "cm_sf_yuukou_upper_z",
    "cm_sf_yuukou_bottom_z", "cm_sf_pitch_type", "cm_sf_height", "cm_sf_pitch_length", "cm_sf_pitch_count",
    "cm_residual_cutting_crossing_pitch_app", "cm_sf_444_aux_5", "cm_sf_444_aux_7", "cm_sf_444_aux_9",
    "cm_sf_444_aux_3", "cm_sf_path_direction", "cm_sf_clearance_z", "cm_sf_shape_minimum_z",
    "cm_sf_finishing_allowance_of_check_surface", "cm_sf_surface_texture", "cm_sf_minimum_angle_allowance",
    "cm_sf_minimum_step_allowance", "cm_sf_use_offset_flag", "cm_sf_last_cutter", "cm_sf_444_aux_4",
    "cm_sf_444_aux_6", "cm_sf_rureziion_flag", "cm_sf_rureziion_value", "pm_undercut_check_mode",
    "cm_approach_zh1_length", "cm_approach_zh1_speed", "cm_approach_zh2_length", "cm_approach_zh2_speed",
    "cm_approach_type", "cm_approach_circular_radi", "cm_approach_speed", "cm_escape_zh_length",
    "cm_escape_zh_speed", "cm_approach_continue", "cm_approach_continue_speed_xy",
    "cm_approach_continue_speed_z", "cm_sf_coordinate_nc", "cm_sf_cutter_initial_x",
    "cm_sf_cutter_initial_y", "cm_sf_cutter_initial_z", "cm_path_surface_contour_offset_flag",
    "cm_path_surface_contour_offset_value", "cm_path_surface_contour_offset_policy",
    "cm_sf_allowance_of_connecting_movement", "kq_residual_cutting_parallel_direction_policy",
};

// 52 keys, the first nine the same as in kType7Keys. cm_path_surface_contour_offset_flag sits in
// the middle, right after the helical approach keys, whereas the other tables that have it put it
// directly after cm_sf_cutter_initial_z. The two continue speeds close the table without the
// cm_approach_continue key that types 1, 3, 4, 5 and 11 also hold.
inline constexpr const char* kType6Keys[] = {
    "cm_sf_drive_path", "cm_sf_path_type", "cm_sf_step_direction", "cm_sf_from_step", "cm_sf_to_step",
    "cm_sf_from_pitch", "cm_sf_to_pitch", "cm_sf_pitch_type", "cm_sf_path_direction",
    "cm_sf_yuukou_upper_z", "cm_sf_yuukou_bottom_z", "cm_sf_height", "cm_sf_pitch_length",
    "cm_sf_pitch_count", "cm_sf_clearance_z", "cm_sf_shape_minimum_z",
    "cm_sf_finishing_allowance_of_check_surface", "cm_sf_escape_allowance", "cm_sf_inclination_angle",
    "cm_sf_helical_length", "cm_sf_helical_approach_radius", "cm_sf_helical_approach_angle",
    "cm_sf_helical_approach_height", "cm_sf_helical_approach_feed", "cm_path_surface_contour_offset_flag",
    "cm_sf_surface_texture", "cm_sf_check_angle_allowance", "cm_sf_check_step_allowance",
    "cm_sf_minimum_angle_allowance", "cm_sf_minimum_step_allowance", "cm_sf_use_offset_flag",
    "cm_sf_rureziion_flag", "cm_sf_rureziion_value", "cm_approach_zh1_length", "cm_approach_zh1_speed",
    "cm_approach_zh2_length", "cm_approach_zh2_speed", "cm_sf_approach_circular_radi_min",
    "cm_approach_normal_length", "cm_approach_type", "cm_approach_speed", "cm_escape_zh_length",
    "cm_escape_zh_speed", "cm_escape_normal_length", "cm_escape_speed", "cm_sf_round_trip_feed",
    "cm_sf_coordinate_nc", "cm_sf_cutter_initial_x", "cm_sf_cutter_initial_y", "cm_sf_cutter_initial_z",
    "cm_approach_continue_speed_xy", "cm_approach_continue_speed_z",
};

// 55 keys, preceded in the file by the cutting type and the tool keys: the cutting type is item 1,
// the tool keys are items 2 to 16, and cm_sf_drive_path is item 17. In type 6, which has no
// leading cutting type, the same key is item 16. There is a check angle allowance but no check
// step allowance, where types 3 and 6 have both.
inline constexpr const char* kType7Keys[] = {
    "cm_sf_drive_path", "cm_sf_path_type", "cm_sf_step_direction", "cm_sf_from_step", "cm_sf_to_step",
    "cm_sf_from_pitch", "cm_sf_to_pitch", "cm_sf_pitch_type", "cm_sf_path_direction", "cm_sf_round_pattern",
    "cm_sf_height", "cm_sf_pitch_length", "cm_sf_pitch_count", "cm_sf_clearance_z", "cm_sf_shape_minimum_z",
    "cm_sf_yuukou_upper_z", "cm_sf_yuukou_bottom_z", "cm_sf_finishing_allowance_of_check_surface",
    "cm_sf_escape_allowance", "cm_sf_detect_pitch", "cm_sf_inclination_angle",
    "cm_sf_helical_approach_radius", "cm_sf_helical_approach_angle", "cm_sf_helical_approach_height",
    "cm_sf_helical_approach_feed", "cm_sf_surface_texture", "cm_sf_check_angle_allowance",
    "cm_sf_minimum_angle_allowance", "cm_sf_minimum_step_allowance", "cm_sf_use_offset_flag",
    "cm_sf_rureziion_flag", "cm_sf_rureziion_value", "cm_approach_zh1_length", "cm_approach_zh1_speed",
    "cm_approach_zh2_length", "cm_approach_zh2_speed", "cm_approach_type", "cm_approach_normal_length",
    "cm_approach_speed", "cm_escape_zh_length", "cm_escape_zh_speed", "cm_escape_normal_length",
    "cm_escape_speed", "cm_sf_round_trip_feed", "cm_sf_connect_speed", "cm_sf_coordinate_nc",
    "cm_sf_cutter_initial_x", "cm_sf_cutter_initial_y", "cm_sf_cutter_initial_z",
    "cm_path_surface_contour_offset_flag", "cm_path_surface_contour_offset_value",
    "cm_path_surface_contour_offset_policy", "cm_approach_continue_speed_xy",
    "cm_approach_continue_speed_z", "kq_scan_line_search_pitch",
};

// 24 keys in an order of their own. This is the one cutting type table that does not begin with
// cm_sf_drive_path; it opens with the NC coordinate and the initial cutter position, which the
// others list much later. The approach speeds also come before the approach lengths, where the
// other tables alternate length and speed. The spelling of kq_cvc_roud_trip_vertical_speed is part
// of the key.
inline constexpr const char* kType10Keys[] = {
    "cm_sf_coordinate_nc", "cm_sf_cutter_initial_x", "cm_sf_cutter_initial_y", "cm_sf_cutter_initial_z",
    "cm_sf_clearance_z", "cm_sf_finishing_allowance_of_check_surface", "cm_sf_yuukou_upper_z",
    "cm_sf_yuukou_bottom_z", "cm_sf_height_pitch", "cm_sf_shape_minimum_z", "cm_sf_surface_texture",
    "cm_sf_pencil_cutting_z_reps", "cm_approach_speed", "cm_approach_zh1_speed", "cm_approach_zh2_speed",
    "cm_approach_zh1_length", "cm_approach_zh2_length", "cm_approach_type", "cm_escape_zh_speed",
    "cm_escape_zh_length", "kq_cvc_path_type", "kq_cvc_path_direction", "kq_cvc_wrap_when_closed",
    "kq_cvc_roud_trip_vertical_speed",
};

// 42 keys: the first 37 of kType4Keys, then the detecting angle and the three flat pencil keys,
// then the closing key of type 4. Here the maximum slant angle flag comes before the angle itself.
inline constexpr const char* kType11Keys[] = {
    "cm_sf_drive_path", "cm_sf_cut_range_start", "cm_sf_cut_range_end", "cm_sf_yuukou_upper_z",
    "cm_sf_yuukou_bottom_z", "cm_sf_clearance_z", "cm_sf_shape_minimum_z",
    "cm_sf_finishing_allowance_of_check_surface", "cm_sf_surface_texture", "cm_sf_minimum_angle_allowance",
    "cm_sf_minimum_step_allowance", "cm_sf_use_offset_flag", "cm_sf_444_aux_4", "cm_sf_rureziion_flag",
    "cm_sf_rureziion_value", "pm_undercut_check_mode", "cm_approach_zh1_length", "cm_approach_zh1_speed",
    "cm_approach_zh2_length", "cm_approach_zh2_speed", "cm_approach_type", "cm_approach_circular_radi",
    "cm_approach_speed", "cm_escape_zh_length", "cm_escape_zh_speed", "cm_approach_continue",
    "cm_approach_continue_speed_xy", "cm_approach_continue_speed_z", "cm_sf_coordinate_nc",
    "cm_sf_cutter_initial_x", "cm_sf_cutter_initial_y", "cm_sf_cutter_initial_z",
    "cm_path_surface_contour_offset_flag", "cm_path_surface_contour_offset_value",
    "cm_path_surface_contour_offset_policy", "cm_sf_pencil_cutting_z_reps", "cm_sf_pencil_cutting_z_pitch",
    "kq_pencil_cutting_detecting_angle", "kq_flat_pencil_cutting_minimum_width",
    "kq_flat_pencil_cutting_maximum_slant_angle_flag", "kq_flat_pencil_cutting_maximum_slant_angle",
    "cm_sf_allowance_of_connecting_movement",
};

// Seven keys that are no table by themselves. They reach a caller as the `more` part of type 12,
// after the 54 keys of type 2, so the first of them is key 55 of that type, not counting the tool
// keys.
inline constexpr const char* kCornerKeys[] = {
    "kq_corner_r_maximum_load", "kq_corner_r_maximum_over_load_pitch", "kq_corner_r_mode",
    "kq_corner_r_cutting_mode", "kq_spiral_approach_mode", "kq_corner_r_radius",
    "kq_corner_r_minimum_radius",
};

/// The parts of a cutting type's table, in file order; empty for a type without one.
struct KeyTable {
    // True when the cutting type is written ahead of the tool keys, as for types 7 and 10. A
    // reader or writer that ignores it is one item off for the whole table.
    bool cuttingTypeFirst = false;
    // The spans view the constexpr arrays above, which last as long as the program, so a KeyTable
    // can be copied and kept freely.
    std::span<const char* const> own;
    // Continues `own` without a gap; it is empty for the types other than 12.
    std::span<const char* const> more;
    // Looks at `own` alone, which is enough because no case below fills `more` without it.
    [[nodiscard]] bool empty() const { return own.empty(); }
};

// Returns the table by value, with no allocation and no failure: an unknown type gives an empty
// table, so callers test empty() before they use the parts. The tool keys are left out of the
// result even though they belong to the type's table.
inline KeyTable keysOfCuttingType(int type)
{
    switch (type) {
    case 1:
        return {false, kType1Keys, {}};
    case 2:
        return {false, kType2Keys, {}};
    case 3:
        return {false, kType3Keys, {}};
    case 4:
        return {false, kType4Keys, {}};
    case 5:
        return {false, kType5Keys, {}};
    case 6:
        return {false, kType6Keys, {}};
    case 7:
        return {true, kType7Keys, {}};
    case 10:
        return {true, kType10Keys, {}};
    case 11:
        return {false, kType11Keys, {}};
    case 12:
        // Two spans instead of a merged array keep type 12 in step with type 2. A walk over both
        // gives 54 + 7 = 61 keys.
        return {false, kType2Keys, kCornerKeys};
    default:
        // Reached by 8 and 9 as well as by zero, negative numbers and those above 12.
        return {};
    }
}

} // namespace kqparamtext
