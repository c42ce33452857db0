// The base of the IGES entity classes: the directory entry, the registry entry of its type
// and form, the 17 operations every class answers (most with "none" in the base), and the
// reading of the entity's parameter records.
#pragma once

#include "iges/file/SgIges.h"

#include <string>

class Directory;
class Factory;
class SgPoint;
class SgArc;
class SgEllArc;
class SgList;
class SgBezierSurface;
class SgLoop;
class SgFace;
class SgTrimmedBezierSurface;

class IgEntity : public SgIges {
public:
    explicit IgEntity(Directory* entry);
    ~IgEntity() override;

    /// Translates the entity with the caller's registered translator; -1 when its type and
    /// form are not registered. A translation that would start inside one of the same entity
    /// (a cycle of references), deeper than `kMaxTranslationDepth`, or beyond the pass's budget
    /// of nested translations is cut: 2004, with a line in the translation log
    /// and, for the first cut of each kind in a pass, one on standard error.
    virtual int translate(double* matrix);
    /// Reads the parameter data; 0 on success, -2 (or the class's code) when the data is not
    /// of this entity type.
    virtual int getParameters();
    /// The complete transformation of the entity, or null when it has none.
    virtual double* getMatrix();
    virtual SgPoint* getPointData();
    virtual SgArc* getArcCurve();
    /// Bezier curves of the entity; with both parameter ranges (u and w, each min and max) the
    /// curves lie in the unit square of a surface's parameter space.
    virtual SgList* getBezierCurve(double* u, double* w);
    virtual SgBezierSurface* getBezierPatch();
    virtual SgBezierSurface* getOffsetBezierPatch();
    virtual SgList* getBoundaryCurves(double* u, double* w);
    virtual SgLoop* getOuterBoundary(int which);
    virtual SgList* getInnerBoundary(int which);
    virtual SgFace* getFace();
    virtual SgTrimmedBezierSurface* getTrimmedSurface();
    virtual SgEllArc* getEllipticArc();
    virtual int isOffsetSurface();

    /// Translations inside translations (group, subfigure and composite members) nest at most
    /// this deep; the log's stack keeps room for the conversions inside the innermost.
    static constexpr int kMaxTranslationDepth = 32;
    /// Translations inside others that one pass makes at most: this many, and as many more
    /// per directory entry. A member shared by several placements multiplies at every level,
    /// so a small file could otherwise ask for more translations than any run can make.
    static constexpr long long kNestedTranslationsBase = 100'000;
    static constexpr long long kNestedTranslationsPerEntry = 100;
    /// The budget of the parsed file: the base and as many more per directory entry.
    static long long nestedTranslationBudget();
    /// Starts a translation pass: the nested-translation budget is full again and the first
    /// cut of each kind is reported on standard error once more.
    static void startTranslationPass();

    /// Registers the creators of every entity class (once).
    static void initializeFactory();
    /// The entity of a DE pointer, or null (last error: the directory's, or 2004 when no entry
    /// has that number).
    static IgEntity* createInstanceFromDirectorySequence(int sequence);
    static int getLastErrorStatic() { return create_last_error; }

    // Switches for surfaces of revolution and their trimming curves, set from the sending
    // system's name when the file is parsed.
    static int srev_uw_swap;
    static int srev_trim_curve_uw_swap;
    static int srev_uw_direction;
    static int srev_base_line_is_unit;
    /// 1: a rational B-spline surface's domain is its knot range, else (U0, U1) x (V0, V1).
    static int domain_base_type;
    /// 1: trimmed surfaces are trimmed by their parameter-space curves, else in model space.
    static int use_trim_curve_type;
    static int srev_trim_b_curve;
    static int srev_vdomain_type;

    Directory* directory() const { return directory_entry; }
    int entityType() const;
    int entityForm() const;
    int directorySequenceNumber() const;
    bool isGeometry() const;
    bool isNoDependent() const;
    bool isPhygicalDependent() const;
    bool isLogicalDependent() const;
    int getLayerNo() const;
    int getColorNo() const;
    int getLayerNoOnError() const;
    int getColorNoOnError() const;
    int isVisible() const;
    /// 0 when the first and last parameter records exist in the P section, else -1.
    int checkParameterRange() const;

protected:
    IgEntity() = default;
    /// Columns 1-64 of the entity's parameter records, joined.
    std::string getParameterRecordBuffer() const;

private:
    static int create_last_error;
    Directory* directory_entry = nullptr;
    const Factory* factory_info = nullptr;
};

/// A guard against reference cycles in the file (an entity that names itself through a chain
/// of matrices, groups or composite curves): entered sequence numbers are remembered while a
/// walk is in progress, and the nesting depth is bounded.
class IgReferenceGuard {
public:
    /// Nesting deeper than this counts as a cycle.
    static constexpr int kMaxDepth = 64;
    explicit IgReferenceGuard(int sequence);
    ~IgReferenceGuard();
    IgReferenceGuard(const IgReferenceGuard&) = delete;
    IgReferenceGuard& operator=(const IgReferenceGuard&) = delete;
    /// False when the sequence number is already being walked, or the walk is too deep.
    bool entered() const { return entered_; }

private:
    int sequence_;
    bool entered_;
};
