// QCL-1 output of a CL path: the head, 3-axis XYZ moves or rotary-axis X/Z/A moves, the trailer.
#include "core/post/TAVPostQCL.h"

#include "core/TAVLocale.h"
#include "core/model/ModelFileIO.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
/// Rotary cutting moves are thinned within 89.8 degrees and 0.01 mm before output.
constexpr double kReduceAngleRad = 1.567305668290908;
constexpr double kReduceRadiusMm = 0.01;
/// A rotary height this close to 0.01 mm is the axis itself and is written as 0.
constexpr double kAxisHeightMm = 0.01;
constexpr double kAxisHeightTolMm = 0.0001;
constexpr int kTopSpindleStep = 15;
constexpr const char* kLineEnd = "\r\n";

// Tests the 3-axis mode, not GetClMode4X. The output methods use it to recognise the lead-in and
// lead-out elements at the ends of a path.
bool isRapid(const TPMCLPathElm& elm)
{
    return elm.GetClMode() == PmCLCuttingMode::Rapid;
}

} // namespace

// Path and file name are kept as pointers, so both must outlive the call to Execute. The
// resolution is a divisor in steps and must not be zero.
TAVPostQCL::TAVPostQCL(const TPMCLPath* path, const char* fileName, double resolutionMmPerStep) :
    m_FileName(fileName), m_Path(path), m_ResolutionMmPerStep(static_cast<float>(resolutionMmPerStep))
{
}

// Call this before Execute, which reads all of these values. The start flag is copied here, so a
// later change to the caller's variable has no effect.
void TAVPostQCL::SetMachineParameter(bool endFlag, float zRetractSteps, float yCenterSteps, float speedMmPerSec,
                                     bool spindleRangeFlag, std::int32_t spindleMin, std::int32_t spindleMax,
                                     bool& startFlag)
{
    m_EndFlag = endFlag;
    m_ZRetractSteps = zRetractSteps;
    m_YCenterSteps = yCenterSteps;
    m_SpeedMmPerSec = speedMmPerSec;
    m_SpindleRangeFlag = spindleRangeFlag;
    m_SpindleMin = spindleMin;
    m_SpindleMax = spindleMax;
    m_StartFlag = startFlag;
}

// Converts a length to machine steps without rounding: 10 mm at 0.01 mm per step gives 1000. The
// rounding to whole steps happens in the %.0f of the callers.
float TAVPostQCL::steps(double mm) const
{
    return static_cast<float>(mm) / m_ResolutionMmPerStep;
}

// Feeds are per minute and the output is per second, so a feed of 1200 becomes 20. Connection
// moves differ by machine: a rotary path runs them at the machine speed, a 3-axis path at the
// element's feed.
float TAVPostQCL::elementSpeed(const TPMCLPathElm& elm, bool rotary) const
{
    float feed = 0.0f;
    const auto feedSpeed = [&] {
        (void)elm.GetFeed(feed);
        return static_cast<float>(feed / 60.0);
    };
    const PmCLCuttingMode mode = rotary ? elm.GetClMode4X() : elm.GetClMode();
    switch (mode) {
    case PmCLCuttingMode::Cutting:
    case PmCLCuttingMode::Approach:
    case PmCLCuttingMode::Cutting4X:
        return feedSpeed();
    case PmCLCuttingMode::Connection:
        return rotary ? m_SpeedMmPerSec : feedSpeed();
    case PmCLCuttingMode::Other:
    case PmCLCuttingMode::Retract:
    case PmCLCuttingMode::Rapid:
        return m_SpeedMmPerSec;
    }
    // Reached only by a mode value outside the cases above.
    return m_SpeedMmPerSec;
}

// Lowers the point by the corner radius: z = 5 with a radius of 2 gives 3. Execute sets the
// radius, so the result holds only after that.
TPMVec3D TAVPostQCL::SetToolTopPoint(const TPMVec3D& p) const
{
    return TPMVec3D(p.x, p.y, p.z - m_CornerRadiusMm);
}

// In X/Z/A form y holds the height above the axis and z the angle, so the radius comes off y.
TPMVec3D TAVPostQCL::SetToolTopPointXZA(const TPMVec3D& p) const
{
    return TPMVec3D(p.x, p.y - m_CornerRadiusMm, p.z);
}

// Turns a Cartesian point into x, distance from the X axis, and angle in degrees. The angle is 0
// at +Z and grows towards +Y: (x, 1, 0) gives 90, and (x, -1, 0) gives -90, which is lifted to
// 270.
TPMVec3D TAVPostQCL::ChangeXYZtoXZA(const TPMVec3D& p)
{
    double angleDeg = std::atan2(p.y, p.z) * 180.0 / kPi;
    if (p.y < 0.0)
        angleDeg += 360.0;
    return TPMVec3D(p.x, std::sqrt(p.y * p.y + p.z * p.z), angleDeg);
}

