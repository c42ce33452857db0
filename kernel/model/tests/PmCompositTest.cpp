// Composite geometry: members and boxes, the member-wise answers (fence, pick, length,
// reversal, surfaces, nearest point), persistence and the surface and work composites.
#include "kernel/evalcore/PmPick.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Takes the reference that the caller later gives back with unref, and returns the pointer with
// its own type so that it can wrap a new expression.
template <class T> T* held(T* object)
{
    object->ref();
    return object;
}

// A member with a fixed fence answer, a plane flag, a surface flag and a class id of choice.
struct Stub : PmGeomB {
    explicit Stub(int fence = 1, int plane = 0, int surface = 0, int typeId = 1002) :
        fenceAnswer(fence), planeFlag(plane), surfaceFlag(surface), id(typeId)
    {
    }
    int isA() const override { return id; }
    int fenceCheck(CaFencePara&) override
    {
        // Counting the calls lets a test see whether a composite stopped asking before it reached
        // this member.
        ++asked;
        return fenceAnswer;
    }
    int isPlane() override { return planeFlag; }
    int isSurface() override { return surfaceFlag; }
    int fenceAnswer, planeFlag, surfaceFlag, id;
    int asked = 0;
};

// The segment is parallel to the x axis in the plane z = 0, so its length is simply x1 - x0 and
// its box is flat in y and z.
PmLine* line(double x0, double x1, double y = 0)
{
    return new PmLine(SpCoord3(x0, y, 0), SpCoord3(x1, y, 0));
}

TEST(PmComposit, EmptyCompositeAnswers)
{
    PmComposit* c = held(new PmComposit());
    CaFencePara fence;
    Pm_project_a_point pick;
    SpMat44 view;
    double t = 0, hit[3] = {};
    int index = 0;
    EXPECT_EQ(c->memberCount(), 0);
    EXPECT_EQ(c->length(), 0.0);
    // Without members there is no common answer to give. The -999 stands apart from the 1, -1 and
    // 0 that composites with members return.
    EXPECT_EQ(c->fenceCheck(fence), -999);
    EXPECT_EQ(c->pickUpCheck(&pick, &view, nullptr, &t, hit, index), -1);
    EXPECT_EQ(c->drawingGeom(), nullptr);
    EXPECT_EQ(c->memberList(), nullptr);
    EXPECT_EQ(c->isComposit(), 1);
    SpCoord3 nearest;
    double d = 0;
    EXPECT_EQ(c->getNearestPoint(SpCoord3(), index, t, nearest, d), -1);
    c->unref();
}

