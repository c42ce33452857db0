// A persistent holder of one picked object and its pick point, kept by the selection code.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"

class KQ_EXPORT GtPickHolder : public PmObject {
public:
    /// Copies the point and takes a reference on object (null allowed).
    GtPickHolder(PmObject* object, const SpCoord3& point);
    GtPickHolder(const GtPickHolder&) = delete;
    GtPickHolder& operator=(const GtPickHolder&) = delete;

    /// Releases the previous object and references the new one.
    void setObject(PmObject* object);
    void setPoint(const SpCoord3& p) { pickPoint = p; }
    PmObject* getObject() const { return picked; }
    SpCoord3& getPoint() { return pickPoint; }

protected:
    ~GtPickHolder() override;

private:
    PmObject* picked = nullptr;
    SpCoord3 pickPoint;
};
