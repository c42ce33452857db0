// The parameter text files of a process: the job's cutting-parameter file written key by key
// with the values the tool-path calculator expects, initial-value files read into the blocks,
// and values derived from factor blocks. Numbers are always written and read in the "C" locale.
#include "kernel/milling/KQProfile.h"

#include "kernel/milling/KQCamParameter.h"
#include "kernel/milling/KeyValueLines.h"
#include "kernel/milling/KQWorkPiece.h"
#include "kernel/milling/ParameterTextKeys.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

/// Values below this are taken as unset and replaced by their default.
constexpr double kUnsetSpeed = 10.0;
/// A residue (mm) below this is unset (0), and the surface texture stands in for it: a
/// millionth of a millimetre leaves nothing to cut.
constexpr double kUnsetResidue = 1e-6;
constexpr double kUnsetSmall = 0.1;
/// Millimetres: the contour offset of policy 2 lies this far outside the tool's radius, so the
/// tool clears the contour rather than touching it; twice the 0.001 mm a machine resolves, a
/// clearance it still keeps.
constexpr double kContourClearanceMm = 0.002;
/// Millimetres: a pitch derived from the cusp height is at least this, the 0.001 mm a machine
/// resolves (a zero cusp would give a zero pitch, a path that never advances).
constexpr double kLeastPitchMm = 0.001;
/// Millimetres: a surface texture derived from its factor lies between these: the machine's
/// resolution at the fine end, half a millimetre of residue at the coarse end.
constexpr double kLeastTextureMm = 0.001;
constexpr double kMostTextureMm = 0.5;

/// Writes the parameter lines of one process into a text, with a sticky failure for values
/// that cannot be read.
class ParameterText {
public:
    explicit ParameterText(KQProfile& profile) : p(profile), type(profile.GetMillingMode()) { }

    /// 1 integer, 2 real, -1 when no block of the five knows the key.
    [[nodiscard]] int typeOf(const char* key) const
    {
        const KQCamParameterBlock* blocks[5] = {p.GetToolBlock(), p.GetApproachBlock(), p.GetEscapeBlock(),
                                                p.GetMillingBlock(), p.GetAuxBlock()};
        for (const KQCamParameterBlock* b : blocks)
            if (b != nullptr) {
                const int t = b->GetParameterType(key);
                if (t != -1)
                    return t;
            }
        return -1;
    }

    int integer(const char* key)
    {
        int v = 0;
        if (p.GetValue(key, v) != 0)
            failed = true;
        return v;
    }

    double real(const char* key)
    {
        double v = 0.0;
        if (p.GetValue(key, v) != 0)
            failed = true;
        return v;
    }

    void lineD(const char* key, int value) { platform::appendFormatC(out, "%s   %d\n", key, value); }
    void lineF(const char* key, double value) { platform::appendFormatC(out, "%s   %lf\n", key, value); }
    /// The lines of the rules written with four blanks.
    void line4D(const char* key, int value) { platform::appendFormatC(out, "%s    %d\n", key, value); }
    void line4F(const char* key, double value) { platform::appendFormatC(out, "%s    %lf\n", key, value); }

    void general(const char* key)
    {
        if (typeOf(key) == 1)
            lineD(key, integer(key));
        else
            lineF(key, real(key));
    }

    /// A value below the limit is replaced by the default, which the process keeps.
    double defaulted(const char* key, double limit, double fallback)
    {
        double v = real(key);
        if (v < limit) {
            v = fallback;
            (void)p.SetValue(key, v, 1);
        }
        return v;
    }

    void key(const char* key);
    void contourOffset();

    KQProfile& p;
    int type;
    std::string out;
    bool failed = false;
};

