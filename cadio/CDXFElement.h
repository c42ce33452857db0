// The objects of a DXF file that carry faces, as the reader builds them from one entity's groups:
// 3D faces, blocks and their references, and layers. Polylines and their vertices are in
// CDXFPolyline.h. Each object is a reference-counted kernel object; it lives only while the reader
// looks at it, except blocks (kept by the reader's block list) and vertices filed in a polyline.
#pragma once

#include "kernel/model/PmObject.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDXFBlock;

/// Ids of the reader's keyword table; an entity's kind is the id of the word that started it.
namespace dxfword {
inline constexpr int kUnknown = -1;
inline constexpr int kSection = 1;
inline constexpr int kTables = 4;
inline constexpr int kBlocks = 5;
inline constexpr int kEntities = 6;
inline constexpr int kEndSec = 8;
inline constexpr int kTable = 9;
inline constexpr int kLayer = 14;
inline constexpr int kEndTab = 19;
inline constexpr int kBlock = 20;
inline constexpr int kEndBlk = 21;
inline constexpr int k3DFace = 22;
inline constexpr int kInsert = 34;
inline constexpr int kPolyline = 43;
inline constexpr int kVertex = 51;
inline constexpr int kSeqEnd = 54;
inline constexpr int kEof = 62;
} // namespace dxfword

/// Value texts of groups, read as the C library's atof and atoi read them: the longest number at
/// the start, 0 when there is none; integers beyond int32 saturate.
namespace dxfvalue {
double toDouble(std::string_view text);
std::int32_t toInt(std::string_view text);
} // namespace dxfvalue

/// Boxes are six doubles: minimum x, y, z, then maximum x, y, z.
namespace dxfbox {
/// Widens `into` by `box`; the first merge (`has` false) copies it and sets `has`.
void merge(double* into, bool& has, const double* box);
} // namespace dxfbox

/// Base of every DXF object: takes the groups of its entity one at a time.
class CDXFElement : public PmObject {
public:
    ~CDXFElement() override;
    /// Stores one group (code and its trimmed value text); unknown codes are ignored.
    virtual void setGroup(int code, std::string_view value);
};

/// Base of the DXF entities: kind, layer, an optional box and a face count.
class CDXFEntity : public CDXFElement {
public:
    explicit CDXFEntity(int kind) : kind_(kind) { }

    /// Files a vertex in the entity (polylines only); takes its own reference.
    virtual void addChild(CDXFElement* vertex);
    /// Computes the entity's box from its own data; false when it has none.
    virtual bool computeBox();
    /// Appends the entity's triangles to `out`, nine doubles each (three corners x, y, z), and
    /// returns how many were appended.
    virtual int getTriangles(std::vector<double>& out);
    /// The number of triangles the entity stands for (its face-count field by default).
    virtual std::int64_t faceCount();

    [[nodiscard]] int kind() const { return kind_; }
    [[nodiscard]] const std::string& layer() const { return layer_; }

    void setMinCorner(const double* p);
    void setMaxCorner(const double* p);
    /// Both corners at the point.
    void setBox(const double* p);
    /// Copies the box (min x, y, z, max x, y, z) into `box`, computing it first when absent;
    /// false when the entity has none.
    bool getBox(double* box);
    /// Widens the box by another (the first merge copies it).
    void mergeBox(const double* box);
    /// Adds to the face count, saturating at the largest int32.
    void addFaceCount(std::int64_t n);

protected:
    void setLayer(std::string_view name) { layer_.assign(name); }

    int kind_;
    std::string layer_;
    bool hasBox_ = false;
    double box_[6] = {};
    std::int64_t faceCount_ = 0;
};

/// A layer entry of the LAYER table.
class CDXFLayer : public CDXFElement {
public:
    void setGroup(int code, std::string_view value) override;
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int flags() const { return flags_; }

private:
    std::string name_;
    int flags_ = 0;
};

/// A 3D face: three or four corners; the fourth equal to the third makes it a triangle.
class CDXF3Dface : public CDXFEntity {
public:
    CDXF3Dface();
    void setGroup(int code, std::string_view value) override;
    bool computeBox() override;
    int getTriangles(std::vector<double>& out) override;
    std::int64_t faceCount() override;

    /// Back to a face as made, with no group read, so that a reader can use it again.
    void clear();
    /// The face's triangles written to `out` (room for 18 doubles); how many.
    int triangles(double* out) const;
    [[nodiscard]] const double* corner(int i) const { return corners_[i]; }

private:
    [[nodiscard]] bool isTriangle() const;

    double corners_[4][3] = {};
    unsigned edgeFlags_ = 0;
};

/// A block definition: its name, base point and where its group (0, "BLOCK") starts in the file.
/// Its face count and box are gathered from its content by the reader's block pass.
class CDXFBlock : public CDXFEntity {
public:
    /// Where the block pass stands with this block.
    enum class Pass { NotDone, Running, Done };

    CDXFBlock();
    void setGroup(int code, std::string_view value) override;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const double* basePoint() const { return base_; }
    [[nodiscard]] std::size_t startPosition() const { return start_; }
    void setStartPosition(std::size_t position) { start_ = position; }
    [[nodiscard]] Pass pass() const { return pass_; }
    void setPass(Pass pass) { pass_ = pass; }

private:
    std::string name_;
    double base_[3] = {};
    std::size_t start_ = 0;
    Pass pass_ = Pass::NotDone;
};

/// A reference to a block: the block's content moved by (point - base) x scale, turned about Z by
/// the rotation and put at the insertion point.
class CDXFInsert : public CDXFEntity {
public:
    CDXFInsert();
    ~CDXFInsert() override;
    void setGroup(int code, std::string_view value) override;
    /// The referenced block's box with each corner scaled and moved (the rotation is left out).
    bool computeBox() override;
    /// The referenced block's count; 0 when the block is unknown.
    std::int64_t faceCount() override;

    /// The referenced block, looked up by name in the current reader on first use; null when
    /// there is no such block.
    CDXFBlock* block();
    [[nodiscard]] const std::string& blockName() const { return blockName_; }
    [[nodiscard]] const double* insertionPoint() const { return point_; }
    [[nodiscard]] const double* scale() const { return scale_; }
    [[nodiscard]] double rotationDeg() const { return rotationDeg_; }
    /// The copies an array reference asks for: columns (70) x rows (71), each at least 1. Only
    /// the first copy is placed.
    [[nodiscard]] std::int64_t arrayCopies() const;

private:
    std::string blockName_;
    std::int32_t columns_ = 1;
    std::int32_t rows_ = 1;
    double point_[3] = {};
    double scale_[3] = {1.0, 1.0, 1.0};
    double rotationDeg_ = 0.0;
    bool looked_ = false;
    CDXFBlock* block_ = nullptr; // one reference held
};
