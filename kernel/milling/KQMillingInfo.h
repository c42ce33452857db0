// The root of a document's milling data: the work pieces (stock blocks) and the projects set
// up on them, the three id counters of work pieces, projects and processes, the current work
// piece and project, and the margins a program proposes for a new work piece. Removing an
// object negates its id; RemoveNotEffective drops what is still negated.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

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

    /// The lists themselves (all objects, effective or not), owned by the root.
    [[nodiscard]] PmList* workPieceList() const { return workPieces_; }
    [[nodiscard]] PmList* projectList() const { return projects_; }

protected:
    double margins_[6] = {10.0, 10.0, 10.0, 10.0, 10.0, 10.0};
    PmList* workPieces_ = nullptr;
    PmList* projects_ = nullptr;
    int currentWorkPiece_ = 0;
    int currentProject_ = 0;
    int nextProject_ = 1;
    int nextWorkPiece_ = 1;
    int nextProfile_ = 1;
};
