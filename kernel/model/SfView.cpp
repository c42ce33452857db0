/*
 * Keeps sets of eight views, each with two matrices, a state record and a name, and a manager
 * holding a current set and a list of sets. A standard orientation is loaded into a view's base
 * matrix, scaled by the view size and copied to its view matrix. A set is stored as one chunk with
 * its texts inline, whereas the manager stores only the identities of its set and list, which are
 * saved as objects of their own. Loading a set fills local copies first and takes them over once
 * all eight views have been read.
 */
#include "kernel/model/SfView.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// View orientations in the matrix's storage order (rows x, y, normal, origin).
constexpr double kFront[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
constexpr double kRight[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
constexpr double kLeft[16] = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
// The entries are 1/sqrt(2), 1/sqrt(6), 1/sqrt(3) and sqrt(2/3), so the first three rows have
// length 1 and the matrix brings no scale of its own. The equal magnitudes in the third column
// tilt the three axes equally towards the viewer.
constexpr double kIso[16] = {
    0.707106781, -0.40824829, 0.577350269, 0, 0.707106781, 0.40824829, -0.577350269, 0, 0, 0.81649658,
    0.577350269, 0,           0,           0, 0,           1};
// Eleven doubles (88 bytes), five flag bytes and three spare bytes.
constexpr int kStatRecordBytes = 96;

void putCoord(platform::ByteWriter& w, const SpCoord3& p)
{
    w.f64(p.px);
    w.f64(p.py);
    w.f64(p.pz);
}

void getCoord(platform::ByteCursor& c, SpCoord3& p)
{
    p.px = c.f64();
    p.py = c.f64();
    p.pz = c.f64();
}

/// A counted text: int32 size with the zero, the bytes and the zero.
void putText(platform::ByteWriter& w, const SpString& s)
{
    w.i32(s.length() + 1);
    w.bytes(s.data, static_cast<std::size_t>(s.length()) + 1);
}

/// Reads a counted text written by `putText`, within `limit` bytes of the chunk.
bool getText(PrFile* file, std::int64_t limit, SpString& out, int& used)
{
    std::int32_t size = 0;
    // The size is checked against both the chunk and the rest of the file before any memory is
    // allocated for it. The 4 is the size word itself.
    if (limit < 4 || !file->readInt(size) || size < 0 || size > limit - 4 || size > file->left())
        return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    file->read(size, bytes.data());
    // The text ends at its first zero byte, but used below counts the full stored size, so the
    // caller's position in the chunk stays right. A size of 0 gives an empty text.
    out = bytes.c_str();
    used = 4 + size;
    return true;
}

} // namespace

// --- SfViewMat ---

void SfViewMat::setAllMatrix(double size)
{
    if (size < 1.0)
        size = 1.0;
    // The scale is multiplied onto the present base, so repeated calls add up: size 400 gives
    // 0.0025, and a second call gives 0.0025 * 0.0025. The orientation methods therefore reset
    // base before they come here.
    base.concat(SpMat44(1.0 / size));
    view = base;
}

void SfViewMat::top(double size)
{
    base.unit();
    setAllMatrix(size);
}

void SfViewMat::front(double size)
{
    base = kFront;
    setAllMatrix(size);
}

void SfViewMat::left(double size)
{
    base = kLeft;
    setAllMatrix(size);
}

void SfViewMat::right(double size)
{
    base = kRight;
    setAllMatrix(size);
}

void SfViewMat::iso(double size)
{
    base = kIso;
    setAllMatrix(size);
}

void SfViewMat::save(platform::ByteWriter& w) const
{
    kq::putMatrix(w, view);
    kq::putMatrix(w, base);
}

void SfViewMat::load(const std::uint8_t* bytes)
{
    // Two matrices of sixteen doubles, 2 * 128 bytes, with the view matrix first as save writes
    // them.
    platform::ByteCursor c(bytes, 256);
    kq::getMatrix(c, view);
    kq::getMatrix(c, base);
}

// --- SfViewStat ---

void SfViewStat::initialize()
{
    d.width = 0.0;
    d.height = 0.0;
    d.effective = d.detectable = d.visible = d.clipping = d.drawWithClip = 0;
    std::memset(d.spare, 0, sizeof d.spare);
}

void SfViewStat::save(platform::ByteWriter& w) const
{
    // The order of these fields is the file format: SfView::loadPart unpacks the 96 bytes in the
    // same sequence and then reads the name.
    putCoord(w, d.position);
    w.f64(d.width);
    w.f64(d.height);
    putCoord(w, d.point2);
    putCoord(w, d.point3);
    w.u8(d.effective);
    w.u8(d.detectable);
    w.u8(d.visible);
    w.u8(d.clipping);
    w.u8(d.drawWithClip);
    w.bytes(d.spare, 3);
    putText(w, nameText);
}

// --- SfView ---

SfView::SfView()
{
    // Views 4 to 7 are not reset: they keep identity matrices and stay neither effective nor
    // visible.
    for (int type = 0; type < 4; ++type)
        reset(type, kDefaultSize);
}

void SfView::reset(int type, double size)
{
    switch (type) {
    case 0:
        matrices[0].top(size);
        break;
    case 1:
        matrices[1].front(size);
        break;
    case 2:
        matrices[2].right(size);
        break;
    case 3:
        matrices[3].iso(size);
        break;
    default:
        return;
    }
    states[type].effective(1);
    states[type].visible(1);
}

void SfView::currentViewNo(int n)
{
    // current indexes the matrices and states unchecked elsewhere, so it has to stay within 0 to
    // 7.
    if (n >= 0 && n < kViews)
        current = n;
}

void SfView::viewLayout(int n)
{
    if (n >= 1 && n <= 4)
        layout = n;
}

// Copies the data of a set, texts included, into this one; other must not be null. The matrices
// are taken as they are, without scaling them again.
void SfView::copyData(const SfView* other)
{
    layout = other->layout;
    current = other->current;
    for (int i = 0; i < kViews; ++i) {
        matrices[i].view = other->matrices[i].view;
        matrices[i].base = other->matrices[i].base;
        states[i].d = other->states[i].d;
        states[i].nameText = other->states[i].nameText;
    }
    cx = other->cx;
    cy = other->cy;
    layoutText = other->layoutText;
}

PmObject* SfView::duplicate() const
{
    auto* copy = new SfView();
    copy->copyData(this);
    return copy;
}

int SfView::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(layout);
    w.i32(current);
    for (const SfViewMat& m : matrices)
        m.save(w);
    for (const SfViewStat& s : states)
        s.save(w);
    w.f64(cx);
    w.f64(cy);
    putText(w, layoutText);
    return kq::writeChunk(file, kSfViewId, w);
}

