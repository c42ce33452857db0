// The base of the kernel's geometric tools and of the surface-generating tools. A tool is a
// reference-counted object that is given entities and settings, computes once (its `doit`, or
// its constructor through `toolsDoCalcrate`) and keeps a state word, a result code and its
// result entities until it goes.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/CaGenSurf.h"
#include "kernel/model/PmObject.h"

class PmBezier;
class PmGeom;
class PmList;

class KQ_EXPORT GtTools : public PmObject {
public:
    /// A new tool of count 0 with the other's state and result.
    GtTools(const GtTools& other);
    /// Copies state and result; the reference count stays.
    GtTools& operator=(const GtTools& other);

    /// Tools are not copied through the object root.
    [[nodiscard]] PmObject* duplicate() const override { return nullptr; }

    /// Runs the tool: 0 here (nothing to do).
    virtual int doit() { return 0; }

    [[nodiscard]] int getStatus() const { return status; }
    [[nodiscard]] int getResult() const { return result; }
    /// 1 when the tool has computed (state 2) with a result of 0 or more.
    [[nodiscard]] int isSucess() const { return status == 2 && result >= 0 ? 1 : 0; }

    /// A new Bezier curve entity (count 0) equal to a line, circle, arc, ellipse, elliptic arc
    /// or Bezier curve entity; conics are converted within 0.001, lines exactly. Null for any
    /// other entity or when the conversion fails. The entity itself is not touched.
    static PmBezier* getBezierCurve(PmGeom* geom);

protected:
    GtTools() = default;
    ~GtTools() override = default;

    /// The calculation hook of tools that compute in their constructor.
    virtual void toolsDoCalcrate() { }

    /// The entity's row of the pair tables (`geometryType`), or -1 for kinds of 100 and more.
    static int geomTypeToIndex(PmGeom* geom);

    int status = 0;
    int result = -1;
};

/// The base of the tools that generate surfaces: their settings, an input geometry list (one
/// reference held) and the result surface list (not referenced by the base).
class KQ_EXPORT GtGenSurf : public GtTools {
public:
    /// Shares the geometry list (taking a reference) and the surface list.
    GtGenSurf(const GtGenSurf& other);
    GtGenSurf& operator=(const GtGenSurf& other);

    /// Copies the settings into the tool.
    void genericParameter(const CaGenSurf& settings) { parameter = settings; }
    /// The tool's own settings.
    CaGenSurf& genericParameter() { return parameter; }
    /// Holds the input list (one reference; list must not be null).
    void setGeomList(PmList* list);

    /// The result surfaces; null until the concrete tool made them.
    virtual PmList* surafceList() { return surfaces; }

protected:
    GtGenSurf() = default;
    explicit GtGenSurf(const CaGenSurf& settings) : parameter(settings) { }
    ~GtGenSurf() override;

    /// Stores the result list without taking a reference.
    void setSurfaceList(PmList* list) { surfaces = list; }
    [[nodiscard]] PmList* surfaceListHeld() const { return surfaces; }

    CaGenSurf parameter;

private:
    PmList* surfaces = nullptr;
    PmList* geometry = nullptr;
};
