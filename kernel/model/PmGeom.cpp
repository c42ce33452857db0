// Defaults of the geometry interface and the box chunk of bounded geometry.
#include "kernel/model/PmGeom.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PrFile.h"

#include <cstdio>

// The base has nothing to write, and 1 means success: subclasses call this first and give up on 0.
int PmGeom::savePart(PrFile* /*file*/)
{
    return 1;
}
int PmGeom::loadPart(PrFile* /*file*/)
{
    return 1;
}

// Here -1 stands for an operation the class does not provide.
int PmGeom::changeArrangement(Pm_geom_arrangement /*kind*/, double* /*extra*/)
{
    return -1;
}
PmGeom* PmGeom::createPolygonWithNormal()
{
    return nullptr;
}
PmGeom* PmGeom::createPickTestGeometry()
{
    // This hands out the object itself, not a copy as drawingGeom does, so a caller must not
    // assume it received a new object.
    return this;
}
int PmGeom::geometryId()
{
    return -1;
}
int PmGeom::geometryType()
{
    return -1;
}
int PmGeom::getBoundary(SpBox& /*box*/)
{
    // The box is left untouched; PmGeomB returns 0 once it has filled it, so test the result
    // before using the box.
    return -1;
}
PmGeom* PmGeom::drawingGeom()
{
    // duplicate is virtual, so the copy has the concrete class. The cast is unchecked and relies
    // on each subclass's duplicate returning a PmGeom.
    return static_cast<PmGeom*>(duplicate());
}
int PmGeom::isPoint()
{
    return 0;
}
int PmGeom::isPlane()
{
    return 0;
}
int PmGeom::isComposit()
{
    return 0;
}
int PmGeom::isCurve()
{
    return 0;
}
int PmGeom::isParametricCurve()
{
    return 0;
}
int PmGeom::isSurface()
{
    return 0;
}
int PmGeom::isClose()
{
    return 0;
}

void PmGeom::reportMissing()
{
    // geometryId is virtual, so the number names the concrete class; it is -1 when that class does
    // not override it.
    std::printf(" sorry ... not yet created this class(%d)\n", geometryId());
}

int PmGeom::pickUpCheck(Pm_project_a_point* /*pick*/, SpMat44* /*view*/, SpMat44* /*second*/, double* /*parameter*/,
                        double* /*point*/, int& /*index*/)
{
    reportMissing();
    // PmGLPoints returns the same -1 when a polyline is missed, so the result alone does not
    // separate a miss from a missing implementation.
    return -1;
}

int PmGeom::fenceCheck(CaFencePara& /*fence*/)
{
    reportMissing();
    return -1;
}

double PmGeom::length()
{
    return 0.0;
}
GtIntersect* PmGeom::intersect(SpCoord3& /*point*/)
{
    return nullptr;
}
GtIntersect* PmGeom::intersect(PmGeom* /*other*/)
{
    return nullptr;
}
PmList* PmGeom::endPoint()
{
    // The default is null rather than an empty list, so callers must check before walking the
    // result.
    return nullptr;
}
PmPoint* PmGeom::centerPoint()
{
    return nullptr;
}
PmPoint* PmGeom::originPoint()
{
    return nullptr;
}
SpCoord3 PmGeom::startP()
{
    return {};
}
SpCoord3 PmGeom::endP()
{
    return {};
}
SpCoord3 PmGeom::middleP()
{
    return {};
}
SpCoord3 PmGeom::getTangent(double /*t*/)
{
    return {};
}
int PmGeom::isStart(double& /*t*/)
{
    return 0;
}
int PmGeom::isStart(SpCoord3& /*p*/)
{
    return 0;
}
int PmGeom::isEnd(double& /*t*/)
{
    return 0;
}
int PmGeom::isEnd(SpCoord3& /*p*/)
{
    return 0;
}
double PmGeom::startParameter()
{
    return 0.0;
}
double PmGeom::endParameter()
{
    return 0.0;
}
int PmGeom::isNearEndPoint(SpCoord3& /*p*/)
{
    return 0;
}
int PmGeom::isOnEntity(SpCoord3& /*p*/)
{
    return 0;
}
void PmGeom::reverseGeom() { }
void PmGeom::tangentVector(double& /*t*/, SpCoord3& /*out*/, int /*flag*/) { }
int PmGeom::directionVectorOfStart(SpCoord3& /*out*/, int /*flag*/)
{
    return 0;
}
int PmGeom::directionVectorOfEnd(SpCoord3& /*out*/, int /*flag*/)
{
    return 0;
}
// Geometry that does not override this stays where it is, with no sign to the caller.
void PmGeom::transform(SpMat44* /*matrix*/, int /*kind*/) { }
PmList* PmGeom::divideByparam(SpArrayD& /*params*/)
{
    return nullptr;
}
PmList* PmGeom::divideByParamForTrimBoth(double /*a*/, double /*b*/, PmGeom* /*g1*/, PmGeom* /*g2*/)
{
    return nullptr;
}
PmList* PmGeom::expand(PmGeom* /*goal*/, double& /*t*/, double& /*t2*/)
{
    return nullptr;
}
PmList* PmGeom::offsetEntity(SpMat44& /*matrix*/, double* /*extra*/, double& /*distance*/, int /*side*/, int /*option*/)
{
    return nullptr;
}
int PmGeom::getPlane(SpCoord3& /*point*/, SpCoord3& /*origin*/, SpCoord3& /*normal*/)
{
    return 0;
}
PmList* PmGeom::getPointsByDivideCount(int /*n*/)
{
    return nullptr;
}
PmList* PmGeom::getPointsByDistance(double /*step*/, SpCoord3& /*near*/)
{
    return nullptr;
}
// The output point is not written here, so it keeps whatever value the caller gave it.
void PmGeom::getPointByDistance(double /*d*/, SpCoord3& /*out*/, int /*fromStart*/) { }
PmPoint* PmGeom::getPointByParam(double /*t*/, double /*t2*/)
{
    return nullptr;
}
PmGeom* PmGeom::stretchEnt(SpCoord3& /*pick*/, SpCoord3& /*target*/)
{
    return nullptr;
}
int PmGeom::geomType()
{
    return -1;
}
int PmGeom::geomDataSize()
{
    return 0;
}
int PmGeom::geomData(void* /*destination*/)
{
    return 0;
}

int PmGeomB::getBoundary(SpBox& box)
{
    // The caller gets the stored box as it stands; nothing is recomputed from the geometry, so a
    // subclass must refresh boundary when its shape changes.
    box = boundary;
    return 0;
}

int PmGeomB::savePart(PrFile* file)
{
    // The base part comes before the box chunk, and loadPart follows the same order.
    if (PmGeom::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    // The 48 bytes reserved match the size loadPart expects, so a change to the box layout must
    // touch both methods.
    w.reserve(48);
    kq::putBox(w, boundary);
    return kq::writeChunk(file, kPmGeomBId, w);
}

int PmGeomB::loadPart(PrFile* file)
{
    if (PmGeom::loadPart(file) == 0)
        return 0;
    // The chunk's id and size are checked before the box is read, so a failed check returns 0 with
    // boundary unchanged.
    if (loadCheck(file, kPmGeomBId, 48) == 0)
        return 0;
    kq::readBox(file, boundary);
    return 1;
}
