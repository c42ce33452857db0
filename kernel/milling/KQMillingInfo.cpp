// The milling data root: its lists, counters and record.
#include "kernel/milling/KQMillingInfo.h"

#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkPiece.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"

// Holds the lists of work pieces and projects, gives out ids from three counters and tracks the
// current piece and project. Removal is a mark: the object stays listed under its negated id, so
// the Get calls miss it and the Revive calls find it, until RemoveNotEffective drops it for good.
// Lookups move the lists' own cursors, so a walk must not go on after calling something that
// searches the same list. The current project has to belong to the current work piece, which is
// why the piece is set first.
KQMillingInfo::KQMillingInfo() : workPieces_(kq::held(new PmList)), projects_(kq::held(new PmList)) { }

KQMillingInfo::~KQMillingInfo()
{
    kq::release(workPieces_);
    kq::release(projects_);
}

void KQMillingInfo::registerSave()
{
    // The lists are registered along with this object because savePart writes only their
    // identities, not their contents.
    PmObject::registerSave();
    if (projects_)
        projects_->registerSave();
    if (workPieces_)
        workPieces_->registerSave();
}

int KQMillingInfo::savePart(PrFile* file)
{
    platform::ByteWriter w;
    for (double m : margins_)
        w.f64(m);
    // The order is fixed by loadPart, which picks these values by position: projects before work
    // pieces here, but the current work piece before the current project.
    w.i32(kq::savedIdentity(projects_));
    w.i32(kq::savedIdentity(workPieces_));
    w.i32(currentWorkPiece_);
    w.i32(currentProject_);
    w.i32(nextProject_);
    w.i32(nextWorkPiece_);
    w.i32(nextProfile_);
    return kq::writeChunk(file, kTypeId, w);
}

int KQMillingInfo::loadPart(PrFile* file)
{
    if (loadCheck(file, kTypeId, kChunkLength) != 1)
        return 0;
    // Everything is read into locals first, so a short file leaves this object as it was.
    double margins[6];
    std::int32_t ints[7] = {};
    if (!kq::readDoubles(file, margins, 6))
        return 0;
    for (std::int32_t& v : ints)
        if (!file->readInt(v))
            return 0;
    // A reference that gives no list of the right type becomes null here and is replaced by an
    // empty list below. Later code calls the lists without a null test and relies on that.
    auto* projects = dynamic_cast<PmList*>(kq::resolveReference(ints[0], PmList::kTypeId));
    auto* workPieces = dynamic_cast<PmList*>(kq::resolveReference(ints[1], PmList::kTypeId));
    for (int i = 0; i < 6; ++i)
        margins_[i] = margins[i];
    kq::release(projects_);
    kq::release(workPieces_);
    projects_ = kq::held(projects ? projects : new PmList);
    workPieces_ = kq::held(workPieces ? workPieces : new PmList);
    currentWorkPiece_ = ints[2];
    currentProject_ = ints[3];
    nextProject_ = ints[4];
    nextWorkPiece_ = ints[5];
    nextProfile_ = ints[6];
    return 1;
}

PmObject* KQMillingInfo::duplicate() const
{
    auto* copy = new KQMillingInfo;
    for (int i = 0; i < 6; ++i)
        copy->margins_[i] = margins_[i];
    // The constructor already gave the copy two empty lists; they are released before the pointers
    // are overwritten, or they would leak.
    kq::release(copy->workPieces_);
    kq::release(copy->projects_);
    copy->workPieces_ = kq::held(workPieces_ ? static_cast<PmList*>(workPieces_->duplicate()) : new PmList);
    copy->projects_ = kq::held(projects_ ? static_cast<PmList*>(projects_->duplicate()) : new PmList);
    copy->currentWorkPiece_ = currentWorkPiece_;
    copy->currentProject_ = currentProject_;
    copy->nextProject_ = nextProject_;
    copy->nextWorkPiece_ = nextWorkPiece_;
    copy->nextProfile_ = nextProfile_;
    return copy;
}

