// The stock and its clamps: ranges, clamp collision and the display lists of stock and clamps.
#include "core/model/TAVWorkModel.h"

#include "core/TAVAISInfo.h"
#include "core/model/TAVOpenGLAPI.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Derives the free part of the stock and its clamps from size, centre, clamp lengths and position
// mode, tests an X against the clamps, and compiles OpenGL display lists. The free X range from
// GetWorkXRange is the base for the work box, the clamp boxes and the collision limits alike.
// UpdateDisplay turns the boxes into lists and sets m_IsCreate last; DisplayClamp and
// DisplayClamp2 replay the clamp lists only with that flag set. Building, replaying and deleting
// lists need a current GL context.
constexpr double kNoAngleDeg = 1e-7;
// The nearest allowed X lies this far inside the free part.
constexpr double kClampMargin = 0.001;
constexpr double kOutlineTol = 0.01;

} // namespace

TAVWorkModel::TAVWorkModel() = default;

TAVWorkModel::TAVWorkModel(const TAVWorkModel& other) :
    TAVModel(other), m_WorkSize(other.m_WorkSize), m_WorkCenter(other.m_WorkCenter), m_WorkRadius(other.m_WorkRadius),
    m_WorkLength(other.m_WorkLength), m_MinSize(other.m_MinSize), m_MinDiam(other.m_MinDiam),
    m_MinLength(other.m_MinLength), m_IsClamp(other.m_IsClamp), m_ClampType(other.m_ClampType),
    m_LeftClampLegth(other.m_LeftClampLegth), m_RightClampLegth(other.m_RightClampLegth), m_Is4Axis(other.m_Is4Axis),
    m_IsCreate(other.m_IsCreate), m_ModelPosition(other.m_ModelPosition), m_TargetModelBox(other.m_TargetModelBox),
    m_IsRotate(other.m_IsRotate), m_DspRotate(other.m_DspRotate)
{
    // The clamp lists stay with the source, which deletes them; the copy makes its own on demand.
}

TAVWorkModel& TAVWorkModel::operator=(const TAVWorkModel& other)
{
    if (this == &other)
        return *this;
    // The clamp list indices are left out here too: this object keeps its own, so no list gets two
    // owners that would both delete it.
    TAVModel::operator=(other);
    m_WorkSize = other.m_WorkSize;
    m_WorkCenter = other.m_WorkCenter;
    m_WorkRadius = other.m_WorkRadius;
    m_WorkLength = other.m_WorkLength;
    m_MinSize = other.m_MinSize;
    m_MinDiam = other.m_MinDiam;
    m_MinLength = other.m_MinLength;
    m_IsClamp = other.m_IsClamp;
    m_ClampType = other.m_ClampType;
    m_LeftClampLegth = other.m_LeftClampLegth;
    m_RightClampLegth = other.m_RightClampLegth;
    m_Is4Axis = other.m_Is4Axis;
    m_IsCreate = other.m_IsCreate;
    m_ModelPosition = other.m_ModelPosition;
    m_TargetModelBox = other.m_TargetModelBox;
    m_IsRotate = other.m_IsRotate;
    m_DspRotate = other.m_DspRotate;
    return *this;
}

TAVWorkModel::~TAVWorkModel()
{
    for (int* list : {&m_AISIndexForClamp, &m_AISIndexForClamp2}) {
        // Zero is never a valid list name in OpenGL, and a negative index marks a list not yet
        // allotted.
        if (*list > 0) {
            glDeleteLists(static_cast<GLuint>(*list), 1);
            *list = -1;
        }
    }
}

int TAVWorkModel::ObjectID() const
{
    return TAVObjectIds::kWorkModel;
}

int TAVWorkModel::ObjectVersion() const
{
    return TAVObjectIds::kWorkModelVersion;
}

bool TAVWorkModel::SaveObjectDataPart(TAVCoreObjectFile& /*file*/)
{
    return false;
}

bool TAVWorkModel::LoadObjectDataPart(TAVCoreObjectFile& /*file*/)
{
    return false;
}

void TAVWorkModel::SetClampLength(double left, double right)
{
    // What gets stored depends on the clamp type at the time of the call, so the type has to be
    // set first. With a left clamp only, (20, 30) stores 20 and 0.
    m_LeftClampLegth = 0.0;
    m_RightClampLegth = 0.0;
    if (m_ClampType == TAV_CLAMP_LEFT) {
        m_LeftClampLegth = left;
    } else if (m_ClampType == TAV_CLAMP_BOTH) {
        m_LeftClampLegth = left;
        m_RightClampLegth = right;
    }
}

