// Processes: identity, status rules, milling area, targets, value access through the blocks,
// copies and the process record.
#include "kernel/milling/KQProfile.h"

#include "kernel/milling/KQCamParameter.h"
#include "kernel/milling/KQPolyline.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/PaddedText.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PmSurface.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/numeric/KernelNotes.h"

#include "platform/ByteWriter.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Target entities ------------------------------------------------------------------------------

int KQCamSurfaceProperty::AddTargetSurface(int entity, int value)
{
    // The arrays' size is the capacity and count the part in use. With ten slots all used, both
    // grow to 20 and the new pair goes to index 10, which is returned.
    if (count >= entities.arraySize())
        Resize(count + 10);
    entities[count] = entity;
    values[count] = value;
    return count++;
}

int KQCamSurfaceProperty::Resize(int n)
{
    entities.resize(n);
    values.resize(n);
    // Shrinking below the used part drops the entries at the end, so count stays within the
    // arrays.
    if (count > entities.arraySize())
        count = entities.arraySize();
    return n;
}

// Removes only the first entry with that number; a duplicate stays. Both arrays lose the same
// index, which keeps each entity beside its value. Returns -1 when the number is not found.
int KQCamSurfaceProperty::Delete(int entity)
{
    for (int i = 0; i < count; ++i) {
        if (entities[i] == entity) {
            entities.removeData(i);
            values.removeData(i);
            --count;
            return 0;
        }
    }
    return -1;
}

void KQCamSurfaceProperty::Clear()
{
    // The whole capacity is zeroed, not just the used part, because savePart writes every slot.
    for (int i = 0; i < entities.arraySize(); ++i) {
        entities[i] = 0;
        values[i] = 0;
    }
    count = 0;
}

int KQCamSurfaceProperty::savePart(PrFile* file)
{
    // Both arrays are written at full capacity, each after its byte count. With 3 entries in 10
    // slots the payload is 4 + (4 + 40) + (4 + 40) = 92 bytes, and the leading 3 tells how many
    // count.
    const int capacity = entities.arraySize();
    platform::ByteWriter w;
    w.i32(count);
    w.i32(4 * capacity);
    for (int i = 0; i < capacity; ++i)
        w.i32(entities[i]);
    w.i32(4 * capacity);
    for (int i = 0; i < capacity; ++i)
        w.i32(values[i]);
    return kq::writeChunk(file, kTypeId, w);
}

namespace {

// Reads a byte count and that many bytes of ints into array, inside what is left of a chunk
// ending at `end`. A count of 0 or less keeps the array.
bool readIntArray(PrFile* file, SpArrayI& array, std::int64_t end)
{
    std::int32_t bytes = 0;
    if (end - file->tell() < 4 || !file->readInt(bytes) || bytes > end - file->tell())
        return false;
    if (bytes <= 0)
        return true;
    array.resize(bytes / 4);
    for (int i = 0; i < bytes / 4; ++i) {
        std::int32_t v = 0;
        file->readInt(v);
        array[i] = v;
    }
    // Bytes that do not fill an int are passed over: a count of 10 gives two ints and skips 2.
    file->skip(bytes % 4);
    return true;
}

} // namespace

int KQCamSurfaceProperty::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kTypeId);
    if (length < 0 || length > file->left())
        return 0;
    const std::int64_t end = file->tell() + static_cast<std::int64_t>(length);
    std::int32_t n = 0;
    if (length < 4 || !file->readInt(n))
        return 0;
    // Both arrays are read into locals and the members are assigned only after every check, so a
    // refused record leaves the object as it was.
    SpArrayI e, v;
    if (!readIntArray(file, e, end) || !readIntArray(file, v, end))
        return 0;
    // The count may not run past either array.
    if (n < 0 || n > e.arraySize() || n > v.arraySize())
        return 0;
    // The values follow the entities' size, since AddTargetSurface checks only the entities'
    // capacity before it writes to both.
    if (v.arraySize() != e.arraySize())
        v.resize(e.arraySize());
    file->skip(end - file->tell());
    entities = e;
    values = v;
    count = n;
    return 1;
}

PmObject* KQCamSurfaceProperty::duplicate() const
{
    auto* copy = new KQCamSurfaceProperty;
    copy->count = count;
    copy->entities = entities;
    copy->values = values;
    return copy;
}

