/*
 * Implements work coordinate systems, the grid and display settings that go with them, and a
 * manager that looks systems up by name and holds the current one. Each system carries two
 * matrices, toModel and toWork, that are inverses of each other; a method that changes one derives
 * the other from it at once. Display geometry is built in work coordinates and mapped through
 * toModel point by point. The manager shares its objects through held and release, and in the file
 * it refers to them by identity, so they must be registered before it is saved.
 */
#include "kernel/model/SfWorkC.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFile.h"
#include "platform/ByteCursor.h"

#include <cmath>
#include <cstring>

namespace {

/// mm: a grid pitch below this is none; such a grid is not drawn (it would put a line at every
/// pixel and divide by nothing). The point tolerance: no real pitch is that fine.
constexpr double kPitchTolerance = 1e-6;
// Two matrices of 128 bytes, the ok byte, three spare bytes and the identity of the name: 256 + 1
// + 3 + 4.
constexpr int kWorkCBytes = 264;
// Three coordinates of 24 bytes each, then 8 bytes of flags.
constexpr int kStatBytes = 80;

} // namespace

// --- SfWorkCStat ---

int SfWorkCStat::snapToGrid(SpCoord3& p) const
{
    const double px = pitch.px, py = pitch.py;
    if (px < kPitchTolerance || py < kPitchTolerance)
        return 0;
    // Adding half a pitch before rounding down picks the nearest line: with pitch 10, 14 gives 10
    // and 15 gives 20. floor keeps this even below zero, where -14 gives -10, and a tie such as
    // -15 goes up to -10.
    p.px = px * std::floor((p.px + px / 2) / px);
    p.py = py * std::floor((p.py + py / 2) / py);
    p.pz = 0.0;
    return 1;
}

PmObject* SfWorkCStat::duplicate() const
{
    auto* copy = new SfWorkCStat();
    copy->axes = axes;
    copy->frame = frame;
    copy->pitch = pitch;
    std::memcpy(copy->flags, flags, sizeof flags);
    return copy;
}

int SfWorkCStat::savePart(PrFile* file)
{
    platform::ByteWriter w;
    kq::putCoord(w, axes);
    kq::putCoord(w, frame);
    kq::putCoord(w, pitch);
    w.bytes(flags, sizeof flags);
    return kq::writeChunk(file, kSfWorkCStatId, w);
}

int SfWorkCStat::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfWorkCStatId, kStatBytes) == 0)
        return 0;
    // The bytes go through a buffer, so a failed read changes none of the settings.
    std::uint8_t raw[kStatBytes];
    if (!kq::readExact(file, kStatBytes, raw))
        return 1;
    platform::ByteCursor c(raw, sizeof raw);
    for (SpCoord3* p : {&axes, &frame, &pitch}) {
        p->px = c.f64();
        p->py = c.f64();
        p->pz = c.f64();
    }
    c.bytes(flags, sizeof flags);
    return 1;
}

// --- SfWorkC ---

SfWorkC::SfWorkC(const SpMat44& m) : toModel(SpMat44::inverse(m, kSingularFrame)), toWork(m), ok(1) { }

SfWorkC::SfWorkC(const SpCoord3& origin, const SpCoord3& px, const SpCoord3& pp)
{
    // If no matrix can be made from the three points, toModel and ok keep their initial values.
    if (toWork.create3pMatrix(origin, px, pp)) {
        toModel = SpMat44::inverse(toWork, kSingularFrame);
        ok = 1;
    }
}

SfWorkC::~SfWorkC()
{
    kq::release(nameText);
}

PmObject* SfWorkC::duplicate() const
{
    auto* copy = new SfWorkC();
    copy->toModel = toModel;
    copy->toWork = toWork;
    copy->ok = ok;
    if (nameText)
        copy->nameText = kq::held(static_cast<PmParamStr*>(nameText->duplicate()));
    return copy;
}

void SfWorkC::move(const SpCoord3& p)
{
    // The origin is a model point, so it is set in toModel, and toWork has to follow.
    toModel.setOrigin(p);
    toWork = SpMat44::inverse(toModel, kSingularFrame);
    ok = 1;
}

void SfWorkC::rotate(double angle, int axis)
{
    // The turn is appended to the model-to-work mapping, so it acts in work coordinates, about the
    // system's own origin.
    toWork.concat(SpMat44(angle, axis));
    toModel = SpMat44::inverse(toWork, kSingularFrame);
    ok = 1;
}

