// The CL file viewer through recording callbacks: which moves are drawn in which colour and
// style, hidden segments, a callback that stops the drawing, colour sequences.
#include "kernel/milling/cl/KQShowCL.h"

#include "kernel/milling/cl/tests/ClBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using P = std::array<float, 3>;

// What the callbacks were told, in order: "start", "flush", "colour 2", "style 1",
// "line x1 y1 z1 x2 y2 z2", "arc cx cy cz r sx sy sz ex ey ez".
struct Recorder {
    std::vector<std::string> calls;
    int stopAfterLines = -1; // the line callback returns 1 at this many lines
    int lines = 0;

    [[nodiscard]] std::vector<std::string> drawn() const
    {
        std::vector<std::string> moves;
        for (const std::string& call : calls)
            if (call.starts_with("line") || call.starts_with("arc"))
                moves.push_back(call);
        return moves;
    }
    [[nodiscard]] std::vector<int> colours() const
    {
        std::vector<int> values;
        for (const std::string& call : calls)
            if (call.starts_with("colour "))
                values.push_back(std::stoi(call.substr(7)));
        return values;
    }
};

std::string number(float value)
{
    std::string text = std::to_string(static_cast<double>(value));
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

int onStart(void* user)
{
    static_cast<Recorder*>(user)->calls.push_back("start");
    return 0;
}
int onFlush(void* user)
{
    static_cast<Recorder*>(user)->calls.push_back("flush");
    return 0;
}
int onColour(void* user, int colour)
{
    static_cast<Recorder*>(user)->calls.push_back("colour " + std::to_string(colour));
    return 0;
}
int onStyle(void* user, int style)
{
    static_cast<Recorder*>(user)->calls.push_back("style " + std::to_string(style));
    return 0;
}
int onLine(void* user, float x1, float y1, float z1, float x2, float y2, float z2)
{
    auto* recorder = static_cast<Recorder*>(user);
    recorder->calls.push_back("line " + number(x1) + " " + number(y1) + " " + number(z1) + " " + number(x2) + " " +
                              number(y2) + " " + number(z2));
    return ++recorder->lines == recorder->stopAfterLines ? 1 : 0;
}
int onArc(void* user, float cx, float cy, float cz, float, float, float nz, float r, float sx, float sy, float sz,
          float ex, float ey, float ez)
{
    static_cast<Recorder*>(user)->calls.push_back(
        "arc " + number(cx) + " " + number(cy) + " " + number(cz) + " n" + number(nz) + " r" + number(r) + " " +
        number(sx) + " " + number(sy) + " " + number(sz) + " " + number(ex) + " " + number(ey) + " " + number(ez));
    return 0;
}

// Three segments: an approach, a cut, an escape and a link in the first; a cut and an arc in
// the second; one cut in the third.
cltest::Bytes threeSegments()
{
    cltest::Bytes bytes;
    bytes.code(500)
        .start(0, 0, 10)
        .segment(1, 5)
        .code(400)
        .move(0, 0, 0, 5)
        .code(410)
        .move(1, 0, 0, 0)
        .code(550)
        .move(1, 10, 0, 0)
        .code(460)
        .move(1, 10, 0, 5)
        .code(451)
        .move(0, 10, 0, 10)
        .segment(1, 4)
        .code(550)
        .move(1, 10, 10, 0)
        .arc(1, 0, P{20, 10, 0}.data(), P{15, 10, 0}.data(), P{0, 0, 1}.data())
        .segment(2, 3)
        .code(550)
        .move(1, 20, 20, 0)
        .end();
    return bytes;
}

// The viewer with its drawing walk reachable.
struct TestViewer : KQShowCL {
    using KQShowCL::Draw;
};

struct Viewer {
    cltest::Folder folder;
    TestViewer viewer;
    Recorder recorder;

    explicit Viewer(const cltest::Bytes& bytes)
    {
        viewer.SetFpStart(onStart);
        viewer.SetFpFlush(onFlush);
        viewer.SetFpColor(onColour);
        viewer.SetFpLineStyle(onStyle);
        viewer.SetFpDrawLine(onLine);
        viewer.SetFpDrawArc(onArc);
        result = viewer.ShowThisFile(folder.write("view.ycl", bytes.data).c_str(), nullptr);
        viewer.ShowMe(&recorder);
    }
    int result = 0;
};

TEST(KQShowCLTest, DefaultFlagsDrawEveryMoveInItsClassColour)
{
    Viewer v(threeSegments());
    ASSERT_EQ(v.result, 0);
    v.viewer.SetColorNo(3);
    ASSERT_EQ(v.viewer.Draw(), 0);
    const std::vector<std::string> expected = {"start",
                                               "colour 2",
                                               "style 1",
                                               "style 1", // the first point
                                               "style 1", // the first segment's start
                                               "line 0 0 10 0 0 5",
                                               "style 0", // approach rapid, then approach feed
                                               "line 0 0 5 0 0 0",
                                               "colour 3",
                                               "style 0", // cutting in the colour number
                                               "line 0 0 0 10 0 0",
                                               "colour 1",
                                               "style 0", // escape feed, escape rapid
                                               "line 10 0 0 10 0 5",
                                               "style 1",
                                               "line 10 0 5 10 0 10",
                                               "style 1",
                                               "colour 3",
                                               "style 0", // the second segment's start
                                               "line 10 0 10 10 10 0",
                                               "style 0",
                                               "arc 15 10 0 n1 r5 10 10 0 20 10 0",
                                               "style 0",
                                               "style 0", // the third segment's start
                                               "line 20 10 0 20 20 0",
                                               "flush"};
    EXPECT_EQ(v.recorder.calls, expected);
}

TEST(KQShowCLTest, FlagsHideMoveClasses)
{
    struct Case {
        const char* name;
        int feed, approach, escape;
        std::vector<std::string> hiddenMoves;
    };
    const Case cases[] = {
        {"no rapid moves", 0, 1, 1, {"line 0 0 10 0 0 5", "line 10 0 5 10 0 10"}},
        {"no approach feed", 1, 0, 1, {"line 0 0 5 0 0 0"}},
        {"no escape feed", 1, 1, 0, {"line 10 0 0 10 0 5"}},
    };
    Viewer all(threeSegments());
    all.viewer.Draw();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v(threeSegments());
        v.viewer.SetFeedFlag(c.feed);
        v.viewer.SetAprFlag(c.approach);
        v.viewer.SetEscFlag(c.escape);
        ASSERT_EQ(v.viewer.Draw(), 0);
        std::vector<std::string> expected;
        for (const std::string& move : all.recorder.drawn())
            if (std::find(c.hiddenMoves.begin(), c.hiddenMoves.end(), move) == c.hiddenMoves.end())
                expected.push_back(move);
        EXPECT_EQ(v.recorder.drawn(), expected);
    }
}

