// iges-dump: reads an IGES file the way the importer does, with translators that convert every
// entity and print one line per entity with what came out, then the entity statistics.
//
//   iges-dump FILE [--log LOGFILE] [--tolerance MM]
//
// Exit codes: 0 read and translated; 2 wrong arguments; otherwise the code of targetFile or
// parse (4, 13, 14, 15, or 1 for -1).
#include "core/TAVCAMCommon.h"
#include "iges/base/IgesNotes.h"
#include "iges/base/SgList.h"
#include "iges/convert/SgArc.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgCompositeCurve.h"
#include "iges/entities/IgConicArc.h"
#include "iges/entities/IgGroup.h"
#include "iges/entities/IgLine.h"
#include "iges/entities/IgSubfigure.h"
#include "iges/file/Directory.h"
#include "iges/file/Factory.h"
#include "iges/file/SgIgesCount.h"
#include "iges/file/SgIgesFile.h"
#include "iges/file/SgResult.h"
#include "platform/CNumber.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

// Converts the entities of one IGES file through translators registered by type and form, and
// prints what came of them. main parses the arguments, sets up a private progress block, reads the
// file, and registers the translators before starting the translation that needs them. The
// translators finish through report, which prints the line, counts the entity and passes a nonzero
// result on as an error. Composites, groups and subfigures translate their members before
// reporting themselves.
constexpr int kExitUsage = 2;

// Ordered by type number, which gives main its ascending list at the end; a type that was never
// reported has no entry.
std::map<int, int> translated_per_type;

// Returns the result unchanged so that a translator can end with it. Failed entities are counted
// too: the totals tell how many were reported, not how many succeeded.
int report(IgEntity* entity, const std::string& what, int result)
{
    std::printf("DE %d type %d form %d: %s -> %d\n", entity->directorySequenceNumber(), entity->entityType(),
                entity->entityForm(), what.c_str(), result);
    ++translated_per_type[entity->entityType()];
    if (result != 0)
        SgResult::faitalError(result);
    return result;
}

std::string describe(SgList* list)
{
    int curves = 0, segments = 0;
    // top() already stands on the first item, hence the do loop; an empty list skips it and gives
    // zeros. Curves with 3 and 5 segments read as "2 curves, 8 segments".
    if (list->top())
        do {
            ++curves;
            segments += static_cast<SgBezierCurve*>(list->item())->getns();
        } while (list->next());
    return std::to_string(curves) + " curves, " + std::to_string(segments) + " segments";
}

int curveTranslator(IgEntity* entity, double*)
{
    SgList* list = entity->getBezierCurve(nullptr, nullptr);
    if (!list) {
        // Falls back to 2004 when the entity recorded no error, since a 0 would make the missing
        // curves look like success.
        const int code = entity->getLastError() ? entity->getLastError() : 2004;
        return report(entity, "no curves", code);
    }
    list->ref();
    // The text is built while the reference is held; the list is not touched after unref.
    const std::string text = describe(list);
    list->unref();
    return report(entity, text, 0);
}

int pointTranslator(IgEntity* entity, double*)
{
    SgPoint* point = entity->getPointData();
    point->ref();
    const double* p = point->getPoint();
    const int code = point->legalCheck();
    const std::string text = platform::formatC("point (%.6g, %.6g, %.6g)", p[0], p[1], p[2]);
    point->unref();
    return report(entity, text, code);
}

// A constituent's failure goes to msgEnd and does not change the composite's own result, which is
// 0 whenever it has constituents.
int compositeTranslator(IgEntity* entity, double*)
{
    auto* composite = static_cast<IgCompositeCurve*>(entity);
    if (composite->n == 0)
        return report(entity, "empty composite", 2004);
    for (int i = 0; i < composite->n; ++i) {
        IgEntity* member = composite->getTranslateEntity(i);
        const int sequence = composite->constituents[i];
        SgIges::msgStart(sequence);
        if (!member) {
            // Closes the message opened above before skipping, so msgStart and msgEnd stay paired.
            SgIges::msgEnd(sequence, composite->getLastError());
            continue;
        }
        member->ref();
        SgIges::msgEnd(sequence, member->translate(nullptr));
        member->unref();
    }
    return report(entity, std::to_string(composite->n) + " constituents", 0);
}

int groupTranslator(IgEntity* entity, double*)
{
    auto* group = static_cast<IgGroup*>(entity);
    for (int i = 0; i < group->numberOfMember(); ++i) {
        IgEntity* member = group->getTranslateEntity(i);
        if (!member)
            continue;
        member->ref();
        // Members get the group's matrix here, whereas composites and subfigures pass null.
        member->translate(group->applyGroupMatrix());
        member->unref();
    }
    return report(entity, std::to_string(group->numberOfMember()) + " members", 0);
}

