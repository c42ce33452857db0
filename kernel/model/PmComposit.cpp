// Composites: member iteration, boxes, picking and fencing over members, persistence of the
// member list, and the surface and work-coordinate composites.
#include "kernel/model/PmComposit.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/numeric/KernelNotes.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

// Keeps geometries in a reference-counted PmList and answers for them as one geometry. Boxes,
// picks, fence tests, lengths and moves come from visiting that list with one of two helpers,
// which differ in what they do to its shared cursor. Several of these visits recurse into nested
// composites, so addMember and setMemberList refuse a geometry that leads back to the composite,
// and registerLoad cuts rings that arrive from a file. The surface and work-coordinate classes
// hold further parts with references of their own and try them in a fixed order when picking.
constexpr int kPmListId = 4;
constexpr int kPolygonSurfaceId = 6205;
constexpr int kGridGeometryId = 111;
// Starting mark for the nearest-point search. It is assigned and later compared exactly, so both
// uses must keep this same constant.
constexpr double kNoDistance = 1e20;

// A member's box: the degenerate box at a point entity's point, else its own box.
bool memberBox(PmGeom* member, SpBox& box)
{
    // A point contributes its place with no extent, and its getBoundary is not asked.
    if (member->isPoint() != 0) {
        const SpCoord3 p = member->startP();
        box = SpBox(p, p);
        return true;
    }
    // A composite with nothing boxed inside answers the default box at the origin, which is
    // no box of anything: it put the origin into every composite that held an empty one.
    if (auto* composite = dynamic_cast<PmComposit*>(member); composite != nullptr && !composite->hasBoundary())
        return false;
    // getBoundary reports success with 0, the reverse of this function's bool.
    return member->getBoundary(box) == 0;
}

// Visits the members in order and puts the list's cursor back where it was. fn returns
// false to stop.
template <class Fn> void walkMembers(PmList* list, Fn fn)
{
    if (list == nullptr)
        return;
    // The cursor belongs to the list, not to the caller, so a nested walk over the same list would
    // otherwise derail the outer loop. A negative position is not restored.
    const int saved = list->getCurrentPos();
    if (list->top() != 0) {
        do {
            auto* member = dynamic_cast<PmGeom*>(list->item());
            if (member != nullptr && !fn(member))
                break;
        } while (list->next() != 0);
    }
    if (saved >= 0)
        list->current(saved);
}

// Visits the members with the list's own cursor, leaving it where the walk stopped.
template <class Fn> void iterateMembers(PmList* list, Fn fn)
{
    // After a pick the cursor stands on the member that was hit, because fn stopped the walk
    // there. fn must not move this list's cursor, or members could be skipped or repeated.
    if (list == nullptr || list->top() == 0)
        return;
    do {
        auto* member = dynamic_cast<PmGeom*>(list->item());
        if (member != nullptr && !fn(member))
            return;
    } while (list->next() != 0);
}

} // namespace

// ---- PmComposit ----

PmComposit::PmComposit(const PmComposit* other, bool deep) : PmGeomB(other)
{
    // A shallow copy takes the attribute bytes but not the members; a deep one duplicates the list
    // and takes a reference on it, which the destructor gives back.
    std::memcpy(attribute, other->attribute, sizeof attribute);
    if (deep && other->members != nullptr) {
        members = static_cast<PmList*>(other->members->duplicate());
        if (members != nullptr)
            members->ref();
    }
}

PmComposit::~PmComposit()
{
    if (members != nullptr)
        members->unref();
}

// Searches all nesting levels with an explicit stack instead of recursion. The seen set queues
// each composite once, so the search ends even in a ring. The starting composite is not compared
// with the target at the outset, so holds(this) is true just when a ring leads back here.
bool PmComposit::holds(const PmGeom* target)
{
    std::vector<PmComposit*> pending{this};
    std::unordered_set<const PmComposit*> seen{this};
    while (!pending.empty()) {
        PmComposit* composite = pending.back();
        pending.pop_back();
        bool found = false;
        walkMembers(composite->members, [&](PmGeom* member) {
            if (member == target) {
                found = true;
                return false;
            }
            if (member->isComposit() != 0) {
                auto* inner = dynamic_cast<PmComposit*>(member);
                if (inner != nullptr && seen.insert(inner).second)
                    pending.push_back(inner);
            }
            return true;
        });
        if (found)
            return true;
    }
    return false;
}

