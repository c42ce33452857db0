// The entity base: directory values, registry entry, parameter records and translation.
#include "iges/entities/IgEntity.h"

#include "iges/base/IgesNotes.h"
#include "iges/entities/IgMatrix.h"
#include "iges/entities/IgRegistration.h"
#include "iges/file/Directory.h"
#include "iges/file/Factory.h"
#include "iges/file/SgResult.h"
#include "iges/file/UtIntegerMap.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int IgEntity::create_last_error = 0;
int IgEntity::srev_uw_swap = 0;
int IgEntity::srev_trim_curve_uw_swap = 0;
int IgEntity::srev_uw_direction = 0;
int IgEntity::srev_base_line_is_unit = 0;
int IgEntity::domain_base_type = 0;
int IgEntity::use_trim_curve_type = 1;
int IgEntity::srev_trim_b_curve = 1;
int IgEntity::srev_vdomain_type = 1;

IgEntity::IgEntity(Directory* entry) :
    directory_entry(entry), factory_info(entry ? Factory::lookup(entry->entityType(), entry->formNo()) : nullptr)
{
}

IgEntity::~IgEntity() = default;

namespace {

// The translations in progress, outermost first, and what was cut in this pass. A file's
// references may run in a circle (a composite curve listing itself, two subfigures placing
// each other), chain thousands of entities deep, or place a shared member again at every
// level; without these limits the translators would recurse until the stack overflows or
// run for longer than anybody waits.
struct TranslationWalk {
    std::vector<int> inProgress;
    long long nested = 0;
    long long nestedBudget = IgEntity::kNestedTranslationsBase;
    long long cycles = 0;
    long long tooDeep = 0;
    long long overBudget = 0;
};

TranslationWalk& translationWalk()
{
    static TranslationWalk walk;
    return walk;
}

enum class Cut { Cycle, Depth, Budget };

// Logs the cut like a translation that failed with 2004, with a line saying why before its END
// line; the first cut of each kind in a pass also goes to standard error.
int cutTranslation(const IgEntity& entity, Cut cut)
{
    TranslationWalk& walk = translationWalk();
    const int sequence = entity.directorySequenceNumber();
    const std::string depth = std::to_string(IgEntity::kMaxTranslationDepth);
    const std::string budget = std::to_string(walk.nestedBudget);
    std::string why, console;
    bool first = false;
    switch (cut) {
    case Cut::Cycle:
        first = walk.cycles++ == 0;
        why = "is being translated already (a cycle of references): not translated again";
        console = "refers back to itself through its members: the cycle is cut there";
        break;
    case Cut::Depth:
        first = walk.tooDeep++ == 0;
        why = "lies " + depth + " translations deep: left out";
        console = "and every translation nested deeper than " + depth + " levels are left out";
        break;
    case Cut::Budget:
        first = walk.overBudget++ == 0;
        why = "is beyond " + budget + " translations inside others: left out";
        console = "and every further translation inside another are left out (more than " + budget + " in this file)";
        break;
    }
    SgResult::startTranslate(sequence);
    SgResult::logNote("<<CUT DIR [" + std::to_string(sequence) + "] Type(" + std::to_string(entity.entityType()) +
                      ") " + why);
    SgResult::faitalError(2004);
    SgResult::completeTranslate();
    if (first)
        igesNotes().add("IGES: DIR [" + std::to_string(sequence) + "] (type " + std::to_string(entity.entityType()) +
                        ") " + console + "; the translation log names every cut");
    return 2004;
}

} // namespace

long long IgEntity::nestedTranslationBudget()
{
    return kNestedTranslationsBase +
           kNestedTranslationsPerEntry * static_cast<long long>(Directory::numberOfDirectory());
}

void IgEntity::startTranslationPass()
{
    TranslationWalk& walk = translationWalk();
    walk.nested = 0;
    walk.nestedBudget = nestedTranslationBudget();
    walk.cycles = 0;
    walk.tooDeep = 0;
    walk.overBudget = 0;
}

int IgEntity::translate(double* matrix)
{
    if (!factory_info)
        return -1;
    TranslationWalk& walk = translationWalk();
    const int sequence = directorySequenceNumber();
    if (std::find(walk.inProgress.begin(), walk.inProgress.end(), sequence) != walk.inProgress.end())
        return cutTranslation(*this, Cut::Cycle);
    if (static_cast<int>(walk.inProgress.size()) >= kMaxTranslationDepth)
        return cutTranslation(*this, Cut::Depth);
    if (!walk.inProgress.empty() && ++walk.nested > walk.nestedBudget)
        return cutTranslation(*this, Cut::Budget);
    walk.inProgress.push_back(sequence);
    // Translators may throw (out of memory); the walk must not keep the entity then.
    struct Leave {
        ~Leave() { translationWalk().inProgress.pop_back(); }
    } leave;
    return const_cast<Factory*>(factory_info)->doTranslate(this, matrix);
}

int IgEntity::getParameters()
{
    return 0;
}

double* IgEntity::getMatrix()
{
    const int pointer = directory_entry ? directory_entry->transformationMatrixNo() : 0;
    if (pointer == 0)
        return nullptr;
    return IgMatrix::getApplyMatrix(pointer);
}

