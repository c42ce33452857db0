// Projects: fields, extension records, layer-table link, the ordered process list and the
// project record. The placement of the stock is in KQProjectPlacement.cpp.
#include "kernel/milling/KQProject.h"

#include "kernel/milling/KQDisplayLines.h"
#include "kernel/milling/KQGeneralParameter.h"
#include "kernel/milling/KQLayerInfo.h"
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/milling/PaddedText.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/numeric/KernelNotes.h"

#include "platform/ByteWriter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// SyncLayerTable finds the saved layer table by this exact name when loading and when replacing
// it, so a changed name would leave tables in existing documents unfound.
constexpr char kLayerListName[] = "__layer__";

// The list's items in order. Walks with the list's cursor, which ends on the last item.
std::vector<PmObject*> itemsOf(PmList* list)
{
    // The result is a snapshot of plain pointers that holds no references. Callers may remove
    // items or move the list's cursor while they loop over it.
    std::vector<PmObject*> items;
    if (list == nullptr)
        return items;
    for (int more = list->top(); more; more = list->next())
        items.push_back(list->item());
    return items;
}

// Items that are not processes are left out. The ordering methods use an index into this vector as
// a position in the list, so the two agree only while the list holds nothing but processes.
std::vector<KQProfile*> processesOf(PmList* list)
{
    std::vector<KQProfile*> processes;
    for (PmObject* item : itemsOf(list))
        if (auto* p = dynamic_cast<KQProfile*>(item))
            processes.push_back(p);
    return processes;
}

template <class T> void replaceHeld(T*& slot, T* object)
{
    // The new object is held before the old one is released; in the other order, putting back the
    // object already in the slot could free it.
    kq::held(object);
    kq::release(slot);
    slot = object;
}

KQGeneralParameter* generalRecordOf(PmObject* item)
{
    return dynamic_cast<KQGeneralParameter*>(item);
}

} // namespace

// The process list exists from construction on, and registerLoad and loadPart put an empty one in
// place of a missing one, so the process methods use it without a null check.
KQProject::KQProject() : profileList(kq::held(new PmList)) { }

KQProject::~KQProject()
{
    kq::release(extensionList);
    kq::release(profileList);
    kq::release(axisDrawing);
    kq::release(posHoleList);
    kq::release(layerTable);
}

int KQProject::Create(int id, const char* name, int workPiece)
{
    projectId = id;
    projectName = name;
    workPieceId = workPiece;
    return 0;
}

// The sign of the id carries the state: id 5 becomes -5 when switched off and 5 again when
// switched on. Repeating a call changes nothing, and id 0 has no sign to flip, so it stays 0.
void KQProject::SetEffective(int effective)
{
    if ((effective != 0 && projectId < 0) || (effective == 0 && projectId > 0))
        projectId = -projectId;
}

int KQProject::SetMaterial(const char* text)
{
    material = text;
    return 0;
}

// Returns the value before the call, whereas SetMillingTypeDependedMaterial writes the same field
// and returns the new one.
int KQProject::SetMillingDirection(int flag)
{
    const int previous = millingDirection;
    millingDirection = flag != 0 ? 1 : 0;
    return previous;
}

int KQProject::SetMillingTypeDependedMaterial(int flag)
{
    millingDirection = flag != 0 ? 1 : 0;
    return millingDirection;
}

int KQProject::SetPolygonSmooth(int value)
{
    const int previous = flagBytes[1];
    // Only the low byte is kept, so 256 is stored as 0. The neighbouring flagBytes[0] is taken: it
    // tells loadPart whether the record carries the offset origin.
    flagBytes[1] = static_cast<std::uint8_t>(value & 0xFF);
    return previous;
}

void KQProject::requireAllCL()
{
    // Processes switched off are marked too, so one that is revived later does not come back with
    // a path from before the change.
    for (KQProfile* p : processesOf(profileList))
        p->SetRequireCLGenerate();
}

void KQProject::SetVirtualParting(int flag)
{
    virtualParting = flag != 0 ? 1 : 0;
    // Runs even when the flag keeps its value, unlike the constraint setters, which first compare.
    requireAllCL();
}

// Extension records ---------------------------------------------------------------------------