void SfWorkC::setMatrix(const SpMat44& m, int withOrigin)
{
    SpCoord3 origin;
    // The old origin must be fetched before toModel is overwritten; it is put back when withOrigin
    // is 0, so that only the orientation changes.
    toModel.getOrigin(origin);
    toModel = m;
    if (!withOrigin)
        toModel.setOrigin(origin);
    toWork = SpMat44::inverse(toModel, kSingularFrame);
    ok = 1;
}

void SfWorkC::name(const char* text)
{
    kq::release(nameText);
    nameText = kq::held(new PmParamStr(text, 0));
}

const char* SfWorkC::name() const
{
    // The text belongs to the name object, so the pointer should not be kept across a rename or a
    // load.
    return nameText ? nameText->getString() : "";
}

SpCoord3 SfWorkC::normalVector() const
{
    SpCoord3 n;
    toModel.normalVector(n);
    return n;
}

// Fills three entries of out with the model directions of the work axes. Subtracting the mapped
// origin removes the shift, and unit removes any scale.
void SfWorkC::getWorkDirAxis(SpCoord3* out) const
{
    SpCoord3 origin(0, 0, 0);
    workToModel(origin);
    for (int i = 0; i < 3; ++i) {
        SpCoord3 tip(i == 0, i == 1, i == 2);
        workToModel(tip);
        out[i] = tip - origin;
        out[i].unit();
    }
}

// Returns a new composite holding only the parts that state switches on; with all of them off it
// is still returned, without members. state must not be null.
PmComposit* SfWorkC::createDrawingGeom(const SfWorkCStat* state) const
{
    auto* composite = new PmCompWorkC();
    const SpCoord3 axes = state->axisLength(), frame = state->frameSize(), pitch = state->gridPitch();
    auto model = [this](double x, double y, double z) {
        SpCoord3 p(x, y, z);
        workToModel(p);
        return p;
    };
    if (state->showAxes()) {
        const SpCoord3 origin = model(0, 0, 0);
        const SpCoord3 ends[3] = {model(axes.px, 0, 0), model(0, axes.py, 0), model(0, 0, axes.pz)};
        for (int i = 0; i < 3; ++i) {
            auto* arrow = new PmArrow(ends[i], origin);
            // Gives the labels X, Y and Z for i = 0, 1 and 2.
            arrow->label(static_cast<std::uint8_t>('X' + i));
            composite->axisGeom(i, arrow);
        }
    }
    if (state->showFrame()) {
        const double hx = frame.px / 2, hy = frame.py / 2;
        // The frame is centred on the origin: 200 by 100 gives corners at x = -100 and 100, y =
        // -50 and 50. The corners run round the edge, so joining each to the next, with the last
        // going back to corner 0, closes the outline.
        const SpCoord3 corners[4] = {model(-hx, -hy, 0), model(hx, -hy, 0), model(hx, hy, 0), model(-hx, hy, 0)};
        auto* lines = new PmComposit();
        for (int i = 0; i < 4; ++i)
            lines->addMember(new PmLine(corners[i], corners[(i + 1) % 4]));
        composite->planeGeom(lines);
    }
    if (state->showGrid() && pitch.px > kPitchTolerance && pitch.py > kPitchTolerance) {
        const SpCoord3 e = model(0, 0, 0);
        // The counts cover half the frame and are cut to whole steps: a width of 200 with pitch 30
        // gives 3, which reaches 90 and stays inside the edge at 100.
        const int nx = static_cast<int>(frame.px / pitch.px / 2);
        const int ny = static_cast<int>(frame.py / pitch.py / 2);
        // Subtracting the mapped origin turns the mapped points into step vectors, free of the
        // system's position.
        composite->addMember(new PmGrid(e, model(pitch.px, 0, 0) - e, model(0, pitch.py, 0) - e, nx, ny));
    }
    return composite;
}

// The chunk refers to the name by identity, so the name object has to be registered as well.
void SfWorkC::registerSave()
{
    PmObject::registerSave();
    if (nameText)
        nameText->registerSave();
}

int SfWorkC::savePart(PrFile* file)
{
    platform::ByteWriter w;
    kq::putMatrix(w, toModel);
    kq::putMatrix(w, toWork);
    w.u8(ok);
    w.bytes(spare, 3);
    w.i32(kq::savedIdentity(nameText));
    return kq::writeChunk(file, kSfWorkCId, w);
}

