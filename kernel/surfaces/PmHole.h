// The hole entity: a circle that carries a small record for the program's callers (two values,
// three attribute bytes, five reserved bytes and a text) and draws itself as the circle with a
// cross through the centre.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmComposit.h"
#include "kernel/values/SpString.h"

#include <cstdint>

namespace platform {
class ByteWriter;
}

inline constexpr int kPmHoleId = 1181;

/// What a hole carries; the kernel interprets none of it.
struct HoleInfo {
    double value1 = 0.0;
    double value2 = 0.0;
    std::uint8_t attribute[3] = {};
    std::uint8_t reserved[5] = {};
    SpString text;
};

/// The display of a hole: the circle's drawing geometry and the two lines of the cross.
class KQ_EXPORT PmHoleDraw : public PmComposit {
public:
    PmHoleDraw() = default;
    int geometryId() override { return 121; }
    /// Releases any members and fills the display from the circle.
    void fill(PmCircle& circle);

protected:
    ~PmHoleDraw() override = default;
};

class KQ_EXPORT PmHole : public PmCircle {
public:
    PmHole(const double* centre, double radius, const double* normal) : PmCircle(centre, radius, normal) { }
    explicit PmHole(const SpCircle3& circle) : PmCircle(circle) { }
    PmHole(const SpCoord3& centre, double radius, const SpCoord3& normal) : PmCircle(centre, radius, normal) { }
    /// Circle, values, attribute bytes and text; the reserved bytes of the copy are 0.
    explicit PmHole(const PmHole* other);
    PmHole(const PmHole&) = delete;
    PmHole& operator=(const PmHole&) = delete;

    static PmObject* newObject() { return new PmHole(); }

    HoleInfo& info() { return record; }
    const HoleInfo& info() const { return record; }

    int isA() const override { return kPmHoleId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    int geometryId() override { return 41; }
    /// A new `PmHoleDraw`.
    PmGeom* drawingGeom() override;
    /// One point, at the centre.
    PmList* endPoint() override;
    int geomType() override { return 401; }
    int geomDataSize() override;
    int geomData(void* destination) override;

protected:
    PmHole() = default;
    ~PmHole() override = default;

private:
    /// The record's bytes as the chunk and the stream keep them: 28 + text length + 1.
    void putRecord(platform::ByteWriter& w) const;

    HoleInfo record;
};