int subfigureTranslator(IgEntity* entity, double*)
{
    auto* instance = static_cast<IgSingularSubfigureInstance*>(entity);
    IgEntity* definition = instance->GetSubFigureDefinition();
    if (!definition)
        return report(entity, "no definition", -1);
    definition->ref();
    // A definition of another class gives null here and is reported as 2004 with 0 members, the
    // same code as an empty definition.
    auto* def = dynamic_cast<IgSubfigureDefinition*>(definition);
    int result = 0;
    if (!def || def->number_of_entities == 0) {
        result = 2004;
    } else {
        for (int i = 0; i < def->number_of_entities; ++i)
            if (IgEntity* member = def->getTranslateEntity(i)) {
                member->ref();
                member->translate(nullptr);
                member->unref();
            }
    }
    // Read before unref, because the count lives in the definition.
    const int members = def ? def->number_of_entities : 0;
    definition->unref();
    return report(entity, std::to_string(members) + " definition members", result);
}

int otherTranslator(IgEntity* entity, double*)
{
    return report(entity, "read", 0);
}

void registerTranslators()
{
    // Pairs of type and form. Registration is per form, so covering another form takes another
    // row.
    const int curveTypes[][2] = {{100, 0},  {104, 0},  {104, 1},  {104, 2},  {104, 3}, {106, 1}, {106, 2},
                                 {106, 11}, {106, 12}, {106, 40}, {106, 63}, {110, 0}, {112, 0}};
    for (const auto& t : curveTypes)
        Factory::setTranslator(t[0], t[1], curveTranslator);
    for (int form = 0; form <= 5; ++form)
        Factory::setTranslator(126, form, curveTranslator);
    Factory::setTranslator(116, 0, pointTranslator);
    Factory::setTranslator(102, 0, compositeTranslator);
    Factory::setTranslator(402, 7, groupTranslator);
    Factory::setTranslator(402, 16, groupTranslator);
    Factory::setTranslator(408, 0, subfigureTranslator);
    for (int form : {-1, 0, 1})
        Factory::setTranslator(108, form, otherTranslator);
}

} // namespace

int main(int argc, char** argv)
{
    igesNotes().setSink([](const std::string& note) { std::fprintf(stderr, "%s\n", note.c_str()); });
    const char* path = nullptr;
    const char* log = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails this test and ends in the usage branch:
        // "a.igs --log" exits with 2.
        if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            log = argv[++i];
        } else if (std::strcmp(argv[i], "--tolerance") == 0 && i + 1 < argc) {
            double value = 0;
            // The negated comparison refuses NaN along with zero and negative numbers.
            if (!platform::parseDouble(argv[++i], value) || !(value > 0)) {
                std::fprintf(stderr, "iges-dump: the tolerance must be a positive number\n");
                return kExitUsage;
            }
            SgGeometry::tolerance = value;
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            // Drops a path already taken, so the check after the loop also rejects a stray option
            // or a second file name.
            path = nullptr;
            break;
        }
    }
    if (!path) {
        std::fprintf(stderr, "usage: iges-dump FILE [--log LOGFILE] [--tolerance MM]\n");
        return kExitUsage;
    }
    // A progress block of our own: the loop reports progress, and nobody else should read it.
    // Its names are this run's alone, so they go with it.
    std::random_device seed;
    const std::string tag = std::to_string(seed());
    struct OwnProgressBlock {
        std::string block, semaphore;
        // Runs on every return from here on, failed reads included, and closes the block before
        // removing its names.
        ~OwnProgressBlock()
        {
            TAVCAMCommon::CloseCommonShareMem();
            platform::SharedMemory::remove(block);
            platform::NamedSemaphore::remove(semaphore);
        }
    } progress{"TAVCommon_Mem_iges-dump_" + tag, "TAVCommon_SemMem_iges-dump_" + tag};
    // The names have to be set before the block is created under them.
    TAVCAMCommon::UseObjectNames(progress.block, progress.semaphore);
    // The reader reports progress into it; without one the dump still reads the file, and the
    // missing block has been said on the console.
    (void)TAVCAMCommon::CreateCommonShareMem();
    auto* file = new SgIgesFile();
    file->ref();
    int code = file->targetFile(path);
    if (code == 0)
        code = file->parse();
    if (code != 0) {
        std::fprintf(stderr, "iges-dump: %s: cannot read the file (code %d)\n", path, code);
        file->unref();
        // A negative code becomes 1, as Unix exit statuses keep eight bits and -1 would show as
        // 255.
        return code < 0 ? 1 : code;
    }
    std::printf("unit_flag %d\n", SgIges::getUnitFlag());
    registerTranslators();
    if (log)
        SgResult::fileoutLogMessage(log);
    // Failures of single entities show in the printed lines; the exit code stays 0 once the file
    // has been read.
    file->translate(0, 0);
    SgResult::completeTranslateAllEntity();
    for (const auto& [type, count] : translated_per_type)
        std::printf("translated type %d: %d\n", type, count);
    SgIgesCount counts;
    counts.countAll();
    counts.print(stdout);
    file->unref();
    return 0;
}
