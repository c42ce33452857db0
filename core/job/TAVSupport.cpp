// The support bars: placement from the job, building, mouse and spin editing, undo, hit test.
#include "core/job/TAVSupport.h"

#include "core/job/TAVFile.h"
#include "core/model/TAVWorkModel.h"
#include "core/model/TAVOpenGLAPI.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSizeTol = 0.005;
constexpr double kPlaceTol = 1e-7;
constexpr double kMinStoredSize = 1e-6;
constexpr double kNoAngleDeg = 1e-7;
// The pick tolerance near a bar's inner end, before the view scale.
constexpr double kPickTol = 2.0 / 3.0;
constexpr double kDefaultFace = 10.0;

TPMBox3D defaultBox()
{
    return TPMBox3D(TPMVec3D(-kDefaultFace, -kDefaultFace, -kDefaultFace),
                    TPMVec3D(kDefaultFace, kDefaultFace, kDefaultFace));
}

bool inRange(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

} // namespace

TAVSupport::TAVSupport() : TAVSupport(5.0, 5.0) { }

TAVSupport::TAVSupport(double size, double depth) : supportSize(size), supportDepth(depth)
{
    Init();
}

TAVSupport::TAVSupport(const TAVSupport& other) : TAVModel(other)
{
    copyFields(other);
}

TAVSupport& TAVSupport::operator=(const TAVSupport& other)
{
    if (this == &other)
        return *this;
    TAVModel::operator=(other);
    copyFields(other);
    return *this;
}

TAVSupport::~TAVSupport() = default;

void TAVSupport::copyFields(const TAVSupport& o)
{
    currentSupport = o.currentSupport;
    supportSize = o.supportSize;
    supportDepth = o.supportDepth;
    workBox = o.workBox;
    leftX = o.leftX;
    rightX = o.rightX;
    frontY = o.frontY;
    backY = o.backY;
    std::copy(std::begin(o.supportPos), std::end(o.supportPos), std::begin(supportPos));
    std::copy(std::begin(o.supportLength), std::end(o.supportLength), std::begin(supportLength));
    std::copy(std::begin(o.supportBox), std::end(o.supportBox), std::begin(supportBox));
    initialSize = o.initialSize;
    undoSize = o.undoSize;
    undoDepth = o.undoDepth;
    undoWorkBox = o.undoWorkBox;
    undoLeftX = o.undoLeftX;
    undoRightX = o.undoRightX;
    undoFrontY = o.undoFrontY;
    undoBackY = o.undoBackY;
    std::copy(std::begin(o.undoPos), std::end(o.undoPos), std::begin(undoPos));
    std::copy(std::begin(o.undoLength), std::end(o.undoLength), std::begin(undoLength));
    std::copy(std::begin(o.undoBox), std::end(o.undoBox), std::begin(undoBox));
    axis4Mode = o.axis4Mode;
    create = o.create;
}

int TAVSupport::ObjectID() const
{
    return TAVObjectIds::kSupport;
}

int TAVSupport::ObjectVersion() const
{
    return TAVObjectIds::kSupportVersion;
}

bool TAVSupport::SaveObjectDataPart(TAVCoreObjectFile& /*file*/)
{
    return false;
}

bool TAVSupport::LoadObjectDataPart(TAVCoreObjectFile& /*file*/)
{
    return false;
}

void TAVSupport::Init()
{
    currentSupport = 0;
    workBox = defaultBox();
    leftX = -kDefaultFace;
    rightX = kDefaultFace;
    frontY = -kDefaultFace;
    backY = kDefaultFace;
    for (int k = 0; k < 4; ++k) {
        supportPos[k] = TPMVec3D();
        supportLength[k] = 0.0;
        supportBox[k] = defaultBox();
    }
    initialSize = true;
    create = true;
    SetUndoItem();
    isDisplay = false;
}

