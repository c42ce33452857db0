// The IMS surface-model file of a milling job: the job's surfaces as loops of bodies of one
// model, written as chunks and typed records addressed by byte offset and closed by a directory
// of the typed records; and the same surfaces read back into kernel entities. One file is open
// at a time, for writing or for reading, in one process-wide context.
#pragma once

#include "kernel/KqExport.h"

class PmGeom;

/// The surfaces of the loop entries that share one body and loop number.
struct KQ_EXPORT IMSurfSet {
    int bodyNumber = 0;
    int loopNumber = 0;
    int surfaceCount = 0;
    /// One slot per loop entry, in the order the loop records were written; null where an
    /// entry had no surface or its record could not be read. The surfaces are the caller's.
    PmGeom** surfaces = nullptr;
};

/// Record types of the file.
enum : int {
    kImsModelRecord = 101,
    kImsBodyRecord = 102,
    kImsLoopRecord = 103,
    kImsPlaneRecord = 104,
    kImsPatchRecord = 201,
    kImsFaceRecord = 202,
    kImsTrimLoopRecord = 203,
    kImsCurveRecord = 204,
    kImsCompositeRecord = 205,
    kImsTriangleRecord = 301,
};

/// Mode 2 creates (or empties) the file and writes its header; mode 1 reads the file and
/// registers its loops. A file still open is let go first (one being written is removed). 0; -1 the file cannot be
/// written or read (or an unknown mode); -2 not an IMS file; -3 an unfinished file (version above 1 without the
/// completion marker).
KQ_EXPORT int im_object__begin(const char* path, int mode);
/// Places every 3-D point written from now on: (x, y, z, 1) times the 16 values, row by row.
KQ_EXPORT int im_object__affine_matrix(const double* matrix);
/// Starts the model (the number is not stored): 0.
KQ_EXPORT int im_object__export_model(int number, const char* name);
/// Adds a working plane at the head of the model's list: 0, or -1 without a model.
KQ_EXPORT int im_object__export_working_plane(int planeNumber, const char* name, int planeValue, const double* matrix);
/// Appends a body and makes it current: 0, or -1 without a model.
KQ_EXPORT int im_object__export_body(int bodyNumber, const char* name);
/// Starts a loop of the current body with one entry without a surface: 0, or -1 without a
/// body.
KQ_EXPORT int im_object__export_loop(int loopNumber);
/// Gives the loop's last entry the surface, or appends an entry for it when the last one
/// already has one. The surface stays the caller's and must live until the loop is ended. 0,
/// or -1 without a loop.
KQ_EXPORT int im_object__export_loop_add_a_surface(void* surface);
/// Writes the surface records of the current loop's entries and ends the loop: patches and
/// trimmed patches, triangle meshes, composites of curves and single curves (as composites of
/// one member). 0; -1 when a surface is of a kind the file cannot carry (its entry keeps
/// offset 0) or a write failed.
KQ_EXPORT int im_object__export_loop_end_surface();
/// Writing: writes working planes, bodies, model and directory, marks the file complete and
/// closes it: 0, or -1 (the file removed) when anything could not be written. Reading: lets
/// the file go. Returns 0 when idle.
KQ_EXPORT int im_object__end();

/// The callback of `im_object__import_loop_all`; it owns each surface it is given.
KQ_EXPORT void im_object__import_use_registration(void (*callback)(void*));
/// Builds the surface of every registered loop entry, bucket by bucket, and hands it to the
/// callback.
KQ_EXPORT void im_object__import_loop_all();
/// The surfaces of the loop entries with these numbers, or null when there is none. Free the
/// set with `im_object__free_surf_set`.
KQ_EXPORT IMSurfSet* im_object__import_loop(int bodyNumber, int loopNumber);
/// Frees the set and its slot array, not the surfaces.
KQ_EXPORT void im_object__free_surf_set(IMSurfSet* set);
