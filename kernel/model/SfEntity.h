// An entity of the shape model: one piece of geometry with what the display and the selection
// need of it (number, colours and styles, pen, layer, group, visibility and detectability
// masks, effectiveness, application marks and a list of auxiliary objects).
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

#include <cstdint>

class PmGeom;
class PmList;

inline constexpr int kSfEntityId = 111;

/// The entity's attribute record, stored as one 48-byte block (the three references as saved
/// identities).
struct SfEntity_data {
    std::int32_t entityNo = 0;
    std::int32_t constuctionNo = 0;
    PmGeom* geometry = nullptr;
    PmList* secondList = nullptr;
    PmList* auxList = nullptr;
    std::uint8_t effective = 1; ///< 0 not effective, 1 effective, 2 marked for removal
    std::uint8_t visible = 255;
    std::uint8_t detectable = 255;
    std::uint8_t spare1 = 0;
    std::uint8_t marks[8] = {};
    std::uint8_t lineColor = 7;
    std::uint8_t lineStyle = 1;
    std::uint8_t pendingLayer = 0;
    std::uint8_t penNo = 0;
    std::uint8_t fillColor = 7;
    std::uint8_t fillStyle = 1;
    std::uint16_t layerNo = 1;
    std::uint16_t group = 0;
    std::uint8_t spare2[6] = {};

    static constexpr int kStoredBytes = 48;
};

class KQ_EXPORT SfEntity : public PmObject {
public:
    /// Default attributes, no geometry.
    SfEntity();
    /// Default attributes and `geometry` (referenced when not null).
    explicit SfEntity(PmGeom* geometry);
    /// The value copy: the attribute record as it stands, references not taken.
    SfEntity(const SfEntity& other) : PmObject(other), data(other.data) { }
    SfEntity& operator=(const SfEntity& other);

    int isA() const override { return kSfEntityId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    /// A second or auxiliary list that holds the entity itself, directly or through lists and
    /// entities' lists within it (a damaged file), is dropped, and the load in progress is
    /// marked damaged (`PrHash::markDamaged`): the ring of references would never be freed.
    int registerLoad() override;
    /// A new entity with this one's attributes and duplicates of its geometry and lists.
    PmObject* duplicate() const override;

    /// -1 without geometry; 2 for a point, 1 for a Bezier patch or trimmed surface, else 0.
    virtual int pictureType();
    /// The geometry's drawing form, or null without geometry.
    virtual PmGeom* createDrawingGeom();
    /// Effective (1 or 2), visible and detectable.
    virtual int isSelectable();
    /// `isSelectable` for lines, arcs, elliptic arcs and Bezier curves; 0 for anything else.
    virtual int isChainSelectable();
    virtual int isEffective() { return data.effective; }
    /// 1 when all eight visibility bits are set.
    virtual int isVisible() { return data.visible == 255 ? 1 : 0; }
    virtual int isDetectable() { return data.detectable == 255 ? 1 : 0; }
    /// Sets mark 0 to 7; other numbers are ignored.
    virtual void appMarking(int mark);
    /// Mark 0 to 7; 0 outside.
    virtual int isAppMarking(int mark);
    /// Releases the old geometry and holds the new one (referenced when not null).
    virtual PmGeom* geometry(PmGeom* geometry);
    virtual PmGeom* geometry() { return data.geometry; }

    int lineColor() const { return data.lineColor; }
    int lineColor(int v)
    {
        data.lineColor = static_cast<std::uint8_t>(v);
        return v;
    }
    int lineStyle() const { return data.lineStyle; }
    int lineStyle(int v)
    {
        data.lineStyle = static_cast<std::uint8_t>(v);
        return v;
    }
    int fillColor() const { return data.fillColor; }
    int fillColor(int v)
    {
        data.fillColor = static_cast<std::uint8_t>(v);
        return v;
    }
    int fillStyle() const { return data.fillStyle; }
    int fillStyle(int v)
    {
        data.fillStyle = static_cast<std::uint8_t>(v);
        return v;
    }
    int penNo() const { return data.penNo; }
    int penNo(int v)
    {
        data.penNo = static_cast<std::uint8_t>(v);
        return v;
    }
    int layerNo() const { return data.layerNo; }
    int layerNo(int v)
    {
        data.layerNo = static_cast<std::uint16_t>(v);
        return v;
    }
    int group() const { return data.group; }
    int group(int v)
    {
        data.group = static_cast<std::uint16_t>(v);
        return v;
    }
    int entityNo() const { return data.entityNo; }
    int entityNo(int v)
    {
        data.entityNo = v;
        return v;
    }
    int constuctionNo() const { return data.constuctionNo; }
    int constuctionNo(int v)
    {
        data.constuctionNo = v;
        return v;
    }
    /// Sets the one-byte layer waiting to move into `layerNo`.
    void pendingLayer(int v) { data.pendingLayer = static_cast<std::uint8_t>(v); }

    /// Moves a pending layer byte (when not 0) into `layerNo`; returns `layerNo`.
    int CheckLayerNumber();
    int setEffective(int v)
    {
        data.effective = static_cast<std::uint8_t>(v);
        return v;
    }
    int visibleFlag() const { return data.visible; }
    int setVisible(int mask)
    {
        data.visible = static_cast<std::uint8_t>(mask);
        return mask;
    }
    /// Sets (on != 0) or clears the bits; 1 when the mask is then 255, else 0.
    int setVisible(int bits, int on);
    void appMarkingOff(int mark);

    PmList* getAux() const { return data.auxList; }
    /// Appends to the aux list, made on first use. Returns 1.
    int addAux(PmObject* object);
    /// Removes the object from the aux list: 0 without a list, else 1.
    int removeAux(PmObject* object);
    /// Copies the source's attribute record as it stands (references not taken).
    void copyData(const SfEntity* source) { data = source->data; }
    const SfEntity_data& record() const { return data; }
    PmList* secondList() const { return data.secondList; }

protected:
    /// The copy `duplicate` makes.
    explicit SfEntity(const SfEntity* other);
    ~SfEntity() override;

private:
    SfEntity_data data;
};