void TAVWorkModel::SetClampLength(double length)
{
    SetClampLength(length, length);
}

double TAVWorkModel::usedLeftClamp() const
{
    // A stored length counts only while the type has a clamp at this end, so a leftover value
    // cannot shorten the free part.
    return m_ClampType == TAV_CLAMP_LEFT || m_ClampType == TAV_CLAMP_BOTH ? m_LeftClampLegth : 0.0;
}

double TAVWorkModel::usedRightClamp() const
{
    return m_ClampType == TAV_CLAMP_BOTH ? m_RightClampLegth : 0.0;
}

// With m_Is4Axis the stock is a cylinder along X: length and radius replace the block size, and
// the half extents in Y and Z are equal.
double TAVWorkModel::lengthAlongX() const
{
    return m_Is4Axis ? m_WorkLength : m_WorkSize.x;
}

double TAVWorkModel::halfY() const
{
    return m_Is4Axis ? m_WorkRadius : m_WorkSize.y / 2.0;
}

double TAVWorkModel::halfZ() const
{
    return m_Is4Axis ? m_WorkRadius : m_WorkSize.z / 2.0;
}

void TAVWorkModel::GetWorkXRange(double& min, double& max) const
{
    // A length of 100 with clamps of 10 and 20 leaves 70 free. Around a centre at X 0 that is -35
    // to 35, so the centre is that of the free part, not of the whole length.
    const double free = lengthAlongX() - usedLeftClamp() - usedRightClamp();
    if (m_ModelPosition == TAV_POSITION_MODEL_MAX_XY) {
        // The free part ends 1 beyond the model's highest X and reaches back from there: model
        // maximum 50 with 70 free gives -19 to 51.
        min = m_TargetModelBox.GetMax().x - free + 1.0;
        max = m_TargetModelBox.GetMax().x + 1.0;
    } else {
        min = m_WorkCenter.x - free / 2.0;
        max = m_WorkCenter.x + free / 2.0;
    }
}

// Clamps hold the ends in X only, so no clamp length is taken off here.
void TAVWorkModel::GetWorkYRange(double& min, double& max) const
{
    const double width = m_Is4Axis ? m_WorkLength : m_WorkSize.y;
    if (m_ModelPosition == TAV_POSITION_MODEL_MAX_XY) {
        min = m_TargetModelBox.GetMax().y - width + 1.0;
        max = m_TargetModelBox.GetMax().y + 1.0;
    } else {
        min = m_WorkCenter.y - width / 2.0;
        max = m_WorkCenter.y + width / 2.0;
    }
}

void TAVWorkModel::zRange(double& min, double& max) const
{
    const double hz = halfZ();
    const TPMBox3D& b = m_TargetModelBox;
    switch (m_ModelPosition) {
    case TAV_POSITION_TOP_ABOVE_MODEL:
        // The top lies 1 above the model and the height hangs down from it: model top 30 and
        // height 50 give -19 to 31.
        min = b.GetMax().z + 1.0 - m_WorkSize.z;
        max = b.GetMax().z + 1.0;
        return;
    case TAV_POSITION_TOP_AT_MODEL:
        // All spare height goes below the model. It is measured from Z 0, so the range has the
        // full height 2 hz when the model box is centred there: a model from -20 to 20 with hz 25
        // gives -30 to 20.
        min = b.GetMin().z - 2.0 * (hz - b.GetMax().z);
        max = b.GetMax().z;
        return;
    case TAV_POSITION_BOTTOM_AT_MODEL:
        // The mirror case puts the spare height on top: the same numbers give -20 to 30.
        min = b.GetMin().z;
        max = b.GetMax().z + 2.0 * (hz - b.GetMax().z);
        return;
    default:
        min = m_WorkCenter.z - hz;
        max = m_WorkCenter.z + hz;
        return;
    }
}

void TAVWorkModel::GetWorkRange(TPMBox3D& box) const
{
    double x0 = 0.0, x1 = 0.0, z0 = 0.0, z1 = 0.0;
    GetWorkXRange(x0, x1);
    zRange(z0, z1);
    // Emptied first so that whatever the caller's box held before cannot widen the result.
    box.Initalize();
    box.Merge(TPMVec3D(x0, m_WorkCenter.y - halfY(), z0));
    box.Merge(TPMVec3D(x1, m_WorkCenter.y + halfY(), z1));
}