// Process --------------------------------------------------------------------------------------

KQProfile::~KQProfile()
{
    kq::release(millingArea);
    kq::release(tool);
    kq::release(approach);
    kq::release(escape);
    kq::release(milling);
    kq::release(aux);
    kq::release(targetSurfaces);
    kq::release(targetCurves);
    kq::release(optimizer);
    kq::release(resultText);
}

namespace {

// Puts an object into a slot that owns one reference. Holding the new object before releasing the
// old one keeps it alive even when both are the same.
template <class T> void replace(T*& slot, T* object)
{
    kq::held(object);
    kq::release(slot);
    slot = object;
}

// The duplicate is made before the slot is released, so copying a process's parameters onto itself
// still reads a living source.
template <class T> void replaceByCopy(T*& slot, const T* source)
{
    T* copy = kq::heldDuplicate(source);
    kq::release(slot);
    slot = copy;
}

} // namespace

// Derives the file name from the process id, padded to four digits: 7 gives "clf0007.clf" and
// 12345 gives "clf12345.clf". It must run after each change of the id that the name should follow.
void KQProfile::renameClFile()
{
    char text[32];
    std::snprintf(text, sizeof text, "clf%4.4d.clf", processId);
    clFileName = text;
}

// Sets the identity and gives the process a fresh set of blocks, empty target tables and an empty
// result text. Through replace, a second call releases the earlier objects instead of leaking
// them. Status, requirement and milling area are left as they are.
int KQProfile::Create(int parentProjectId_, int cuttingType_, int processId_, const char* name_)
{
    parentProjectId = parentProjectId_;
    cuttingType = cuttingType_;
    processId = processId_;
    name = name_;
    renameClFile();
    replace(tool, new KQCamParameterTool);
    replace(approach, new KQCamParameterApproach);
    replace(escape, new KQCamParameterEscape);
    replace(milling, new KQCamParameterMilling);
    replace(aux, new KQCamParameterAux);
    replace(targetSurfaces, new KQCamSurfaceProperty);
    replace(targetCurves, new KQCamSurfaceProperty);
    // The optimizer is a second block of the milling class, kept apart from milling; only the
    // GetOptValue and SetOptValue calls reach it.
    replace(optimizer, new KQCamParameterMilling);
    replace(resultText, new PmParamStr("", 0));
    // The flag goes straight to the milling block, so the search through the other blocks and the
    // status change of SetValue are bypassed.
    milling->SetParameter("kq_forcing_out_within_a_helical_length_flag", 1);
    return 0;
}

int KQProfile::SetProfileId(int id)
{
    const int previous = processId;
    processId = id;
    renameClFile();
    return previous;
}

int KQProfile::ChangeParent(int projectId)
{
    const int previous = parentProjectId;
    parentProjectId = projectId;
    return previous;
}

void KQProfile::SetEffective(int effective)
{
    // The sign of the id is the effective mark: 5 becomes -5 on removal and 5 again on revival,
    // and repeating either call changes nothing. The file name is not rebuilt, so it keeps the
    // number of the positive id.
    if ((effective != 0 && processId < 0) || (effective == 0 && processId > 0))
        processId = -processId;
}

// Sets the status and derives from it what work is still due: requirement 1 asks for path
// generation, 2 for simulation, 0 for nothing. Status 10 or 22 gives 2, for example, while 20
// gives 0. The previous status is returned.
int KQProfile::SetStatus(int newStatus)
{
    const int previous = status;
    status = newStatus;
    switch (newStatus) {
    case 1:
        requirement = 1;
        break;
    case 11:
        requirement = 1;
        // Only status 11 clears this mark; the other statuses leave it alone.
        recovered = 0;
        break;
    case 10:
    case 22:
        requirement = 2;
        break;
    default:
        requirement = 0;
        break;
    }
    return previous;
}

// Has the same effect as SetStatus(1), but returns the requirement instead of the previous status.
int KQProfile::SetRequireCLGenerate()
{
    requirement = 1;
    status = 1;
    return 1;
}

int KQProfile::SetRequireSimulation()
{
    // A pending path generation (1) is not lowered to a simulation (2). From status 20 with
    // requirement 0, the call ends at status 10 with requirement 2.
    if (requirement == 0)
        requirement = 2;
    if (status == 20 || status == 21)
        status = 10;
    return requirement;
}