SgPoint* IgEntity::getPointData()
{
    return nullptr;
}
SgArc* IgEntity::getArcCurve()
{
    return nullptr;
}
SgList* IgEntity::getBezierCurve(double*, double*)
{
    return nullptr;
}
SgBezierSurface* IgEntity::getBezierPatch()
{
    return nullptr;
}
SgBezierSurface* IgEntity::getOffsetBezierPatch()
{
    return nullptr;
}
SgList* IgEntity::getBoundaryCurves(double*, double*)
{
    return nullptr;
}
SgLoop* IgEntity::getOuterBoundary(int)
{
    return nullptr;
}
SgList* IgEntity::getInnerBoundary(int)
{
    return nullptr;
}
SgFace* IgEntity::getFace()
{
    return nullptr;
}
SgTrimmedBezierSurface* IgEntity::getTrimmedSurface()
{
    return nullptr;
}
SgEllArc* IgEntity::getEllipticArc()
{
    return nullptr;
}
int IgEntity::isOffsetSurface()
{
    return 0;
}

void IgEntity::initializeFactory()
{
    static const bool done = [] {
        registerEntityCreators();
        return true;
    }();
    (void)done;
}

IgEntity* IgEntity::createInstanceFromDirectorySequence(int sequence)
{
    create_last_error = 0;
    const Directory* entry = Directory::getDirectory(sequence);
    if (!entry) {
        create_last_error = 2004;
        return nullptr;
    }
    IgEntity* entity = entry->createEntity();
    if (!entity)
        create_last_error = Directory::getLastErrorStatic();
    return entity;
}

int IgEntity::entityType() const
{
    return directory_entry ? directory_entry->entityType() : 0;
}

int IgEntity::entityForm() const
{
    return directory_entry ? directory_entry->formNo() : 0;
}

int IgEntity::directorySequenceNumber() const
{
    return directory_entry ? directory_entry->sequenceNo() : 0;
}

bool IgEntity::isGeometry() const
{
    return directory_entry && directory_entry->isGeometry();
}

bool IgEntity::isNoDependent() const
{
    return directory_entry && directory_entry->isNoDependent();
}

bool IgEntity::isPhygicalDependent() const
{
    return directory_entry && directory_entry->isPhygicalDependent();
}

bool IgEntity::isLogicalDependent() const
{
    return directory_entry && directory_entry->isLogicalDependent();
}

int IgEntity::getLayerNo() const
{
    const int level = directory_entry ? directory_entry->levelNo() : 0;
    return layer_map ? layer_map->mappedNo(level) : level;
}

int IgEntity::getColorNo() const
{
    const int color = directory_entry ? directory_entry->colorNo() : 0;
    return color_map ? color_map->mappedNo(color) : color;
}

int IgEntity::getLayerNoOnError() const
{
    if (!layer_map)
        return 255;
    const int error = layer_map->errorNo();
    return error >= 1 && error <= 255 ? error : getLayerNo();
}

int IgEntity::getColorNoOnError() const
{
    if (!color_map)
        return 7;
    const int error = color_map->errorNo();
    return error != 0 ? error : getColorNo();
}

int IgEntity::isVisible() const
{
    if (visible_always_true)
        return 1;
    return directory_entry && directory_entry->isVisible() ? 1 : 0;
}

int IgEntity::checkParameterRange() const
{
    if (!directory_entry)
        return -1;
    const long long first = directory_entry->parameterNo();
    const long long last = first + directory_entry->numberOfParamater() - 1;
    if (first < 1 || last < first || last > parameter_section_count)
        return -1;
    if (!parameterRecordPtr(static_cast<int>(first)) || !parameterRecordPtr(static_cast<int>(last)))
        return -1;
    return 0;
}

std::string IgEntity::getParameterRecordBuffer() const
{
    std::string buffer;
    if (checkParameterRange() != 0)
        return buffer;
    const int first = directory_entry->parameterNo();
    const int count = directory_entry->numberOfParamater();
    buffer.reserve(static_cast<std::size_t>(64) * count);
    for (int i = 0; i < count; ++i) {
        const char* record = parameterRecordPtr(first + i);
        if (!record)
            break;
        buffer.append(record, 64);
    }
    // A zero byte inside a record would end the text early; the fields stop there anyway.
    return buffer;
}

namespace {

std::vector<int>& guardedSequences()
{
    static std::vector<int> sequences;
    return sequences;
}

} // namespace

IgReferenceGuard::IgReferenceGuard(int sequence) : sequence_(sequence)
{
    std::vector<int>& walk = guardedSequences();
    entered_ = static_cast<int>(walk.size()) < kMaxDepth && std::find(walk.begin(), walk.end(), sequence) == walk.end();
    if (entered_)
        walk.push_back(sequence);
}

IgReferenceGuard::~IgReferenceGuard()
{
    if (entered_) {
        std::vector<int>& walk = guardedSequences();
        walk.erase(std::find(walk.begin(), walk.end(), sequence_));
    }
}
