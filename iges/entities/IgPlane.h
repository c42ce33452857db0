// The plane entity (108): coefficients A x + B y + C z = D, an optional bounding curve and a
// display symbol.
#pragma once

#include "iges/entities/IgEntity.h"

class IgPlane : public IgEntity {
public:
    explicit IgPlane(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);

    int getParameters() override;
    /// The bounding curve's boundary curves (in model space), or null.
    SgList* getBoundaryCurves(double* u, double* w) override;
    double symbolSize() const { return size; }
    int boundPtr() const { return bounding_curve; }
    int IsBoundedPlane() const { return entityForm() != 0 ? 1 : 0; }
    /// The unit normal as read, or null when (A, B, C) is too short.
    const double* normalVectorWithoutMatrix() const { return normal_flag ? unit_normal : nullptr; }
    /// The normal through the plane's matrix (as a direction, not renormalised), or null.
    const double* normalVector();

    double a = 0, b = 0, c = 0, d = 0;
    int bounding_curve = 0;
    double symbol_x = 0, symbol_y = 0, symbol_z = 0, size = 0;
    int normal_flag = 0;
    double unit_normal[3] = {0, 0, 1};
    double transformed_normal[3] = {0, 0, 1};
};