void TAVWorkModel::GetWorkModelRange(TPMBox3D& box) const
{
    GetWorkRange(box);
    // Adds the clamped ends back on: free -35 to 35 with clamps of 10 and 20 becomes -45 to 55.
    box.GetMin().x -= usedLeftClamp();
    box.GetMax().x += usedRightClamp();
}

bool TAVWorkModel::GetLeftClampRange(TPMBox3D& box) const
{
    // On false the box is left untouched, so callers must test the result before using it.
    if (m_ClampType != TAV_CLAMP_LEFT && m_ClampType != TAV_CLAMP_BOTH)
        return false;
    double x0 = 0.0, x1 = 0.0;
    GetWorkXRange(x0, x1);
    box = TPMBox3D(TPMVec3D(x0 - m_LeftClampLegth, m_WorkCenter.y - halfY(), m_WorkCenter.z - halfZ()),
                   TPMVec3D(x0, m_WorkCenter.y + halfY(), m_WorkCenter.z + halfZ()));
    return true;
}

bool TAVWorkModel::GetRightClampRange(TPMBox3D& box) const
{
    if (m_ClampType != TAV_CLAMP_BOTH)
        return false;
    double x0 = 0.0, x1 = 0.0;
    GetWorkXRange(x0, x1);
    // The right clamp starts exactly where the free part ends, as the left one ends where it
    // starts.
    box = TPMBox3D(TPMVec3D(x1, m_WorkCenter.y - halfY(), m_WorkCenter.z - halfZ()),
                   TPMVec3D(x1 + m_RightClampLegth, m_WorkCenter.y + halfY(), m_WorkCenter.z + halfZ()));
    return true;
}

bool TAVWorkModel::IsCollisionClamp(double x, double& limit) const
{
    if (!m_IsClamp)
        return false;
    double min = 0.0, max = 0.0;
    GetWorkXRange(min, max);
    if (m_ClampType == TAV_CLAMP_LEFT || m_ClampType == TAV_CLAMP_BOTH) {
        // The limit lies just inside the free part and the comparison is strict, so an X moved to
        // the limit no longer collides. With a free start of -35, X -35 collides and gets -34.999.
        // The limit is written only when the result is true.
        const double b = min + kClampMargin;
        if (b > x) {
            limit = b;
            return true;
        }
    }
    if (m_ModelPosition == TAV_POSITION_MODEL_MAX_XY || m_ClampType != TAV_CLAMP_BOTH)
        return false;
    const double b = max - kClampMargin;
    if (x > b) {
        limit = b;
        return true;
    }
    return false;
}

bool TAVWorkModel::IsCollisionClamp(double x) const
{
    double limit = 0.0;
    return IsCollisionClamp(x, limit);
}

void TAVWorkModel::Init()
{
    m_WorkCenter = TPMVec3D();
    // Negative sizes mark a block as not set, and the zero radius does the same for a cylinder;
    // UpdateDisplay builds nothing for either.
    m_WorkSize.Set(-1.0, -1.0, -1.0);
    m_WorkRadius = 0.0;
    m_WorkLength = 0.0;
    m_DspMinMax.Initalize();
    Erase();
    for (int list : {GetAISIndex(), GetAISIndex2(), m_AISIndexForClamp, m_AISIndexForClamp2})
        if (list > 0)
            glDeleteLists(static_cast<GLuint>(list), 1);
}

void TAVWorkModel::rebuildList(int list)
{
    // Recompiling under the same index keeps the number valid for whoever holds it. The list is
    // left open, and OpenGL does not nest list definitions, so the caller must call glEndList
    // before the next rebuild.
    glDeleteLists(static_cast<GLuint>(list), 1);
    glNewList(static_cast<GLuint>(list), GL_COMPILE);
}

