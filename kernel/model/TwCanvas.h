// The kernel's abstract drawing target. The tool-path viewers choose colours and line styles,
// draw lines, arcs, rational curves and texts through it and read its view matrix for picking;
// a display layer derives from it and replaces the slots it needs. The base keeps only a table
// of eight colour names with the current colour index and two matrices.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <array>
#include <string>

class SpArcCL;
class SpLine3;
class SpRBezier;
class SpString;

class KQ_EXPORT TwCanvas {
public:
    static constexpr int kColorCount = 8;

    TwCanvas();
    TwCanvas(const TwCanvas&) = delete;
    TwCanvas& operator=(const TwCanvas&) = delete;
    virtual ~TwCanvas() = default;

    /// The current colour becomes the first entry named exactly `name`; other names leave it.
    virtual void setColorName(const char* name, int unused);
    /// An index above the last (7) becomes 7; stores and returns it. No lower bound: a derived
    /// canvas that indexes a table with it must guard negative values.
    virtual int setColorIndex(int index, int unused);
    virtual void reserved3(int) { }
    virtual void endDraw() { }
    virtual void refresh() { }
    virtual void reserved6() { }
    virtual void reserved7(long, long, long, long) { }
    virtual void beginDraw(int /*mode*/) { }
    virtual int reserved9(long) { return 0; }
    virtual int reserved10(long) { return 0; }
    virtual int reserved11() { return 0; }
    virtual int reserved12() { return 0; }
    virtual void setDrawMode(int /*mode*/) { }
    virtual void reserved14(long) { }
    virtual void reserved15(long) { }
    virtual void reserved16(long) { }
    virtual void setLineStyle(int /*style*/) { }
    /// In place by the auxiliary matrix.
    virtual void transformByAuxMatrix(SpCoord3& point) { aux.affineConvertPointVector(point); }
    /// In place by the view matrix, z set to 0.
    virtual void transformPoint2d(SpCoord3& point) { view.affineConvertPointVector2d(point); }
    /// In place by the view matrix.
    virtual void transformPoint(SpCoord3& point) { view.affineConvertPointVector(point); }
    virtual SpMat44& viewMatrix() { return view; }
    virtual SpMat44& auxMatrix() { return aux; }
    virtual int drawText(SpString* /*text*/) { return 0; }
    /// Draws the marker symbol at a point (segment markers and move end marks of CL data).
    virtual int drawText(const SpCoord3& /*point*/) { return 0; }
    virtual int drawLine(SpLine3* /*line*/, int /*flag*/) { return 0; }
    virtual int drawArc(SpArcCL* /*arc*/, int /*flag*/) { return 0; }
    virtual int reserved26(long, long, long, long, long) { return 0; }
    virtual int reserved27(long, long) { return 0; }
    virtual int reserved28(long) { return 0; }
    virtual int drawBezier(SpRBezier* /*curve*/) { return 0; }
    virtual int reserved30(long, long, long, long) { return 0; }
    virtual int reserved31(long, long) { return 0; }
    virtual void reserved32() { }

    [[nodiscard]] int colorIndex() const { return current; }
    [[nodiscard]] const char* colorName(int index) const;

protected:
    std::array<std::string, kColorCount> names;
    int last = kColorCount - 1;
    int current = kColorCount - 1;
    SpMat44 view;
    SpMat44 aux;
};
