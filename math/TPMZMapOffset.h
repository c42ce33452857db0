// Offsets of a height map by a cutter shape: the height a cutter's reference point can descend
// to without digging into the surface, for ball, flat-disc and tapered shapes.
#pragma once

#include "math/TPMZMap.h"

/// Operator on a source map's rows (shared, not owned). The stamps raise the output map:
/// out = max(out, contribution), so the caller fills the output first.
class TPMZMapOffset : public TPMZMap {
public:
    explicit TPMZMapOffset(const TPMZMap& source);
    ~TPMZMapOffset() override;

    /// Ball offset of radius |r|; |r| <= 1e-7 leaves `out` alone. False when `out` is not on the
    /// source grid or has no heights.
    bool StampBall(double r, TPMZMap& out) const;
    /// Flat-disc offset of radius |r|.
    bool StampFlat(double r, TPMZMap& out) const;
    /// Tapered-cutter offset: radius r1 at the bottom, r2 at height l. False unless
    /// r2 - r1 > 1e-7, l > 1e-7 and r1 > 1e-7 (equal radii make it the flat offset of r1).
    bool StampTaper(double r1, double r2, double l, TPMZMap& out) const;

    /// The same offsets by their plain definition (every node of every cell's full stamp, one
    /// thread). The fast forms above must give exactly these values; tests and benchmarks
    /// compare against them.
    static bool ReferenceBall(const TPMZMap& source, double r, TPMZMap& out);
    static bool ReferenceFlat(const TPMZMap& source, double r, TPMZMap& out);
    static bool ReferenceTaper(const TPMZMap& source, double r1, double r2, double l, TPMZMap& out);

    /// Number of worker threads the offsets use; 0 (the default) means one per hardware thread.
    static void SetWorkerCount(int count);
    static int GetWorkerCount();
};
