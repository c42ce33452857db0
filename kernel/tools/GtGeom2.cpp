// The pair tools' dispatch table and the entity holders.
#include "kernel/tools/GtGeom2.h"

#include "kernel/model/PmGeom.h"

namespace {

// Row = kind of the first entity, column = kind of the second.
#define GT_GEOM2_TABLE(X)                                                                                              \
    X(0, 0, pointAndPoint)                                                                                             \
    X(0, 1, pointAndLine)                                                                                              \
    X(0, 2, pointAndArc)                                                                                               \
    X(0, 3, pointAndCircle)                                                                                            \
    X(0, 4, pointAndEllipse)                                                                                           \
    X(0, 5, pointAndEllipticalArc)                                                                                     \
    X(0, 6, pointAndBezier)                                                                                            \
    X(0, 7, pointAndPolyline)                                                                                          \
    X(0, 8, pointAndPlane)                                                                                             \
    X(0, 9, pointAndSurface)                                                                                           \
    X(1, 0, lineAndPoint)                                                                                              \
    X(1, 1, lineAndLine)                                                                                               \
    X(1, 2, lineAndArc)                                                                                                \
    X(1, 3, lineAndCircle)                                                                                             \
    X(1, 4, lineAndEllipse)                                                                                            \
    X(1, 5, lineAndEllipticalArc)                                                                                      \
    X(1, 6, lineAndBezier)                                                                                             \
    X(1, 7, lineAndPolyline)                                                                                           \
    X(1, 8, lineAndPlane)                                                                                              \
    X(1, 9, lineAndSurface)                                                                                            \
    X(2, 0, arcAndPoint)                                                                                               \
    X(2, 1, arcAndLine)                                                                                                \
    X(2, 2, arcAndArc)                                                                                                 \
    X(2, 3, arcAndCircle)                                                                                              \
    X(2, 4, arcAndEllipse)                                                                                             \
    X(2, 5, arcAndEllipticalArc)                                                                                       \
    X(2, 6, arcAndBezier)                                                                                              \
    X(2, 7, arcAndPolyline)                                                                                            \
    X(2, 8, arcAndPlane)                                                                                               \
    X(2, 9, arcAndSurface)                                                                                             \
    X(3, 0, circleAndPoint)                                                                                            \
    X(3, 1, circleAndLine)                                                                                             \
    X(3, 2, circleAndArc)                                                                                              \
    X(3, 3, circleAndCircle)                                                                                           \
    X(3, 4, circleAndEllipse)                                                                                          \
    X(3, 5, circleAndEllipticalArc)                                                                                    \
    X(3, 6, circleAndBezier)                                                                                           \
    X(3, 7, circleAndPolyline)                                                                                         \
    X(3, 8, circleAndPlane)                                                                                            \
    X(3, 9, circleAndSurface)                                                                                          \
    X(4, 0, ellipseAndPoint)                                                                                           \
    X(4, 1, ellipseAndLine)                                                                                            \
    X(4, 2, ellipseAndArc)                                                                                             \
    X(4, 3, ellipseAndCircle)                                                                                          \
    X(4, 4, ellipseAndEllipse)                                                                                         \
    X(4, 5, ellipseAndEllipticalArc)                                                                                   \
    X(4, 6, ellipseAndBezier)                                                                                          \
    X(4, 7, ellipseAndPolyline)                                                                                        \
    X(4, 8, ellipseAndPlane)                                                                                           \
    X(4, 9, ellipseAndSurface)                                                                                         \
    X(5, 0, ellipticalArcAndPoint)                                                                                     \
    X(5, 1, ellipticalArcAndLine)                                                                                      \
    X(5, 2, ellipticalArcAndArc)                                                                                       \
    X(5, 3, ellipticalArcAndCircle)                                                                                    \
    X(5, 4, ellipticalArcAndEllipse)                                                                                   \
    X(5, 5, ellipticalArcAndEllipticalArc)                                                                             \
    X(5, 6, ellipticalArcAndBezier)                                                                                    \
    X(5, 7, ellipticalArcAndPolyline)                                                                                  \
    X(5, 8, ellipticalArcAndPlane)                                                                                     \
    X(5, 9, ellipticalArcAndSurface)                                                                                   \
    X(6, 0, bezierAndPoint)                                                                                            \
    X(6, 1, bezierAndLine)                                                                                             \
    X(6, 2, bezierAndArc)                                                                                              \
    X(6, 3, bezierAndCircle)                                                                                           \
    X(6, 4, bezierAndEllipse)                                                                                          \
    X(6, 5, bezierAndEllipticalArc)                                                                                    \
    X(6, 6, bezierAndBezier)                                                                                           \
    X(6, 7, bezierAndPolyline)                                                                                         \
    X(6, 8, bezierAndPlane)                                                                                            \
    X(6, 9, bezierAndSurface)                                                                                          \
    X(7, 0, polylineAndPoint)                                                                                          \
    X(7, 1, polylineAndLine)                                                                                           \
    X(7, 2, polylineAndArc)                                                                                            \
    X(7, 3, polylineAndCircle)                                                                                         \
    X(7, 4, polylineAndEllipse)                                                                                        \
    X(7, 5, polylineAndEllipticalArc)                                                                                  \
    X(7, 6, polylineAndBezier)                                                                                         \
    X(7, 7, polylineAndPolyline)                                                                                       \
    X(7, 8, polylineAndPlane)                                                                                          \
    X(7, 9, polylineAndSurface)                                                                                        \
    X(8, 0, planeAndPoint)                                                                                             \
    X(8, 1, planeAndLine)                                                                                              \
    X(8, 2, planeAndArc)                                                                                               \
    X(8, 3, planeAndCircle)                                                                                            \
    X(8, 4, planeAndEllipse)                                                                                           \
    X(8, 5, planeAndEllipticalArc)                                                                                     \
    X(8, 6, planeAndBezier)                                                                                            \
    X(8, 7, planeAndPolyline)                                                                                          \
    X(8, 8, planeAndPlane)                                                                                             \
    X(8, 9, planeAndSurface)                                                                                           \
    X(9, 0, surfaceAndPoint)                                                                                           \
    X(9, 1, surfaceAndLine)                                                                                            \
    X(9, 2, surfaceAndArc)                                                                                             \
    X(9, 3, surfaceAndCircle)                                                                                          \
    X(9, 4, surfaceAndEllipse)                                                                                         \
    X(9, 5, surfaceAndEllipticalArc)                                                                                   \
    X(9, 6, surfaceAndBezier)                                                                                          \
    X(9, 7, surfaceAndPolyline)                                                                                        \
    X(9, 8, surfaceAndPlane)                                                                                           \
    X(9, 9, surfaceAndSurface)

// Takes a reference on the new entity and drops the one on the old (either may be null).
void hold(PmGeom*& slot, PmGeom* geom)
{
    // The new reference is taken before the old one is dropped. If slot and geom are the same
    // entity held only here, its count goes 1, 2, 1; the other order would pass through 0 and
    // could destroy the entity about to be stored.
    if (geom != nullptr)
        geom->ref();
    // The slot is read before it is written, so it must already be null or a held entity at the
    // first call, even when that call comes from a constructor.
    if (slot != nullptr)
        slot->unref();
    slot = geom;
}

// Null stays null, so holders without an entity can be duplicated too. The cast is unchecked and
// relies on an entity's duplicate being a PmGeom again.
PmGeom* duplicateOf(PmGeom* geom)
{
    return geom != nullptr ? static_cast<PmGeom*>(geom->duplicate()) : nullptr;
}

} // namespace

