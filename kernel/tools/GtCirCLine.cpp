#include "kernel/tools/GtCirCLine.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/numeric/PmTangentCircle.h"

#include <utility>
#include <vector>

namespace {

void append(std::vector<double>& out, const SpCoord3& p) {
    out.insert(out.end(), {p.xcd(), p.ycd(), p.zcd()});
}

template <class T>
void push(TpArray<T>& a, const T& v) {
    const int n = a.arraySize();
    a.resize(n + 1);
    a[n] = v;
}

void pushD(SpArrayD& a, double v) {
    const int n = a.arraySize();
    a.resize(n + 1);
    a[n] = v;
}

void readPoints(const double* xyz, int count, TpArray<SpCoord3>& out) {
    for (int i = 0; i < count; ++i) push(out, SpCoord3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CirSolvePack

bool CirSolvePack::solve(int locus, int second, int third) {
    std::vector<double> l, p, c, r, nrm;
    for (int i = 0; i < lines.arraySize(); ++i) {
        append(l, lines[i].s);
        append(l, lines[i].e);
    }
    for (int i = 0; i < points.arraySize(); ++i) append(p, points[i]);
    for (int i = 0; i < circleCentres.arraySize(); ++i) {
        append(c, circleCentres[i]);
        r.push_back(circleRadii[i]);
        append(nrm, circleNormals[i]);
    }
    // Room for the largest case: 8 solutions, 16 contact points on circles.
    double cen[8 * 3] = {}, rad[8] = {}, onA[16 * 3] = {}, onB[16 * 3] = {};
    const double* v = referenceMatrices;
    const double* k = referencePoints;
    int chosen = 0;
    int lineTouches = 0, circleTouches = 0;
    const int key = locus * 100 + second * 10 + third;
    switch (key) {
    case 100:
        pm_cline__line_point_point(l.data(), p.data(), count, cen, rad, frame);
        break;
    case 101:
        pm_cline__line_point_line(l.data(), l.data() + 6, p.data(), v, k, count, chosen, cen, rad, onA, frame);
        lineTouches = 2;
        break;
    case 103:
        pm_cline__line_point_circle(l.data(), p.data(), c.data(), r.data(), nrm.data(), v, k, count, chosen,
                                    cen, rad, onB, frame);
        circleTouches = 4;
        break;
    case 111:
        pm_cline__line_line_line(l.data(), l.data() + 6, l.data() + 12, v, k, count, chosen, cen, rad, onA,
                                 onA + 3 * 2, frame);
        lineTouches = 4;
        break;
    case 113:
        pm_cline__line_line_circle(l.data(), l.data() + 6, c.data(), r.data(), nrm.data(), v, k, count,
                                   chosen, cen, rad, onA, onB, frame);
        lineTouches = 8;
        circleTouches = 8;
        break;
    case 133:
        pm_cline__line_circle_circle(l.data(), c.data(), r.data(), nrm.data(), v, k, count, chosen, cen, rad,
                                     onB, frame);
        circleTouches = 16;
        break;
    case 300:
        pm_cline__circle_point_point(c.data(), r.data(), nrm.data(), p.data(), p.data() + 3, v, k, count,
                                     chosen, cen, rad, frame);
        break;
    case 301:
        pm_cline__circle_point_line(c.data(), r.data(), nrm.data(), p.data(), l.data(), v, k, count, chosen,
                                    cen, rad, onA, frame);
        lineTouches = 4;
        break;
    case 303:
        pm_cline__circle_point_circle(c.data(), r.data(), nrm.data(), p.data(), v, k, count, chosen, cen, rad,
                                      onB, frame);
        circleTouches = 4;
        break;
    case 311:
        pm_cline__circle_line_line(c.data(), r.data(), nrm.data(), l.data(), l.data() + 6, v, k, count,
                                   chosen, cen, rad, onA, onA + 3 * 4, frame);
        lineTouches = 8;
        break;
    case 313:
        pm_cline__circle_line_circle(c.data(), r.data(), nrm.data(), l.data(), v, k, count, chosen, cen, rad,
                                     onB, onA, frame);
        lineTouches = 8;
        circleTouches = 8;
        break;
    case 333:
        pm_cline__circle_circle_circle(c.data(), r.data(), nrm.data(), v, k, count, chosen, cen, rad, onB,
                                       frame);
        circleTouches = 16;
        break;
    default: return false;
    }
    recommended = chosen;
    if (count <= 0) status = -1;
    if (recommended <= 0) recommended = 1;
    if (status == -1) return true;
    readPoints(cen, count, centres);
    for (int i = 0; i < count; ++i) pushD(radii, rad[i]);
    readPoints(onA, lineTouches, lineTouchPoints);
    readPoints(onB, circleTouches, circleTouchPoints);
    makeCircles();
    return true;
}

void CirSolvePack::makeCircles() {
    recommended -= 1;
    status = 0;
    resultCircles.resize(count);
    frameRows.fortranToC(frame);
    double n[3];
    frameRows.normalVector(n);
    planeNormal = SpCoord3(n[0], n[1], n[2]);
    planeNormal.unit();
    for (int i = 0; i < count; ++i) resultCircles[i] = SpCircle3(centres[i], radii[i], planeNormal);
}

// ---------------------------------------------------------------------------------------------
// GtCirCLine

GtCirCLine::GtCirCLine(PmObject* e1, PmObject* e2, PmObject* e3) : GtCirGeom(e1, e2, e3) {
    for (SpMat44& m : referenceFrames) m.unit();
}

void GtCirCLine::setReferenceFrames(const SpMat44 (&frames)[3], const double (&pairs)[3][2]) {
    for (int i = 0; i < 3; ++i) {
        referenceFrames[i] = frames[i];
        referencePairs[i][0] = pairs[i][0];
        referencePairs[i][1] = pairs[i][1];
    }
}

void GtCirCLine::setPickPoints(SpCoord3& p1, SpCoord3& p2, SpCoord3& p3) {
    pickPoint1 = p1;
    pickPoint2 = p2;
    pickPoint3 = p3;
}

void GtCirCLine::calculate() {
    if (state == 2) return;
    PmObject** slots[3] = {&entity1, &entity2, &entity3};
    int kinds[3];
    for (int i = 0; i < 3; ++i) {
        PmObject* e = *slots[i];
        kinds[i] = e == nullptr ? -1 : static_cast<PmGeom*>(e)->geometryType();
        if (kinds[i] < 0 || kinds[i] > 9) return;
    }
    for (int i = 0; i < 3; ++i) {
        if (kinds[i] != kGeomTypeArc) continue;
        SpCircle3 full;
        full.convertFromArc(static_cast<PmArc*>(*slots[i])->arcData());
        replaceEntity(*slots[i], new PmCircle(full));
        kinds[i] = kGeomTypeCircle;
    }
    if (kinds[2] < kinds[1]) {
        std::swap(entity2, entity3);
        std::swap(kinds[1], kinds[2]);
        std::swap(referenceFrames[1], referenceFrames[2]);
        std::swap(referencePairs[1][0], referencePairs[2][0]);
        std::swap(referencePairs[1][1], referencePairs[2][1]);
    }
    for (int i = 0; i < 3; ++i) {
        double m[16];
        referenceFrames[i].getMatrix(m);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) solver.frames[9 * i + 3 * row + col] = m[4 * row + col];
        solver.pairs[2 * i] = referencePairs[i][0];
        solver.pairs[2 * i + 1] = referencePairs[i][1];
    }
    const bool locusOk = kinds[0] == kGeomTypeLine || kinds[0] == kGeomTypeCircle;
    auto touchable = [](int k) { return k == kGeomTypePoint || k == kGeomTypeLine || k == kGeomTypeCircle; };
    if (!locusOk || !touchable(kinds[1]) || !touchable(kinds[2])) {
        state = 2;
        return;
    }

    CirSolvePack pack;
    for (PmObject* e : {entity1, entity2, entity3}) {
        switch (static_cast<PmGeom*>(e)->geometryType()) {
        case kGeomTypePoint: push(pack.points, static_cast<PmPoint*>(e)->pointData()); break;
        case kGeomTypeLine: push(pack.lines, static_cast<PmLine*>(e)->lineData()); break;
        default: {
            const SpCircle3& c = static_cast<PmCircle*>(e)->circleData();
            push(pack.circleCentres, c.corigin());
            pushD(pack.circleRadii, c.cradius());
            push(pack.circleNormals, c.cnormal());
        }
        }
    }
    pack.referenceMatrices = solver.frames;
    pack.referencePoints = solver.pairs;
    if (!pack.solve(kinds[0], kinds[1], kinds[2])) {
        state = 2;
        return;
    }
    if (pack.status != 0) return;
    circleCount = pack.count;
    circles = pack.resultCircles;
    selectedIndex = pack.recommended;
    createCircleEntities();
}

void GtCirCLine::selectCircle() {
    if (circles.arraySize() == 0 || selectedIndex < 0 || selectedIndex >= circles.arraySize()) return;
    choose(new PmCircle(circles[selectedIndex]));
}
