/*
 * Builds the command strings for one movement and sends them as a single document. commands() only
 * reads the job's fields and chooses between a direct and a lifted move. run() opens the stream,
 * writes the strings in order and closes it, or cancels at the first failed write.
 */
#include "panel/CMachineJob.h"

#include "platform/CNumber.h"

namespace {

/// The relative rise before a lifted move; the machine stops it at the top of its travel.
constexpr int kLiftSteps = 6050;
constexpr double kDescentFactor = 0.3333333333333333;

} // namespace

std::unique_ptr<CPrintStream> makePrintSpool(const std::string& queueName)
{
    return std::make_unique<CPrintSpool>(queueName);
}

std::vector<std::string> CMachineJob::commands(const int target[3], bool jog) const
{
    std::vector<std::string> out;
    out.emplace_back("^DF;");
    out.emplace_back(spindleOn ? "!MC1;" : "!MC0;");
    if (!skipZRaise)
        out.push_back(platform::formatC("V%.1f;^PR;Z0,0,%d;^PA;", speed, areaMax[2]));
    out.emplace_back("!PZ0,0;");
    const int x = target[0];
    const int y = target[1];
    const int z = target[2];
    const bool sameXY = x == previousX && y == previousY;
    // Moves that keep X and Y go direct, but with afterOutput set even an unchanged X and Y takes
    // the lifted path, unless this is a jog or lifting is off.
    if (jog || !liftAllowed || (sameXY && !afterOutput)) {
        out.push_back(platform::formatC("V%.1f;Z%d,%d,%d;", speed, x, y, z));
    } else {
        out.push_back(platform::formatC("V%.1f;^PR;Z0,0,%d;^PA;", speed, kLiftSteps));
        out.push_back(platform::formatC("V%.1f;Z%d,%d,%d;", speed, x, y, areaMax[2]));
        // Only this final descent is slowed: a speed of 15.0 gives V5.0 here.
        out.push_back(platform::formatC("V%.1f;Z%d,%d,%d;", speed * kDescentFactor, x, y, z));
    }
    return out;
}

bool CMachineJob::run(const int target[3], bool jog) const
{
    std::unique_ptr<CPrintStream> stream = channel(queueName);
    if (stream == nullptr || !stream->open(documentName))
        return false;
    for (const std::string& command : commands(target, jog)) {
        if (!stream->writeText(command)) {
            stream->cancel();
            return false;
        }
    }
    return stream->close();
}
