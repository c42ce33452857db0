// The parsed view of one CL file: its records cut into segments (continuous pieces of the tool
// path), its bounds, cutting Z range, arc radius range, cutter size and approach and escape
// statistics; moves edited in place and whole segments deleted with their neighbours joined
// again; drawing and picking of the path on a canvas.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/milling/cl/PmCld2.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"

#include <cstdint>
#include <vector>

class PmCoord3;
class PmList;
class PmPath;
class PmSegment;
class SpRBezier;
class TwCanvas;
struct PmAttr;

/// Statistics of a tool path gathered while it is parsed.
class KQ_EXPORT PmClInfo {
public:
    PmClInfo() = default;
    PmClInfo(const PmClInfo&) = default;
    PmClInfo& operator=(const PmClInfo&) = default;

    /// The start position and the path box become the point.
    void initPosition(const double* p);
    /// Grows the path box by the point.
    void checkPoint(const double* p);
    /// Records a move under a CL code: approach (410, 411) and escape (460) moves keep their
    /// largest Z travel and smallest feed; 500 sets the clearance Z.
    void checkPath(int code, double feed, double zFrom, double zTo);

    double unused[2] = {0.0, 0.0};
    double clearanceZ = 100.0;
    SpCoord3 startPosition;
    SpBox pathBox;
    double zMin = 1000000.0;
    double zMax = -1000000.0;
    double rMin = 100000.0;
    double rMax = -1.0;
    double approach1Travel = 0.0;
    double approach1Feed = 1000000.0;
    double approach2Travel = 0.0;
    double approach2Feed = 1000000.0;
    double escapeTravel = 0.0;
    double escapeFeed = 1000000.0;
    std::uint8_t flags[3] = {255, 255, 0};
};

class KQ_EXPORT PmClFile : public PmCld2 {
public:
    /// Coordinates are kept within this range; clamping sets the clamped flag.
    static constexpr double kCoordLimit = 1000000.0;

    explicit PmClFile(const char* path);
    ~PmClFile() override;
    // The data, segments and spliced blocks belong to one object; `duplicate` copies.
    PmClFile(const PmClFile&) = delete;
    PmClFile& operator=(const PmClFile&) = delete;

    /// A new parsed file over a copy of the data, with the tool size, bounds, ranges, flags and
    /// versions of this one, parsed again.
    [[nodiscard]] PmObject* duplicate() const override;

    /// Parses the data into segments and bounds: 1 (0 when the reader cannot be rewound).
    int calcBoundary();
    /// The same; with the attribute's rapid-moves flag clear, rapid end points enter the box
    /// only as the start of a following feed move.
    int calcBoundary(PmAttr& attr);
    /// Bounds and ranges again over the visible segments, keeping them: 1.
    int recalcBoundary(PmAttr& attr);
    /// Grows min and max (3 doubles each) by one segment's moves, from its start (written to
    /// current): 1.
    int recalcBoundary(PmSegment* segment, PmAttr& attr, double* current, double* min, double* max);

    SpBox& getBoundary() { return boundary_; }
    PmList* getSegList() const { return segments_; }
    [[nodiscard]] int subListCount() const;
    [[nodiscard]] int getCount() const { return moveCount_; }
    [[nodiscard]] int getClVer() const { return clVersion_; }
    [[nodiscard]] int getZMode() const { return zMode_; }
    [[nodiscard]] double getDiam() const { return diameter_; }
    [[nodiscard]] double getRadi() const { return radius_; }
    [[nodiscard]] double getCutZmin() const { return cutZmin_; }
    [[nodiscard]] double getCutZmax() const { return cutZmax_; }
    [[nodiscard]] double getRmin() const { return rMin_; }
    [[nodiscard]] double getRmax() const { return rMax_; }
    [[nodiscard]] int isClamped() const { return clamped_; }
    [[nodiscard]] int boundaryValid() const { return boundaryValid_; }
    PmClInfo& info() { return info_; }
    /// Data words: the page's plus those of every spliced block without its trailer.
    [[nodiscard]] int getDataSize() const;

