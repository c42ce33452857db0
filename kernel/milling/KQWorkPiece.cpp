// The stock blocks of a milling document: their record, their layer table and the list of them
// read from a text file.
#include "kernel/milling/KQWorkPiece.h"

#include "kernel/milling/KQLayerInfo.h"
#include "kernel/milling/PaddedText.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/TpArray.h"
#include "platform/CNumber.h"

#include <cstdio>
#include <cstring>

namespace {

// Every work piece's list and the document's own list carry this name in the status list, so the
// work id inside a list tells them apart. KQWorkbay.cpp has its own constant that must stay equal.
constexpr const char* kLayerListName = "__layer__";
constexpr int kLineBuffer = 512;

// "%lf" of one item: leading white space skipped, the longest number prefix taken.
bool convertReal(const char* text, double& value)
{
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == '\v' || *text == '\f')
        ++text;
    std::size_t used = 0;
    double v = 0;
    if (!platform::parseDoublePrefix(text, v, used) || used == 0)
        return false;
    // Written only after a successful conversion, so a failed one leaves the caller's value as it
    // was. "12.5mm" gives 12.5, "mm" gives false.
    value = v;
    return true;
}

} // namespace

KQWorkPiece::~KQWorkPiece()
{
    kq::release(boundary_);
    kq::release(drawing_);
    kq::release(layers_);
}

// savePart writes only the identity of the boundary, so the boundary is registered as an object of
// its own. The drawing is left out because it can be derived from the boundary again.
void KQWorkPiece::registerSave()
{
    PmObject::registerSave();
    if (boundary_)
        boundary_->registerSave();
}

int KQWorkPiece::savePart(PrFile* file)
{
    platform::ByteWriter w;
    for (int i = 0; i < 6; ++i)
        w.f64(static_cast<const double*>(box_)[i]);
    // The field order is the file format: box, id, current project, boundary identity, name,
    // comment. loadPart reads in the same order, so a change here needs one there.
    w.i32(id_);
    w.i32(currentProject_);
    w.i32(kq::savedIdentity(boundary_));
    kq::putPaddedText(w, name_);
    kq::putPaddedText(w, comment_);
    // The stored length counts four bytes more than follow; readers expect it so.
    const int length = 72 + name_.saveSize() + comment_.saveSize();
    return file->writeInt(kTypeId) && file->writeInt(length) &&
           file->write(static_cast<int>(w.size()), w.data().data()) != 0;
}

// Reads everything into locals first and assigns the members only after the last check, so a
// failed load leaves the work piece unchanged.
int KQWorkPiece::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kTypeId);
    if (length < 0)
        return 0;
    double box[6];
    std::int32_t ints[3];
    int consumed = 60;
    if (!kq::readDoubles(file, box, 6) || !file->readInt(ints[0]) || !file->readInt(ints[1]) || !file->readInt(ints[2]))
        return 0;
    SpString name, comment;
    int used = 0;
    if (!kq::readPaddedText(file, name, file->left(), used))
        return 0;
    consumed += used;
    if (!kq::readPaddedText(file, comment, file->left(), used))
        return 0;
    consumed += used;
    if (consumed > length) {
        std::printf("ERROR : ID (%d) : LEN (%d:%d)\n", kTypeId, length, consumed);
        return 0;
    }
    // The length word is four more than the fields written; skip only what really follows.
    file->skip(length - 4 - consumed);
    box_.initialize(box, box + 3);
    id_ = ints[0];
    currentProject_ = ints[1];
    kq::release(boundary_);
    // A reference to an object that is not a PmComposit leaves the piece without a boundary.
    boundary_ = kq::held(dynamic_cast<PmComposit*>(kq::resolveReference(ints[2], 1221)));
    // The old drawing belonged to the replaced boundary. No new one is made here:
    // CreateDrawingGeomtery has to run after loading, as KQWorkbay::BuildMillingPicture does.
    kq::release(drawing_);
    name_ = name;
    comment_ = comment;
    return 1;
}

// Boundary, drawing and layer table are duplicated, not shared, so changing the copy leaves this
// piece alone. The current project id is not carried over and starts at 0.
PmObject* KQWorkPiece::duplicate() const
{
    auto* copy = new KQWorkPiece;
    copy->box_ = box_;
    copy->id_ = id_;
    copy->name_ = name_;
    copy->comment_ = comment_;
    copy->boundary_ = kq::heldDuplicate(boundary_);
    copy->drawing_ = kq::heldDuplicate(drawing_);
    copy->layers_ = kq::heldDuplicate(layers_);
    return copy;
}

// The position is the minimum corner: position (10, 0, 0) with size (100, 50, 20) gives the
// maximum corner (110, 50, 20). A refused size returns before any member is changed.
int KQWorkPiece::Create(int id, const char* name, const double* size, const double* position)
{
    for (int i = 0; i < 3; ++i)
        if (!(size[i] >= kMinSize))
            return -1;
    for (int i = 0; i < 3; ++i)
        if (size[i] > kMaxSize)
            return -2;
    const double max[3] = {position[0] + size[0], position[1] + size[1], position[2] + size[2]};
    SetBoundary(position, max);
    id_ = id;
    SetName(name);
    return 0;
}