TEST(PmComposit, MembersKeepTheBoxTheUnionOfTheirBoxes)
{
    PmComposit* c = held(new PmComposit());
    auto* plane = new Stub(1, /*plane=*/1);
    // The test takes its own reference before the add. A refused member is not kept by the
    // composite, so this reference is the one that keeps the stub alive until the unref frees it.
    plane->ref();
    EXPECT_EQ(c->addMember(plane), -1);
    EXPECT_EQ(c->memberCount(), 0);
    plane->unref();

    EXPECT_EQ(c->addMember(new PmPoint(SpCoord3(1, 2, 3))), 0);
    SpBox box;
    c->getBoundary(box);
    EXPECT_EQ(box, SpBox(SpCoord3(1, 2, 3), SpCoord3(1, 2, 3)));
    EXPECT_EQ(c->addMember(line(-4, 0, 5)), 0);
    c->getBoundary(box);
    // The point (1, 2, 3) and the segment from (-4, 5, 0) to (0, 5, 0) together span x -4 to 1, y
    // 2 to 5 and z 0 to 3. The point adds nothing to the length, which stays at 4.
    EXPECT_EQ(box, SpBox(SpCoord3(-4, 2, 0), SpCoord3(1, 5, 3)));
    EXPECT_EQ(c->length(), 4.0);

    SpMat44 move(SpCoord3(10, 0, 0));
    c->transform(&move, 0);
    c->getBoundary(box);
    EXPECT_EQ(box.xmin(), 6.0);

    testing::internal::CaptureStdout();
    // A null list is reported on the standard output, and it still empties the composite: the
    // member count drops to 0.
    c->setMemberList(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PmComposit::setMemberList* NULL pointer\n");
    EXPECT_EQ(c->memberCount(), 0);
    c->unref();
}

// A geometry with no box of its own (the interface's default answer).
struct Boxless : PmGeom {
    int isA() const override { return 1002; }
};

// The box is the union of the members' own boxes, whatever members come first: a point, a
// segment of one point, a member with no box, an empty composite, a nested composite; and it
// stays so when the composite is moved, whether or not one of its members is held twice.
TEST(PmComposit, BoxIsTheUnionOfTheMembersThatHaveOne)
{
    struct Case {
        const char* name;
        // The case stores a function and not the objects, so the members are built when the loop
        // asks for them and belong to that case's composite.
        std::function<std::vector<PmGeom*>()> members;
        SpBox expected;
    };
    const auto nested = [] {
        auto* c = new PmComposit();
        c->addMember(new PmLine(SpCoord3(7, 8, 9), SpCoord3(8, 9, 10)));
        return c;
    };
    // A member without a box must add nothing, not a box at the origin: were the empty composite
    // counted as the point (0, 0, 0), xmin would be 0 and not 6. A segment of one point does have
    // a box, of zero size, and it counts.
    const Case cases[] = {
        {"a point, then a segment",
         [] {
             return std::vector<PmGeom*>{new PmPoint(SpCoord3(5, 5, 5)), line(6, 7, 5)};
         },
         SpBox(SpCoord3(5, 5, 0), SpCoord3(7, 5, 5))},
        {"a segment of one point",
         [] { return std::vector<PmGeom*>{new PmLine(SpCoord3(3, 3, 3), SpCoord3(3, 3, 3))}; },
         SpBox(SpCoord3(3, 3, 3), SpCoord3(3, 3, 3))},
        {"a member with no box first",
         [] {
             return std::vector<PmGeom*>{new Boxless(), line(6, 7, 5)};
         },
         SpBox(SpCoord3(6, 5, 0), SpCoord3(7, 5, 0))},
        {"an empty composite first",
         [] {
             return std::vector<PmGeom*>{new PmComposit(), line(6, 7, 5)};
         },
         SpBox(SpCoord3(6, 5, 0), SpCoord3(7, 5, 0))},
        {"an empty composite last",
         [] {
             return std::vector<PmGeom*>{line(6, 7, 5), new PmComposit()};
         },
         SpBox(SpCoord3(6, 5, 0), SpCoord3(7, 5, 0))},
        {"a nested composite",
         [&] {
             return std::vector<PmGeom*>{line(6, 7, 5), nested()};
         },
         SpBox(SpCoord3(6, 5, 0), SpCoord3(8, 9, 10))},
    };
    const SpMat44 move(SpCoord3(100, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmComposit* composite = held(new PmComposit());
        for (PmGeom* m : c.members())
            ASSERT_EQ(composite->addMember(m), 0);
        SpBox box;
        ASSERT_EQ(composite->getBoundary(box), 0);
        EXPECT_EQ(box.equ(c.expected, 1e-12), 1) << box.xmin() << ' ' << box.ymin() << ' ' << box.zmin() << " .. "
                                                 << box.xmax() << ' ' << box.ymax() << ' ' << box.zmax();
        // transform takes a non-const pointer, so the cast lets all cases share one constant
        // matrix.
        composite->transform(const_cast<SpMat44*>(&move), 0);
        SpBox moved = c.expected;
        // For a plain translation, moving the expected box gives the box of the moved members, so
        // a single expected value serves both checks.
        moved.affineConvert(&move);
        ASSERT_EQ(composite->getBoundary(box), 0);
        EXPECT_EQ(box.equ(moved, 1e-12), 1) << box.xmin() << " .. " << box.xmax();
        composite->unref();
    }

    // A member held twice is still one geometry: a move moves it once.
    PmComposit* twice = held(new PmComposit());
    PmLine* shared = line(0, 1);
    twice->addMember(shared);
    twice->addMember(shared);
    twice->transform(const_cast<SpMat44*>(&move), 0);
    // A start at x = 200 here would mean that the line had been moved once for each time it is
    // held.
    EXPECT_EQ(shared->startP().distance(SpCoord3(100, 0, 0)), 0.0);
    twice->unref();
}

// A geometry that two lists below the moved composite hold is one geometry: it moves once,
// whatever the nesting.
TEST(PmComposit, MoveMovesASharedMemberOnceAtAnyDepth)
{
    struct Case {
        const char* name;
        // Each function puts the shared line somewhere below the outer composite. It returns void,
        // as the ASSERT macros inside it require.
        std::function<void(PmComposit* outer, PmLine* shared)> build;
    };
    // The composite comes back without a reference; the one it is added to becomes its holder.
    auto composite = [](std::initializer_list<PmGeom*> list) {
        auto* c = new PmComposit();
        for (PmGeom* m : list)
            c->addMember(m);
        return c;
    };
    const std::vector<Case> cases = {
        {"shared by the composite and one nested in it",
         [&](PmComposit* outer, PmLine* shared) {
             ASSERT_EQ(outer->addMember(shared), 0);
             ASSERT_EQ(outer->addMember(composite({line(5, 6), shared})), 0);
         }},
        {"shared at two depths, the deeper first",
         [&](PmComposit* outer, PmLine* shared) {
             ASSERT_EQ(outer->addMember(composite({composite({shared})})), 0);
             ASSERT_EQ(outer->addMember(composite({shared})), 0);
         }},
        {"shared by two sibling composites",
         [&](PmComposit* outer, PmLine* shared) {
             ASSERT_EQ(outer->addMember(composite({shared})), 0);
             ASSERT_EQ(outer->addMember(composite({shared, line(5, 6)})), 0);
         }},
        {"a nested composite shared by siblings",
         [&](PmComposit* outer, PmLine* shared) {
             // Here the line has a single holder, and it is that holder which is reached by two
             // ways. Moving each list's direct members once would not be enough; the visit of the
             // common composite itself must not be repeated.
             PmComposit* common = composite({shared});
             ASSERT_EQ(outer->addMember(composite({common})), 0);
             ASSERT_EQ(outer->addMember(composite({common})), 0);
         }},
        {"a ring refused",
         [&](PmComposit* outer, PmLine* shared) {
             PmComposit* inner = composite({shared});
             ASSERT_EQ(outer->addMember(inner), 0);
             // The add is refused, so the nesting stays free of cycles, and the move that follows
             // ends and shifts the line once.
             ASSERT_EQ(inner->addMember(outer), -1);
         }},
    };
    const SpMat44 move(SpCoord3(100, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmComposit* outer = held(new PmComposit());
        PmLine* shared = held(line(0, 1));
        c.build(outer, shared);
        outer->transform(const_cast<SpMat44*>(&move), 0);
        EXPECT_EQ(shared->startP().distance(SpCoord3(100, 0, 0)), 0.0);
        // A second move of the outermost composite moves it once more.
        outer->transform(const_cast<SpMat44*>(&move), 0);
        // What has already been moved may be remembered only within one call. A record that
        // outlived the first move would leave the line at 100.
        EXPECT_EQ(shared->startP().distance(SpCoord3(200, 0, 0)), 0.0);
        SpBox box;
        ASSERT_EQ(outer->getBoundary(box), 0);
        // The other line, where a case has one, starts at 5 and ends up at 205, so the smallest x
        // is that of the shared line.
        EXPECT_EQ(box.xmin(), 200.0);
        shared->unref();
        outer->unref();
    }
}

TEST(PmComposit, ReverseReversesOrderAndMembers)
{
    PmComposit* c = held(new PmComposit());
    for (double x : {0.0, 1.0, 2.0})
        c->addMember(line(x, x + 1)); // A, B, C
    c->reverseGeom();
    PmList* members = c->memberList();
    std::vector<std::pair<double, double>> got;
    // The list carries its own cursor: top sets it to the first item, and next returns 0 once
    // there is no further one. The do loop reads an item before it tests, so it needs a list that
    // is not empty.
    members->top();
    do {
        auto* l = static_cast<PmLine*>(members->item());
        got.emplace_back(l->lineData().s.xcd(), l->lineData().e.xcd());
    } while (members->next() != 0);
    // The three lines form a chain from 0 to 3. Reversing both the order and each line keeps it
    // connected, now running from 3 to 0; reversing just one of the two would break it.
    EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{3, 2}, {2, 1}, {1, 0}}));
    c->unref();
}