void ParameterText::key(const char* k)
{
    const std::string_view key = k;
    const auto d = [&] { return real("cm_cutter_size"); };
    const auto s = [&] { return real("cm_cutter_speed"); };

    if (key == "cm_approach_type") {
        const int approach = integer(k);
        lineD("cm_escape_type", approach);
        if (type == 1) {
            lineD("kq_z_residual_cutting_approach_pattern", approach);
            lineF("kq_z_residual_cutting_tangential_or_normal_length_of_approach", real("cm_approach_normal_length"));
            lineF("kq_z_residual_cutting_circular_radius_of_approach", real("cm_approach_circular_radi"));
        }
        general(k);
    } else if (key == "cm_sf_helical_angle_flag") {
        // Folded into the helical angle.
    } else if (key == "cm_sf_helical_angle") {
        lineF(k, integer("cm_sf_helical_angle_flag") == 1 ? real(k) : 0.0);
    } else if (key == "cm_sf_roughing_mode") {
        lineD(k, 1);
        int offsetMode = 0;
        if (p.GetValue("cm_sf_roughing_cutting_offset_mode", offsetMode) != 0 || offsetMode < 0 || offsetMode > 1)
            lineD("cm_sf_roughing_cutting_offset_mode", integer(k));
    } else if (key == "cm_escape_zh_speed") {
        const double v = real(k);
        lineF(k, v == 0.0 ? real("cm_approach_zh2_speed") : v); // exactly unset
    } else if (key == "cm_sf_shape_minimum_z") {
        const bool rangeTypes = type == 1 || type == 2 || type == 3;
        lineF(k, real(rangeTypes ? "cm_sf_cut_range_end" : "cm_sf_yuukou_bottom_z") - 0.01);
    } else if (key == "cm_sf_pre_corner_cutting_reps") {
        if (integer("cm_sf_pre_corner_cutting_flag") == 0) {
            line4D(k, 0);
        } else {
            const int reps = integer(k);
            line4D(k, reps == 0 ? 2 : reps);
        }
    } else if (key == "cm_sf_z_residual_cutting_mode") {
        const int mode = integer(k);
        line4D(k, mode);
        if (mode != 0)
            line4D("cm_sf_z_residual_cutting_cl_clipping_mode", 2);
    } else if (key == "cm_sf_z_residual_cutting_max_horizontal_residue_by_plane") {
        const double v = real(k);
        line4F(k, v < kUnsetResidue ? real("cm_sf_surface_texture") : v);
    } else if (key == "cm_sf_pre_corner_cutting_speed") {
        line4F(k, defaulted(k, kUnsetSpeed, 0.6 * s()));
    } else if (key == "cm_sf_residual_cutting_speed_of_roughing" ||
               key == "kq_residual_cutting_speed_of_offset_cutting" || key == "cm_approach_continue_speed_xy") {
        line4F(k, defaulted(k, kUnsetSpeed, s()));
    } else if (key == "kq_z_residual_cutting_xy_approach_feed_speed") {
        line4F(k, defaulted(k, kUnsetSpeed, real("cm_approach_zh2_speed")));
    } else if (key == "cm_approach_continue_speed_z") {
        line4F(k, defaulted(k, kUnsetSpeed, 0.3 * s()));
    } else if (key == "cm_sf_horizontal_inclination_angle") {
        line4F(k, integer("cm_sf_contour2_flag") == 0 ? 0.0 : real(k));
    } else if (key == "cm_sf_pencil_cutting_z_reps") {
        const int reps = integer(k);
        lineD(k, reps);
        if (type == 10) {
            line4F("cm_sf_cut_range_start", reps * real("cm_sf_height_pitch"));
            lineF("cm_sf_cut_range_end", 0.0);
        }
    } else if (key == "cm_sf_finishing_allowance_of_check_surface") {
        lineF(k, type == 10 ? 0.0 : real(k));
    } else if (key == "kq_offset_cutting_maximum_slant_angle") {
        lineF(k, defaulted(k, kUnsetSmall, 85.0));
    } else if (key == "cm_sf_helical_speed") {
        lineF(k, defaulted(k, kUnsetSmall, real("cm_approach_speed")));
    } else if (key == "cm_sf_minimum_circular_approach_radius") {
        const bool fromApproach = type == 1 && integer("kq_variable_circular_app_radius") == 0;
        lineF(k, real(fromApproach ? "cm_approach_circular_radi" : k));
    } else if (key == "kq_pre_cut_by_caving_flag") {
        const int flag = integer(k);
        lineD(k, p.GetMillingAreaType() == 1 && flag == 0 ? 2 : flag);
    } else if (key == "kq_corner_r_mode") {
        lineD(k, integer("kq_corner_r_mode_flag") == 1 ? integer(k) : 0);
    } else if (key == "kq_corner_r_maximum_over_load_pitch") {
        const double radius = real("kq_corner_r_minimum_radius");
        lineF(k, radius > 0 ? radius / 2 : 0.1);
    } else if (key == "kq_corner_r_maximum_load") {
        // The load is the part of the tool in the cut: the pitch over the diameter, raised
        // towards 1 as the allowed overload percentage falls.
        const double diameter = d();
        const double ratio = diameter > 0 ? real("cm_sf_xy_plane_cut_pitch") / diameter : 2.0;
        double load = 1.0;
        if (ratio <= 1) {
            const int percent = integer("kq_corner_r_maximum_load%");
            load = percent < 0 ? real(k) : std::min(1.0, ratio + (1 - ratio) * (100 - percent) / 100 + 0.01);
        }
        lineF(k, load);
    } else if (key == "cm_sf_444_aux_6") {
        double angle = 0.0;
        int split = 0;
        switch (integer("kq_residual_cutting_direction_policy_flag")) {
        case 1:
            angle = 90.0;
            break;
        case 2:
            break;
        case 0:
            angle = real(k);
            split = integer("cm_sf_inclination_split");
            break;
        default:
            angle = real(k);
            split = 1;
            break;
        }
        lineF(k, angle);
        lineD("cm_sf_inclination_split", split);
    } else if (key == "cm_sf_inclination_angle") {
        lineF(k, type == 6 && integer("kq_use_sf_inclination_angle_flag") == 0 ? 90.0 : real(k));
    } else {
        general(k);
    }
}