// Fills the dispatch table only. Until both entities are set, toolsDoCalcrate returns without
// doing anything.
GtGeom2::GtGeom2()
{
    setupProc();
}

// Either entity may be null. The tool takes its own reference on each one it gets, so the caller's
// references stay the caller's to release.
GtGeom2::GtGeom2(PmGeom* g1, PmGeom* g2)
{
    setupProc();
    setFirst(g1);
    setSecond(g2);
}

// The copy shares the entities with the original instead of duplicating them, so a change made to
// an entity through one tool is seen through the other.
GtGeom2::GtGeom2(const GtGeom2& other) : GtTools(other)
{
    // Going through the setter gives the copy its own reference. With a bare pointer copy, two
    // destructors would release a single reference.
    setFirst(other.firstGeom);
    setSecond(other.secondGeom);
    // The cells are copied, not set up afresh, so the new object dispatches exactly as the
    // original does at this moment. The bound of 10 has to match the rows and columns of
    // GT_GEOM2_TABLE.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            table[i][j] = other.table[i][j];
}

// Like the copy constructor this shares the entities, but here the target may already hold others,
// which the setters release as they are replaced.
GtGeom2& GtGeom2::operator=(const GtGeom2& other)
{
    // Assigning an object to itself would change nothing, so the base assignment and the hundred
    // cell copies are skipped.
    if (this == &other)
        return *this;
    GtTools::operator=(other);
    setFirst(other.firstGeom);
    setSecond(other.secondGeom);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            table[i][j] = other.table[i][j];
    return *this;
}