TEST(PmComposit, FenceAnswerIsTheMembersCommonAnswer)
{
    const struct {
        const char* name;
        std::vector<int> answers;
        int expected;
        // How often the last member is asked shows whether the walk stopped early. With 1, 2, 1
        // the second answer already differs, so the third member is not asked; a first answer of 0
        // settles the matter at once.
        int askedOfLast;
    } cases[] = {
        {"all inside", {1, 1, 1}, 1, 1},
        {"all outside", {-1, -1}, -1, 1},
        {"differ", {1, 2, 1}, 0, 0},
        {"first crosses", {0, 1}, 0, 0},
    };
    CaFencePara fence;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PmComposit* comp = held(new PmComposit());
        std::vector<Stub*> stubs;
        for (int a : c.answers) {
            stubs.push_back(new Stub(a));
            comp->addMember(stubs.back());
        }
        EXPECT_EQ(comp->fenceCheck(fence), c.expected);
        // The stubs belong to the composite, so their counters must be read before the unref below
        // releases them.
        EXPECT_EQ(stubs.back()->asked, c.askedOfLast);
        comp->unref();
    }
}

TEST(PmComposit, HasSurfaceLooksIntoNestedComposites)
{
    PmComposit* c = held(new PmComposit());
    c->addMember(line(0, 1));
    // The stub's surface flag is 0, so it counts through its class id 6205 alone. That is enough
    // for HasSurface(0) but not for HasSurface(1).
    c->addMember(new Stub(1, 0, 0, /*polygon surface=*/6205));
    EXPECT_EQ(c->HasSurface(0), 1);
    EXPECT_EQ(c->HasSurface(1), 0);

    PmComposit* outer = held(new PmComposit());
    auto* inner = new PmComposit();
    inner->addMember(line(0, 1));
    outer->addMember(inner);
    outer->addMember(new Stub(1, 0, /*surface=*/1));
    // The nested composite comes first and holds just a line, so the answer is 0 although a member
    // flagged as a surface follows it. The order of the members therefore affects the result.
    EXPECT_EQ(outer->HasSurface(0), 0); // the composite member answers for the rest
    outer->unref();
    c->unref();
}

