// Drawings of the milling document that are not part of the model: the axes of a project with
// an optional mark around the origin, the twelve edges of a box (stock or raised-bottom
// preview), and a holder pairing an object with the geometry drawn for it and its pen settings.
// The two composites save as plain composites; their owner builds them again when needed.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmComposit.h"
#include "kernel/values/SpMat44.h"

#include <cstdint>

class KQ_EXPORT KQAxisLines : public PmComposit {
public:
    static constexpr int kTypeId = 6202;
    enum Style { kAxesOnly = 0, kRectangle = 1, kDiamond = 2 };

    /// Lengths along X, Y, Z; the placement matrix as 16 doubles (null: identity).
    KQAxisLines(const double* lengths, const double* matrix, int style);
    // Members are held objects: duplicate() is the copy.
    KQAxisLines(const KQAxisLines&) = delete;
    KQAxisLines& operator=(const KQAxisLines&) = delete;

    int isA() const override { return kTypeId; }
    PmObject* duplicate() const override;
    /// Moves the placement with the members.
    void transform(SpMat44* matrix, int kind) override;

    [[nodiscard]] int getAuxValue1() const { return aux1_; }
    [[nodiscard]] int getAuxValue2() const { return aux2_; }
    void setAuxValue1(int v) { aux1_ = v; }
    void setAuxValue2(int v) { aux2_ = v; }
    [[nodiscard]] const SpMat44& matrix() const { return matrix_; }

protected:
    KQAxisLines();
    int CreateAixsLines();

private:
    void addLine(double x0, double y0, double z0, double x1, double y1, double z1);

    double lengths_[3] = {0, 0, 0};
    SpMat44 matrix_;
    int style_ = 0;
    int aux1_ = 0;
    int aux2_ = 0;
};

class KQ_EXPORT KQCubicLines : public PmComposit {
public:
    static constexpr int kTypeId = 6201;

    /// The box of that size with its minimum corner at position; empty when a size is not
    /// above 0.
    KQCubicLines(const double* size, const double* position);
    KQCubicLines(const KQCubicLines&) = delete;
    KQCubicLines& operator=(const KQCubicLines&) = delete;

    int isA() const override { return kTypeId; }
    void transform(SpMat44* matrix, int kind) override;

    /// Rebuilds with the new size (not checked), keeping the matrix.
    int changeSize(const double* size);
    /// -1 (nothing changes) when a size is not above 0; else rebuilds at the position.
    int changeSizeAndPosition(const double* size, const double* position);
    int changeSizeAndCoordinate(const double* size, const double* matrix);

    [[nodiscard]] int getAuxValue1() const { return aux1_; }
    [[nodiscard]] int getAuxValue2() const { return aux2_; }
    int setAuxValue1(int v) { return aux1_ = v; }
    int setAuxValue2(int v) { return aux2_ = v; }

protected:
    KQCubicLines();
    /// 0, or -1 (members untouched) when the box gives no edges.
    int createCubicLines();

private:
    double size_[3] = {0, 0, 0};
    SpMat44 matrix_;
    int aux1_ = 0;
    int aux2_ = 0;
};

class KQ_EXPORT KQAuxDrawing : public PmObject {
public:
    KQAuxDrawing(PmObject* base, PmGeom* geometry);
    /// The copy takes its own references.
    KQAuxDrawing(const KQAuxDrawing& other);
    KQAuxDrawing& operator=(const KQAuxDrawing& other);
    ~KQAuxDrawing() override;

    void ReplaceObject(PmObject* base, PmGeom* geometry);
    [[nodiscard]] PmObject* GetBaseObject() const { return base_; }
    /// 1 only when all four visibility bytes are 255.
    [[nodiscard]] int IsVisible() const;
    /// Sets the system byte (255 or 0) and returns its old value.
    int SetSystemVisible(int visible);
    [[nodiscard]] int GetColor() const { return color_; }
    int SetColor(int color);
    [[nodiscard]] int GetLineWidth() const { return width_; }
    int SetLineWidth(int width);
    [[nodiscard]] int GetPenMode() const { return pen_; }
    int SetPenMode(int mode);
    /// Index 0 to 3: 0, else -1.
    int SetAuxData(int index, int value);
    int GetAuxData(int index, int& value) const;

protected:
    KQAuxDrawing() = default;

private:
    void copyFields(const KQAuxDrawing& other);

    std::uint16_t color_ = 6;
    std::uint16_t width_ = 1;
    std::uint16_t pen_ = 0;
    std::uint8_t visible_[4] = {255, 255, 255, 255};
    std::int32_t reserved_ = 0;
    PmObject* base_ = nullptr;
    PmGeom* geometry_ = nullptr;
    std::int32_t aux_[4] = {0, 0, 0, 0};
};