void KQWorkPiece::SetName(const char* name)
{
    name_ = name ? name : "";
}

// Keeps three things in step: the box, the composite of its edge lines and the drawing made from
// that composite. If createLines reports an error, the piece gets an empty composite.
void KQWorkPiece::SetBoundary(const double* min, const double* max)
{
    box_.initialize(min, max);
    TpArray<SpLine3> lines;
    auto* composite = new PmComposit;
    if (box_.createLines(lines) == 0)
        for (int i = 0; i < lines.arraySize(); ++i)
            composite->addMember(new PmLine(lines[i]));
    kq::release(boundary_);
    boundary_ = kq::held(composite);
    CreateDrawingGeomtery();
}

void KQWorkPiece::SetBoundary(const SpBox& box)
{
    // The box converts to six doubles, the minimum corner first, so the maximum corner starts at
    // index 3.
    const double* b = box;
    SetBoundary(b, b + 3);
}

int KQWorkPiece::SetPosition(double* position)
{
    return GetPosition(position);
}

// Derives the drawing from the boundary and replaces the one held before. Without a boundary it
// returns null and leaves the present drawing in place. The returned pointer is held by the piece.
PmGeom* KQWorkPiece::CreateDrawingGeomtery()
{
    if (!boundary_)
        return nullptr;
    kq::release(drawing_);
    drawing_ = kq::held(boundary_->drawingGeom());
    return drawing_;
}

int KQWorkPiece::GetName(SpString& name) const
{
    name = name_;
    return 0;
}

int KQWorkPiece::GetBoundary(SpBox& box) const
{
    box = box_;
    return 0;
}

int KQWorkPiece::GetSize(double* size) const
{
    size[0] = box_.xmax() - box_.xmin();
    size[1] = box_.ymax() - box_.ymin();
    size[2] = box_.zmax() - box_.zmin();
    return 0;
}

int KQWorkPiece::GetPosition(double* position) const
{
    position[0] = box_.xmin();
    position[1] = box_.ymin();
    position[2] = box_.zmin();
    return 0;
}

int KQWorkPiece::GetPosition(SpCoord3& position) const
{
    position = SpCoord3(box_.xmin(), box_.ymin(), box_.zmin());
    return 0;
}

void KQWorkPiece::SetEffective(int effective)
{
    // The sign of the id is the flag and its magnitude the number: 7 becomes -7 for 0 and 7 again
    // for non-zero. An id of 0 has no sign to change and never counts as effective.
    if ((effective != 0 && id_ < 0) || (effective == 0 && id_ > 0))
        id_ = -id_;
}

void KQWorkPiece::takeLayers(KQLayerInfo* table)
{
    // Duplicated before the old table is released, so passing the piece's own table works too. The
    // piece keeps a separate copy.
    KQLayerInfo* copy = kq::heldDuplicate(table);
    kq::release(layers_);
    layers_ = copy;
}

// An existing table is updated in place, so pointers from GetLayerInfo() stay good; otherwise the
// piece takes a copy. The result is false in both cases.
bool KQWorkPiece::SetLayerTable(KQLayerInfo* table)
{
    if (layers_)
        layers_->GetLayerInfo(table, false);
    else
        takeLayers(table);
    return false;
}

// Copies the piece's table into the caller's. When the piece has none, the direction turns round
// and the piece takes a copy of the caller's table.
void KQWorkPiece::GetLayerTable(KQLayerInfo* table)
{
    if (layers_) {
        if (table)
            table->GetLayerInfo(layers_, true);
    } else {
        takeLayers(table);
    }
}

// True tells that the piece had a table to roll back, false that it has just taken a copy instead.
bool KQWorkPiece::RollbackLayerTable(KQLayerInfo* table)
{
    if (layers_) {
        layers_->RollbackLayer(table);
        return true;
    }
    takeLayers(table);
    return false;
}

bool KQWorkPiece::SyncLayerTable(bool load, PmList* status)
{
    if (!status)
        return false;
    PmListTag* found = nullptr;
    if (status->top()) {
        do {
            auto* tag = dynamic_cast<PmListTag*>(status->item());
            // In a do-while loop, continue goes to the condition, so status->next() still moves on
            // past an item of another kind or name.
            if (!tag || !(tag->name() == kLayerListName))
                continue;
            // The work id is stored inside the list, so the list is read into a temporary table
            // just to compare it.
            KQLayerInfo probe;
            probe.GetLayerInfo(tag);
            if (probe.GetWorkId() == id_) {
                found = tag;
                break;
            }
        } while (status->next());
    }
    // When no list is found, the piece's table is left alone and false tells CheckLayerTable to
    // supply the document's table.
    if (load) {
        if (!found)
            return false;
        auto* table = new KQLayerInfo;
        table->GetLayerInfo(found);
        kq::release(layers_);
        layers_ = kq::held(table);
        return true;
    }
    // The earlier list is taken out before the new one is appended, so repeated saving does not
    // pile up lists for this piece.
    if (found)
        status->remove(found);
    if (!layers_)
        layers_ = kq::held(new KQLayerInfo);
    auto* list = new PmListTag(kLayerListName);
    layers_->CreateSaveList(list, id_);
    status->appendLast(list);
    return true;
}

