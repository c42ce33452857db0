// The frame of a process: its faces, display lists, triangles and extent.
#include "core/job/TAVMolderFlask.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/model/TAVOpenGLAPI.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Red is the low byte and blue the high one, the reverse of the usual RRGGBB notation, in which
// the same number would be yellow.
constexpr std::uint32_t kFlaskColor = 0xFFFF00; // red 0, green 255, blue 255
constexpr double kOutlineTol = 0.05;
// At or below this inner radius no core cylinder is built in SetUp4Axis.
constexpr double kCoreMinR = 0.0001;
constexpr double kPi = 3.141592653589793;

double degToRad(double degrees)
{
    return degrees / 180.0 * kPi;
}

/// The current region's end height and cut-depth mode, -1 for both when there is no region.
void currentRegion(const TAVProcess& process, double& endHeight, int& cutDepth)
{
    // The index is checked against the region count before it is used, so a process without
    // regions takes the -1 branch.
    const int index = process.GetCurrentRegionIdx();
    if (index < 0 || index >= process.GetRegionCount()) {
        endHeight = -1.0;
        cutDepth = -1;
        return;
    }
    endHeight = process.GetEndHeight(index);
    cutDepth = static_cast<int>(process.GetCutDepth(index));
}

// Stands in when GetUnderMinMax has no process or no 3-axis faces to measure.
TPMBox3D defaultUnderBox()
{
    return TPMBox3D(TPMVec3D(0.0, 0.0, 0.0), TPMVec3D(10.0, 10.0, 10.0));
}

// The corners must run around the outline in turn, because addQuad splits the face along the
// diagonal from the first to the third.
TPMPntsLine quad(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, const TPMVec3D& d)
{
    TPMPntsLine face;
    face.AddPoint(a);
    face.AddPoint(b);
    face.AddPoint(c);
    face.AddPoint(d);
    return face;
}

/// A quad with its normal, taken from three of its corners, as fifth point.
TPMPntsLine quadWithNormal(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, const TPMVec3D& d,
                           const TPMVec3D& n0, const TPMVec3D& n1, const TPMVec3D& n2)
{
    // The normal sits at index 4, where the drawing loop of SetUp3Axis expects it. Faces made by
    // quad alone have no such point and must not reach that loop.
    TPMPntsLine face = quad(a, b, c, d);
    face.AddPoint(TAVOpenGLAPI::GetNormalVector(n0, n1, n2));
    return face;
}

// Uses points 0 to 3 only, so a normal stored as fifth point does no harm.
void addQuad(TAVTriSurface& surface, const TPMPntsLine& face)
{
    surface.AddTriangle(face[0], face[1], face[2]);
    surface.AddTriangle(face[0], face[2], face[3]);
}

} // namespace

TAVMolderFlask::TAVMolderFlask() : TAVModel(kFlaskColor)
{
    isDisplay = false;
}

TAVMolderFlask::TAVMolderFlask(int /*objectId*/) { }

TAVMolderFlask::TAVMolderFlask(const TAVMolderFlask& other) : TAVModel(other)
{
    copyFields(other);
}

// Unlike the copy constructor, this one accepts null, which gives a default object, and always
// leaves the copy hidden.
TAVMolderFlask::TAVMolderFlask(const TAVMolderFlask* other)
{
    if (other == nullptr)
        return;
    TAVModel::operator=(*other);
    copyFields(*other);
    isDisplay = false;
}

TAVMolderFlask& TAVMolderFlask::operator=(const TAVMolderFlask& other)
{
    if (this == &other)
        return *this;
    TAVModel::operator=(other);
    copyFields(other);
    return *this;
}

// Shared by both copying constructors and the assignment, so a new member has to be added here
// once. The process pointer is copied as it is: both frames then refer to the same process, which
// neither deletes and which must outlive their use of it.
void TAVMolderFlask::copyFields(const TAVMolderFlask& other)
{
    faces = other.faces;
    areaBox = other.areaBox;
    reserveBox = other.reserveBox;
    underBox = other.underBox;
    outerR = other.outerR;
    innerR = other.innerR;
    areaMinX = other.areaMinX;
    areaMaxX = other.areaMaxX;
    docOuterR = other.docOuterR;
    docInnerR = other.docInnerR;
    processInfo = other.processInfo;
}