void TAVWorkModel::makeSurface(const TPMVec3D corners[4], double height, bool reversed) const
{
    const TPMVec3D& p1 = corners[0];
    const TPMVec3D& p2 = corners[1];
    const TPMVec3D& p3 = corners[2];
    const TPMVec3D& p4 = corners[3];
    const TPMVec3D up(0.0, 0.0, height);
    const TPMVec3D t1 = p1 + up, t2 = p2 + up, t3 = p3 + up, t4 = p4 + up;
    const double side = reversed ? -1.0 : 1.0;
    struct Face {
        TPMVec3D a, b, c, d, n;
    };
    // The normals are fixed axes, not computed from the points. Unreversed, they fit corners that
    // start at low X and low Y and go to high X first, as blockFaces passes them. The reversed
    // flag flips the four side normals; top and bottom stay.
    const Face faces[6] = {
        {t1, t2, t3, t4, {0.0, 0.0, 1.0}},  {p1, p2, t2, t1, {0.0, -side, 0.0}}, {p2, p3, t3, t2, {side, 0.0, 0.0}},
        {p3, p4, t4, t3, {0.0, side, 0.0}}, {p4, p1, t1, t4, {-side, 0.0, 0.0}}, {p1, p2, p3, p4, {0.0, 0.0, -1.0}},
    };
    for (const Face& f : faces) {
        TPMVec3D n = f.n;
        TPMVec3D pts[4] = {f.a, f.b, f.c, f.d};
        // The turn is baked into the recorded vertices, so a new angle needs the lists built
        // again. Normals turn as directions, points as positions.
        if (m_IsRotate) {
            m_DspRotate.TransformVec(n);
            for (TPMVec3D& p : pts)
                m_DspRotate.TransformPoint(p);
        }
        n.Normalize();
        glBegin(GL_POLYGON);
        glNormal3f(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
        for (const TPMVec3D& p : pts)
            glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        glEnd();
    }
}

void TAVWorkModel::blockFaces(const TPMBox3D& box) const
{
    const TPMVec3D& lo = box.GetMin();
    const TPMVec3D& hi = box.GetMax();
    const TPMVec3D corners[4] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
    makeSurface(corners, hi.z - lo.z, /*reversed=*/false);
}

// Only the X range of the box is used; the radius comes from m_WorkRadius.
void TAVWorkModel::MakeClyTriMdlByBox(const TPMBox3D& box, TAVTriModel& model) const
{
    const double x0 = box.GetMin().x;
    const double x1 = box.GetMax().x;
    const double r = m_WorkRadius;
    // A quarter turn about Y turns the profiles' Z direction into X.
    const TPMTrsf ry = TAVOpenGLAPI::GetYRotateMatrix(90.0);
    // UpdateDisplay reuses one model for both clamps; without this the right clamp would carry the
    // left one's triangles along.
    model.Clear();
    const TPMPntsLine radial(TPMVec3D(r, 0.0, 0.0), TPMVec3D(0.0, 0.0, 0.0));
    // The wall profile holds its X range as Z values, which the quarter turn moves into X. The
    // radial profile has Z 0, so the end discs get their X from the position argument instead.
    const TPMPntsLine side(TPMVec3D(r, 0.0, x0), TPMVec3D(r, 0.0, x1));
    TAVOpenGLAPI::MakeSolid(TPMVec3D(x1, 0.0, 0.0), radial, 2, ry, model, /*noDraw=*/true);
    TAVOpenGLAPI::MakeSolid(TPMVec3D(), side, 2, ry, model, /*noDraw=*/true);
    TAVOpenGLAPI::MakeSolid(TPMVec3D(x0, 0.0, 0.0), radial, 2, ry, model, /*noDraw=*/true);
}

void TAVWorkModel::cylinderOutline(double x0, double x1) const
{
    const TPMTrsf ry = TAVOpenGLAPI::GetYRotateMatrix(90.0);
    const double r = m_WorkRadius;
    TAVOpenGLAPI::Circle(TPMVec3D(x0, 0.0, 0.0), r, kOutlineTol, ry);
    TAVOpenGLAPI::Circle(TPMVec3D(x1, 0.0, 0.0), r, kOutlineTol, ry);
    // The turn carries the profile's X into Z, so the two lines at r and -r run along opposite
    // sides of the cylinder, above and below its axis.
    TAVOpenGLAPI::PolyLine(TPMVec3D(), TPMPntsLine(TPMVec3D(r, 0.0, x0), TPMVec3D(r, 0.0, x1)), ry);
    TAVOpenGLAPI::PolyLine(TPMVec3D(), TPMPntsLine(TPMVec3D(-r, 0.0, x0), TPMVec3D(-r, 0.0, x1)), ry);
}

void TAVWorkModel::UpdateDisplay(TAVFile* /*document*/, double angleDeg)
{
    if (GetAISIndex() < 1 || GetAISIndex2() < 1)
        return;
    m_DspMinMax.Initalize();
    // Angles below the threshold count as none, and the faces then skip the matrix.
    m_IsRotate = std::fabs(angleDeg) >= kNoAngleDeg;
    m_DspRotate = TAVOpenGLAPI::GetXRotateMatrix(angleDeg);
    // Returning here leaves earlier lists and m_IsCreate as they were, though the display range is
    // already emptied. A size of exactly 0 passes, while the negated test also rejects a NaN
    // radius.
    if (m_Is4Axis ? !(m_WorkRadius > 0.0) : (m_WorkSize.x < 0.0 || m_WorkSize.y < 0.0 || m_WorkSize.z < 0.0))
        return;

    TPMBox3D work;
    GetWorkRange(work);
    if (m_Is4Axis) {
        TAVTriModel mesh;
        // The mesh is finished before the list opens, so only its drawing is recorded. A cylinder
        // about X keeps its shape when turned about X, and m_DspRotate is not applied in this
        // branch.
        MakeClyTriMdlByBox(work, mesh);
        rebuildList(GetAISIndex());
        TAVOpenGLAPI::MakeTriangles(mesh);
        glEndList();
        rebuildList(GetAISIndex2());
        cylinderOutline(work.GetMin().x, work.GetMax().x);
        glEndList();
    } else {
        // A block records the same faces in both lists, where a cylinder has its mesh in one and
        // its outline in the other.
        for (int list : {GetAISIndex(), GetAISIndex2()}) {
            rebuildList(list);
            blockFaces(work);
            glEndList();
        }
    }

    if (m_ClampType != 0) {
        // Indices are taken on first need and then kept, so later updates refill the same lists.
        if (m_AISIndexForClamp < 0)
            m_AISIndexForClamp = TAVAISInfo::GetAISIndexCount();
        if (m_AISIndexForClamp2 < 0)
            m_AISIndexForClamp2 = TAVAISInfo::GetAISIndexCount();
        TPMBox3D left;
        TPMBox3D right;
        const bool hasLeft = GetLeftClampRange(left);
        const bool hasRight = GetRightClampRange(right);
        if (hasLeft || hasRight) {
            if (m_Is4Axis) {
                TAVTriModel mesh;
                TAVTriModel part;
                if (hasLeft) {
                    MakeClyTriMdlByBox(left, part);
                    mesh.AddTriMdl(part);
                }
                if (hasRight) {
                    MakeClyTriMdlByBox(right, part);
                    mesh.AddTriMdl(part);
                }
                // Both clamps go into one pair of lists, so a single call shows whichever ends are
                // clamped.
                rebuildList(m_AISIndexForClamp);
                TAVOpenGLAPI::MakeTriangles(mesh);
                glEndList();
                rebuildList(m_AISIndexForClamp2);
                if (hasLeft)
                    cylinderOutline(left.GetMin().x, left.GetMax().x);
                if (hasRight)
                    cylinderOutline(right.GetMin().x, right.GetMax().x);
                glEndList();
            } else {
                for (int list : {m_AISIndexForClamp, m_AISIndexForClamp2}) {
                    rebuildList(list);
                    if (hasLeft)
                        blockFaces(left);
                    if (hasRight)
                        blockFaces(right);
                    glEndList();
                }
            }
        }
    }

    // The display range takes in the clamped ends, unlike the work box drawn above.
    GetWorkModelRange(m_DspMinMax);
    if (m_IsRotate)
        m_DspMinMax.Transform(TAVOpenGLAPI::GetXRotateMatrix(angleDeg));
    m_IsCreate = true;
}

void TAVWorkModel::SetUpDisplay()
{
    // The null document is fine because UpdateDisplay ignores that parameter.
    UpdateDisplay(nullptr, 0.0);
}

void TAVWorkModel::DisplayClamp()
{
    // The index needs its own test: a stock updated without a clamp type is created but may have
    // no clamp list yet.
    if (m_IsCreate && m_IsClamp && m_AISIndexForClamp > 0)
        glCallList(static_cast<GLuint>(m_AISIndexForClamp));
}

void TAVWorkModel::DisplayClamp2()
{
    if (m_IsCreate && m_IsClamp && m_AISIndexForClamp2 > 0)
        glCallList(static_cast<GLuint>(m_AISIndexForClamp2));
}
