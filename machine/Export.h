// Marks the entry points a library built here exports; everything else stays inside it.
#pragma once

#define CARVONA_MACHINE_EXPORT extern "C" __attribute__((visibility("default")))