bool KQProfile::GetSimulationResult(int& result) const
{
    // The stored number is handed out in either case; a negative one means there is no result, and
    // the return value says so.
    result = simulationResult;
    return simulationResult >= 0;
}

void KQProfile::SetToolOverHangLength(bool set, double length)
{
    toolOverhangSet = set ? 1 : 0;
    toolOverhangLength = length;
}

bool KQProfile::GetToolOverHangLength(double& length) const
{
    // The length is written even when it is not marked as set, so the caller has to test the
    // return value before using it.
    length = toolOverhangLength;
    return toolOverhangSet != 0;
}

int KQProfile::SetOptimizeResultText(const char* text)
{
    // The text object can be absent, for instance when a loaded reference did not resolve, so it
    // is made on demand.
    if (resultText == nullptr)
        resultText = kq::held(new PmParamStr("", 0));
    resultText->setString(text);
    return 0;
}

const char* KQProfile::GetOptimizeResultText() const
{
    // The text is handed out only in statuses 20 to 22. Any other status hides it without erasing
    // it.
    if (resultText && (status == 20 || status == 21 || status == 22))
        return resultText->getString();
    return nullptr;
}

// Milling area ---------------------------------------------------------------------------------

PmGeom* KQProfile::SetMillingArea(int count, const double* points, int append)
{
    // Bad input is turned away before the current area is touched, so a refused call leaves area
    // and status alone.
    if (count <= 0 || points == nullptr)
        return nullptr;
    if (append == 0 || millingArea == nullptr)
        replace(millingArea, new PmList);
    auto* polyline = new KQPolyline(count, points, 1);
    millingArea->appendLast(polyline);
    // A changed area makes the existing path out of date, so every setter of the area puts the
    // process back to status 1.
    SetStatus(1);
    return polyline;
}

PmGeom* KQProfile::SetMillingArea(const PmGeom* geometry, int append)
{
    if (geometry == nullptr)
        return nullptr;
    // Appending to a process that has no area yet starts one.
    if (append == 0 || millingArea == nullptr)
        replace(millingArea, new PmList);
    auto* copy = static_cast<PmGeom*>(geometry->duplicate());
    if (copy == nullptr)
        return nullptr;
    millingArea->appendLast(copy);
    SetStatus(1);
    return copy;
}

void KQProfile::CopyMillingArea(const PmList* list)
{
    // The copy is completed before the old area is released, so the process's own area may be
    // passed in. A null list gives an empty area, not a missing one.
    auto* area = new PmList;
    if (list) {
        // Walking moves the given list's cursor: put it back where it was afterwards.
        auto* walk = const_cast<PmList*>(list);
        PmObject* keep = walk->item();
        for (int more = walk->top(); more; more = walk->next()) {
            PmObject* copy = walk->item() ? walk->item()->duplicate() : nullptr;
            if (copy)
                area->appendLast(copy);
        }
        if (keep)
            walk->current(keep);
    }
    replace(millingArea, area);
    SetStatus(1);
}

PmGeom* KQProfile::GetMillingAreaForDrawing() const
{
    if (millingArea == nullptr)
        return nullptr;
    // Only the first item of the area is used. A surface is represented by its edge curve, any
    // other geometry by itself, and an item that is no geometry gives null.
    PmObject* first = millingArea->topItem();
    if (auto* surface = dynamic_cast<PmSurface*>(first))
        return surface->createEdgeCurve();
    return dynamic_cast<PmGeom*>(first);
}

int KQProfile::ResetMillingArea()
{
    kq::release(millingArea);
    SetStatus(1);
    millingAreaType = 0;
    return 0;
}

int KQProfile::SetMillingAreaType(int type)
{
    // Unknown types count as 0. Setting the type already in force leaves the status alone, so no
    // new path is asked for without need.
    if (type != 0 && type != 1)
        type = 0;
    const int previous = millingAreaType;
    if (type != previous) {
        millingAreaType = type;
        SetStatus(1);
    }
    return previous;
}

// Targets --------------------------------------------------------------------------------------

