// Layer tables and their saved list form.
#include "kernel/milling/KQLayerInfo.h"

#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/numeric/KernelNotes.h"
#include "platform/CNumber.h"

#include <cstring>
#include <string>

namespace {
// Keeps layers in a vector whose index is the layer number. New layers are written through setSlot
// once ReallocTable has made room, and deleting one only clears its flag, so its slot can be
// refilled by NewLayer or switched back on by RollbackLayer. CreateSaveList flattens the table
// into string parameters, and GetLayerInfo on a list rebuilds it from their numbers. ComposeUnique
// merges another table in under a prefix.
constexpr const char* kDefaultLayerName = "wbx_default";
// Negative record numbers carry the table's own values in the saved list, where they can't collide
// with layer numbers, which start at 0.
constexpr int kWorkIdNumber = -2;
constexpr int kCurrentNumber = -1;
} // namespace

// The table starts with ten empty slots and no current layer. It never shrinks, so slot 0 is there
// for CreateDefaultLayer without a size check.
KQLayerInfo::KQLayerInfo() : tag_("__layer__"), slots_(kGrowth) { }

PmObject* KQLayerInfo::duplicate() const
{
    auto* copy = new KQLayerInfo;
    copy->workId_ = workId_;
    copy->tag_ = tag_;
    copy->current_ = current_;
    copy->slots_ = slots_;
    return copy;
}

int KQLayerInfo::ReallocTable(int size)
{
    // A smaller request is ignored and the present size returned. Growing may move the slots, so a
    // reference to one must not be kept across this call.
    if (size > GetSize())
        slots_.resize(static_cast<std::size_t>(size));
    return GetSize();
}

void KQLayerInfo::setSlot(int index, const char* name)
{
    KQLayerElemnt& s = slots_[static_cast<std::size_t>(index)];
    // Clears whatever a deleted or overwritten layer left behind. The index must already be inside
    // the table, since nothing is checked here.
    s = KQLayerElemnt{};
    s.inUse = true;
    s.number = index;
    s.name = name ? name : "";
    s.visible = 1;
}

bool KQLayerInfo::SetCurrentLayerIndex(int index)
{
    if (!IsExist(index))
        return false;
    current_ = index;
    return true;
}

bool KQLayerInfo::IsVisible(int index) const
{
    // Only the value 1 counts as visible, though a loaded list can store others. The in-use flag
    // isn't consulted, so a deleted layer still reports its last visibility.
    return inRange(index) && slots_[static_cast<std::size_t>(index)].visible == 1;
}

bool KQLayerInfo::SetVisible(int index, bool visible)
{
    if (!inRange(index))
        return false;
    slots_[static_cast<std::size_t>(index)].visible = visible ? 1 : 0;
    return true;
}

bool KQLayerInfo::IsExist(int index) const
{
    return inRange(index) && slots_[static_cast<std::size_t>(index)].inUse;
}

bool KQLayerInfo::IsExist(const char* name) const
{
    if (!name)
        return false;
    for (const KQLayerElemnt& s : slots_)
        if (s.inUse && std::strcmp(s.name, name) == 0)
            return true;
    return false;
}

bool KQLayerInfo::GetLayerName(int index, SpString& name) const
{
    if (!IsExist(index))
        return false;
    name = slots_[static_cast<std::size_t>(index)].name;
    return true;
}

bool KQLayerInfo::SetLayerName(int index, const char* name)
{
    if (!IsExist(index))
        return false;
    slots_[static_cast<std::size_t>(index)].name = name ? name : "";
    return true;
}

int KQLayerInfo::NewLayer(const char* name)
{
    int index = 0;
    // Gaps are filled first: with 0, 1 and 3 in use the new layer becomes 2. When all ten slots
    // are taken the index stops at 10, the table grows to 20 and slot 10 is used.
    while (index < GetSize() && slots_[static_cast<std::size_t>(index)].inUse)
        ++index;
    if (index == GetSize())
        ReallocTable(GetSize() + kGrowth);
    setSlot(index, name);
    return index;
}

int KQLayerInfo::NewLayer(int index)
{
    if (index < 0)
        return -1;
    if (index > kMaxLayerNumber) {
        kernelNotes().add(
            platform::formatC("ERROR : KQLayerInfo::NewLayer layer %d is beyond %d", index, kMaxLayerNumber));
        return -1;
    }
    // Index 25 in a table of ten grows it to 35, leaving spare slots after the new layer.
    if (index >= GetSize())
        ReallocTable(index + kGrowth);
    setSlot(index, platform::formatC("%d", index).c_str());
    return index;
}

int KQLayerInfo::GetLayerCount() const
{
    int n = 0;
    for (const KQLayerElemnt& s : slots_)
        n += s.inUse ? 1 : 0;
    return n;
}

int KQLayerInfo::GetLayerIndex(TpArray<int>& indices) const
{
    // Sized by the same in-use test as the loop below, so the writes fit exactly.
    indices.resize(GetLayerCount());
    int n = 0;
    for (int i = 0; i < GetSize(); ++i)
        if (slots_[static_cast<std::size_t>(i)].inUse)
            indices[n++] = i;
    return n;
}

void KQLayerInfo::CreateDefaultLayer()
{
    setSlot(0, kDefaultLayerName);
    current_ = 0;
}