int SfView::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kSfViewId);
    if (length <= 0)
        return 0;
    // Layout and current view take 8 bytes and the eight matrix pairs 8 * 256, so the fixed part
    // is 2056 bytes.
    const int fixed = 8 + kViews * SfViewMat::getSize();
    std::vector<std::uint8_t> head(static_cast<std::size_t>(fixed));
    if (length < fixed || !kq::readExact(file, fixed, head.data()))
        return 0;
    platform::ByteCursor c(head.data(), head.size());
    const int storedLayout = c.i32();
    const int storedCurrent = c.i32();
    // Matrices and states are collected in locals, so a chunk that breaks off within the eight
    // views leaves this set unchanged.
    SfViewMat m[kViews];
    for (int i = 0; i < kViews; ++i)
        m[i].load(head.data() + 8 + i * SfViewMat::getSize());
    int used = fixed;
    SfViewStat s[kViews];
    for (SfViewStat& state : s) {
        std::uint8_t record[kStatRecordBytes];
        if (length - used < kStatRecordBytes || !kq::readExact(file, kStatRecordBytes, record))
            return 0;
        platform::ByteCursor r(record, sizeof record);
        getCoord(r, state.d.position);
        state.d.width = r.f64();
        state.d.height = r.f64();
        getCoord(r, state.d.point2);
        getCoord(r, state.d.point3);
        state.d.effective = r.u8();
        state.d.detectable = r.u8();
        state.d.visible = r.u8();
        state.d.clipping = r.u8();
        state.d.drawWithClip = r.u8();
        r.bytes(state.d.spare, 3);
        int textBytes = 0;
        // used does not include this state's record yet, so its 96 bytes are taken off the limit
        // as well.
        if (!getText(file, length - used - kStatRecordBytes, state.nameText, textBytes))
            return 0;
        used += kStatRecordBytes + textBytes;
    }
    // Range checks of the setters do not apply to stored values: keep them as written.
    layout = storedLayout;
    // The view number is the exception to keeping stored values: it is used as an array index, so
    // one outside 0 to 7 becomes 0.
    current = storedCurrent >= 0 && storedCurrent < kViews ? storedCurrent : 0;
    for (int i = 0; i < kViews; ++i) {
        matrices[i] = m[i];
        states[i] = s[i];
    }
    if (used == length)
        return 1; // written without centre and layout name: the defaults stay
    double centre[2];
    int textBytes = 0;
    // The views are already taken over here, so a failure in this tail returns 0 with the new
    // views in place and the old centre.
    if (length - used < 16 || !kq::readDoubles(file, centre, 2) ||
        !getText(file, length - used - 16, layoutText, textBytes))
        return 0;
    cx = centre[0];
    cy = centre[1];
    // Bytes behind the layout name are passed over, so the file ends up at the end of the chunk.
    file->skip(length - used - 16 - textBytes);
    return 1;
}

