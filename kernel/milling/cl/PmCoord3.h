// A point as a kernel object, for lists of points handed to the CL editing operations.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"

class KQ_EXPORT PmCoord3 : public PmObject {
public:
    static constexpr int kTypeId = 62;

    PmCoord3() = default;
    explicit PmCoord3(const SpCoord3& p) : point_(p) { }
    PmCoord3(const PmCoord3& other) : PmObject(&other), point_(other.point_) { }
    explicit PmCoord3(const PmCoord3* other) : PmObject(other), point_(other->point_) { }
    PmCoord3& operator=(const PmCoord3& other)
    {
        point_ = other.point_;
        return *this;
    }
    ~PmCoord3() override = default;

    int isA() const override { return kTypeId; }
    [[nodiscard]] PmObject* duplicate() const override { return new PmCoord3(this); }
    SpCoord3& value() { return point_; }

private:
    SpCoord3 point_;
};