// Brings an angle from the 0 to 360 range into the full turn that starts at a negative index
// angle. With an index of -90, 200 stays as it is and 300 becomes -60. An index of zero or more
// changes nothing.
double TAVPostQCL::ConvCuttingAngle(double angleDeg) const
{
    if (m_IndexAngleDeg > -1e-9)
        return angleDeg;
    const auto a = static_cast<float>(angleDeg);
    // The lower slack keeps an angle equal to the index in the window despite float rounding. The
    // upper end stops just short of a full turn, so with an index of -90 an angle of 270 folds
    // back to -90.
    if (a > m_IndexAngleDeg - 0.00001 && a < m_IndexAngleDeg + 359.999999999)
        return angleDeg;
    return angleDeg - 360.0;
}

void TAVPostQCL::SetCuttingInfo(const TPMCLPath& path)
{
    m_Spindle = path.GetMainSpindle();
}

// Builds the whole program in memory, then writes it in one go. On failure it returns false with
// the reason in m_LastError. The reference parameters are only read; a toolSlot of 0 means no tool
// command is written.
bool TAVPostQCL::Execute(int& toolSlot, bool& returnTool, TPMVec3D& offset, bool& rotaryUnit)
{
    SetClassicLocale();
    // Each return below goes through done, directly or by way of fail, so the language locale is
    // set again on success and failure alike. A new return must do the same.
    const auto done = [](bool result) {
        SetLanguageLocale();
        return result;
    };
    const auto fail = [&](const char* why) {
        m_LastError = why;
        return done(false);
    };
    m_LastError.clear();
    // The path is checked before the file is opened, so a rejected path never touches the target.
    if (m_Path == nullptr)
        return fail("there is no path to post");
    if (m_Path->GetTAVCuttingType() < 0)
        return fail("the path has no cutting type");
    // "!RC-1;" is no speed a machine knows: a path that was never given one is not posted.
    if (m_Path->GetMainSpindle() < 0)
        return fail("the path has no spindle speed");
    const TPMCLPath& path = *m_Path;
    m_IndexAngleDeg = path.GetTAVIndexCuttingAngle();
    // Type 2 selects the X/Z/A output; any other type that is not negative takes the 3-axis
    // output.
    const bool rotaryPath = path.GetTAVCuttingType() == 2;
    tavmodel::ReplacingFile file;
    if (m_FileName == nullptr || !file.open(m_FileName))
        return fail("the command file cannot be created");
    // The spindle speed and corner radius must be stored before the spindle step and the tool
    // points below are worked out from them.
    SetCuttingInfo(path);
    m_CornerRadiusMm = path.GetToolConerR();

    std::string out = ";;^IN;!MC0;";
    platform::appendFormatC(out, "V%.1f;", double(m_SpeedMmPerSec));
    // There are three heads. A plain 3-axis job writes the retract height, or !ZM0 when the start
    // flag is set. A rotary path or rotary unit also writes the Y centre and an A angle: 0.0 for a
    // rotary path, the index angle for 3-axis cutting on the unit.
    if (!rotaryPath && !rotaryUnit && !m_StartFlag) {
        platform::appendFormatC(out, "^PR;Z0,0,%.0f;^PA;", double(m_ZRetractSteps));
    } else if (!rotaryPath && !rotaryUnit) {
        out += "^PA;!ZM0;";
    } else {
        out += "^PA;!ZM0;";
        platform::appendFormatC(out, "!ZEY%.0f;", double(m_YCenterSteps));
        if (rotaryPath)
            out += "!ZEA0.0;";
        else
            platform::appendFormatC(out, "!ZEA%.2f;", double(static_cast<float>(m_IndexAngleDeg)));
    }
    if (toolSlot != 0)
        platform::appendFormatC(out, "J%d;", toolSlot);

    std::int32_t spindleStep = m_Spindle;
    if (m_SpindleRangeFlag) {
        // n is the speed width of one step, and adding n / 2 rounds to the nearest. A range of
        // 3000 to 18000 gives n = 1000, so 7600 becomes (4600 + 500) / 1000 = 5. A range narrower
        // than 15 would make n zero, so it takes the top step instead of dividing.
        const std::int32_t n = (m_SpindleMax - m_SpindleMin) / kTopSpindleStep;
        spindleStep = n < 1 ? kTopSpindleStep : (m_Spindle - m_SpindleMin + n / 2) / n;
        // A speed outside the machine's range takes the nearest step it has.
        spindleStep = std::clamp(spindleStep, 0, kTopSpindleStep);
    }
    // Without the range flag the spindle speed itself is written, not a step.
    platform::appendFormatC(out, "!RC%ld;!MC1;", static_cast<long>(spindleStep));
    if (rotaryPath || rotaryUnit)
        out += "!ZEY0;";
    out += kLineEnd;

    if (rotaryPath) {
        // The points are thinned in a copy, so the caller's path stays as it was.
        TPMCLPath reduced;
        Rureziion4AxisCL(path, reduced);
        CuttingCylinderXZA(out, reduced, offset);
        platform::appendFormatC(out, "!VZ%.1f;", double(m_SpeedMmPerSec));
        if (m_StartFlag)
            out += "^PA;!ZM0;";
        else
            platform::appendFormatC(out, "!ZEZ%.0f;", double(m_ZRetractSteps));
    } else {
        CuttingNormal(out, offset, rotaryUnit);
        platform::appendFormatC(out, "V%.1f;", double(m_SpeedMmPerSec));
        if (m_EndFlag)
            out += "^PA;!ZM0;";
        else
            platform::appendFormatC(out, "^PR;Z0,0,%.0f;", double(m_ZRetractSteps));
    }
    out += "!MC0;";
    // The tool goes back only if this program also fetched one.
    if (toolSlot != 0 && returnTool)
        out += "J0;";
    out += "^IN;";

    file.append(out);
    // Success is reported only after the commit, so a failed write is not mistaken for a finished
    // file.
    if (!file.commit())
        return fail("the command file cannot be written");
    return done(true);
}

