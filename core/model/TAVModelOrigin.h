// How an imported model is placed relative to the origin when it is loaded into a job.
#pragma once

/// Placement types of `TAVTriModel::TAVInitalSetting`; the values are stored in projects and
/// settings, so they never change.
struct TAVModelOrigin {
    enum IMPORT_MODEL_ORIGIN : int {
        /// The box centre (centre flag set) or the corner (min X, min Y, max Z) goes to the origin.
        BOX_REFERENCE = 0,
        /// The model keeps its coordinates; only the offset applies.
        KEEP_COORDINATES = 1,
        /// The model is centred along X only: (box centre X, 0, 0) goes to the origin.
        CENTER_X = 2,
    };
};