PmList* KQProject::extensions()
{
    // Created on first use, so even a plain lookup through FindExtension leaves the project with
    // an extension list.
    if (extensionList == nullptr)
        extensionList = kq::held(new PmList);
    return extensionList;
}

// Does not return null: a missing number is added as an empty text. Reading the note of a project
// without one therefore adds record 1 to the extension list.
PmParamStr* KQProject::FindExtension(int number)
{
    PmList* list = extensions();
    for (PmObject* item : itemsOf(list))
        if (item->isA() == PmParamStr::kTypeId && static_cast<PmParamStr*>(item)->number() == number)
            return static_cast<PmParamStr*>(item);
    auto* text = new PmParamStr("", number);
    list->appendLast(text);
    return text;
}

// With both counts 0 this is a pure lookup that may return null; with any other counts a missing
// record is created. A record that already exists is returned as it is, even if its counts differ
// from the ones asked for.
KQGeneralParameter* KQProject::FindExtension(int id, int integerCount, int realCount)
{
    PmList* list = extensions();
    for (PmObject* item : itemsOf(list))
        if (KQGeneralParameter* record = generalRecordOf(item); record && record->getID() == id)
            return record;
    if (integerCount == 0 && realCount == 0)
        return nullptr;
    auto* record = new KQGeneralParameter(id, integerCount, realCount);
    // Done only for a record created here, so a record 6 that is already in the list keeps its
    // contents.
    if (id == 6)
        InitializeSolidMesh(record);
    list->appendLast(record);
    return record;
}

// Two different lookups. Id 0 gives the first general record lying directly in the extension list;
// any other id gives a nested list whose first item is a general record with that id, and the
// result is that list, not the record. The member is read directly, so no list is created.
PmObject* KQProject::GetExtData(int id) const
{
    for (PmObject* item : itemsOf(extensionList)) {
        if (id == 0) {
            if (generalRecordOf(item))
                return item;
            continue;
        }
        if (item->isA() != PmList::kTypeId)
            continue;
        KQGeneralParameter* head = generalRecordOf(static_cast<PmList*>(item)->topItem());
        if (head && head->getID() == id)
            return item;
    }
    return nullptr;
}

int KQProject::SetNoteString(const char* text)
{
    FindExtension(1)->setString(text);
    return 0;
}

int KQProject::GetNoteString(SpString& text)
{
    text = FindExtension(1)->getString();
    return 0;
}

// Layer table ---------------------------------------------------------------------------------

bool KQProject::SetLayerTable(const KQLayerInfo* table)
{
    // An existing table is updated in place, so pointers to it stay valid; only a project without
    // one takes a duplicate. The result is false on both paths and tells the caller nothing.
    if (layerTable)
        layerTable->GetLayerInfo(table, false);
    else if (table)
        layerTable = kq::heldDuplicate(table);
    return false;
}

// Works in both directions: the project's table is copied out into the caller's, but a project
// that has none takes a duplicate of the caller's table as its own.
void KQProject::GetLayerTable(KQLayerInfo* table)
{
    if (layerTable) {
        if (table)
            table->GetLayerInfo(layerTable, true);
    } else if (table) {
        layerTable = kq::heldDuplicate(table);
    }
}

// True means there was a table to roll back. On false the project had none and has taken a
// duplicate of the given one, if any.
bool KQProject::RollbackLayerTable(const KQLayerInfo* table)
{
    if (layerTable) {
        layerTable->RollbackLayer(table);
        return true;
    }
    if (table)
        layerTable = kq::heldDuplicate(table);
    return false;
}

// Moves the layer table between the member and a named list among the extension records. Loading
// fills the member from that list, saving writes the list from the member; false means that
// neither was changed.
bool KQProject::SyncLayerTable(bool load)
{
    PmList* list = extensions();
    PmListTag* saved = nullptr;
    for (PmObject* item : itemsOf(list)) {
        if (item->isA() == PmListTag::kTypeId && static_cast<PmListTag*>(item)->name() == kLayerListName) {
            saved = static_cast<PmListTag*>(item);
            break;
        }
    }
    if (load) {
        // Without a saved list the current table is kept rather than emptied.
        if (saved == nullptr)
            return false;
        auto* table = new KQLayerInfo;
        replaceHeld(layerTable, table);
        table->GetLayerInfo(saved);
        return true;
    }
    if (layerTable == nullptr)
        return false; // nothing to save; the old saved table stays
    // The old list has to go before the new one is appended: the search above takes the first
    // match, so a leftover would be loaded instead of the newer table.
    if (saved)
        list->remove(saved);
    auto* tag = new PmListTag(kLayerListName);
    layerTable->CreateSaveList(tag, 0);
    list->appendLast(tag);
    return true;
}