// --- SfViewMg ---

SfViewMg::SfViewMg() : views(kq::held(new PmList())) { }

SfViewMg::~SfViewMg()
{
    kq::release(current);
    kq::release(views);
}

int SfViewMg::addView(SfView* view)
{
    views->appendLast(view);
    return 1;
}

int SfViewMg::removeView(SfView* view)
{
    views->remove(view);
    return 1;
}

// The first call creates the manager's own set and later calls overwrite it. Later changes to view
// don't show in it, and view must not be null.
void SfViewMg::setCurrentView(SfView* view)
{
    if (!current)
        current = kq::held(new SfView());
    current->copyData(view);
}

SfView* SfViewMg::findView(const char* layoutName)
{
    // The walk moves the list's own position, so it must not run inside another walk of the same
    // list. A null name is compared as an empty one and finds the first unnamed set.
    if (!views || !views->top())
        return nullptr;
    do {
        auto* v = dynamic_cast<SfView*>(views->item());
        if (v && std::strcmp(v->layoutName(), layoutName ? layoutName : "") == 0)
            return v;
    } while (views->next());
    return nullptr;
}

// savePart writes only the identities of the set and the list, so both have to be registered for
// saving too.
void SfViewMg::registerSave()
{
    PmObject::registerSave();
    if (current)
        current->registerSave();
    if (views)
        views->registerSave();
}

int SfViewMg::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(kq::savedIdentity(current));
    w.i32(kq::savedIdentity(views));
    w.i32(words[0]);
    w.i32(words[1]);
    return kq::writeChunk(file, kSfViewMgId, w);
}

int SfViewMg::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfViewMgId, 16) == 0)
        return 0;
    // All four words are read before the old objects are released, so a failed read leaves the
    // manager unchanged.
    std::int32_t v[4] = {};
    for (std::int32_t& x : v)
        if (!file->readInt(x))
            return 1;
    kq::release(current);
    kq::release(views);
    // An object of another type becomes null through the cast, so either pointer can be null after
    // a load.
    current = kq::held(dynamic_cast<SfView*>(kq::resolveReference(v[0], kSfViewId)));
    views = kq::held(dynamic_cast<PmList*>(kq::resolveReference(v[1], PmList::kTypeId)));
    words[0] = v[2];
    words[1] = v[3];
    return 1;
}

PmObject* SfViewMg::duplicate() const
{
    auto* copy = new SfViewMg();
    if (current)
        copy->current = kq::held(static_cast<SfView*>(current->duplicate()));
    if (views) {
        // The constructor has already given the copy an empty list, which must be released before
        // its pointer is replaced.
        kq::release(copy->views);
        copy->views = kq::held(static_cast<PmList*>(views->duplicate()));
    }
    copy->words[0] = words[0];
    copy->words[1] = words[1];
    return copy;
}