void KQMillingInfo::GetMarginOfNewWorkPiece(double* a, double* b, double* c) const
{
    // Each pointer stands for a pair: a takes margins 0 and 1, b 2 and 3, c 4 and 5. A null
    // pointer skips its pair.
    double* out[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        if (out[k]) {
            out[k][0] = margins_[2 * k];
            out[k][1] = margins_[2 * k + 1];
        }
}

void KQMillingInfo::SetMarginOfNewWorkPiece(const double* a, const double* b, const double* c)
{
    const double* in[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        if (in[k]) {
            margins_[2 * k] = in[k][0];
            margins_[2 * k + 1] = in[k][1];
        }
}

KQWorkPiece* KQMillingInfo::findWorkPiece(int id) const
{
    // Compares the id as stored, so a negative id finds a removed piece; ReviveWorkPiece depends
    // on this. The cursor stays on the match.
    if (!workPieces_ || !workPieces_->top())
        return nullptr;
    do {
        auto* piece = dynamic_cast<KQWorkPiece*>(workPieces_->item());
        if (piece && piece->GetWorkPieceId() == id)
            return piece;
    } while (workPieces_->next());
    return nullptr;
}

KQWorkPiece* KQMillingInfo::GetWorkPiece(int id) const
{
    return id > 0 ? findWorkPiece(id) : nullptr;
}

PmList* KQMillingInfo::GetWorkList() const
{
    // The list is made only for the first match, so the result is null rather than an empty list.
    // A new list is handed to the caller and not kept here.
    PmList* result = nullptr;
    if (!workPieces_ || !workPieces_->top())
        return nullptr;
    do {
        auto* piece = dynamic_cast<KQWorkPiece*>(workPieces_->item());
        if (piece && piece->IsEffective()) {
            if (!result)
                result = new PmList;
            result->appendLast(piece);
        }
    } while (workPieces_->next());
    return result;
}

int KQMillingInfo::SetCurrentWorkPiecId(int id)
{
    // The counter's own value is allowed because NewWorkPiece selects the piece it has just added
    // before raising the counter.
    if (id < 1 || id > nextWorkPiece_)
        return 0;
    KQWorkPiece* piece = GetWorkPiece(id);
    if (!piece)
        return 0;
    // Set before the project, since SetCurrentProjectId refuses a project that belongs to any
    // other work piece.
    currentWorkPiece_ = id;
    SetCurrentProjectId(piece->GetCurrentProjectId());
    return id;
}

int KQMillingInfo::SetCurrentProjectId(int id)
{
    // Clears the selection without touching the project remembered by the work piece.
    if (id == 0) {
        currentProject_ = 0;
        return 0;
    }
    if (id < 1 || id > nextProject_)
        return 0;
    KQProject* project = GetProject(id);
    KQWorkPiece* piece = GetWorkPiece(currentWorkPiece_);
    if (!project || !piece || project->GetWorkPieceId() != currentWorkPiece_)
        return 0;
    currentProject_ = id;
    // The piece remembers its project, so selecting the piece again later brings this one back.
    piece->SetCurrentProjectId(id);
    return id;
}

KQProject* KQMillingInfo::findProject(int id) const
{
    if (!projects_ || !projects_->top())
        return nullptr;
    do {
        auto* project = dynamic_cast<KQProject*>(projects_->item());
        if (project && project->GetProjectId() == id)
            return project;
    } while (projects_->next());
    return nullptr;
}

KQProject* KQMillingInfo::GetProject(int id) const
{
    return id > 0 ? findProject(id) : nullptr;
}

KQProfile* KQMillingInfo::GetProfile(int id) const
{
    if (!projects_ || !projects_->top())
        return nullptr;
    do {
        auto* project = dynamic_cast<KQProject*>(projects_->item());
        PmList* list = project ? project->profiles() : nullptr;
        // This moves on to the next project, as the jump lands on the outer loop's condition; a
        // project without profiles doesn't end the search.
        if (!list || !list->top())
            continue;
        do {
            auto* process = dynamic_cast<KQProfile*>(list->item());
            if (process && process->GetProfileId() == id)
                return process;
        } while (list->next());
    } while (projects_->next());
    return nullptr;
}

PmList* KQMillingInfo::GetProjectList(int workPieceId) const
{
    // Zero means the current work piece. If there is none either, the result is null.
    const int owner = workPieceId == 0 ? currentWorkPiece_ : workPieceId;
    if (owner == 0 || !projects_ || !projects_->top())
        return nullptr;
    PmList* result = nullptr;
    do {
        auto* project = dynamic_cast<KQProject*>(projects_->item());
        if (project && project->GetProjectId() > 0 && project->GetWorkPieceId() == owner) {
            if (!result)
                result = new PmList;
            result->appendLast(project);
        }
    } while (projects_->next());
    return result;
}

int KQMillingInfo::NewProject(const char* name, int workPieceId)
{
    const int owner = workPieceId == 0 ? currentWorkPiece_ : workPieceId;
    KQWorkPiece* piece = GetWorkPiece(owner);
    if (!piece)
        return -1;
    // Holds a reference of its own during creation, so the unref on failure disposes of the
    // project, and the one after appending leaves it to the list.
    auto* project = static_cast<KQProject*>((new KQProject)->ref());
    if (project->Create(nextProject_, name, owner) != 0) {
        project->unref();
        return -2;
    }
    projects_->appendLast(project);
    project->unref();
    // The count covers all work pieces and also removed projects still in the list. Only a project
    // that is alone there becomes current by itself; later ones need SetCurrentProjectId.
    if (projects_->countItem() == 1) {
        currentProject_ = nextProject_;
        piece->SetCurrentProjectId(nextProject_);
    }
    // The id is used up only on success: with the counter at 4 the project gets 4, 4 is returned
    // and the next one gets 5.
    return nextProject_++;
}

int KQMillingInfo::NewProfile(int kind, const char* name, int projectId)
{
    // Unlike NewProject, zero isn't replaced by the current one: it finds no project and gives 0,
    // while a failed creation gives -1.
    KQProject* project = GetProject(projectId);
    if (!project)
        return 0;
    auto* process = static_cast<KQProfile*>((new KQProfile)->ref());
    if (process->Create(projectId, kind, nextProfile_, name) != 0) {
        process->unref();
        return -1;
    }
    process->SetValue("kq_profile_version", 9, 0);
    project->AddProfile(process);
    process->unref();
    return nextProfile_++;
}

int KQMillingInfo::DuplicateProfile(int projectId, int processId)
{
    KQProject* project = GetProject(projectId);
    // The duplicate is offered the next id, and the counter moves only if the project accepts it.
    if (!project || project->DuplicateProfile(processId, nextProfile_) != 0)
        return 0;
    return nextProfile_++;
}

int KQMillingInfo::DuplicateProfile(int targetProjectId, int sourceProjectId, int processId)
{
    KQProject* target = GetProject(targetProjectId);
    KQProject* source = GetProject(sourceProjectId);
    if (!target || !source)
        return 0;
    // The profile may be null when the source has no such id; the called overload tests for that.
    return DuplicateProfile(target, source, source->GetProfile(processId));
}

int KQMillingInfo::DuplicateProfile(KQProject* target, KQProject* /*source*/, KQProfile* process)
{
    if (!target || !process || target->DuplicateProfile(process, nextProfile_) != 0)
        return 0;
    return nextProfile_++;
}

int KQMillingInfo::RemoveProject(int id)
{
    KQProject* project = GetProject(id);
    // With an unknown id the current work piece stands in, so a project is still chosen below.
    const int owner = project ? project->GetWorkPieceId() : currentWorkPiece_;
    if (project)
        project->SetEffective(0);
    if (projects_->top()) {
        do {
            auto* other = dynamic_cast<KQProject*>(projects_->item());
            if (other && other->GetProjectId() > 0 && other->GetWorkPieceId() == owner) {
                // Returns at once because this call searches the same list and moves its cursor.
                // With projects 1, 2 and 3 on the current piece, removing 2 selects 1.
                SetCurrentProjectId(other->GetProjectId());
                return 0;
            }
        } while (projects_->next());
    }
    SetCurrentProjectId(0);
    return 0;
}

int KQMillingInfo::ReviveProject(int id)
{
    // A removed project is found under its negated id: reviving 3 looks for -3. It must be made
    // effective before it is selected, because selection looks it up by the positive id.
    KQProject* project = id > 0 ? findProject(-id) : nullptr;
    if (project) {
        project->SetEffective(1);
        SetCurrentProjectId(id);
    }
    return 0;
}

int KQMillingInfo::placeProject(int projectId, int up, int corner)
{
    KQProject* project = GetProject(projectId);
    KQWorkPiece* piece = project ? GetWorkPiece(project->GetWorkPieceId()) : nullptr;
    // One test covers both failures, as a missing project also leaves the piece null.
    if (!piece)
        return -2;
    double size[3], position[3];
    piece->GetSize(size);
    piece->GetPosition(position);
    project->SetMillingDirection(up, corner, size, position);
    return 0;
}

int KQMillingInfo::SetUpperDirection(int projectId, int up)
{
    if (up < 0 || up > 5)
        return -1;
    // Choosing a new upper side puts the corner back to 0, so SetBaseOrign has to be called after
    // this, not before.
    return placeProject(projectId, up, 0);
}

int KQMillingInfo::SetBaseOrign(int projectId, int corner)
{
    if (corner < 0 || corner > 3)
        return -1;
    KQProject* project = GetProject(projectId);
    // Keeps the direction already set. The 0 for a missing project is never applied, since
    // placeProject then returns -2.
    return placeProject(projectId, project ? project->GetUpDirection() : 0, corner);
}

int KQMillingInfo::NewWorkPiece(const char* name, const double* size, const double* position)
{
    auto* piece = static_cast<KQWorkPiece*>((new KQWorkPiece)->ref());
    // A null size or position is refused before Create is called, with the same -1 as a failed
    // creation and without using up an id.
    if (!size || !position || piece->Create(nextWorkPiece_, name, size, position) != 0) {
        piece->unref();
        return -1;
    }
    workPieces_->appendLast(piece);
    piece->unref();
    // Must run before the counter is raised only in the sense that it needs the id just given; the
    // limit in SetCurrentWorkPiecId admits it.
    if (workPieces_->countItem() == 1)
        SetCurrentWorkPiecId(nextWorkPiece_);
    return nextWorkPiece_++;
}

int KQMillingInfo::RemoveWorkPiece(int id)
{
    KQWorkPiece* piece = GetWorkPiece(id);
    if (!piece)
        return -1;
    piece->SetEffective(0);
    if (currentWorkPiece_ == id) {
        // Cleared first, so both stay 0 when no effective piece is left. The removed piece's
        // projects aren't marked here; RemoveStockDependedProject does that.
        currentWorkPiece_ = 0;
        currentProject_ = 0;
        if (workPieces_->top()) {
            do {
                auto* other = dynamic_cast<KQWorkPiece*>(workPieces_->item());
                if (other && other->IsEffective()) {
                    currentWorkPiece_ = other->GetWorkPieceId();
                    // The search can end here, as the first effective piece takes over together
                    // with the project it remembers.
                    SetCurrentProjectId(other->GetCurrentProjectId());
                    break;
                }
            } while (workPieces_->next());
        }
    }
    return 0;
}

int KQMillingInfo::ReviveWorkPiece(int id)
{
    // Removed pieces are stored under the negated id, so reviving 2 looks for -2; once effective,
    // the piece can be selected by 2 again.
    KQWorkPiece* piece = id > 0 ? findWorkPiece(-id) : nullptr;
    if (!piece)
        return -1;
    piece->SetEffective(1);
    SetCurrentWorkPiecId(id);
    return 0;
}

int KQMillingInfo::RemoveStockDependedProject(int workPieceId)
{
    if (projects_->top()) {
        do {
            auto* project = dynamic_cast<KQProject*>(projects_->item());
            if (project && project->GetWorkPieceId() == workPieceId)
                project->SetEffective(0);
        } while (projects_->next());
    }
    return 0;
}

int KQMillingInfo::ReviveStockDependedProject(int workPieceId)
{
    int first = 0;
    if (projects_->top()) {
        do {
            auto* project = dynamic_cast<KQProject*>(projects_->item());
            if (project && project->GetWorkPieceId() == workPieceId) {
                project->SetEffective(1);
                // Only noted during the walk: selecting it here would search the same list and
                // disturb the cursor.
                if (first == 0)
                    first = project->GetProjectId();
            }
        } while (projects_->next());
    }
    if (first != 0)
        SetCurrentProjectId(first);
    return 0;
}

int KQMillingInfo::RemoveNotEffective()
{
    // Remove work pieces first; the walk restarts after each removal, since removing moves the
    // list's cursor.
    for (bool removed = true; removed;) {
        removed = false;
        if (!workPieces_->top())
            break;
        do {
            auto* piece = dynamic_cast<KQWorkPiece*>(workPieces_->item());
            if (piece && !piece->IsEffective()) {
                // A removed piece holds a negative id while its projects still name the positive
                // one, so -2 is turned back into 2. This comes before the removal, while the piece
                // can still be read, and walks only the project list.
                RemoveStockDependedProject(-piece->GetWorkPieceId());
                workPieces_->remove(piece);
                removed = true;
                break;
            }
        } while (workPieces_->next());
    }
    // Runs after the work pieces because the loop above marks their projects as removed, and those
    // are collected here. It ends after a full pass that finds nothing to remove.
    for (bool removed = true; removed;) {
        removed = false;
        if (!projects_->top())
            break;
        do {
            auto* project = dynamic_cast<KQProject*>(projects_->item());
            if (project && project->GetProjectId() <= 0) {
                projects_->remove(project);
                removed = true;
                break;
            }
        } while (projects_->next());
    }
    // What remains are effective projects, which now drop their own removed profiles.
    if (projects_->top()) {
        do
            if (auto* project = dynamic_cast<KQProject*>(projects_->item()))
                project->RemoveNotEffectiveProfile();
        while (projects_->next());
    }
    return 0;
}
