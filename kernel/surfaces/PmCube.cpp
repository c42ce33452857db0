#include "kernel/surfaces/PmCube.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpMat44.h"
#include "platform/ByteCursor.h"

namespace {

constexpr int kChunkLength = 224;
constexpr int kOldChunkLength = 192;

// A text, or a composite whose first member is a text.
bool isLabel(PmObject* object) {
    auto* g = dynamic_cast<PmGeom*>(object);
    if (g == nullptr) return false;
    if (g->geometryId() == 200) return true;
    if (g->geometryId() != 100) return false;
    PmList* list = static_cast<PmComposit*>(g)->memberList();
    if (list == nullptr) return false;
    auto* first = dynamic_cast<PmGeom*>(list->topItem());
    return first != nullptr && first->geometryId() == 200;
}

}  // namespace

PmCube::PmCube(const Sizes& s, const SpCoord3& o, int shape, const SpCoord3& h, const SpCoord3& w, double z0,
               double z1, int mode, const double t[4], int label)
    : sizes(s), origin(o), heightAxis(h), widthAxis(w), shapeCode(shape), labelKind(label), taperMode(mode),
      zoneStart(z0), zoneEnd(z1) {
    for (int i = 0; i < 4; ++i) taper[i] = t[i];
}

PmCube::PmCube(const PmCube* other)
    : PmComposit(other, true), sizes(other->sizes), reserved1(other->reserved1), reserved2(other->reserved2),
      origin(other->origin), heightAxis(other->heightAxis), widthAxis(other->widthAxis),
      shapeCode(other->shapeCode), labelKind(other->labelKind), drawKind(other->drawKind),
      taperMode(other->taperMode), zoneStart(other->zoneStart), zoneEnd(other->zoneEnd) {
    for (int i = 0; i < 4; ++i) taper[i] = other->taper[i];
}

PmObject* PmCube::duplicate() const { return new PmCube(this); }

PmGeom* PmCube::takeLabel() {
    if (members == nullptr || members->itemCount() == 0) return nullptr;
    PmObject* last = members->lastItem();
    if (!isLabel(last)) return nullptr;
    last->ref();
    members->remove(last);
    return static_cast<PmGeom*>(last);
}

PmComposit* PmCube::createLabelGeom() {
    SpCoord3 at = origin;
    if (drawKind == 2 || drawKind == 5) at += heightAxis * sizes.height;
    const char* text = "";
    if (labelKind == 0 || labelKind == 1) text = "WORK";
    else if (labelKind == -1) text = "DELETE";
    else if (labelKind == 2) text = "JIGU";
    auto* label = new PmComposit();
    label->addMember(new GmString(at, text, 0, 0));
    return label;
}

PmGeom* PmCube::drawingGeom() {
    if (members == nullptr) return nullptr;
    PmGeom* kept = takeLabel();
    PmGeom* label = nullptr;
    if (kept != nullptr) {
        label = static_cast<PmGeom*>(kept->duplicate());
        kept->unref();
    }
    auto* drawing = new PmComposit();
    if (members->top() != 0) {
        do {
            if (auto* g = dynamic_cast<PmGeom*>(members->item())) {
                if (PmGeom* d = g->drawingGeom()) drawing->addMember(d);
            }
        } while (members->next() != 0);
    }
    if (label == nullptr) label = createLabelGeom();
    members->appendLast(label);
    newBoundarySet();
    drawing->addMember(label);
    return drawing;
}

void PmCube::registerSave() {
    if (PmGeom* label = takeLabel()) {
        label->unref();
        newBoundarySet();
    }
    PmComposit::registerSave();
}

int PmCube::savePart(PrFile* file) {
    if (PmComposit::savePart(file) == 0) return 0;
    platform::ByteWriter w;
    for (double v : {sizes.topWidth, sizes.topDepth, sizes.topRadiusA, sizes.topRadiusB, sizes.bottomWidth,
                     sizes.bottomDepth, sizes.bottomRadiusA, sizes.bottomRadiusB, sizes.height, reserved1,
                     reserved2})
        w.f64(v);
    kq::putCoord(w, origin);
    kq::putCoord(w, heightAxis);
    kq::putCoord(w, widthAxis);
    w.i32(shapeCode % 10);
    w.i32(labelKind);
    w.i32(drawKind);
    w.i32(taperMode);
    w.f64(zoneStart);
    w.f64(zoneEnd);
    for (double t : taper) w.f64(t);
    return kq::writeChunk(file, kPmCubeId, w);
}

int PmCube::loadPart(PrFile* file) {
    if (PmComposit::loadPart(file) == 0) return 0;
    const int length = loadCheck(file, kPmCubeId);
    if (length < 0) return 0;
    std::uint8_t raw[kChunkLength] = {};
    const int head = length <= kOldChunkLength ? kOldChunkLength : kChunkLength;
    if (length < head || !kq::readExact(file, head, raw)) return 0;
    platform::ByteCursor c(raw, sizeof raw);
    for (double* v : {&sizes.topWidth, &sizes.topDepth, &sizes.topRadiusA, &sizes.topRadiusB, &sizes.bottomWidth,
                      &sizes.bottomDepth, &sizes.bottomRadiusA, &sizes.bottomRadiusB, &sizes.height, &reserved1,
                      &reserved2})
        *v = c.f64();
    for (SpCoord3* p : {&origin, &heightAxis, &widthAxis}) {
        const double x = c.f64();
        const double y = c.f64();
        p->set(x, y, c.f64());
    }
    shapeCode = c.i32();
    labelKind = c.i32();
    drawKind = c.i32();
    taperMode = c.i32();
    zoneStart = c.f64();
    zoneEnd = c.f64();
    if (head == kOldChunkLength) {
        taperMode = 0;
        for (double& t : taper) t = 0.0;
    } else {
        for (double& t : taper) t = c.f64();
    }
    // A longer chunk from a later writer: its tail is not ours.
    if (length > head) file->skip(length - head);
    return 1;
}

void PmCube::transform(SpMat44* matrix, int kind) {
    PmComposit::transform(matrix, kind);
    matrix->affineConvertPointVector(origin);
    matrix->affineConvertDirectionVector(heightAxis);
    matrix->affineConvertDirectionVector(widthAxis);
    SpCoord3 depth = SpCoord3::vectorProduct(heightAxis, widthAxis);
    auto scaleOf = [&](SpCoord3 axis) {
        axis.unit();
        matrix->affineConvertDirectionVector(axis);
        return axis.length();
    };
    const double sW = scaleOf(widthAxis);
    const double sD = scaleOf(depth);
    const double sH = scaleOf(heightAxis);
    for (double* v : {&sizes.topWidth, &sizes.topRadiusA, &sizes.bottomWidth, &sizes.bottomRadiusA}) *v *= sW;
    for (double* v : {&sizes.topDepth, &sizes.topRadiusB, &sizes.bottomDepth, &sizes.bottomRadiusB}) *v *= sD;
    sizes.height *= sH;
}
