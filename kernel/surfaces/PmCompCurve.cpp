/*
 * Keeps a chain of curve members consistent with its start and end points, flags and arrow while
 * the chain is saved, loaded, reversed, rotated or transformed. Methods that reorder the chain
 * take a plain vector of the members, build a new list from it and put that list in place of the
 * old one. atomListNormalize() is the common last step of most of them: it walks from the start
 * point and flips members until they follow each other, so the start point has to be right before
 * it runs. Two static builders produce member lists for rectangles and rectangular spirals without
 * touching any curve.
 */
#include "kernel/surfaces/PmCompCurve.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpMat44.h"
#include "platform/ByteCursor.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Three points of 24 bytes, two doubles, a 4-byte zero and 4 single bytes: 72 + 16 + 4 + 4 = 96.
// What savePart() writes has to add up to this, since loadPart() checks for and reads exactly this
// many.
constexpr int kChunkBytes = 96;
/// mm: a corner radius below this is none (the rectangle has sharp corners), a rectangle
/// narrower than this is none, and two corners must leave more than this of a side between
/// them. The point tolerance: a shorter side or radius would be a degenerate element.
constexpr double kFlat = 1e-6;

/// The members in order (no references taken).
std::vector<PmGeom*> membersOf(PmList* list)
{
    // The walk uses the list's own cursor and so moves it. Callers work on the returned copy,
    // which lets them reverse and reorder members freely. A null or empty list gives an empty
    // vector, and items that are not PmGeom are dropped.
    std::vector<PmGeom*> out;
    if (list && list->top()) {
        do {
            if (auto* g = dynamic_cast<PmGeom*>(list->item()))
                out.push_back(g);
        } while (list->next());
    }
    return out;
}

// Matters only for a chain of one: such a member has no neighbour to be oriented against, so its
// direction is carried by the sense flag instead.
bool isCircleOrEllipse(PmGeom* g)
{
    const int id = g->geometryId();
    return id == 3 || id == 5;
}

SpCoord3 tangentAtEnd(PmGeom* g)
{
    // Parameter 1.0 is the member's end. The vector is returned as tangentVector() leaves it, not
    // normalised here.
    double t = 1.0;
    SpCoord3 v;
    g->tangentVector(t, v, 0);
    return v;
}

} // namespace

void PmCompCurve::putCoordAt(std::uint8_t* record, std::size_t at, const SpCoord3& p)
{
    platform::storeDouble(record + at, p.xcd());
    platform::storeDouble(record + at + 8, p.ycd());
    platform::storeDouble(record + at + 16, p.zcd());
}

void PmCompCurve::putMatrixAt(std::uint8_t* record, std::size_t at, const SpMat44& m)
{
    // The 16 elements go out in memory order, 128 bytes in all; matrixAt() must read them in the
    // same order.
    for (int i = 0; i < 16; ++i)
        platform::storeDouble(record + at + 8 * static_cast<std::size_t>(i), (&m.m[0][0])[i]);
}

SpCoord3 PmCompCurve::coordAt(const std::uint8_t* record, std::size_t at)
{
    return SpCoord3(platform::loadDouble(record + at), platform::loadDouble(record + at + 8),
                    platform::loadDouble(record + at + 16));
}

SpMat44 PmCompCurve::matrixAt(const std::uint8_t* record, std::size_t at)
{
    SpMat44 m;
    for (int i = 0; i < 16; ++i)
        (&m.m[0][0])[i] = platform::loadDouble(record + at + 8 * static_cast<std::size_t>(i));
    return m;
}

// The offsets must match fillRecord(). The arrow is not part of the record, so its length and
// angle keep their defaults, and the loop byte is taken unchecked.
PmCompCurve::PmCompCurve(const std::uint8_t* record) :
    start(coordAt(record, 32)), end(coordAt(record, 56)), loop(record[8]), sense(record[9])
{
}

PmCompCurve::PmCompCurve(const PmCompCurve* other) :
    PmComposit(other, true), start(other->start), end(other->end), arrow(other->arrow), arrowLen(other->arrowLen),
    arrowAng(other->arrowAng), loop(other->loop), sense(other->sense), reserved{other->reserved[0], other->reserved[1]}
{
}

PmObject* PmCompCurve::duplicate() const
{
    return new PmCompCurve(this);
}

int PmCompCurve::savePart(PrFile* file)
{
    if (!PmComposit::savePart(file))
        return 0;
    platform::ByteWriter w;
    kq::putCoord(w, start);
    kq::putCoord(w, end);
    kq::putCoord(w, arrow);
    w.f64(arrowLen);
    w.f64(arrowAng);
    // Fills bytes 88 to 91, which puts the loop flag at 92 and the sense at 93, where loadPart()
    // looks for them.
    w.i32(0);
    w.u8(loop);
    w.u8(sense);
    w.bytes(reserved, sizeof reserved);
    return kq::writeChunk(file, kPmCompCurveId, w);
}

