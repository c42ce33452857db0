// Segment table and drawing walk of the CL file viewer.
#include "kernel/milling/cl/KQShowCL.h"

#include "kernel/milling/cl/KQCLfile.h"

#include <new>

namespace {

// Turns the entries of a loaded CL file into calls on caller-supplied drawing functions and keeps
// a table of its segments, so that single segments can be hidden. Opening loads the file, then
// walks it to fill the table; drawing rewinds the same walk and goes through it again. There is
// one walk position, held by the reader and shared by scanning, rewinding and drawing, so each of
// them starts with a reset. The table holds pointers to the reader's entries, so it lives only as
// long as that reader.
constexpr int kEscapeColour = 1;
constexpr int kApproachColour = 2;
constexpr int kCuttingColour = 0;
constexpr int kRapidStyle = 1;
constexpr int kFeedStyle = 0;
constexpr int kLastColorNumber = 6;
constexpr int kFirstZColour = 4;
constexpr int kLastZColour = 23;

} // namespace

KQShowCL::~KQShowCL()
{
    Close();
}

int KQShowCL::ShowThisFile(const char* path, const double* matrix)
{
    // Open overwrites the reader pointer without releasing it, so the previous reader has to be
    // given up first.
    Close();
    return Open(path, matrix);
}

int KQShowCL::Open(const char* path, const double* matrix)
{
    auto* reader = new (std::nothrow) KQCLfile;
    if (!reader)
        return -99;
    reader->ref();
    if (matrix)
        reader->initialMatrix(matrix);
    // The matrix must be set before this call, because coordinates are converted while loading. On
    // failure the reader is released, its result code is passed on and no file is attached.
    if (const int result = reader->loadFileWithMatrix(path); result != 0) {
        reader->unref();
        return result;
    }
    file = reader;
    ScanSegment();
    return 0;
}

int KQShowCL::Close()
{
    if (file)
        file->unref();
    file = nullptr;
    // The entries these rows point to go away with the reader.
    segmentTable.clear();
    visibilityChanged = 0;
    return 0;
}

void KQShowCL::ShowMe(void* data)
{
    // Rewinding precedes storing the pointer that every drawing function receives as its first
    // argument.
    if (file)
        file->reset();
    userData = data;
}

void KQShowCL::SetMatrix(const double* matrix)
{
    if (file && matrix)
        file->initialMatrix(matrix);
}

int KQShowCL::GetSegmentInfo(int index, int& visible, int& type, double& height) const
{
    // A bad index returns -1 and leaves the three outputs untouched.
    if (index < 0 || index >= GetSegmentCount())
        return -1;
    const KQShowCLSegmetInfo& segment = segmentTable[static_cast<std::size_t>(index)];
    visible = segment.visible;
    type = segment.segmentType;
    height = segment.height;
    return 0;
}

int KQShowCL::SetSegmentVisible(int index, int visible)
{
    if (index < 0 || index >= GetSegmentCount())
        return -1;
    segmentTable[static_cast<std::size_t>(index)].visible = static_cast<std::int16_t>(visible);
    // Until this is set, Draw skips the table lookup altogether; only Close clears it, so making a
    // segment visible again leaves the lookup on.
    visibilityChanged = 1;
    return 0;
}

int KQShowCL::GetSegmentVisible(int index, int& visible) const
{
    if (index < 0 || index >= GetSegmentCount())
        return -1;
    visible = segmentTable[static_cast<std::size_t>(index)].visible;
    return 0;
}

int KQShowCL::GetError() const
{
    return file ? file->GetError() : 0;
}
int KQShowCL::GetErrorStatus() const
{
    return file ? file->GetErrorStatus() : 0;
}
int KQShowCL::GetErrorCamProcNo() const
{
    return file ? file->GetErrorCamProcNo() : 0;
}
char* KQShowCL::GetErrorMessage() const
{
    return file ? file->GetErrorMessage() : nullptr;
}

int KQShowCL::LineColor(int colour)
{
    return colorFunction ? colorFunction(userData, colour) : 0;
}

int KQShowCL::LineStyle(int style)
{
    return lineStyleFunction ? lineStyleFunction(userData, style) : 0;
}

int KQShowCL::DrawLine(float x1, float y1, float z1, float x2, float y2, float z2)
{
    return lineFunction ? lineFunction(userData, x1, y1, z1, x2, y2, z2) : 0;
}

int KQShowCL::DrawArc(const double* arc)
{
    if (!arcFunction)
        return 0;
    // The arc entry: end point, centre, normal, radius, start point.
    auto f = [arc](int i) { return static_cast<float>(arc[i]); };
    // Reorders the 13 values: centre (3-5), normal (6-8), radius (9) and start point (10-12) go
    // first, the end point (0-2) last.
    return arcFunction(userData, f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12), f(0), f(1), f(2));
}

int KQShowCL::DrawStart()
{
    return startFunction ? startFunction(userData) : 0;
}

int KQShowCL::DrawFlush()
{
    return flushFunction ? flushFunction(userData) : 0;
}

void KQShowCL::IncFileColor()
{
    // Cycles through 0 to 6, so 5 gives 6 and 6 gives 0.
    if (fileIncrementFlag)
        colorNumber = colorNumber >= kLastColorNumber ? 0 : colorNumber + 1;
}