void ParameterText::contourOffset()
{
    const char* const key = "cm_path_surface_contour_offset_value";
    const int policy = integer("cm_path_surface_contour_offset_policy");
    const double diameter = real("cm_cutter_size");
    switch (policy) {
    case 0:
        lineF(key, -diameter / 2);
        break;
    case 1:
        lineF(key, 0.0);
        break;
    case 2:
        lineF(key, diameter / 2 + kContourClearanceMm);
        break;
    case 3:
        lineF(key, real(key));
        break;
    default:
        break;
    }
}

/// The factor value of a pitch from the cusp height: the chord of the tool's circle at depth
/// h, 2 sqrt(D^2/4 - (D/2 - h)^2), times the ratio; at least kLeastPitchMm, to three decimals.
double pitchOfCusp(double diameter, double cusp, double ratio)
{
    const double half = diameter / 2;
    const double value =
        std::max(kLeastPitchMm, 2 * std::sqrt(std::max(0.0, half * half - (half - cusp) * (half - cusp))) * ratio);
    double rounded = value;
    (void)platform::scanC(platform::formatC("%7.3lf", value).c_str(), "%lf", &rounded);
    return rounded;
}

/// The value of one factor, or false when it is passed over.
bool factorValue(const KQCamParameterFactor& factors, const char* name, double diameter, double speed, double reference,
                 bool withTexture, double& value)
{
    double ratio = 0.0;
    if (factors.GetFactor(name, ratio) != 0)
        return false;
    switch (factors.GetFactorType(name)) {
    case 0:
        value = ratio * diameter;
        return true;
    case 1:
    case 3:
        value = ratio * speed;
        return true;
    case 2:
        value = pitchOfCusp(diameter, factors.GetCuspHeight(), ratio);
        return true;
    case 4:
        if (!withTexture || ratio == 0.0)
            return false;
        value = std::clamp(ratio * reference, kLeastTextureMm, kMostTextureMm);
        return true;
    default:
        return false;
    }
}

/// The tool diameter and spindle speed the factors are ratios of (0 where unset).
void toolSizeAndSpeed(const KQProfile& p, double& diameter, double& speed)
{
    (void)p.GetValue("cm_cutter_size", diameter);
    (void)p.GetValue("cm_cutter_speed", speed);
}

constexpr const char* kReportedFactors[] = {
    "cm_sf_xy_plane_cut_feed_cl",
    "cm_sf_helical_speed",
    "cm_sf_connect_speed",
    "cm_sf_round_trip_feed",
    "cm_approach_speed",
    "cm_approach_zh2_speed",
    "cm_approach_zh1_speed",
    "cm_approach_continue_speed_xy",
    "cm_approach_continue_speed_z",
    "cm_escape_speed",
    "cm_sf_pre_corner_cutting_speed",
    "cm_sf_residual_cutting_speed_of_roughing",
    "cm_escape_normal_length",
    "cm_escape_zh_speed",
    "kq_z_residual_cutting_xy_approach_feed_speed",
    "kq_residual_cutting_speed_of_offset_cutting",
    "cm_sf_helical_approach_radius",
    "cm_sf_helical_approach_feed",
    "cm_sf_minimum_circular_approach_radius",
};

} // namespace