TAVMolderFlask::~TAVMolderFlask()
{
    for (TPMPntsLine& face : faces)
        face.Clear();
    faces.clear();
}

int TAVMolderFlask::ObjectID() const
{
    return TAVObjectIds::kMolderFlask;
}

int TAVMolderFlask::ObjectVersion() const
{
    return TAVObjectIds::kMolderFlaskVersion;
}

// The frame does not go into the file; SetUpDisplay builds it again from the document and the
// process.
bool TAVMolderFlask::SaveObjectDataPart(TAVCoreObjectFile& /*file*/)
{
    return false;
}

bool TAVMolderFlask::LoadObjectDataPart(TAVCoreObjectFile& /*file*/)
{
    return false;
}

// Takes the model's area, radii and region data from the document and process first, then lets the
// other overload build the shape from these members. That overload can therefore be called alone
// later to rebuild with the same area.
void TAVMolderFlask::SetUpDisplay(TAVFile* document, TAVProcess* process)
{
    if (document == nullptr || process == nullptr)
        return;
    double modelInner = 0.0;
    double modelOuter = 0.0;
    areaBox = document->GetMdlArea(modelInner, modelOuter, process->GetCuttingOptAngle());
    if (const TAVModel* target = document->GetModel()) {
        double inner = 0.0;
        target->GetDspInOutR(inner, outerR);
    }
    areaMinX = areaBox.GetMin().x;
    areaMaxX = areaBox.GetMax().x;
    double endHeight = 0.0;
    int cutDepth = 0;
    currentRegion(*process, endHeight, cutDepth);
    innerR = std::max(endHeight, 0.0);
    docOuterR = outerR;
    // Mode 0 cuts down to the axis, so the inner radius is 0. With another mode and an end height
    // of 12 it is 12.
    docInnerR = cutDepth != 0 ? endHeight : 0.0;
    SetUpDisplay(process);
}

void TAVMolderFlask::SetUpDisplay(TAVProcess* process)
{
    // A negative list index means nothing is built. Index 0 passes: the shape is then drawn at
    // once instead of being compiled into a list.
    if (GetAISIndex() < 0 || process == nullptr)
        return;
    processInfo = process;
    // Both branches add to the triangle model, so without this each new set-up would pile its
    // surfaces on the old ones.
    m_TriMdl.Clear();
    if (process->Get4AxisMode() != 0) {
        SetUp4Axis();
    } else {
        SetUp3Axis();
        CreateTriModel();
    }
}

void TAVMolderFlask::SetUp3Axis()
{
    // Starts the extent afresh; the drawing loop below merges the corners of the walls and the
    // floor into it.
    m_DspMinMax.Initalize();
    const TAVProcess& process = *processInfo;
    const bool margin = process.GetMgnFlag();
    const double l = margin ? process.GetMgnLeft() : 0.0;
    const double r = margin ? process.GetMgnRight() : 0.0;
    const double t = margin ? process.GetMgnTop() : 0.0;
    const double b = margin ? process.GetMgnBtm() : 0.0;
    const double slopeDeg = process.GetSlopeFlag() ? process.GetSlopeAngle() : 0.0;
    const TPMVec3D& lo = areaBox.GetMin();
    const TPMVec3D& hi = areaBox.GetMax();
    const double height = hi.z - lo.z;

    // A, B, C, D run counter-clockwise seen from above, starting at the smallest X and Y. With an
    // area from X 0 and a left margin of 5, A lies at X -5.
    const TPMVec3D A(lo.x - l, lo.y - b, lo.z);
    const TPMVec3D B(hi.x + r, lo.y - b, lo.z);
    const TPMVec3D C(hi.x + r, hi.y + t, lo.z);
    const TPMVec3D D(lo.x - l, hi.y + t, lo.z);
    // The wall leans out by the slope: over the height H the top edge moves tan(s) H outwards.
    const double d = std::tan(degToRad(slopeDeg)) * height;
    // For a height of 20 and a slope of 45 degrees d is 20, so a bottom corner at X -5 has its top
    // corner at X -25. A slope of 0 gives upright walls.
    const TPMVec3D A2(A.x - d, A.y - d, hi.z);
    const TPMVec3D B2(B.x + d, B.y - d, hi.z);
    const TPMVec3D C2(C.x + d, C.y + d, hi.z);
    const TPMVec3D D2(D.x - d, D.y + d, hi.z);

    faces.clear();
    // Four walls, then the floor. The floor must stay last, since CreateTriModel takes the last
    // face as the bottom.
    faces.push_back(quadWithNormal(A2, B2, B, A, A2, B2, A));
    faces.push_back(quadWithNormal(B, B2, C2, C, B, B2, C));
    faces.push_back(quadWithNormal(D, C, C2, D2, D, C, D2));
    faces.push_back(quadWithNormal(A2, A, D, D2, A2, A, D2));
    faces.push_back(quadWithNormal(A, B, C, D, A, B, D));

    const bool compile = GetAISIndex() > 0;
    if (compile)
        glNewList(static_cast<GLuint>(GetAISIndex()), GL_COMPILE);
    for (const TPMPntsLine& face : faces) {
        const TPMVec3D& n = face[4];
        glBegin(GL_QUADS);
        glNormal3d(n.x, n.y, n.z);
        for (int k = 0; k < 4; ++k) {
            glVertex3d(face[k].x, face[k].y, face[k].z);
            m_DspMinMax.Merge(face[k]);
        }
        glEnd();
    }
    if (compile)
        glEndList();

    // The rim around the top edge is half a tool diameter wide. It is added after the drawing
    // loop, so it enters the triangles but neither the display list nor the extent.
    const double w = process.GetToolDia() / 2.0;
    const TPMVec3D top[4] = {A2, B2, C2, D2};
    const TPMVec3D outer[4] = {A2 + TPMVec3D(-w, -w, 0.0), B2 + TPMVec3D(w, -w, 0.0), C2 + TPMVec3D(w, w, 0.0),
                               D2 + TPMVec3D(-w, w, 0.0)};
    CreateOffsetLine(top, outer);
}

