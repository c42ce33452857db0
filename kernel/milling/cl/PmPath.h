// Pick results of a CL file: the move, arc, spline or segment marker under the cursor, naming
// its record by block and word so the file's editing operations can act on it.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpArcCL.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpRBezier.h"

#include <cstdint>

class PmSegment;
class TwCanvas;

// Base of the pick results: it carries the feed, the record's place, the colour and the CL code,
// while derived classes add geometry and override draw and the end points.
class KQ_EXPORT PmPath : public PmObject {
public:
    // Differs from class to class here, so isA tells which kind of result is held before a cast.
    static constexpr int kTypeId = 71;
    /// Bits of the `draw` flags: set the line style first, set the colour first.
    static constexpr int kDrawColour = 1;
    // The bits combine: 3 sets both, 0 draws with whatever style and colour the canvas already
    // has.
    static constexpr int kDrawStyle = 2;

    PmPath() = default;
    PmPath(double feed, std::int32_t* block, int wordPosition, int colour, int code) :
        feed_(feed), block_(block), wordPosition_(wordPosition), colour_(colour), code_(code)
    {
    }
    // Copies the block pointer, not the words, so both objects name the same record.
    PmPath(const PmPath& other) :
        PmObject(&other), feed_(other.feed_), block_(other.block_), wordPosition_(other.wordPosition_),
        colour_(other.colour_), code_(other.code_)
    {
    }
    PmPath& operator=(const PmPath&) = delete;
    ~PmPath() override = default;

    int isA() const override { return kTypeId; }
    // Overridden in each derived class; without that, a copy made through a PmPath pointer would
    // lose its geometry.
    [[nodiscard]] PmObject* duplicate() const override { return new PmPath(*this); }
    /// Draws the element with the mode passed to the canvas: 1 (0 for the base).
    virtual int draw(TwCanvas* canvas, int mode, int flags);
    // Fills the caller's point and returns that same object, so the call can be used inside an
    // expression.
    virtual SpCoord3& startPoint(SpCoord3& point);
    virtual SpCoord3& endPoint(SpCoord3& point);

    [[nodiscard]] double feed() const { return feed_; }
    [[nodiscard]] std::int32_t* block() const { return block_; }
    [[nodiscard]] int wordPosition() const { return wordPosition_; }
    [[nodiscard]] int colour() const { return colour_; }
    [[nodiscard]] int clCode() const { return code_; }

protected:
    /// The style and colour steps of `draw`.
    void prepare(TwCanvas* canvas, int style, int flags) const;

private:
    double feed_ = 0.0;
    // Not owned and not referenced, so the words must outlive this object's use of them. PmCld2
    // finds a block by comparing this address with its table.
    std::int32_t* block_ = nullptr;
    // Counted in 32-bit words from the start of the block, not in bytes.
    std::int32_t wordPosition_ = 0;
    // Passed to the canvas as a colour index when kDrawColour is set.
    std::int32_t colour_ = 0;
    std::int32_t code_ = 0;
};

// A straight move between two points. Both end points come from the stored line, so a change made
// through line() also affects what is drawn and reported.
class KQ_EXPORT PmPathLine : public PmPath {
public:
    static constexpr int kTypeId = 73;
    PmPathLine(int moveFlag, const SpCoord3& from, const SpCoord3& to, double feed, std::int32_t* block,
               int wordPosition, int colour, int code) :
        PmPath(feed, block, wordPosition, colour, code),
        line_(from, to), moveFlag_(moveFlag)
    {
    }
    int isA() const override { return kTypeId; }
    [[nodiscard]] PmObject* duplicate() const override { return new PmPathLine(*this); }
    int draw(TwCanvas* canvas, int mode, int flags) override;
    SpCoord3& startPoint(SpCoord3& point) override { return point = line_.start(); }
    SpCoord3& endPoint(SpCoord3& point) override { return point = line_.end(); }
    SpLine3& line() { return line_; }
    [[nodiscard]] int moveFlag() const { return moveFlag_; }

private:
    SpLine3 line_;
    // Only zero or non-zero matters for drawing, where it selects the line style.
    std::int32_t moveFlag_ = 1;
};

