// An undoable change of one entity and its picture: a replacement geometry, new display
// attributes and a replacement auxiliary object, applied, reverted and applied again.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

#include <cstdint>

class PmGeom;
class SfEntity;
class SfPicture;

class KQ_EXPORT SfEvolution : public PmObject {
public:
    enum Part : std::uint8_t { kGeometry = 1, kAttributes = 2, kAuxObject = 4 };

    /// Display attributes as the change keeps them.
    struct Attributes {
        std::uint8_t lineColor = 0;
        std::uint8_t lineStyle = 0;
        std::uint8_t layer = 0; ///< low byte of the layer number
        std::uint8_t selection = 0;
        std::uint8_t visible = 0; ///< the visibility bit 2, as 0 or 1
    };

    SfEvolution() = default;
    /// A geometry change (one reference taken on the new geometry).
    SfEvolution(int kind, PmGeom* newGeometry, SfPicture* picture);
    /// A change without parts yet.
    SfEvolution(int kind, SfPicture* picture);
    SfEvolution(const SfEvolution&) = delete;
    SfEvolution& operator=(const SfEvolution&) = delete;

    /// Adds the attribute part: the picture's attributes now are kept as the saved ones and
    /// each argument that is >= 0 replaces its value in the new ones.
    void setAttributes(int lineColor, int lineStyle, int layer, int selection, int visibility);
    /// Adds the auxiliary part with `aux` (one reference) as the object to add.
    void setAuxObject(PmObject* aux);

    /// Applies the change once; an applied change stays as it is. Returns 0.
    virtual int doEvolution(SfEntity* entity);
    /// Reverts an applied change. Returns 0.
    virtual int undoEvolution(SfEntity* entity);
    /// Applies the parts again, whatever the applied mark says. Returns 0.
    virtual int redoEvolution(SfEntity* entity);

    [[nodiscard]] int kind() const { return kind_; }
    [[nodiscard]] bool isApplied() const { return applied != 0; }
    [[nodiscard]] int parts() const { return parts_; }

protected:
    ~SfEvolution() override;

private:
    void apply(SfEntity* entity);
    void show(SfEntity* entity, const Attributes& a);

    int kind_ = 0;
    PmGeom* savedGeometry = nullptr;
    PmGeom* newGeometry = nullptr;
    SfPicture* picture = nullptr;
    Attributes saved;
    Attributes fresh;
    std::uint8_t applied = 0;
    std::uint8_t parts_ = 0;
    PmObject* savedAux = nullptr;
    PmObject* newAux = nullptr;
};