PmList* KQWorkPiece::loadFromTextFile(const char* path)
{
    std::FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f)
        return nullptr;
    PmList* result = nullptr;
    char line[kLineBuffer];
    while (std::fgets(line, kLineBuffer, f)) {
        // A '#' marks a comment only in the first column.
        if (line[0] == '\n' || line[0] == '#' || (line[0] == '\r' && line[1] == '\n'))
            continue;
        KQWorkPiece* piece = CreateFromTextLine(line);
        if (!piece)
            continue;
        if (!result)
            result = new PmList;
        result->appendLast(piece);
    }
    std::fclose(f);
    return result;
}

// Cuts the line up in place. "Plate\t100\t50\t20\tsteel\n" gives the name "Plate", a box from (0,
// 0, 0) to (100, 50, 20) and the comment "steel". The id stays 0.
KQWorkPiece* KQWorkPiece::CreateFromTextLine(char* line)
{
    if (!line)
        return nullptr;
    const std::size_t n = std::strlen(line);
    // The line feed is required: a last line without one, or a piece of a line too long for the
    // buffer, yields no work piece.
    char* end = static_cast<char*>(std::memchr(line, '\n', n < kLineBuffer ? n : kLineBuffer));
    if (!end)
        return nullptr;
    *end = '\0';
    if (end > line && end[-1] == '\r') // CRLF reads like LF
        end[-1] = '\0';
    char* tab = std::strchr(line, '\t');
    if (!tab)
        return nullptr;
    *tab = '\0';
    const char* name = line;
    char* cursor = tab + 1;
    double xyz[3];
    const char* comment = nullptr;
    for (int i = 0; i < 3; ++i) {
        if (cursor == nullptr)
            return nullptr; // fewer than three numbers
        char* next = std::strchr(cursor, '\t');
        if (next)
            *next = '\0';
        // A number that does not convert gives no work piece rather than an undefined box.
        if (!convertReal(cursor, xyz[i]))
            return nullptr;
        // Null marks the end of the line. With "Plate\t100\t50\n" it is set after 50, and the
        // third turn of the loop returns null.
        cursor = next ? next + 1 : nullptr;
    }
    // Everything after the third number's tab is the comment, further tabs included.
    if (cursor)
        comment = cursor;
    auto* made = new KQWorkPiece;
    const double origin[3] = {0, 0, 0};
    made->box_.initialize(origin, xyz);
    made->SetName(name);
    if (comment)
        made->comment_ = comment;
    made->CreateDrawingGeomtery();
    return made;
}

// Only pointers into the caller's text are kept, so the text must be writable and outlive the
// record. Until the first GetItem, the current item is the start of the text.
int KQTextRecord::SetTextRecord(char* text)
{
    start_ = item_ = cursor_ = text;
    count_ = 0;
    return 0;
}

// "a\t\tb" gives "a", "", "b" and from then on "" at each call, with the count still rising. The
// caller must therefore know how many items to expect.
char* KQTextRecord::GetItem()
{
    if (!cursor_)
        return nullptr;
    item_ = cursor_;
    char* tab = std::strchr(cursor_, '\t');
    if (tab) {
        *tab = '\0';
        cursor_ = tab + 1;
    } else {
        cursor_ += std::strlen(cursor_);
    }
    ++count_;
    return item_;
}

char* KQTextRecord::GetItemSP()
{
    if (!cursor_)
        return nullptr;
    char* p = cursor_;
    while (*p == ' ')
        ++p;
    if (*p == '\0')
        return nullptr;
    // The item starts at the skipped spaces: "  12 7" gives "  12", then "7", then null. The
    // Format methods skip leading white space, so numbers convert all the same.
    item_ = cursor_;
    char* space = std::strchr(p, ' ');
    if (space) {
        *space = '\0';
        cursor_ = space + 1;
    } else {
        cursor_ = p + std::strlen(p);
    }
    ++count_;
    return item_;
}

int KQTextRecord::FormatInteger(int& value) const
{
    int out = 0;
    // Reads a leading integer and ignores what follows: "12abc" gives 12 and "3.7" gives 3.
    if (!item_ || std::sscanf(item_, "%d", &out) != 1)
        return -1;
    value = out;
    return 0;
}

int KQTextRecord::FormatReal(double& value) const
{
    return convertReal(item_, value) ? 0 : -1;
}