// A nearest-point service over lines only: the foot on the line, a crossing when the point
// lies on it. It counts the tools made.
struct LineFeet : GtIntersectService {
    struct Tool {
        SpCoord3 foot;
        double t = 0, d = 0;
        int on = 0;
    };
    int made = 0;
    GtIntersect* create(PmGeom*, PmGeom*, int) override { return nullptr; }
    GtIntersect* create(PmGeom* g, const SpCoord3& p) override
    {
        auto* l = dynamic_cast<PmLine*>(g);
        // Null stands for a geometry this service cannot handle, and made is not raised for it.
        if (l == nullptr)
            return nullptr;
        ++made;
        auto* tool = new Tool;
        const SpLine3& s = l->lineData();
        const SpCoord3 d = s.cend() - s.cstart();
        // This is the foot of the perpendicular as a fraction of the line: for (4, 5, 0) on the
        // line from x = 0 to 10 it is 40 / 100 = 0.4. The next step clamps it to 0 .. 1, so a
        // point beyond an end gets that end as its foot.
        double t = (p - s.cstart()).scalarProduct(d) / d.scalarProduct(d);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        tool->foot = s.cstart() + d * t;
        tool->t = t;
        tool->d = p.distance(tool->foot);
        tool->on = tool->d < 1e-9 ? 1 : 0;
        // The pointer is a handle in disguise: there is no GtIntersect behind it. It may only go
        // back through the methods of this service, which turn it into a Tool again.
        return reinterpret_cast<GtIntersect*>(tool);
    }
    static Tool* of(GtIntersect* g) { return reinterpret_cast<Tool*>(g); }
    int numOfCorssPoint(GtIntersect* g) override { return of(g)->on; }
    SpCoord3 nearPoint_EntF(GtIntersect* g, int) override { return of(g)->foot; }
    double param_of_cross_EntF(GtIntersect* g) override { return of(g)->t; }
    double dist_of_Ent(GtIntersect* g) override { return of(g)->d; }
    // The handle is deleted as the Tool it was created as.
    void release(GtIntersect* g) override { delete of(g); }
};

