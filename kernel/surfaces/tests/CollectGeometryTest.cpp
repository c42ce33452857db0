// Loaded geometry collected into a shape model, one entity each.
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/surfaces/PmBezSurf.h"

#include "kernel/model/tests/ObjectStream.h"
#include "kernel/surfaces/tests/TrimLoops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Five objects go in but only four count: the point, the line, the patch and the trimmed surface.
// The string parameter is loaded with them and must be passed over.
TEST(PrHash, CollectGeometryMakesAnEntityPerPointCurveAndPatch)
{
    auto* list = new PmList;
    list->ref();
    list->append(new PmPoint(SpCoord3(1, 2, 3)));
    list->append(new PmLine(SpCoord3(0, 0, 0), SpCoord3(1, 0, 0)));
    list->append(new PmParamStr("not geometry", 1));
    list->append(new PmBezPatch(kqtest::flatPatch(3.0)));
    list->append(new PmBezSurf(kqtest::flatPatch(3.0), nullptr));
    const std::vector<std::uint8_t> stream = kqtest::saveObjects({list});
    list->unref();

    PrFile file(stream);
    auto* table = new PrHash(PrHash::kDocumentBuckets);
    table->ref();
    // The global has to name this table while its records load. It is set back to null before the
    // table is released, so it never points at a dead table.
    PmObject::hash_entity = table;
    table->loadRecords(&file);
    table->registerLoadAll();
    auto* model = new SfModel;
    model->ref();
    // collectGeometry prints its count as well as returning it, so the output is captured and
    // checked too.
    testing::internal::CaptureStdout();
    EXPECT_EQ(table->collectGeometry(model), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "num=4\n");
    std::vector<int> kinds;
    SfEntList* entities = model->modelList();
    if (entities->top())
        do
            kinds.push_back(static_cast<SfEntity*>(entities->item())->geometry()->isA());
        while (entities->next());
    // Sorting makes the check independent of the order in which the model lists its entities. 1201
    // appears twice because the surface arrives as a patch.
    std::sort(kinds.begin(), kinds.end());
    // The trimmed surface is there as a new patch of its data.
    EXPECT_EQ(kinds, (std::vector<int>{1101, 1111, 1201, 1201}));
    table->releaseUnreferenced();
    PmObject::hash_entity = nullptr;
    table->unref();
    model->unref();
}

} // namespace