    /// End point of the segment's first (startPoint) or last (endPoint) move: 1, or 0 with
    /// (0, 0, 0) when it has none.
    int startPoint(PmSegment* segment, double* point);
    int endPoint(PmSegment* segment, double* point);
    /// 1 when the segment's cutting does not end where it began.
    int isOpen(PmSegment* segment);
    /// Widens the cutting Z range to z.
    void zcheck(double z);
    /// Clamps three coordinates to the coordinate limit, setting the clamped flag when needed.
    void coordCheck(float* xyz);

    /// Blanks the linear move a pick result names: 1.
    int removeData(PmPath* path);
    /// Moves the linear move a pick result names to one point, or replaces it by n cutting moves
    /// through a spliced block (n < 1 blanks it): 1.
    int moveData(PmPath* path, int n, PmCoord3** points);
    /// Deletes a segment and joins its neighbours again: the result of taking it from the
    /// segment list (0, with nothing changed, when its data cannot be reached).
    int removeSeg(PmSegment* segment);
    /// Writes the escape from point up to z into words at index: the index after them.
    int setEscape(std::int32_t* words, int index, const double* point, double z);

    // Drawing and picking.

    /// Colour of a move: a colour index, -1 to keep the canvas's colour, -2 not to draw it.
    /// kind -1 rapid line, 0 feed line, 1 arc, 2 spline.
    int convertColor(PmAttr& attr, int code, int colour, int kind);
    int drawData2(TwCanvas* canvas, PmAttr& attr, int full);
    int drawSegment(PmSegment* segment, TwCanvas* canvas, PmAttr& attr, int colour, int markerColour);
    int pickData2(TwCanvas* canvas, int x, int y, PmAttr& attr, PmList* results);
    int pickSegment(PmSegment* segment, TwCanvas* canvas, int x, int y, PmAttr& attr, int colour, double* feed,
                    PmList* results);
    int pickMarker(TwCanvas* canvas, int x, int y, PmList* results);
    /// 1 when (x, y) lies within 5 screen units of the screen segment a-b (2 doubles each).
    int pickCheck(int x, int y, const double* a, const double* b);

    /// Results a pick gathers at most.
    static constexpr int kPickLimit = 20;

protected:
    /// Takes a copy of the other's data, sizes, ranges and flags, then parses the copy.
    void copyParsedFrom(const PmClFile& other);
    /// The spline of a 240 record (n control points after the first, degree k); false for a
    /// record whose counts do not fit its length.
    static bool splineCounts(const std::int32_t* record, int words, int& n, int& k);
    /// Control point i of a valid 240 record.
    static SpCoord3 splinePoint(const std::int32_t* record, int n, int k, int i);
    /// The curve of a valid 240 record.
    static void splineCurve(const std::int32_t* record, int words, int n, int k, SpRBezier& curve);

    double diameter_ = 0.0;
    double radius_ = 0.0;

private:
    struct ParseState;
    int parse(bool rapidInBox);
    void readCutter(const std::int32_t* record, int words);
    /// Applies one record of a per-segment pass; false at the segment's end.
    bool boundRecord(const std::int32_t* record, int words, bool rapidInBox, ParseState& s);
    void resetRanges();
    /// Puts the reader at the segment's data (at the start for none) and gives its start point
    /// and CL code; false for an invisible or unreachable segment.
    bool enterSegment(PmSegment* segment, SpCoord3& cur, int& code);
    /// Every word of [from, to) in the block becomes a filler; the first 630 record with a code
    /// 400-599 found there is returned (0 for none).
    int blankRange(std::int32_t* block, int from, int to);
    /// Writes words at [from, to) of block `blockIdx`, which already holds fillers, splicing them
    /// through a block of their own when they do not fit.
    void writeInto(int blockIdx, int from, int to, const std::vector<std::int32_t>& words);

    PmClInfo info_;
    SpBox boundary_;
    double cutZmin_ = 1000000.0;
    double cutZmax_ = -1000000.0;
    double rMin_ = 100000.0;
    double rMax_ = -1.0;
    PmList* segments_ = nullptr;
    PmList* subBlocks_ = nullptr;
    int moveCount_ = 0;
    std::uint8_t boundaryValid_ = 0;
    std::int8_t clVersion_ = -1;
    std::int8_t zMode_ = -1;
    std::int8_t value410_ = -1;
    std::uint8_t clamped_ = 0;
};