namespace {

// True when the geometry is the composite or a composite that holds it.
bool leadsBackTo(PmGeom* geometry, PmComposit* composite)
{
    // The composite itself is tested separately, because holds looks at members and not at its
    // starting point.
    if (geometry == composite)
        return true;
    auto* inner = geometry->isComposit() != 0 ? dynamic_cast<PmComposit*>(geometry) : nullptr;
    return inner != nullptr && inner->holds(composite);
}

} // namespace

int PmComposit::addMember(PmGeom* geometry)
{
    if (geometry == nullptr)
        return -1;
    if (geometry->isPlane() != 0)
        return -1;
    // Without this test a composite could contain itself, and the recursive box, length and
    // picking calls would never return.
    if (leadsBackTo(geometry, this))
        return -1;
    // The first box taken starts the union, wherever its member stands: a first member with
    // no box left the default box at the origin in it.
    const bool boxed = hasBoundary();
    if (members == nullptr)
        members = static_cast<PmList*>((new PmList())->ref());
    members->append(geometry);
    SpBox box;
    if (memberBox(geometry, box)) {
        // The box grows by the new member alone, without visiting the others again. A member
        // without a box leaves the boundary unchanged.
        if (boxed) {
            boundary.marge(box);
        } else {
            boundary = box;
        }
    }
    return 0;
}

bool PmComposit::hasBoundary()
{
    bool found = false;
    // Stops at the first member that has a box. memberBox calls back into hasBoundary for nested
    // composites, so the two recurse together down the levels.
    walkMembers(members, [&](PmGeom* m) {
        SpBox box;
        found = memberBox(m, box);
        return !found;
    });
    return found;
}

void PmComposit::setMemberList(PmList* list)
{
    bool cycle = false;
    // The whole list is tested before anything changes, so a refused list leaves both the members
    // and the box as they were.
    walkMembers(list, [&](PmGeom* member) {
        cycle = leadsBackTo(member, this);
        return !cycle;
    });
    if (cycle) {
        kernelNotes().add("ERROR : PmComposit::setMemberList the list holds the composite itself");
        return;
    }
    // The new list is referenced before the old one is released; passing the list already held
    // would otherwise risk freeing it in between.
    if (list != nullptr)
        list->ref();
    if (members != nullptr)
        members->unref();
    members = list;
    if (list == nullptr) {
        std::printf("PmComposit::setMemberList* NULL pointer\n");
        return;
    }
    unionOfMembers(/*withCursor=*/false);
}

void PmComposit::newBoundarySet()
{
    unionOfMembers(/*withCursor=*/true);
}

void PmComposit::unionOfMembers(bool withCursor)
{
    // The first boxed member replaces the boundary and later ones are merged into it, so the old
    // box does not leak into the union. If no member has a box, the previous boundary stays.
    bool first = true;
    auto add = [&](PmGeom* m) {
        SpBox box;
        if (!memberBox(m, box))
            return true;
        if (first) {
            boundary = box;
            first = false;
        } else {
            boundary.marge(box);
        }
        return true;
    };
    if (withCursor) {
        iterateMembers(members, add);
    } else {
        walkMembers(members, add);
    }
}

int PmComposit::memberCount()
{
    return members != nullptr ? members->itemCount() : 0;
}

int PmComposit::HasSurface(int excludePolygonSurfaces)
{
    int answer = 0;
    walkMembers(members, [&](PmGeom* m) {
        if (m->isSurface() != 0 || (excludePolygonSurfaces == 0 && m->isA() == kPolygonSurfaceId)) {
            answer = 1;
            return false;
        }
        if (auto* composite = dynamic_cast<PmComposit*>(m)) {
            answer = composite->HasSurface(excludePolygonSurfaces);
            return false;
        }
        return true;
    });
    return answer;
}