int KQProfile::AddTargetSurface(int entity, int value)
{
    // Returns the index of the new entry, or -1 while the process has no table. Status and
    // requirement do not change here, unlike with the milling area.
    return targetSurfaces ? targetSurfaces->AddTargetSurface(entity, value) : -1;
}

int KQProfile::AddTargetCurve(int entity, int value)
{
    return targetCurves ? targetCurves->AddTargetSurface(entity, value) : -1;
}

void KQProfile::ClearTargetSurfaces()
{
    if (targetSurfaces)
        targetSurfaces->Clear();
}

// Values ---------------------------------------------------------------------------------------

namespace {

template <class V> int getFromBlocks(KQCamParameterBlock* const (&blocks)[5], const char* key, V& value)
{
    if (key == nullptr)
        return -1;
    // The blocks are asked in array order and the first one that answers 0 wins, so a key known to
    // two blocks is read from the earlier one.
    for (KQCamParameterBlock* block : blocks)
        if (block && block->GetParameter(key, value) == 0)
            return 0;
    return -1;
}

template <class V> int setInBlocks(KQCamParameterBlock* const (&blocks)[5], const char* key, V value)
{
    if (key == nullptr)
        return -1;
    // The value goes only into the first block that accepts the key. The callers pass the same
    // block order for reading and writing.
    for (KQCamParameterBlock* block : blocks)
        if (block && block->SetParameter(key, value) == 0)
            return 0;
    return -1;
}

} // namespace

int KQProfile::GetValue(const char* key, int& value) const
{
    KQCamParameterBlock* const blocks[5] = {tool, approach, escape, milling, aux};
    return getFromBlocks(blocks, key, value);
}

int KQProfile::GetValue(const char* key, double& value) const
{
    KQCamParameterBlock* const blocks[5] = {tool, approach, escape, milling, aux};
    return getFromBlocks(blocks, key, value);
}

int KQProfile::SetValue(const char* key, int value, int touch)
{
    KQCamParameterBlock* const blocks[5] = {tool, approach, escape, milling, aux};
    const int result = setInBlocks(blocks, key, value);
    // The status falls back to 1 only when a block took the value and touch is exactly 1; with
    // touch 0 the value is stored and the existing path stays current.
    if (result == 0 && touch == 1)
        SetStatus(1);
    return result;
}

int KQProfile::SetValue(const char* key, double value, int touch)
{
    KQCamParameterBlock* const blocks[5] = {tool, approach, escape, milling, aux};
    const int result = setInBlocks(blocks, key, value);
    if (result == 0 && touch == 1)
        SetStatus(1);
    return result;
}

int KQProfile::GetOptValue(const char* key, int& value) const
{
    return key && optimizer ? optimizer->GetOptParameter(key, value) : -1;
}

int KQProfile::GetOptValue(const char* key, double& value) const
{
    return key && optimizer ? optimizer->GetOptParameter(key, value) : -1;
}

int KQProfile::SetOptValue(const char* key, int value, int)
{
    // The touch argument is ignored: optimizer values leave the status alone.
    return key && optimizer ? optimizer->SetOptParameter(key, value) : -1;
}

int KQProfile::SetOptValue(const char* key, double value, int)
{
    return key && optimizer ? optimizer->SetOptParameter(key, value) : -1;
}

// Copies ---------------------------------------------------------------------------------------

void KQProfile::CopyParams(const KQProfile& other)
{
    // Only the five parameter blocks and the optimizer are copied. Identity, milling area, targets
    // and status stay those of this process, so the caller decides whether a new path is due.
    replaceByCopy(tool, other.tool);
    replaceByCopy(approach, other.approach);
    replaceByCopy(escape, other.escape);
    replaceByCopy(milling, other.milling);
    replaceByCopy(aux, other.aux);
    replaceByCopy(optimizer, other.optimizer);
}

void KQProfile::CutOutForTemplate()
{
    // Drops the area, the target entities and the result text, which belong to one particular job,
    // and keeps the parameter blocks. The tables are replaced by empty ones, not removed, so
    // targets can be added again at once.
    millingAreaType = 0;
    kq::release(millingArea);
    replace(targetSurfaces, new KQCamSurfaceProperty);
    replace(targetCurves, new KQCamSurfaceProperty);
    replace(resultText, new PmParamStr("", 0));
}