bool TAVSupport::IsChange() const
{
    if (std::fabs(supportSize - undoSize) >= kSizeTol || std::fabs(supportDepth - undoDepth) >= kSizeTol)
        return true;
    if (!workBox.IsEqual(undoWorkBox))
        return true;
    if (std::fabs(leftX - undoLeftX) >= kPlaceTol || std::fabs(rightX - undoRightX) >= kPlaceTol ||
        std::fabs(frontY - undoFrontY) >= kPlaceTol || std::fabs(backY - undoBackY) >= kPlaceTol)
        return true;
    for (int k = 0; k < 4; ++k) {
        if (!supportPos[k].IsEqual(undoPos[k], kPlaceTol))
            return true;
        if (std::fabs(supportLength[k] - undoLength[k]) >= kPlaceTol)
            return true;
    }
    return false;
}

bool TAVSupport::IsEqual(const TAVSupport& other) const
{
    if (std::fabs(supportSize - other.supportSize) >= kSizeTol ||
        std::fabs(supportDepth - other.supportDepth) >= kSizeTol)
        return false;
    for (int k = 0; k < 4; ++k) {
        if (!supportPos[k].IsEqual(other.supportPos[k], kPlaceTol))
            return false;
        if (std::fabs(supportLength[k] - other.supportLength[k]) >= kSizeTol)
            return false;
    }
    return true;
}

void TAVSupport::Set(const TAVSupport& other)
{
    supportSize = other.supportSize;
    supportDepth = other.supportDepth;
    for (int k = 0; k < 4; ++k) {
        supportPos[k] = other.supportPos[k];
        supportLength[k] = other.supportLength[k];
        supportBox[k] = other.supportBox[k];
    }
    isDisplay = other.isDisplay;
}

void TAVSupport::SetUndoItem()
{
    undoSize = supportSize;
    undoDepth = supportDepth;
    undoWorkBox = workBox;
    undoLeftX = leftX;
    undoRightX = rightX;
    undoFrontY = frontY;
    undoBackY = backY;
    for (int k = 0; k < 4; ++k) {
        undoPos[k] = supportPos[k];
        undoLength[k] = supportLength[k];
        undoBox[k] = supportBox[k];
    }
}

void TAVSupport::Undo()
{
    supportSize = undoSize;
    supportDepth = undoDepth;
    workBox = undoWorkBox;
    leftX = undoLeftX;
    rightX = undoRightX;
    frontY = undoFrontY;
    backY = undoBackY;
    for (int k = 0; k < 4; ++k) {
        supportPos[k] = undoPos[k];
        supportLength[k] = undoLength[k];
        supportBox[k] = undoBox[k];
    }
    SetUpDisplay(static_cast<TAVProcess*>(nullptr));
}

void TAVSupport::GetRetriveData(double& size, double& depth, double& left, double& right, double& front, double& back,
                                TPMVec3D pos[4], double length[4]) const
{
    size = supportSize;
    depth = supportDepth;
    left = leftX;
    right = rightX;
    front = frontY;
    back = backY;
    for (int k = 0; k < 4; ++k) {
        pos[k] = supportPos[k];
        length[k] = supportLength[k];
    }
}

void TAVSupport::SetRetriveData(const double& size, const double& depth, const double& left, const double& right,
                                const double& front, const double& back, const TPMVec3D pos[4], const double length[4])
{
    // A stored size of (nearly) zero comes from a job saved before the bars were placed.
    if (size >= kMinStoredSize) {
        supportSize = size;
        initialSize = false;
    } else {
        initialSize = true;
    }
    if (depth >= kMinStoredSize) {
        supportDepth = depth;
        initialSize = false;
    } else {
        initialSize = true;
    }
    leftX = left;
    rightX = right;
    frontY = front;
    backY = back;
    for (int k = 0; k < 4; ++k) {
        supportPos[k] = pos[k];
        supportLength[k] = length[k];
    }
    SetUpDisplay(static_cast<TAVProcess*>(nullptr));
}