int KQProfile::FileOutParameters(const char* path, int polygonSmooth, int millingDirection)
{
    if (path == nullptr)
        return -1;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        return -1;
    const auto keys = kqparamtext::keysOfCuttingType(cuttingType);
    if (keys.empty()) {
        std::fclose(file);
        return -2;
    }
    ParameterText text(*this);
    // Types 11 and 12 are variants the calculator runs as 4 and 2.
    text.lineD("cm_sf_cutting_type", cuttingType == 11 ? 4 : cuttingType == 12 ? 2 : cuttingType);
    const auto write = [&](const char* key) {
        if (text.typeOf(key) != -1)
            text.key(key);
    };
    if (keys.cuttingTypeFirst)
        write("cm_sf_cutting_type");
    for (const char* key : kqparamtext::kToolKeys)
        write(key);
    for (const char* key : keys.own)
        write(key);
    for (const char* key : keys.more)
        write(key);
    text.contourOffset();
    text.out += polygonSmooth != 0 ? "kq_polygon_smooth_style    1\n" : "kq_polygon_smooth_style    0\n";
    int millingType = 0;
    const bool upCut = GetValue("kq_milling_type", millingType) == 0 ? millingType != 0 : millingDirection != 0;
    text.out += upCut ? "cm_sf_upcut_flag    1\n" : "cm_sf_upcut_flag    0\n";

    const bool written = !text.failed && std::fwrite(text.out.data(), 1, text.out.size(), file) == text.out.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return -1;
    }
    return 0;
}

int KQProfile::LoadInitialFile(const char* path)
{
    KQCamParameterBlock* const blocks[5] = {tool, approach, escape, milling, aux};
    return readKeyValueLines(path, [&blocks](const char* key, const char* value) {
        for (KQCamParameterBlock* block : blocks) {
            if (block == nullptr)
                continue;
            const int type = block->GetParameterType(key);
            if (type == 1) {
                int v = 0;
                if (value != nullptr && platform::scanC(value, "%d", &v) == 1)
                    (void)block->SetParameter(key, v);
            } else if (type == 2) {
                double v = 0.0;
                if (value != nullptr && platform::scanC(value, "%lf", &v) == 1)
                    (void)block->SetParameter(key, v);
            } else if (type == 3) {
                static_cast<KQCamParameterTool*>(block)->SetToolName(value != nullptr ? value + std::strspn(value, " ")
                                                                                      : "");
            } else {
                continue;
            }
            break;
        }
    });
}

int KQProfile::LoadFactorParameter(KQCamParameterFactor* factors, double reference)
{
    if (factors == nullptr)
        return 0;
    double diameter = 0.0;
    double speed = 0.0;
    toolSizeAndSpeed(*this, diameter, speed);
    factors->InitializeSequential();
    while (const char* name = factors->GetNextFactorName()) {
        double value = 0.0;
        if (factorValue(*factors, name, diameter, speed, reference, /*withTexture=*/true, value))
            (void)SetValue(name, value, 1);
    }
    return 0;
}

int KQProfile::LoadFactorParameterEx(KQCamParameterFactor* factors, SpString& text, int touch)
{
    if (factors == nullptr)
        return 0;
    double diameter = 0.0;
    double speed = 0.0;
    toolSizeAndSpeed(*this, diameter, speed);
    int applied = 0;
    factors->InitializeSequential();
    while (const char* name = factors->GetNextFactorName()) {
        if (std::none_of(std::begin(kReportedFactors), std::end(kReportedFactors),
                         [&](const char* n) { return std::strcmp(n, name) == 0; }))
            continue;
        double value = 0.0;
        if (!factorValue(*factors, name, diameter, speed, 0.0, /*withTexture=*/false, value) ||
            SetValue(name, value, touch) != 0)
            continue;
        std::string number = platform::formatC("%7.3lf", value);
        number.erase(0, number.find_first_not_of(' '));
        if (text.length() > 0)
            text.concat(" ");
        text.concat((std::string(name) + "=" + number).c_str());
        ++applied;
    }
    return applied;
}
