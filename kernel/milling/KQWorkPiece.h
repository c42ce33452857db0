// Work pieces: the stock blocks of a milling document, with a name, a comment, the edge drawing
// of the box and their own layer table; and the reader of a tab-separated list of stock blocks.
// KQTextRecord splits a line into tab- or space-separated items in place.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpString.h"

class KQLayerInfo;
class PmComposit;
class PmGeom;
class PmList;

class KQ_EXPORT KQWorkPiece : public PmObject {
public:
    static constexpr int kTypeId = 6003;
    /// Millimetres, on every axis: the thinnest and the largest block of stock. A block ten
    /// micrometres thin is already too thin to clamp and cut, and ten metres is far more than
    /// a benchtop mill travels; outside them a size is a slip of the keyboard.
    static constexpr double kMinSize = 0.01;
    static constexpr double kMaxSize = 10000.0;

    KQWorkPiece() = default;
    ~KQWorkPiece() override;
    // The composites and the layer table are held objects: duplicate() is the copy.
    KQWorkPiece(const KQWorkPiece&) = delete;
    KQWorkPiece& operator=(const KQWorkPiece&) = delete;

    int isA() const override { return kTypeId; }
    /// The work piece and its boundary composite; the layer table goes through the status list.
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    /// -1 when a size is below kMinSize, -2 when above kMaxSize (checked in that order), else 0.
    virtual int Create(int id, const char* name, const double* size, const double* position);
    virtual void SetName(const char* name);
    virtual void SetBoundary(const double* min, const double* max);
    virtual void SetBoundary(const SpBox& box);
    /// Copies the minimum corner out, as GetPosition does.
    virtual int SetPosition(double* position);
    virtual PmGeom* CreateDrawingGeomtery();
    virtual int GetName(SpString& name) const;
    virtual int GetBoundary(SpBox& box) const;
    virtual int GetSize(double* size) const;
    virtual int GetPosition(double* position) const;
    virtual int GetPosition(SpCoord3& position) const;
    virtual PmGeom* GetDrawingGeometry() const { return drawing_; }
    [[nodiscard]] const char* GetName() const { return name_; }
    [[nodiscard]] const char* GetComment() const { return comment_; }
    void SetComment(const char* comment) { comment_ = comment ? comment : ""; }
    [[nodiscard]] PmComposit* GetBoundaryComposit() const { return boundary_; }

    [[nodiscard]] int GetWorkPieceId() const { return id_; }
    [[nodiscard]] int GetCurrentProjectId() const { return currentProject_; }
    int SetCurrentProjectId(int id) { return currentProject_ = id; }
    /// Non-zero makes a negative id positive, 0 makes a positive id negative.
    void SetEffective(int effective);
    [[nodiscard]] bool IsEffective() const { return id_ > 0; }

    [[nodiscard]] KQLayerInfo* GetLayerInfo() const { return layers_; }
    bool SetLayerTable(KQLayerInfo* table);
    void GetLayerTable(KQLayerInfo* table);
    bool RollbackLayerTable(KQLayerInfo* table);
    /// Reads (load) or writes this work piece's "__layer__" list of the status list.
    bool SyncLayerTable(bool load, PmList* status);

    /// One new stock block per accepted line of a tab-separated list, or null when the file
    /// can't be opened or no line is accepted. The caller owns the list.
    static PmList* loadFromTextFile(const char* path);

protected:
    /// A new work piece from one line "name\tx\ty\tz[\tcomment]\n", or null.
    static KQWorkPiece* CreateFromTextLine(char* line);

private:
    void takeLayers(KQLayerInfo* table);

    SpBox box_;
    int id_ = 0;
    int currentProject_ = 0;
    PmComposit* boundary_ = nullptr;
    PmGeom* drawing_ = nullptr;
    SpString name_;
    SpString comment_;
    KQLayerInfo* layers_ = nullptr;
};

/// Splits a text into items in place (writing zero bytes into it); does not own the text.
class KQ_EXPORT KQTextRecord {
public:
    int SetTextRecord(char* text);
    /// The next tab-separated item; an empty item at the end of the text; null for no text.
    char* GetItem();
    /// The next space-separated item (keeping the spaces skipped before it); null at the end.
    char* GetItemSP();
    [[nodiscard]] int GetItemNumber() const { return count_; }
    /// The current item converted: 0, or -1 (value untouched).
    int FormatInteger(int& value) const;
    int FormatReal(double& value) const;

private:
    int count_ = 0;
    char* start_ = nullptr;
    char* item_ = nullptr;
    char* cursor_ = nullptr;
};
