// The stand-in machine-information library's rows beside TAVDB's built-in machine table: the
// models, spindles, rotary units and tool changers the built-in table knows are the same rows in
// both, so that a model reads alike whichever of the two the program asks.
#include "standins/TAVext/MachineCatalogue.h"

#include "conddb/MachineTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <typename Row> const Row* findId(std::span<const Row> rows, std::int32_t id)
{
    for (const Row& row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

TEST(MachineCatalogueTest, TheBuiltInTablesModelsAreTheCataloguesOwn)
{
    int compared = 0;
    for (const conddb::MachineRow& builtIn : conddb::machineRows()) {
        if (builtIn.id <= 0)
            continue;
        SCOPED_TRACE(builtIn.name);
        const tavext::MachineModel* row = findId(tavext::machineModels(), builtIn.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row->name), builtIn.name);
        EXPECT_EQ(row->level, builtIn.infoInteger);
        EXPECT_EQ(row->optionBits, builtIn.optionBits);
        EXPECT_EQ(row->maxFeedMmPerS, builtIn.infoValue[0]);
        EXPECT_EQ(row->minFeedMmPerS, builtIn.infoValue[1]);
        EXPECT_EQ(row->resolutionMm, builtIn.infoValue[2]);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(row->strokeMm[axis], builtIn.rangeMm[axis]) << "axis " << axis;
        ++compared;
    }
    EXPECT_EQ(compared, 7);
}

TEST(MachineCatalogueTest, TheBuiltInTablesUnitsAreTheCataloguesOwn)
{
    for (const conddb::SpindleRow& builtIn : conddb::spindleRows()) {
        if (builtIn.id <= 0)
            continue;
        SCOPED_TRACE("spindle " + std::to_string(builtIn.id));
        const tavext::SpindleUnit* row = findId(tavext::spindleUnits(), builtIn.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row->name), builtIn.name);
        EXPECT_EQ(row->machineId, builtIn.machineId);
        ASSERT_EQ(row->combinationCount, builtIn.combinationCount);
        for (int i = 0; i < row->combinationCount; ++i)
            EXPECT_EQ(row->combinations[i], builtIn.combinations[i]);
        EXPECT_EQ(row->minSpeedRpm, builtIn.lowerSpeedRpm);
        EXPECT_EQ(row->maxSpeedRpm, builtIn.upperSpeedRpm);
        EXPECT_EQ(row->toolLimitMm, builtIn.toolLimitMm);
    }
    for (const conddb::RotaryUnitRow& builtIn : conddb::rotaryUnitRows()) {
        if (builtIn.id <= 0)
            continue;
        SCOPED_TRACE("rotary unit " + std::to_string(builtIn.id));
        const tavext::RotaryUnit* row = findId(tavext::rotaryUnits(), builtIn.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row->name), builtIn.name);
        EXPECT_EQ(row->machineIds[0], builtIn.machineId);
        EXPECT_EQ(row->cylinderStock, builtIn.unitFlag != 0);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(row->strokeMm[axis], builtIn.rangeMm[axis]) << "axis " << axis;
    }
    for (const conddb::ToolChangerRow& builtIn : conddb::toolChangerRows()) {
        if (builtIn.id <= 0)
            continue;
        SCOPED_TRACE("tool changer " + std::to_string(builtIn.id));
        const tavext::ToolChanger* row = findId(tavext::toolChangers(), builtIn.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row->name), builtIn.name);
        EXPECT_EQ(row->machineId, builtIn.machineId);
        ASSERT_EQ(row->sizeCount, builtIn.valueCount);
        for (int i = 0; i < row->sizeCount; ++i)
            EXPECT_EQ(row->sizes[i], builtIn.values[i]);
    }
}

} // namespace