void TAVMolderFlask::CreateOffsetLine(const TPMVec3D inner[4], const TPMVec3D outer[4])
{
    for (int i = 0; i < 4; ++i) {
        const int next = (i + 1) % 4;
        const TPMPntsLine face = quad(outer[i], outer[next], inner[next], inner[i]);
        // Inserts before the last two faces, which keeps the floor at the end. From five faces the
        // rim goes in at 3, 4, 5 and 6, giving three walls, four rim faces, the last wall and the
        // floor.
        const std::ptrdiff_t at = std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(faces.size()) - 2, 0);
        faces.insert(faces.begin() + at, face);
    }
}

void TAVMolderFlask::CreateTriModel()
{
    if (faces.empty())
        return;
    TAVTriSurface walls;
    // Takes every face but the last. The usual nine faces give 16 triangles here and 2 for the
    // floor, in two surfaces, so the under surface has index 1.
    for (std::size_t k = 0; k + 1 < faces.size(); ++k)
        addQuad(walls, faces[k]);
    if (!walls.IsEmpty()) {
        walls.SettingBox();
        m_TriMdl.AddTriSurface(walls);
    }
    TAVTriSurface bottom;
    addQuad(bottom, faces.back());
    bottom.SettingBox();
    m_TriMdl.AddTriSurface(bottom);
}

TPMBox3D TAVMolderFlask::GetUnderMinMax() const
{
    if (processInfo == nullptr)
        return defaultUnderBox();
    // In 3-axis mode the box covers the whole drawn frame, walls included, and not just its floor.
    if (processInfo->Get4AxisMode() != 0)
        return underBox;
    if (!faces.empty())
        return m_DspMinMax;
    return defaultUnderBox();
}

int TAVMolderFlask::GetUnderSurfaceIndex() const
{
    // Relies on the bottom being added last; an empty triangle model gives -1, which
    // GetUnderSurface turns into false.
    return m_TriMdl.GetSurfaceNumber() - 1;
}

bool TAVMolderFlask::GetUnderSurface(TAVTriSurface& surface) const
{
    const int index = GetUnderSurfaceIndex();
    if (index < 0)
        return false;
    surface.Copy(m_TriMdl.GetSurface(index));
    return true;
}

