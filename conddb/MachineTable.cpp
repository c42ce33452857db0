// The built-in machine table. Rows are never changed after the library is loaded.
#include "conddb/MachineTable.h"

namespace conddb {

namespace {

// clang-format off
constexpr MachineRow kMachines[] = {
    // id name         en  com info opt  info values           range X, Y, Z
    {1, "Hazel",       1,  0,  100, 0, {15.0, 0.1, 0.025},   {152.4, 101.6, 60.5}},
    {2, "Alder",       1,  0,  100, 0, {15.0, 0.1, 0.025},   {203.2, 152.4, 60.5}},
    {3, "Poplar",      1,  0,  100, 1, {50.0, 0.1, 0.01},    {140.0, 105.0, 105.0}},
    {4, "Aspen",       1,  0,  100, 1, {50.0, 0.1, 0.01},    {305.0, 305.0, 105.0}},
    {5, "Larch",       0,  0,  200, 0, {85.0, 0.5, 0.01},    {500.0, 330.0, 105.0}},
    {6, "Spruce(A)",   1,  0,  200, 3, {85.0, 0.5, 0.01},    {650.0, 450.0, 155.0}},
    {7, "Rowan",       1,  1,  200, 3, {125.0, 0.017, 0.01}, {500.0, 400.0, 155.0}},
    {0, "",            0,  0,  0,   0, {0.0, 0.0, 0.0},      {0.0, 0.0, 0.0}},
};

// After the machine id come the number of combinations and their list, which must agree, since
// EnumSpindle() reads just that many. Spindle 7 has 3 and {0, 2, 3}: it is offered for machine 6
// alone, with a tool changer or with both units, but not with a rotary unit only.
constexpr SpindleRow kSpindles[] = {
    // id name          machine combinations           speeds        tool limit
    {1, "Standard",     1, 1, {0},            6500, 6500,  6.0},
    {2, "Standard",     2, 1, {0},            6500, 6500,  6.0},
    {3, "Standard",     3, 2, {0, 1},         6000, 20000, 6.35},
    {4, "Standard",     4, 2, {0, 1},         4500, 15000, 6.35},
    {5, "Larch T/TY",   5, 1, {0},            3000, 12000, 10.0},
    {6, "Finch",        5, 1, {0},            5000, 20000, 6.0},
    {7, "Robin",        6, 3, {0, 2, 3},      3000, 12000, 10.0},
    {8, "Lark",         6, 2, {0, 1},         5000, 20000, 6.0},
    {9, "Standard",     7, 4, {0, 2, 1, 3},   3000, 12000, 10.0},
    {0, "",             0, 0, {},             0,    0,     0.0},
};

// Machines 3, 4, 6 and 7 have a row here, the same ones whose option bits include 1. The two
// tables are not linked by code, so a change to one must be repeated in the other.
constexpr RotaryUnitRow kRotaryUnits[] = {
    {1, "Standard",  3, 1, {50.0, 70.9, 60.0}},
    {2, "Otter",     4, 1, {135.0, 305.0, 60.0}},
    {3, "Badger(A)", 6, 0, {410.0, 200.0, 200.0}},
    {4, "Beaver",    7, 1, {371.0, 180.0, 200.0}},
    {0, "",          0, 0, {0.0, 0.0, 0.0}},
};

// Machines 6 and 7 carry option bit 2 to match these rows. The number before the braces says how
// many values count; the rest of the eight are zero.
constexpr ToolChangerRow kToolChangers[] = {
    {1, "Egret", 6, 2, {4, 8}},
    {2, "Heron", 7, 1, {4}},
    {0, "",      0, 0, {}},
};
// clang-format on

} // namespace

std::span<const MachineRow> machineRows()
{
    // The span views the static array without copying and includes the closing row: its size is 8
    // for seven machines, so loops must stop at id 0.
    return kMachines;
}

std::span<const SpindleRow> spindleRows()
{
    return kSpindles;
}

std::span<const RotaryUnitRow> rotaryUnitRows()
{
    // Rows come in table order, on which the first-of-machine lookup depends.
    return kRotaryUnits;
}

std::span<const ToolChangerRow> toolChangerRows()
{
    return kToolChangers;
}

} // namespace conddb
