// The base of the tools that work on a pair of geometry entities: it holds the two entities
// and picks one of 100 handlers by their kinds (point, line, arc, circle, ellipse, elliptic
// arc, Bezier curve, polyline, plane, surface). A subclass overrides the handlers it supports;
// the others do nothing. Also the small holders of an entity with a number or a point.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpCoord3.h"

// Dispatches a pair of geometry entities to one virtual handler through a ten by ten table of
// member function pointers. A subclass stores the pair, overrides the handlers it can compute and
// calls the dispatcher from its own constructor; the dispatcher looks at both kinds and runs the
// chosen entry. Handlers take no arguments and return nothing, so they read the two held entities
// and leave their results in the subclass. The two small record classes also keep an entity alive
// by a counted reference, but they refuse plain copying and offer a duplicate instead.
class PmGeom;

/// The handlers in the order of the virtual table: ten groups by first kind (point, line,
/// circle, arc, ellipse, elliptic arc, Bezier, polyline, plane, surface), each by second kind
/// in the order of the kind index.
#define GT_GEOM2_HANDLERS(X)                                                                                           \
    X(pointAndPoint)                                                                                                   \
    X(pointAndLine)                                                                                                    \
    X(pointAndArc)                                                                                                     \
    X(pointAndCircle)                                                                                                  \
    X(pointAndEllipse)                                                                                                 \
    X(pointAndEllipticalArc)                                                                                           \
    X(pointAndBezier)                                                                                                  \
    X(pointAndPolyline)                                                                                                \
    X(pointAndPlane)                                                                                                   \
    X(pointAndSurface)                                                                                                 \
    X(lineAndPoint)                                                                                                    \
    X(lineAndLine)                                                                                                     \
    X(lineAndArc)                                                                                                      \
    X(lineAndCircle)                                                                                                   \
    X(lineAndEllipse)                                                                                                  \
    X(lineAndEllipticalArc)                                                                                            \
    X(lineAndBezier)                                                                                                   \
    X(lineAndPolyline)                                                                                                 \
    X(lineAndPlane)                                                                                                    \
    X(lineAndSurface)                                                                                                  \
    X(circleAndPoint)                                                                                                  \
    X(circleAndLine)                                                                                                   \
    X(circleAndArc)                                                                                                    \
    X(circleAndCircle)                                                                                                 \
    X(circleAndEllipse)                                                                                                \
    X(circleAndEllipticalArc)                                                                                          \
    X(circleAndBezier)                                                                                                 \
    X(circleAndPolyline)                                                                                               \
    X(circleAndPlane)                                                                                                  \
    X(circleAndSurface)                                                                                                \
    X(arcAndPoint)                                                                                                     \
    X(arcAndLine)                                                                                                      \
    X(arcAndArc)                                                                                                       \
    X(arcAndCircle)                                                                                                    \
    X(arcAndEllipse)                                                                                                   \
    X(arcAndEllipticalArc)                                                                                             \
    X(arcAndBezier)                                                                                                    \
    X(arcAndPolyline)                                                                                                  \
    X(arcAndPlane)                                                                                                     \
    X(arcAndSurface)                                                                                                   \
    X(ellipseAndPoint)                                                                                                 \
    X(ellipseAndLine)                                                                                                  \
    X(ellipseAndArc)                                                                                                   \
    X(ellipseAndCircle)                                                                                                \
    X(ellipseAndEllipse)                                                                                               \
    X(ellipseAndEllipticalArc)                                                                                         \
    X(ellipseAndBezier)                                                                                                \
    X(ellipseAndPolyline)                                                                                              \
    X(ellipseAndPlane)                                                                                                 \
    X(ellipseAndSurface)                                                                                               \
    X(ellipticalArcAndPoint)                                                                                           \
    X(ellipticalArcAndLine)                                                                                            \
    X(ellipticalArcAndArc)                                                                                             \
    X(ellipticalArcAndCircle)                                                                                          \
    X(ellipticalArcAndEllipse)                                                                                         \
    X(ellipticalArcAndEllipticalArc)                                                                                   \
    X(ellipticalArcAndBezier)                                                                                          \
    X(ellipticalArcAndPolyline)                                                                                        \
    X(ellipticalArcAndPlane)                                                                                           \
    X(ellipticalArcAndSurface)                                                                                         \
    X(bezierAndPoint)                                                                                                  \
    X(bezierAndLine)                                                                                                   \
    X(bezierAndArc)                                                                                                    \
    X(bezierAndCircle)                                                                                                 \
    X(bezierAndEllipse)                                                                                                \
    X(bezierAndEllipticalArc)                                                                                          \
    X(bezierAndBezier)                                                                                                 \
    X(bezierAndPolyline)                                                                                               \
    X(bezierAndPlane)                                                                                                  \
    X(bezierAndSurface)                                                                                                \
    X(polylineAndPoint)                                                                                                \
    X(polylineAndLine)                                                                                                 \
    X(polylineAndArc)                                                                                                  \
    X(polylineAndCircle)                                                                                               \
    X(polylineAndEllipse)                                                                                              \
    X(polylineAndEllipticalArc)                                                                                        \
    X(polylineAndBezier)                                                                                               \
    X(polylineAndPolyline)                                                                                             \
    X(polylineAndPlane)                                                                                                \
    X(polylineAndSurface)                                                                                              \
    X(planeAndPoint)                                                                                                   \
    X(planeAndLine)                                                                                                    \
    X(planeAndArc)                                                                                                     \
    X(planeAndCircle)                                                                                                  \
    X(planeAndEllipse)                                                                                                 \
    X(planeAndEllipticalArc)                                                                                           \
    X(planeAndBezier)                                                                                                  \
    X(planeAndPolyline)                                                                                                \
    X(planeAndPlane)                                                                                                   \
    X(planeAndSurface)                                                                                                 \
    X(surfaceAndPoint)                                                                                                 \
    X(surfaceAndLine)                                                                                                  \
    X(surfaceAndArc)                                                                                                   \
    X(surfaceAndCircle)                                                                                                \
    X(surfaceAndEllipse)                                                                                               \
    X(surfaceAndEllipticalArc)                                                                                         \
    X(surfaceAndBezier)                                                                                                \
    X(surfaceAndPolyline)                                                                                              \
    X(surfaceAndPlane)                                                                                                 \
    X(surfaceAndSurface)