// Finds the member closest to p and reports its position, the parameter, the point and the
// distance. It returns -1 when there is no list or no member came nearer than the starting mark;
// without a list the outputs are not written.
int PmComposit::getNearestPoint(const SpCoord3& p, int& index, double& parameter, SpCoord3& nearest, double& distance)
{
    if (members == nullptr)
        return -1;
    index = 0;
    parameter = 0.0;
    distance = kNoDistance;
    GtIntersectService* tools = gtIntersectService();
    int k = 0;
    walkMembers(members, [&](PmGeom* m) {
        bool stop = false;
        // Each member gets its own tool, which is released further down before the walk goes on or
        // stops. Without the service the end points alone are compared.
        GtIntersect* tool = tools != nullptr ? tools->create(m, p) : nullptr;
        SpCoord3 foot;
        if (tool != nullptr)
            foot = tools->nearPoint_EntF(tool, 0);
        // The foot may lie on the extension of a member, such as beyond the end of a segment, so
        // it counts only if the member confirms that it is on it.
        if (tool != nullptr && m->isOnEntity(foot) != 0) {
            const double d = tools->dist_of_Ent(tool);
            const bool onMember = tools->numOfCorssPoint(tool) >= 1;
            // A reported cross point settles the search: it is taken whatever the best distance so
            // far, and the walk stops. Otherwise the comparison is strict, so the earlier of two
            // equally near members is kept.
            if (onMember || d < distance) {
                nearest = foot;
                parameter = tools->param_of_cross_EntF(tool);
                distance = d;
                index = k;
            }
            stop = onMember;
        } else {
            // Without a foot on the member, its nearer end stands in (the end point on a tie).
            const SpCoord3 start = m->startP(), end = m->endP();
            const double ds = p.distance(start), de = p.distance(end);
            const bool startNearer = de > ds;
            const double d = startNearer ? ds : de;
            if (d < distance) {
                nearest = startNearer ? start : end;
                parameter = startNearer ? m->startParameter() : m->endParameter();
                distance = d;
                index = k;
            }
        }
        if (tool != nullptr)
            tools->release(tool);
        // Counts PmGeom items alone, as the walk skips anything else; index follows that count.
        ++k;
        return !stop;
    });
    return distance == kNoDistance ? -1 : 0; // EXACT: no member lowered the mark
}

void PmComposit::registerSave()
{
    // The list is registered along with the composite, since savePart writes just the list's
    // identity and not its contents.
    PmGeomB::registerSave();
    if (members != nullptr)
        members->registerSave();
}

