// The working records of the trimmed-surface tool: a crossing of two trimming shapes, a
// trimming shape in the surface's parameter plane, and a closed loop assembled from shapes.
// Points are (u, w, 0). The records live in the tool's lists for one run and are never saved.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

class PmList;
class PmLoop;

/// One crossing of two shapes: the point, the parameter on each and their numbers.
class KQ_EXPORT IsectPack : public PmObject {
public:
    /// Point (0, 0, 0), parameters 0, shape numbers -1, crossing number -1 (none).
    IsectPack() = default;
    IsectPack(const SpCoord3& point, int number) : isectPoint(point), isectNum(number) { }
    explicit IsectPack(const IsectPack* other) : IsectPack(*other) { }
    /// Copies every field; the copy has its own count of 0.
    IsectPack(const IsectPack& other);
    IsectPack& operator=(const IsectPack& other);

    [[nodiscard]] PmObject* duplicate() const override { return new IsectPack(this); }

    void setIsectPoint(const SpCoord3& p) { isectPoint = p; }
    SpCoord3& getIsectPoint() { return isectPoint; }
    void setIsectParam(const double* params)
    {
        isectParam[0] = params[0];
        isectParam[1] = params[1];
    }
    double* getIsectParam() { return isectParam; }
    void setIsectBezNum(const int* numbers)
    {
        isectBezNum[0] = numbers[0];
        isectBezNum[1] = numbers[1];
    }
    int* getIsectBezNum() { return isectBezNum; }
    void setIsectNum(int n) { isectNum = n; }
    [[nodiscard]] int getIsectNum() const { return isectNum; }

protected:
    ~IsectPack() override = default;

private:
    SpCoord3 isectPoint;
    double isectParam[2] = {0.0, 0.0};
    int isectBezNum[2] = {-1, -1};
    int isectNum = -1;
};

/// One trimming shape: its curve, its number, the crossings at its ends and the tool's bits.
class KQ_EXPORT ShapePack : public PmObject {
public:
    // Origin and geometry bits (`attr`).
    static constexpr int kAttrBaseTrim = 0x01; ///< trimming curve of a trimmed base surface
    static constexpr int kAttrUser = 0x02;     ///< user boundary curve
    static constexpr int kAttrBaseEdge = 0x04; ///< edge of an untrimmed base surface
    static constexpr int kAttrClosed = 0x08;   ///< start point equals end point
    static constexpr int kAttrSeam = 0x10;     ///< lies on the seam of a closed surface
    static constexpr int kAttrNavel = 0x20;    ///< starts at a corner of a collapsed edge

    /// Empty curve, number -1, free ends, count, bits and flag 0.
    ShapePack() = default;
    ShapePack(const SpBezier& curve, int number, int attributes) : bezier(curve), attr(attributes), bezNum(number) { }
    explicit ShapePack(const ShapePack* other) : ShapePack(*other) { }
    ShapePack(const ShapePack& other);
    ShapePack& operator=(const ShapePack& other);

    [[nodiscard]] PmObject* duplicate() const override { return new ShapePack(this); }

    SpBezier& getBezier() { return bezier; }
    void setBezier(const SpBezier& curve) { bezier = curve; }
    void setAttr(int a) { attr = a; }
    [[nodiscard]] int getAttr() const { return attr; }
    void setBezNum(int n) { bezNum = n; }
    [[nodiscard]] int getBezNum() const { return bezNum; }
    void setEndPointNum(const int* numbers)
    {
        endPointNum[0] = numbers[0];
        endPointNum[1] = numbers[1];
    }
    /// The crossing numbers at start and end; callers write through it.
    int* getEndPointNum() { return endPointNum; }
    void setCount(int c) { count = c; }
    [[nodiscard]] int getCount() const { return count; }
    void setFlag(int f) { flag = f; }
    [[nodiscard]] int getFlag() const { return flag; }

    /// Reverses the curve and swaps the end crossings; the flag is the caller's business.
    void directionInvert();

protected:
    ~ShapePack() override = default;

private:
    SpBezier bezier;
    int attr = 0;
    int bezNum = -1;
    int endPointNum[2] = {-1, -1};
    int count = 0;
    int flag = 0;
};

/// One closed loop: its shapes and the loop built from them, each held by one reference.
class KQ_EXPORT LoopPack : public PmObject {
public:
    /// No shapes, no loop, free (count 0), direction unset (-1), not inner.
    LoopPack() = default;
    explicit LoopPack(const LoopPack* other) : LoopPack(*other) { }
    /// Shares the other's shape list and loop, each with a reference of its own.
    LoopPack(const LoopPack& other);
    LoopPack& operator=(const LoopPack& other);

    /// Holds the list (one reference); a list held before is released.
    void setShapeList(PmList* list);
    [[nodiscard]] PmList* getShapeList() const { return shapeList; }
    /// Holds the loop (one reference); a loop held before is released.
    void setLoop(PmLoop* l);
    [[nodiscard]] PmLoop* getLoop() const { return loop; }

    void countUp() { ++count; }
    /// 1 while no face has taken the loop.
    [[nodiscard]] int isOk() const { return count == 0 ? 1 : 0; }
    void setDirec(int d) { direc = d; }
    /// 1 for a counter-clockwise loop.
    [[nodiscard]] int isOuter() const { return direc == 0 ? 1 : 0; }
    void setInnerFlag() { innerFlag = 1; }
    void clearInnerFlag() { innerFlag = 0; }
    [[nodiscard]] int getInnerFlag() const { return innerFlag; }
    /// 1 when a shape of the loop lies on a seam; moves the list's cursor.
    int isClose();

protected:
    ~LoopPack() override;

private:
    PmList* shapeList = nullptr;
    PmLoop* loop = nullptr;
    int count = 0;
    int direc = -1;
    int innerFlag = 0;
};