// The handlers are private virtual functions: a subclass can override them, but it cannot call the
// base versions by name. The pair itself is private too, so subclasses read it through first() and
// second() and change it through the setters, which keep the reference counts right. Assigning the
// pointers in any other way would unbalance those counts.
class KQ_EXPORT GtGeom2 : public GtTools {
public:
    /// Copies the tool part, both entities (a reference taken on each) and the table.
    GtGeom2(const GtGeom2& other);
    // Covers the base part only. A subclass with results of its own has to call this and then copy
    // them, as GtIntersect does; otherwise the entities would belong to one calculation and the
    // results to another.
    GtGeom2& operator=(const GtGeom2& other);

    /// Tools of this family compute in their constructors: -1, nothing done.
    int doit() override { return -1; }

protected:
    // Leaves both entities null, for a subclass that supplies them later through the setters.
    // Nothing is computed at that point, so such a subclass has to start the dispatch itself once
    // the pair is in place, as GtIntersect does for an entity and a bare point.
    GtGeom2();
    // Takes the pair but cannot compute for a subclass: while a base constructor runs, virtual
    // calls resolve to the base's own empty handlers. The body of the derived constructor is the
    // first place where its overrides are active, so the dispatch call belongs there.
    GtGeom2(PmGeom* g1, PmGeom* g2);
    // Protected, so outside code can neither delete an object through this type nor create one as
    // a local variable. The end of a tool comes through its reference count.
    ~GtGeom2() override;

    // The pointer is borrowed: no reference is taken for the caller, who needs one of its own to
    // keep the entity beyond the life of the tool. It is null while the side is unset, so a null
    // test belongs before the dispatch; the handlers of GtIntersect use the pointers without
    // testing them again.
    [[nodiscard]] PmGeom* first() const { return firstGeom; }
    // Order matters to users of the pair: GtIntersect keeps separate parameters and nearest points
    // for the first and the second entity, so exchanging the two sides exchanges those results as
    // well.
    [[nodiscard]] PmGeom* second() const { return secondGeom; }
    /// Holds g as the first (second) entity: a reference taken, the previous one released.
    void setFirst(PmGeom* g);
    // A freshly created entity may be passed in directly, as GtIntersect does with a new PmPoint.
    // The reference taken here is then the one that keeps it alive for the life of the tool.
    void setSecond(PmGeom* g);
    // Tests an index against the ten rows or columns of the table and answers 1 or 0. For example
    // 0 and 9 give 1, while 10 gives 0, and so does -1, the kind GtIntersect records for a null
    // entity. Reading the table with an index that fails this test would run past its bounds.
    static int isLegalRange(int i) { return i >= 0 && i <= 9 ? 1 : 0; }