int SfWorkC::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfWorkCId, kWorkCBytes) == 0)
        return 0;
    std::uint8_t raw[kWorkCBytes];
    if (!kq::readExact(file, kWorkCBytes, raw))
        return 1;
    platform::ByteCursor c(raw, sizeof raw);
    kq::getMatrix(c, toModel);
    kq::getMatrix(c, toWork);
    ok = c.u8();
    c.bytes(spare, 3);
    const std::int32_t nameId = c.i32();
    kq::release(nameText);
    // If the identity leads to no object of the name type, the pointer becomes null and name()
    // returns an empty text.
    nameText = kq::held(dynamic_cast<PmParamStr*>(kq::resolveReference(nameId, PmParamStr::kTypeId)));
    return 1;
}

// --- SfWorkCMg ---

SfWorkCMg::~SfWorkCMg()
{
    kq::release(currentSystem);
    kq::release(stat);
    kq::release(list);
}

// Creates only what is missing, so repeated calls keep the existing settings and list.
void SfWorkCMg::setupWork()
{
    if (!stat)
        stat = kq::held(new SfWorkCStat());
    if (!list)
        list = kq::held(new PmList());
}

void SfWorkCMg::setCurrent(SfWorkC* system)
{
    // The new system is held before the old one is released; in the other order, setting the same
    // system again could destroy it. The system is shared, not copied.
    kq::held(system);
    kq::release(currentSystem);
    currentSystem = system;
}

int SfWorkCMg::appendLast(SfWorkC* system)
{
    return list ? list->appendLast(system) : 0;
}

SfWorkC* SfWorkCMg::find(const char* name)
{
    // Searches with the list's own position, which it moves. The first match wins, so a later
    // system of the same name is not reached, and a null name finds the first unnamed one.
    if (!list || !list->top())
        return nullptr;
    do {
        auto* w = dynamic_cast<SfWorkC*>(list->item());
        if (w && std::strcmp(w->name(), name ? name : "") == 0)
            return w;
    } while (list->next());
    return nullptr;
}

// Removes one system, the first of that name. The current system isn't touched, even if it is the
// one removed.
int SfWorkCMg::removeByName(const char* name)
{
    SfWorkC* w = find(name);
    return w ? list->remove(w) : 0;
}

int SfWorkCMg::setCurrentByName(const char* name)
{
    SfWorkC* w = find(name);
    // An unknown name leaves the current system in place.
    if (!w)
        return 0;
    setCurrent(w);
    return 1;
}

int SfWorkCMg::contains(SfWorkC* system)
{
    return list && list->current(system) ? 1 : 0;
}

void SfWorkCMg::registerSave()
{
    PmObject::registerSave();
    if (currentSystem)
        currentSystem->registerSave();
    if (stat)
        stat->registerSave();
    if (list)
        list->registerSave();
}

int SfWorkCMg::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(kq::savedIdentity(currentSystem));
    w.i32(kq::savedIdentity(stat));
    w.i32(kq::savedIdentity(list));
    w.i32(word);
    return kq::writeChunk(file, kSfWorkCMgId, w);
}

int SfWorkCMg::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfWorkCMgId, 16) == 0)
        return 0;
    // Nothing is released until all four words are in, so a failed read keeps the present objects.
    std::int32_t v[4] = {};
    for (std::int32_t& x : v)
        if (!file->readInt(x))
            return 1;
    kq::release(currentSystem);
    kq::release(stat);
    kq::release(list);
    currentSystem = kq::held(dynamic_cast<SfWorkC*>(kq::resolveReference(v[0], kSfWorkCId)));
    stat = kq::held(dynamic_cast<SfWorkCStat*>(kq::resolveReference(v[1], kSfWorkCStatId)));
    list = kq::held(dynamic_cast<PmList*>(kq::resolveReference(v[2], PmList::kTypeId)));
    word = v[3];
    return 1;
}

PmObject* SfWorkCMg::duplicate() const
{
    auto* copy = new SfWorkCMg();
    if (currentSystem)
        copy->currentSystem = kq::held(static_cast<SfWorkC*>(currentSystem->duplicate()));
    if (stat)
        copy->stat = kq::held(static_cast<SfWorkCStat*>(stat->duplicate()));
    if (list)
        copy->list = kq::held(static_cast<PmList*>(list->duplicate()));
    copy->word = word;
    return copy;
}
