// Entity statistics.
#include "iges/file/SgIgesCount.h"

#include "iges/base/IgesNotes.h"
#include "iges/base/SgList.h"
#include "iges/entities/IgEntity.h"
#include "iges/entities/IgGroup.h"
#include "iges/file/Directory.h"
#include "iges/file/Factory.h"
#include "iges/file/SgIges.h"

#include <cstdio>
#include <string>

int SgIgesCount::matrix_count = 0;
int SgIgesCount::running_total = 0;

namespace {

// Group members are counted again below every group that holds them, so a member shared by
// two groups at every level would double the count (and the tree) with each level: one count
// visits at most as many members as a translation pass translates inside others.
long long member_budget = 0;
long long members_counted = 0;

} // namespace

SgIgesCount::SgIgesCount() = default;

SgIgesCount::SgIgesCount(int type, int formNo) : entity_type(type), form(formNo) { }

SgIgesCount::~SgIgesCount()
{
    if (children)
        children->unref();
}

const char* SgIgesCount::checkName(int type, int formNo)
{
    return igesTypeCode(type, formNo);
}

SgIgesCount* SgIgesCount::search(int type, int formNo)
{
    if (!children) {
        children = new SgList();
        children->ref();
    }
    for (SgList_Cell* cell = children->getTop(); cell; cell = cell->next()) {
        auto* node = static_cast<SgIgesCount*>(cell->item());
        if (node->entity_type == type && node->form == formNo)
            return node;
    }
    return nullptr;
}

// The child for (type, form), appended at the end on first appearance.
SgIgesCount* SgIgesCount::child(int type, int formNo)
{
    if (SgIgesCount* node = search(type, formNo))
        return node;
    auto* node = new SgIgesCount(type, formNo);
    appendChild(node);
    return node;
}

void SgIgesCount::appendChild(SgIgesCount* node)
{
    if (!children) {
        children = new SgList();
        children->ref();
    }
    // At the end, wherever the cursor was left.
    while (children->next()) { }
    children->append(node);
}

int SgIgesCount::SelectType(int type, int formNo, UtString& out)
{
    const Factory* info = Factory::lookup(type, formNo);
    if (!info)
        return -1;
    out = info->entityName();
    return 0;
}

int SgIgesCount::countAll()
{
    member_budget = IgEntity::nestedTranslationBudget();
    members_counted = 0;
    for (int i = 0; i < Directory::numberOfDirectory(); ++i) {
        const Directory* entry = Directory::getDirectoryTable(i);
        const bool group = entry->entityType() == 402 && (entry->formNo() == 7 || entry->formNo() == 16);
        if (!entry->isNoDependent() || !(entry->isGeometry() || group))
            continue;
        child(entry->entityType(), entry->formNo())->countUp(entry->sequenceNo());
    }
    return 0;
}

void SgIgesCount::countUp(int sequence)
{
    if (entity_type == 402 && (form == 7 || form == 16)) {
        auto* node = new SgIgesCount(0, form == 7 ? 407 : 16);
        if (form == 7)
            node->countUp407(sequence);
        else
            node->countUp416(sequence);
        appendChild(node);
    }
    ++count;
    if (entity_type == 124)
        ++matrix_count;
}

void SgIgesCount::countUp407(int sequence)
{
    countMembers(sequence);
}

void SgIgesCount::countUp416(int sequence)
{
    countMembers(sequence);
}

// Members of the group `sequence`; a group that contains itself is counted once.
void SgIgesCount::countMembers(int sequence)
{
    IgReferenceGuard guard(sequence);
    if (!guard.entered())
        return;
    IgEntity* entity = IgEntity::createInstanceFromDirectorySequence(sequence);
    if (!entity)
        return;
    entity->ref();
    if (auto* group = dynamic_cast<IgGroup*>(entity)) {
        const UtIntArray& members = group->getGroupMemberSeq();
        for (int i = 0; i < group->numberOfMember(); ++i) {
            const Directory* member = Directory::getDirectory(members[i]);
            if (!member || member->isPhygicalDependent())
                continue;
            if (++members_counted > member_budget) {
                if (members_counted == member_budget + 1)
                    igesNotes().add("IGES: the statistics leave out group members beyond the first " +
                                    std::to_string(member_budget));
                break;
            }
            child(member->entityType(), member->formNo())->countUp(member->sequenceNo());
        }
    }
    entity->unref();
}

void SgIgesCount::print(std::FILE* stream)
{
    running_total = 0;
    printIt(0, stream);
    std::fprintf(stream, "----------------------------------------------\n");
    std::fprintf(stream, " Total count .... %d\n", running_total);
    total = running_total - matrix_count;
    std::printf("CUR %d\n", total);
    std::fflush(stdout);
}

void SgIgesCount::printIt(int level, std::FILE* stream)
{
    if (entity_type != 0) {
        UtString name;
        SelectType(entity_type, form, name);
        std::fprintf(stream, "%s Type (%3d) Form (%4d) ---> (%3d) :%s\n", std::string(level, '\t').c_str(), entity_type,
                     form, count, name.c_str());
    }
    int subtotal = 0;
    if (children)
        for (SgList_Cell* cell = children->getTop(); cell; cell = cell->next()) {
            auto* node = static_cast<SgIgesCount*>(cell->item());
            node->printIt(level + 1, stream);
            subtotal += node->count;
            running_total += node->count;
        }
    if (subtotal > 0)
        std::fprintf(stream, "%s ------ Total count .... %d\n", std::string(level + 1, '\t').c_str(), subtotal);
}
