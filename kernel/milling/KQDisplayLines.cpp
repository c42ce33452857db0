// Axis and box line composites, and the auxiliary drawing holder.
#include "kernel/milling/KQDisplayLines.h"

#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/TpArray.h"

namespace {
// Share of the X and Y axis lengths at which the mark's corners lie: lengths of 100 and 40 give a
// = 25 and b = 10, so a rectangle spans -25 to 25 by -10 to 10.
constexpr double kMarkFactor = 0.25;

// Strictly above 0 on all three axes; a NaN fails too, because its comparison is false.
bool positive(const double* size)
{
    return size[0] > 0 && size[1] > 0 && size[2] > 0;
}
} // namespace

KQAxisLines::KQAxisLines()
{
    matrix_.unit();
}

KQAxisLines::KQAxisLines(const double* lengths, const double* matrix, int style) : style_(style)
{
    for (int i = 0; i < 3; ++i)
        lengths_[i] = lengths[i];
    if (matrix)
        matrix_ = SpMat44(matrix);
    else
        matrix_.unit();
    CreateAixsLines();
}

// Starts from the default constructor, which builds no lines, so the copied members are not added
// on top of a fresh set. The members are duplicated as they stand, already placed, and need no
// further conversion by the matrix.
PmObject* KQAxisLines::duplicate() const
{
    auto* copy = new KQAxisLines;
    for (int i = 0; i < 3; ++i)
        copy->lengths_[i] = lengths_[i];
    copy->matrix_ = matrix_;
    copy->style_ = style_;
    copy->aux1_ = aux1_;
    copy->aux2_ = aux2_;
    if (members && members->top()) {
        do
            if (auto* g = dynamic_cast<PmGeom*>(members->item()))
                copy->addMember(static_cast<PmGeom*>(g->duplicate()));
        while (members->next());
    }
    return copy;
}

// Takes end points in the axes' own coordinates and stores the line already converted by the
// matrix, so a later change of placement has to move both the matrix and the members.
void KQAxisLines::addLine(double x0, double y0, double z0, double x1, double y1, double z1)
{
    SpLine3 line(SpCoord3(x0, y0, z0), SpCoord3(x1, y1, z1));
    line.affineConvert(&matrix_);
    addMember(new PmLine(line));
}

int KQAxisLines::CreateAixsLines()
{
    addLine(0, 0, 0, lengths_[0], 0, 0);
    addLine(0, 0, 0, 0, lengths_[1], 0);
    addLine(0, 0, 0, 0, 0, lengths_[2]);
    const double a = lengths_[0] * kMarkFactor, b = lengths_[1] * kMarkFactor;
    if (style_ == kRectangle) {
        // The fifth point repeats the first, so four segments close the outline.
        const double c[5][2] = {{a, -b}, {a, b}, {-a, b}, {-a, -b}, {a, -b}};
        for (int i = 0; i < 4; ++i)
            addLine(c[i][0], c[i][1], 0, c[i + 1][0], c[i + 1][1], 0);
    } else if (style_ == kDiamond) {
        const double c[5][2] = {{a, 0}, {0, b}, {-a, 0}, {0, -b}, {a, 0}};
        for (int i = 0; i < 4; ++i)
            addLine(c[i][0], c[i][1], 0, c[i + 1][0], c[i + 1][1], 0);
    }
    return 0;
}

void KQAxisLines::transform(SpMat44* matrix, int kind)
{
    if (matrix)
        matrix_.concat(*matrix);
    PmComposit::transform(matrix, kind);
}

KQCubicLines::KQCubicLines()
{
    matrix_.unit();
}

KQCubicLines::KQCubicLines(const double* size, const double* position)
{
    matrix_.unit();
    changeSizeAndPosition(size, position);
}

void KQCubicLines::transform(SpMat44* matrix, int kind)
{
    // Keeps the matrix in step with the edges moved by the base class. Without this, the next
    // changeSize would rebuild the box at its old placement.
    if (matrix)
        matrix_.concat(*matrix);
    PmComposit::transform(matrix, kind);
}

int KQCubicLines::changeSize(const double* size)
{
    for (int i = 0; i < 3; ++i)
        size_[i] = size[i];
    return createCubicLines();
}

int KQCubicLines::changeSizeAndPosition(const double* size, const double* position)
{
    // Tested before anything is written, so a refused call keeps the old size, matrix and edges.
    if (!positive(size))
        return -1;
    for (int i = 0; i < 3; ++i)
        size_[i] = size[i];
    // Starting from the identity drops whatever earlier transforms left in the matrix, so the box
    // is again parallel to the axes with its minimum corner at position.
    matrix_.unit();
    matrix_.setOrigin(SpCoord3(position[0], position[1], position[2]));
    return createCubicLines();
}

