// The first workflow step, "size and orientation of the model".
#pragma once

#include "app/panels/CPanelPage.h"

class CMainPP1 : public CPanelPage {
    Q_OBJECT
public:
    explicit CMainPP1(QWidget* parent = nullptr) : CPanelPage(parent, /*stepButtons=*/true) {}
    /// Refreshes the unit labels and the model size.
    virtual void RefreshSizes() {}
};
