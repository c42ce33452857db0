// The rows of the stand-in machine-information library. Ids 1 to 7 and their values are those of
// TAVDB's built-in machine table (Larch enabled here); the Cedar takes the spindle range, the
// magazine of six positions and the travel of its time predictor; the jewellery models' tables
// and units are the ids their clamp choices name. Every other value is ours. Every model with a
// driver is reached through a printer queue whose driver names it; the one file-output machine
// needs none, so that a computer without a print server can still be set up. docs/machines.md lists
// the whole table.
#include "standins/TAVext/MachineCatalogue.h"

namespace tavext {

namespace {

// clang-format off
constexpr MachineModel kMachines[] = {
    // id name         file   sense  level opt  feed max, min mm/s  mm/step  stroke X, Y, Z
    {1,  "Hazel",      false, false, 100, 0,  15.0,  0.1,   0.025,  {152.4, 101.6, 60.5}},
    {2,  "Alder",      false, false, 100, 0,  15.0,  0.1,   0.025,  {203.2, 152.4, 60.5}},
    {3,  "Poplar",     false, false, 100, 1,  50.0,  0.1,   0.01,   {140.0, 105.0, 105.0}},
    {4,  "Aspen",      false, false, 100, 1,  50.0,  0.1,   0.01,   {305.0, 305.0, 105.0}},
    {5,  "Larch",      false, false, 200, 0,  85.0,  0.5,   0.01,   {500.0, 330.0, 105.0}},
    {6,  "Spruce(A)",  false, false, 200, 3,  85.0,  0.5,   0.01,   {650.0, 450.0, 155.0}},
    {7,  "Rowan",      false, true,  200, 3,  125.0, 0.017, 0.01,   {500.0, 400.0, 155.0}},
    {8,  "Maple",      false, true,  200, 3,  60.0,  0.1,   0.01,   {800.0, 400.0, 155.0}},
    {9,  "Willow",     false, true,  100, 1,  30.0,  0.1,   0.01,   {100.0, 100.0, 70.0}},
    {10, "Willow-S",   false, true,  100, 1,  30.0,  0.1,   0.01,   {80.0,  60.0,  60.0}},
    {11, "Hawthorn",   false, true,  100, 1,  30.0,  0.1,   0.01,   {100.0, 100.0, 65.0}},
    {12, "Aspen-A",    false, true,  100, 1,  50.0,  0.1,   0.01,   {305.0, 305.0, 105.0}},
    {13, "Birch",      false, false, 200, 0,  85.0,  0.5,   0.01,   {400.0, 300.0, 105.0}},
    {14, "Cedar",      false, true,  200, 3,  60.0,  0.1,   0.01,   {800.0, 720.0, 270.0}},
    // A mill of any make that reads QCL-1: its command files are written into a folder.
    {15, "QCL-1 Mill", true,  false, 100, 0,  50.0,  0.1,   0.01,   {200.0, 150.0, 100.0}},
};

constexpr SpindleUnit kSpindles[] = {
    // id name          machine combinations        rpm min, max   tool limit
    {1,  "Standard",    1,  1, {0},          6500, 6500,   6.0},
    {2,  "Standard",    2,  1, {0},          6500, 6500,   6.0},
    {3,  "Standard",    3,  2, {0, 1},       6000, 20000,  6.35},
    {4,  "Standard",    4,  2, {0, 1},       4500, 15000,  6.35},
    {5,  "Larch T/TY",  5,  1, {0},          3000, 12000,  10.0},
    {6,  "Finch",       5,  1, {0},          5000, 20000,  6.0},
    {7,  "Robin",       6,  3, {0, 2, 3},    3000, 12000,  10.0},
    {8,  "Lark",        6,  2, {0, 1},       5000, 20000,  6.0},
    {9,  "Standard",    7,  4, {0, 2, 1, 3}, 3000, 12000,  10.0},
    {10, "Standard",    8,  4, {0, 1, 2, 3}, 3000, 12000,  10.0},
    {11, "Standard",    9,  2, {0, 1},       5000, 20000,  3.175},
    {12, "Standard",    10, 2, {0, 1},       5000, 20000,  3.175},
    {13, "Standard",    11, 2, {0, 1},       5000, 20000,  3.175},
    {14, "Standard",    12, 2, {0, 1},       4500, 15000,  6.35},
    {15, "Standard",    13, 1, {0},          3000, 12000,  10.0},
    {16, "Standard",    14, 4, {0, 1, 2, 3}, 4500, 15000,  6.35},
    {17, "Heavy",       14, 2, {0, 2},       4500, 15000,  10.0},
    {18, "Standard",    15, 1, {0},          3000, 20000,  6.35},
};

constexpr MachineTable kTables[] = {
    // id name            machines   stroke X, Y, Z
    {1,  "Standard",      {7, 8},    {500.0, 400.0, 155.0}},
    {2,  "Long",          {8, 0},    {800.0, 400.0, 155.0}},
    {3,  "Standard",      {3, 0},    {140.0, 105.0, 105.0}},
    {4,  "Standard",      {4, 0},    {305.0, 305.0, 105.0}},
    {5,  "Standard",      {5, 0},    {500.0, 330.0, 105.0}},
    {6,  "Standard",      {6, 0},    {650.0, 450.0, 155.0}},
    {7,  "Standard",      {1, 0},    {152.4, 101.6, 60.5}},
    {8,  "Standard",      {2, 0},    {203.2, 152.4, 60.5}},
    {9,  "Standard",      {12, 0},   {305.0, 305.0, 105.0}},
    {10, "Rotary",        {9, 10},   {100.0, 100.0, 70.0}},
    {11, "Swivel",        {9, 10},   {100.0, 100.0, 70.0}},
    {12, "Rotary",        {11, 0},   {100.0, 100.0, 65.0}},
    {13, "Swivel",        {11, 0},   {100.0, 100.0, 65.0}},
    {14, "Standard",      {13, 0},   {400.0, 300.0, 105.0}},
    {15, "Standard",      {14, 0},   {800.0, 720.0, 270.0}},
    {16, "Standard",      {15, 0},   {200.0, 150.0, 100.0}},
};

constexpr RotaryUnit kRotaryUnits[] = {
    // The range a unit holds replaces the machine's travel: a tube may reach past the X travel,
    // while the height is kept within the Z travel by the library's entries. The jewellery
    // units hold the stocks the third step proposes for them (a tube 155 long and 27 across, a
    // square clamp's 58 x 64 x 16 or 45 x 37 x 16, a swivel's 27 x 27).
    // id name                 machines  cylinder range X, Y, Z          applies clamps
    {1,  "Standard",           {3, 0},   true,  {50.0, 70.9, 60.0},    true,  {0.0, 0.0}},
    {2,  "Otter",              {4, 0},   true,  {135.0, 305.0, 60.0},  true,  {0.0, 0.0}},
    {3,  "Badger(A)",          {6, 0},   false, {410.0, 200.0, 200.0}, true,  {0.0, 0.0}},
    {4,  "Beaver",             {7, 0},   true,  {371.0, 180.0, 200.0}, true,  {0.0, 0.0}},
    {5,  "Standard",           {8, 0},   true,  {300.0, 100.0, 100.0}, true,  {0.0, 0.0}},
    {6,  "Tube",               {9, 10},  true,  {160.0, 40.0, 40.0},   true,  {0.0, 0.0}},
    {7,  "Square L (frame)",   {9, 10},  false, {60.0, 66.0, 20.0},    true,  {0.0, 0.0}},
    {8,  "Square L (tip)",     {9, 10},  false, {60.0, 66.0, 20.0},    true,  {0.0, 0.0}},
    {9,  "Square S (frame)",   {9, 10},  false, {50.0, 40.0, 20.0},    true,  {0.0, 0.0}},
    {10, "Square S (tip)",     {9, 10},  false, {50.0, 40.0, 20.0},    true,  {0.0, 0.0}},
    {11, "Swivel",             {9, 10},  true,  {40.0, 40.0, 40.0},    true,  {0.0, 0.0}},
    {13, "Ring",               {9, 10},  true,  {30.0, 30.0, 30.0},    true,  {0.0, 0.0}},
    {14, "Standard",           {14, 0},  true,  {200.0, 100.0, 100.0}, true,  {0.0, 0.0}},
    {19, "Custom",             {9, 10},  true,  {60.0, 40.0, 40.0},    true,  {0.0, 0.0}},
    {20, "Otter-A",            {12, 0},  true,  {135.0, 305.0, 60.0},  true,  {0.0, 0.0}},
    {21, "Modelling",          {11, 0},  true,  {60.0, 40.0, 40.0},    true,  {0.0, 0.0}},
    {22, "Tube",               {11, 0},  true,  {160.0, 40.0, 40.0},   true,  {0.0, 0.0}},
    {23, "Square (frame)",     {11, 0},  false, {60.0, 66.0, 20.0},    true,  {0.0, 0.0}},
    {24, "Square (tip)",       {11, 0},  false, {60.0, 66.0, 20.0},    true,  {0.0, 0.0}},
    {25, "Swivel",             {11, 0},  true,  {40.0, 40.0, 40.0},    true,  {0.0, 0.0}},
    {26, "Ring",               {11, 0},  true,  {30.0, 30.0, 30.0},    true,  {0.0, 0.0}},
    {36, "Custom",             {11, 0},  true,  {60.0, 40.0, 40.0},    true,  {0.0, 0.0}},
};

constexpr ToolChanger kToolChangers[] = {
    // id name        machine sizes
    {1, "Egret",      6,  2, {4, 8}},
    {2, "Heron",      7,  1, {4}},
    {3, "Crane",      8,  2, {6, 12}},
    {4, "Magazine",   14, 1, {6}},
};
// clang-format on

} // namespace

std::span<const MachineModel> machineModels()
{
    return kMachines;
}
std::span<const SpindleUnit> spindleUnits()
{
    return kSpindles;
}
std::span<const MachineTable> machineTables()
{
    return kTables;
}
std::span<const RotaryUnit> rotaryUnits()
{
    return kRotaryUnits;
}
std::span<const ToolChanger> toolChangers()
{
    return kToolChangers;
}

} // namespace tavext
