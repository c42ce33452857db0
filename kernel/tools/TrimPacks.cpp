/*
 * Copying, ownership and small operations for the records that describe intersections, boundary
 * shapes and loops. The intersection and shape records copy their contents, while a loop record
 * shares its shape list and loop by reference count. Every change of those two pointers goes
 * through the setters, which keep the counts balanced.
 */
#include "kernel/tools/TrimPacks.h"

#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"

#include <utility>

IsectPack::IsectPack(const IsectPack& other) : PmObject(&other), isectPoint(other.isectPoint), isectNum(other.isectNum)
{
    setIsectParam(other.isectParam);
    setIsectBezNum(other.isectBezNum);
}

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): copying the values onto themselves is harmless
IsectPack& IsectPack::operator=(const IsectPack& other)
{
    isectPoint = other.isectPoint;
    setIsectParam(other.isectParam);
    setIsectBezNum(other.isectBezNum);
    isectNum = other.isectNum;
    return *this;
}

ShapePack::ShapePack(const ShapePack& other) :
    PmObject(&other), bezier(other.bezier), attr(other.attr), bezNum(other.bezNum), count(other.count), flag(other.flag)
{
    setEndPointNum(other.endPointNum);
}

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): copying the values onto themselves is harmless
ShapePack& ShapePack::operator=(const ShapePack& other)
{
    bezier = other.bezier;
    attr = other.attr;
    bezNum = other.bezNum;
    setEndPointNum(other.endPointNum);
    count = other.count;
    flag = other.flag;
    return *this;
}

void ShapePack::directionInvert()
{
    bezier.reverseDirection();
    // The end numbers follow the curve's direction: 3 and 7 become 7 and 3. Inverting only one of
    // the two would tie the numbers to the wrong ends.
    std::swap(endPointNum[0], endPointNum[1]);
}

LoopPack::LoopPack(const LoopPack& other) :
    PmObject(&other), count(other.count), direc(other.direc), innerFlag(other.innerFlag)
{
    // The setters release whatever the members held, so both pointers must already be null here.
    // The copy then refers to the same list, not to a duplicate.
    setShapeList(other.shapeList);
    setLoop(other.loop);
}

LoopPack& LoopPack::operator=(const LoopPack& other)
{
    if (this == &other)
        return *this;
    setShapeList(other.shapeList);
    setLoop(other.loop);
    count = other.count;
    direc = other.direc;
    innerFlag = other.innerFlag;
    return *this;
}

LoopPack::~LoopPack()
{
    if (shapeList != nullptr)
        shapeList->unref();
    if (loop != nullptr)
        loop->unref();
}

void LoopPack::setShapeList(PmList* list)
{
    // Referenced before the old one goes, so setting the list already held keeps it.
    if (list != nullptr)
        list->ref();
    if (shapeList != nullptr)
        shapeList->unref();
    shapeList = list;
}

void LoopPack::setLoop(PmLoop* l)
{
    if (l != nullptr)
        l->ref();
    if (loop != nullptr)
        loop->unref();
    loop = l;
}

int LoopPack::isClose()
{
    // The walk moves the list's own position, which copies of this loop share. Closed means that
    // some shape carries the seam flag; end points are not compared.
    if (shapeList == nullptr || shapeList->top() == 0)
        return 0;
    do {
        auto* shape = static_cast<ShapePack*>(shapeList->item());
        if (shape != nullptr && (shape->getAttr() & ShapePack::kAttrSeam) != 0)
            return 1;
    } while (shapeList->next() != 0);
    return 0;
}