void TAVPostQCL::CuttingNormal(std::string& out, const TPMVec3D& offset, bool rotaryUnit) const
{
    const TPMCLPath& path = *m_Path;
    const int count = path.GetSize();
    // A leading rapid element is skipped and the first point comes from the element after it. A
    // path holding just one rapid element therefore has no moves.
    const int start = count > 0 && isRapid(path.GetElm(0)) ? 1 : 0;
    // A path without a start element has no moves; the head and trailer still frame the file.
    if (start >= count || path.GetElm(start).GetPointNumber() < 1)
        return;

    const TPMVec3D first = SetToolTopPoint(path.GetElm(start).GetPoint(0) + offset);
    // The tool first goes over the start point, at the retract height or by an X/Y move alone.
    // Only the next command takes it to the cutting height.
    if (!rotaryUnit && !m_StartFlag)
        platform::appendFormatC(out, "Z%.0f,%.0f,%.0f;\r\n", double(steps(first.x)), double(steps(first.y)),
                                double(m_ZRetractSteps));
    else
        platform::appendFormatC(out, "!ZEX%.0fY%.0f;\r\n", double(steps(first.x)), double(steps(first.y)));
    platform::appendFormatC(out, "Z%.0f,%.0f,%.0f;\r\n", double(steps(first.x)), double(steps(first.y)),
                            double(steps(first.z)));

    // Starting from 0 makes the first nonzero speed get written.
    float previousSpeed = 0.0f;
    bool previousDwell = false;
    for (int k = start; k < count; ++k) {
        const TPMCLPathElm& elm = path.GetElm(k);
        // Only a rapid element in last place is dropped; one in the middle of the path is output
        // like the others.
        if (k == count - 1 && isRapid(elm))
            break;
        const float speed = elementSpeed(elm, /*rotary=*/false);
        if (speed != previousSpeed) // EXACT: a new value is a new command
            platform::appendFormatC(out, "V%.1f;", double(speed));
        // Point 0 is not written, because each element is expected to begin where the one before
        // it ended. The very first point was output before the loop.
        for (int j = 1; j < elm.GetPointNumber(); ++j) {
            const TPMVec3D p = SetToolTopPoint(elm.GetPoint(j) + offset);
            platform::appendFormatC(out, "Z%.0f,%.0f,%.0f;\r\n", double(steps(p.x)), double(steps(p.y)),
                                    double(steps(p.z)));
        }
        if (previousDwell)
            out += "!DW;\r\n";
        previousDwell = elm.GetDwellTime() > 0.0;
        // The time is scaled by 1000, so a dwell of 0.5 is written as !DW500. It follows the
        // element's own moves.
        if (previousDwell)
            platform::appendFormatC(out, "!DW%.0f;\r\n", double(static_cast<float>(elm.GetDwellTime()) * 1000.0f));
        previousSpeed = speed;
    }
}

// Copies the path element by element and thins only those whose 4-axis mode is Cutting; the rest
// keep all their points. Source and target must be different objects, since target is cleared
// before source is read.
void TAVPostQCL::Rureziion4AxisCL(const TPMCLPath& source, TPMCLPath& target)
{
    target.Clear();
    target.CopyParam(source);
    for (int k = 0; k < source.GetSize(); ++k) {
        target.AddElm(source.GetElm(k));
        if (target.GetLast().GetClMode4X() == PmCLCuttingMode::Cutting)
            target.GetLast().RureziionOn4Axis(kReduceAngleRad, kReduceRadiusMm);
    }
}

