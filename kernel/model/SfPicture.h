// What the display and the selection hold for one entity, for the work coordinate system or
// for a free piece of geometry: the drawing form of its geometry, an optional shading polygon,
// its number and geometry id, display attributes, visibility per view and selection state.
// Pictures live in the draw model's lists and are never written to the object file.
// Also the two small location records the object file may hold.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"

#include <cstdint>

class PmGeom;
class SfEntity;
class SfWorkC;
class SfWorkCStat;

inline constexpr int kSfPictureId = 184;
inline constexpr int kSfLocDataId = 193;
inline constexpr int kSfPicDataId = 192;
/// The entity id of the work coordinate picture.
inline constexpr int kWorkCPictureId = 1001;

class KQ_EXPORT SfPicture : public PmObject {
public:
    /// The picture of an entity with a geometry.
    explicit SfPicture(SfEntity* entity);
    /// The picture of a work coordinate system in the given display state.
    SfPicture(const SfWorkC* workC, const SfWorkCStat* state, int color);
    /// The picture of a free geometry; its drawing form must exist.
    SfPicture(PmGeom* geometry, int lineColor, int lineStyle, int fillColor, int fillStyle);
    /// Copies every field as it stands, the geometries included, without touching counts.
    SfPicture(const SfPicture& other) = default;
    SfPicture& operator=(const SfPicture& other) = default;

    int isA() const override { return kSfPictureId; }
    /// A picture with a duplicate of the drawing geometry and this one's attributes and state;
    /// no shading or calculation geometry.
    PmObject* duplicate() const override;

    int entityNo() const { return entityNo_; }
    int entityNo(int v) { return entityNo_ = v; }
    int entityId() const { return entityId_; }
    int lineColor() const { return lineColor_; }
    int lineColor(int v) { return lineColor_ = static_cast<std::uint8_t>(v); }
    int lineStyle() const { return lineStyle_; }
    int lineStyle(int v) { return lineStyle_ = static_cast<std::uint8_t>(v); }
    int fillColor() const { return fillColor_; }
    int fillStyle() const { return fillStyle_; }
    int fillStyle(int v) { return fillStyle_ = static_cast<std::uint8_t>(v); }
    int markerType() const { return markerType_; }
    int markerType(int v) { return markerType_ = static_cast<std::uint8_t>(v); }
    int layerNo() const { return layerNo_; }
    int layerNo(int v) { return layerNo_ = static_cast<std::uint16_t>(v); }
    int visibleFlag() const { return visible_; }
    int isSelect() const { return selection_; }
    int selectionFlag() const { return selection_; }
    int selectIn() const { return selectIn_; }
    virtual int selectIn(int v);
    int isMark() const { return mark_; }
    int isFlag() const { return flag_; }
    PmGeom* drawingGeom() const { return drawing_; }
    PmGeom* shadingGeom() const { return shading_; }
    /// The geometry calculations use: the kept source geometry, else the drawing geometry.
    PmGeom* calcGeom() const { return calc_ ? calc_ : drawing_; }

    /// 1 when all eight visibility bits are set.
    int visible() const { return visible_ == 255 ? 1 : 0; }
    /// 1 when any of the bits is set.
    int visible(int bits) const { return (visible_ & bits) != 0 ? 1 : 0; }
    int setVisible(int mask);
    /// Sets (on != 0) or clears the bits; 1 when the mask is then 255.
    int setVisible(int bits, int on);
    /// The whole byte of view 0 to 7 (0 outside).
    int viewVisible(int view) const;
    /// Sets or clears bit 0 of that view's byte, or of every view's for -1; returns bit 0 of
    /// the view's byte (of view 0 for -1, -1 for any other index).
    int setViewVisible(int view, int on);

    /// 0 clears the selection count, otherwise adds n within 0 to 255; the new count.
    virtual int select(int n);
    virtual int mark(int v);
    virtual int flag(int v);
    /// Takes again the geometry id, drawing form, calculation geometry and layer from the
    /// entity; colours, styles and visibility stay. Returns 0.
    virtual int updateEntity(SfEntity* entity);
    void changeDrawingGeom(PmGeom* geometry);
    void replacePolygon(PmGeom* geometry);

    /// Start and end of the drawing geometry: -1 for circles and ellipses (outputs untouched)
    /// and for closed curves, else 0.
    int getEndPoints(SpCoord3& start, SpCoord3& end);

protected:
    /// The copy `duplicate` makes.
    explicit SfPicture(const SfPicture* other);
    ~SfPicture() override;

private:
    SfPicture();

    std::int32_t entityNo_ = 0;
    PmGeom* drawing_ = nullptr;
    PmGeom* shading_ = nullptr;
    std::uint16_t entityId_ = 0;
    std::uint8_t lineColor_ = 0;
    std::uint8_t lineStyle_ = 0;
    std::uint8_t fillColor_ = 0;
    std::uint8_t fillStyle_ = 0;
    std::uint8_t markerType_ = 4;
    std::uint16_t layerNo_ = 1;
    std::uint8_t visible_ = 255;
    std::uint8_t selection_ = 0;
    std::uint8_t selectIn_ = 0;
    std::uint8_t mark_ = 0;
    std::uint8_t flag_ = 0;
    PmGeom* calc_ = nullptr;
    std::uint8_t viewBytes_[8] = {95, 95, 95, 95, 95, 95, 95, 95};
};

/// A location: a point with a one-byte code.
class KQ_EXPORT SfLocData : public PmObject {
public:
    SfLocData() = default;

    int isA() const override { return kSfLocDataId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new SfLocData(this); }

    virtual void reset();
    virtual void setPosition(const SpCoord3& p) { pos = p; }
    virtual int code() const { return code_; }
    virtual void setCode(int c) { code_ = static_cast<std::uint8_t>(c); }
    virtual SpCoord3& position() { return pos; }

protected:
    explicit SfLocData(const SfLocData* o) : PmObject(o), pos(o->pos), code_(o->code_), word(o->word) { }

private:
    SpCoord3 pos;
    std::uint8_t code_ = 0;
    std::int32_t word = 0;
};

/// A location with three further ints and a byte. Only those four are stored.
class KQ_EXPORT SfPicData : public SfLocData {
public:
    SfPicData() = default;

    int isA() const override { return kSfPicDataId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new SfPicData(this); }
    void reset() override;

    virtual int value1() const { return values[0]; }
    virtual void setValue1(int v) { values[0] = v; }
    virtual int value2() const { return values[1]; }
    virtual void setValue2(int v) { values[1] = v; }
    virtual int value3() const { return values[2]; }
    virtual void setValue3(int v) { values[2] = v; }
    virtual int byteValue() const { return byte; }
    virtual void setByteValue(int v) { byte = static_cast<std::uint8_t>(v); }

protected:
    explicit SfPicData(const SfPicData* o) :
        SfLocData(o), values{o->values[0], o->values[1], o->values[2]}, byte(o->byte)
    {
    }

private:
    std::int32_t values[3] = {};
    std::uint8_t byte = 0;
};