int PmComposit::savePart(PrFile* file)
{
    if (PmGeomB::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    w.i32(kq::savedIdentity(members));
    w.bytes(attribute, sizeof attribute);
    return kq::writeChunk(file, kPmComposit, w);
}

int PmComposit::loadPart(PrFile* file)
{
    if (PmGeomB::loadPart(file) == 0)
        return 0;
    if (loadCheck(file, kPmComposit, 8) == 0)
        return 0;
    std::uint8_t raw[8];
    if (!kq::readExact(file, 8, raw))
        return 1;
    // The stored identity is turned back into a list, and one of another class becomes null
    // through the cast. The composite takes a reference before it lets go of its earlier list.
    auto* list = dynamic_cast<PmList*>(kq::resolveReference(platform::loadI32(raw), kPmListId));
    if (list != nullptr)
        list->ref();
    if (members != nullptr)
        members->unref();
    members = list;
    // Only the first attribute byte is kept from a file.
    std::memset(attribute, 0, sizeof attribute);
    attribute[0] = raw[4];
    return 1;
}

int PmComposit::registerLoad()
{
    const char* fault = nullptr;
    // The ring test comes first, so a composite that is both in a ring and deeply nested is
    // reported as a ring.
    if (members != nullptr && holds(this))
        fault = "ERROR : PmComposit::registerLoad a composite is among its own members";
    else if (members != nullptr && nestingDepth() > kMaxLoadedNesting)
        fault = "ERROR : PmComposit::registerLoad composites nested too deep";
    if (fault != nullptr) {
        // Cut here, so that every composite of the ring or chain can be walked and freed again.
        kernelNotes().add(fault);
        // Dropping the list breaks the ring at this composite; it stays in the model without
        // members, and its hash entry is marked as damaged.
        members->unref();
        members = nullptr;
        if (hash_entity != nullptr)
            hash_entity->markDamaged();
    }
    return PmGeomB::registerLoad();
}

// Counts the levels of composites below this one: if A holds B and B holds C, and C has no
// composites, C gets 0, B 1 and A 2. loadDepth_ keeps each result, so shared composites are
// measured once. In it -1 means not measured, -2 being measured, and 0 or more a finished depth.
// An explicit stack is used because the chains measured here may be too deep for recursion.
int PmComposit::nestingDepth()
{
    if (loadDepth_ >= 0)
        return loadDepth_;
    struct Frame {
        PmComposit* composite;
        std::vector<PmComposit*> inner;
        std::size_t next;
        int deepest;
    };
    auto innerOf = [](PmComposit* c) {
        std::vector<PmComposit*> inner;
        walkMembers(c->members, [&](PmGeom* m) {
            if (m->isComposit() != 0)
                if (auto* i = dynamic_cast<PmComposit*>(m))
                    inner.push_back(i);
            return true;
        });
        return inner;
    };
    std::vector<Frame> stack;
    loadDepth_ = -2;
    stack.push_back({this, innerOf(this), 0, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        // Each pass either takes one inner composite or finishes the frame. The position is
        // advanced before the push, which may move the frames and invalidate top; the continue
        // then fetches it again.
        if (top.next < top.inner.size()) {
            PmComposit* c = top.inner[top.next++];
            if (c->loadDepth_ >= 0) {
                top.deepest = std::max(top.deepest, c->loadDepth_ + 1);
            } else if (c->loadDepth_ == -1) { // -2: a ring, which its own members cut
                c->loadDepth_ = -2;
                stack.push_back({c, innerOf(c), 0, 0});
            }
            continue;
        }
        // The depth is copied out because the pop destroys the frame that top refers to. The
        // parent then takes it plus one if that is its deepest so far.
        const int depth = top.deepest;
        top.composite->loadDepth_ = depth;
        stack.pop_back();
        if (!stack.empty())
            stack.back().deepest = std::max(stack.back().deepest, depth + 1);
    }
    return loadDepth_;
}

PmObject* PmComposit::duplicate() const
{
    return new PmComposit(this, /*deep=*/true);
}

int PmComposit::changeArrangement(Pm_geom_arrangement kind, double* extra)
{
    walkMembers(members, [&](PmGeom* m) {
        m->changeArrangement(kind, extra);
        return true;
    });
    // The members have changed their coordinates, so the box is rebuilt from them, not swapped
    // itself.
    newBoundarySet();
    return 0;
}

PmGeom* PmComposit::createPolygonWithNormal()
{
    auto* result = new PmComposit();
    walkMembers(members, [&](PmGeom* m) {
        // Members that yield no polygons are skipped; if none yields any, the result is released
        // and null is returned.
        if (PmGeom* polygons = m->createPolygonWithNormal())
            result->addMember(polygons);
        return true;
    });
    if (result->memberCount() == 0) {
        result->unref();
        return nullptr;
    }
    return result;
}

PmGeom* PmComposit::drawingGeom()
{
    if (members == nullptr)
        return nullptr;
    // An existing list gives a composite even if no member can be drawn, unlike
    // createPolygonWithNormal, which answers null then.
    auto* result = new PmComposit();
    std::memcpy(result->attribute, attribute, sizeof attribute);
    iterateMembers(members, [&](PmGeom* m) {
        if (PmGeom* drawn = m->drawingGeom())
            result->addMember(drawn);
        return true;
    });
    return result;
}

int PmComposit::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                            int& index)
{
    if (memberCount() == 0)
        return -1;
    int result = -1;
    int position = 0;
    iterateMembers(members, [&](PmGeom* m) {
        // The index inside a nested member is discarded; pickUpCheckComposit is the variant that
        // keeps it.
        int scratch = 0;
        if (m->pickUpCheck(pick, view, second, parameter, point, scratch) == 1) {
            result = 1;
            return false;
        }
        ++position;
        return true;
    });
    // On a miss this is the number of members tried, so index has a meaning only when the result
    // is 1.
    index = position;
    return result;
}

int PmComposit::pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter,
                                    double* point, int* path)
{
    if (memberCount() == 0)
        return -1;
    int result = -1;
    int position = 0;
    iterateMembers(members, [&](PmGeom* m) {
        // Written before each test, so after a miss path holds the last attempt. The caller must
        // provide two entries: the member's position and the index inside that member.
        path[0] = position;
        if (m->pickUpCheck(pick, view, second, parameter, point, path[1]) == 1) {
            result = 1;
            return false;
        }
        ++position;
        return true;
    });
    return result;
}