// An arc move; its end points are asked from the arc at each call and not stored separately.
class KQ_EXPORT PmPathArc : public PmPath {
public:
    static constexpr int kTypeId = 72;
    PmPathArc(const SpArcCL& arc, double feed, std::int32_t* block, int wordPosition, int colour, int code) :
        PmPath(feed, block, wordPosition, colour, code), arc_(arc)
    {
    }
    int isA() const override { return kTypeId; }
    [[nodiscard]] PmObject* duplicate() const override { return new PmPathArc(*this); }
    int draw(TwCanvas* canvas, int mode, int flags) override;
    SpCoord3& startPoint(SpCoord3& point) override { return point = arc_.startP(); }
    SpCoord3& endPoint(SpCoord3& point) override { return point = arc_.endP(); }
    SpArcCL& arc() { return arc_; }

private:
    SpArcCL arc_;
};

// A curve move held as a rational Bezier, whose end points come from the curve itself.
class KQ_EXPORT PmPathNurbs : public PmPath {
public:
    static constexpr int kTypeId = 74;
    PmPathNurbs(const SpRBezier& curve, double feed, std::int32_t* block, int wordPosition, int colour, int code) :
        PmPath(feed, block, wordPosition, colour, code), curve_(curve)
    {
    }
    int isA() const override { return kTypeId; }
    [[nodiscard]] PmObject* duplicate() const override { return new PmPathNurbs(*this); }
    int draw(TwCanvas* canvas, int mode, int flags) override;
    SpCoord3& startPoint(SpCoord3& point) override;
    SpCoord3& endPoint(SpCoord3& point) override;
    SpRBezier& curve() { return curve_; }

private:
    SpRBezier curve_;
};

// Stands for a whole segment instead of one record. Its block() is null and its wordPosition() is
// 0, so code that needs the place must go through segment().
class KQ_EXPORT PmPathMarker : public PmPath {
public:
    static constexpr int kTypeId = 82;
    /// Keeps a reference on the segment.
    explicit PmPathMarker(PmSegment* segment);
    PmPathMarker(const PmPathMarker& other);
    ~PmPathMarker() override;
    int isA() const override { return kTypeId; }
    [[nodiscard]] PmObject* duplicate() const override { return new PmPathMarker(*this); }
    int draw(TwCanvas* canvas, int mode, int flags) override;
    SpCoord3& startPoint(SpCoord3& point) override;
    // A marker is a single point, so both ends are the same; without a segment that is the origin.
    SpCoord3& endPoint(SpCoord3& point) override { return startPoint(point); }
    PmSegment* segment() const { return segment_; }

private:
    // May be null. Otherwise it is referenced for the marker's lifetime; segment() hands it out
    // without adding a reference.
    PmSegment* segment_ = nullptr;
};

/// Two pick results held together, the one earlier in the data first; the second may be absent.
class KQ_EXPORT PmPathArea : public PmObject {
public:
    static constexpr int kTypeId = 81;
    // Takes a reference on each path given; either may be null, and the order of the arguments
    // does not decide which becomes first().
    PmPathArea(PmPath* a, PmPath* b);
    ~PmPathArea() override;
    // A member-wise copy would hold the paths without references, and its destructor would release
    // them once too often. Use duplicate instead.
    PmPathArea(const PmPathArea&) = delete;
    PmPathArea& operator=(const PmPathArea&) = delete;
    int isA() const override { return kTypeId; }
    [[nodiscard]] PmObject* duplicate() const override;
    /// Draws each present path with the same arguments: 1.
    int draw(TwCanvas* canvas, int mode, int flags);
    PmPath* first() const { return first_; }
    PmPath* second() const { return second_; }

private:
    PmPath* first_ = nullptr;
    // Null when only one path was given, so callers must test it before use.
    PmPath* second_ = nullptr;
};
