// A composite curve: a chain of curve members that follow each other end to start from the
// contour's start point, with its end point, loop flag and sense, and the direction arrow it
// displays. The base of machining contours and sections. Also builds rectangular contours and
// rectangular spirals from two corners.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmComposit.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"
#include <cstddef>

#include <cstdint>

inline constexpr int kPmCompCurveId = 1170;

class KQ_EXPORT PmCompCurve : public PmComposit {
public:
    /// Bytes of the stream record.
    static constexpr int kRecordBytes = 400;
    static constexpr double kDefaultArrowLength = 10.0;
    static constexpr double kDefaultArrowAngle = 0.3;

    PmCompCurve() = default;
    /// From a stream record: loop flag and sense, start and end point; the members follow.
    explicit PmCompCurve(const std::uint8_t* record);
    static PmObject* newObject() { return new PmCompCurve(); }

    int isA() const override { return kPmCompCurveId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    int isClose() override { return loop; }
    /// Reversed order, each member reversed, ends swapped; the arrow along the new last member.
    void reverseGeom() override;
    /// Members, ends and arrow; a mirror (kind 3) re-orients the chain.
    void transform(SpMat44* matrix, int kind) override;
    int geomType() override { return 301; }
    int geomDataSize() override { return kRecordBytes; }
    int geomData(void* destination) override;
    PmList* makeDrawGeomList() override { return nullptr; }

    /// Reverses the chain and re-orients it from the swapped start point.
    virtual void geomListReverce();
    /// Rotates a closed chain by one member (forward: the last comes first): 1, or 0 when
    /// nothing applies.
    virtual int geomListForwordBack(int forward);
    /// Reverses every member whose start is not where the previous one ended; sense to 0.
    virtual void atomListNormalize();

    virtual void contourStartPoint(const SpCoord3& p) { start = p; }
    virtual SpCoord3& contourStartPoint() { return start; }
    virtual void contourEndPoint(const SpCoord3& p) { end = p; }
    virtual SpCoord3& contourEndPoint() { return end; }
    virtual void arrowDirection(const SpCoord3& v) { arrow = v; }
    virtual SpCoord3& arrowDirection() { return arrow; }
    virtual void arrowLength(double v) { arrowLen = v; }
    virtual double arrowLength() { return arrowLen; }
    virtual void arrowAngle(double v) { arrowAng = v; }
    virtual double arrowAngle() { return arrowAng; }
    virtual void loopFlag(int v) { loop = static_cast<std::uint8_t>(v); }
    /// A flag other than 0 or 1 is repaired to 0 (open) with a message.
    virtual int loopFlag();
    virtual void loopDirection(int v) { sense = static_cast<std::uint8_t>(v); }
    virtual int loopDirection() { return sense; }
    virtual void loopDirectionReverce() { sense = sense == 0 ? 1 : 0; }

    // Hooks of the hole, start and end marks of machining contours: nothing here.
    virtual void setHole(const SpCoord3& /*p*/) { }
    virtual void setStart(const SpCoord3& /*p*/) { }
    virtual void setEnd(const SpCoord3& /*p*/) { }
    virtual int infoHole(SpCoord3& /*p*/) { return 0; }
    virtual int infoStart(SpCoord3& /*p*/) { return 0; }
    virtual int infoEnd(SpCoord3& /*p*/) { return 0; }
    virtual void print();

    /// Moves the start of a closed contour to its second member: 0, -1 open, -2 fewer than
    /// two members.
    int ShiftStart();

    /// The members of a rectangle with corner arcs of the radius (lines only for radius 0),
    /// at corner1's height; empty when the radius does not fit. No reference taken.
    static PmList* createRectList(const SpCoord3& corner1, const SpCoord3& corner2, double radius);
    /// The members of a rectangular spiral running inward by the pitch from lower-left
    /// corner1; empty for a flat rectangle or a pitch that is not positive.
    static PmList* createRectWpList(const SpCoord3& corner1, const SpCoord3& corner2, double pitch);

protected:
    /// Members duplicated, every field copied.
    explicit PmCompCurve(const PmCompCurve* other);
    ~PmCompCurve() override = default;
    /// Adds each member's drawing geometry to a display composite.
    void addMemberDrawings(PmComposit* display);
    /// The stream record's common part: member count, flags, ends and the unit matrix.
    void fillRecord(std::uint8_t* record);
    static void putCoordAt(std::uint8_t* record, std::size_t at, const SpCoord3& p);
    static void putMatrixAt(std::uint8_t* record, std::size_t at, const SpMat44& m);
    static SpCoord3 coordAt(const std::uint8_t* record, std::size_t at);
    static SpMat44 matrixAt(const std::uint8_t* record, std::size_t at);

    SpCoord3 start;
    SpCoord3 end;
    SpCoord3 arrow;
    double arrowLen = kDefaultArrowLength;
    double arrowAng = kDefaultArrowAngle;
    std::uint8_t loop = 0;
    std::uint8_t sense = 0;
    std::uint8_t reserved[2] = {};
};