    /// Runs the handler of the pair's kinds; nothing when a kind lies outside the table.
    void toolsDoCalcrate() override;

private:
    using Handler = void (GtGeom2::*)();

    // Private and without arguments: a subclass changes what a pair does by overriding the
    // handler, not by altering the table.
    void setupProc();

// Gives each listed name an empty virtual body. A subclass therefore overrides just the pairs it
// supports, and every other entry can still be called without effect. The macro is undefined right
// after its use so that it does not leak into the files that include this header.
#define GT_GEOM2_DECLARE(name)                                                                                         \
    virtual void name() { }
    // Expands to the hundred virtual functions in list order. That order fixes the binary layout
    // of an exported class, so inserting or moving a name requires a rebuild of everything that
    // derives from it. The list position is not ten times the first kind plus the second: the
    // circle group precedes the arc group, while arc precedes circle inside each group. Counting
    // from 0, arcAndPoint stands at 30 although arc is third among the second kinds.
    GT_GEOM2_HANDLERS(GT_GEOM2_DECLARE)
#undef GT_GEOM2_DECLARE

    PmGeom* firstGeom = nullptr;
    // Null until set. Both pointers stand for a counted reference, so code that replaces one has
    // to release the old entity and take a reference on the new one.
    PmGeom* secondGeom = nullptr;
    // The entries point to members of this base class, yet a call through a pointer to a virtual
    // member still selects the override of the object's real type. One filling therefore serves
    // all subclasses. The entries start as null and must be set before use, because calling
    // through a null member pointer is undefined.
    Handler table[10][10] = {};
};

/// An entity (one reference held) with a number.
class KQ_EXPORT GtGeomEno : public PmObject {
public:
    // An empty record: the number is 0 and the entity null, so getGeom() returns null until an
    // entity is set.
    GtGeomEno() = default;
    GtGeomEno(PmGeom* geom, int number);
    // A member by member copy would give two records the same pointer with only one reference
    // behind it, and both would release it. Copying is therefore disabled and duplicate() takes
    // its place.
    GtGeomEno(const GtGeomEno&) = delete;
    GtGeomEno& operator=(const GtGeomEno&) = delete;

    /// A new record with a duplicate of the entity and the same number.
    [[nodiscard]] PmObject* duplicate() const override;
    void setGeom(PmGeom* geom);
    // Borrowed, with no reference added for the caller. The pointer can become invalid once the
    // record lets go of the entity.
    [[nodiscard]] PmGeom* getGeom() const { return entity; }
    void setNumber(int n) { number = n; }
    [[nodiscard]] int getNumber() const { return number; }

protected:
    // Protected so that a record ends through its reference count and not by a direct delete from
    // outside.
    ~GtGeomEno() override;

private:
    int number = 0;
    // The one reference behind this pointer belongs to the record, so every change of the pointer
    // has to be matched by a change of the count.
    PmGeom* entity = nullptr;
};

/// An entity (one reference held) with a pick point.
class KQ_EXPORT GtGeomHolder : public PmObject {
public:
    // The entity starts as null, and the point has whatever value its own default constructor
    // gives it.
    GtGeomHolder() = default;
    GtGeomHolder(PmGeom* geom, const SpCoord3& point);
    // Disabled for the same reason as in the record with a number: two holders would release one
    // reference.
    GtGeomHolder(const GtGeomHolder&) = delete;
    GtGeomHolder& operator=(const GtGeomHolder&) = delete;

    /// A new record with a duplicate of the entity and the same point.
    [[nodiscard]] PmObject* duplicate() const override;
    void setGeom(PmGeom* geom);
    // May be null, and adds no reference for the caller.
    [[nodiscard]] PmGeom* getGeom() const { return entity; }
    // Changes the point alone. Nothing here checks that it lies on the entity or moves it there.
    void setPoint(const SpCoord3& p) { point = p; }

protected:
    ~GtGeomHolder() override;

private:
    SpCoord3 point;
    PmGeom* entity = nullptr;
};