TEST(KQShowCLTest, HiddenSegmentsAreJumpedOver)
{
    Viewer v(threeSegments());
    ASSERT_EQ(v.viewer.GetSegmentCount(), 3);
    int visible = 0, type = 0;
    double height = 0;
    ASSERT_EQ(v.viewer.GetSegmentInfo(1, visible, type, height), 0);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(type, 1);
    EXPECT_DOUBLE_EQ(height, 4.0);
    EXPECT_EQ(v.viewer.GetSegmentInfo(3, visible, type, height), -1);
    EXPECT_EQ(v.viewer.SetSegmentVisible(-1, 0), -1);

    ASSERT_EQ(v.viewer.SetSegmentVisible(1, 0), 0);
    ASSERT_EQ(v.viewer.Draw(), 0);
    std::vector<std::string> drawn = v.recorder.drawn();
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[4], "line 10 0 5 10 0 10");
    EXPECT_EQ(drawn[5], "line 20 10 0 20 20 0"); // from segment 2's start

    // Visible again: everything is drawn, the table is still consulted.
    v.viewer.SetSegmentVisible(1, 1);
    v.recorder.calls.clear();
    v.viewer.Draw();
    EXPECT_EQ(v.recorder.drawn().size(), 8u);

    // Hiding the last segment ends the drawing at its start; flush still comes.
    v.viewer.SetSegmentVisible(2, 0);
    v.recorder.calls.clear();
    v.viewer.Draw();
    EXPECT_EQ(v.recorder.drawn().size(), 7u);
    EXPECT_EQ(v.recorder.calls.back(), "flush");
}

TEST(KQShowCLTest, LineCallbackStopsTheDrawing)
{
    Viewer v(threeSegments());
    v.recorder.stopAfterLines = 2;
    ASSERT_EQ(v.viewer.Draw(), 0);
    EXPECT_EQ(v.recorder.drawn().size(), 2u);
    EXPECT_EQ(v.recorder.calls.back(), "flush");
}

TEST(KQShowCLTest, ColourSequences)
{
    // With the file increment on, each drawing cuts in the next colour number, 6 wraps to 0.
    Viewer v(threeSegments());
    v.viewer.SetFileIncFlag(1);
    v.viewer.SetColorNo(5);
    std::vector<int> cuttingColours;
    for (int i = 0; i < 3; ++i) {
        v.recorder.calls.clear();
        v.viewer.Draw();
        cuttingColours.push_back(v.recorder.colours()[1]);
    }
    EXPECT_EQ(cuttingColours, (std::vector<int>{5, 6, 0}));
    EXPECT_EQ(v.viewer.GetColorNo(), 1);

    // By Z level: no Z levels in the file, so every cutting stretch is colour 4.
    Viewer z(threeSegments());
    z.viewer.SetIncFlag(1);
    z.viewer.Draw();
    EXPECT_EQ(z.recorder.colours(), (std::vector<int>{2, 4, 1, 4}));
}

TEST(KQShowCLTest, FilesThatCannotBeDrawn)
{
    Viewer open(cltest::Bytes().start(0, 0, 0).move(1, 1, 1, 1)); // no end record
    EXPECT_EQ(open.result, 0);
    EXPECT_EQ(open.viewer.Draw(), -1);
    EXPECT_TRUE(open.recorder.calls.empty());

    TestViewer viewer;
    EXPECT_EQ(viewer.Draw(), -1);
    EXPECT_EQ(viewer.ShowThisFile("/nonexistent/view.ycl", nullptr), -1);
    EXPECT_EQ(viewer.Draw(), -1);
    Viewer noPoint(cltest::Bytes().move(1, 1, 1, 1).end());
    EXPECT_EQ(noPoint.result, -5);
    EXPECT_EQ(noPoint.viewer.GetSegmentCount(), 0);
}

TEST(KQShowCLTest, MatrixPlacesTheDrawing)
{
    cltest::Folder folder;
    const double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    KQShowCL viewer;
    Recorder recorder;
    viewer.SetFpDrawLine(onLine);
    ASSERT_EQ(viewer.ShowThisFile(
                  folder.write("m.ycl", cltest::Bytes().start(0, 0, 0).move(1, 1, 0, 0).end().data).c_str(), shift),
              0);
    viewer.ShowMe(&recorder);
    viewer.DrawCL();
    EXPECT_EQ(recorder.drawn(), (std::vector<std::string>{"line 5 0 0 6 0 0"}));
}

} // namespace