// Gives the answer on which all members agree, or 0 once one answers 0 or differs: 2, 2 gives 2,
// while 2, 1 gives 0 and stops at the second. Without members the result is -999, distinct from
// that 0.
int PmComposit::fenceCheck(CaFencePara& fence)
{
    if (memberCount() == 0)
        return -999;
    int common = 0;
    bool first = true;
    iterateMembers(members, [&](PmGeom* m) {
        const int answer = m->fenceCheck(fence);
        if (answer == 0 || (!first && answer != common)) {
            common = 0;
            return false;
        }
        common = answer;
        first = false;
        return true;
    });
    return common;
}

double PmComposit::length()
{
    double sum = 0.0;
    iterateMembers(members, [&](PmGeom* m) {
        sum += m->length();
        return true;
    });
    return sum;
}

void PmComposit::reverseGeom()
{
    if (members == nullptr)
        return;
    auto* reversed = new PmList();
    walkMembers(members, [&](PmGeom* m) {
        m->reverseGeom();
        // Inserting at the top turns the order round while each member is reversed itself, so A,
        // B, C becomes C, B, A and the path runs through end to start.
        reversed->insertTop(m);
        return true;
    });
    reversed->ref();
    // The old list is released after the walk over it has finished and its members are in the new
    // one.
    members->unref();
    members = reversed;
}

namespace {
// The geometries the outermost composite's move has moved so far. A geometry held twice,
// by one list or by two composites anywhere below the one moved, is one geometry: moved
// twice, it went twice as far. Nested composites share the outermost one's record.
thread_local std::unordered_set<PmGeom*>* movesInProgress = nullptr;
} // namespace

void PmComposit::transform(SpMat44* matrix, int kind)
{
    std::unordered_set<PmGeom*> own;
    // A null record marks the first transform on this thread. Nested calls find it set and add to
    // the same record.
    const bool outermost = movesInProgress == nullptr;
    if (outermost) {
        movesInProgress = &own;
        own.insert(this);
    }
    // The destructor clears the pointer on every way out, exceptions included. restore is declared
    // after own and so destroyed before it, which means the pointer never outlives the set.
    struct Restore {
        bool active;
        ~Restore()
        {
            if (active)
                movesInProgress = nullptr;
        }
    } restore{outermost};
    iterateMembers(members, [&](PmGeom* m) {
        // insert reports whether the geometry is new; a member already recorded has been moved and
        // is passed over.
        if (movesInProgress->insert(m).second)
            m->transform(matrix, kind);
        return true;
    });
    // Nested composites have rebuilt their own boxes by now, so this union is made from moved
    // boxes.
    newBoundarySet();
}

// ---- PmCompSurf ----

PmCompSurf::~PmCompSurf()
{
    // These references are separate from the member list, which the base destructor releases.
    for (PmGeom* part : {static_cast<PmGeom*>(meshU), static_cast<PmGeom*>(meshW), marker,
                         static_cast<PmGeom*>(mapFacePart), static_cast<PmGeom*>(extended)}) {
        if (part != nullptr)
            part->unref();
    }
}