// Setting null releases the references through the same path that took them. An entity also held
// elsewhere lives on.
GtGeom2::~GtGeom2()
{
    setFirst(nullptr);
    setSecond(nullptr);
}

// Replaces the first entity, whose kind selects the table row. Null clears it, and setting the
// entity already held leaves its count as it was.
void GtGeom2::setFirst(PmGeom* g)
{
    hold(firstGeom, g);
}

// Same ownership as setFirst, for the entity whose kind selects the table column.
void GtGeom2::setSecond(PmGeom* g)
{
    hold(secondGeom, g);
}

// Sets all hundred cells from the list above, so no cell is left without a function. Every
// constructor must either call this or copy a filled table, since toolsDoCalcrate calls through a
// cell without testing it for null.
void GtGeom2::setupProc()
{
// Turns each row of the list into one assignment: X(1, 2, lineAndArc) becomes table[1][2] =
// &GtGeom2::lineAndArc. The numbers must agree with what geomTypeToIndex returns for each kind. A
// further kind needs a new row and column in the list, a larger table and larger bounds in both
// copy loops.
#define GT_GEOM2_CELL(i, j, name) table[i][j] = &GtGeom2::name;
    GT_GEOM2_TABLE(GT_GEOM2_CELL)
#undef GT_GEOM2_CELL
}

// Picks the pair function by the kinds of the two entities and runs it on this object. The order
// counts: a line first and an arc second give table[1][2], lineAndArc, while the reverse gives
// table[2][1], arcAndLine.
void GtGeom2::toolsDoCalcrate()
{
    // A pair tool with only one entity has nothing to compute. The return is silent, so a caller
    // cannot tell from this method that no function ran.
    if (firstGeom == nullptr || secondGeom == nullptr)
        return;
    const int i = geomTypeToIndex(firstGeom);
    // The index is tested before it is used as a subscript. An entity of a kind that has no row
    // ends the call here, since reading outside the table would yield a wild function pointer.
    if (isLegalRange(i) == 0)
        return;
    // The second index is worked out only once the first is known to be usable, and it goes
    // through the same test because it is a subscript as well.
    const int j = geomTypeToIndex(secondGeom);
    if (isLegalRange(j) == 0)
        return;
    (this->*table[i][j])();
}

// Ties an entity to a number. The number is stored as given, with no check of its range, and the
// entity may be null.
GtGeomEno::GtGeomEno(PmGeom* geom, int n) : number(n)
{
    setGeom(geom);
}

// Drops only this holder's reference; whether the entity then goes away depends on its other
// holders.
GtGeomEno::~GtGeomEno()
{
    setGeom(nullptr);
}

// Swaps the entity and leaves the number alone, so a caller replacing one may have to bring the
// other up to date.
void GtGeomEno::setGeom(PmGeom* geom)
{
    hold(entity, geom);
}

// A deep copy, unlike copying a GtGeom2: the new holder gets a duplicate of the entity, so later
// changes to one do not reach the other. The number is carried over, and the new object is handed
// to the caller.
PmObject* GtGeomEno::duplicate() const
{
    return new GtGeomEno(duplicateOf(entity), number);
}

// Ties an entity to a point. The point is kept by this object apart from the entity, so altering
// or replacing the entity does not move it.
GtGeomHolder::GtGeomHolder(PmGeom* geom, const SpCoord3& p) : point(p)
{
    setGeom(geom);
}

// Clearing through the setter balances the reference taken in the constructor or by a later
// setGeom.
GtGeomHolder::~GtGeomHolder()
{
    setGeom(nullptr);
}

// The stored point is left as it is, even when the new entity is null or lies elsewhere.
void GtGeomHolder::setGeom(PmGeom* geom)
{
    hold(entity, geom);
}

// The entity is duplicated before the new holder is built, and the holder's constructor then takes
// its reference on that duplicate. The original's entity and its reference count are not altered
// by this class.
PmObject* GtGeomHolder::duplicate() const
{
    return new GtGeomHolder(duplicateOf(entity), point);
}