int PmCompCurve::loadPart(PrFile* file)
{
    if (!PmComposit::loadPart(file))
        return 0;
    if (loadCheck(file, kPmCompCurveId, kChunkBytes) != 1)
        return 0;
    // The fields are assigned only after the whole chunk has been read, so a failed read leaves
    // them as they were, although the base part is already loaded.
    std::uint8_t raw[kChunkBytes];
    if (!kq::readExact(file, kChunkBytes, raw))
        return 0;
    start = coordAt(raw, 0);
    end = coordAt(raw, 24);
    arrow = coordAt(raw, 48);
    arrowLen = platform::loadDouble(raw + 72);
    arrowAng = platform::loadDouble(raw + 80);
    loop = raw[92];
    sense = raw[93];
    return 1;
}

void PmCompCurve::fillRecord(std::uint8_t* record)
{
    // The destination must hold kRecordBytes; everything not set below stays zero.
    std::memset(record, 0, kRecordBytes);
    platform::storeI32(record, memberCount());
    record[8] = loop;
    record[9] = sense;
    putCoordAt(record, 32, start);
    putCoordAt(record, 56, end);
    putMatrixAt(record, 224, SpMat44());
}

void PmCompCurve::addMemberDrawings(PmComposit* display)
{
    PmList* list = members;
    if (!list || !list->top())
        return;
    const int saved = list->getCurrentPos();
    do {
        if (auto* g = dynamic_cast<PmGeom*>(list->item()))
            if (PmGeom* d = g->drawingGeom())
                display->addMember(d);
    } while (list->next());
    if (saved >= 0)
        list->current(saved);
}

int PmCompCurve::geomData(void* destination)
{
    fillRecord(static_cast<std::uint8_t*>(destination));
    return 1;
}

void PmCompCurve::atomListNormalize()
{
    // A lone circle or ellipse returns early and keeps its sense; any other non-empty chain ends
    // with sense 0.
    std::vector<PmGeom*> chain = membersOf(members);
    if (chain.empty() || (chain.size() == 1 && isCircleOrEllipse(chain[0])))
        return;
    auto* list = new PmList();
    // With start (0,0), a member (0,0)-(1,0) stays as it is and moves current to (1,0); a
    // following member (2,0)-(1,0) is then flipped to run (1,0)-(2,0).
    SpCoord3 current = start;
    for (PmGeom* g : chain) {
        if (!(g->startP() == current))
            g->reverseGeom();
        current = g->endP();
        list->appendLast(g);
    }
    setMemberList(list);
    sense = 0;
}

void PmCompCurve::geomListReverce()
{
    // Inserting at the top reverses the order: A, B, C becomes C, B, A, each flipped. The ends are
    // swapped before normalising, because that pass orients from start.
    auto* list = new PmList();
    for (PmGeom* g : membersOf(members)) {
        g->reverseGeom();
        list->insertTop(g);
    }
    setMemberList(list);
    std::swap(start, end);
    atomListNormalize();
}

void PmCompCurve::reverseGeom()
{
    PmComposit::reverseGeom();
    std::swap(start, end);
    if (members && members->lastItem())
        arrow = tangentAtEnd(static_cast<PmGeom*>(members->lastItem()));
}

int PmCompCurve::geomListForwordBack(int forward)
{
    std::vector<PmGeom*> chain = membersOf(members);
    // Closed is judged by coinciding end points here, not by the loop flag as in ShiftStart().
    if (chain.size() <= 1 || !(start == end))
        return 0;
    // A, B, C becomes C, A, B when forward and B, C, A otherwise.
    if (forward)
        std::rotate(chain.rbegin(), chain.rbegin() + 1, chain.rend());
    else
        std::rotate(chain.begin(), chain.begin() + 1, chain.end());
    auto* list = new PmList();
    for (PmGeom* g : chain)
        list->appendLast(g);
    // Both ends move to the new first member's start before atomListNormalize() runs; with the old
    // start it would flip members that already fit.
    const SpCoord3 first = chain.front()->startP();
    contourStartPoint(first);
    contourEndPoint(first);
    setMemberList(list);
    atomListNormalize();
    return 1;
}

int PmCompCurve::ShiftStart()
{
    if (loop == 0)
        return -1;
    std::vector<PmGeom*> chain = membersOf(members);
    if (chain.size() < 2)
        return -2;
    // A, B, C becomes B, C, A, and the contour now starts and ends where A ends. Member directions
    // and the sense are left alone.
    std::rotate(chain.begin(), chain.begin() + 1, chain.end());
    auto* list = new PmList();
    for (PmGeom* g : chain)
        list->appendLast(g);
    list->ref();
    members->unref();
    members = list;
    start = end = chain.back()->endP();
    arrow = tangentAtEnd(chain.back());
    return 0;
}

int PmCompCurve::loopFlag()
{
    // Reading the flag can change it: a stored 7 becomes 0. isClose() and savePart() use the byte
    // without this repair.
    if (loop != 0 && loop != 1) {
        loop = 0;
        std::printf("コンプカーブのタイプを開に変更しました\n");
    }
    return loop;
}