PmObject* KQProfile::duplicate() const
{
    // The copy keeps the id, file name and parent of the source; SetProfileId and ChangeParent
    // give it others. Requirement, status, recovery mark, tool overhang and simulation result are
    // not taken over, so they start at their defaults.
    auto* copy = new KQProfile;
    copy->name = name;
    copy->clFileName = clFileName;
    copy->toolName = toolName;
    copy->materialName = materialName;
    copy->processId = processId;
    copy->cuttingType = cuttingType;
    copy->parentProjectId = parentProjectId;
    copy->millingAreaType = millingAreaType;
    copy->millingArea = kq::heldDuplicate(millingArea);
    copy->tool = kq::heldDuplicate(tool);
    copy->approach = kq::heldDuplicate(approach);
    copy->escape = kq::heldDuplicate(escape);
    copy->milling = kq::heldDuplicate(milling);
    copy->aux = kq::heldDuplicate(aux);
    copy->targetSurfaces = kq::heldDuplicate(targetSurfaces);
    copy->targetCurves = kq::heldDuplicate(targetCurves);
    copy->optimizer = kq::heldDuplicate(optimizer);
    copy->resultText = kq::held(new PmParamStr("", 0));
    return copy;
}

// Cutting direction ----------------------------------------------------------------------------

int KQProfile::GetCuttingDirectionState() const
{
    int value = 0;
    switch (cuttingType) {
    case 1:
    case 2:
        // A missing key counts like the value 0 and gives 1.
        return GetValue("kq_milling_type", value) == 0 && value != 0 ? 2 : 1;
    case 3:
    case 4:
    case 7:
    case 11:
    case 12:
        return 1;
    case 5: {
        // The results of the reads are ignored because a missing key leaves its 0. Policy 1 looks
        // only at parallel, policy 2 only at direction, any other at both: with parallel 0 and
        // direction 2, policy 1 gives 1 while policy 0 gives 3.
        int policy = 0, parallel = 0, direction = 0;
        GetValue("kq_residual_cutting_direction_policy_flag", policy);
        GetValue("kq_residual_cutting_parallel_direction_policy", parallel);
        GetValue("cm_sf_path_direction", direction);
        if (policy == 1)
            return parallel == 2 ? 3 : 1;
        if (policy == 2)
            return direction == 2 ? 3 : 1;
        return parallel == 2 || direction == 2 ? 3 : 1;
    }
    case 6:
        // Here a missing key gives 3; only a stored 5 gives 1.
        return GetValue("cm_sf_path_direction", value) == 0 && value == 5 ? 1 : 3;
    default:
        return 0;
    }
}

int KQProfile::GetCuttingDirectionProperty() const
{
    switch (cuttingType) {
    case 1:
    case 2:
        return 3;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
    case 12:
        return 1;
    default:
        return 0;
    }
}

// Record ---------------------------------------------------------------------------------------

int KQProfile::registerLoad()
{
    // An area that leads back to this process would form a ring of references in which neither
    // count could reach zero. The area is dropped and the document marked as damaged before the
    // base class carries on.
    if (pmListReaches(millingArea, this, kqMillingHeldLists)) {
        kernelNotes().add("ERROR : KQProfile::registerLoad the milling area holds the process");
        kq::release(millingArea);
        if (hash_entity != nullptr)
            hash_entity->markDamaged();
    }
    return PmObject::registerLoad();
}

void KQProfile::registerSave()
{
    PmObject::registerSave();
    // These are the objects whose identities savePart writes; a new reference in the record needs
    // an entry here too.
    PmObject* kept[] = {millingArea, tool,           approach,     escape,    milling,
                        aux,         targetSurfaces, targetCurves, optimizer, resultText};
    for (PmObject* object : kept)
        if (object)
            object->registerSave();
}