// Processes -----------------------------------------------------------------------------------

int KQProject::AddProfile(KQProfile* process)
{
    if (process == nullptr)
        return 0;
    // append works from the list's cursor, so the cursor is first put on the current process, or
    // on the last item if the current id is not found. Positions count from 0, hence itemCount() -
    // 1.
    if (currentProfile > 0) {
        KQProfile* current = GetProfile(currentProfile);
        if (current)
            profileList->current(current);
        else if (profileList->itemCount() > 0)
            profileList->current(profileList->itemCount() - 1);
    }
    profileList->append(process);
    // Only the first process added becomes current by itself; later ones leave the selection
    // alone.
    if (currentProfile == 0)
        currentProfile = process->GetProfileId();
    return 0;
}

int KQProject::DuplicateProfile(int sourceId, int newId)
{
    KQProfile* source = GetProfile(sourceId);
    if (source == nullptr)
        return -1;
    auto* copy = static_cast<KQProfile*>(source->duplicate());
    copy->SetProfileId(newId);
    // The copy is placed by the current process, not by its source, and the current process stays
    // selected.
    KQProfile* current = currentProfile != 0 ? GetProfile(currentProfile) : nullptr;
    if (current)
        profileList->current(current);
    else
        profileList->current(profileList->itemCount() - 1);
    profileList->append(copy);
    return 0;
}

int KQProject::DuplicateProfile(const KQProfile* process, int newId)
{
    if (process == nullptr)
        return -1;
    auto* copy = static_cast<KQProfile*>(process->duplicate());
    // The process may come from another project, so the copy is given this project's id as its
    // parent.
    copy->ChangeParent(projectId);
    copy->SetProfileId(newId);
    profileList->append(copy);
    return 0;
}

// The process is only switched off and stays in the list, where RevivePorfile can find it again;
// RemoveNotEffectiveProfile is what takes it out. With processes 1, 2, 3 and 2 current, 2 is
// switched off, 3 is marked for simulation and becomes current. With 3 current, 2 would follow
// instead.
int KQProject::RemoveCurrentPorfile()
{
    if (currentProfile == 0)
        return 0;
    KQProfile* previous = nullptr;
    KQProfile* next = nullptr;
    bool met = false;
    for (KQProfile* p : processesOf(profileList)) {
        const int id = p->GetProfileId();
        if (!met && id == currentProfile) {
            p->SetEffective(0);
            met = true;
        } else if (!met) {
            // Overwritten on each pass, so it ends as the nearest effective process before the
            // current one, while next is set once and so is the nearest after it.
            if (id > 0)
                previous = p;
        } else if (id > 0) {
            if (next == nullptr)
                next = p;
            p->SetRequireSimulation();
        }
    }
    // The following process is preferred, then the preceding one; 0 means that no effective
    // process is left.
    currentProfile = next ? next->GetProfileId() : previous ? previous->GetProfileId() : 0;
    return currentProfile;
}

int KQProject::RevivePorfile(int id)
{
    // The caller passes the positive id, and the switched-off process is found under its negative.
    // Id 0 has no such counterpart and is refused.
    KQProfile* p = id != 0 ? GetProfile(-id) : nullptr;
    if (p == nullptr)
        return -1;
    p->SetEffective(1);
    currentProfile = p->GetProfileId();
    return 0;
}

// The given process is marked whatever its id, later ones only if effective. A process that is not
// in the list marks nothing.
void KQProject::SimulationRequireAfterThisProfile(KQProfile* process)
{
    bool met = false;
    for (KQProfile* p : processesOf(profileList)) {
        if (p == process) {
            met = true;
            p->SetRequireSimulation();
        } else if (met && p->GetProfileId() > 0) {
            p->SetRequireSimulation();
        }
    }
}