void TAVMolderFlask::SetUp4Axis()
{
    if (processInfo == nullptr)
        return;
    const TAVProcess& process = *processInfo;
    // Only positive indices name a list, so 0 is skipped. The same numbers are used again by
    // glNewList below.
    for (int list : {GetAISIndex(), GetAISIndex2()})
        if (list > 0)
            glDeleteLists(static_cast<GLuint>(list), 1);
    double xL = areaMinX;
    double xR = areaMaxX;
    if (process.GetMgnFlag()) {
        xR += process.GetMgnRight();
        xL -= process.GetMgnLeft();
    }
    // Starts from the radii kept by the document set-up, replacing the innerR set there from the
    // end height.
    outerR = docOuterR;
    innerR = docInnerR;
    const double thickness = outerR - innerR;
    const double g = process.GetSlopeFlag() ? 90.0 - process.GetSlopeAngle() : 90.0;
    // The end face leans in by the slope: over the thickness c it reaches c / tan(g) along X.
    const double l = g > 0.0 ? thickness / std::tan(degToRad(g)) : 0.0;

    // Profiles in a frame whose Z is the rotation axis; a quarter turn about Y lays them on X.
    const TPMPntsLine disc(TPMVec3D(outerR, 0.0, 0.0), TPMVec3D(0.0, 0.0, 0.0));
    const TPMPntsLine cone(TPMVec3D(outerR, 0.0, 0.0), TPMVec3D(innerR, 0.0, l));
    const TPMPntsLine core(TPMVec3D(innerR, 0.0, 0.0), TPMVec3D(innerR, 0.0, xR - xL));
    const TPMTrsf toLeft = TAVOpenGLAPI::GetYRotateMatrix(90.0);
    const TPMTrsf toRight = TAVOpenGLAPI::GetYRotateMatrix(-90.0);
    // The outer rims lie l beyond the margins, while the inner edges of the cones meet the core at
    // xL and xR.
    const double leftEnd = g > 0.0 ? xL - l : xL;
    const double rightEnd = g > 0.0 ? xR + l : xR;

    if (GetAISIndex() > 0)
        glNewList(static_cast<GLuint>(GetAISIndex()), GL_COMPILE);
    const TPMPntsLine& end = g > 0.0 ? cone : disc;
    TAVOpenGLAPI::MakeSolid(TPMVec3D(leftEnd, 0.0, 0.0), end, 2, toLeft, m_TriMdl, /*noDraw=*/false);
    TAVOpenGLAPI::MakeSolid(TPMVec3D(rightEnd, 0.0, 0.0), end, 2, toRight, m_TriMdl, /*noDraw=*/false);
    if (innerR > kCoreMinR)
        TAVOpenGLAPI::MakeSolid(TPMVec3D(xL, 0.0, 0.0), core, 2, toLeft, m_TriMdl, /*noDraw=*/false);
    if (GetAISIndex() > 0)
        glEndList();

    // The second list holds only outlines: the end circles and, with an inner radius, the core's
    // circles and two lines along it. Without a positive index they are left out.
    if (GetAISIndex2() > 0) {
        glNewList(static_cast<GLuint>(GetAISIndex2()), GL_COMPILE);
        TAVOpenGLAPI::Circle(TPMVec3D(leftEnd, 0.0, 0.0), outerR, kOutlineTol, toLeft);
        TAVOpenGLAPI::Circle(TPMVec3D(rightEnd, 0.0, 0.0), outerR, kOutlineTol, toRight);
        if (innerR > 0.0) {
            TAVOpenGLAPI::Circle(TPMVec3D(xL, 0.0, 0.0), innerR, kOutlineTol, toLeft);
            TAVOpenGLAPI::Circle(TPMVec3D(xR, 0.0, 0.0), innerR, kOutlineTol, toRight);
            const TPMVec3D origin(xL, 0.0, 0.0);
            TAVOpenGLAPI::PolyLine(origin, TPMPntsLine(TPMVec3D(0.0, innerR, 0.0), TPMVec3D(0.0, innerR, xR - xL)),
                                   toLeft);
            TAVOpenGLAPI::PolyLine(origin, TPMPntsLine(TPMVec3D(0.0, -innerR, 0.0), TPMVec3D(0.0, -innerR, xR - xL)),
                                   toLeft);
        }
        glEndList();
    }

    // Only the X range carries information: the box is the stretch of the rotation axis between
    // the outer rims, with no size in Y or Z.
    underBox = TPMBox3D(TPMVec3D(leftEnd, 0.0, 0.0), TPMVec3D(rightEnd, 0.0, 0.0));
}
