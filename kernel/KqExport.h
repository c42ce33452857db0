// Symbol visibility of the geometry kernel: kqlib is built with hidden symbols and exports
// only the value classes its users call.
#pragma once

#define KQ_EXPORT __attribute__((visibility("default")))
