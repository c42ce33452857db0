// The kernel's plain point records: doubles, no behaviour beyond component access.
#pragma once

struct IofPoint2d {
    double x = 0.0;
    double y = 0.0;
};

struct IofPoint3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
