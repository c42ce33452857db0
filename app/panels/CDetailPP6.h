// The path-type page "Type": the scan-line and contour-line choices shown without being tied to
// the process (the finishing-method pages edit the path type); applying only marks the job
// changed.
#pragma once

#include "app/panels/CPanelDetail.h"

class CDetailPP6 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 113;
    enum ControlId {
        kIdScan = 1085,
        kIdBothWays = 1086,
        kIdOneWay = 1088,
        kIdDirection = 1091,
        kIdContour = 1087,
        kIdFlatScan = 1090,
    };

    explicit CDetailPP6(CPanelSet* owner, QWidget* parent = nullptr);
};