void PmCompSurf::meshListU(PmComposit* part)
{
    setPart(meshU, part);
}
void PmCompSurf::meshListW(PmComposit* part)
{
    setPart(meshW, part);
}
void PmCompSurf::mapFace(PmComposit* part)
{
    setPart(mapFacePart, part);
}
void PmCompSurf::extendedEdge(PmComposit* part)
{
    setPart(extended, part);
}
void PmCompSurf::directionMarker(PmGeom* part)
{
    setPart(marker, part);
}

PmObject* PmCompSurf::duplicate() const
{
    auto* copy = new PmCompSurf();
    // The box is copied, not recomputed. The parts are duplicated one by one, so the copy does not
    // share them with this surface.
    copy->boundary = boundary;
    std::memcpy(copy->attribute, attribute, sizeof attribute);
    auto dup = [](PmGeom* part) { return part != nullptr ? static_cast<PmGeom*>(part->duplicate()) : nullptr; };
    if (meshU != nullptr)
        copy->meshListU(static_cast<PmComposit*>(dup(meshU)));
    if (meshW != nullptr)
        copy->meshListW(static_cast<PmComposit*>(dup(meshW)));
    if (marker != nullptr)
        copy->directionMarker(dup(marker));
    if (mapFacePart != nullptr)
        copy->mapFace(static_cast<PmComposit*>(dup(mapFacePart)));
    if (extended != nullptr)
        copy->extendedEdge(static_cast<PmComposit*>(dup(extended)));
    return copy;
}

int PmCompSurf::pickUpCheckSurface(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter,
                                   double* point, int* path)
{
    struct Part {
        PmComposit* composite;
        int code;
    };
    // Parts are tried in the order map face, extended edge, marker, U mesh, W mesh, and the first
    // hit wins. Where a mesh line lies under one of the others, the other is therefore picked.
    const Part composites[] = {{mapFacePart, 4}, {extended, 5}};
    for (const Part& part : composites) {
        if (part.composite == nullptr)
            continue;
        path[0] = part.code;
        if (part.composite->pickUpCheckComposit(pick, view, second, parameter, point, path + 1) == 1)
            return 1;
    }
    if (marker != nullptr) {
        path[0] = 3;
        if (marker->pickUpCheck(pick, view, second, parameter, point, path[1]) == 1)
            return 1;
    }
    const Part meshes[] = {{meshU, 1}, {meshW, 2}};
    for (const Part& part : meshes) {
        if (part.composite == nullptr)
            continue;
        // path needs three entries for a composite part: the part code, the member's position and
        // the index inside it. A hit on the seventh member of the W mesh gives 2, 6 and then that
        // member's own index.
        path[0] = part.code;
        if (part.composite->pickUpCheckComposit(pick, view, second, parameter, point, path + 1) == 1)
            return 1;
    }
    return -1;
}

// ---- PmCompWorkC ----

PmCompWorkC::~PmCompWorkC()
{
    // Axes and plane carry a reference for their slot besides their place in the member list, so
    // both are given up separately.
    for (PmGeom* axis : axes) {
        if (axis != nullptr)
            axis->unref();
    }
    if (plane != nullptr)
        plane->unref();
}

void PmCompWorkC::axisGeom(int i, PmGeom* axis)
{
    if (i < 0 || i > 2 || axis == nullptr)
        return;
    // Referencing first allows the axis already in the slot to be set again without being freed in
    // between.
    axis->ref();
    if (axes[i] != nullptr)
        axes[i]->unref();
    axes[i] = axis;
    addMember(axis);
}

void PmCompWorkC::planeGeom(PmGeom* lines)
{
    if (lines == nullptr)
        return;
    lines->ref();
    if (plane != nullptr)
        plane->unref();
    plane = lines;
    // Membership makes the lines take part in the box and in moves. addMember turns down geometry
    // that calls itself a plane, so the lines must not.
    addMember(lines);
}