void TAVSupport::SetInitSupportSize()
{
    const double rx = workBox.GetMax().x - workBox.GetMin().x;
    const double ry = workBox.GetMax().y - workBox.GetMin().y;
    const double rz = workBox.GetMax().z - workBox.GetMin().z;
    const double b = std::min(ry, rz) / 2.0;
    // A flat but wide model still gets bars of a usable width.
    if (b < 5.0 && std::min(rx, ry) > 5.0)
        supportSize = 5.0;
    else
        supportSize = std::min(b, 10.0);
    supportDepth = std::min(supportSize, rz);
}

void TAVSupport::SetUpDisplay(TAVFile* document, TAVProcess* process)
{
    if (document == nullptr)
        return;
    const auto facesAroundWorkBox = [this] {
        const double ex = std::fabs(workBox.GetMax().x - workBox.GetMin().x) / 2.0;
        const double ey = std::fabs(workBox.GetMax().y - workBox.GetMin().y) / 2.0;
        leftX = workBox.GetMin().x - ex;
        rightX = workBox.GetMax().x + ex;
        frontY = workBox.GetMin().y - ey;
        backY = workBox.GetMax().y + ey;
    };
    if (const TAVModel* target = document->GetModel()) {
        workBox = target->GetDspMinMax();
        facesAroundWorkBox();
    }
    if (initialSize) {
        facesAroundWorkBox();
        for (TPMVec3D& p : supportPos)
            p = workBox.GetCenterPoint();
        SetInitSupportSize();
    }
    TAVWorkModel* work = document->GetWorkModel();
    if (work != nullptr && work->IsCreate() && work->IsDisplay()) {
        workBox = work->GetDspMinMax();
        leftX = workBox.GetMin().x;
        rightX = workBox.GetMax().x;
        frontY = workBox.GetMin().y;
        backY = workBox.GetMax().y;
        if (work->IsClamp()) {
            work->GetWorkXRange(leftX, rightX);
            work->GetWorkYRange(frontY, backY);
        }
    }
    initialSize = false;
    SetUpDisplay(process);
}

void TAVSupport::buildBar(int k, TAVTriModel& model) const
{
    const double hs = supportSize / 2.0;
    const double hd = supportDepth / 2.0;
    const TPMVec3D& p = supportPos[k];
    const double length = supportLength[k];
    TPMVec3D c[4];
    TPMVec3D extrusion;
    double height = 0.0;
    if (k == 0 || k == 1) {
        const double x = k == 0 ? leftX : rightX;
        c[0] = TPMVec3D(x, p.y - hs, p.z - hd);
        c[1] = TPMVec3D(x, p.y + hs, p.z - hd);
        c[2] = TPMVec3D(x, p.y + hs, p.z + hd);
        c[3] = TPMVec3D(x, p.y - hs, p.z + hd);
        // Each bar runs from its stock face to the point `length` away from the stock centre.
        height = k == 0 ? std::fabs(p.x - leftX - length) : std::fabs(rightX - length - p.x);
        extrusion = TPMVec3D(k == 0 ? height : -height, 0.0, 0.0);
    } else {
        const double y = k == 2 ? backY : frontY;
        c[0] = TPMVec3D(p.x - hs, y, p.z - hd);
        c[1] = TPMVec3D(p.x + hs, y, p.z - hd);
        c[2] = TPMVec3D(p.x + hs, y, p.z + hd);
        c[3] = TPMVec3D(p.x - hs, y, p.z + hd);
        height = k == 2 ? std::fabs(backY - length - p.y) : std::fabs(p.y - frontY - length);
        extrusion = TPMVec3D(0.0, k == 2 ? -height : height, 0.0);
    }
    TAVOpenGLAPI::RectangularSolid(c[0], c[1], c[2], c[3], height, extrusion, dspProhibition, model);
}

