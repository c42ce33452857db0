// Shows one YCL cutter-location file through drawing functions its client supplies: loads it
// with the CL file reader, splits it into segments that can be hidden one by one, and walks it,
// telling the client when drawing starts and ends, which colour and line style to use and which
// lines and arcs to draw. The viewer draws nothing itself.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

#include <cstdint>
#include <vector>

class KQCLfile;

/// One segment of the shown file: where it starts, so that a drawing can jump over it.
struct KQ_EXPORT KQShowCLSegmetInfo {
    std::int32_t segmentNumber = 0;
    std::int16_t segmentType = 0;
    std::int16_t visible = 1;
    /// The header's height minus the cutter radius.
    double height = 0.0;
    /// Where the segment's first move begins.
    double start[3] = {0.0, 0.0, 0.0};
    std::int32_t colour = 0;
    std::int32_t style = 0;
    /// The reader's entry at the segment start, for KQCLfile::SkipSegment.
    const char* entry = nullptr;
};

class KQ_EXPORT KQShowCL : public PmObject {
public:
    using StartFunction = int (*)(void* userData);
    using ColorFunction = int (*)(void* userData, int colour);
    using LineFunction = int (*)(void* userData, float x1, float y1, float z1, float x2, float y2, float z2);
    using ArcFunction = int (*)(void* userData, float centreX, float centreY, float centreZ, float normalX,
                                float normalY, float normalZ, float radius, float startX, float startY, float startZ,
                                float endX, float endY, float endZ);

    /// Flags: rapid, approach and escape moves shown; colours fixed at colour number 0.
    KQShowCL() = default;
    ~KQShowCL() override;
    // A viewer holds a file reference and owns its segment table: it is not copied.
    KQShowCL(const KQShowCL&) = delete;
    KQShowCL& operator=(const KQShowCL&) = delete;

    /// Closes the shown file and loads `path` placed by `matrix` (16 doubles, row by row; null
    /// for none): 0; -99 when no reader can be made; otherwise the reader's failure (-1, -2, -3,
    /// -5), with no file held.
    int ShowThisFile(const char* path, const double* matrix);
    /// Drops the file and the segment table.
    void Hide() { Close(); }
    /// Rewinds the file when one is loaded and keeps the user data for the callbacks.
    void ShowMe(void* userData);
    /// Rewinds, reports the first colour and style, then draws.
    void DrawCL();
    /// Gives the loaded file a new placement, used from its next load; nothing without a file.
    void SetMatrix(const double* matrix);

    void SetFpStart(StartFunction function) { startFunction = function; }
    void SetFpFlush(StartFunction function) { flushFunction = function; }
    void SetFpColor(ColorFunction function) { colorFunction = function; }
    void SetFpLineStyle(ColorFunction function) { lineStyleFunction = function; }
    void SetFpDrawLine(LineFunction function) { lineFunction = function; }
    void SetFpDrawArc(ArcFunction function) { arcFunction = function; }

    void SetFeedFlag(int value) { feedFlag = value; }
    void SetAprFlag(int value) { approachFlag = value; }
    void SetEscFlag(int value) { escapeFlag = value; }
    void SetIncFlag(int value) { incrementFlag = value; }
    void SetFileIncFlag(int value) { fileIncrementFlag = value; }
    void SetColorNo(int value) { colorNumber = value; }
    [[nodiscard]] int GetFeedFlag() const { return feedFlag; }
    [[nodiscard]] int GetAprFlag() const { return approachFlag; }
    [[nodiscard]] int GetEscFlag() const { return escapeFlag; }
    [[nodiscard]] int GetIncFlag() const { return incrementFlag; }
    [[nodiscard]] int GetFileIncFlag() const { return fileIncrementFlag; }
    [[nodiscard]] int GetColorNo() const { return colorNumber; }

    [[nodiscard]] int GetSegmentCount() const { return static_cast<int>(segmentTable.size()); }
    /// 0, or -1 when the index is outside the table.
    int GetSegmentInfo(int index, int& visible, int& type, double& height) const;
    int SetSegmentVisible(int index, int visible);
    int GetSegmentVisible(int index, int& visible) const;

protected:
    /// Walks the file and hands every shown line and arc to the callbacks: 0; -1 without a file
    /// or for a file that ended without an end record.
    int Draw();
    int Open(const char* path, const double* matrix);
    int Close();

    int GetError() const;
    int GetErrorStatus() const;
    int GetErrorCamProcNo() const;
    char* GetErrorMessage() const;

    int LineColor(int colour);
    int LineStyle(int style);
    int DrawLine(float x1, float y1, float z1, float x2, float y2, float z2);
    int DrawArc(const double* arcValues);
    int DrawStart();
    int DrawFlush();
    void IncFileColor();
    /// Builds the segment table from the segment starts of a walk; the count.
    int ScanSegment();
    /// Rewinds and reports the first colour and style.
    void DrawInitialize();

private:
    // Rewinds, reports the first colour and style; false when nothing can be drawn.
    bool rewindAndReport();
    // Table index of the segment numbered `number`; -1 when it has none.
    [[nodiscard]] int segmentIndex(int number) const;

    KQCLfile* file = nullptr;
    int feedFlag = 1;
    int approachFlag = 1;
    int escapeFlag = 1;
    int incrementFlag = 0;
    int fileIncrementFlag = 0;
    int colorNumber = 0;
    int visibilityChanged = 0;
    std::vector<KQShowCLSegmetInfo> segmentTable;
    void* userData = nullptr;
    StartFunction startFunction = nullptr;
    StartFunction flushFunction = nullptr;
    ColorFunction colorFunction = nullptr;
    ColorFunction lineStyleFunction = nullptr;
    LineFunction lineFunction = nullptr;
    ArcFunction arcFunction = nullptr;
};
