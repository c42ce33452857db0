// Tool comments of a CL file ("F DIAM=6.0000,RADI=1.0000,RADI", "F CHUCK-LENG1=..."): values the
// parameters left open are taken from them, values the parameters set are written back, and
// holder groups with missing lines are completed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavdiravu {

class ParameterStore;
class ToolAssembly;

enum class CommentClass {
    None = 0,
    Geometry = 1,
    Clearance = 2,
    Value = 3,
    SpindleSpeed = 4,
    Feed = 5,
    GeometryDropped = 11,
    ValueDropped = 13,
};

struct ParsedComment {
    CommentClass kind = CommentClass::None;
    std::string text;  // the comment as it is to be written
    int error = 0;     // a message code that ends the run, or 0
    std::string fault; // for a comment refused for its value: what is wrong with it
};

class ToolComments {
public:
    ToolComments(ParameterStore& parameters, ToolAssembly& tool, double holderSafetyMm, double toleranceMm = 0.0001);

    [[nodiscard]] ParsedComment parse(std::string_view text);

    // The lines a finished chuck or holder group lacked, to be written ahead of the comment just
    // parsed; call after parse() with the same comment.
    [[nodiscard]] std::vector<std::string> completeGroups();

    // At a motion record: the taper-origin line when all three taper lines were rewritten and no
    // taper-origin line followed them.
    [[nodiscard]] std::optional<std::string> taperOriginLine();

    [[nodiscard]] double spindleSpeed() const { return spindleSpeed_; }
    [[nodiscard]] double feed() const { return feed_; }

private:
    /// parse() with the taper reference as it is to count.
    ParsedComment parseComment(std::string_view text);
    void rebuild();
    void markGroup(int group, int line);

    ParameterStore& p_;
    ToolAssembly& tool_;
    double holderSafetyMm_;
    double tol_;
    double lastCommentRadius_ = 0;
    double spindleSpeed_ = 0;
    double feed_ = 0;
    int taperCount_ = 0;
    int group_ = 0;
    int groupCompleted_ = 0;
    bool marks_[2] = {false, false};     // ORG and HEIGHT lines of the current group
    bool lastMarks_[2] = {false, false}; // of the group before it
    int lastGroup_ = 0;
    bool originSetByComment_ = false; // a "F TAPER-ORIGIN=" comment set the reference in this parse
};

} // namespace tavdiravu