void PmCompCurve::transform(SpMat44* matrix, int kind)
{
    PmComposit::transform(matrix, kind);
    start.affineConvert(matrix);
    end.affineConvert(matrix);
    // The arrow is a direction, so it is converted as a vector, then brought back to unit length
    // because the matrix may scale.
    arrow.affineConvertVector(matrix);
    arrow.unit();
    // A mirror turns the running direction around. Normalising re-orients a chain but skips a lone
    // circle or ellipse, whose sense is therefore toggled instead.
    if (kind == 3) {
        atomListNormalize();
        std::vector<PmGeom*> chain = membersOf(members);
        if (chain.size() == 1 && isCircleOrEllipse(chain[0]))
            loopDirectionReverce();
    }
}

void PmCompCurve::print()
{
    std::printf("始点：");
    start.print();
    std::printf("終点：");
    end.print();
    std::printf("方向：");
    arrow.print();
    std::printf("矢印長さ=%lf\n", arrowLen);
    std::printf("矢印の開き角度=%lf\n", arrowAng);
    std::printf("開閉フラグ=%d\n", loop);
    std::printf("閉の時の方向=%d\n", sense);
}

PmList* PmCompCurve::createRectList(const SpCoord3& corner1, const SpCoord3& corner2, double radius)
{
    auto* list = new PmList();
    const double x1 = corner1.xcd(), y1 = corner1.ycd(), z = corner1.zcd();
    const double x2 = corner2.xcd(), y2 = corner2.ycd();
    // The shorter side decides whether the corners fit.
    const double m = std::min(std::fabs(x2 - x1), std::fabs(y2 - y1));
    if (radius > m)
        return list;
    auto line = [&](double ax, double ay, double bx, double by) {
        list->appendLast(new PmLine(SpCoord3(ax, ay, z), SpCoord3(bx, by, z)));
    };
    // A negative radius also lands here and gives sharp corners.
    if (radius < kFlat) {
        if (m < kFlat)
            return list;
        line(x1, y1, x1, y2);
        line(x1, y2, x2, y2);
        line(x2, y2, x2, y1);
        line(x2, y1, x1, y1);
        return list;
    }
    // On a shorter side of 10, radius 5 gives 10.000001 > 10 and an empty list, while 4.9 fits and
    // leaves a straight piece of 0.2.
    if (2.0 * radius + kFlat > m)
        return list;
    const double r = radius;
    const double pi = std::numbers::pi;
    const double normal[3] = {0, 0, 1};
    const double xaxis[3] = {1, 0, 0};
    auto arc = [&](double cx, double cy, double a0, double a1) {
        const double centre[3] = {cx, cy, z};
        list->appendLast(new PmArc(centre, r, normal, xaxis, a0, a1));
    };
    // The offsets take corner1 as lower left. The lines run up, right, down and left, while the
    // arc angles are given counterclockwise: in the first arc pi/2 is (x1 + r, y2), where the next
    // line begins, and pi is (x1, y2 - r), where the previous one ended.
    line(x1, y1 + r, x1, y2 - r);
    arc(x1 + r, y2 - r, pi / 2, pi);
    line(x1 + r, y2, x2 - r, y2);
    arc(x2 - r, y2 - r, 0.0, pi / 2);
    line(x2, y2 - r, x2, y1 + r);
    arc(x2 - r, y1 + r, 3 * pi / 2, 0.0);
    line(x2 - r, y1, x1 + r, y1);
    arc(x1 + r, y1 + r, pi, 3 * pi / 2);
    return list;
}

PmList* PmCompCurve::createRectWpList(const SpCoord3& corner1, const SpCoord3& corner2, double pitch)
{
    auto* list = new PmList();
    const double x1 = corner1.xcd(), y1 = corner1.ycd(), z = corner1.zcd();
    const double x2 = corner2.xcd(), y2 = corner2.ycd();
    // w and h hold the length of the latest horizontal and vertical side. The negated test below
    // also rejects a NaN pitch.
    double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    // A pitch that is not positive would never shrink the spiral.
    if (std::min(w, h) < kFlat || !(pitch > 0.0))
        return list;
    auto line = [&](const SpCoord3& a, const SpCoord3& b) { list->appendLast(new PmLine(a, b)); };
    const SpCoord3 p0(x1, y1, z), p1(x1, y2, z), p2(x2, y2, z), p3(x2, y1, z);
    line(p0, p1);
    line(p1, p2);
    line(p2, p3);
    SpCoord3 current = p3;
    // Sides cycle 3 left, 0 up, 1 right, 2 down, each shortened by the pitch before it is drawn.
    // From (0,0) to (10,6) with pitch 2, the three outer lines are followed by points (2,0),
    // (2,4), (8,4), (8,2) and (4,2); then h reaches 0 and the loop ends with eight lines.
    for (int side = 3;; side = (side + 1) % 4) {
        SpCoord3 next = current;
        if (side == 3 || side == 1) {
            w -= pitch;
            if (w < kFlat)
                break;
            next.x() += side == 3 ? -w : w;
        } else {
            h -= pitch;
            if (h < kFlat)
                break;
            next.y() += side == 0 ? h : -h;
        }
        line(current, next);
        current = next;
    }
    return list;
}