int KQCubicLines::changeSizeAndCoordinate(const double* size, const double* matrix)
{
    if (!positive(size))
        return -1;
    for (int i = 0; i < 3; ++i)
        size_[i] = size[i];
    matrix_ = SpMat44(matrix);
    return createCubicLines();
}

// Builds the edges from the origin to size_ and lets the matrix place them. Position is therefore
// never part of the box itself: size 10, 20, 5 at position 100, 0, 0 reaches X = 110 only after
// the conversion.
int KQCubicLines::createCubicLines()
{
    const SpBox box(SpCoord3(0, 0, 0), SpCoord3(size_[0], size_[1], size_[2]));
    TpArray<SpLine3> edges;
    if (box.createLines(edges) != 0)
        return -1;
    // The old edges go only once the new ones are known to exist. Going back to the top before
    // each removal empties the list from the front.
    if (members)
        while (members->top())
            members->remove();
    for (int i = 0; i < edges.arraySize(); ++i) {
        SpLine3 edge = edges[i];
        edge.affineConvert(&matrix_);
        addMember(new PmLine(edge));
    }
    newBoundarySet();
    return 0;
}

// Both pointers are null from their initialisers, so ReplaceObject has no earlier objects to give
// up here.
KQAuxDrawing::KQAuxDrawing(PmObject* base, PmGeom* geometry)
{
    ReplaceObject(base, geometry);
}

KQAuxDrawing::KQAuxDrawing(const KQAuxDrawing& other) : PmObject(&other)
{
    copyFields(other);
}

KQAuxDrawing& KQAuxDrawing::operator=(const KQAuxDrawing& other)
{
    if (this != &other)
        copyFields(other);
    return *this;
}

// Gives back the one reference to each object that ReplaceObject took.
KQAuxDrawing::~KQAuxDrawing()
{
    kq::release(base_);
    kq::release(geometry_);
}

// Shared by the copy constructor and the assignment. The plain values are copied directly, but the
// two pointers go through ReplaceObject so that the reference counts stay right.
void KQAuxDrawing::copyFields(const KQAuxDrawing& other)
{
    color_ = other.color_;
    width_ = other.width_;
    pen_ = other.pen_;
    for (int i = 0; i < 4; ++i) {
        visible_[i] = other.visible_[i];
        aux_[i] = other.aux_[i];
    }
    reserved_ = other.reserved_;
    ReplaceObject(other.base_, other.geometry_);
}

void KQAuxDrawing::ReplaceObject(PmObject* base, PmGeom* geometry)
{
    // Take the new references first: the new objects may be the ones held.
    kq::held(base);
    kq::held(geometry);
    kq::release(base_);
    kq::release(geometry_);
    base_ = base;
    geometry_ = geometry;
}

int KQAuxDrawing::IsVisible() const
{
    for (std::uint8_t v : visible_)
        if (v != 255)
            return 0;
    return 1;
}

// Returns the old byte, 255 or 0 rather than 1 or 0. Passing it back later restores the state,
// since any nonzero value is stored as 255. IsVisible still gives 0 while another byte differs
// from 255.
int KQAuxDrawing::SetSystemVisible(int visible)
{
    const int old = visible_[1];
    visible_[1] = visible ? 255 : 0;
    return old;
}

int KQAuxDrawing::SetColor(int color)
{
    const int old = color_;
    // Only the low 16 bits are kept, so 65537 is stored as 1; the width and pen mode setters do
    // the same.
    color_ = static_cast<std::uint16_t>(color);
    return old;
}

int KQAuxDrawing::SetLineWidth(int width)
{
    const int old = width_;
    width_ = static_cast<std::uint16_t>(width);
    return old;
}

int KQAuxDrawing::SetPenMode(int mode)
{
    const int old = pen_;
    pen_ = static_cast<std::uint16_t>(mode);
    return old;
}

int KQAuxDrawing::SetAuxData(int index, int value)
{
    if (index < 0 || index > 3)
        return -1;
    aux_[index] = value;
    return 0;
}

// On a bad index, value is left as the caller had it.
int KQAuxDrawing::GetAuxData(int index, int& value) const
{
    if (index < 0 || index > 3)
        return -1;
    value = aux_[index];
    return 0;
}
