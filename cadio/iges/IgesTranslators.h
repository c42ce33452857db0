// The translation of IGES entities into kernel geometry for the CAD import program: the
// translators and surface generators registered with igesconv, the conversion state they
// share (one IGES conversion per process), and the placing of curves and points in the
// milling document. Surfaces are tessellated at once and their polygons handed to the
// conversion's polygon sink (the triangle store in the program).
#pragma once

#include <cstdint>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

class GtTrimSurf;
class IgAnalyticSurface;
class IgEntity;
class IgRuledSurface;
class IgSurfaceOfRevolution;
class IgTabulatedCylinder;
class PmGeom;
class PmSurface;
class SfModel;
class SgBezierCurve;
class SgBezierSurface;
class SgLoop;
class SpBezier;
class SpBezPatch;
class SpPolyg3v_list;

/// Result codes the translators record with the entity.
inline constexpr int kIgesNoData = 2004;
inline constexpr int kIgesCoordinateOutOfRange = 2002;
inline constexpr int kIgesNoBaseSurface = 2010;
inline constexpr int kIgesTrimFailed = 2012;
inline constexpr int kIgesInterrupted = -1;

/// What one display polygon of the tessellation costs on its way into the model (the polygon,
/// then its two triangles in the store and in the model), with room to spare: an attempt may
/// make as many polygons as half the machine's memory holds at this price. The tessellation
/// grows without bound as the tolerance nears 0; the budget, not the model's size, says when a
/// tolerance asks for more than can be made.
inline constexpr std::int64_t kBytesPerPolygon = 400;

/// Kernel line colours for IGES colour numbers 0..16.
inline constexpr int kIgesColourTable[17] = {7, 7, 2, 4, 1, 6, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15};
/// Layer and colour of the curves placed beside a surface that could not be trimmed.
inline constexpr int kAuxiliaryLayer = 255;
inline constexpr int kAuxiliaryColour = 3;

/// The state every translator reads: settings, flags, the document and the map file. One
/// conversion at a time; `IgesConversion::reset` starts a new one.
struct IgesConversion {
    /// Chordal tolerance of the tessellation (model units after scaling), t.
    double toleranceMm = 0.01;
    /// The tolerance the user asked for (t is half of it when a small model is converted
    /// again).
    double requestedToleranceMm = 0.01;
    /// Display polygons the attempt may make (negative: no limit), and whether a surface asked
    /// for more: from then on nothing is tessellated and the translation stops.
    std::int64_t polygonBudget = -1;
    bool budgetExceeded = false;
    /// The largest extent over x, y and z (mm) of the surfaces tessellated or refused so far.
    double modelExtentMm = 0.0;
    /// Whether the model reached more than kMostExtentPerTolerance times the tolerance: from
    /// then on nothing is tessellated and the translation stops.
    bool modelBeyondTolerance = false;
    double modelBoxMm[6] = {1.0, 1.0, 1.0, -1.0, -1.0, -1.0};
    /// Largest angle of one span of a revolved surface.
    double revolutionTolerance = 0.01;
    /// igesconv's geometry tolerance, the trimming tools' tolerance, the G1 angle and the
    /// shortest trim curve kept.
    double igesTolerance = 0.01;
    double trimToolTolerance = 0.01;
    double g1AngleRad = 0.01;
    double minTrimCurveLength = 1e-5;
    /// Delete the map file and igesconv's log at the end.
    int removeTemporaries = 1;
    /// Display mesh counts of every surface built here.
    int umesh = 3;
    int wmesh = 3;
    /// Unit code of the Global section: 1 inches, 2 millimetres, 10 centimetres.
    int unitFlag = 2;
    /// Blanked entities are not placed.
    int skipInvisible = 0;
    /// Set while an ordered group is translated: arcs are taken without their own matrix.
    int arcWithoutMatrix = 0;
    /// The document's shape model; geometry is not placed without one.
    SfModel* model = nullptr;
    /// "DIR-SEQ -> C3-ENT" lines; none when the file could not be opened.
    std::FILE* mapFile = nullptr;
    /// Receives the polygons of every tessellated surface; false when they were lost.
    std::function<bool(SpPolyg3v_list*)> polygonSink;
    /// One run of the trimming tool (1 on success); tests replace it.
    std::function<int(GtTrimSurf&)> trimRunner;
    /// Surfaces whose polygons the sink took, and the faces (trimmed surfaces and B-rep faces)
    /// left out because their surface gave no patch, counted by the surface's entity type (0
    /// when it has none).
    int surfacesTessellated = 0;
    std::map<int, int> facesLeftOut;
    /// The faces the trimming tool could not trim in any order of their curves, made of their
    /// untrimmed patch instead, counted the same way.
    std::map<int, int> facesUntrimmed;
    /// When no surface was tessellated: the B-rep solids, shells and faces the file marks
    /// dependent on another entity (which the translation loop passes over), none of which any
    /// entity placed.
    int dependentBrepsUnreached = 0;