// Expects points already in X/Z/A form: y is the height and z the angle in radians. Only the x
// part of the offset is applied.
void TAVPostQCL::CuttingCylinderXZA(std::string& out, const TPMCLPath& path, const TPMVec3D& offset) const
{
    const int count = path.GetSize();
    // A rotary path that opens with a rapid element has two lead-in elements to skip, against one
    // in CuttingNormal. The loop below treats the last two elements in the same way.
    const int start = count > 0 && isRapid(path.GetElm(0)) ? 2 : 0;
    if (start >= count || path.GetElm(start).GetPointNumber() < 1)
        return;

    const auto degrees = [](double rad) { return double(static_cast<float>(rad / kPi * 180.0)); };
    const TPMVec3D& first = path.GetElm(start).GetPoint(0);
    const double x = first.x + offset.x;
    // X is positioned by itself first, so the tool is over the start before the height and angle
    // change.
    platform::appendFormatC(out, "!ZEX%.0f;\r\n", double(steps(x)));
    platform::appendFormatC(out, "!ZEX%.0fZ%.0fA%.2f;\r\n", double(steps(x)), double(steps(first.y)), degrees(first.z));

    float previousSpeed = 0.0f;
    for (int k = start; k < count; ++k) {
        const TPMCLPathElm& elm = path.GetElm(k);
        if (k >= count - 2 && isRapid(elm))
            break;
        const float speed = elementSpeed(elm, /*rotary=*/true);
        if (speed != previousSpeed) // EXACT: a new value is a new command
            platform::appendFormatC(out, "!VZ%.1f;", double(speed));
        for (int j = 1; j < elm.GetPointNumber(); ++j) {
            const TPMVec3D& p = elm.GetPoint(j);
            // Heights from about 0.0099 to 0.0101 mm are written as 0; one of 0.02 mm is converted
            // to steps as usual.
            const bool onAxis = std::fabs(p.y - kAxisHeightMm) <= kAxisHeightTolMm;
            platform::appendFormatC(out, "!ZEX%.0fZ%.0fA%.2f;\r\n", double(steps(p.x + offset.x)),
                                    onAxis ? 0.0 : double(steps(p.y)), degrees(p.z));
        }
        previousSpeed = speed;
    }
}

// Works like CuttingCylinderXZA but takes Cartesian points and converts each one as it is written.
// The angles are in degrees from the start, so no radian conversion follows.
void TAVPostQCL::CuttingCylinderXYZ(std::string& out, const TPMCLPath& path) const
{
    const int count = path.GetSize();
    const int start = count > 0 && isRapid(path.GetElm(0)) ? 2 : 0;
    if (start >= count || path.GetElm(start).GetPointNumber() < 1)
        return;
    const auto xza = [this](const TPMVec3D& p) {
        TPMVec3D q = ChangeXYZtoXZA(p);
        // The wrap uses the index angle that Execute stores, and must come after the conversion
        // because it expects 0 to 360.
        q.z = ConvCuttingAngle(q.z);
        return q;
    };
    const TPMVec3D first = xza(path.GetElm(start).GetPoint(0));
    platform::appendFormatC(out, "!ZEX%.0f;\r\n", double(steps(first.x)));
    platform::appendFormatC(out, "!ZEX%.0fZ%.0fA%.2f;\r\n", double(steps(first.x)), double(steps(first.y)),
                            double(static_cast<float>(first.z)));
    float previousSpeed = 0.0f;
    for (int k = start; k < count; ++k) {
        const TPMCLPathElm& elm = path.GetElm(k);
        if (k >= count - 2 && isRapid(elm))
            break;
        const PmCLCuttingMode mode = elm.GetClMode();
        float speed = m_SpeedMmPerSec;
        // Only Approach and Cutting use the element's feed, per minute turned into per second. The
        // mode here is the 3-axis one, unlike elementSpeed for a rotary path.
        if (mode == PmCLCuttingMode::Approach || mode == PmCLCuttingMode::Cutting) {
            float feed = 0.0f;
            (void)elm.GetFeed(feed);
            speed = static_cast<float>(feed / 60.0);
        }
        if (speed != previousSpeed) // EXACT: a new value is a new command
            platform::appendFormatC(out, "!VZ%.1f;", double(speed));
        for (int j = 1; j < elm.GetPointNumber(); ++j) {
            const TPMVec3D p = xza(elm.GetPoint(j));
            platform::appendFormatC(out, "!ZEX%.0fZ%.0fA%.2f;\r\n", double(steps(p.x)), double(steps(p.y)),
                                    double(static_cast<float>(p.z)));
        }
        previousSpeed = speed;
    }
}