PmGeom* PmCompWorkC::getGrid()
{
    PmGeom* grid = nullptr;
    walkMembers(members, [&](PmGeom* m) {
        // The first matching member is returned without an added reference; null means there is
        // none.
        if (m->geometryId() != kGridGeometryId)
            return true;
        grid = m;
        return false;
    });
    return grid;
}

int PmCompWorkC::pickUpCheckWorkC(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter,
                                  double* point, int& index)
{
    for (int i = 0; i < 3; ++i) {
        if (axes[i] == nullptr)
            continue;
        // 0 to 2 name the axes and 3 the plane, which is tried last so that an axis crossing it is
        // preferred. After a miss index holds the last part tried.
        index = i;
        int scratch = 0;
        if (axes[i]->pickUpCheck(pick, view, second, parameter, point, scratch) == 1)
            return 1;
    }
    if (plane != nullptr) {
        index = 3;
        int scratch = 0;
        if (plane->pickUpCheck(pick, view, second, parameter, point, scratch) == 1)
            return 1;
    }
    return -1;
}

void PmCompWorkC::registerSave()
{
    PmComposit::registerSave();
    // The parts are written as identities, so they are registered here as the list is in the base.
    for (PmGeom* axis : axes) {
        if (axis != nullptr)
            axis->registerSave();
    }
    if (plane != nullptr)
        plane->registerSave();
}

int PmCompWorkC::savePart(PrFile* file)
{
    if (PmComposit::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    // Four 32-bit identities, the axes in order and then the plane, make the 16 bytes loadPart
    // expects.
    for (PmGeom* axis : axes)
        w.i32(kq::savedIdentity(axis));
    w.i32(kq::savedIdentity(plane));
    return kq::writeChunk(file, kPmCompWorkC, w);
}

int PmCompWorkC::loadPart(PrFile* file)
{
    if (PmComposit::loadPart(file) == 0)
        return 0;
    if (loadCheck(file, kPmCompWorkC, 16) == 0)
        return 0;
    std::uint8_t raw[16];
    if (!kq::readExact(file, 16, raw))
        return 1;
    // Only the identities are kept at this stage; registerLoad turns them into pointers.
    for (int i = 0; i < 4; ++i)
        loadedParts[i] = platform::loadI32(raw + 4 * i);
    return 1;
}

int PmCompWorkC::registerLoad()
{
    // The parts are members too, made as their own classes by the member list's record, which
    // may come after this one: they are looked up once the whole file has been read.
    PmGeom** slots[4] = {&axes[0], &axes[1], &axes[2], &plane};
    for (int i = 0; i < 4; ++i) {
        // Zero stands for no pending part, so that slot is left alone. Resolved entries are set
        // back to zero below, and a second call does not take their references again.
        if (loadedParts[i] == 0)
            continue;
        // An identity that leads to no PmGeom leaves the slot null.
        auto* part = dynamic_cast<PmGeom*>(kq::loadedObject(loadedParts[i]));
        if (part != nullptr)
            part->ref();
        if (*slots[i] != nullptr)
            (*slots[i])->unref();
        *slots[i] = part;
        loadedParts[i] = 0;
    }
    // The base runs last and may drop the member list if it finds a ring; the parts keep their own
    // references.
    return PmComposit::registerLoad();
}

PmObject* PmCompWorkC::duplicate() const
{
    auto* copy = new PmCompWorkC();
    copy->boundary = boundary;
    std::memcpy(copy->attribute, attribute, sizeof attribute);
    auto dup = [](PmGeom* part) -> PmGeom* {
        PmObject* copied = part != nullptr ? part->duplicate() : nullptr;
        // The copies go straight into the slots, not through axisGeom, so the reference the
        // destructor will release is taken here.
        return copied != nullptr ? static_cast<PmGeom*>(copied->ref()) : nullptr;
    };
    for (int i = 0; i < 3; ++i)
        copy->axes[i] = dup(axes[i]);
    copy->plane = dup(plane);
    return copy;
}