TEST(PmComposit, NearestPointStopsAtTheMemberThePointLiesOn)
{
    LineFeet feet;
    setGtIntersectService(&feet);
    PmComposit* c = held(new PmComposit());
    c->addMember(line(0, 10));
    c->addMember(line(0, 10, 5));
    // This member lies 1e-7 from the tested point, farther than the 1e-9 that counts as lying on
    // it, so it cannot take the place of the second one.
    c->addMember(line(0, 10, 5.0000001));
    int index = -1;
    double t = 0, d = -1;
    SpCoord3 nearest;
    EXPECT_EQ(c->getNearestPoint(SpCoord3(4, 5, 0), index, t, nearest, d), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(d, 0.0);
    EXPECT_NEAR(t, 0.4, 1e-12);
    EXPECT_EQ(feet.made, 2); // the third member was not looked at

    // Off every member: the nearest foot wins.
    EXPECT_EQ(c->getNearestPoint(SpCoord3(4, 2, 0), index, t, nearest, d), 0);
    EXPECT_EQ(index, 0);
    // The distances from (4, 2, 0) to the three lines are 2, 3 and a little over 3, so this time
    // all members have to be compared and the first wins.
    EXPECT_EQ(d, 2.0);
    // The service is a local object, so it is withdrawn before the test ends. That also sets up
    // the next check, which runs without a tool.
    setGtIntersectService(nullptr);

    // Without the tool each member offers its nearer end.
    EXPECT_EQ(c->getNearestPoint(SpCoord3(9, 4, 0), index, t, nearest, d), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(nearest, SpCoord3(10, 5, 0));
    EXPECT_EQ(t, 1.0);
    c->unref();
}

TEST(PmComposit, PickReportsTheHitMembersPosition)
{
    PmComposit* c = held(new PmComposit());
    c->addMember(new PmPoint(SpCoord3(5, 5, 0)));
    // The pick ray passes through the origin, so with an aperture of 0.1 it misses the first point
    // and hits this one. The index reported is the position in the member list, counted from 0.
    c->addMember(new PmPoint(SpCoord3(0, 0, 0)));
    Pm_project_a_point pick;
    pick.aperture = 0.1;
    SpMat44 view;
    double t = 0, hit[3] = {};
    int index = -1;
    EXPECT_EQ(c->pickUpCheck(&pick, &view, nullptr, &t, hit, index), 1);
    EXPECT_EQ(index, 1);
    // This variant fills an array and not a single index; its first entry is the position among
    // the composite's own members.
    int path[3] = {-1, -1, -1};
    EXPECT_EQ(c->pickUpCheckComposit(&pick, &view, nullptr, &t, hit, path), 1);
    EXPECT_EQ(path[0], 1);

    // drawingGeom gives a composite without a reference for the caller, so the test takes one and
    // releases it when done.
    PmGeom* drawn = held(c->drawingGeom());
    EXPECT_EQ(static_cast<PmComposit*>(drawn)->memberCount(), 2);
    drawn->unref();
    c->unref();
}

// A composite among its own members, directly or through a ring of composites, would be
// walked without end (its length, box, drawing and copy recurse into it).
TEST(PmComposit, RefusesToHoldItselfDirectlyOrThroughAChain)
{
    PmComposit* outer = held(new PmComposit());
    PmComposit* middle = held(new PmComposit());
    PmComposit* inner = held(new PmComposit());
    ASSERT_EQ(inner->addMember(line(0, 1)), 0);
    ASSERT_EQ(middle->addMember(inner), 0);
    ASSERT_EQ(outer->addMember(middle), 0);
    EXPECT_EQ(outer->addMember(outer), -1);
    // The outer composite reaches the inner one through the middle one, so the check has to follow
    // the whole chain below the new member and not only its direct members.
    EXPECT_EQ(inner->addMember(outer), -1);
    EXPECT_EQ(inner->addMember(middle), -1);
    EXPECT_EQ(inner->memberCount(), 1);
    EXPECT_EQ(outer->length(), 1.0);
    EXPECT_TRUE(outer->holds(inner));
    EXPECT_FALSE(inner->holds(outer));
    // A composite shared by two branches is no ring.
    PmComposit* shared = held(new PmComposit());
    ASSERT_EQ(shared->addMember(middle), 0);
    EXPECT_EQ(shared->addMember(middle), 0);
    // The length counts a member as often as it is held, 1.0 twice. This differs from a move,
    // which treats a member held twice as one geometry.
    EXPECT_EQ(shared->length(), 2.0);

    // A whole list that holds the composite, or a composite holding it, is refused and the
    // composite keeps its own list.
    auto* ring = new PmList();
    ring->ref();
    ring->append(line(0, 5));
    ring->append(outer);
    // The new list starts with a line of length 5, so a length that is still 1 afterwards shows
    // that no part of the list was taken over.
    inner->setMemberList(ring);
    EXPECT_EQ(inner->memberCount(), 1);
    EXPECT_EQ(inner->length(), 1.0);
    ring->unref();
    for (PmComposit* c : {shared, outer, middle, inner})
        c->unref();
}

TEST(PmComposit, SavesItsListReferenceAndReadsItBack)
{
    PmComposit* c = held(new PmComposit());
    c->addMember(line(0, 3));
    c->addMember(new PmPoint(SpCoord3(1, 2, 3)));
    const auto stream = kqtest::saveObjects({c});
    const auto w = kqtest::words(stream);
    // {1221, id}, box chunk (14 words), {1221, 8, list id, attribute word 0}, then the list.
    EXPECT_EQ(w[0], 1221);
    EXPECT_EQ(w[16], 1221);
    EXPECT_EQ(w[17], 8);
    // The members are not written into the composite's chunk. It names its list by identity, and
    // the reader has to resolve that reference once the list's record has been loaded.
    EXPECT_GE(w[18], 0x00C00000);
    EXPECT_EQ(w[19], 0);
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<PmComposit*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->memberCount(), 2);
    EXPECT_EQ(back->length(), 3.0);
    SpBox box;
    back->getBoundary(box);
    EXPECT_EQ(box, SpBox(SpCoord3(0, 0, 0), SpCoord3(3, 2, 3)));
    EXPECT_EQ(back->attributes()[0], 0);
    c->unref();
}

TEST(PmCompSurf, PartsAreMembersAndTheCompositeIsNotRestored)
{
    PmCompSurf* s = held(new PmCompSurf());
    auto* face = new PmComposit();
    face->addMember(line(0, 1, 5)); // away from the pick ray
    s->mapFace(face);
    // A null mesh adds no member: the count of 2 below is the face and the direction marker.
    s->meshListU(nullptr);
    s->directionMarker(new PmPoint(SpCoord3(0, 0, 0)));
    EXPECT_EQ(s->memberCount(), 2);
    EXPECT_EQ(s->drawContour(), face);

    Pm_project_a_point pick;
    pick.aperture = 0.1;
    SpMat44 view, frame;
    double t = 0, hit[3] = {};
    int path[3] = {-1, -1, -1};
    EXPECT_EQ(s->pickUpCheckSurface(&pick, &view, &frame, &t, hit, path), 1);
    // The number names the kind of part that was hit and not its place among the members, where
    // the marker is the second of two.
    EXPECT_EQ(path[0], 3); // the face boundary missed, the direction marker was hit
    PmCompSurf* copy = held(static_cast<PmCompSurf*>(s->duplicate()));
    EXPECT_EQ(copy->memberCount(), 2);
    EXPECT_NE(copy->drawContour(), face);
    copy->unref();

    PmList* list = held(new PmList());
    list->appendLast(s);
    testing::internal::CaptureStdout();
    // The surface composite is saved inside a list to show what remains of it: the list itself
    // loads, but with no items. Anything printed meanwhile is captured and dropped.
    kqtest::LoadedObjects loaded(kqtest::saveObjects({list}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(static_cast<PmList*>(loaded.object(1))->itemCount(), 0);
    list->unref();
    s->unref();
}

TEST(PmCompWorkC, AxesPlaneAndGridSurviveTheFile)
{
    PmCompWorkC* w = held(new PmCompWorkC());
    EXPECT_EQ(w->getGrid(), nullptr);
    for (int i = 0; i < 3; ++i) {
        // The comparisons turn into 0 or 1, giving the unit vector of axis i. For i = 1 the arrow
        // ends at (0, 10, 0), the end checked after loading.
        SpCoord3 end(i == 0, i == 1, i == 2);
        w->axisGeom(i, new PmArrow(SpCoord3(0, 0, 0), end * 10.0));
    }
    auto* rect = new PmComposit();
    rect->addMember(line(0, 5, 5));
    w->planeGeom(rect);
    w->addMember(new PmGrid(SpCoord3(), SpCoord3(1, 0, 0), SpCoord3(0, 1, 0), 3, 3));
    // An axis number outside 0 to 2 gives null on either side of the range.
    EXPECT_EQ(w->getAxis(3), nullptr);
    EXPECT_EQ(w->getAxis(-1), nullptr);
    ASSERT_NE(w->getGrid(), nullptr);

    kqtest::LoadedObjects loaded(kqtest::saveObjects({w}));
    auto* back = dynamic_cast<PmCompWorkC*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    // The five members are the three axes, the plane's composite and the grid. After loading, the
    // getters must find each part in its role again, not merely among the members.
    EXPECT_EQ(back->memberCount(), 5);
    ASSERT_NE(back->getAxis(1), nullptr);
    EXPECT_EQ(back->getAxis(1)->isA(), 1311);
    EXPECT_EQ(static_cast<PmLine*>(back->getAxis(1))->lineData().e, SpCoord3(0, 10, 0));
    ASSERT_NE(back->getPlaneLines(), nullptr);
    EXPECT_EQ(back->getPlaneLines()->isA(), 1221);
    EXPECT_NE(back->getGrid(), nullptr);

    // Picking: the x axis runs through the pick ray.
    Pm_project_a_point pick;
    pick.aperture = 0.05;
    pick.leaf_size = 0.001;
    // The view shifts everything by -5 in x, so the x axis runs from -5 to 5 and crosses the ray
    // near its middle, while the other two axes start at x = -5, well away from the ray.
    SpMat44 view(SpCoord3(-5, 0, 0)), frame;
    double t = 0, hit[3] = {};
    int index = -1;
    EXPECT_EQ(back->pickUpCheckWorkC(&pick, &view, &frame, &t, hit, index), 1);
    EXPECT_EQ(index, 0);

    PmCompWorkC* copy = held(static_cast<PmCompWorkC*>(w->duplicate()));
    EXPECT_NE(copy->getAxis(0), w->getAxis(0));
    // A duplicate has axes of its own but an empty member list, so whatever walks the members
    // finds nothing in it. The duplicate of a PmCompSurf, by contrast, keeps its parts as members.
    EXPECT_EQ(copy->memberCount(), 0); // the copy's parts are not members
    copy->unref();
    w->unref();
}

} // namespace