int KQProfile::savePart(PrFile* file)
{
    platform::ByteWriter w;
    for (const SpString* text : {&name, &clFileName, &toolName, &materialName})
        kq::putPaddedText(w, *text);
    // These six ints and the first seven references below make up the 13 ints (52 bytes) that
    // loadPart reads as one block. Their order must match its indexes.
    for (int v : {processId, cuttingType, parentProjectId, requirement, status, millingAreaType})
        w.i32(v);
    const PmObject* refs[] = {millingArea, tool,           approach,     escape,   milling,
                              aux,         targetSurfaces, targetCurves, optimizer};
    for (const PmObject* object : refs)
        w.i32(kq::savedIdentity(object));
    // The zero is what loadPart tests: 0 announces a reference, a positive number the length of
    // text stored in place.
    w.i32(0); // the result text follows as a reference
    w.i32(kq::savedIdentity(resultText));
    w.i32(recovered);
    w.i32(toolOverhangSet);
    w.f64(toolOverhangLength);
    w.i32(simulationResult);
    return kq::writeChunk(file, kTypeId, w);
}

namespace {

template <class T> void takeReference(T*& slot, std::int32_t identity, int classId)
{
    // An object of another class turns into null through the cast, so a wrong reference empties
    // the slot instead of filling it with a foreign object.
    T* object = dynamic_cast<T*>(kq::resolveReference(identity, classId));
    kq::held(object);
    kq::release(slot);
    slot = object;
}

} // namespace

int KQProfile::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kTypeId);
    if (length <= 0 || length > file->left())
        return 0;
    const std::int64_t end = file->tell() + static_cast<std::int64_t>(length);
    auto left = [&] { return end - file->tell(); };

    SpString texts[4];
    for (SpString& text : texts) {
        int used = 0;
        if (!kq::readPaddedText(file, text, left(), used))
            return 0;
    }
    std::int32_t head[13] = {};
    // The texts and this block are checked before any member is assigned, so a chunk too short for
    // them leaves the process unchanged.
    if (left() < 52)
        return 0;
    for (std::int32_t& v : head)
        file->readInt(v);

    name = texts[0];
    clFileName = texts[1];
    toolName = texts[2];
    materialName = texts[3];
    processId = head[0];
    cuttingType = head[1];
    parentProjectId = head[2];
    requirement = head[3];
    status = head[4];
    millingAreaType = head[5];
    takeReference(millingArea, head[6], PmList::kTypeId);
    takeReference(tool, head[7], KQCamParameterTool::kTypeId);
    takeReference(approach, head[8], KQCamParameterApproach::kTypeId);
    takeReference(escape, head[9], KQCamParameterEscape::kTypeId);
    takeReference(milling, head[10], KQCamParameterMilling::kTypeId);
    takeReference(aux, head[11], KQCamParameterAux::kTypeId);
    takeReference(targetSurfaces, head[12], KQCamSurfaceProperty::kTypeId);

    // Earlier versions end sooner: each later field is read only while the chunk holds it.
    std::int32_t ref = 0;
    // The size test comes first, so no read crosses into the next chunk. When the field is absent,
    // an empty table stands in and AddTargetCurve still works.
    if (left() >= 4 && file->readInt(ref))
        takeReference(targetCurves, ref, KQCamSurfaceProperty::kTypeId);
    else
        replace(targetCurves, new KQCamSurfaceProperty);
    if (left() >= 4 && file->readInt(ref))
        takeReference(optimizer, ref, KQCamParameterMilling::kTypeId);
    else
        replace(optimizer, new KQCamParameterMilling);
    std::int32_t marker = 0;
    if (left() >= 4 && file->readInt(marker)) {
        if (marker == 0) {
            if (left() >= 4 && file->readInt(ref))
                takeReference(resultText, ref, PmParamStr::kTypeId);
        } else if (marker > 0 && marker <= left()) {
            // Earlier files carry the result text itself.
            std::string bytes(static_cast<std::size_t>(marker), '\0');
            file->read(marker, bytes.data());
            // The text ends at the first zero byte, so any padding after it in the stored bytes is
            // dropped.
            replace(resultText, new PmParamStr(bytes.c_str(), 0));
        } else {
            return 0;
        }
    }
    std::int32_t v = 0;
    // From here on an absent field leaves the member at the value it already had.
    if (left() >= 4 && file->readInt(v))
        recovered = v;
    if (left() >= 4 && file->readInt(v))
        toolOverhangSet = v;
    double length8 = 0.0;
    if (left() >= 8 && file->readDouble(length8))
        toolOverhangLength = length8;
    if (left() >= 4 && file->readInt(v))
        simulationResult = v;
    // Whatever follows the known fields is passed over, which leaves the file at the end of this
    // chunk.
    file->skip(left());
    return 1;
}