namespace {

// Exchanges the items at two positions of the list in place.
void exchange(PmList* list, int a, int b, PmObject* itemA, PmObject* itemB)
{
    // After the first swap itemB stands in the list twice and itemA not at all. The extra
    // references keep itemA alive until the second swap puts it back.
    itemA->ref();
    itemB->ref();
    list->current(a);
    list->swap(itemB);
    list->current(b);
    list->swap(itemA);
    itemA->unref();
    itemB->unref();
}

// Position of the first process with that id, or -1.
int positionOf(const std::vector<KQProfile*>& processes, int id)
{
    for (std::size_t i = 0; i < processes.size(); ++i)
        if (processes[i]->GetProfileId() == id)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// Trades places with the nearest earlier process that is not switched off; those in between keep
// their positions. Ids 1, -2, 3 with 3 current become 3, -2, 1. If there is no such process, the
// order stays and nothing is marked.
int KQProject::OrderUpCurrentPorfile()
{
    if (currentProfile == 0)
        return 0;
    const std::vector<KQProfile*> all = processesOf(profileList);
    const int at = positionOf(all, currentProfile);
    if (at < 0)
        return currentProfile;
    for (int i = at - 1; i >= 0; --i) {
        if (all[i]->GetProfileId() >= 0) {
            exchange(profileList, i, at, all[i], all[at]);
            // The vector still has the old order, so all[at] is the moved process, which now
            // stands at position i. Simulation is required from there on.
            SimulationRequireAfterThisProfile(all[at]);
            break;
        }
    }
    return currentProfile;
}

int KQProject::OrderDownCurrentPorfile()
{
    if (currentProfile == 0)
        return 0;
    const std::vector<KQProfile*> all = processesOf(profileList);
    const int at = positionOf(all, currentProfile);
    if (at < 0)
        return currentProfile;
    for (int i = at + 1; i < static_cast<int>(all.size()); ++i) {
        if (all[i]->GetProfileId() >= 0) {
            exchange(profileList, at, i, all[at], all[i]);
            // Here the other process has moved forward and is the earlier of the two, so marking
            // starts with it: 1, 2, 3 with 1 current becomes 2, 1, 3, and all three are marked.
            SimulationRequireAfterThisProfile(all[i]);
            break;
        }
    }
    return currentProfile;
}

// The id is compared with its sign: 3 finds only an effective process, -3 only one that is
// switched off.
KQProfile* KQProject::GetProfile(int id) const
{
    for (KQProfile* p : processesOf(profileList))
        if (p->GetProfileId() == id)
            return p;
    return nullptr;
}

// Builds a new list on each call, without taking a reference to it for the caller. It contains the
// project's own process objects, not copies, and leaves out those switched off.
PmList* KQProject::GetProfileList() const
{
    auto* list = new PmList;
    for (KQProfile* p : processesOf(profileList))
        if (p->GetProfileId() > 0)
            list->appendLast(p);
    return list;
}

void KQProject::RemoveNotEffectiveProfile()
{
    // Removing inside the loop is possible because processesOf returns a separate vector.
    for (KQProfile* p : processesOf(profileList))
        if (p->GetProfileId() < 0)
            profileList->remove(p);
}

// The statuses are stored in list order without ids, so they fit only the same effective processes
// in the same order. Reordering between saving and restoring would hand them to the wrong
// processes.
int KQProject::SaveProfileStatus(SpArrayI& statuses) const
{
    std::vector<int> values;
    for (KQProfile* p : processesOf(profileList))
        if (p->GetProfileId() > 0)
            values.push_back(p->GetStatus());
    statuses.copy(values.data(), static_cast<int>(values.size()));
    return static_cast<int>(values.size());
}

int KQProject::RestoreProfileStatus(const SpArrayI& statuses)
{
    std::vector<KQProfile*> effective;
    for (KQProfile* p : processesOf(profileList))
        if (p->GetProfileId() > 0)
            effective.push_back(p);
    // Only the count can be checked. If it differs, no status is touched and the result is 0.
    if (statuses.arraySize() != static_cast<int>(effective.size()))
        return 0;
    for (std::size_t i = 0; i < effective.size(); ++i)
        effective[i]->SetStatus(statuses[static_cast<int>(i)]);
    return static_cast<int>(effective.size());
}

// Milling constraint --------------------------------------------------------------------------

int KQProject::SetMillingConstraint(int value)
{
    // The tool paths are required anew only for a real change, so setting the same value again
    // costs no recalculation.
    if (value != millingConstraint) {
        millingConstraint = value;
        requireAllCL();
    }
    return millingConstraint;
}

int KQProject::SetMillingConstraintType(const int* types)
{
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        // Anything but -1 counts as 1: 0, -1, 5, 1 is stored as 1, -1, 1, 1. The old value is
        // reduced the same way before comparing, since loadPart stores whatever number the record
        // holds.
        const int value = types[i] == -1 ? -1 : 1;
        const int before = constraintType[i] == -1 ? -1 : 1;
        changed = changed || value != before;
        constraintType[i] = value;
    }
    if (changed)
        requireAllCL();
    return 4;
}

int KQProject::GetMillingConstraintType(int* types) const
{
    for (int i = 0; i < 4; ++i)
        types[i] = constraintType[i] == -1 ? -1 : 1;
    return 4;
}

namespace {

// The comparison has to come before the copy. It is exact, so the smallest difference counts as a
// change, and a NaN counts as one every time.
bool storeFour(double* target, const double* values)
{
    const bool changed = !std::equal(values, values + 4, target);
    std::copy(values, values + 4, target);
    return changed;
}

} // namespace

int KQProject::SetMillingConstraintRange(const double* values)
{
    if (storeFour(constraintRange, values))
        requireAllCL();
    return millingConstraint;
}

int KQProject::SetMillingConstraintTaper(const double* values)
{
    if (storeFour(constraintTaper, values))
        requireAllCL();
    return millingConstraint;
}

int KQProject::GetMillingConstraintRange(double* values) const
{
    std::copy(constraintRange, constraintRange + 4, values);
    return millingConstraint;
}

int KQProject::GetMillingConstraintTaper(double* values) const
{
    std::copy(constraintTaper, constraintTaper + 4, values);
    return millingConstraint;
}

// Copies --------------------------------------------------------------------------------------

PmObject* KQProject::duplicate() const
{
    // The copy keeps the ids and the current process of the original. The hole list and the
    // solidMeshParam and raisedBottomParam pointers are not taken over.
    auto* copy = new KQProject;
    copy->projectName = projectName;
    copy->material = material;
    copy->millingDirection = millingDirection;
    copy->virtualParting = virtualParting;
    std::copy(flagBytes, flagBytes + 4, copy->flagBytes);
    std::copy(optionInts, optionInts + 4, copy->optionInts);
    copy->projectId = projectId;
    copy->workPieceId = workPieceId;
    copy->currentProfile = currentProfile;
    copy->upDirection = upDirection;
    copy->baseOrigin = baseOrigin;
    copy->stockToModel = stockToModel;
    copy->modelToStock = modelToStock;
    copy->modelToWork = modelToWork;
    copy->workToModel = workToModel;
    copy->axisLength = axisLength;
    copy->millingConstraint = millingConstraint;
    std::copy(constraintType, constraintType + 4, copy->constraintType);
    std::copy(constraintRange, constraintRange + 4, copy->constraintRange);
    std::copy(constraintTaper, constraintTaper + 4, copy->constraintTaper);
    copy->reservedInts[0] = reservedInts[0];
    std::copy(offsetOrigin, offsetOrigin + 3, copy->offsetOrigin);
    copy->extensionList = kq::heldDuplicate(extensionList);
    // The constructor has already given the copy an empty list; it is released first, or it would
    // leak when the slot is overwritten.
    kq::release(copy->profileList);
    copy->profileList = kq::heldDuplicate(profileList);
    if (copy->profileList == nullptr)
        copy->profileList = kq::held(new PmList);
    copy->axisDrawing = kq::heldDuplicate(axisDrawing);
    copy->layerTable = kq::heldDuplicate(layerTable);
    return copy;
}

// Takes over settings, extension records, placement, axis drawing and constraints. Name, ids,
// processes, current process and layer table remain this project's own.
KQProject* KQProject::CopyPropertyOnly(const KQProject* source, int)
{
    if (source == nullptr || source == this)
        return this;
    material = source->material;
    millingDirection = source->millingDirection;
    virtualParting = source->virtualParting;
    // Duplicated before the old list is released, so the source is still intact if both projects
    // refer to the same list.
    PmList* extensionCopy = kq::heldDuplicate(source->extensionList);
    kq::release(extensionList);
    extensionList = extensionCopy;
    kq::release(posHoleList);
    // Cleared rather than copied, as the source's pointers would lead to objects of the other
    // project.
    solidMeshParam = nullptr;
    raisedBottomParam = nullptr;
    std::copy(source->flagBytes, source->flagBytes + 4, flagBytes);
    std::copy(source->optionInts, source->optionInts + 4, optionInts);
    upDirection = source->upDirection;
    baseOrigin = source->baseOrigin;
    stockToModel = source->stockToModel;
    modelToStock = source->modelToStock;
    modelToWork = source->modelToWork;
    workToModel = source->workToModel;
    axisLength = source->axisLength;
    KQAxisLines* axes = kq::heldDuplicate(source->axisDrawing);
    kq::release(axisDrawing);
    axisDrawing = axes;
    millingConstraint = source->millingConstraint;
    std::copy(source->constraintType, source->constraintType + 4, constraintType);
    std::copy(source->constraintRange, source->constraintRange + 4, constraintRange);
    std::copy(source->constraintTaper, source->constraintTaper + 4, constraintTaper);
    std::copy(source->offsetOrigin, source->offsetOrigin + 3, offsetOrigin);
    reservedInts[0] = source->reservedInts[0];
    return this;
}

// Record --------------------------------------------------------------------------------------

void kqMillingHeldLists(PmObject* item, std::vector<PmList*>& lists)
{
    // Tells pmListReaches which lists hang on an item, so that its search can go on through
    // projects, processes and milling data. Other items contribute nothing.
    if (auto* project = dynamic_cast<KQProject*>(item)) {
        lists.push_back(project->GetExtensionList());
        lists.push_back(project->profiles());
    } else if (auto* process = dynamic_cast<KQProfile*>(item)) {
        lists.push_back(process->GetMillingArea());
    } else if (auto* milling = dynamic_cast<KQMillingInfo*>(item)) {
        lists.push_back(milling->projectList());
        lists.push_back(milling->workPieceList());
    }
}

int KQProject::registerLoad()
{
    // Loops over the addresses of the members, so that releasing a list clears the member itself
    // and the check below sees the missing process list.
    for (PmList** slot : {&extensionList, &profileList}) {
        if (!pmListReaches(*slot, this, kqMillingHeldLists))
            continue;
        // Cut here, so that the project and its lists can be freed with the document.
        kernelNotes().add("ERROR : KQProject::registerLoad a list of the project holds the project");
        kq::release(*slot);
        if (hash_entity != nullptr)
            hash_entity->markDamaged();
    }
    if (profileList == nullptr)
        profileList = kq::held(new PmList);
    return PmObject::registerLoad();
}

void KQProject::registerSave()
{
    PmObject::registerSave();
    // savePart writes only the identities of these two lists, so they are registered as objects of
    // their own. The layer table is not among them; it reaches the document through
    // SyncLayerTable, as part of the extension list.
    if (extensionList)
        extensionList->registerSave();
    if (profileList)
        profileList->registerSave();
}

namespace {

// The length word of the project record counts 4 bytes less than follow it.
constexpr int kLengthShortfall = 4;

} // namespace

int KQProject::savePart(PrFile* file)
{
    // Set before the flag bytes are written: the value 1 tells loadPart that the three offset
    // origin values follow at the end.
    flagBytes[0] = 1;
    platform::ByteWriter w;
    kq::putPaddedText(w, projectName);
    kq::putPaddedText(w, material);
    w.i32(millingDirection);
    w.i32(virtualParting);
    w.i32(kq::savedIdentity(extensionList));
    w.bytes(flagBytes, 4);
    for (int v : optionInts)
        w.i32(v);
    w.i32(projectId);
    w.i32(workPieceId);
    w.i32(kq::savedIdentity(profileList));
    w.i32(currentProfile);
    w.i32(upDirection);
    w.i32(baseOrigin);
    // Only these two matrices are stored. The order and width of all fields must match loadPart,
    // which reads them one after another without tags.
    kq::putMatrix(w, stockToModel);
    kq::putMatrix(w, modelToStock);
    w.f64(axisLength);
    w.i32(millingConstraint);
    for (int v : constraintType)
        w.i32(v);
    for (double v : constraintRange)
        w.f64(v);
    for (double v : constraintTaper)
        w.f64(v);
    for (int v : reservedInts)
        w.i32(v);
    for (double v : offsetOrigin)
        w.f64(v);
    // A body of 500 bytes is announced as 496; loadPart adds the 4 bytes back when it works out
    // the end.
    const int length = static_cast<int>(w.size()) - kLengthShortfall;
    if (!file->writeInt(kTypeId) || !file->writeInt(length))
        return 0;
    return file->write(static_cast<int>(w.size()), w.data().data()) != 0 ? 1 : 0;
}

int KQProject::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kTypeId);
    if (length < 0)
        return 0;
    // The fields may run up to 4 bytes past the length word, never further.
    const std::int64_t end = file->tell() + static_cast<std::int64_t>(length) + kLengthShortfall;
    auto left = [&] { return end - file->tell(); };

    // Read into locals, so a record that fails here or at the size check leaves the project's
    // fields as they were.
    SpString name, materialText;
    int used = 0;
    if (!kq::readPaddedText(file, name, left(), used) || !kq::readPaddedText(file, materialText, left(), used))
        return 0;
    // Fixed part up to the offset origin: 3 + 1 (flag bytes) + 4 + 6 ints, two matrices, the
    // axis length, the constraint and its 4 + 8 + 8 side words, 3 reserved ints.
    constexpr int kFixedBytes = 12 + 4 + 16 + 24 + 256 + 8 + 4 + 16 + 32 + 32 + 12;
    // The parts add up to 416 bytes. Checking them once, against both the record's end and the
    // file's, is what lets readI and readD below ignore their results. A new field in the fixed
    // part must be added to this sum.
    if (left() < kFixedBytes || file->left() < kFixedBytes)
        return 0;
    auto readI = [&] {
        std::int32_t v = 0;
        file->readInt(v);
        return static_cast<int>(v);
    };
    auto readD = [&] {
        double v = 0.0;
        file->readDouble(v);
        return v;
    };
    projectName = name;
    material = materialText;
    millingDirection = readI();
    virtualParting = readI();
    const std::int32_t extensionRef = readI();
    file->read(4, flagBytes);
    for (int& v : optionInts)
        v = readI();
    projectId = readI();
    workPieceId = readI();
    const std::int32_t profilesRef = readI();
    currentProfile = readI();
    upDirection = readI();
    baseOrigin = readI();
    double m[16];
    for (double& v : m)
        v = readD();
    stockToModel = SpMat44(m);
    for (double& v : m)
        v = readD();
    modelToStock = SpMat44(m);
    axisLength = readD();
    millingConstraint = readI();
    for (int& v : constraintType)
        v = readI();
    for (double& v : constraintRange)
        v = readD();
    for (double& v : constraintTaper)
        v = readD();
    for (int& v : reservedInts)
        v = readI();

    // A reference that does not resolve to a list gives null. The extension list may stay null, as
    // it is created on demand, but a missing process list is replaced by an empty one.
    replaceHeld(extensionList, dynamic_cast<PmList*>(kq::resolveReference(extensionRef, PmList::kTypeId)));
    PmList* profiles = dynamic_cast<PmList*>(kq::resolveReference(profilesRef, PmList::kTypeId));
    replaceHeld(profileList, profiles ? profiles : new PmList);
    kq::release(posHoleList);
    solidMeshParam = nullptr;
    raisedBottomParam = nullptr;
    kq::release(axisDrawing);

    // A record with 0 ends after the reserved integers and gets a zero origin; with 1, three
    // doubles follow, 24 bytes that the fixed size does not include. If they are missing, loading
    // fails although the fields above are already set.
    if (flagBytes[0] == 0) {
        std::fill(offsetOrigin, offsetOrigin + 3, 0.0);
    } else if (flagBytes[0] == 1) {
        if (left() < 24 || file->left() < 24)
            return 0;
        for (double& v : offsetOrigin)
            v = readD();
    }
    flagBytes[0] = 1;
    // Has to come last, once the matrices and the offset origin have their loaded values;
    // modelToWork and workToModel are not in the record.
    rebuildWork();
    return 1;
}
