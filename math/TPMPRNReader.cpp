// QCL command files back into CL paths.
//
// Commands are separated by ';'. Positions are in machine units of 0.01 mm; speeds ("V") in
// mm/s. "^IN" / "^DF" send the machine to its home position (z = 105 mm): the first one opens
// the path, the second one ends it.
#include "math/TPMPRNReader.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "math/TPMCLPath.h"
#include "math/TPMCLPathElm.h"
#include "math/TavMathDefs.h"
#include "platform/CNumber.h"

namespace {

constexpr double kHomeZMachineUnits = 10500.0;

// atof in the C locale: text that is not a number gives 0. `text` is advanced past the number.
double parseNumber(std::string_view& text)
{
    double value = 0.0;
    std::size_t used = 0;
    if (!platform::parseDoublePrefix(text, value, used))
        return 0.0;
    text.remove_prefix(used);
    return value;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

class PrnParser {
public:
    explicit PrnParser(TPMCLPath& path) : path_(path) { open_.Clear(); }

    void run(std::string_view text)
    {
        while (!text.empty() && !ended_) {
            const std::size_t semicolon = text.find(';');
            std::string_view command = text.substr(0, semicolon);
            text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
            // Line ends (LF or CRLF) and other control characters before a command.
            while (!command.empty() && static_cast<unsigned char>(command.front()) < ' ')
                command.remove_prefix(1);
            handle(command);
            previous_ = current_;
        }
        if (open_.GetSize() >= 1)
            path_.AddElm(open_);
    }

private:
    void startElement()
    {
        if (open_.GetSize() > 1) {
            path_.AddElm(open_);
            open_.Clear();
        }
        open_.SetElmMode(TPMCLPathElm::kCodeCutting);
        open_.SetSegmentID(0);
        open_.SetGroupID(0);
        open_.SetFeed(unitFeed_, feed_);
        open_.SetSpindle(0);
        open_.AddPoint(current_);
    }

    void speed(std::string_view number)
    {
        feed_ = static_cast<float>(parseNumber(number) * 60.0); // mm/s to mm/min
        if (path_.IsEmpty())
            path_.SetFeed(feed_, unitFeed_);
        startElement();
    }

    void handle(std::string_view command)
    {
        if (command == "^IN" || command == "^DF") {
            current_ = TPMVec3D(0.0, 0.0, kHomeZMachineUnits * TPMPRNReader::kScale);
            if (firstInit_) {
                startElement();
                firstInit_ = false;
            } else {
                open_.AddPoint(current_);
                ended_ = true;
            }
        } else if (command == "^PR") {
            relative_ = true;
        } else if (command == "^PA") {
            relative_ = false;
        } else if (startsWith(command, "^")) {
            // other device commands carry no motion
        } else if (startsWith(command, "Z")) {
            moveTo(command.substr(1));
        } else if (startsWith(command, "V")) {
            speed(command.substr(1));
        } else if (startsWith(command, "!ZE")) {
            moveToExtended(command.substr(3));
        } else if (startsWith(command, "!V")) {
            speed(command.size() > 3 ? command.substr(3) : std::string_view());
        }
    }

    // "Zx,y,z" in machine units, absolute or relative to the previous position.
    void moveTo(std::string_view numbers)
    {
        double v[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < 3; ++k) {
            v[k] = parseNumber(numbers) * TPMPRNReader::kScale;
            const std::size_t comma = numbers.find(',');
            if (comma == std::string_view::npos) {
                numbers = std::string_view();
            } else {
                numbers.remove_prefix(comma + 1);
            }
        }
        TPMVec3D point(v[0], v[1], v[2]);
        if (relative_)
            point += previous_;
        current_ = point;
        open_.AddPoint(point);
    }

    // "!ZE" with X, Y, Z and A (rotation in degrees) words in machine units; coordinates not
    // named stay where they were. With A, the Z word is the radius from the rotary axis.
    void moveToExtended(std::string_view words)
    {
        double x = previous_.x;
        double y = previous_.y;
        double z = previous_.z;
        bool haveAngle = false;
        double angleDeg = 0.0;
        while (!words.empty()) {
            const char letter = words.front();
            words.remove_prefix(1);
            switch (letter) {
            case 'X':
            case 'x':
                x = parseNumber(words) * TPMPRNReader::kScale;
                break;
            case 'Y':
            case 'y':
                y = parseNumber(words) * TPMPRNReader::kScale;
                break;
            case 'Z':
            case 'z':
                z = parseNumber(words) * TPMPRNReader::kScale;
                break;
            case 'A':
            case 'a':
                angleDeg = parseNumber(words);
                haveAngle = true;
                break;
            default:
                break;
            }
        }
        if (haveAngle) {
            const double a = tavmath::degToRad(angleDeg);
            const double radius = z;
            y = radius * std::sin(a);
            z = radius * std::cos(a);
        }
        current_ = TPMVec3D(x, y, z);
        open_.AddPoint(current_);
    }

    TPMCLPath& path_;
    TPMCLPathElm open_;
    bool relative_ = false;
    TPMVec3D current_;
    TPMVec3D previous_;
    float feed_ = 0.0f;
    int unitFeed_ = 0;
    bool firstInit_ = true;
    bool ended_ = false;
};

} // namespace

void TPMPRNReader::Parse(TPMCLPath& path, std::string_view text)
{
    path.Clear();
    PrnParser parser(path);
    parser.run(text);
}

bool TPMPRNReader::Read(TPMCLPath& path, const char* fileName)
{
    if (fileName == nullptr)
        return false;
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    Parse(path, text);
    return true;
}