    /// Back to the start values (sink and runner kept).
    void reset();
};

/// The most times the tolerance a model may reach over x, y or z: beyond it the tolerance is
/// finer than a billionth of the model, which no machine cuts and no view shows, and each of its
/// surfaces is divided at the kernel's finest, for minutes, within any polygon budget.
inline constexpr double kMostExtentPerTolerance = 1e9;

/// The conversion state of the process.
IgesConversion& igesConversion();

/// |t log10(5t)| x 7 below t = 1, else t; never below t (the formula vanishes at t = 0.2).
double igesRevolutionTolerance(double toleranceMm);
/// The kernel line colour of an IGES colour number: below 1 as 0, above 16 modulo 16.
int igesKernelColour(int igesColour);
/// 25.4 for inches, 10 for centimetres, else 1.
double igesUnitScale(int unitFlag);

/// The console line of the faces left out for want of a patch ("N faces on unsupported or
/// degenerate surfaces left out" with the surfaces named and counted) and of those that could
/// not be trimmed ("N faces that could not be trimmed are made of their whole surface"), or
/// empty when there were none.
std::string igesFacesLeftOutNote(const IgesConversion& state);

/// Registers every translator and the three surface generators with igesconv, and the
/// kernel's stop flag as its interrupt test.
void registerIgesTranslators();

/// Places a geometry in the document on the entity's level and colour (nothing for a blanked
/// entity while invisible ones are skipped) and writes its map line: 0, or -1 when it was not
/// placed.
int addToDocument(IgEntity* entity, PmGeom* geometry);
/// Places a geometry on layer 255 with colour 3.
int addAuxiliaryCurve(PmGeom* geometry, int directorySequence);

/// The kernel form of a reader curve (rational curves approximated first): false when it
/// cannot be made.
bool igesCurveToSpBezier(const SgBezierCurve& curve, SpBezier& out);
/// The kernel form of a reader patch set with its type and collapsed edges; patches of more
/// than 8 points in a direction are reduced to bicubic patches within the tolerance. False
/// when it cannot be made.
bool igesPatchToSpBezPatch(const SgBezierSurface& patch, SpBezPatch& out);
/// Moves the surface by the matrix (when given), scales it for the file's unit and hands its
/// polygons at twice the tolerance to the sink: false when nothing was handed over, also when
/// the surface makes the model too large for the requested tolerance (the floor is then set).
bool tessellateSurface(PmSurface* surface, const double* matrix);

/// Trims the patch (`basePatch` in the reader's form, `kernelPatch` in the kernel's) by its
/// model-space loops, the outer one first, and tessellates the trimmed surface: 0. When no order
/// of the outer curves trims it, the untrimmed patch is tessellated, counted in facesUntrimmed by
/// `surfaceType`, and kIgesTrimFailed is returned; without loops, kIgesNoData. With `entity`,
/// what cannot be trimmed also goes into the document for it.
int trimAndTessellate(SgBezierSurface* basePatch, const SpBezPatch& kernelPatch, const std::vector<SgLoop*>& loops,
                      int surfaceType, double* matrix, IgEntity* entity);

// Translators (igesconv's form: entity, optional 4 x 4 matrix; 0 or an error code).
int translateArc(IgEntity* entity, double* matrix);
int translateComposite(IgEntity* entity, double* matrix);
int translateConic(IgEntity* entity, double* matrix);
int translateCopiousData(IgEntity* entity, double* matrix);
int translatePlane(IgEntity* entity, double* matrix);
int translateLine(IgEntity* entity, double* matrix);
int translateBezierCurves(IgEntity* entity, double* matrix);
int translatePatch(IgEntity* entity, double* matrix);
int translatePoint(IgEntity* entity, double* matrix);
int translateTrimmedSurface(IgEntity* entity, double* matrix);
int translateSolid(IgEntity* entity, double* matrix);
int translateShell(IgEntity* entity, double* matrix);
int translateFace(IgEntity* entity, double* matrix);
int translateGroup(IgEntity* entity, double* matrix);
int translateOrderedGroup(IgEntity* entity, double* matrix);
int translateSubfigure(IgEntity* entity, double* matrix);

// Surface generators.
SgBezierSurface* generateRuledSurface(IgRuledSurface* entity);
SgBezierSurface* generateRevolvedSurface(IgSurfaceOfRevolution* entity);
SgBezierSurface* generateTabulatedCylinder(IgTabulatedCylinder* entity);
/// The patch of a cylinder, cone, sphere or torus over its parameter window, swept about its
/// axis by the revolution tool, with u and w following the surface's two parameters; none for a
/// plane or without a window.
SgBezierSurface* generateAnalyticSurface(IgAnalyticSurface* entity);

/// Translates the members of groups that have no translator of their own (402 forms 1, 14
/// and 15), each member once, in directory order, unless the translation loop took it
/// already. Returns how many were translated.
int translateUntranslatedGroupMembers();