void TAVSupport::SetUpDisplay(TAVProcess* /*process*/)
{
    m_TriMdl.Clear();
    if (GetAISIndex() < 1)
        return;
    const bool compile = !dspProhibition;
    if (compile) {
        glDeleteLists(static_cast<GLuint>(GetAISIndex()), 1);
        glNewList(static_cast<GLuint>(GetAISIndex()), GL_COMPILE);
    }
    TAVTriModel bars;
    const auto addBar = [&](int k) {
        TAVTriModel bar;
        buildBar(k, bar);
        supportBox[k] = bar.GetBox3D();
        bars.AddTriMdl(bar);
    };
    if (!axis4Mode) {
        addBar(3);
        addBar(2);
    } else {
        supportBox[2].Initalize();
        supportBox[3].Initalize();
    }
    addBar(0);
    addBar(1);
    m_TriMdl.AddTriMdl(bars);
    if (compile)
        glEndList();
    dspProhibition = false;
    create = true;
}

bool TAVSupport::limitBox(const TAVFile& document, TPMBox3D& box) const
{
    const TAVModel* target = document.GetModel();
    if (target == nullptr)
        return false;
    box = target->GetDspMinMax();
    box.Offset2D(supportSize / 2.0);
    box.GetMin().z -= supportDepth / 2.0;
    box.GetMax().z += supportDepth / 2.0;
    return true;
}

void TAVSupport::SetUpDisplay_OnMove(TAVFile* document, const TPMVec3D& from, const TPMVec3D& to, int dragPlane)
{
    TPMBox3D limit;
    if (document == nullptr || !limitBox(*document, limit))
        return;
    const int k = currentSupport;
    const bool acrossX = k == 2 || k == 3; // bars 2 and 3 slide along X, bars 0 and 1 along Y
    const TPMVec3D d = to - from;
    TPMVec3D p = supportPos[k];
    if (dragPlane == 0) {
        if (acrossX)
            p.x += d.x;
        else
            p.y += d.y;
    } else if (dragPlane == 1) {
        if (acrossX)
            p.x += d.x;
        p.z += d.z;
    } else {
        if (!acrossX)
            p.y += d.y;
        p.z += d.z;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (p[axis] != supportPos[k][axis] && !inRange(p[axis], limit.GetMin()[axis], limit.GetMax()[axis]))
            return;
    }
    supportPos[k] = p;
    SetUpDisplay(static_cast<TAVProcess*>(nullptr));
}

void TAVSupport::SetUpDisplay_OnSize(TAVFile* document, const TPMVec3D& point)
{
    if (document == nullptr)
        return;
    const TAVModel* target = document->GetModel();
    if (target == nullptr)
        return;
    const TPMBox3D model = target->GetDspMinMax();
    const int k = currentSupport;
    double d = 0.0;
    double limit = 0.0;
    if (k == 0 || k == 1) {
        const double c = (leftX + rightX) / 2.0;
        if ((k == 0 && point.x > c) || (k == 1 && point.x < c))
            return;
        d = std::fabs(point.x - c);
        if (d > std::fabs(rightX - leftX) / 2.0)
            return;
        limit = model.GetMax().x - model.GetCenterPoint().x;
    } else {
        const double c = (frontY + backY) / 2.0;
        if ((k == 2 && point.y < c) || (k == 3 && point.y > c))
            return;
        d = std::fabs(point.y - c);
        if (d > std::fabs(backY - frontY) / 2.0)
            return;
        limit = model.GetMax().y - model.GetCenterPoint().y;
    }
    if (d > limit)
        return;
    supportLength[k] = d;
    SetUpDisplay(static_cast<TAVProcess*>(nullptr));
}

void TAVSupport::SetUpDisplay_OnSpnSize(TAVFile* document)
{
    TPMBox3D limit;
    if (document == nullptr || !limitBox(*document, limit))
        return;
    for (TPMVec3D& p : supportPos)
        for (int axis = 0; axis < 3; ++axis)
            p[axis] = std::clamp(p[axis], limit.GetMin()[axis], std::max(limit.GetMin()[axis], limit.GetMax()[axis]));
    SetUpDisplay(static_cast<TAVProcess*>(nullptr));
}

