// Copious data.
#include "iges/entities/IgCopiousData.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgCurves.h"
#include "iges/entities/ParameterReader.h"

IgCopiousData::IgCopiousData(Directory* entry) : IgEntity(entry) { }

SgList* IgCopiousData::getBezierCurve(double* u, double* w)
{
    UtDoubleArray& points = getPointArray();
    auto* list = new SgList();
    const int count = points.arraySize() / 3;
    for (int i = 0; i + 1 < count; ++i) {
        double p[3], q[3];
        if (u && w) {
            mapToParameterSquare(points.data + 3 * i, u, w, p);
            mapToParameterSquare(points.data + 3 * (i + 1), u, w, q);
        } else {
            for (int k = 0; k < 3; ++k) {
                p[k] = points[3 * i + k];
                q[k] = points[3 * (i + 1) + k];
            }
        }
        list->append(SgBezierCurve::linearCurve(p, q, directorySequenceNumber()));
    }
    return list;
}

SgList* IgCopiousData::getBoundaryCurves(double* u, double* w)
{
    if (u || w)
        return nullptr;
    return getBezierCurve(nullptr, nullptr);
}

SgList* IgCopiousData::getBoundaryCurves()
{
    return getBezierCurve(nullptr, nullptr);
}

IgCopiousData2D::IgCopiousData2D(Directory* entry) : IgCopiousData(entry) { }

IgEntity* IgCopiousData2D::craeteInstance(Directory* entry)
{
    return new IgCopiousData2D(entry);
}

int IgCopiousData2D::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(106))
        return -2;
    ip = in.integer();
    const int claimed = in.integer();
    zt = in.real();
    bool capped = false;
    n = in.checkedCount(claimed, 2, capped);
    in.reals(coordinates, 2 * n);
    return capped ? 2004 : 0;
}

UtDoubleArray& IgCopiousData2D::getPointArray()
{
    point_array.resize(3 * n);
    for (int i = 0; i < n; ++i) {
        point_array[3 * i] = coordinates[2 * i];
        point_array[3 * i + 1] = coordinates[2 * i + 1];
        point_array[3 * i + 2] = zt;
    }
    return point_array;
}

IgCopiousData3D::IgCopiousData3D(Directory* entry) : IgCopiousData(entry) { }

IgEntity* IgCopiousData3D::craeteInstance(Directory* entry)
{
    return new IgCopiousData3D(entry);
}

int IgCopiousData3D::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(106))
        return -2;
    ip = in.integer();
    const int claimed = in.integer();
    bool capped = false;
    n = in.checkedCount(claimed, 3, capped);
    in.reals(coordinates, 3 * n);
    return capped ? 2004 : 0;
}