bool KQLayerInfo::SetDefaultLayer(int index)
{
    if (!IsExist(index))
        return false;
    slots_[static_cast<std::size_t>(index)].name = kDefaultLayerName;
    current_ = index;
    return true;
}

bool KQLayerInfo::DeleteLayerIndex(int index)
{
    if (!inRange(index))
        return false;
    slots_[static_cast<std::size_t>(index)].inUse = false;
    return true;
}

bool KQLayerInfo::GetLayerInfo(const KQLayerInfo* source, bool visibilityOnly)
{
    if (!source)
        return false;
    current_ = source->current_;
    // Afterwards this table is at least as long as the source, so every source slot has a
    // counterpart here.
    ReallocTable(source->GetSize());
    bool differed = false;
    for (int i = 0; i < GetSize(); ++i) {
        KQLayerElemnt& mine = slots_[static_cast<std::size_t>(i)];
        // Slots past the source's end are blanked even when only visibility was asked for, and
        // they don't count as a difference.
        if (i >= source->GetSize()) {
            mine = KQLayerElemnt{};
            continue;
        }
        const KQLayerElemnt& theirs = source->slots_[static_cast<std::size_t>(i)];
        // Has to be compared before the copy below makes both flags equal.
        differed = differed || mine.visible != theirs.visible;
        if (visibilityOnly)
            mine.visible = theirs.visible;
        else
            mine = theirs;
    }
    return differed;
}

int KQLayerInfo::GetLayerInfo(PmListTag* list)
{
    // Emptied before the list is checked, so a null list also leaves no layers. The current index
    // and work id keep their old values unless the list carries new ones.
    for (KQLayerElemnt& s : slots_)
        s = KQLayerElemnt{};
    if (!list)
        return -1;
    tag_ = list->name();
    if (list->top()) {
        do {
            auto* p = dynamic_cast<PmParamStr*>(list->item());
            // In a do-while loop this jumps to the condition, so the list still advances past the
            // foreign item.
            if (!p)
                continue;
            const int n = p->number();
            if (n == kCurrentNumber) {
                current_ = p->value();
            } else if (n == kWorkIdNumber) {
                workId_ = p->value();
            } else if (n > kMaxLayerNumber) {
                // The table would grow to the number: a damaged list, or one from elsewhere.
                kernelNotes().add(platform::formatC("ERROR : KQLayerInfo list \"%s\" : layer %d is beyond %d, skipped",
                                                    static_cast<const char*>(tag_), n, kMaxLayerNumber));
            } else if (n >= 0) {
                if (n >= GetSize())
                    ReallocTable(n + kGrowth);
                setSlot(n, p->getString());
                // Must follow setSlot, which marks the layer visible.
                slots_[static_cast<std::size_t>(n)].visible = static_cast<unsigned>(p->value());
            }
        } while (list->next());
    }
    return 0;
}

int KQLayerInfo::CreateSaveList(PmListTag* list, int workId) const
{
    if (!list)
        return -1;
    // Going back to the top before each removal empties the list from the front.
    while (list->top())
        list->remove();
    list->name() = tag_;
    auto add = [list](const char* text, int number, int value) {
        auto* p = new PmParamStr(text, number);
        p->setValue(value);
        list->appendLast(p);
    };
    // The work id comes from the argument, not from the table's own workId_. Loading recognises
    // this record and the next by their numbers and ignores the text of both except as stored.
    add("work_id", kWorkIdNumber, workId);
    add(tag_, kCurrentNumber, current_);
    for (int i = 0; i < GetSize(); ++i) {
        const KQLayerElemnt& s = slots_[static_cast<std::size_t>(i)];
        // Deleted layers aren't saved, so their names are gone after a reload.
        if (s.inUse)
            add(s.name, s.number, static_cast<int>(s.visible));
    }
    return 0;
}

int KQLayerInfo::RollbackLayer(const KQLayerInfo* other)
{
    // Only the in-use flags are taken over; names and visibility stay. With no other table, or
    // past its end, the layer is switched off.
    for (int i = 0; i < GetSize(); ++i)
        slots_[static_cast<std::size_t>(i)].inUse =
            other && i < other->GetSize() && other->slots_[static_cast<std::size_t>(i)].inUse;
    return 0;
}

int KQLayerInfo::ComposeUnique(const KQLayerInfo* other, TpArray<int>& map)
{
    std::string prefix;
    for (int j = 1; j <= 9998; ++j) {
        prefix = platform::formatC("A%d-", j);
        bool taken = false;
        // Deleted slots are searched too, as their names remain. The dash belongs to the prefix,
        // so "A12-x" doesn't block "A1-", but "A1-x" moves the choice on to "A2-".
        for (const KQLayerElemnt& s : slots_)
            if (std::strncmp(s.name, prefix.c_str(), prefix.size()) == 0) {
                taken = true;
                break;
            }
        if (!taken)
            break;
    }
    if (!other) {
        map.resize(0);
        return 0;
    }
    map.resize(other->GetSize());
    int added = 0;
    for (int i = 0; i < other->GetSize(); ++i) {
        map[i] = -1;
        const KQLayerElemnt& s = other->slots_[static_cast<std::size_t>(i)];
        if (s.inUse) {
            // A layer "top" arrives as "A1-top" in the first free slot here, visible whatever its
            // flag was in the other table.
            map[i] = NewLayer((prefix + static_cast<const char*>(s.name)).c_str());
            ++added;
        }
    }
    return added;
}