void TAVSupport::SetUpDisplay_OnMoveSize(TAVFile* document, const TPMVec3D& point, int flag)
{
    if (document == nullptr)
        return;
    const TAVModel* target = document->GetModel();
    if (target == nullptr)
        return;
    workBox = target->GetDspMinMax();
    leftX = workBox.GetMin().x;
    rightX = workBox.GetMax().x;
    frontY = workBox.GetMin().y;
    backY = workBox.GetMax().y;
    TPMVec3D& p = supportPos[currentSupport];
    p = workBox.GetCenterPoint();
    if (flag != 0)
        p.z = point.z;
    else
        p.y = point.y;
    leftX -= std::fabs(p.x - leftX);
    rightX += std::fabs(rightX - p.x);
    frontY -= std::fabs(frontY - p.y);
    backY += std::fabs(backY - p.y);
    const double c = std::fabs(point.x - (leftX + rightX) / 2.0);
    if (c <= std::fabs(rightX - leftX) / 2.0) {
        supportLength[currentSupport] = c;
        SetUpDisplay(static_cast<TAVProcess*>(nullptr));
    }
}

void TAVSupport::UpdateDisplay(TAVTriModel& model, TAVFile* /*document*/, double angleDeg)
{
    model.Clear();
    if (m_TriMdl.GetTriNumber() > 0) {
        model.Copy(m_TriMdl);
        if (std::fabs(angleDeg) >= kNoAngleDeg)
            model.TransformIndexCutting(angleDeg, TPMVec3D(0.0, 0.0, 0.0));
    }
    if (dspProhibition || GetAISIndex() < 1)
        return;
    glDeleteLists(static_cast<GLuint>(GetAISIndex()), 1);
    glNewList(static_cast<GLuint>(GetAISIndex()), GL_COMPILE);
    TAVOpenGLAPI::MakeTriangles(model);
    glEndList();
}

int TAVSupport::GetInOut(TAVFile* document, const TPMVec3D& point, unsigned viewCode, bool barsMode)
{
    const double t = document != nullptr ? document->GetToleranceInVeiwScale(kPickTol) : kPickTol;
    const int view = viewCode > 7u ? -1 : static_cast<int>(viewCode);
    const TPMBox3D at(point, point);
    if (!barsMode) {
        if (m_TriMdl.GetTriNumber() == 0)
            return -1;
        return m_TriMdl.GetBox3D().IsInterferes2(at, view) ? 1 : -1;
    }
    // An empty box would act as the point (0, 0, 0) in the interference test: bars that are not
    // built (rotary jobs) must never be hit.
    const auto hits = [&](int k) { return !supportBox[k].IsEmpty() && supportBox[k].IsInterferes2(at, view); };
    if (view != 5 && hits(0)) {
        currentSupport = 0;
        if (view == 4)
            return 2;
        return std::fabs(supportBox[0].GetMax().x - point.x) < t ? 0 : 1;
    }
    if (view != 4 && hits(1)) {
        currentSupport = 1;
        if (view == 5)
            return 2;
        return std::fabs(supportBox[1].GetMin().x - point.x) < t ? 0 : 1;
    }
    for (int k : {2, 3}) {
        const int hidden = k == 2 ? 6 : 7;
        const int endOn = k == 2 ? 7 : 6;
        if (view == hidden || !hits(k))
            continue;
        currentSupport = k;
        if (view == endOn)
            return 2;
        const double end = k == 2 ? supportBox[2].GetMin().y : supportBox[3].GetMax().y;
        const bool nearEnd = std::fabs(end - point.y) < t;
        if (view == 0)
            return nearEnd ? 1 : 0;
        return nearEnd ? 0 : 1;
    }
    return -1;
}
