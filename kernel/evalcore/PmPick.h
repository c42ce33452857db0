// The pick record that entities hand to the pick operations: the pick ray's target in view
// coordinates, the aperture, the piece size that counts as hit and optional depth limits.
#pragma once

struct Pm_project_a_point {
    int use_upper_limit = 0; ///< non-zero rejects points deeper than upper_limit
    int use_lower_limit = 0; ///< non-zero rejects points below lower_limit
    int unused = 0;
    int refine_in_search = 0; ///< non-zero tries Newton steps on every candidate piece
    double aperture = 0.0;    ///< pick radius in view x and y, also the Newton tolerance
    double leaf_size = 0.0;   ///< piece width and height below which a piece counts as hit
    double target[2] = {0.0, 0.0};
    double upper_limit = 0.0;
    double lower_limit = 0.0;
};
