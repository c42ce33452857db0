// The plain rotary stock cutter: the definition the fast cutter is measured against.
#pragma once

class Op5Sol4;
class TPMCLPath;

/// Cuts `solid` along `path` as `cutRotarySolid` does, on one thread, with a step of half the
/// finer of the axial pitch and the row's arc at the core (at least 1 mm) along every move, and
/// each ray's entry into the tool found by a 64-step scan and a bisection. Returns the number of
/// cells changed.
int cutRotarySolidPlain(Op5Sol4& solid, const TPMCLPath& path);