int KQShowCL::ScanSegment()
{
    segmentTable.clear();
    if (!file)
        return 0;
    int count = 0;
    // First pass only counts, so the table gets its final size before the second pass fills it.
    if (file->reset() == 0) {
        do {
            if (file->type() == KQCLfile::kTypeSegmentStart)
                ++count;
        } while (file->next() == 0);
    }
    segmentTable.resize(static_cast<std::size_t>(count));
    if (count == 0 || file->reset() != 0)
        return count;
    std::size_t filled = 0;
    do {
        // In a do-while, continue still evaluates the condition below, so the walk moves on.
        if (file->type() != KQCLfile::kTypeSegmentStart)
            continue;
        KQShowCLSegmetInfo& segment = segmentTable[filled++];
        segment.segmentNumber = file->getCurrentSegmentNo();
        segment.segmentType = static_cast<std::int16_t>(file->typeOfSegment());
        // Lowered by the corner radius like the coordinates: height 10 with radius 2 gives 8, and
        // a segment without a height gives -2.
        segment.height = file->segmentHeight() - file->cutterRadius();
        segment.entry = file->GetCurrentPointer();
        segment.colour = file->color();
        segment.style = file->style();
        const double* point = file->current();
        segment.start[0] = point[0];
        segment.start[1] = point[1];
        segment.start[2] = point[2];
        // The size test comes first, so the walk stops on the last segment start instead of
        // running to the end.
        segment.visible = 1;
    } while (filled < segmentTable.size() && file->next() == 0);
    return count;
}

bool KQShowCL::rewindAndReport()
{
    if (!file || !file->ready() || file->reset() != 0)
        return false;
    const int first = file->color();
    // Cutting moves take the file's own colour number; other move classes are reported by their
    // own value.
    LineColor(first == kCuttingColour ? colorNumber : first);
    LineStyle(file->style());
    return true;
}

void KQShowCL::DrawInitialize()
{
    rewindAndReport();
}

void KQShowCL::DrawCL()
{
    rewindAndReport();
    Draw();
}

int KQShowCL::segmentIndex(int number) const
{
    const int count = GetSegmentCount();
    // Quick path for files numbered from 0 without gaps; otherwise, as when number 3 sits at index
    // 2, the search below finds it.
    if (number >= 0 && number < count && segmentTable[static_cast<std::size_t>(number)].segmentNumber == number)
        return number;
    for (int i = 0; i < count; ++i)
        if (segmentTable[static_cast<std::size_t>(i)].segmentNumber == number)
            return i;
    return -1;
}

int KQShowCL::Draw()
{
    if (!file || file->ready() == 2)
        return -1;
    if (file->ready() && file->reset() == 0) {
        DrawStart();
        int zColour = kFirstZColour;
        // With Z colouring, 4 stands for cutting in the comparison below, which keeps it distinct
        // from the approach and escape values.
        const int cuttingValue = incrementFlag ? kFirstZColour : kCuttingColour;
        const int first = file->color();
        LineColor(first == kCuttingColour ? colorNumber : first);
        LineStyle(file->style());
        int remembered = first == kCuttingColour ? cuttingValue : first;
        bool zReported = false;
        int notedZ = 0;
        // Moves ahead of the first segment start are looked up as segment 0.
        int segment = 0;
        while (true) {
            const int type = file->type();
            if (type == KQCLfile::kTypeEnd)
                break;
            if (type == KQCLfile::kTypeSegmentStart)
                segment = file->getCurrentSegmentNo();
            if (visibilityChanged) {
                const int index = segmentIndex(segment);
                if (index >= 0 && !segmentTable[static_cast<std::size_t>(index)].visible) {
                    if (index + 1 >= GetSegmentCount())
                        break;
                    const KQShowCLSegmetInfo& nextSegment = segmentTable[static_cast<std::size_t>(index + 1)];
                    if (file->SkipSegment(nextSegment.segmentNumber, nextSegment.entry, nextSegment.colour,
                                          nextSegment.style, nextSegment.start) != 0)
                        break;
                    // Back to the top without drawing, so a run of hidden segments is jumped one
                    // by one; a hidden last segment ends the drawing.
                    continue;
                }
            }
            const int colour = file->color();
            const int style = file->style();
            const bool hidden = (!approachFlag && style == kFeedStyle && colour == kApproachColour) ||
                                (!escapeFlag && style == kFeedStyle && colour == kEscapeColour) ||
                                (!feedFlag && style == kRapidStyle);
            int stop = 0;
            if (!hidden && type == KQCLfile::kTypeLine) {
                const double* from = file->current();
                // Start and end must both be read before next() moves the walk; the type test
                // matters because position() is null for anything but lines and arcs.
                const double* to = file->position();
                stop = DrawLine(static_cast<float>(from[0]), static_cast<float>(from[1]), static_cast<float>(from[2]),
                                static_cast<float>(to[0]), static_cast<float>(to[1]), static_cast<float>(to[2]));
            } else if (!hidden && type == KQCLfile::kTypeArc) {
                stop = DrawArc(file->position());
            }
            // A nonzero result from a drawing function ends the loop, yet the flush below still
            // runs.
            if (file->next() != 0 || stop != 0)
                break;

            const int now = file->color();
            // Colour is reported only when the move class changes, and hidden moves count too.
            if ((now == kEscapeColour || now == kApproachColour) && now != remembered) {
                remembered = now;
                LineColor(now);
            } else if (now == kCuttingColour && remembered != cuttingValue) {
                remembered = cuttingValue;
                if (!incrementFlag) {
                    LineColor(colorNumber);
                } else {
                    // Colour advances one step when cutting resumes on another Z level, however
                    // many levels were passed: 4 at level 1, 5 on resuming at level 3. After 23 it
                    // returns to 4.
                    if (zReported && file->currentZCount() != notedZ)
                        ++zColour;
                    if (zColour > kLastZColour)
                        zColour = kFirstZColour;
                    notedZ = file->currentZCount();
                    zReported = true;
                    LineColor(zColour);
                }
            }
            LineStyle(file->style());
        }
        DrawFlush();
    }
    // Runs even if nothing could be drawn, so the next drawing gets the next colour when the flag
    // is set.
    IncFileColor();
    return 0;
}
