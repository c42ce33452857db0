/*
 * Reads the tool lines of a CL file, fills parameters that are still open from them and writes
 * given parameters back into the line. parse() settles how the taper reference counts and hands
 * the text to parseComment(), where the matching key decides the class, the values taken and the
 * new text. Values that shape the tool rebuild the shared ToolAssembly at once, so later steps of
 * the same line see the new bodies. Parsing also keeps marks of holder lines and a count of taper
 * lines, from which completeGroups() and taperOriginLine() make the lines the input lacked.
 */
#include "diravu/lib/ToolComments.h"

#include "diravu/lib/ClFile.h"
#include "diravu/lib/ParameterStore.h"
#include "diravu/lib/ToolAssembly.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace tavdiravu {
namespace {

// The result holds at most 127 characters; snprintf cuts a longer one. The arguments pass through
// a C variable argument list, so hand over doubles and char pointers, not std::string.
template <typename... Args> std::string format(const char* pattern, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// A number at the start of the text; none for "UNDEF…" or text that is no number.
std::optional<double> numberOf(std::string_view text)
{
    if (text.empty() || text.front() == 'U')
        return std::nullopt;
    // strtod needs a terminated string, which a view does not promise. It stops at the first
    // character that is not part of a number, so "6.0000,FLAT" gives 6. It also accepts "inf" and
    // "nan", which take() refuses later.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str())
        return std::nullopt;
    return value;
}

// The part after a second key ("DIAM=", "BOT-DIAM=", "RADI=", "DEPTH="), found at the first
// occurrence of the key's first letter.
std::optional<double> secondNumberOf(std::string_view value, std::string_view key)
{
    // In "50.000,DIAM=6.0000" the D stands at 7, so the number is read from 7 + 5 = 12. In
    // "UNDEF,DIAM=UNDEF" the first D is the one at 2; reading then starts at "IAM=UNDEF", which is
    // no number, and the value stays absent.
    const std::size_t at = value.find(key.front());
    if (at == std::string_view::npos || at + key.size() > value.size())
        return std::nullopt;
    return numberOf(value.substr(at + key.size()));
}

// The first three members are comment keys, the other five are parameter names. A group's number
// is its index in kGroups plus 1, because 0 stands for no group yet.
struct Holder {
    const char* leng;
    const char* org;
    const char* height;
    const char* length;
    const char* topDiam;
    const char* orgHeight;
    const char* botDiam;
    const char* heightKey;
};

// Chucks 1 to 4 and the holder (group 5).
constexpr Holder kGroups[] = {
    {"F CHUCK-LENG1=", "F CHUCK-ORG1=", "F CHUCK-HEIGHT1=", "CHUCK-LEN1", "CHUCK-DIAM1", "CHUCK-TLEN1", "CHUCK-BDIAM1",
     "HOLD_CHUCK1_HEIGHT"},
    {"F CHUCK-LENG2=", "F CHUCK-ORG2=", "F CHUCK-HEIGHT2=", "CHUCK-LEN2", "CHUCK-DIAM2", "CHUCK-TLEN2", "CHUCK-BDIAM2",
     "HOLD_CHUCK2_HEIGHT"},
    {"F CHUCK-LENG3=", "F CHUCK-ORG3=", "F CHUCK-HEIGHT3=", "CHUCK-LEN3", "CHUCK-DIAM3", "CHUCK-TLEN3", "CHUCK-BDIAM3",
     "HOLD_CHUCK3_HEIGHT"},
    {"F CHUCK-LENG4=", "F CHUCK-ORG4=", "F CHUCK-HEIGHT4=", "HOLD_CHUCK4_USEFUL_LENG", "HOLD_CHUCK4_TOP_DIAM",
     "HOLD_CHUCK4_ORG_HEIGHT", "HOLD_CHUCK4_BOT_DIAM", "HOLD_CHUCK4_HEIGHT"},
    {"F HOLDER-LENG=", "F HOLDER-ORG=", "F HOLDER-HEIGHT=", "HOLDER-LEN", "HOLDER-DIAM", "HOLDER-TLEN", "HOLDER-BDIAM",
     "HOLD_HOLD_HEIGHT"},
};

} // namespace

// Keeps references to the parameters and the tool, so both must outlive this object. Nothing is
// built here: until a build has run, body(0) is absent and a diameter line keeps its text.
ToolComments::ToolComments(ParameterStore& parameters, ToolAssembly& tool, double holderSafetyMm, double toleranceMm) :
    p_(parameters), tool_(tool), holderSafetyMm_(holderSafetyMm), tol_(toleranceMm)
{
}

void ToolComments::rebuild()
{
    tool_.build(p_, holderSafetyMm_, tol_);
}

void ToolComments::markGroup(int group, int line)
{
    if (group != group_) {
        lastGroup_ = group_;
        lastMarks_[0] = marks_[0];
        lastMarks_[1] = marks_[1];
        group_ = group;
        marks_[0] = marks_[1] = false;
    }
    if (line >= 0)
        marks_[line] = true;
}

ParsedComment ToolComments::parse(std::string_view text)
{
    // Once the first build has moved a taper measured from its upper face down to its lower
    // face (TAPER-Z now holds the lower face's height), the reference counts as the lower face
    // while a comment is parsed, rebuilds included: the comments then describe the taper as it
    // stands, and a later run does not lower it again. It gets its value back afterwards,
    // unless a "F TAPER-ORIGIN=" comment set one.
    if (!tool_.taperLowered() || p_.integer("TAPER-REF") != 1)
        return parseComment(text);
    // The reference is changed without marking it as given, because this is a setting for the
    // length of one parse and not a choice made by the parameters.
    p_.setInteger("TAPER-REF", 0, /*markGiven=*/false);
    // Cleared before each such parse, so that an origin comment from an earlier call cannot keep
    // the reference from being restored.
    originSetByComment_ = false;
    ParsedComment out = parseComment(text);
    if (!originSetByComment_)
        p_.setInteger("TAPER-REF", 1, /*markGiven=*/false);
    return out;
}

ParsedComment ToolComments::parseComment(std::string_view text)
{
    // The text goes out as it came in and with class None unless a branch below changes it, so
    // comments with unknown keys pass through untouched.
    ParsedComment out{CommentClass::None, std::string(text), 0, {}};
    const std::string_view head = text.substr(0, 80);
    // Each key ends in its only "=", so no key is the beginning of another: "F CLEAR=" does not
    // match "F CLEAR-BOTTOM=". The order of the branches therefore does not decide which one is
    // chosen.
    auto matches = [&](std::string_view key) { return head.substr(0, key.size()) == key; };
    auto rewrite = [&](std::string_view key, const std::string& value) { out.text = std::string(key) + value; };
    auto take = [&](const char* param, std::optional<double> value, bool geometry) {
        // The same rule as for the parameter files: no number that is not finite, no tool
        // diameter that is negative or above the largest.
        const bool diameter = std::string_view(param) == "DIAM";
        // The check comes before the test for a given parameter, so an unusable number is refused
        // even where the parameter would have overruled it. An absent value is no fault.
        if (value && (!std::isfinite(*value) || (diameter && !(*value >= 0 && *value <= kLargestToolDiameter)))) {
            // A line can bring two values; the first fault is the one reported.
            if (out.error == 0) {
                out.error = kClRecordError;
                out.fault = "comment \"" + std::string(text) + "\" holds an unusable value";
            }
            return;
        }
        // A given parameter wins over the comment. A value taken from a comment is stored without
        // being marked as given, so a later comment, for instance of the next tool, can replace
        // it.
        if (!p_.given(param) && value) {
            p_.setReal(param, *value, /*markGiven=*/false);
            if (geometry)
                rebuild();
        }
    };
    // Shared by the shank, chuck and holder length lines. One given parameter is enough to rewrite
    // the whole line, the other half then coming from the comment just read: length 50 and
    // diameter 6 give "50.000,DIAM=6.0000". A diameter of 0 or less makes both halves UNDEF.
    auto lengthAndDiameter = [&](std::string_view key, const char* lengthKey, const char* diamKey) {
        const std::string_view v = text.substr(key.size());
        take(lengthKey, numberOf(v), true);
        take(diamKey, secondNumberOf(v, "DIAM="), true);
        if (p_.given(lengthKey) || p_.given(diamKey)) {
            rewrite(key, p_.real(diamKey) <= 0 ? std::string("UNDEF,DIAM=UNDEF")
                                               : format("%.3lf,DIAM=%.4lf", p_.real(lengthKey), p_.real(diamKey)));
        }
        out.kind = CommentClass::Geometry;
    };

    if (matches("F DIAM=")) {
        const std::string_view v = text.substr(7);
        const std::optional<double> radius = secondNumberOf(v, "RADI=");
        // Keeps the radius as the comment states it, also when a given RADIUS overrules it,
        // because the "F CLEAR-BOTTOM=" line is worked out from this one.
        if (radius)
            lastCommentRadius_ = *radius;
        take("DIAM", numberOf(v), true);
        take("RADIUS", radius, true);
        out.kind = CommentClass::Geometry;
        // Leaving here keeps the record error from being replaced by 5022.
        if (out.error != 0)
            return out;
        // A corner radius may reach half the diameter, with the tolerance on top. For DIAM 6, a
        // RADIUS of 3 passes as 6 > 6.0001 is false, while 3.1 gives 6.2 and ends with the error.
        if (2 * p_.real("RADIUS") > p_.real("DIAM") + tol_) {
            out.error = 5022;
            return out;
        }
        // The new text is made from the cutting body as last built, not from the parameters. When
        // both are given, take() builds nothing, so the tool must have been built earlier. A body
        // radius of 3 with corner radius 1 writes "6.0000,RADI=1.0000,RADI".
        if (p_.integer("CLCOM-MODE") == 0 && (p_.given("DIAM") || p_.given("RADIUS"))) {
            const ToolBody& tip = tool_.body(0);
            const double d = 2 * tip.radius;
            const double r = tip.cornerRadius;
            switch (tip.shape) {
            case ToolBody::kFlat:
                rewrite("F DIAM=", format("%.4lf,FLAT", d));
                break;
            case ToolBody::kBall:
                rewrite("F DIAM=", format("%.4lf,RADI=%.4lf,BALL", d, r));
                break;
            case ToolBody::kInsert:
                rewrite("F DIAM=", r <= 0 ? format("%.4lf,FLAT", d) : format("%.4lf,RADI=%.4lf,RADI", d, r));
                break;
            case ToolBody::kCornerRadius:
                rewrite("F DIAM=", format("%.4lf,RADI=%.4lf,RADI", d, r));
                break;
            default:
                break;
            }
        }
        return out;
    }
    if (matches("F LIFE=")) {
        const std::string_view v = text.substr(7);
        // LIFE counts as open while it is below the tolerance, whether or not it was given. The
        // number must be followed by an M, so "120M" sets 120 and "UNDEF" sets nothing.
        if (p_.real("LIFE") < tol_ && v.find('M') != std::string_view::npos) {
            if (const std::optional<double> life = numberOf(v.substr(0, v.find('M'))))
                p_.setReal("LIFE", *life, /*markGiven=*/false);
        }
        rewrite("F LIFE=", p_.real("LIFE") >= 1000000 ? std::string("UNDEF") : format("%.0lfM", p_.real("LIFE")));
        out.kind = CommentClass::Value;
        return out;
    }
    struct Single {
        const char* key;
        const char* param;
        const char* pattern;
        bool undefAtZero;
        bool geometry;
    };
    // The last flag decides both whether a new value rebuilds the tool and which class the comment
    // gets. Only CTLENG writes a zero as a number, "0.00MM"; the others write UNDEF.
    static constexpr Single kSingles[] = {
        {"F CTLENG=", "TOOL-LEN", "%.2lfMM", false, true},
        {"F ACTUAL-TOOL-LENG=", "TOOL_ACT_LENGTH", "%.2lfMM", true, false},
        {"F EDGE-WIDTH=", "TOOL_EDGE_WIDTH", "%.3lfMM", true, false},
        {"F CELENG=", "EDGE", "%.2lfMM", true, true},
    };
    for (const Single& s : kSingles) {
        if (!matches(s.key))
            continue;
        take(s.param, numberOf(text.substr(std::string_view(s.key).size())), s.geometry);
        // Read back from the store after take(), so the line shows the value that counts,
        // whichever side it came from. Unlike the length and diameter lines, these are rewritten
        // even when the parameter is not given.
        const double value = p_.real(s.param);
        rewrite(s.key, s.undefAtZero && value <= 0 ? std::string("UNDEF") : format(s.pattern, value));
        out.kind = s.geometry ? CommentClass::Geometry : CommentClass::Value;
        return out;
    }
    if (matches("F SHANK-LENG=")) {
        lengthAndDiameter("F SHANK-LENG=", "SHANK-LEN", "SHANK-DIAM");
        return out;
    }
    if (matches("F HOLDER=")) {
        take("HOLDER-DIAM", numberOf(text.substr(9)), true);
        if (p_.given("HOLDER-DIAM"))
            rewrite("F HOLDER=",
                    p_.real("HOLDER-DIAM") <= 0 ? std::string("UNDEF") : format("%.4lf", p_.real("HOLDER-DIAM")));
        // The diameter line belongs to group 5 but is neither its ORG nor its HEIGHT line, so only
        // the group is noted.
        markGroup(5, -1);
        out.kind = CommentClass::Geometry;
        return out;
    }
    for (int g = 0; g < 5; ++g) {
        const Holder& h = kGroups[g];
        if (matches(h.leng)) {
            lengthAndDiameter(h.leng, h.length, h.topDiam);
            markGroup(g + 1, -1);
            return out;
        }
        if (matches(h.org)) {
            const std::string_view v = text.substr(std::string_view(h.org).size());
            take(h.orgHeight, numberOf(v), true);
            take(h.botDiam, secondNumberOf(v, "BOT-DIAM="), true);
            out.kind = CommentClass::GeometryDropped;
            // The line is touched only if one of its two parameters is given. A bottom diameter of
            // 0 or less then empties the text, since such a group has no lower end to describe.
            if (p_.given(h.orgHeight) || p_.given(h.botDiam)) {
                if (p_.real(h.botDiam) <= 0)
                    out.text.clear();
                else
                    rewrite(h.org, format("%.3lf,BOT-DIAM=%.4lf", p_.real(h.orgHeight), p_.real(h.botDiam)));
            }
            markGroup(g + 1, 0);
            return out;
        }
        // The height is no geometry value, so taking it does not rebuild the tool. Its text is
        // emptied at 0 or less even if the parameter is not given.
        if (matches(h.height)) {
            take(h.heightKey, numberOf(text.substr(std::string_view(h.height).size())), false);
            out.kind = CommentClass::ValueDropped;
            if (p_.real(h.heightKey) <= 0)
                out.text.clear();
            else
                rewrite(h.height, format("%.3lf", p_.real(h.heightKey)));
            markGroup(g + 1, 1);
            return out;
        }
    }
    if (matches("F TAPER-ORIGIN=")) {
        const std::string_view v = text.substr(15);
        // The comment may choose the reference only while height, diameter and angle are all left
        // open; one given value means the reference in the store describes the taper.
        if (!p_.given("TAPER-Z") && !p_.given("TAPER-DIAM") && !p_.given("TAPER-ANG")) {
            if (v.starts_with("UNDEF") || v.starts_with("LOWER")) {
                p_.setInteger("TAPER-REF", 0, /*markGiven=*/false);
                originSetByComment_ = true;
                rebuild();
            } else if (v.starts_with("UPPER")) {
                p_.setInteger("TAPER-REF", 1, /*markGiven=*/false);
                originSetByComment_ = true;
                rebuild();
            }
        }
        if (p_.given("TAPER-DIAM") && p_.real("TAPER-DIAM") <= 0)
            rewrite("F TAPER-ORIGIN=", "UNDEF");
        else
            rewrite("F TAPER-ORIGIN=", p_.integer("TAPER-REF") == 1 ? "UPPER" : "LOWER");
        // Three rewritten taper lines bring the count to 3 and this line takes it to 2, so
        // taperOriginLine() does not add a second origin line.
        --taperCount_;
        out.kind = CommentClass::Geometry;
        return out;
    }
    if (matches("F TAPER-LOC-Z=")) {
        take("TAPER-Z", numberOf(text.substr(14)), true);
        if (p_.given("TAPER-Z")) {
            if (p_.real("TAPER-DIAM") <= 0) {
                rewrite("F TAPER-LOC-Z=", "UNDEF");
            } else {
                // The comment names the upper face when the taper is measured from there.
                double height = p_.real("TAPER-Z");
                // A tangent near 0 means an angle with no usable slope, and the test below keeps
                // it from being divided by.
                const double tangent = std::tan(p_.real("TAPER-ANG") * std::numbers::pi / 180);
                if (p_.integer("TAPER-REF") == 1 && tangent > tol_) {
                    // With DIAM 6, TAPER-DIAM 12 and an angle of 45 degrees the rise is (12 - 6) /
                    // 2 / 1 = 3, so a TAPER-Z of 20 is written as 23.000. For a lowered taper
                    // parse() has set the reference to 0, and nothing is added.
                    const double rise = (p_.real("TAPER-DIAM") - p_.real("DIAM")) / 2 / tangent;
                    if (rise > tol_)
                        height += rise;
                }
                rewrite("F TAPER-LOC-Z=", format("%.3lf", height));
            }
            ++taperCount_;
        }
        out.kind = CommentClass::Geometry;
        return out;
    }
    if (matches("F TAPER-DIAM=") || matches("F TAPER-ANGLE=")) {
        const bool diameter = matches("F TAPER-DIAM=");
        const std::string_view key = diameter ? "F TAPER-DIAM=" : "F TAPER-ANGLE=";
        const char* param = diameter ? "TAPER-DIAM" : "TAPER-ANG";
        take(param, numberOf(text.substr(key.size())), true);
        if (p_.given(param)) {
            // The diameter decides for both lines: without one the angle is written as UNDEF too,
            // whatever its value.
            rewrite(key, p_.real("TAPER-DIAM") <= 0 ? std::string("UNDEF") : format("%.4lf", p_.real(param)));
            ++taperCount_;
        }
        out.kind = CommentClass::Geometry;
        return out;
    }
    if (matches("F INSIDE-DIAM=")) {
        const std::string_view v = text.substr(14);
        take("THROUGH-D", numberOf(v), true);
        take("THROUGH-H", secondNumberOf(v, "DEPTH="), true);
        if (p_.given("THROUGH-D") || p_.given("THROUGH-H"))
            rewrite("F INSIDE-DIAM=", format("%.3lf,DEPTH=%.4lf", p_.real("THROUGH-D"), p_.real("THROUGH-H")));
        out.kind = CommentClass::Geometry;
        return out;
    }
    if (matches("F CLEAR=")) {
        const bool wasGiven = p_.given("CLEAR");
        if (!wasGiven) {
            if (const std::optional<double> clear = numberOf(text.substr(8)))
                p_.setReal("CLEAR", *clear);
        } else {
            rewrite("F CLEAR=", format("%.3lf", p_.real("CLEAR")));
        }
        out.kind = CommentClass::Clearance;
        return out;
    }
    if (matches("F CLEAR-BOTTOM=")) {
        // With CLEAR 10 and a comment radius of 1 the line becomes 9.000.
        if (p_.given("CLEAR"))
            rewrite("F CLEAR-BOTTOM=", format("%.3lf", p_.real("CLEAR") - lastCommentRadius_));
        out.kind = CommentClass::Clearance;
        return out;
    }
    if (matches("F S=")) {
        if (const std::optional<double> speed = numberOf(text.substr(4)))
            spindleSpeed_ = *speed;
        out.kind = CommentClass::SpindleSpeed;
        return out;
    }
    if (matches("F F=")) {
        // Only the last decimal digit counts: 1 and 11 both put CUT-FEED into the line, other
        // endings read the feed from it and leave the text alone.
        if (p_.integer("FEED-MODE") % 10 != 1) {
            if (const std::optional<double> feed = numberOf(text.substr(4)))
                feed_ = *feed;
        } else {
            feed_ = p_.real("CUT-FEED");
            rewrite("F F=", format("%.0lf", feed_));
        }
        out.kind = CommentClass::Feed;
        return out;
    }
    return out;
}

std::optional<std::string> ToolComments::taperOriginLine()
{
    if (taperCount_ != 3)
        return std::nullopt;
    // Reset as the line is handed out, so the next motion records do not repeat it.
    taperCount_ = 0;
    // The taper lines before it were written as the comments' parse counts the reference: a
    // lowered taper's height is that of its lower face.
    const bool upper = p_.integer("TAPER-REF") == 1 && !tool_.taperLowered();
    return std::string("F TAPER-ORIGIN=") + (upper ? "UPPER" : "LOWER");
}

std::vector<std::string> ToolComments::completeGroups()
{
    std::vector<std::string> lines;
    // Nothing to do before a second group has begun, or when the group left behind was already
    // completed. The last test also covers a group that has not been left. Without groupCompleted_
    // every later comment of the new group would add the same lines again.
    if (lastGroup_ == 0 || lastGroup_ == groupCompleted_ || group_ == lastGroup_)
        return lines;
    const Holder& h = kGroups[lastGroup_ - 1];
    // A line is added only if the input had none and the store holds a usable value. If "F
    // CHUCK-LENG1=" is followed directly by "F CHUCK-LENG2=", both lines of chuck 1 are added
    // where its bottom diameter and height are above 0.
    if (!lastMarks_[0] && p_.real(h.botDiam) > 0)
        lines.push_back(format("%s%.3f,%s%.4f", h.org, p_.real(h.orgHeight), "BOT-DIAM=", p_.real(h.botDiam)));
    if (!lastMarks_[1] && p_.real(h.heightKey) > 0)
        lines.push_back(format("%s%.3f", h.height, p_.real(h.heightKey)));
    groupCompleted_ = lastGroup_;
    return lines;
}

} // namespace tavdiravu
