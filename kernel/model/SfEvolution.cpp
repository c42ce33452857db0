#include "kernel/model/SfEvolution.h"

#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfPicture.h"

namespace {

template <class T> void release(T*& object)
{
    if (object != nullptr)
        object->unref();
    object = nullptr;
}

template <class T> T* holdOn(T* object)
{
    if (object != nullptr)
        object->ref();
    return object;
}

} // namespace

SfEvolution::SfEvolution(int kind, PmGeom* geometry, SfPicture* pic) :
    kind_(kind), newGeometry(holdOn(geometry)), picture(pic), parts_(kGeometry)
{
}

SfEvolution::SfEvolution(int kind, SfPicture* pic) : kind_(kind), picture(pic) { }

SfEvolution::~SfEvolution()
{
    release(savedGeometry);
    release(newGeometry);
    release(savedAux);
    release(newAux);
}

void SfEvolution::setAttributes(int lineColor, int lineStyle, int layer, int selection, int visibility)
{
    parts_ |= kAttributes;
    saved = Attributes{};
    if (picture != nullptr) {
        saved.lineColor = static_cast<std::uint8_t>(picture->lineColor());
        saved.lineStyle = static_cast<std::uint8_t>(picture->lineStyle());
        saved.layer = static_cast<std::uint8_t>(picture->layerNo() & 0xFF);
        saved.selection = static_cast<std::uint8_t>(picture->isSelect());
        saved.visible = static_cast<std::uint8_t>(picture->visible(2));
    }
    fresh = saved;
    if (lineColor >= 0)
        fresh.lineColor = static_cast<std::uint8_t>(lineColor);
    if (lineStyle >= 0)
        fresh.lineStyle = static_cast<std::uint8_t>(lineStyle);
    if (layer >= 0)
        fresh.layer = static_cast<std::uint8_t>(layer);
    if (selection >= 0)
        fresh.selection = static_cast<std::uint8_t>(selection);
    if (visibility >= 0)
        fresh.visible = static_cast<std::uint8_t>(visibility != 0 ? 1 : 0);
}

void SfEvolution::setAuxObject(PmObject* aux)
{
    parts_ |= kAuxObject;
    release(savedAux);
    PmObject* held = holdOn(aux);
    release(newAux);
    newAux = held;
}

void SfEvolution::show(SfEntity* entity, const Attributes& a)
{
    if (entity != nullptr) {
        entity->lineColor(a.lineColor);
        entity->lineStyle(a.lineStyle);
        entity->layerNo(a.layer);
        entity->setVisible(2, a.visible);
    }
    if (picture != nullptr) {
        picture->lineColor(a.lineColor);
        picture->lineStyle(a.lineStyle);
        picture->layerNo(a.layer);
        // Selection counts up from the picture's state: start from none so that the stored
        // state is what the picture ends with.
        picture->select(0);
        picture->select(a.selection);
        picture->setVisible(2, a.visible);
    }
}

void SfEvolution::apply(SfEntity* entity)
{
    if (entity == nullptr)
        return;
    if ((parts_ & kGeometry) != 0) {
        if (savedGeometry == nullptr)
            savedGeometry = holdOn(entity->geometry());
        entity->geometry(newGeometry);
    }
    if ((parts_ & kAttributes) != 0)
        show(entity, fresh);
    if ((parts_ & kAuxObject) != 0 && newAux != nullptr) {
        if (PmList* aux = entity->getAux()) {
            if (PmObject* old = aux->searchItem(newAux->isA()); old != nullptr && old != newAux) {
                if (savedAux == nullptr)
                    savedAux = holdOn(old);
                entity->removeAux(old);
            }
        }
        PmList* aux = entity->getAux();
        if (aux == nullptr || aux->current(newAux) == 0)
            entity->addAux(newAux);
    }
}

int SfEvolution::doEvolution(SfEntity* entity)
{
    if (applied != 0 || entity == nullptr)
        return 0;
    apply(entity);
    applied = 1;
    return 0;
}

int SfEvolution::undoEvolution(SfEntity* entity)
{
    if (applied == 0 || entity == nullptr)
        return 0;
    if (savedGeometry != nullptr)
        entity->geometry(savedGeometry);
    if ((parts_ & kAttributes) != 0)
        show(entity, saved);
    if (entity->getAux() != nullptr && newAux != nullptr) {
        entity->removeAux(newAux);
        if (savedAux != nullptr)
            entity->addAux(savedAux);
    }
    applied = 0;
    return 0;
}

int SfEvolution::redoEvolution(SfEntity* entity)
{
    apply(entity);
    return 0;
}
