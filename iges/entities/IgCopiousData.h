// Copious data (106): point lists, in the plane z = ZT (forms 1, 11, 40, 63) or in space
// (forms 2, 12), converted into straight pieces from each point to the next.
#pragma once

#include "iges/base/UtArray.h"
#include "iges/entities/IgEntity.h"

class IgCopiousData : public IgEntity {
public:
    explicit IgCopiousData(Directory* entry);
    /// Straight curves between consecutive points (no matrix applied); in the parameter square
    /// with both ranges. Fewer than two points give an empty list.
    SgList* getBezierCurve(double* u, double* w) override;
    /// Null with ranges (copious data is no parameter curve), else the model-space curves.
    SgList* getBoundaryCurves(double* u, double* w) override;
    virtual SgList* getBoundaryCurves();
    /// The points, three doubles each.
    virtual UtDoubleArray& getPointArray() = 0;

    int ip = 0;
    int n = 0;
    UtDoubleArray coordinates;
};

class IgCopiousData2D : public IgCopiousData {
public:
    explicit IgCopiousData2D(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    UtDoubleArray& getPointArray() override;

    double zt = 0;
    UtDoubleArray point_array;
};

class IgCopiousData3D : public IgCopiousData {
public:
    explicit IgCopiousData3D(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    UtDoubleArray& getPointArray() override { return coordinates; }
};
