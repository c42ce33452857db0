// Feeds arbitrary bytes to the IGES reader as a file: targetFile, parse, then the translation
// loop with translators that convert every curve, surface, trimmed surface and B-rep face.
// Every failure must be a result code, never a crash, a hang or an allocation the file's bytes
// do not pay for.
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgCompositeCurve.h"
#include "iges/entities/IgEntity.h"
#include "iges/entities/IgGroup.h"
#include "iges/entities/IgSubfigure.h"
#include "iges/file/Factory.h"
#include "iges/file/SgIgesFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

std::string scratchPath()
{
    static const std::string path = [] {
        std::random_device seed;
        return (std::filesystem::temp_directory_path() /
                ("carvona-iges-fuzz-" + std::to_string(seed()) + std::to_string(seed())))
            .string();
    }();
    return path;
}

int convertAll(IgEntity* entity, double*)
{
    if (SgList* list = entity->getBezierCurve(nullptr, nullptr)) {
        list->ref();
        list->unref();
    }
    if (SgList* list = entity->getBoundaryCurves(nullptr, nullptr)) {
        list->ref();
        list->unref();
    }
    entity->getMatrix();
    return 0;
}

void release(SgObject* object)
{
    if (object) {
        object->ref();
        object->unref();
    }
}

// Surfaces, trims and faces: patch sets, offsets, loops in both spaces, trimmed patches.
int convertSurface(IgEntity* entity, double* matrix)
{
    convertAll(entity, matrix);
    release(entity->getBezierPatch());
    if (entity->isOffsetSurface())
        release(entity->getOffsetBezierPatch());
    for (int uw = 0; uw <= 1; ++uw) {
        release(entity->getOuterBoundary(uw));
        release(entity->getInnerBoundary(uw));
    }
    release(entity->getFace());
    release(entity->getTrimmedSurface());
    return 0;
}

void translate(IgEntity* member, double* matrix)
{
    if (member) {
        member->ref();
        member->translate(matrix);
        member->unref();
    }
}

// Composites, groups and subfigure instances translate their members inside their own
// translation, as the importer does: references that run in a circle or nest deep meet the
// translation's limits here.
int convertAndTranslateMembers(IgEntity* entity, double* matrix)
{
    convertAll(entity, matrix);
    if (auto* composite = dynamic_cast<IgCompositeCurve*>(entity)) {
        for (int i = 0; i < composite->n; ++i)
            translate(composite->getTranslateEntity(i), matrix);
    } else if (auto* group = dynamic_cast<IgGroup*>(entity)) {
        for (int i = 0; i < group->numberOfMember(); ++i)
            translate(group->getTranslateEntity(i), group->applyGroupMatrix());
    } else if (auto* instance = dynamic_cast<IgSingularSubfigureInstance*>(entity)) {
        if (IgEntity* definition = instance->GetSubFigureDefinition()) {
            definition->ref();
            if (auto* figure = dynamic_cast<IgSubfigureDefinition*>(definition))
                for (int i = 0; i < figure->number_of_entities; ++i)
                    translate(figure->getTranslateEntity(i), matrix);
            definition->unref();
        }
    }
    return 0;
}

void registerTranslators()
{
    static const bool done = [] {
        const int pairs[][2] = {{100, 0}, {104, 0},  {104, 1},  {104, 2}, {104, 3}, {106, 1},
                                {106, 2}, {106, 11}, {106, 12}, {108, 0}, {108, 1}, {110, 0},
                                {112, 0}, {116, 0},  {126, 0},  {126, 1}, {126, 2}};
        for (const auto& p : pairs)
            Factory::setTranslator(p[0], p[1], convertAll);
        for (const auto& p : {std::array{102, 0}, std::array{402, 7}, std::array{402, 16}, std::array{408, 0}})
            Factory::setTranslator(p[0], p[1], convertAndTranslateMembers);
        const int surfaces[][2] = {{114, 0}, {118, 0}, {118, 1}, {120, 0}, {122, 0}, {128, 0}, {140, 0}, {141, 0},
                                   {142, 0}, {143, 0}, {144, 0}, {186, 0}, {504, 1}, {508, 1}, {510, 1}, {514, 1}};
        for (const auto& p : surfaces)
            Factory::setTranslator(p[0], p[1], convertSurface);
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    registerTranslators();
    const std::string path = scratchPath();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    auto* file = new SgIgesFile();
    file->ref();
    if (file->targetFile(path.c_str()) == 0 && file->parse() == 0)
        file->translate(0, 0);
    file->unref();
    std::remove(path.c_str());
    return 0;
}
