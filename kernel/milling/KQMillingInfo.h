// The root of a document's milling data: the work pieces (stock blocks) and the projects set
// up on them, the three id counters of work pieces, projects and processes, the current work
// piece and project, and the margins a program proposes for a new work piece. Removing an
// object negates its id; RemoveNotEffective drops what is still negated.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

class KQProfile;
class KQProject;
class KQWorkPiece;
class PmList;

class KQ_EXPORT KQMillingInfo : public PmObject {
public:
    static constexpr int kTypeId = 6001;
    /// Payload bytes of the saved record: six margins, two list identities, five ids.
    static constexpr int kChunkLength = 76;

    KQMillingInfo();
    ~KQMillingInfo() override;
    // Two roots sharing the lists would both release them: duplicate() is the copy.
    KQMillingInfo(const KQMillingInfo&) = delete;
    KQMillingInfo& operator=(const KQMillingInfo&) = delete;

    int isA() const override { return kTypeId; }
    /// The root itself, then the project list, then the work-piece list.
    void registerSave() override;
    int savePart(PrFile* file) override;
    /// Accepts only a chunk of exactly kChunkLength bytes.
    int loadPart(PrFile* file) override;
    /// Same margins, ids and counters, duplicates of both lists.
    PmObject* duplicate() const override;

    [[nodiscard]] int GetCurrentWorkPiecId() const { return currentWorkPiece_; }
    [[nodiscard]] int GetCurrentProjectId() const { return currentProject_; }
    [[nodiscard]] int GetNextWorkPieceId() const { return nextWorkPiece_; }
    [[nodiscard]] int GetNextProjectId() const { return nextProject_; }
    [[nodiscard]] int GetNextProfileId() const { return nextProfile_; }

    /// Margins 1-2 into a, 3-4 into b, 5-6 into c; a null array is skipped.
    void GetMarginOfNewWorkPiece(double* a, double* b, double* c) const;
    void SetMarginOfNewWorkPiece(const double* a, const double* b, const double* c);

    /// The effective work piece of that id, or null.
    [[nodiscard]] KQWorkPiece* GetWorkPiece(int id) const;
    /// A new list of the effective work pieces, or null when there is none; the caller owns it.
    [[nodiscard]] PmList* GetWorkList() const;
    /// The id when an effective work piece has it (then current, with its own current project);
    /// else 0 and nothing changes.
    int SetCurrentWorkPiecId(int id);
    /// 0 clears; the id of an effective project of the current work piece makes it current.
    virtual int SetCurrentProjectId(int id);
    /// The new id; -1 when the work piece refuses the size (the counter stays).
    int NewWorkPiece(const char* name, const double* size, const double* position);
    /// -1 for no such effective work piece, else 0.
    int RemoveWorkPiece(int id);
    /// -1 when no work piece holds the negated id, else 0 (revived and made current).
    int ReviveWorkPiece(int id);
    /// Drops the work pieces (and projects) that are not effective.
    virtual int RemoveNotEffective();

    /// The effective project of that id, or null.
    [[nodiscard]] KQProject* GetProject(int id) const;
    /// The first process of that id among the processes of all projects, effective or not.
    [[nodiscard]] KQProfile* GetProfile(int id) const;
    /// A new list of the effective projects of the work piece (0: the current one), or null.
    [[nodiscard]] PmList* GetProjectList(int workPieceId) const;
    /// The new process id; 0 without such an effective project, -1 when the process refuses.
    int NewProfile(int kind, const char* name, int projectId);
    /// The project copies its process under the next process id: the new id, or 0.
    int DuplicateProfile(int projectId, int processId);
    int DuplicateProfile(int targetProjectId, int sourceProjectId, int processId);
    int DuplicateProfile(KQProject* target, KQProject* source, KQProfile* process);
    /// Always 0; the first effective project of that project's work piece becomes current.
    int RemoveProject(int id);
    /// Always 0.
    int ReviveProject(int id);
    /// -1 for an up direction outside 0..5, -2 without the project or its work piece, else 0.
    int SetUpperDirection(int projectId, int up);
    /// -1 for a corner outside 0..3, -2 without the project or its work piece, else 0.
    int SetBaseOrign(int projectId, int corner);

    /// The lists themselves (all objects, effective or not), owned by the root.
    [[nodiscard]] PmList* workPieceList() const { return workPieces_; }
    [[nodiscard]] PmList* projectList() const { return projects_; }

protected:
    // The document facade creates projects and hands them its layer table.
    friend class KQWorkbay;

    /// The new id: -1 without such an effective work piece (0: the current one), -2 when the
    /// project refuses; the counter stays on failure.
    int NewProject(const char* name, int workPieceId);
    /// Makes every project of the work piece not effective: 0.
    virtual int RemoveStockDependedProject(int workPieceId);
    /// Makes every project of the work piece effective again, the first of them current: 0.
    int ReviveStockDependedProject(int workPieceId);
    /// The first project in the list, effective or not, whose id is id.
    [[nodiscard]] KQProject* findProject(int id) const;
    int placeProject(int projectId, int up, int corner);
    /// The first work piece in the list, effective or not, whose id is id.
    [[nodiscard]] KQWorkPiece* findWorkPiece(int id) const;

    double margins_[6] = {10.0, 10.0, 10.0, 10.0, 10.0, 10.0};
    PmList* workPieces_ = nullptr;
    PmList* projects_ = nullptr;
    int currentWorkPiece_ = 0;
    int currentProject_ = 0;
    int nextProject_ = 1;
    int nextWorkPiece_ = 1;
    int nextProfile_ = 1;
};
